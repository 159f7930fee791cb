#pragma once
// Page-to-app messages. A page sends one by navigating to the message scheme (a setting,
// "kelvsports" by default):
//
//     kelvsports://<command>[/<path>][?<name>=<value>&...][#ignored]
//
// The web view cancels every navigation to that scheme, so the page stays where it is, and hands
// the message to the app. The command is the host part, the path is the path (with its leading
// "/", empty when there is none), and the arguments are the query's pairs. Every part is
// percent-decoded. Rules the site relies on:
//   - the first of two pairs with the same name wins, so the newer argument name that callers look
//     up first cannot be overridden by a second copy further on;
//   - "+" stays "+" (a token or identifier may carry one); a space is sent as "%20";
//   - a pair without "=" has the empty value; empty pairs ("&&") and pairs without a name are
//     skipped.
// A page may send anything, so a message is refused whole (Malformed, never partly read) for: a
// missing "//" or command, an escape that is not "%" and two hex digits, a decoded part that is not
// UTF-8 or holds a control character, more than kMaxWebMessageArguments pairs, or an address over
// kMaxWebMessageBytes.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace kelv {

inline constexpr size_t kMaxWebMessageBytes = 32 * 1024;
inline constexpr size_t kMaxWebMessageArguments = 64;

struct WebMessage {
    std::string mCommand;                           // the host part: "display", "login", ...
    std::string mPath;                              // "/x/y", or empty
    std::map<std::string, std::string> mArguments;  // decoded names and values
    // Filled by the web view, not by the parser: the origin of the frame that sent the message
    // ("https://host[:port]", see WebOriginOf; empty when the frame's origin is not http or https)
    // and whether that frame is the page's top frame. Commands that act for the user check both.
    std::string mSenderOrigin;
    bool mFromMainFrame = false;

    // The argument's value; the empty text when the message has none of that name.
    std::string GetArgument(std::string_view name) const;
    bool HasArgument(std::string_view name) const;
};

enum class WebMessageParse {
    Message = 0,  // `out` holds the message
    NotMessage,   // another scheme: an ordinary navigation
    Malformed,    // the message scheme, but refused (see above): cancel it and drop it
};

// True when the address's scheme is `scheme` (compared without regard to case). Such a navigation
// is never let through, whatever ParseWebMessage says of it.
bool IsWebMessageAddress(std::string_view address, std::string_view scheme);

// Reads a message address. `out` is reset first, and holds a message only for Message.
WebMessageParse ParseWebMessage(std::string_view address, std::string_view scheme, WebMessage& out);

}  // namespace kelv
