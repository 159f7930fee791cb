#pragma once
// The result of every content-document loader.

namespace kelv {

class XMLProcessingErrors {
public:
    XMLProcessingErrors() = delete;

    enum class ErrorCodeEnum {
        Success = 0,                   // the document was read (a loader may still give no record)
        InvalidParameters = 1,         // the path, text or resource path is empty or blank
        UnableToFindFile = 2,          // no file at the path
        UnableToLoadFile = 3,          // the encrypted file could not be read into memory
        UnableToSaveFile = 4,          // not produced
        UnableToLoadAssetBundle = 5,   // no built-in text resource at the path
        UnableToProcessTextAsset = 6,  // not produced
        UnableToProcessXML = 7,        // the document did not parse, or the decrypted text gave no record
        UnableToDescryptData = 8,      // decryption failed (spelled so)
        UnableToEncryptData = 9,       // not produced
        Unknown = 10,                  // not produced; stays last
    };

    static const char* Name(ErrorCodeEnum code);
};

}  // namespace kelv
