#pragma once
// Helpers of the mesh renderer tests: a comparable key of a buffer vertex, a
// buffer that lists what is appended, a bumpy grid surface, and the sorted
// vertices of a renderer's active buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/MaterialSortedVertex3Buffer.h"
#include "core/Vertex3Buffer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "spatial/RenderBuffers.h"

namespace fc {
namespace test {

using VertexKey = std::array<float, 17>;

inline VertexKey KeyOf(const xgm::Vertex3f& v)
{
    return {v.vPosition[0], v.vPosition[1], v.vPosition[2], v.vNormal[0],     v.vNormal[1],     v.vNormal[2],
            v.vColor[0],    v.vColor[1],    v.vColor[2],    v.vColor[3],      v.vSecondColor[0], v.vSecondColor[1],
            v.vSecondColor[2], v.vSecondColor[3], v.vTexCoord[0], v.vTexCoord[1], v.vTexCoord[2]};
}

/// Collects what an appender writes.
class ListBuffer : public xgm::IVertex3Buffer
{
public:
    uint32_t GetVertexCount() const override { return uint32_t(m_v.size()); }
    void Clear() override { m_v.clear(); }
    bool AppendVertices(const xgm::Vertex3f* p, uint32_t n) override
    {
        m_v.insert(m_v.end(), p, p + n);
        return true;
    }
    bool AppendVertex(const xgm::Vertex3f& v) override
    {
        m_v.push_back(v);
        return true;
    }
    bool IsValid() const override { return true; }
    bool GetVertex(uint32_t i, xgm::Vertex3f& v) const override
    {
        v = m_v[i];
        return true;
    }
    std::vector<xgm::Vertex3f> m_v;
};

/// A grid of n x n quads in the XY plane (z from a bump), two triangles each,
/// face groups by quadrant, vertex colours by position.
inline std::shared_ptr<xgm::GSurface> MakeGridSurface(int n, float fSize = 10.0f)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (int y = 0; y <= n; ++y) {
        for (int x = 0; x <= n; ++x) {
            const float fx = fSize * x / n, fy = fSize * y / n;
            const unsigned v = mesh.AppendVertex(Wm4::Vector3f(fx, fy, 0.1f * std::sin(fx) * std::cos(fy)));
            mesh.SetVertexColor(v, Wm4::Vector4f(fx / fSize, fy / fSize, 0.5f, 1.0f));
        }
    }
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const unsigned a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            const unsigned nGroup = (x * 2 / n) + 2 * (y * 2 / n);
            mesh.SetTriangleGroup(mesh.AppendTriangle(a, b, d), nGroup);
            mesh.SetTriangleGroup(mesh.AppendTriangle(a, d, c), nGroup);
        }
    }
    return pSurface;
}

/// Every vertex of the buffers (material-sorted ones), sorted.
inline std::vector<VertexKey> EmittedVertices(const std::vector<xgm::IVertex3Buffer*>& vBuffers)
{
    std::vector<VertexKey> vKeys;
    for (xgm::IVertex3Buffer* pBuffer : vBuffers) {
        auto* pSorted = dynamic_cast<xgm::MaterialSortedVertex3Buffer*>(pBuffer);
        EXPECT_NE(pSorted, nullptr);
        for (const xgm::Vertex3Buffer* pSub : pSorted->GetSubBuffers()) {
            for (uint32_t i = 0; i < pSub->GetVertexCount(); ++i) {
                xgm::Vertex3f v;
                EXPECT_TRUE(pSub->GetVertex(i, v));
                vKeys.push_back(KeyOf(v));
            }
        }
    }
    std::sort(vKeys.begin(), vKeys.end());
    return vKeys;
}

}  // namespace test
}  // namespace fc
