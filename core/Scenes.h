#pragma once
// Builders of the app's scenes (Engine::RegisterScene). The splash scene is complete; the main and
// the two 3D scenes stay empty until their screens and controllers exist.

namespace kelv {

class Scene;

class Scenes {
public:
    Scenes() = delete;

    // The splash scene: its controller and three labels, found by name under "Canvas":
    // "StatusReadoutText", "CopyrightText" (the notice) and "VersionText".
    static void BuildSplashScene(Scene& scene);
    // A scene with nothing in it.
    static void BuildEmptyScene(Scene& scene);
};

}  // namespace kelv
