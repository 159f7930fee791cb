#pragma once
// The failures the document loaders describe in their log dump. A loader never lets one escape:
// it catches it, logs it with DumpException and returns a result code.

#include <exception>
#include <stdexcept>
#include <string>

namespace kelv {

// A failure with the details the dump prints: where it arose (Source: the module; TargetSite: the
// loader) and an optional inner failure that caused it.
class XMLContainerException : public std::runtime_error {
public:
    explicit XMLContainerException(const std::string& message, std::string source = {},
                                   std::string targetSite = {}, std::exception_ptr inner = nullptr)
        : std::runtime_error(message),
          mSource(std::move(source)),
          mTargetSite(std::move(targetSite)),
          mInner(std::move(inner)) {}

    const std::string& Source() const { return mSource; }
    const std::string& TargetSite() const { return mTargetSite; }
    const std::exception_ptr& Inner() const { return mInner; }

private:
    std::string mSource;
    std::string mTargetSite;
    std::exception_ptr mInner;
};

// Declared for the document layer's callers; no loader throws it.
class XMLContainerUnableToReadFileException : public XMLContainerException {
public:
    XMLContainerUnableToReadFileException() : XMLContainerException("Unable to read the file.") {}
    explicit XMLContainerUnableToReadFileException(const std::string& message)
        : XMLContainerException(message) {}
    XMLContainerUnableToReadFileException(const std::string& message, std::exception_ptr inner)
        : XMLContainerException(message, {}, {}, std::move(inner)) {}
};

}  // namespace kelv
