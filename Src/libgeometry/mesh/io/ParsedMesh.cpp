#include "mesh/io/ParsedMesh.h"

#include <cmath>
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

// Twice the signed area of the triangle a, b, c of the plane.
double Cross2(const double* a, const double* b, const double* c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// The corners of a polygon of more than three corners as triangles, three
// corner positions (indices into the polygon) each, wound as the polygon:
// the fan from its first corner, unless that folds a triangle over the face
// in the face's plane (the plane of its Newell normal). Such a concave face
// (an L, a star, a notched cap of a prism) is cut by ears instead, so that
// no triangle faces the other way and is drawn dark. A polygon that lies
// in no plane or crosses itself, where no ear is found, is fanned from its
// first corner as before. The cut costs up to the cube of the corner count:
// a face of more than MaxEarCorners corners (never a CAD cap that needs it,
// but a file could hold thousands of them) is fanned too, so that reading
// stays in proportion to the file's size.
constexpr size_t MaxEarCorners = 32;

std::vector<size_t> TriangulatePolygon(const std::vector<ParsedVertex>& vertices, const std::vector<uint32_t>& vCorners)
{
    const size_t n = vCorners.size();
    std::vector<size_t> vFan;
    for (size_t k = 2; k < n; ++k) {
        vFan.insert(vFan.end(), {0, k - 1, k});
    }
    if (n <= 3 || n > MaxEarCorners) {
        return vFan;
    }
    for (uint32_t v : vCorners) {
        if (v >= vertices.size()) {
            return vFan;
        }
    }
    // Newell normal.
    double N[3] = {0.0, 0.0, 0.0};
    for (size_t k = 0; k < n; ++k) {
        const Wm4::Vector3f& p = vertices[vCorners[k]].position;
        const Wm4::Vector3f& q = vertices[vCorners[(k + 1) % n]].position;
        N[0] += (static_cast<double>(p.Y()) - q.Y()) * (static_cast<double>(p.Z()) + q.Z());
        N[1] += (static_cast<double>(p.Z()) - q.Z()) * (static_cast<double>(p.X()) + q.X());
        N[2] += (static_cast<double>(p.X()) - q.X()) * (static_cast<double>(p.Y()) + q.Y());
    }
    const double fLength = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    if (!(fLength > 0.0) || !std::isfinite(fLength)) {
        return vFan;
    }
    // Two axes of the plane, so that (u, v, N) is right-handed and the
    // polygon runs counter-clockwise in (u, v).
    const double nx = N[0] / fLength, ny = N[1] / fLength, nz = N[2] / fLength;
    double u[3] = {0.0, 0.0, 0.0};
    if (std::fabs(nx) < 0.9) {
        u[0] = 0.0; u[1] = nz; u[2] = -ny;  // (1,0,0) x N
    } else {
        u[0] = -nz; u[1] = 0.0; u[2] = nx;  // (0,1,0) x N
    }
    const double fU = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& c : u) {
        c /= fU;
    }
    const double w[3] = {ny * u[2] - nz * u[1], nz * u[0] - nx * u[2], nx * u[1] - ny * u[0]};
    std::vector<double> vPlane(2 * n);
    for (size_t k = 0; k < n; ++k) {
        const Wm4::Vector3f& p = vertices[vCorners[k]].position;
        vPlane[2 * k] = u[0] * p.X() + u[1] * p.Y() + u[2] * p.Z();
        vPlane[2 * k + 1] = w[0] * p.X() + w[1] * p.Y() + w[2] * p.Z();
    }
    // The fan is kept wherever it folds nothing and leaves no sliver of no
    // area (a convex face, or one that its first corner sees whole).
    bool bFolds = false;
    for (size_t k = 2; k < n && !bFolds; ++k) {
        bFolds = Cross2(&vPlane[0], &vPlane[2 * (k - 1)], &vPlane[2 * k]) <= 0.0;
    }
    if (!bFolds) {
        return vFan;
    }
    std::vector<size_t> vLeft(n);
    for (size_t k = 0; k < n; ++k) {
        vLeft[k] = k;
    }
    std::vector<size_t> vTriangles;
    vTriangles.reserve(3 * (n - 2));
    size_t nMisses = 0;
    size_t i = 0;
    while (vLeft.size() > 3) {
        const size_t m = vLeft.size();
        if (nMisses > m) {
            return vFan;  // no ear: not a simple polygon in its plane
        }
        const size_t ia = vLeft[(i + m - 1) % m], ib = vLeft[i % m], ic = vLeft[(i + 1) % m];
        const double* a = &vPlane[2 * ia];
        const double* b = &vPlane[2 * ib];
        const double* c = &vPlane[2 * ic];
        bool bEar = Cross2(a, b, c) > 0.0;
        for (size_t j = 0; j < m && bEar; ++j) {
            const size_t k = vLeft[j];
            if (k == ia || k == ib || k == ic) {
                continue;
            }
            const double* p = &vPlane[2 * k];
            // Inside or on the candidate ear: it is not one.
            bEar = !(Cross2(a, b, p) >= 0.0 && Cross2(b, c, p) >= 0.0 && Cross2(c, a, p) >= 0.0);
        }
        if (!bEar) {
            ++nMisses;
            i = (i + 1) % m;
            continue;
        }
        vTriangles.insert(vTriangles.end(), {ia, ib, ic});
        vLeft.erase(vLeft.begin() + static_cast<long>(i % m));
        nMisses = 0;
        i = i % vLeft.size();
    }
    vTriangles.insert(vTriangles.end(), {vLeft[0], vLeft[1], vLeft[2]});
    return vTriangles;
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
            const std::vector<size_t> vCorners = TriangulatePolygon(vertices, poly.vertices);
            for (size_t k = 0; k + 2 < vCorners.size(); k += 3) {
                ParsedTriangle tri;
                const size_t corners[3] = {vCorners[k], vCorners[k + 1], vCorners[k + 2]};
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
