#pragma once
// The GL state the brush and stamp previews are drawn in over the scene:
// lit, depth-tested with less-or-equal (so a preview lying on the surface
// shows), blended by alpha, fragments of alpha 0 discarded. Push saves the
// enable state (and the colour, current and depth state the callers change)
// and sets it; Pop restores it. UI thread, with the view's context current.

namespace fc {

void PushBlendedPreviewState();
void PopBlendedPreviewState();

}  // namespace fc
