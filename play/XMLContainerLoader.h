#pragma once
// The loaders shared by the three document containers (internal). Each container's static loaders
// are these templates with the container as C: C names its root element (kRootElementName) and
// class (kClassName), and its binding table describes the rest.

#include "core/VString.h"
#include "play/XMLBinding.h"
#include "play/XMLProcessingErrors.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv::xmlload {

using ErrorCode = XMLProcessingErrors::ErrorCodeEnum;

// Documents above this size are refused unread; it is far above what a playbook needs.
inline constexpr size_t kMaxDocumentBytes = 16u * 1024u * 1024u;

// Parses a document and calls `bind` with its root element when the root has the expected name and
// is not nil. Success (bind called or, for a nil root, not), or UnableToProcessXML after the failure
// was dumped. `detectEncoding` reads a byte-order mark or declaration (files); otherwise UTF-8.
ErrorCode ParseDocument(std::string_view data, bool detectEncoding, const char* rootName,
                        const std::string& site, const std::function<void(const pugi::xml_node&)>& bind);

// Reads a plain document file for LoadFromFile: Success with its bytes, or the failure's code
// (a read failure is dumped and gives UnableToProcessXML).
ErrorCode ReadPlainFile(const std::string& path, const std::string& site, std::vector<uint8_t>& bytes);

// Steps 1 to 5 of the encrypted loader: find and read the file, get the key, decrypt, strip
// trailing NULs. Success with the document text, or the failure's code.
using KeyGetter = std::function<bool(std::array<uint8_t, 16>& key)>;
ErrorCode ReadEncryptedText(const std::string& path, const KeyGetter& getKey, std::string& text);

bool GetKeyFromSpan(std::span<const uint8_t> key, std::array<uint8_t, 16>& out);

void DumpException(const std::exception& ex);
void WriteExceptionInfo(const std::exception& ex);

template <class C>
ErrorCode LoadFromText(std::string_view text, std::unique_ptr<C>& out) {
    out.reset();
    if (VString::IsBlank(text)) return ErrorCode::InvalidParameters;
    std::unique_ptr<C> record;
    ErrorCode code =
        ParseDocument(text, false, C::kRootElementName, std::string(C::kClassName) + ".LoadFromText",
                      [&](const pugi::xml_node& root) {
                          auto made = std::make_unique<C>();
                          xmlbind::ReadRecord(root, *made);
                          record = std::move(made);
                      });
    if (code == ErrorCode::Success) out = std::move(record);
    return code;
}

template <class C>
ErrorCode LoadFromFile(const std::string& path, std::unique_ptr<C>& out) {
    out.reset();
    const std::string site = std::string(C::kClassName) + ".LoadFromFile";
    std::vector<uint8_t> bytes;
    ErrorCode code = ReadPlainFile(path, site, bytes);
    if (code != ErrorCode::Success) return code;
    std::unique_ptr<C> record;
    code = ParseDocument(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true,
                         C::kRootElementName, site, [&](const pugi::xml_node& root) {
                             auto made = std::make_unique<C>();
                             xmlbind::ReadRecord(root, *made);
                             record = std::move(made);
                         });
    if (code == ErrorCode::Success) out = std::move(record);
    return code;
}

template <class C>
ErrorCode LoadFromEncryptedFile(const std::string& path, const KeyGetter& getKey, std::unique_ptr<C>& out) {
    out.reset();
    std::string text;
    ErrorCode code = ReadEncryptedText(path, getKey, text);
    if (code != ErrorCode::Success) return code;
    std::unique_ptr<C> record;
    if (LoadFromText(text, record) != ErrorCode::Success || !record) return ErrorCode::UnableToProcessXML;
    out = std::move(record);
    return ErrorCode::Success;
}

template <class C>
ErrorCode LoadFromAssetBundle(const std::string& path,
                              const std::function<bool(const std::string&, std::string&)>& load,
                              std::unique_ptr<C>& out) {
    out.reset();
    if (VString::IsBlank(path)) return ErrorCode::InvalidParameters;
    std::string text;
    if (!load(path, text)) return ErrorCode::UnableToLoadAssetBundle;
    return LoadFromText(text, out);
}

}  // namespace kelv::xmlload
