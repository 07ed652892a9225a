/*
 * Copies listed triangles of a surface, with their UV layers and the materials they use, into a
 * new surface, and cuts listed triangles out of an object as one recorded change. A caller moving
 * triangles to a new object needs both, the copy first, because it reads the triangles from the
 * source that the removal takes them from. The last function stands apart: it only moves an
 * object's frame origin to the middle of its mesh.
 */
#include "EditTools/ObjectSplitSteps.h"

#include <set>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/IDMap.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"

namespace fc {

std::shared_ptr<xgm::GSurface> CopyTrianglesToNewSurface(xgm::GSurface& source,
                                                         const std::vector<unsigned>& vTriangles)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::IDMap vertexMap;
    source.GetSubSurface(*pSurface, vTriangles, vertexMap, nullptr);

    // The material ids the copied triangles use in any layer.
    std::set<int32_t> usedIDs;
    for (unsigned k = 0; k < pSurface->GetUVLayerCount(); ++k) {
        const xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(k, false);
        if (pLayer == nullptr) {
            continue;
        }
        for (auto it = pLayer->TrianglesBegin(); it != pLayer->TrianglesEnd(); ++it) {
            // A set, so an id shared by many triangles or by several layers brings its material
            // over once.
            usedIDs.insert(static_cast<int32_t>(pLayer->GetTriangleGroup(*it)));
        }
    }
    const std::shared_ptr<xgm::MaterialSet> pSourceMaterials = source.GetMaterialSet();
    if (pSourceMaterials == nullptr) {
        return pSurface;
    }
    for (const int32_t nID : usedIDs) {
        for (const std::shared_ptr<xgm::Material>& pMaterial : pSourceMaterials->GetMaterials()) {
            if (pMaterial != nullptr && pMaterial->GetID() == nID) {
                // The new surface is asked for a material set only on a match, so without one it
                // gets none here. Cloning keeps the two surfaces from sharing a material object.
                pSurface->GetMaterialSet(true)->InsertMaterial(pMaterial->Clone());
            }
        }
    }
    return pSurface;
}

void RemoveTrianglesRecorded(MeshSO& object, const std::vector<unsigned>& vTriangles, bool bAccumulateBounds,
                             bool bCaptureAddedUVs)
{
    const std::shared_ptr<xgm::GSurface> pSurface = object.GetSurface();
    if (pSurface == nullptr || vTriangles.empty()) {
        return;
    }
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Opened after the early return, so the begin and end calls stay paired.
    object.BeginExternalChange();
    auto pChange = std::make_shared<xgm::MeshChange>();
    // The mesh and UV triangles are captured while they still exist; Apply below removes them.
    pChange->SetRemovedTriangles(mesh, vTriangles, pSurface->GetPolygons());
    for (unsigned k = 0; k < pSurface->GetUVLayerCount(); ++k) {
        if (const xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(k, false)) {
            pChange->SetRemovedUVTriangles(k, *pLayer, vTriangles);
        }
    }
    pChange->Apply(*pSurface, true, true, true);
    object.EndExternalMeshChange(pChange, bAccumulateBounds, bCaptureAddedUVs);
}

void PutFrameAtBoundsCentre(MeshSO& object)
{
    const std::shared_ptr<xgm::GSurface> pSurface = object.GetSurface();
    if (pSurface == nullptr || pSurface->GetMesh()->GetVertexCount() == 0) {
        return;
    }
    const Wm4::AxisAlignedBox3f box = pSurface->GetMesh()->GetBounds();
    xgm::Frame3f frame = object.GetFrame();
    // Midpoint per axis: a box from 2 to 6 gives 4.
    frame.SetOrigin(Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                  0.5f * (box.Min[2] + box.Max[2])));
    object.SetFrame(frame, false);
}

}  // namespace fc
