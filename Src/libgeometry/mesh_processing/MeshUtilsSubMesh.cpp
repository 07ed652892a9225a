#include "mesh_processing/MeshUtilsSubMesh.h"

#include <chrono>
#include <memory>

#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

using xgm::IDMap;
using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Developer switch: print the time of each stage of GetSubMesh. Off, with no setting.
constexpr bool TimeSubMeshStages = false;

class StageTimer
{
public:
    void Report(const char* pFormat)
    {
        if (!TimeSubMeshStages) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        xgm::DebugPrintf(pFormat, std::chrono::duration<double>(now - m_start).count());
        m_start = now;
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace

namespace MeshUtils {

void GetSubMesh(const VFTriangleMesh& source, VFTriangleMesh& target, const std::vector<unsigned>& vTriangles,
                IDMap* pVertexMap, IDMap* pTriangleMap, bool bCopyUVs)
{
    StageTimer timer;
    target.Clear(false);

    // The vertices the listed triangles use.
    const unsigned N = source.GetMaxVertexID();
    xgm::BitSet used(N);
    for (unsigned tID : vTriangles) {
        if (!source.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = source.GetTriangle(tID);
        used.Set(pTri[0]);
        used.Set(pTri[1]);
        used.Set(pTri[2]);
    }
    timer.Report("MeshUtils::GetSubMesh - make vert list - %f\n");

    // A small selection of a large mesh gets a map whose memory follows the
    // selection, not the id range.
    std::unique_ptr<IDMap> pLocalMap;
    if (pVertexMap == nullptr) {
        const bool bSparse = N > 1024 && vTriangles.size() < source.GetMaxTriangleID() / 8;
        pLocalMap.reset(new IDMap(bSparse ? IDMap::Sparse : IDMap::Dense));
        pVertexMap = pLocalMap.get();
    }
    pVertexMap->Initialize(N, N);
    timer.Report("MeshUtils::GetSubMesh - create local vertmap - %f\n");

    // Room for what is appended below, so that a large region copies without
    // regrowing the target's tables (ids are as without it).
    target.Reserve(static_cast<unsigned>(used.CountSet()), static_cast<unsigned>(vTriangles.size()));

    for (unsigned i = 0; i < N; ++i) {
        if (!used.Get(i)) {
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        source.GetVertex(i, vPosition, &vNormal);
        const unsigned e = target.AppendVertex(vPosition, &vNormal);
        target.SetVertexAux(e, source.GetVertexAux(i));
        Wm4::Vector4f vColor;
        source.GetVertexColor(i, vColor);
        target.SetVertexColor(e, vColor);
        pVertexMap->SetMapping(i, e);
    }
    timer.Report("MeshUtils::GetSubMesh - add verts - %f\n");

    if (bCopyUVs && source.HasUVSet(0)) {
        if (!target.HasUVSet(0)) {
            target.AppendUVSet();
        }
        target.InitializeUVSet(0);
        for (unsigned i = 0; i < N; ++i) {
            Wm4::Vector2f uv;
            if (used.Get(i) && source.GetUV(i, 0, uv)) {
                target.SetUVAndGrow(pVertexMap->GetNew(i), 0, uv);
            }
        }
    }
    timer.Report("MeshUtils::GetSubMesh - copy UVs - %f\n");

    if (pTriangleMap != nullptr) {
        pTriangleMap->Initialize(source.GetMaxTriangleID(), static_cast<unsigned>(vTriangles.size()));
    }
    // Each triangle goes in with its two groups; the target's next free group
    // id is then raised above the largest group once, as giving every
    // triangle its group one by one would.
    unsigned nTopGroup = IMesh::InvalidID;
    unsigned hTopGroup = IMesh::InvalidID;
    for (unsigned t : vTriangles) {
        if (!source.IsTriangle(t)) {
            continue;
        }
        const unsigned* pTri = source.GetTriangle(t);
        const unsigned nGroup = source.GetTriangleGroup(t);
        const unsigned h =
            target.AppendTriangleInGroup(pVertexMap->GetNew(pTri[0]), pVertexMap->GetNew(pTri[1]),
                                         pVertexMap->GetNew(pTri[2]), nGroup, source.GetTriangleSecondaryGroup(t));
        if (h == IMesh::InvalidID) {
            continue;  // cannot happen for a consistent source; never index with it
        }
        if (pTriangleMap != nullptr) {
            pTriangleMap->SetMapping(t, h);
        }
        if (nGroup != IMesh::InvalidID && (hTopGroup == IMesh::InvalidID || nGroup > nTopGroup)) {
            nTopGroup = nGroup;
            hTopGroup = h;
        }
    }
    if (hTopGroup != IMesh::InvalidID) {
        // SetTriangleGroup raises the target's next group id above the group.
        target.SetTriangleGroup(hTopGroup, nTopGroup);
    }
    timer.Report("MeshUtils::GetSubMesh - add tris - %f\n");
}

void GetSubMesh(const VFTriangleMesh& source, VFTriangleMesh& target, const xgm::BitSet& triangles,
                IDMap* pVertexMap, IDMap* pTriangleMap, bool bCopyUVs)
{
    std::vector<unsigned> vTriangles;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles.Get(i)) {
            vTriangles.push_back(static_cast<unsigned>(i));
        }
    }
    GetSubMesh(source, target, vTriangles, pVertexMap, pTriangleMap, bCopyUVs);
}

void GetAllTriangleIDs(const VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles)
{
    vTriangles.reserve(vTriangles.size() + mesh.GetTriangleCount());
    vTriangles.insert(vTriangles.end(), mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

}  // namespace MeshUtils
