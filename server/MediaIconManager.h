#pragma once
// MediaIconManager: one icon per media format (picture and colours) for the rows of the media list.
// The table is filled and the pictures loaded from the built-in resources when the manager is
// created (start-up position 12, kept for the whole run); a picture that cannot be loaded is
// logged and its icon keeps no picture. The Unknown format's picture is never loaded.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "platform/math/Math.h"
#include "platform/render/Sprite.h"
#include "server/MediaItem.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kelv {

class MediaIcon {
public:
    using MediaFormatEnum = MediaItem::MediaFormatEnum;

    const Color& GetDisabledColor() const { return mDisabledColor; }
    void SetDisabledColor(const Color& color) { mDisabledColor = color; }
    // Components 0..255, each stored divided by 255 and clamped to 0..1.
    void SetDisabledColor(float red, float green, float blue, float alpha);
    const Color& GetEnabledColor() const { return mEnabledColor; }
    void SetEnabledColor(const Color& color) { mEnabledColor = color; }
    void SetEnabledColor(float red, float green, float blue, float alpha);
    MediaFormatEnum GetFormatIcon() const { return mFormatIcon; }
    void SetFormatIcon(MediaFormatEnum format) { mFormatIcon = format; }
    // The built-in resource path of the picture.
    const std::string& GetIconFileName() const { return mFileName; }
    void SetIconFileName(std::string_view fileName) { mFileName = fileName; }
    // False for every built-in icon.
    bool GetShouldColorIcon() const { return mShouldColorIcon; }
    void SetShouldColorIcon(bool shouldColor) { mShouldColorIcon = shouldColor; }
    // The loaded picture, or nullptr.
    const std::shared_ptr<Sprite>& GetIconSprite() const { return mSprite; }
    void SetIconSprite(std::shared_ptr<Sprite> sprite) { mSprite = std::move(sprite); }

private:
    Color mDisabledColor;
    Color mEnabledColor;
    MediaFormatEnum mFormatIcon = MediaFormatEnum::Unknown;
    std::string mFileName;
    bool mShouldColorIcon = false;
    std::shared_ptr<Sprite> mSprite;
};

class MediaIconManager : public Singleton<MediaIconManager> {
public:
    using MediaFormatEnum = MediaItem::MediaFormatEnum;

    // The format's icon, or nullptr. Valid for the manager's life.
    const MediaIcon* GetIcon(MediaFormatEnum format) const;

protected:
    void Awake() override;

private:
    void FillIconTable();
    void LoadAllIconImages();

    std::map<MediaFormatEnum, MediaIcon> mIcons;
};

class MediaIconManagerInitializationStep : public SingletonInitializationStep<MediaIconManager> {
public:
    MediaIconManagerInitializationStep()
        : SingletonInitializationStep("MediaIconManagerInitializationStep",
                                      InitializationStepEnum::MediaIconManager) {}
};

}  // namespace kelv
