/*
 * Turns a loader's result code into fixed text, for instance for a log line. The strings are
 * literals, so callers may keep the pointer and must not free it.
 */
#include "play/XMLProcessingErrors.h"

namespace kelv {

const char* XMLProcessingErrors::Name(ErrorCodeEnum code) {
    switch (code) {
        case ErrorCodeEnum::Success:
            return "Success";
        case ErrorCodeEnum::InvalidParameters:
            return "InvalidParameters";
        case ErrorCodeEnum::UnableToFindFile:
            return "UnableToFindFile";
        case ErrorCodeEnum::UnableToLoadFile:
            return "UnableToLoadFile";
        case ErrorCodeEnum::UnableToSaveFile:
            return "UnableToSaveFile";
        case ErrorCodeEnum::UnableToLoadAssetBundle:
            return "UnableToLoadAssetBundle";
        case ErrorCodeEnum::UnableToProcessTextAsset:
            return "UnableToProcessTextAsset";
        case ErrorCodeEnum::UnableToProcessXML:
            return "UnableToProcessXML";
        case ErrorCodeEnum::UnableToDescryptData:
            return "UnableToDescryptData";
        case ErrorCodeEnum::UnableToEncryptData:
            return "UnableToEncryptData";
        case ErrorCodeEnum::Unknown:
            return "Unknown";
    }
    // Reached only by a value outside the enumeration, such as 42 cast to it. Its text equals that
    // of code 10, so the two cannot be told apart by name.
    return "Unknown";
}

}  // namespace kelv
