/*
 * Draws the media type icons in code and saves each as a 128 x 128 PNG in the SpritesAndTextures
 * folder. A table pairs a file name and an accent colour with a drawing callback. The writer makes
 * a fresh canvas per entry, fills a rounded tile with the accent and then runs the callback, so
 * glyphs are painted over the tile. Callbacks also receive the accent, because painting with it on
 * white looks like a hole through to the tile. Coordinates are canvas pixels with y growing
 * downwards, so later fills cover earlier ones and their order matters.
 */
#include <cmath>
#include <functional>

#include "content/Canvas.h"
#include "content/Generators.h"
#include "platform/storage/Files.h"

namespace kelv::content {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr int kIconSize = 128;

// The sign reaches from cy - 34.5 (top of the ring) to cy + 35.5 (bottom of the dot), so cy is
// close to its vertical middle.
void QuestionMark(Canvas& c, float cx, float cy, Rgba color) {
    // The hook: the top of a ring and its right side down to the stem.
    const float hx = cx, hy = cy - 14, r = 16, t = 9;
    c.Fill(
        hx - r - t, hy - r - t, hx + r + t, hy + r + t,
        [=](float x, float y) {
            // The band lies between 11.5 and 20.5 from the ring's centre. Its upper half is kept
            // whole, its right side down to 9.6 below the centre.
            const float d = std::hypot(x - hx, y - hy);
            if (d > r + t / 2 || d < r - t / 2) return false;
            return y <= hy || (x >= hx && y <= hy + r * 0.6f);
        },
        color);
    // Starts about 15.6 from the ring's centre, near the middle of the band where the arc stops,
    // so stroke and arc join without a step.
    c.Line(hx + r * 0.75f, hy + r * 0.62f, cx, cy + 10, t, color);
    c.Line(cx, cy + 10, cx, cy + 16, t, color);
    c.FillCircle(cx, cy + 30, 5.5f, color);
}

// `accent` must be the colour of the tile behind the page, or the cut corner shows as a patch.
void Page(Canvas& c, Rgba accent) {
    c.FillRoundedRect(38, 24, 90, 104, 4, kWhite);
    // Reaches one pixel past the page's top and right edges (23 and 91 against 24 and 90), so that
    // no white rim is left around the cut.
    c.FillTriangle(74, 23, 91, 23, 91, 40, accent);  // the folded corner
    c.FillTriangle(74, 24, 74, 40, 90, 40, Rgba{225, 225, 225, 255});
}

// `name` becomes the file name without its extension. `draw` receives the entry's own accent and
// may ignore it.
struct Icon {
    const char* name;
    Rgba accent;
    std::function<void(Canvas&, Rgba)> draw;
};

std::vector<Icon> Icons() {
    return {
        {"element-type-audio-128x128-new",
         {247, 222, 53, 255},
         [](Canvas& c, Rgba) {
             c.FillRect(30, 52, 48, 76, kWhite);
             c.FillTriangle(44, 64, 70, 34, 70, 94, kWhite);
             // Two sound waves with middle radii 18 and 32, each 7 wide. Cutting at x > 78 keeps
             // them clear of the speaker, which ends at 70, and the height limit of 0.8 of the
             // radius trims them to arcs.
             for (const float radius : {14.0f, 28.0f}) {
                 c.Fill(
                     70, 20, 110, 108,
                     [=](float x, float y) {
                         const float d = std::hypot(x - 70, y - 64);
                         return x > 78 && std::abs(d - radius - 4) <= 3.5f &&
                                std::abs(y - 64) < (radius + 4) * 0.8f;
                     },
                     kWhite);
             }
         }},
        {"element-type-coachbreak-128x128-new",
         {143, 151, 170, 255},
         [](Canvas& c, Rgba accent) {
             // A whistle.
             c.FillCircle(54, 72, 24, kWhite);
             c.FillRoundedRect(54, 48, 100, 64, 4, kWhite);
             c.FillCircle(54, 72, 8, accent);
             c.Line(30, 40, 44, 52, 5, kWhite);
         }},
        {"element-type-document-128x128-new",
         {151, 160, 179, 255},
         [](Canvas& c, Rgba accent) {
             Page(c, accent);
             for (int i = 0; i < 4; ++i)
                 c.FillRect(48, 52 + 12.0f * i, i == 3 ? 68 : 80, 57 + 12.0f * i, accent);
         }},
        {"element-type-drill-128x128-new",
         {102, 204, 102, 255},
         [](Canvas& c, Rgba accent) {
             // A pitch with an X, an O and the run between them.
             c.FillRect(22, 32, 106, 96, kWhite);
             // Leaves a white outline 5 pixels wide as the touchlines.
             c.FillRect(27, 37, 101, 91, accent);
             c.Line(34, 52, 50, 68, 5, kWhite);
             c.Line(50, 52, 34, 68, 5, kWhite);
             c.Ring(84, 70, 9, 5, kWhite);
             c.Line(46, 78, 70, 76, 4, kWhite);
             c.FillTriangle(70, 70, 70, 82, 78, 76, kWhite);
         }},
        {"element-type-image-128x128-new",
         {129, 191, 255, 255},
         [](Canvas& c, Rgba accent) {
             c.FillRect(24, 34, 104, 94, kWhite);
             c.FillRect(30, 40, 98, 88, accent);
             // Both hills stand on y = 88, the inner edge of the frame, and so merge with its
             // white border.
             c.FillTriangle(34, 88, 58, 54, 82, 88, kWhite);
             c.FillTriangle(62, 88, 78, 66, 94, 88, kWhite);
             c.FillCircle(84, 52, 6, kWhite);
         }},
        {"element-type-link-128x128-new",
         {247, 53, 53, 255},
         [](Canvas& c, Rgba) {
             c.Ring(50, 74, 17, 9, kWhite);
             c.Ring(78, 54, 17, 9, kWhite);
         }},
        {"element-type-unknowndocument-128x128-new",
         {110, 110, 110, 255},
         [](Canvas& c, Rgba accent) {
             Page(c, accent);
             // Drawn in the accent, since white would vanish on the page. With cy = 62 the sign
             // spans 27.5 to 97.5, inside the page's 24 to 104.
             QuestionMark(c, 64, 62, accent);
         }},
        {"element-type-technique-128x128-new",
         {204, 102, 255, 255},
         [](Canvas& c, Rgba) {
             // A player kicking a ball.
             c.FillCircle(56, 32, 10, kWhite);
             c.Line(56, 44, 52, 72, 7, kWhite);
             c.Line(55, 52, 36, 62, 6, kWhite);
             c.Line(55, 52, 76, 46, 6, kWhite);
             c.Line(52, 72, 42, 100, 7, kWhite);
             c.Line(52, 72, 78, 86, 7, kWhite);
             c.FillCircle(94, 94, 9, kWhite);
         }},
        {"element-type-unknown-128x128-new",
         {70, 70, 70, 255},
         [](Canvas& c, Rgba) { QuestionMark(c, 64, 58, kWhite); }},
        {"element-type-video-128x128-new",
         {247, 160, 53, 255},
         [](Canvas& c, Rgba accent) {
             c.FillRoundedRect(24, 38, 104, 90, 8, kWhite);
             c.FillTriangle(56, 50, 56, 78, 80, 64, accent);
         }},
        {"element-type-waterbreak-128x128-new",
         {53, 226, 247, 255},
         [](Canvas& c, Rgba) {
             // A drop of water.
             c.FillCircle(64, 78, 22, kWhite);
             // At its base, y = 68, the triangle is 20 wide to each side and the circle about
             // 19.6, so the outline runs on almost smoothly.
             c.FillTriangle(64, 24, 44, 68, 84, 68, kWhite);
         }},
    };
}

}  // namespace

// Stops at the first failure and returns false; icons written before it stay in the folder.
bool WriteMediaIcons(const std::string& resourcesFolder, std::string& error) {
    const std::string folder = storage::Files::Join(resourcesFolder, "SpritesAndTextures");
    if (auto made = storage::Files::CreateFolders(folder, 0755); !made) {
        error = made.error;
        return false;
    }
    for (const Icon& icon : Icons()) {
        Canvas canvas(kIconSize, kIconSize);
        canvas.FillRoundedRect(6, 6, kIconSize - 6, kIconSize - 6, 20, icon.accent);
        icon.draw(canvas, icon.accent);
        if (!canvas.WritePng(storage::Files::Join(folder, std::string(icon.name) + ".png"), error))
            return false;
    }
    return true;
}

}  // namespace kelv::content
