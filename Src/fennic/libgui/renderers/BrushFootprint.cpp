/*
 * Builds a disc texture in memory and draws the triangles under a brush with it, using the texture
 * matrix to map brush-local UVs onto the disc. DrawBrushFootprint sets up blending, uploads the
 * texture on first use, emits the triangles in immediate mode, then undoes its matrix, binding and
 * attribute pushes. The caller must keep the texture and its filled flag together between calls.
 */
#include "libgui/renderers/BrushFootprint.h"

#include <algorithm>
#include <cmath>

#include "core/Texture.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"

namespace fc {

std::vector<unsigned char> MakeFootprintTexturePixels()
{
    const int n = kFootprintTextureSize;
    std::vector<unsigned char> vPixels(static_cast<size_t>(n) * n * 4, 0);
    const float fHalf = 0.5f * static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Distances are taken at texel centres, which keeps the disc symmetric: with n = 512,
            // i = 0 gives 0.5 - 256 = -255.5 and i = 511 gives 255.5.
            const float dx = static_cast<float>(i) + 0.5f - fHalf;
            const float dy = static_cast<float>(j) + 0.5f - fHalf;
            const bool bInside = std::sqrt(dx * dx + dy * dy) / fHalf <= 1.0f;
            vPixels[(static_cast<size_t>(j) * n + i) * 4 + 3] = bInside ? 70 : 0;
        }
    }
    // The circle reaches the middle of each side: texel (255, 0) lies about 255.5 from the centre,
    // within 256, and got alpha 70. With wrapping off, coordinates beyond the texture take the
    // edge texels, so a visible border texel would smear outwards.
    for (int k = 0; k < n; ++k) {
        for (const size_t nIndex : {static_cast<size_t>(k), static_cast<size_t>(n - 1) * n + k,
                                    static_cast<size_t>(k) * n, static_cast<size_t>(k) * n + n - 1}) {
            vPixels[nIndex * 4 + 3] = 0;
        }
    }
    return vPixels;
}

void PushBrushBlendState()
{
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Enable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_ALPHA_TEST);
    gl.AlphaFunc(GL_GREATER, 0.0f);
}

void DrawBrushFootprint(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float r,
                        const Wm4::Vector4f& vColor, xgm::Texture& texture, bool& bTextureFilled)
{
    xgm::IGLApi& gl = xgm::GL();
    PushBrushBlendState();
    if (!bTextureFilled) {
        texture.SetImage(kFootprintTextureSize, kFootprintTextureSize, MakeFootprintTexturePixels(), GL_RGBA);
        texture.SetWrap(false, false);
        bTextureFilled = true;
    }
    // The floor keeps the divisions below finite for a zero or negative radius.
    const float fRadius = std::max(r, 1e-6f);
    const bool bBound = texture.Bind() != 0;
    gl.MatrixMode(GL_TEXTURE);
    gl.PushMatrix();
    gl.LoadIdentity();
    // The call issued last acts first, so a UV is scaled and then shifted. With radius 2, u = 2
    // becomes 2 * 0.25 + 0.5 = 1, the texture's edge, and u = 0 becomes 0.5, its centre.
    gl.Translatef(0.5f, 0.5f, 0.0f);
    gl.Scalef(0.5f / fRadius, 0.5f / fRadius, 1.0f);
    gl.MatrixMode(GL_MODELVIEW);
    gl.Color4f(vColor[0], vColor[1], vColor[2], vColor[3]);
    gl.Begin(GL_TRIANGLES);
    for (unsigned tID : vTriangles) {
        // Ids that are not triangles of the mesh are passed over, so the list may be older than
        // the mesh's last edit.
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pV = mesh.GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            Wm4::Vector3f p, n;
            mesh.GetVertex(pV[k], p, &n);
            const Wm4::Vector2f& uv = mesh.GetVertexAux(pV[k]);
            gl.TexCoord2f(uv.X(), uv.Y());
            gl.Normal3f(n.X(), n.Y(), n.Z());
            // The lift keeps the footprint from fighting in depth with the surface it covers;
            // radius 2 and a unit normal give 0.02.
            const Wm4::Vector3f q = p + (fRadius * 0.01f) * n;
            gl.Vertex3f(q.X(), q.Y(), q.Z());
        }
    }
    gl.End();
    gl.MatrixMode(GL_TEXTURE);
    gl.PopMatrix();
    gl.MatrixMode(GL_MODELVIEW);
    if (bBound) {
        texture.Unbind();
    }
    gl.PopAttrib();
}

}  // namespace fc
