#pragma once
// Support of the undo-record tests: a surface with everything a record must
// bring back (free id slots, colours, auxiliary values, flag words, two group
// ids, a polygon table, two UV layers with different seams), snapshots that
// compare states exactly, and the region edit a tool makes with a MeshChange.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "base/BinarySerializer.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace changetest {

using xgm::IMesh;

inline std::vector<unsigned char> MeshBytes(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    mesh.Store(s);
    return s.GetBuffer();
}

inline std::vector<unsigned char> PolygonBytes(const xgm::MeshPolygons& polygons)
{
    xgm::BinarySerializer s;
    polygons.Store(s);
    return s.GetBuffer();
}

// What a UV layer holds apart from its (meaningless) normals and colours:
// every live triangle with its UV vertex ids and group, every live UV vertex
// with its UV.
inline std::string LayerSignature(const xgm::UVLayerMesh& layer)
{
    std::ostringstream out;
    for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
        const unsigned* t = layer.GetTriangle(*it);
        out << "t" << *it << ":" << t[0] << "," << t[1] << "," << t[2] << ",g" << layer.GetTriangleGroup(*it) << ";";
    }
    for (auto it = layer.VerticesBegin(); it != layer.VerticesEnd(); ++it) {
        const Wm4::Vector3f& p = layer.GetVertexRef(*it);
        out << "v" << *it << ":" << p.X() << "," << p.Y() << ";";
    }
    return out.str();
}

// The exact state of a surface as far as the records are concerned.
struct Snapshot
{
    std::vector<unsigned char> mesh;
    std::vector<unsigned char> polygons;
    std::vector<std::string> layers;

    bool operator==(const Snapshot& other) const
    {
        return mesh == other.mesh && polygons == other.polygons && layers == other.layers;
    }
};

inline Snapshot TakeSnapshot(xgm::GSurface& surface)
{
    Snapshot snap;
    snap.mesh = MeshBytes(*surface.GetMesh());
    if (surface.GetPolygons() != nullptr) {
        snap.polygons = PolygonBytes(*surface.GetPolygons());
    }
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        snap.layers.push_back(LayerSignature(*surface.GetUVLayer(k, false)));
    }
    return snap;
}

// The polygon table names only live triangles and vertices, and every layer
// triangle textures a live base triangle whose corners it follows.
inline ::testing::AssertionResult SurfaceIsConsistent(xgm::GSurface& surface)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    if (const xgm::MeshPolygons* pPolygons = surface.GetPolygons()) {
        std::vector<int> vIDs;
        pPolygons->GetPolygonIDs(vIDs);
        for (int pid : vIDs) {
            for (unsigned tID : pPolygons->GetPolygonTriangles(pid)) {
                if (!mesh.IsTriangle(tID)) {
                    return ::testing::AssertionFailure() << "polygon " << pid << " names dead triangle " << tID;
                }
            }
            for (unsigned vID : pPolygons->GetPolygonVertices(pid)) {
                if (!mesh.IsVertex(vID)) {
                    return ::testing::AssertionFailure() << "polygon " << pid << " names dead vertex " << vID;
                }
            }
        }
    }
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        const xgm::UVLayerMesh& layer = *surface.GetUVLayer(k, false);
        if (!layer.CheckConsistency()) {
            return ::testing::AssertionFailure() << "layer " << k << " fails its consistency check";
        }
    }
    return ::testing::AssertionSuccess();
}

// UV layer k of the sample surface: triangle t lies in chart vCharts[t]
// (-1: the layer lacks it); each chart has its own UV vertices at
// (x + 10 chart + k, y), so chart borders are seams.
inline void BuildChartLayer(const xgm::VFTriangleMesh& base, xgm::UVLayerMesh& layer, const std::vector<int>& vCharts,
                            unsigned k)
{
    std::map<std::pair<int, unsigned>, unsigned> uvVertex;
    for (auto it = base.TrianglesBegin(); it != base.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        if (tID >= vCharts.size() || vCharts[tID] < 0) {
            continue;
        }
        const unsigned* pTri = base.GetTriangle(tID);
        unsigned nUV[3];
        for (int j = 0; j < 3; ++j) {
            const auto key = std::make_pair(vCharts[tID], pTri[j]);
            auto found = uvVertex.find(key);
            if (found == uvVertex.end()) {
                const Wm4::Vector3f& p = base.GetVertexRef(pTri[j]);
                const Wm4::Vector3f uv(p.X() + 10.0f * float(vCharts[tID]) + float(k), p.Y(), 0.0f);
                found = uvVertex.emplace(key, layer.AppendVertex(uv)).first;
            }
            nUV[j] = found->second;
        }
        layer.InsertTriangle(tID, nUV[0], nUV[1], nUV[2]);
        layer.SetTriangleGroup(tID, 20 + unsigned(vCharts[tID]));
    }
}

// An n x n grid on multiples of 1/4 with per-vertex colours, auxiliary values
// and cached boundary flags, triangles in groups by row with secondary groups,
// free slots above the live ids (so patches can reuse ids without growing the
// tables), a polygon per pair of triangles, and two UV layers: layer 0 in
// vertical strips, layer 1 in horizontal strips (different seams and a
// different UV vertex numbering).
inline void BuildSampleSurface(xgm::GSurface& surface, unsigned n)
{
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const Wm4::Vector3f normal(0.0f, 0.0f, 1.0f);
            const unsigned vID = mesh.AppendVertex(Wm4::Vector3f(0.25f * float(i), 0.25f * float(j), 0.0f), &normal);
            mesh.SetVertexColor(vID, Wm4::Vector4f(float(i) / float(n), float(j) / float(n), 0.5f, 1.0f));
            mesh.SetVertexAux(vID, Wm4::Vector2f(float(i) + 0.5f, float(j) - 0.5f));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            const unsigned t0 = mesh.AppendTriangle(a, b, d);
            const unsigned t1 = mesh.AppendTriangle(a, d, c);
            for (unsigned t : {t0, t1}) {
                mesh.SetTriangleGroup(t, j + 1);
                mesh.SetTriangleSecondaryGroup(t, 100 + i);
            }
        }
    }
    // Free slots at the top of both tables.
    std::vector<unsigned> vSpare;
    for (unsigned k = 0; k < 3 * n * n; ++k) {
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(100.0f, float(k), 0.0f));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(101.0f, float(k), 0.0f));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(100.0f, float(k) + 1.0f, 0.0f));
        vSpare.push_back(mesh.AppendTriangle(a, b, c));
    }
    for (unsigned t : vSpare) {
        mesh.RemoveTriangle(t);
    }
    mesh.UpdateBoundaryFlags();

    xgm::MeshPolygons& polygons = *surface.GetPolygons();
    for (unsigned t = 0; t + 1 < 2 * n * n; t += 2) {
        const unsigned pair[] = {t, t + 1};
        const int pid = polygons.AddPolygon(pair, 2);
        const unsigned* pA = mesh.GetTriangle(t);
        const unsigned* pB = mesh.GetTriangle(t + 1);
        polygons.SetPolygon(pid, {pA[0], pA[1], pA[2], pB[2]});
    }

    std::vector<int> vColumns, vRows;
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            for (int h = 0; h < 2; ++h) {
                vColumns.push_back(int(i / 2));
                vRows.push_back(int(j / 3));
            }
        }
    }
    BuildChartLayer(mesh, *surface.GetUVLayer(0, true), vColumns, 0);
    BuildChartLayer(mesh, *surface.GetUVLayer(1, true), vRows, 1);
}

// A region edit as a tool makes it: captures the region's triangles (with
// polygons and UV parts), deletes them by applying the change forward, inserts
// a patch that pokes every removed triangle at its centroid (rounded to 1/64)
// and reuses the freed ids, gives the new triangles single-triangle polygons
// and layer triangles of their own, and captures the added parts. The patch's
// copies of the region's border vertices carry other colours than the mesh:
// the insertion keeps the mesh's values there, and so must a redo.
inline std::shared_ptr<xgm::MeshChange> ReplaceRegion(xgm::GSurface& surface, const std::vector<unsigned>& vRegion)
{
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    auto pChange = std::make_shared<xgm::MeshChange>();
    pChange->SetRemovedTriangles(mesh, vRegion, surface.GetPolygons());
    pChange->CaptureUVLayer(surface);

    // The patch, built before the region goes.
    xgm::VFTriangleMesh patch;
    xgm::IDMap presetMap(xgm::IDMap::Sparse);
    std::map<unsigned, unsigned> patchVertex;  // mesh vertex -> patch vertex
    std::vector<std::tuple<unsigned, unsigned, unsigned, unsigned>> vPatchTris;
    for (unsigned tID : vRegion) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        unsigned nPatch[3];
        Wm4::Vector3f vCentroid(0.0f, 0.0f, 0.0f);
        for (int j = 0; j < 3; ++j) {
            auto found = patchVertex.find(pTri[j]);
            if (found == patchVertex.end()) {
                Wm4::Vector3f p, nrm;
                mesh.GetVertex(pTri[j], p, &nrm);
                const unsigned v = patch.AppendVertex(p, &nrm);
                patch.SetVertexColor(v, Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
                patch.SetVertexAux(v, mesh.GetVertexAux(pTri[j]));
                found = patchVertex.emplace(pTri[j], v).first;
            }
            nPatch[j] = found->second;
            vCentroid += mesh.GetVertexRef(pTri[j]);
        }
        for (int i = 0; i < 3; ++i) {
            vCentroid[i] = std::round(vCentroid[i] / 3.0f * 64.0f) / 64.0f;
        }
        const Wm4::Vector3f normal(0.0f, 0.0f, 1.0f);
        const unsigned m = patch.AppendVertex(vCentroid, &normal);
        patch.SetVertexColor(m, Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        patch.SetVertexAux(m, Wm4::Vector2f(7.0f, float(tID)));
        const unsigned nGroup = mesh.GetTriangleGroup(tID);
        vPatchTris.emplace_back(nPatch[0], nPatch[1], m, nGroup);
        vPatchTris.emplace_back(nPatch[1], nPatch[2], m, nGroup);
        vPatchTris.emplace_back(nPatch[2], nPatch[0], m, nGroup);
    }
    for (const auto& t : vPatchTris) {
        const unsigned tNew = patch.AppendTriangle(std::get<0>(t), std::get<1>(t), std::get<2>(t));
        patch.SetTriangleGroup(tNew, std::get<3>(t));
    }

    // The edit: the region goes (its border vertices stay), the patch comes in
    // sharing the border vertices that are left.
    pChange->Apply(surface, true, true, true, nullptr);
    presetMap.Initialize(patch.GetMaxVertexID(), mesh.GetMaxVertexID());
    for (const auto& entry : patchVertex) {
        if (mesh.IsVertex(entry.first)) {
            presetMap.SetMapping(entry.second, entry.first);
        }
    }
    xgm::IDMap vertexMap(xgm::IDMap::Sparse);
    xgm::IDMap triangleMap(xgm::IDMap::Sparse);
    mesh.InsertMeshAtIDs(patch, vertexMap, &triangleMap, &presetMap, nullptr, nullptr, false);

    std::vector<unsigned> vNew;
    for (auto it = patch.TrianglesBegin(); it != patch.TrianglesEnd(); ++it) {
        vNew.push_back(triangleMap.GetNew(*it));
    }
    for (unsigned tID : vNew) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        const int pid = surface.GetPolygons()->AddPolygon(&tID, 1);
        surface.GetPolygons()->SetPolygon(pid, {pTri[0], pTri[1], pTri[2]});
        for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
            xgm::UVLayerMesh& layer = *surface.GetUVLayer(k, false);
            unsigned nUV[3];
            for (int j = 0; j < 3; ++j) {
                const Wm4::Vector3f& p = mesh.GetVertexRef(pTri[j]);
                nUV[j] = layer.AppendVertex(Wm4::Vector3f(p.X() + 50.0f + float(k), p.Y(), 0.0f));
            }
            layer.InsertTriangle(tID, nUV[0], nUV[1], nUV[2]);
        }
    }
    surface.GetOctree().InsertTriangles(vNew);
    pChange->SetAddedPart(patch, mesh, vertexMap, triangleMap);
    pChange->CaptureAddedUVLayer(surface);
    return pChange;
}

// The triangles of the mesh within the given box of vertex positions.
inline std::vector<unsigned> TrianglesNear(const xgm::VFTriangleMesh& mesh, float x0, float y0, float x1, float y1)
{
    std::vector<unsigned> vTris;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Wm4::Vector3f c = mesh.GetTriCentroid(*it);
        if (c.X() >= x0 && c.X() <= x1 && c.Y() >= y0 && c.Y() <= y1) {
            vTris.push_back(*it);
        }
    }
    return vTris;
}

}  // namespace changetest
