/*
 * Converts between the application's meshes and the fabrication API's flat coordinate and index
 * arrays. The assembly overloads reduce objects to surfaces and hand those one by one to
 * ToAPIMesh, while FromAPIMesh goes the other way into a surface that already has a mesh. Both
 * directions turn the axes as well as scale: at scale 10, (1, 2, 3) goes out as (10, -30, 20) and
 * comes back as (1, 2, 3) with a zero offset. That turn is a pure rotation, so triangle corners
 * keep their order.
 */
#include "prx/model/PrintMeshExchange.h"

#include <algorithm>
#include <limits>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace prx {

void ToAPIMesh(const std::shared_ptr<xgm::GSurface>& pSurface, Bwx::APIMesh& mesh, float fScale)
{
    // Emptied before the null test, so a missing surface yields an empty record, not the previous
    // content.
    mesh.vertices.clear();
    mesh.triangles.clear();
    mesh.normals.clear();
    mesh.uvs.clear();
    if (!pSurface || !pSurface->GetMesh()) {
        return;
    }
    const xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    const unsigned nMaxVertex = m.GetMaxVertexID();
    // Vertex ids can have gaps, so this maps id to output position: live ids 0, 2 and 5 become 0,
    // 1 and 2, and triangle (5, 0, 2) is written as (2, 0, 1). Dead ids keep InvalidID.
    std::vector<unsigned> vIndex(nMaxVertex, xgm::IMesh::InvalidID);
    mesh.vertices.reserve(3 * static_cast<size_t>(m.GetVertexCount()));
    unsigned nNext = 0;
    Wm4::Vector3f v;
    for (unsigned vID = 0; vID < nMaxVertex; ++vID) {
        if (!m.IsVertex(vID)) {
            continue;
        }
        vIndex[vID] = nNext++;
        m.GetVertex(vID, v);
        mesh.vertices.push_back(static_cast<double>(fScale * v[0]));
        mesh.vertices.push_back(static_cast<double>(-(fScale * v[2])));
        mesh.vertices.push_back(static_cast<double>(fScale * v[1]));
    }
    const unsigned nMaxTriangle = m.GetMaxTriangleID();
    mesh.triangles.reserve(3 * static_cast<size_t>(m.GetTriangleCount()));
    unsigned nTri[3];
    for (unsigned tID = 0; tID < nMaxTriangle; ++tID) {
        if (!m.IsTriangle(tID)) {
            continue;
        }
        m.GetTriangle(tID, nTri);
        for (unsigned j = 0; j < 3; ++j) {
            mesh.triangles.push_back(static_cast<uint64_t>(vIndex[nTri[j]]));
        }
    }
}

void ToAPIAssembly(const std::vector<std::shared_ptr<xgm::GSurface>>& vSurfaces, Bwx::APIAssembly& assembly,
                   float fScale)
{
    assembly.meshes.clear();
    assembly.meshes.reserve(vSurfaces.size());
    for (const std::shared_ptr<xgm::GSurface>& pSurface : vSurfaces) {
        assembly.meshes.emplace_back();
        ToAPIMesh(pSurface, assembly.meshes.back(), fScale);
        assembly.meshes.back().material.clear();
    }
}

void ToAPIAssembly(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, Bwx::APIAssembly& assembly,
                   float fScale)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    vSurfaces.reserve(vObjects.size());
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        // A null object still takes a slot, which keeps record i matched to object i.
        vSurfaces.push_back(pObject ? pObject->GetSurface() : nullptr);
    }
    ToAPIAssembly(vSurfaces, assembly, fScale);
}

unsigned FromAPIMesh(const std::shared_ptr<xgm::GSurface>& pSurface, const Bwx::APIMesh& mesh, float fScale,
                     const std::array<float, 3>& offset)
{
    if (!pSurface || !pSurface->GetMesh()) {
        return 0;
    }
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    // The triangles below use record indices as vertex ids, so the mesh must start empty and take
    // its vertices in record order.
    m.Clear(true);
    // Positions are divided by the scale, so it must not be zero.
    const double s = static_cast<double>(fScale);
    const size_t nVertices = mesh.vertices.size() / 3;
    // Support meshes and other hand-made records need not carry normals.
    const bool bHasNormals = mesh.normals.size() >= 3 * nVertices;
    for (size_t i = 0; i < nVertices; ++i) {
        const double x = mesh.vertices[3 * i], y = mesh.vertices[3 * i + 1], z = mesh.vertices[3 * i + 2];
        const Wm4::Vector3f vPos(static_cast<float>(x / s + offset[0]), static_cast<float>(z / s + offset[1]),
                                 static_cast<float>(offset[2] - y / s));
        if (bHasNormals) {
            const Wm4::Vector3f vNormal(mesh.normals[3 * i], mesh.normals[3 * i + 2], -mesh.normals[3 * i + 1]);
            m.AppendVertex(vPos, &vNormal);
        } else {
            m.AppendVertex(vPos);
        }
    }
    unsigned nSkipped = 0;
    const size_t nTriangles = mesh.triangles.size() / 3;
    for (size_t t = 0; t < nTriangles; ++t) {
        const uint64_t a = mesh.triangles[3 * t], b = mesh.triangles[3 * t + 1], c = mesh.triangles[3 * t + 2];
        // Tested while still 64 bits wide, before the narrowing casts. With 4 vertices, (0, 1, 4)
        // and (2, 2, 3) are both skipped.
        if (a >= nVertices || b >= nVertices || c >= nVertices || a == b || b == c || a == c) {
            ++nSkipped;
            continue;
        }
        // A triangle the mesh itself refuses counts as left out too.
        if (m.AppendTriangle(static_cast<unsigned>(a), static_cast<unsigned>(b), static_cast<unsigned>(c)) ==
            xgm::IMesh::InvalidID) {
            ++nSkipped;
        }
    }
    // Runs last because the estimate needs the triangles in place.
    if (!bHasNormals && nVertices > 0) {
        MeshUtils::EstimateNormals(m, 1, false);
    }
    return nSkipped;
}

Wm4::AxisAlignedBox3f GetObjectsBounds(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    const float fBig = std::numeric_limits<float>::max();
    // Starts inverted so that the first real box replaces both limits; if none follows, the
    // inversion tells the placement functions that there is nothing to place.
    Wm4::AxisAlignedBox3f box(fBig, -fBig, fBig, -fBig, fBig, -fBig);
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        if (!pObject || !pObject->GetSurface() || !pObject->GetSurface()->GetMesh() ||
            pObject->GetSurface()->GetMesh()->GetVertexCount() == 0) {
            continue;
        }
        const Wm4::AxisAlignedBox3f b = pObject->GetSurface()->GetMesh()->GetBounds();
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], b.Min[k]);
            box.Max[k] = std::max(box.Max[k], b.Max[k]);
        }
    }
    return box;
}

}  // namespace prx
