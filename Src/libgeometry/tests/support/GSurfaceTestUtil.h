#pragma once
// Support of the surface tests and the surface fuzz target: a sample surface
// with every part filled (free id slots, a polygon table, UV and normal lists,
// two UV layers with seams, materials, tags), the stored bytes of a surface,
// and the seed archives of the fuzz target.

#include <map>
#include <string>
#include <vector>

#include "base/BinarySerializer.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace surftest {

// A 3 x 2 grid (12 triangles, vertex (i, j) at id 4 j + i) in face groups by
// row, with triangles 2 and 5 removed so that ids 2 and 5 are free slots.
inline void BuildSampleMesh(xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> ids;
    for (unsigned j = 0; j <= 2; ++j) {
        for (unsigned i = 0; i <= 3; ++i) {
            ids.push_back(mesh.AppendVertex(Wm4::Vector3f(float(i), float(j), 0.0f)));
        }
    }
    for (unsigned j = 0; j < 2; ++j) {
        for (unsigned i = 0; i < 3; ++i) {
            const unsigned a = ids[j * 4 + i], b = a + 1, c = ids[(j + 1) * 4 + i], d = c + 1;
            mesh.SetTriangleGroup(mesh.AppendTriangle(a, b, d), j + 1);
            mesh.SetTriangleGroup(mesh.AppendTriangle(a, d, c), j + 1);
        }
    }
    mesh.RemoveTriangle(2);
    mesh.RemoveTriangle(5);
}

// A layer of the base mesh whose triangle t is in chart vCharts[t] (-1: the
// layer lacks t); each chart has its own UV vertices (u + 10 chart, v), so
// chart borders are seams. Triangles keep the base triangle's group + 10.
inline void BuildLayer(const xgm::VFTriangleMesh& base, xgm::UVLayerMesh& layer, const std::vector<int>& vCharts)
{
    std::map<std::pair<int, unsigned>, unsigned> uvVertex;
    for (unsigned tID = 0; tID < base.GetMaxTriangleID() && tID < vCharts.size(); ++tID) {
        if (!base.IsTriangle(tID) || vCharts[tID] < 0) {
            continue;
        }
        const unsigned* pTri = base.GetTriangle(tID);
        unsigned nUV[3];
        for (int j = 0; j < 3; ++j) {
            auto key = std::make_pair(vCharts[tID], pTri[j]);
            auto found = uvVertex.find(key);
            if (found == uvVertex.end()) {
                const Wm4::Vector3f& p = base.GetVertexRef(pTri[j]);
                found = uvVertex.emplace(key, layer.AppendVertex(Wm4::Vector3f(p.X() + 10.0f * float(vCharts[tID]), p.Y(), 0.0f)))
                            .first;
            }
            nUV[j] = found->second;
        }
        layer.InsertTriangle(tID, nUV[0], nUV[1], nUV[2]);
        layer.SetTriangleGroup(tID, base.GetTriangleGroup(tID) + 10);
    }
}

// The sample surface: mesh as above, one polygon per pair of grid triangles
// where both exist (single triangles otherwise) with UV indices on the first
// polygon, 4 UV and 2 normal entries, two layers (all triangles in two charts;
// and a layer lacking triangles 0 and 7), two materials (the second active)
// and tags {7: groups 1 and 2, 9: group 2}.
inline void BuildSampleSurface(xgm::GSurface& surface)
{
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    BuildSampleMesh(mesh);
    xgm::MeshPolygons& polygons = *surface.GetPolygons();
    const unsigned pairA[] = {0, 1};
    const int pid = polygons.AddPolygon(pairA, 2);
    const std::vector<unsigned> vUVs = {0, 1, 2, 3};
    polygons.SetPolygon(pid, {0, 1, 5, 4}, &vUVs);
    polygons.AddUnassignedTriangles(mesh);

    for (int i = 0; i < 4; ++i) {
        surface.GetUVList().push_back(Wm4::Vector2f(0.25f * float(i), 1.0f - 0.25f * float(i)));
    }
    surface.GetNormalList().push_back(Wm4::Vector3f(0.0f, 0.0f, 1.0f));
    surface.GetNormalList().push_back(Wm4::Vector3f(0.0f, 1.0f, 0.0f));

    BuildLayer(mesh, *surface.GetUVLayer(0, true), {0, 0, -1, 1, 1, -1, 0, 0, 1, 1, 1, 1});
    BuildLayer(mesh, *surface.GetUVLayer(1, true), {-1, 0, -1, 0, 0, -1, 0, -1, 0, 0, 0, 0});

    std::shared_ptr<xgm::MaterialSet> pMaterials = surface.GetMaterialSet(true);
    pMaterials->CreateMaterial("Wood")->SetTexturePath("wood.png");
    std::shared_ptr<xgm::Material> pSteel = pMaterials->CreateMaterial("Steel");
    pSteel->m_vColor2 = Wm4::Vector4f(0.5f, 0.5f, 0.6f, 1.0f);
    pMaterials->SetActiveMaterial(pSteel);

    surface.GetTagMap().AddTag(7, 1);
    surface.GetTagMap().AddTag(7, 2);
    surface.GetTagMap().AddTag(9, 2);
}

inline std::vector<unsigned char> StoredBytes(const xgm::GSurface& surface)
{
    xgm::BinarySerializer s;
    surface.Store(s);
    return s.GetBuffer();
}

// Seed archives of the fuzz target, by file name; each under 4 KB.
inline std::map<std::string, std::vector<unsigned char>> SeedArchives()
{
    std::map<std::string, std::vector<unsigned char>> seeds;
    {
        xgm::GSurface empty;
        seeds["empty"] = StoredBytes(empty);
    }
    {
        xgm::GSurface sample;
        BuildSampleSurface(sample);
        seeds["sample"] = StoredBytes(sample);
    }
    {
        // Mesh, polygons and lists only, without the header: a version-0 block.
        xgm::GSurface sample;
        BuildSampleSurface(sample);
        xgm::BinarySerializer s;
        sample.GetMesh()->Store(s);
        sample.GetPolygons()->Store(s);
        sample.GetUVList().Store(s);
        sample.GetNormalList().Store(s);
        seeds["version0"] = s.GetBuffer();
    }
    {
        xgm::VFTriangleMesh mesh;
        BuildSampleMesh(mesh);
        xgm::GSurface wrapping(&mesh, nullptr, false);
        xgm::UVLayerMesh* pLayer = new xgm::UVLayerMesh();
        BuildLayer(mesh, *pLayer, {0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0});
        wrapping.AddUVLayer(pLayer);
        seeds["no_polygons_one_layer"] = StoredBytes(wrapping);
        delete pLayer;
    }
    return seeds;
}

}  // namespace surftest
