// kelv-content-gen: writes the built-in resources at build time.
//
//   kelv-content-gen --resources DIR --models DIR --model-names FILE
//                    [--techniques DIR --technique-names FILE]
//
// Into the resources folder: the button sounds, the media icons and the spinner frames. Into the
// models folder: one GLB model per name of the list, which the packer then turns into the
// encrypted model collection bundle. Into the techniques folder: one folder per technique bundle
// holding the technique's model, which the packer turns into its encrypted container.

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/Generators.h"
#include "platform/bundle/SafePath.h"
#include "platform/storage/Files.h"

namespace {

using namespace kelv;

int Fail(const std::string& text) {
    std::fprintf(stderr, "kelv-content-gen: %s\n", text.c_str());
    return 1;
}

// One name per line; blank lines and '#' comments skipped. Every name becomes a file name, so each
// must be a plain base name, and the list may not name a model twice.
bool ReadNames(const std::string& path, std::vector<std::string>& names, std::string& error) {
    std::string text;
    if (auto read = storage::Files::ReadText(path, text); !read) {
        error = read.error;
        return false;
    }
    std::set<std::string> seen;
    size_t start = 0;
    int lineNumber = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (!bundle::IsSafeBaseName(line)) {
            error = path + ":" + std::to_string(lineNumber) + ": not a plain file base name";
            return false;
        }
        if (!seen.insert(line).second) {
            error = path + ":" + std::to_string(lineNumber) + ": [" + line + "] is listed twice";
            return false;
        }
        names.push_back(line);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string resources, models, modelNames, techniques, techniqueNames;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        if (option == "--resources")
            resources = argv[i + 1];
        else if (option == "--models")
            models = argv[i + 1];
        else if (option == "--model-names")
            modelNames = argv[i + 1];
        else if (option == "--techniques")
            techniques = argv[i + 1];
        else if (option == "--technique-names")
            techniqueNames = argv[i + 1];
        else
            return Fail("unknown option " + std::string(option));
    }
    if (argc % 2 == 0 || resources.empty() || models.empty() || modelNames.empty() ||
        techniques.empty() != techniqueNames.empty()) {
        return Fail("usage: kelv-content-gen --resources DIR --models DIR --model-names FILE "
                    "[--techniques DIR --technique-names FILE]");
    }
    std::string error;
    std::vector<std::string> names;
    if (!ReadNames(modelNames, names, error)) return Fail(error);
    if (!content::WriteButtonSounds(resources, error)) return Fail(error);
    if (!content::WriteMediaIcons(resources, error)) return Fail(error);
    if (!content::WriteSpinnerFrames(resources, error)) return Fail(error);
    if (!content::WritePlayModels(models, names, error)) return Fail(error);
    std::vector<std::string> techniqueList;
    if (!techniques.empty()) {
        if (!ReadNames(techniqueNames, techniqueList, error)) return Fail(error);
        if (!content::WriteTechniqueModels(techniques, techniqueList, error)) return Fail(error);
    }
    std::printf("kelv-content-gen: resources, %zu play models and %zu techniques written\n", names.size(),
                techniqueList.size());
    return 0;
}
