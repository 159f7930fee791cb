#pragma once
// The object templates of the play's display children: "Templates/RouteController",
// "Templates/TrailController" and "Templates/DaisController".

namespace kelv {

// Registers the three templates with the current engine (nothing without one). The app calls it at
// start-up, before any play is built; registering again replaces them.
void RegisterPlayTemplates();

}  // namespace kelv
