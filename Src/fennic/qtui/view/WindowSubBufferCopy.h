#pragma once
// Presenting part of the 3D view's back buffer: the rectangles are copied to
// the window without a swap, so the back buffer keeps the frame it holds and
// the next frame need redraw only what changed in it.
//
// Through GLX_MESA_copy_sub_buffer, on X11 with a GLX context current; where
// that is not (another window system, EGL, a driver without the extension)
// nothing is copied and the caller swaps as usual. Kept apart from the view
// because the GLX headers bring X11's macros. UI thread only, with the view's
// context current.

#include <vector>

namespace fc {

/// A rectangle of window pixels in OpenGL's orientation (rows bottom-up).
struct WindowPixelRect
{
    int x = 0;
    int y = 0;
    int nWidth = 0;
    int nHeight = 0;
};

/// Whether the current context's display offers copying part of the back
/// buffer to the window (decided once per display).
bool CanCopyWindowSubBuffer();

/// Copies the rectangles of the back buffer to the window, the back buffer
/// left as it is; false, copying nothing, when CanCopyWindowSubBuffer is not.
bool CopyWindowSubBuffer(const std::vector<WindowPixelRect>& vRects);

}  // namespace fc
