/*
 * Ties the shared loader templates to the configuration document. Each static loader forwards to
 * its xmlload counterpart, which deduces this container as C from `out` and so takes the root name
 * and the log's class name from the struct's constants. Nothing is stored here: the key and the
 * text resource go in as callables, which the templates call only after their own path checks.
 */
#include "play/XMLConfigurationContainer.h"

#include "play/XMLContainerLoader.h"
#include "play/XMLContainerSources.h"
#include "play/XMLRecordBindings.h"

namespace kelv {

using ErrorCode = XMLProcessingErrors::ErrorCodeEnum;

ErrorCode XMLConfigurationContainer::LoadFromFile(const std::string& fileWithPath,
                                                  std::unique_ptr<XMLConfigurationContainer>& out) {
    return xmlload::LoadFromFile(fileWithPath, out);
}

ErrorCode XMLConfigurationContainer::LoadFromEncryptedFile(const std::string& fileWithPath,
                                                           std::unique_ptr<XMLConfigurationContainer>& out) {
    // The getter is passed, not a key, so the key is fetched only after the file was read and
    // found not empty; a missing file gives UnableToFindFile even with no key source set.
    return xmlload::LoadFromEncryptedFile(fileWithPath, &XMLContainerSources::GetLocalStorageKey, out);
}

ErrorCode XMLConfigurationContainer::LoadFromEncryptedFile(const std::string& fileWithPath,
                                                           std::span<const uint8_t> key,
                                                           std::unique_ptr<XMLConfigurationContainer>& out) {
    // The lambda captures the span, not the bytes, so the caller's key must stay alive until this
    // call returns. A 24-byte key makes GetKeyFromSpan return false and ends in
    // UnableToDescryptData.
    return xmlload::LoadFromEncryptedFile(
        fileWithPath, [key](std::array<uint8_t, 16>& k) { return xmlload::GetKeyFromSpan(key, k); }, out);
}

ErrorCode XMLConfigurationContainer::LoadFromText(std::string_view text,
                                                  std::unique_ptr<XMLConfigurationContainer>& out) {
    return xmlload::LoadFromText(text, out);
}

ErrorCode XMLConfigurationContainer::LoadFromAssetBundle(const std::string& assetBundleName,
                                                         std::unique_ptr<XMLConfigurationContainer>& out) {
    return xmlload::LoadFromAssetBundle(assetBundleName, &XMLContainerSources::LoadTextResource, out);
}

void XMLConfigurationContainer::DumpException(const std::exception& ex) { xmlload::DumpException(ex); }

void XMLConfigurationContainer::WriteExceptionInfo(const std::exception& ex) {
    xmlload::WriteExceptionInfo(ex);
}

}  // namespace kelv
