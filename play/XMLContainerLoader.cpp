/*
 * Does the untemplated work behind the document loaders: reading plain files, decrypting stored
 * ones, parsing XML and writing failures to the log. A plain load goes through ReadPlainFile and
 * then ParseDocument; an encrypted one goes through ReadEncryptedText, and its text then takes the
 * LoadFromText path into ParseDocument. ParseDocument checks the root and hands it to the caller's
 * `bind`, which builds the record. Failures become result codes, and those with details to report
 * also pass through DumpException.
 */
#include "play/XMLContainerLoader.h"

#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "play/XMLContainerExceptions.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace kelv::xmlload {

namespace {

constexpr const char* kSource = "kelv_play";

// typeid on a reference to a polymorphic object gives the thrown type, not std::exception, so the
// log shows the derived class. If demangling fails, the raw name is used.
std::string TypeName(const std::exception& ex) {
    const char* raw = typeid(ex).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : raw;
    // __cxa_demangle allocates with malloc, so free is the matching release, and it accepts null.
    // The text was already copied into `name`.
    std::free(demangled);
    return name;
}

// Keeps directories out of the log: "/data/a.3pc" becomes "a.3pc", and a path without a slash is
// returned whole.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Line and column (both from 1) of a byte offset, as the dump reports a position.
std::pair<long, long> LineAndColumn(std::string_view data, ptrdiff_t offset) {
    // A negative offset means the position is unknown and becomes 0, reported as (1, 1); one past
    // the end is cut to the data size so the loop stays in bounds.
    size_t end = offset < 0 ? 0 : std::min(static_cast<size_t>(offset), data.size());
    long line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (data[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// Logs a failure of the document at `offset` the way the dump shows one: an outer "error in XML
// document" and the cause as its inner failure.
void DumpDocumentError(std::string_view data, ptrdiff_t offset, const std::string& site,
                       std::exception_ptr inner) {
    auto [line, column] = LineAndColumn(data, offset);
    XMLContainerException outer(Format("There is an error in XML document ({0}, {1}).", line, column),
                                kSource, site, std::move(inner));
    DumpException(outer);
}

}  // namespace

ErrorCode ParseDocument(std::string_view data, bool detectEncoding, const char* rootName,
                        const std::string& site, const std::function<void(const pugi::xml_node&)>& bind) {
    // ReadAll gets the same limit for files, so this mainly guards text handed straight to
    // LoadFromText. A document of exactly the limit is accepted.
    if (data.size() > kMaxDocumentBytes) {
        DumpException(XMLContainerException(Format("The document is larger than the limit of {0} bytes.",
                                                   static_cast<unsigned long long>(kMaxDocumentBytes)),
                                            kSource, site));
        return ErrorCode::UnableToProcessXML;
    }
    try {
        // Text is taken as UTF-8, so a leading UTF-8 byte-order mark is dropped first; error
        // offsets then count from the first byte after it.
        if (!detectEncoding && data.size() >= 3 && static_cast<unsigned char>(data[0]) == 0xEF &&
            static_cast<unsigned char>(data[1]) == 0xBB && static_cast<unsigned char>(data[2]) == 0xBF) {
            data.remove_prefix(3);
        }
        // The document owns its nodes and dies when this block ends, so `bind` must copy what it
        // needs and keep no node.
        pugi::xml_document doc;
        // No DTD processing: entity references other than the five predefined ones stay literal
        // text, and nothing outside the buffer is ever opened.
        const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
        pugi::xml_parse_result parsed = doc.load_buffer(
            data.data(), data.size(), options, detectEncoding ? pugi::encoding_auto : pugi::encoding_utf8);
        if (!parsed) {
            DumpDocumentError(
                data, parsed.offset, site,
                std::make_exception_ptr(XMLContainerException(parsed.description(), kSource, site)));
            return ErrorCode::UnableToProcessXML;
        }
        pugi::xml_node root = doc.document_element();
        if (!root) {
            DumpDocumentError(
                data, 0, site,
                std::make_exception_ptr(XMLContainerException("Root element is missing.", kSource, site)));
            return ErrorCode::UnableToProcessXML;
        }
        // The comparison is exact and includes any prefix, so "configuration" or "x:Configuration"
        // is refused where "Configuration" is expected.
        if (std::strcmp(root.name(), rootName) != 0) {
            DumpDocumentError(data, root.offset_debug(), site,
                              std::make_exception_ptr(XMLContainerException(
                                  Format("<{0}> was not expected.", root.name()), kSource, site)));
            return ErrorCode::UnableToProcessXML;
        }
        // The attribute is found by its literal text, without resolving namespaces, so another
        // prefix bound to the same namespace is not seen as nil.
        pugi::xml_attribute nil = root.attribute("xsi:nil");
        if (nil && (std::strcmp(nil.value(), "true") == 0 || std::strcmp(nil.value(), "1") == 0)) {
            return ErrorCode::Success;  // a nil root: read, but no record
        }
        // A value failure carries its own offset, so it is caught here, where the dump can turn
        // that into a line and column. Other exceptions go on to the outer handlers, which log no
        // position.
        try {
            bind(root);
        } catch (const xmlbind::XMLValueException& ex) {
            DumpDocumentError(data, ex.Offset(), site,
                              std::make_exception_ptr(XMLContainerException(ex.what(), kSource, site)));
            return ErrorCode::UnableToProcessXML;
        }
        return ErrorCode::Success;
    } catch (const std::exception& ex) {
        DumpException(ex);
        return ErrorCode::UnableToProcessXML;
    } catch (...) {
        DumpException(XMLContainerException("Unknown failure while reading the document.", kSource, site));
        return ErrorCode::UnableToProcessXML;
    }
}

// The order of checks decides the code: blank path, then missing file, then failed read. An empty
// file is not refused here, unlike in ReadEncryptedText; parsing it fails later.
ErrorCode ReadPlainFile(const std::string& path, const std::string& site, std::vector<uint8_t>& bytes) {
    if (VString::IsBlank(path)) return ErrorCode::InvalidParameters;
    if (!storage::Files::Exists(path)) return ErrorCode::UnableToFindFile;
    storage::FileStatus status = storage::Files::ReadAll(path, bytes, kMaxDocumentBytes);
    if (!status) {
        DumpException(XMLContainerException(
            Format("Could not read the file [{0}]: {1}", FileNameOf(path), status.error), kSource, site));
        return ErrorCode::UnableToProcessXML;
    }
    return ErrorCode::Success;
}

ErrorCode ReadEncryptedText(const std::string& path, const KeyGetter& getKey, std::string& text) {
    text.clear();
    if (VString::IsBlank(path)) return ErrorCode::InvalidParameters;
    if (!storage::Files::Exists(path)) return ErrorCode::UnableToFindFile;
    storage::Bytes bytes;
    if (!storage::Files::ReadAll(path, bytes, kMaxDocumentBytes) || bytes.empty())
        return ErrorCode::UnableToLoadFile;

    std::array<uint8_t, 16> key{};
    // An empty std::function counts as having no key, and `result` then keeps its starting value
    // Failed, so a missing key and a failed decryption share one exit.
    bool haveKey = getKey && getKey(key);
    crypto::Bytes plain;
    crypto::CryptoResult result = crypto::CryptoResult::Failed;
    if (haveKey) {
        // The one resident key is both the AES key and the IV: the stored files depend on it.
        result = crypto::AesCbcDecrypt(key, key, bytes, plain);
    }
    // Wiped before the result is tested, so the key bytes are cleared on both the success and the
    // failure path.
    crypto::SecureZero(key);
    if (result != crypto::CryptoResult::Ok) {
        crypto::SecureZero(plain);
        return ErrorCode::UnableToDescryptData;
    }
    // Zero padding is not part of the XML. Sixteen bytes holding "<a/>" and twelve zeros leave
    // `end` at 4; a buffer of zeros alone gives an empty text.
    size_t end = plain.size();
    while (end > 0 && plain[end - 1] == 0) --end;
    text.assign(reinterpret_cast<const char*>(plain.data()), end);
    crypto::SecureZero(plain);
    return ErrorCode::Success;
}

bool GetKeyFromSpan(std::span<const uint8_t> key, std::array<uint8_t, 16>& out) {
    // No padding or cutting: any length but 16 is refused and `out` is left as it was.
    if (key.size() != out.size()) return false;
    std::copy(key.begin(), key.end(), out.begin());
    return true;
}

// Prints the failure and one inner level; an inner failure of the inner one is not followed.
// XMLContainerException's own inner pointer comes first, then std::nested_exception.
void DumpException(const std::exception& ex) {
    Log::Error("--------- Outer Exception Data ---------");
    WriteExceptionInfo(ex);
    const auto* withInner = dynamic_cast<const XMLContainerException*>(&ex);
    std::exception_ptr inner = withInner ? withInner->Inner() : nullptr;
    if (!inner) {
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&ex))
            inner = nested->nested_ptr();
    }
    if (!inner) return;
    try {
        // An exception_ptr cannot be inspected directly, so it is rethrown and caught at once to
        // reach its message and type.
        std::rethrow_exception(inner);
    } catch (const std::exception& innerEx) {
        Log::Error("--------- Inner Exception Data ---------");
        WriteExceptionInfo(innerEx);
    } catch (...) {
        Log::Error("--------- Inner Exception Data ---------");
        Log::Error("Message: unknown failure");
    }
}

// Source and TargetSite exist only on XMLContainerException; for other exceptions the labels are
// still printed, with empty values.
void WriteExceptionInfo(const std::exception& ex) {
    const auto* ours = dynamic_cast<const XMLContainerException*>(&ex);
    Log::Error(Format("Message: {0}", ex.what()));
    Log::Error(Format("Exception Type: {0}", TypeName(ex)));
    Log::Error(Format("Source: {0}", ours ? ours->Source() : std::string()));
    // There is no stack trace to print in this build; the label keeps the dump's fixed form.
    Log::Error(Format("StrackTrace: {0}", std::string()));
    Log::Error(Format("TargetSite: {0}", ours ? ours->TargetSite() : std::string()));
}

}  // namespace kelv::xmlload
