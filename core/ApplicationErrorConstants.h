#pragma once
// The holder of the app's error constants. It has none yet: the user-facing error texts are in
// ApplicationConstants and CommunicationConstants.

namespace kelv {

class ApplicationErrorConstants {
public:
    ApplicationErrorConstants() = delete;
};

}  // namespace kelv
