/*
 * Gives XMLGameContainer its loading entry points by binding the shared xmlload routines to this
 * container type through the out parameter, and passing each loader's ErrorCode back unchanged.
 */
#include "play/XMLGameContainer.h"

#include "play/XMLContainerLoader.h"
#include "play/XMLContainerSources.h"
#include "play/XMLRecordBindings.h"

namespace kelv {

using ErrorCode = XMLProcessingErrors::ErrorCodeEnum;

ErrorCode XMLGameContainer::LoadFromFile(const std::string& fileWithPath,
                                         std::unique_ptr<XMLGameContainer>& out) {
    return xmlload::LoadFromFile(fileWithPath, out);
}

ErrorCode XMLGameContainer::LoadFromEncryptedFile(const std::string& fileWithPath,
                                                  std::unique_ptr<XMLGameContainer>& out) {
    // The key comes from a callback rather than an argument, so this overload and the explicit-key
    // one share the same loader and differ only in where the 16 key bytes come from.
    return xmlload::LoadFromEncryptedFile(fileWithPath, &XMLContainerSources::GetLocalStorageKey, out);
}

ErrorCode XMLGameContainer::LoadFromEncryptedFile(const std::string& fileWithPath,
                                                  std::span<const uint8_t> key,
                                                  std::unique_ptr<XMLGameContainer>& out) {
    // Capturing the span copies just its pointer and length, so the caller's key bytes must stay
    // alive and unchanged for as long as the callback can run.
    return xmlload::LoadFromEncryptedFile(
        fileWithPath, [key](std::array<uint8_t, 16>& k) { return xmlload::GetKeyFromSpan(key, k); }, out);
}

ErrorCode XMLGameContainer::LoadFromText(std::string_view text, std::unique_ptr<XMLGameContainer>& out) {
    return xmlload::LoadFromText(text, out);
}

ErrorCode XMLGameContainer::LoadFromAssetBundle(const std::string& assetBundleName,
                                                std::unique_ptr<XMLGameContainer>& out) {
    // The text lookup is passed in as a function, which keeps the choice of resource source in
    // XMLContainerSources.
    return xmlload::LoadFromAssetBundle(assetBundleName, &XMLContainerSources::LoadTextResource, out);
}

void XMLGameContainer::DumpException(const std::exception& ex) { xmlload::DumpException(ex); }

void XMLGameContainer::WriteExceptionInfo(const std::exception& ex) { xmlload::WriteExceptionInfo(ex); }

}  // namespace kelv
