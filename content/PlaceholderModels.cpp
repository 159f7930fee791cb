#include <cstdio>
#include <regex>

#include "content/Generators.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace kelv::content {

namespace {

struct Shape {
    const char* kind;  // "box" or "cylinder"
    float x, y, z;     // metres: width, height, depth (a cylinder's diameter is x)
    const char* material;
};

bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// A rough stand-in of the right size, so that a play can be laid out and looked at before the
// real models exist. The material names are the ones team colours are applied to.
Shape ShapeOf(const std::string& name) {
    static const std::regex zone(R"(^(\d+)x(\d+)_Drill_Zone$)");
    std::smatch match;
    if (std::regex_match(name, match, zone)) {
        constexpr float kYard = 0.9144f;
        return {"box", std::stof(match[1]) * kYard, 0.01f, std::stof(match[2]) * kYard, "DrillZone"};
    }
    if (Has(name, "Keeper") || Has(name, "Player") || Has(name, "_Tech") || Has(name, "Mannequin")) {
        return {"cylinder", 0.45f, 1.7f, 0.45f, "Uniform"};
    }
    if (name == "SoccerBall" || name == "Soccer_ball") return {"cylinder", 0.22f, 0.22f, 0.22f, "Ball"};
    if (Has(name, "Cone")) return {"cylinder", 0.2f, 0.3f, 0.2f, "Cone"};
    if (Has(name, "Goal")) return {"box", 7.32f, 2.44f, 1.5f, "Goal"};
    if (Has(name, "Field") || Has(name, "Stadium")) return {"box", 68.0f, 0.01f, 105.0f, "Grass"};
    if (Has(name, "Flag")) return {"cylinder", 0.05f, 1.5f, 0.05f, "Flag"};
    return {"box", 1.0f, 1.0f, 1.0f, "Prop"};
}

}  // namespace

std::string PlaceholderModelText(const std::string& name) {
    const Shape shape = ShapeOf(name);
    char size[96];
    std::snprintf(size, sizeof size, "%.3f %.3f %.3f", static_cast<double>(shape.x),
                  static_cast<double>(shape.y), static_cast<double>(shape.z));
    // Our placeholder mesh description: one line per field, C locale numbers.
    return Format("kelv-placeholder-mesh 1\nmodel {0}\nshape {1}\nsize {2}\nmaterial {3}\n", name, shape.kind,
                  size, shape.material);
}

bool WritePlaceholderModels(const std::string& folder, const std::vector<std::string>& names,
                            std::string& error) {
    if (auto made = storage::Files::CreateFolders(folder, 0755); !made) {
        error = made.error;
        return false;
    }
    // A model dropped from the list must not linger in the bundle: clear earlier placeholders first.
    std::vector<storage::FolderEntry> entries;
    if (auto listed = storage::Files::List(folder, entries); !listed) {
        error = listed.error;
        return false;
    }
    for (const storage::FolderEntry& entry : entries) {
        if (!entry.isFile || !entry.name.ends_with(".mesh")) continue;
        if (auto removed = storage::Files::Remove(storage::Files::Join(folder, entry.name)); !removed) {
            error = removed.error;
            return false;
        }
    }
    for (const std::string& name : names) {
        const std::string path = storage::Files::Join(folder, name + ".mesh");
        if (auto written = storage::Files::WriteTextAtomic(path, PlaceholderModelText(name), 0644);
            !written) {
            error = written.error;
            return false;
        }
    }
    return true;
}

}  // namespace kelv::content
