#pragma once
// Fixtures of the overhang tracker tests: closed solids made of unit cells
// (a cube, tables of a slab on four legs), a tracker over such a solid in
// millimetres with Y up, snapshots of a surface's mesh and tag map, a
// scaling world-to-scene transform, and the count of support posts with an
// end inside a closed shell (by winding number).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Operators/OverhangTracker.h"
#include "fabrication/SupportPostGraph.h"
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

// The winding number of a closed mesh about p (its sign follows the
// orientation): the sum of the triangles' solid angles over 4 pi.
inline double WindingNumber(const xgm::VFTriangleMesh& mesh, const V3f& p)
{
    double fSum = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        V3f v[3];
        mesh.GetTriVertices(*it, v);
        Wm4::Vector3d c[3];
        for (int j = 0; j < 3; ++j) {
            c[j] = Wm4::Vector3d(double(v[j].X()) - p.X(), double(v[j].Y()) - p.Y(), double(v[j].Z()) - p.Z());
        }
        const double la = c[0].Length(), lb = c[1].Length(), lc = c[2].Length();
        const double fNumerator = c[0].Dot(c[1].Cross(c[2]));
        const double fDenominator = la * lb * lc + c[0].Dot(c[1]) * lc + c[1].Dot(c[2]) * la + c[2].Dot(c[0]) * lb;
        fSum += 2.0 * std::atan2(fNumerator, fDenominator);
    }
    return fSum / (4.0 * 3.14159265358979323846);
}

// Whether p lies inside the closed shell, whichever way it is wound.
inline bool InsideShell(const xgm::VFTriangleMesh& shell, const V3f& p)
{
    return std::fabs(WindingNumber(shell, p)) > 0.5;
}

struct PostCount
{
    int nPosts = 0;
    int nInside = 0;
};

// The posts of a support graph (chains from the tips) and those with an end
// (tip or foot) inside the shell.
inline PostCount CountPosts(xgm::SupportPostGraph& graph, const xgm::VFTriangleMesh& shell)
{
    std::vector<xgm::SupportPostGraph::Path> vPaths;
    graph.ExtractPaths(vPaths, false);
    PostCount count;
    for (const xgm::SupportPostGraph::Path& path : vPaths) {
        if (path.vNodes.empty() || !path.vNodes.front()->bIsTip) {
            continue;
        }
        ++count.nPosts;
        if (InsideShell(shell, path.vNodes.front()->vPosition) || InsideShell(shell, path.vNodes.back()->vPosition)) {
            ++count.nInside;
        }
    }
    return count;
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
