#include <cmath>
#include <numbers>

#include "content/Canvas.h"
#include "content/Generators.h"
#include "platform/storage/Files.h"

namespace kelv::content {

bool WriteSpinnerFrames(const std::string& resourcesFolder, std::string& error) {
    const std::string folder = storage::Files::Join(resourcesFolder, "SpritesAndTextures/SpinnerAnimation");
    if (auto made = storage::Files::CreateFolders(folder, 0755); !made) {
        error = made.error;
        return false;
    }
    // Twelve dots on a circle; in frame k dot k is brightest and the dots behind it fade, so that
    // the frames played in name order turn clockwise.
    constexpr int kFrames = 12;
    constexpr int kSize = 64;
    for (int frame = 0; frame < kFrames; ++frame) {
        Canvas canvas(kSize, kSize);
        for (int dot = 0; dot < kFrames; ++dot) {
            const double angle = 2.0 * std::numbers::pi * dot / kFrames - std::numbers::pi / 2;
            const int behind = (frame - dot + kFrames) % kFrames;
            const auto alpha = static_cast<uint8_t>(255 - behind * 18);
            canvas.FillCircle(32 + 22 * static_cast<float>(std::cos(angle)),
                              32 + 22 * static_cast<float>(std::sin(angle)), 4.5f, Rgba{12, 191, 121, alpha});
        }
        const std::string name =
            frame < 10 ? "Spinner0" + std::to_string(frame) : "Spinner" + std::to_string(frame);
        if (!canvas.WritePng(storage::Files::Join(folder, name + ".png"), error)) return false;
    }
    return true;
}

}  // namespace kelv::content
