#pragma once
// The one place where a scene UI context gets what its tools need: the tool
// builders, tool UIs (with the context's input handler), object renderers,
// tool renderers and help pages. The 3D view runs it once for each context
// it shows, right after taking the context.

namespace fc {

class SceneUIContext;

/// Registers everything a context's tools and objects need; for now the
/// standard object renderers in the context's scene renderer.
void RunSceneUIContextRegistrations(SceneUIContext& context);

}  // namespace fc
