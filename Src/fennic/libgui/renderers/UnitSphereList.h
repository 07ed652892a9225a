#pragma once
// The unit sphere (32 slices, 32 stacks) that brush renderers scale to their
// brush radius, compiled once per GL context into a display list and replayed
// after that. A context that cannot make a list gets the sphere drawn
// directly. UI thread, with the context current.

namespace fc {

/// Draws the unit sphere about the origin, compiling its list on first use.
void DrawUnitSphereList();
/// The list of the current context, 0 before the first draw in it.
unsigned int GetUnitSphereList();

}  // namespace fc
