#pragma once
// TouchScreenKeyboard: the device's on-screen keyboard. A desktop has a real keyboard and shows
// none, so opening one only records the request: the record counts as visible until it is closed
// (by the back end, or by a test standing in for the user who dismisses it). Typed text still
// reaches the app through Input, never through this record.

#include <cstdint>
#include <memory>
#include <string>

namespace kelv {

class TouchScreenKeyboard {
public:
    // Opens the keyboard with the text to edit. Never empty.
    static std::shared_ptr<TouchScreenKeyboard> Open(const std::string& text);
    // Keyboards opened since the current engine began.
    static uint64_t GetOpenCount();

    explicit TouchScreenKeyboard(std::string text) : mText(std::move(text)) {}

    const std::string& GetText() const { return mText; }
    bool IsVisible() const { return mVisible; }
    // The keyboard went away; it stays closed.
    void Close() { mVisible = false; }

private:
    std::string mText;
    bool mVisible = true;
};

}  // namespace kelv
