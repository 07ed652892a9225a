#pragma once
// Meshes and comparisons shared by the deformer tests.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"

namespace deformtest {

// Side of the planar test grid in cells: (N + 1)^2 vertices, vertex (i, j)
// at (i, j, 0) with id j (N + 1) + i.
constexpr unsigned N = 20;

inline unsigned GridID(unsigned i, unsigned j, unsigned nOffset = 0) { return nOffset + j * (N + 1) + i; }

// One planar grid, or two side by side (the second shifted by 100 in x and
// not joined to the first).
inline void MakeGrid(xgm::VFTriangleMesh& mesh, bool bTwoParts = false)
{
    meshtest::AddGrid(mesh, N, N);
    if (bTwoParts) {
        xgm::VFTriangleMesh second;
        meshtest::AddGrid(second, N, N);
        const unsigned nOffset = mesh.GetMaxVertexID();
        for (unsigned v = 0; v < second.GetMaxVertexID(); ++v) {
            mesh.AppendVertex(second.GetVertexRef(v) + Wm4::Vector3f(100.0f, 0.0f, 0.0f));
        }
        for (auto it = second.TrianglesBegin(); it != second.TrianglesEnd(); ++it) {
            unsigned tri[3];
            second.GetTriangle(*it, tri);
            mesh.AppendTriangle(tri[0] + nOffset, tri[1] + nOffset, tri[2] + nOffset);
        }
    }
}

inline std::vector<Wm4::Vector3f> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Wm4::Vector3f> v;
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        v.push_back(mesh.GetVertexRef(i));
    }
    return v;
}

inline float MaxDistance(const std::vector<Wm4::Vector3f>& a, const std::vector<Wm4::Vector3f>& b)
{
    EXPECT_EQ(a.size(), b.size());
    float fMax = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        fMax = std::max(fMax, (a[i] - b[i]).Length());
    }
    return fMax;
}

// Sets the break mode for the life of the object.
class ScopedBreakMode
{
public:
    explicit ScopedBreakMode(int nMode) : m_nOld(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    ~ScopedBreakMode() { lgSetBreakMode(m_nOld); }

private:
    int m_nOld;
};

}  // namespace deformtest
