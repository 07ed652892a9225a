#include "mesh/io/ParsedMesh.h"

#include <set>

#include "base/DebugAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// Dense tables when an object uses a good share of the records, else maps.
IDMap::MapMode MapModeFor(size_t nUsed, size_t nRecords)
{
    return nUsed >= nRecords / 8 ? IDMap::Dense : IDMap::Sparse;
}

}  // namespace

void ParsedMesh::BuildSurfaces(std::vector<std::shared_ptr<GSurface>>& vSurfaces,
                               const std::shared_ptr<MaterialSet>& pMaterials, bool bCompactMaterials)
{
    const bool bKeepAllVertices = objects.size() == 1;
    for (const std::unique_ptr<ParsedObject>& pObject : objects) {
        if (!pObject) {
            continue;
        }
        ParsedObject& object = *pObject;
        for (const ParsedPolygon& poly : object.polygons) {
            const size_t n = poly.vertices.size();
            // Corner lists of unequal length cannot come from a parser; read
            // what is missing as absent rather than past the end.
            auto cornerOf = [](const std::vector<uint32_t>& v, size_t k) {
                return k < v.size() ? v[k] : InvalidIndex;
            };
            for (size_t k = 2; k < n; ++k) {
                ParsedTriangle tri;
                const size_t corners[3] = {0, k - 1, k};
                for (int j = 0; j < 3; ++j) {
                    tri.vertex[j] = poly.vertices[corners[j]];
                    tri.normal[j] = cornerOf(poly.normals, corners[j]);
                    tri.texcoord[j] = cornerOf(poly.texcoords, corners[j]);
                }
                tri.materialId = poly.materialId;
                tri.groupId = poly.groupId;
                object.triangles.push_back(tri);
            }
        }
        object.polygons.clear();

        std::shared_ptr<GSurface> pSurface = BuildSurface(object, pMaterials, bCompactMaterials, bKeepAllVertices);
        if (pSurface) {
            pSurface->SetName(object.name);
            vSurfaces.push_back(pSurface);
        }
    }
}

std::shared_ptr<GSurface> ParsedMesh::BuildSurface(const ParsedObject& object, std::shared_ptr<MaterialSet> pMaterials,
                                                   bool bCompactMaterials, bool bKeepAllVertices) const
{
    const size_t nTris = object.triangles.size();
    const size_t nPolys = object.polygons.size();
    if (nTris == 0 && nPolys == 0) {
        return nullptr;
    }
    // BuildSurfaces fans the polygons first; left-over polygons only
    // contribute their corners to the used lists below.
    lgASSERT(nPolys == 0);

    const unsigned nVertices = static_cast<unsigned>(vertices.size());
    const unsigned nTexCoords = static_cast<unsigned>(texcoords.size());
    // Normals go with vertices by index, and only when the counts agree; the
    // normal indices of the faces are not consulted.
    const bool bUseNormals = !normals.empty() && normals.size() == vertices.size();

    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::unique_ptr<UVLayerMesh> pUVMesh(new UVLayerMesh());

    std::vector<unsigned> vUsedVertices;
    std::vector<unsigned> vUsedTexCoords;
    std::set<int32_t> usedMaterials;
    vUsedVertices.reserve(nTris * 3);
    for (const ParsedTriangle& tri : object.triangles) {
        for (int j = 0; j < 3; ++j) {
            vUsedVertices.push_back(tri.vertex[j]);
            if (tri.texcoord[j] < nTexCoords) {
                vUsedTexCoords.push_back(tri.texcoord[j]);
            }
        }
        usedMaterials.insert(tri.materialId);
    }
    for (const ParsedPolygon& poly : object.polygons) {
        for (uint32_t v : poly.vertices) {
            vUsedVertices.push_back(v);
        }
        for (uint32_t t : poly.texcoords) {
            if (t < nTexCoords) {
                vUsedTexCoords.push_back(t);
            }
        }
        usedMaterials.insert(poly.materialId);
    }

    const bool bHasMaterials =
        usedMaterials.size() >= 2 || (usedMaterials.size() == 1 && *usedMaterials.begin() != -1);
    if (bHasMaterials) {
        std::shared_ptr<MaterialSet> pSet = pMaterials;
        if (bCompactMaterials && pSet) {
            const std::vector<int32_t> vIDs(usedMaterials.begin(), usedMaterials.end());
            pSet = pSet->Clone(&vIDs);
        }
        if (pSet) {
            pSurface->SetMaterialSet(pSet);
        }
    }

    if (bKeepAllVertices) {
        vUsedVertices.resize(nVertices);
        for (unsigned i = 0; i < nVertices; ++i) {
            vUsedVertices[i] = i;
        }
    }

    // An object that uses few of the file's vertices (one of thousands of
    // groups) maps them sparsely: tables over every record of the file for
    // each object would make such files cost objects x records.
    IDMap vertexMap(MapModeFor(vUsedVertices.size(), nVertices));
    vertexMap.Initialize(nVertices, nVertices);
    for (unsigned v : vUsedVertices) {
        if (v >= nVertices || vertexMap.GetNew(v) != IDMap::InvalidID) {
            continue;
        }
        const ParsedVertex& pv = vertices[v];
        const unsigned vNew = mesh.AppendVertex(pv.position, bUseNormals ? &normals[v] : nullptr);
        mesh.SetVertexColor(vNew, pv.colour);
        vertexMap.SetMapping(v, vNew);
    }

    IDMap texMap(MapModeFor(vUsedTexCoords.size(), nTexCoords));
    texMap.Initialize(nTexCoords, nTexCoords);
    for (unsigned t : vUsedTexCoords) {
        if (texMap.GetNew(t) != IDMap::InvalidID) {
            continue;
        }
        const unsigned uvNew = pUVMesh->AppendVertex(texcoords[t]);
        texMap.SetMapping(t, uvNew);
    }
    const bool bHasTexCoords = pUVMesh->GetVertexCount() > 0;

    for (const ParsedTriangle& tri : object.triangles) {
        unsigned v[3];
        for (int j = 0; j < 3; ++j) {
            v[j] = tri.vertex[j] < nVertices ? vertexMap.GetNew(tri.vertex[j]) : VFTriangleMesh::InvalidID;
        }
        if (v[0] == VFTriangleMesh::InvalidID || v[1] == VFTriangleMesh::InvalidID ||
            v[2] == VFTriangleMesh::InvalidID) {
            continue;
        }
        // A face naming one vertex twice has no triangle to give.
        if (v[0] == v[1] || v[0] == v[2] || v[1] == v[2]) {
            continue;
        }
        const unsigned tID = mesh.AppendTriangle(v[0], v[1], v[2]);
        if (tID == VFTriangleMesh::InvalidID) {
            continue;
        }
        mesh.SetTriangleGroup(tID, static_cast<unsigned>(tri.groupId));

        if (bHasTexCoords) {
            unsigned uv[3];
            for (int j = 0; j < 3; ++j) {
                uv[j] = tri.texcoord[j] < nTexCoords ? texMap.GetNew(tri.texcoord[j]) : VFTriangleMesh::InvalidID;
            }
            const bool bValid = uv[0] != VFTriangleMesh::InvalidID && uv[1] != VFTriangleMesh::InvalidID &&
                                uv[2] != VFTriangleMesh::InvalidID;
            if (bValid && uv[0] != uv[1] && uv[0] != uv[2] && uv[1] != uv[2]) {
                // Two faces may name the same three texture corners; both get
                // their UV triangle.
                const bool bOK = pUVMesh->InsertTriangleAllowingTwins(tID, uv[0], uv[1], uv[2]);
                lgASSERT(bOK);
                if (bOK) {
                    pUVMesh->SetTriangleGroup(tID, static_cast<unsigned>(tri.materialId));
                }
            }
        }
    }

    if (bHasTexCoords && pUVMesh->GetTriangleCount() > 0) {
        pSurface->AddUVLayer(pUVMesh.release());
    }
    if (pSurface->GetUVLayerCount() > 0 && !pSurface->GetMaterialSet()) {
        pSurface->SetMaterialSet(std::make_shared<MaterialSet>());
    }
    return pSurface;
}

}  // namespace xgm
