/*
 * Builds the icon for each media format from a constant table and loads its picture from the
 * built-in resources. Awake runs the two stages in order, and GetIcon then looks icons up by
 * format. A failed picture costs only that icon its sprite: names and colours stay usable, so
 * callers must allow for a null sprite.
 */
#include "server/MediaIconManager.h"

#include "core/ImageAndSpriteHelper.h"
#include "platform/bundle/Resources.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"

#include <algorithm>

namespace kelv {

namespace {

using MediaFormat = MediaItem::MediaFormatEnum;

// Maps a 0..255 component to 0..1: 53 gives about 0.208, while 300 is clamped to 1 and -10 to 0.
float Channel(float value) { return std::clamp(value / 255.f, 0.f, 1.f); }

// One format's row: the resource path of its picture and its enabled colour, with components in
// 0..255.
struct IconRow {
    MediaFormat format;
    const char* picture;
    int red, green, blue, alpha;
};

// Every disabled colour is 232, 232, 232, 255. A comment reuses the coach-break picture.
constexpr IconRow kIconTable[] = {
    {MediaFormat::Audio, "SpritesAndTextures/element-type-audio-128x128-new", 247, 222, 53, 255},
    {MediaFormat::CoachBreak, "SpritesAndTextures/element-type-coachbreak-128x128-new", 143, 151, 170, 255},
    {MediaFormat::Comment, "SpritesAndTextures/element-type-coachbreak-128x128-new", 0, 255, 0, 255},
    {MediaFormat::Document, "SpritesAndTextures/element-type-document-128x128-new", 151, 160, 179, 255},
    {MediaFormat::Image, "SpritesAndTextures/element-type-image-128x128-new", 129, 191, 255, 255},
    {MediaFormat::Link, "SpritesAndTextures/element-type-link-128x128-new", 247, 53, 53, 255},
    {MediaFormat::Other, "SpritesAndTextures/element-type-unknowndocument-128x128-new", 0, 0, 0, 255},
    {MediaFormat::Playbook, "SpritesAndTextures/element-type-drill-128x128-new", 102, 204, 102, 255},
    {MediaFormat::Technique, "SpritesAndTextures/element-type-technique-128x128-new", 204, 102, 255, 255},
    {MediaFormat::Unknown, "SpritesAndTextures/element-type-unknown-128x128-new", 0, 0, 0, 255},
    {MediaFormat::Video, "SpritesAndTextures/element-type-video-128x128-new", 247, 160, 53, 255},
    {MediaFormat::WaterBreak, "SpritesAndTextures/element-type-waterbreak-128x128-new", 53, 226, 247, 255},
};

// Shared by all the pictures, so that they are loaded at one scale.
constexpr float kIconPixelsPerUnit = 100.f;

}  // namespace

// Expects 0..255 components. Passing 1 for full intensity would store about 0.004, nearly black; a
// colour already in 0..1 belongs in the overload that takes a Color.
void MediaIcon::SetDisabledColor(float red, float green, float blue, float alpha) {
    mDisabledColor = Color(Channel(red), Channel(green), Channel(blue), Channel(alpha));
}

void MediaIcon::SetEnabledColor(float red, float green, float blue, float alpha) {
    mEnabledColor = Color(Channel(red), Channel(green), Channel(blue), Channel(alpha));
}

// The table must come first: the loader walks mIcons and would find nothing to load in an empty
// map.
void MediaIconManager::Awake() {
    FillIconTable();
    LoadAllIconImages();
}

// Clearing the map destroys the icons, so pointers handed out by GetIcon would dangle if this ran
// again later.
void MediaIconManager::FillIconTable() {
    mIcons.clear();
    for (const IconRow& row : kIconTable) {
        MediaIcon icon;
        icon.SetFormatIcon(row.format);
        icon.SetIconFileName(row.picture);
        icon.SetDisabledColor(232.f, 232.f, 232.f, 255.f);
        icon.SetEnabledColor(static_cast<float>(row.red), static_cast<float>(row.green),
                             static_cast<float>(row.blue), static_cast<float>(row.alpha));
        icon.SetShouldColorIcon(false);
        // Keyed by format, so a second row for the same format would replace the first.
        mIcons[row.format] = std::move(icon);
    }
}

void MediaIconManager::LoadAllIconImages() {
    const bundle::Resources resources(storage::DataFolders::ResourcesPath());
    for (auto& [format, icon] : mIcons) {
        if (format == MediaFormat::Unknown) continue;
        std::shared_ptr<Sprite> sprite;
        // The try is inside the loop so that one unreadable picture does not stop the rest from
        // loading.
        try {
            if (auto file = resources.Resolve(icon.GetIconFileName(), bundle::ResourceType::Image)) {
                sprite = ImageAndSpriteHelper::LoadSpriteFromDisk(file->string(), kIconPixelsPerUnit,
                                                                  SpriteMeshType::FullRect);
            }
        } catch (const std::exception&) {
            sprite = nullptr;
        }
        // An unresolved path, a null result from the loader and a caught exception all arrive here
        // as a null sprite and share this log entry.
        if (!sprite) {
            Log::Error(Format("MediaIconManager::LoadAllIconImages ERROR: Unable to load sprite [{0}].",
                              icon.GetIconFileName()));
        }
        icon.SetIconSprite(std::move(sprite));
    }
}

// Unknown has a table row, so it returns an icon without a sprite; nullptr means the format has no
// row at all.
const MediaIcon* MediaIconManager::GetIcon(MediaFormatEnum format) const {
    auto found = mIcons.find(format);
    return found != mIcons.end() ? &found->second : nullptr;
}

}  // namespace kelv
