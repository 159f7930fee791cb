#pragma once
// Opens an address in the user's own browser. The address comes from the server or a page, so
// only an http or https address passes (IsWebAddress), and it reaches the opener as one argument
// of an argument vector: no shell ever reads it.

#include <string>
#include <string_view>

namespace kelv {

enum class BrowserOpenResult {
    Launched = 0,  // the opener started; whether a browser shows the page is up to the desktop
    Refused,       // not an http or https address; nothing was started
    Failed,        // the opener could not be started
};

class SystemBrowser {
public:
    static constexpr const char* kDefaultOpener = "xdg-open";

    // Starts the opener with the address as its only argument, and does not wait for it (it is
    // reaped in the background).
    static BrowserOpenResult Open(std::string_view address);

    // The program started, looked up on PATH unless it holds a "/": tests point it at a recorder.
    // An empty text returns to kDefaultOpener.
    static void SetOpener(std::string program);
    static std::string GetOpener();
};

}  // namespace kelv
