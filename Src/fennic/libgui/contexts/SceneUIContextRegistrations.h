#pragma once
// The one place where a scene UI context gets what its tools need. The 3D view
// runs it once for each context it shows, right after taking the context:
// first for the modelling context "Fennic", then for the print-preparation
// context "PRX". The steps and their order are those of sys/startup/fcSetup.h:
//
//   "Fennic": tool builders, tool UIs (into the context's input handler),
//             object renderers, tool renderers, help pages
//   "PRX":    tool builders, tool UIs, tool renderers, object renderers
//
// Tools come from the program's factory table (GetStandardToolFactories).

namespace fc {

class SceneUIContext;

/// Runs the registration steps of the context's name; a context of another
/// name only gets the object renderers.
void RunSceneUIContextRegistrations(SceneUIContext& context);

}  // namespace fc
