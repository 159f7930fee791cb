#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end of
// the test.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace kelv::storage::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-storage-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

}  // namespace kelv::storage::testing
