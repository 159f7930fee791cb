/*
 * Loads a folder of frames and shows them in turn on the object's image. Awake fills and sorts the
 * list, then Start finds the image and decides whether there is anything to animate. After that
 * either Update or the frame routine calls StepSpinner, never both for the same setting, and the
 * frame index is worked out from the total elapsed time rather than counted up.
 */
#include "widgets/ImageSequenceAnimator.h"

#include "core/ApplicationConstants.h"
#include "core/ImageAndSpriteHelper.h"
#include "platform/bundle/Resources.h"
#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace kelv {

namespace {
constexpr float kSpinnerPixelsPerUnit = 100.f;
}  // namespace

void ImageSequenceAnimator::Awake() { LoadAllSprites(ApplicationConstants::ImageSpinnerResourceDirectory); }

void ImageSequenceAnimator::LoadAllSprites(std::string_view folder) {
    mSpinnerSprites.clear();
    // Stays false when the folder cannot be listed or an exception ends the loading, so both give
    // the one error below. A listing with no usable frames still counts as loaded: no error, and
    // Start leaves the animation off.
    bool loaded = false;
    try {
        const bundle::Resources resources(storage::DataFolders::ResourcesPath());
        if (const auto entries = resources.List(folder, bundle::ResourceType::Image)) {
            for (const bundle::ResourceEntry& entry : *entries) {
                const auto file = resources.Resolve(entry.path, bundle::ResourceType::Image);
                if (!file) continue;
                // A frame that does not decode is left out rather than shown as a gap.
                std::shared_ptr<Sprite> sprite = ImageAndSpriteHelper::LoadSpriteFromDisk(
                    file->string(), kSpinnerPixelsPerUnit, SpriteMeshType::FullRect);
                if (!sprite) continue;
                sprite->SetName(entry.name);
                mSpinnerSprites.emplace_back(std::move(sprite));
            }
            std::sort(mSpinnerSprites.begin(), mSpinnerSprites.end(),
                      [](const SpinnerSprite& a, const SpinnerSprite& b) { return a.CompareTo(&b) < 0; });
            loaded = true;
        }
    } catch (const std::exception&) {
        // Drops the frames loaded so far, so a failure partway never leaves a partial, unsorted
        // sequence.
        mSpinnerSprites.clear();
    }
    if (!loaded) {
        Log::Error(Format("ImageSequenceAnimator::LoadAllSprites ERROR: Unable to load the Sprites in [{0}].",
                          folder));
    }
    // Has to equal the list's size: StepSpinner wraps by this count and then indexes the list
    // without a further check.
    mNumSpinnerSprites = static_cast<int>(mSpinnerSprites.size());
}

void ImageSequenceAnimator::Start() {
    if (Image* image = GetComponent<Image>()) mSpinnerImage = image->GetRef<Image>();
    mPerformAnimation = mSpinnerImage && mNumSpinnerSprites > 0;
    mCurrentSpriteTime = 0.f;
    mCurrentFrameIndex = 0;
    mStarted = true;
    if (mUseFrameRoutine && mPerformAnimation) StartRoutine(UpdateSpinner());
}

void ImageSequenceAnimator::OnEnable() {
    // The mStarted test keeps an enable that comes before Start from launching a routine. Start
    // launches its own, and two running together would each add the frame time and double the
    // speed.
    if (mStarted && mUseFrameRoutine && mPerformAnimation) StartRoutine(UpdateSpinner());
}

// Ends the routine so that the next enable starts a single new one. The elapsed time is kept, so
// the spinner goes on from where it stopped.
void ImageSequenceAnimator::OnDisable() { StopAllRoutines(); }

void ImageSequenceAnimator::Update() {
    if (mPerformAnimation && !mUseFrameRoutine) StepSpinner();
}

Routine ImageSequenceAnimator::UpdateSpinner() {
    while (true) {
        // Waiting comes first in each pass; without it the endless loop would never hand control
        // back.
        co_await NextFrame{};
        if (mPerformAnimation) StepSpinner();
    }
}

void ImageSequenceAnimator::StepSpinner() {
    Image* image = mSpinnerImage.Get();
    if (!image || mNumSpinnerSprites <= 0) return;
    mCurrentSpriteTime += Time::DeltaTime();
    // Not-a-number is handled apart because clamping by comparison does not reliably catch it.
    const float rate = std::isnan(mSpritesPerSecond)
                           ? kMinimumSpritesPerSecond
                           : Clamp(mSpritesPerSecond, kMinimumSpritesPerSecond, kMaximumSpritesPerSecond);
    // Rounded in double and wrapped before the conversion, so a spinner left running for days
    // cannot overflow the index.
    const double step = std::nearbyint(static_cast<double>(static_cast<float>(rate * mCurrentSpriteTime)));
    // With 8 frames at 4 per second, 1.6 seconds gives 6.4, rounded to frame 6; 2.7 seconds gives
    // 10.8, rounded to 11 and wrapped to frame 3.
    const double wrapped = std::fmod(step, static_cast<double>(mNumSpinnerSprites));
    // fmod keeps the sign of its first operand, so a negative step is lifted into range: -1 with 8
    // frames becomes 7.
    mCurrentFrameIndex = static_cast<int>(wrapped < 0.0 ? wrapped + mNumSpinnerSprites : wrapped);
    image->SetSprite(mSpinnerSprites[static_cast<size_t>(mCurrentFrameIndex)].GetSprite());
}

}  // namespace kelv
