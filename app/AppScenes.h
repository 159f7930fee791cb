#pragma once
// What the app registers with the engine before the first frame: its four scenes and its
// templates.

namespace kelv {

class Engine;

// The four scenes under their names (ApplicationManager's table) and every template. The main and
// 3D scenes are empty until their screens and controllers exist.
void RegisterScenesAndTemplates(Engine& engine);

}  // namespace kelv
