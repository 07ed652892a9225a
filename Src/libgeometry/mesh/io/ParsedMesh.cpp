#include "mesh/io/ParsedMesh.h"

#include <set>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// The mesh refuses to insert a triangle on three vertices that already carry
// one, but two faces may well name the same three texture corners. Such a UV
// triangle is inserted at its id on a stand-in third corner (a vertex that
// makes no duplicate) and then moved onto the real one, which SetTriangle
// allows. nSpareVertex is an extra vertex made only when no stand-in exists;
// the caller removes it at the end.
bool InsertUVTriangle(UVLayerMesh& uv, unsigned tID, unsigned a, unsigned b, unsigned c, unsigned& nSpareVertex)
{
    if (uv.FindTriangle(a, b, c) == VFTriangleMesh::InvalidID) {
        return uv.InsertTriangle(tID, a, b, c);
    }
    unsigned nStandIn = VFTriangleMesh::InvalidID;
    for (auto it = uv.VerticesBegin(); it != uv.VerticesEnd(); ++it) {
        const unsigned v = *it;
        if (v != a && v != b && v != c && uv.FindTriangle(a, b, v) == VFTriangleMesh::InvalidID) {
            nStandIn = v;
            break;
        }
    }
    if (nStandIn == VFTriangleMesh::InvalidID) {
        if (nSpareVertex == VFTriangleMesh::InvalidID) {
            nSpareVertex = uv.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
        }
        nStandIn = nSpareVertex;
    }
    if (!uv.InsertTriangle(tID, a, b, nStandIn)) {
        return false;
    }
    return uv.SetTriangle(tID, a, b, c);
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

    IDMap vertexMap(IDMap::Dense);
    vertexMap.Initialize(nVertices, nVertices);
    BitSet addedVertices(nVertices);
    for (unsigned v : vUsedVertices) {
        if (v >= nVertices || addedVertices.Get(v)) {
            continue;
        }
        const ParsedVertex& pv = vertices[v];
        const unsigned vNew = mesh.AppendVertex(pv.position, bUseNormals ? &normals[v] : nullptr);
        mesh.SetVertexColor(vNew, pv.colour);
        vertexMap.SetMapping(v, vNew);
        addedVertices.Set(v);
    }

    IDMap texMap(IDMap::Dense);
    texMap.Initialize(nTexCoords, nTexCoords);
    BitSet addedTexCoords(nTexCoords);
    for (unsigned t : vUsedTexCoords) {
        if (addedTexCoords.Get(t)) {
            continue;
        }
        const unsigned uvNew = pUVMesh->AppendVertex(texcoords[t]);
        texMap.SetMapping(t, uvNew);
        addedTexCoords.Set(t);
    }
    const bool bHasTexCoords = pUVMesh->GetVertexCount() > 0;

    unsigned nSpareUVVertex = VFTriangleMesh::InvalidID;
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
                const bool bOK = InsertUVTriangle(*pUVMesh, tID, uv[0], uv[1], uv[2], nSpareUVVertex);
                lgASSERT(bOK);
                if (bOK) {
                    pUVMesh->SetTriangleGroup(tID, static_cast<unsigned>(tri.materialId));
                }
            }
        }
    }
    if (nSpareUVVertex != VFTriangleMesh::InvalidID) {
        pUVMesh->RemoveVertex(nSpareUVVertex);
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
