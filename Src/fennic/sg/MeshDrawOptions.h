#pragma once
// Per-draw options of the renderer's mesh drawing. A null pointer where a draw
// takes options means all of them false (and zero).

#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

struct MeshDrawOptions
{
    /// Colour every triangle by its face group, whatever the configured mesh
    /// colour mode.
    bool bGroupColors = false;
    /// Shade with face normals.
    bool bFaceNormals = false;
    /// Texture coordinates from the vertices' own UV values.
    bool bVertexTexCoords = false;
    /// The UV checker's "enable_modulo_wrap_x" and "modulo_wrap_x_value".
    bool bModuloWrapX = false;
    float fModuloWrapX = 0.0f;
    /// Draw every buffer, whatever the view (the caller draws under a matrix of its own).
    bool bNoFrustumCulling = false;
    bool bNoGroupColors = false;
    bool bNoVertexColors = false;
    /// Buffers whose contents changed since they were last compiled are drawn
    /// from their arrays, left for a later draw to compile (a partial redraw
    /// during a stroke, which refreshes them again next frame).
    bool bDeferCompiles = false;
    /// A partial redraw's changed region (a world box), or null. A buffer
    /// whose box lies wholly farther from the eye than every point of the
    /// region is drawn after the others, and only where an occlusion query of
    /// its box against what is drawn by then passes a sample: one hidden
    /// there can change no pixel (the far side of a model behind the stroke).
    /// Only where the draw has depth test, no blending, and a surface program
    /// that neither mirrors nor discards; elsewhere every buffer is drawn.
    const Wm4::AxisAlignedBox3f* pHiddenTestRegion = nullptr;
};

}  // namespace fc
