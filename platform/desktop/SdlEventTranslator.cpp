/*
 * Turns SDL events, one per call, into input fed to Input or into marks on the caller's
 * DesktopEvents for quitting, resizing and focus. Positions leave here in drawable pixels with y
 * growing upwards, while SDL counts from the top left. Mouse positions are converted with the
 * sizes last stored by SetWindowSize, so those must be current before pointer events are
 * translated. Mouse events that SDL makes up from touches are dropped, because the fingers are fed
 * on their own.
 */
#include "platform/desktop/SdlEventTranslator.h"

#include "platform/input/Input.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kelv {

namespace {

// SDL's finger ids are 64-bit; Input's are ints that must never read as the mouse's.
int FingerIdOf(SDL_FingerID id) { return static_cast<int>(static_cast<uint64_t>(id) & 0x7fffffffu); }

}  // namespace

void SdlEventTranslator::SetWindowSize(int windowWidth, int windowHeight, int drawableWidth,
                                       int drawableHeight) {
    // The window sizes are divisors in the conversions below, so a size of 0 is raised to 1.
    mWindowWidth = std::max(1, windowWidth);
    mWindowHeight = std::max(1, windowHeight);
    mDrawableWidth = std::max(1, drawableWidth);
    mDrawableHeight = std::max(1, drawableHeight);
}

// Scales by the pixel density: in a window 800 wide with a drawable 1600 wide, x = 100 becomes
// 200.
float SdlEventTranslator::ToScreenX(float windowX) const {
    return windowX * static_cast<float>(mDrawableWidth) / static_cast<float>(mWindowWidth);
}

// Rows run from 0 to height - 1, hence the 1 taken off before flipping. With a window 600 high and
// a drawable 1200 high, y = 599 becomes 0 and y = 0 becomes 1198.
float SdlEventTranslator::ToScreenY(float windowY) const {
    return (static_cast<float>(mWindowHeight) - 1.f - windowY) * static_cast<float>(mDrawableHeight) /
           static_cast<float>(mWindowHeight);
}

// Sets only the fields an event concerns and resets nothing, so one DesktopEvents can gather
// several events; of several focus changes the last one stands.
void SdlEventTranslator::Translate(const SDL_Event& event, DesktopEvents& out) {
    switch (event.type) {
        case SDL_QUIT:
            out.quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.quitRequested = true;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // Until the window reads its drawable size again, keep the density it had.
                    const float scaleX =
                        static_cast<float>(mDrawableWidth) / static_cast<float>(mWindowWidth);
                    const float scaleY =
                        static_cast<float>(mDrawableHeight) / static_cast<float>(mWindowHeight);
                    // The scales come from the old sizes, which this call overwrites. A window of
                    // 800 x 600 with a 1600 x 1200 drawable, resized to 1000 x 700, gets 2000 x
                    // 1400.
                    SetWindowSize(event.window.data1, event.window.data2,
                                  static_cast<int>(static_cast<float>(event.window.data1) * scaleX),
                                  static_cast<int>(static_cast<float>(event.window.data2) * scaleY));
                    out.resized = true;
                    break;
                }
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Holds the new state, not just the fact of a change: true for focus gained,
                    // false for focus lost.
                    out.focusChanged = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.focusChanged = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Without the touch check a single tap would arrive both as a mouse press and as a
            // finger. Buttons other than the left are ignored.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            Input::FeedMouseButton(event.type == SDL_MOUSEBUTTONDOWN,
                                   Vector2(ToScreenX(static_cast<float>(event.button.x)),
                                           ToScreenY(static_cast<float>(event.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::FeedMouseMoved(Vector2(ToScreenX(static_cast<float>(event.motion.x)),
                                          ToScreenY(static_cast<float>(event.motion.y))));
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Away from the user is positive, whatever the system's "natural" scrolling does.
            float notches = event.wheel.preciseY;
            // SDL marks the wheel as flipped when its values have the opposite sign, so -1 flipped
            // becomes 1. The value may be a fraction of a notch on fine-grained devices.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            Input::FeedScrollWheel(notches * Input::kScrollWheelPerNotch);
            break;
        }
        // Fractions go straight to drawable pixels, without the window size: y = 0.25 on a
        // drawable 1200 high becomes 0.75 * 1200 = 900.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Fingers come in 0..1 of the window, from its top-left corner.
            const Vector2 position(event.tfinger.x * static_cast<float>(mDrawableWidth),
                                   (1.f - event.tfinger.y) * static_cast<float>(mDrawableHeight));
            const int finger = FingerIdOf(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) Input::FeedTouchBegan(finger, position);
            if (event.type == SDL_FINGERMOTION) Input::FeedTouchMoved(finger, position);
            if (event.type == SDL_FINGERUP) Input::FeedTouchEnded(finger, position);
            break;
        }
        case SDL_TEXTINPUT:
            // Bounded by the event's own array, not by a terminator.
            Input::FeedText(
                std::string_view(event.text.text, ::strnlen(event.text.text, sizeof(event.text.text))));
            break;
        // Typed characters come through SDL_TEXTINPUT, so only the editing keys are taken here.
        // SDL repeats this event while a key is held, and the repeats are fed as well. Both Enter
        // keys count as Return.
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE) Input::FeedKey(InputKey::Backspace);
            if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
                Input::FeedKey(InputKey::Return);
            }
            break;
        default:
            break;
    }
}

}  // namespace kelv
