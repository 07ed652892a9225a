#pragma once
// The footprint of a surface brush: a falloff disc textured over the
// triangles under the brush, each vertex lifted along its normal by 1 % of the
// radius, its texture coordinate the brush-local UV its tool wrote into the
// vertex UVs. The disc texture is 512 x 512 RGBA, alpha 70 inside the
// inscribed circle and 0 outside it and on the border. UI thread, with the
// GL context current.

#include <vector>

#include "wm4/Wm4Vector4.h"

namespace xgm {
class Texture;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

/// Side of the footprint texture, in texels.
constexpr int kFootprintTextureSize = 512;

/// The texels of the footprint texture, row by row.
std::vector<unsigned char> MakeFootprintTexturePixels();

/// Pushes the enable state and sets what the brush's translucent drawing
/// needs: lighting, depth test (less or equal), alpha blending and an alpha
/// test passing every non-zero alpha. The caller pops the state.
void PushBrushBlendState();

/// Draws the triangles with the texture (filled on first use, when
/// bTextureFilled is false) mapped so that a UV of length r reaches the disc's
/// edge, in the colour, blended; the GL state is left as it was.
void DrawBrushFootprint(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float r,
                        const Wm4::Vector4f& vColor, xgm::Texture& texture, bool& bTextureFilled);

}  // namespace fc
