// Debug drawing of the mesh octree's node boxes (OpenGL immediate mode).

#include <vector>

#include "platform/GLApi.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

// The depth range limits what is drawn, not what is walked: children are pushed before the test,
// so nodes below a skipped one are still reached.
void IMeshOctree::DebugDraw(int nMinDepth, int nMaxDepth) const
{
    if (m_pRoot == nullptr) {
        return;
    }
    IGLApi& gl = GL();
    // Saves the enable flags switched off below for PopAttrib to restore. The current colour is
    // not part of this group and stays changed.
    gl.PushAttrib(GL_ENABLE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_TEXTURE_2D);

    const float fDepthDivisor = static_cast<float>(m_nMaxDepth - 1);
    std::vector<const OctreeNode*> vStack(1, m_pRoot);
    while (!vStack.empty()) {
        const OctreeNode* pNode = vStack.back();
        vStack.pop_back();
        for (int o = 7; o >= 0; --o) {
            if (pNode->pChildren[o] != nullptr) {
                vStack.push_back(pNode->pChildren[o]);
            }
        }
        if (pNode->nDepth < nMinDepth || pNode->nDepth > nMaxDepth) {
            continue;
        }
        if (pNode->vTriangles.empty()) {
            gl.Color3f(0.8f, 0.0f, 0.0f);
        } else {
            // Shades from blue to red with depth: with m_nMaxDepth 9 the divisor is 8, and depth 2
            // gives (0.25, 0, 0.75).
            const float e = static_cast<float>(pNode->nDepth) / fDepthDivisor;
            gl.Color3f(e, 0.0f, 1.0f - e);
        }
        Wm4::Vector3f vCorners[8];
        for (int i = 0; i < 8; ++i) {
            vCorners[i] = GetBoxCorner(pNode->Bounds, i);
        }
        // Bottom face (minimum z), top face, then the four vertical edges.
        static const int kLoop[4] = {0, 1, 3, 2};
        // The order 0, 1, 3, 2 follows the face's outline; 0, 1, 2, 3 would draw its diagonals.
        for (int nFace = 0; nFace < 2; ++nFace) {
            gl.Begin(GL_LINE_LOOP);
            for (int k : kLoop) {
                gl.Vertex3fv(vCorners[k + 4 * nFace]);
            }
            gl.End();
        }
        gl.Begin(GL_LINES);
        for (int k = 0; k < 4; ++k) {
            gl.Vertex3fv(vCorners[k]);
            gl.Vertex3fv(vCorners[k + 4]);
        }
        gl.End();
    }
    gl.PopAttrib();
}

}  // namespace xgm
