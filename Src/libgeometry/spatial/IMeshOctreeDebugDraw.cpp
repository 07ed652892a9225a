// Debug drawing of the mesh octree's node boxes (OpenGL immediate mode).

#include <GL/gl.h>

#include <vector>

#include "spatial/IMeshOctree.h"

namespace xgm {

void IMeshOctree::DebugDraw(int nMinDepth, int nMaxDepth) const
{
    if (m_pRoot == nullptr) {
        return;
    }
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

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
            glColor3f(0.8f, 0.0f, 0.0f);
        } else {
            const float e = static_cast<float>(pNode->nDepth) / fDepthDivisor;
            glColor3f(e, 0.0f, 1.0f - e);
        }
        Wm4::Vector3f vCorners[8];
        for (int i = 0; i < 8; ++i) {
            vCorners[i] = GetBoxCorner(pNode->Bounds, i);
        }
        // Bottom face (minimum z), top face, then the four vertical edges.
        static const int kLoop[4] = {0, 1, 3, 2};
        for (int nFace = 0; nFace < 2; ++nFace) {
            glBegin(GL_LINE_LOOP);
            for (int k : kLoop) {
                glVertex3fv(vCorners[k + 4 * nFace]);
            }
            glEnd();
        }
        glBegin(GL_LINES);
        for (int k = 0; k < 4; ++k) {
            glVertex3fv(vCorners[k]);
            glVertex3fv(vCorners[k + 4]);
        }
        glEnd();
    }
    glPopAttrib();
}

}  // namespace xgm
