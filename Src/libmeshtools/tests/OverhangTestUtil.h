#pragma once
// Fixtures of the overhang tracker tests: closed solids made of unit cells
// (a cube, tables of a slab on four legs), a tracker over such a solid in
// millimetres with Y up, snapshots of a surface's mesh and tag map, and a
// scaling world-to-scene transform.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Operators/OverhangTracker.h"
#include "base/BinarySerializer.h"
#include "geometry/ICoordinateXForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace overhangtest {

using V3f = Wm4::Vector3f;
using Cell = std::array<int, 3>;

// The closed surface of a union of cubic cells (i, j, k) of side h, j the
// height; cells meet only across whole faces. Vertices are shared.
inline void AppendCells(xgm::VFTriangleMesh& mesh, const std::set<Cell>& cells, float h,
                        const V3f& vOrigin = V3f(0, 0, 0))
{
    std::map<Cell, unsigned> vertices;
    auto vertex = [&](int i, int j, int k) {
        const Cell key{i, j, k};
        auto it = vertices.find(key);
        if (it != vertices.end()) {
            return it->second;
        }
        const unsigned vID = mesh.AppendVertex(vOrigin + V3f(i * h, j * h, k * h));
        vertices[key] = vID;
        return vID;
    };
    static const int nDirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Cell& c : cells) {
        for (const auto& d : nDirs) {
            if (cells.count(Cell{c[0] + d[0], c[1] + d[1], c[2] + d[2]}) != 0) {
                continue;
            }
            // The face's axis and its two in-plane axes.
            const int a = d[0] != 0 ? 0 : (d[1] != 0 ? 1 : 2);
            const int b = (a + 1) % 3, e = (a + 2) % 3;
            std::array<int, 3> base{c[0], c[1], c[2]};
            if (d[a] > 0) {
                base[a] += 1;
            }
            std::array<std::array<int, 3>, 4> q;
            for (int n = 0; n < 4; ++n) {
                q[n] = base;
            }
            q[1][b] += 1;
            q[2][b] += 1;
            q[2][e] += 1;
            q[3][e] += 1;
            // (b x e) is the +a direction: reverse for faces looking down a.
            if (d[a] < 0) {
                std::swap(q[1], q[3]);
            }
            unsigned v[4];
            for (int n = 0; n < 4; ++n) {
                v[n] = vertex(q[n][0], q[n][1], q[n][2]);
            }
            mesh.AppendTriangle(v[0], v[1], v[2]);
            mesh.AppendTriangle(v[0], v[2], v[3]);
        }
    }
}

// A slab of w x w cells on four one-cell legs nLegs cells tall.
inline std::set<Cell> TableCells(int w, int nLegs)
{
    std::set<Cell> cells;
    for (int i = 0; i < w; ++i) {
        for (int k = 0; k < w; ++k) {
            cells.insert(Cell{i, nLegs, k});
        }
    }
    for (int j = 0; j < nLegs; ++j) {
        for (const Cell& leg : {Cell{0, 0, 0}, Cell{w - 1, 0, 0}, Cell{0, 0, w - 1}, Cell{w - 1, 0, w - 1}}) {
            cells.insert(Cell{leg[0], j, leg[2]});
        }
    }
    return cells;
}

inline std::shared_ptr<xgm::GSurface> MakeSurface(const std::set<Cell>& cells, float h)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    AppendCells(*pSurface->GetMesh(), cells, h);
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 0, false);
    pSurface->UpdateSpatialStructures(false, true, false);
    return pSurface;
}

// Millimetres, no transform (s = 1), Y up, as the overhang tool sets it up.
inline std::shared_ptr<xgm::OverhangTracker> MakeTracker(std::shared_ptr<xgm::GSurface> pSurface,
                                                         unsigned nTag = 0)
{
    auto pTracker = std::make_shared<xgm::OverhangTracker>();
    pTracker->SetSurface(pSurface);
    pTracker->SetWorldToSceneXForm(nullptr, 3);
    pTracker->SetSupportTagID(nTag);
    pTracker->ResetSearchParameters();
    pTracker->ResetSupportParameters();
    pTracker->SetUpDirection(V3f(0, 1, 0));
    pTracker->Reset();
    return pTracker;
}

// Multiplies every point and vector by a factor.
class ScaleXForm : public xgm::ICoordinateXForm3<float>
{
public:
    explicit ScaleXForm(float f) : m_f(f) {}
    V3f MapPoint(const V3f& p) override { return p * m_f; }
    V3f UnmapPoint(const V3f& p) override { return p / m_f; }
    V3f MapVector(const V3f& v) override { return v * m_f; }
    V3f UnmapVector(const V3f& v) override { return v / m_f; }

private:
    float m_f;
};

// The stored forms of the mesh and the tag map.
struct SurfaceBytes
{
    std::vector<unsigned char> mesh, tags;
    bool operator==(const SurfaceBytes& o) const { return mesh == o.mesh && tags == o.tags; }
};

inline SurfaceBytes TakeBytes(xgm::GSurface& surface)
{
    SurfaceBytes b;
    xgm::BinarySerializer sm, st;
    surface.GetMesh()->Store(sm);
    surface.GetTagMap().Store(st);
    b.mesh = sm.GetBuffer();
    b.tags = st.GetBuffer();
    return b;
}

// The live triangles of the group.
inline std::vector<unsigned> GroupTriangles(const xgm::VFTriangleMesh& mesh, int nGroup)
{
    std::vector<unsigned> v;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t) && static_cast<int>(mesh.GetTriangleGroup(t)) == nGroup) {
            v.push_back(t);
        }
    }
    return v;
}

}  // namespace overhangtest
