/*
 * Cuts the selected faces of one mesh with a plane, using an xgm::MeshPlaneCut that gets the
 * surface, the selected triangles and a projection surface when the edit starts. The plane begins
 * at the centre of the selection's bounds. Before a filled cut is made, the edges on the
 * selection's border are compared with the plane, because a fill cannot close an opening that runs
 * along that border. The result of this test serves twice: as a message that refuses the edit, and
 * as a failure inside the change computation, so a cut that skips the message is stopped as well.
 */
#include "EditTools/FacePlanarCutTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/PlaneCutCommit.h"
#include "EditTools/SimpleProjectionSurface.h"
#include "EditTools/ToolFrameValues.h"
#include "Operators/MeshPlaneCut.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/AxisBoxSet.h"
#include "geometry/ICoordinateXForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace fc {

namespace {

/// "[FacePlanarCutTool - ActivationChanged (Activated)]" / "(Deactivated)".
class FacePlanarCutActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<FacePlanarCutTool>
{
public:
    FacePlanarCutActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<FacePlanarCutTool>("FacePlanarCutTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

FacePlanarCutTool::FacePlanarCutTool()
{
    ToolParameterSet& set = *GetParameterSet();
    AddCutTypeParameters();
    set.AddBooleanParameter(ToolBooleanParameter(
        ISurfaceCut::kHardEdge, [this] { return GetHardEdge(); }, [this](bool b) { SetHardEdge(b); }));
    // The group gets two callbacks: one reports a possible checkpoint, the other resets the
    // settings to their defaults.
    ToolShell::AddGroup(*this, ISurfaceCut::InterfaceName(), [this] { NotifyPotentialStateCheckpoint(); },
                        [this] { ResetToDefaults(); });
    AddPlaneParameters();
}

FacePlanarCutTool::~FacePlanarCutTool() = default;

int FacePlanarCutTool::GetType() const { return TypeID; }

std::string FacePlanarCutTool::GetTypeName() const { return "FacePlanarCut"; }

int FacePlanarCutTool::GetAcceptAction()
{
    // The frame is published before the base class decides, so it goes out whatever action comes
    // back. Cancelling does the same, so the plane's last position is published on either way of
    // closing.
    PublishFrame(ITransformable_GetFrame());
    return FaceSelectionEditTool::GetAcceptAction();
}

int FacePlanarCutTool::GetCancelAction()
{
    PublishFrame(ITransformable_GetFrame());
    return FaceSelectionEditTool::GetCancelAction();
}

// ---- The edit ----------------------------------------------------------------------------

void FacePlanarCutTool::GetResultTriangles(std::set<int>& sResult) { sResult.clear(); }

void FacePlanarCutTool::GetPreviewRegions(std::vector<PreviewRegion>& /*vRegions*/) {}

// The version can stay constant because GetPreviewRegions adds no regions that could change.
int FacePlanarCutTool::GetPreviewVersion() { return 0; }

// Loads the operator first, then places the plane, then takes the snapshot of the values. The
// snapshot has to come after StartPlane and the hard edge read-back, or it would hold values from
// before the start.
bool FacePlanarCutTool::InitializeEdit()
{
    xgm::MeshPlaneCut& op = *m_pOperator;
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const std::shared_ptr<xgm::GSurface> pSurface = pTarget != nullptr ? pTarget->GetSurface() : nullptr;
    op.SetSurface(pSurface);
    const std::set<unsigned> sSelected = GetValidSelectedTriangles();
    op.SetTriangleSet(sSelected);
    op.SetProjectionSurface(std::make_shared<SimpleProjectionSurface>(pSurface));

    // The mesh is emptied even when there is no surface, so no faces of an earlier selection stay
    // in it.
    m_SelectionMesh.Clear(false);
    Wm4::Vector3f vCentre(0.0f, 0.0f, 0.0f);
    if (pSurface != nullptr && pSurface->GetMesh() != nullptr) {
        const std::vector<unsigned> vSelected(sSelected.begin(), sSelected.end());
        // Only the selected triangles are copied, so the bounds below are those of the selection
        // and not of the whole object. With bounds from (0, 0, 0) to (4, 2, 6) the plane starts at
        // (2, 1, 3); with nothing copied it starts at the origin.
        MeshUtils::GetSubMesh(*pSurface->GetMesh(), m_SelectionMesh, vSelected, nullptr, nullptr, false);
        if (m_SelectionMesh.GetVertexCount() > 0) {
            Wm4::AxisAlignedBox3f box;
            m_SelectionMesh.GetBounds(box);
            vCentre = Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                    0.5f * (box.Min[2] + box.Max[2]));
        }
    }
    StartPlane(vCentre);
    // The operator's weld setting is the source of the hard edge value shown at the start.
    m_bHardEdge = op.GetWeldFills();
    if (!IsInUndoRedo()) {
        // A fresh snapshot of the values the tool starts with.
        GetParameterSet()->DiscardValuesChange();
        GetParameterSet()->BeginValuesChange();
    }
    NotifyGroup(ISurfaceCut::InterfaceName());
    NotifyGroup(ITransformable::InterfaceName());
    return true;
}

bool FacePlanarCutTool::HasEditOperator() { return m_pOperator != nullptr; }

const xgm::BitSet* FacePlanarCutTool::GetEditROITriangles()
{
    if (m_pOperator == nullptr) {
        return nullptr;
    }
    Wm4::AxisAlignedBox3f bounds;
    // The call fills a box as well, which is not needed here. The pointer refers to the bit set
    // behind the operator's returned reference, so callers must not delete it.
    return &m_pOperator->GetRemovedTriangles(bounds);
}

void FacePlanarCutTool::GetEditROIBounds(xgm::AxisBoxSet& bounds)
{
    bounds.Clear();
    if (m_pOperator == nullptr) {
        return;
    }
    // The counterpart of GetEditROITriangles: here the box is kept and the triangle set ignored.
    // Without an operator the bounds stay cleared.
    Wm4::AxisAlignedBox3f box;
    m_pOperator->GetRemovedTriangles(box);
    bounds.AddBox(box);
}

int FacePlanarCutTool::GetEditAcceptAction() { return ToolActionApply; }

bool FacePlanarCutTool::ValidateEdit() { return m_pOperator != nullptr && m_pOperator->Validate(); }

// Tests each edge of the selected triangles that also belongs to an unselected triangle. Crossed
// means the plane passes through such an edge, and it is returned at once as the stronger answer.
// OnTheCutSide means an edge touches the plane or, when the lower half is discarded, reaches below
// it; it is returned only after the remaining edges have shown no crossing.
FacePlanarCutTool::BorderCut FacePlanarCutTool::CutReachesTheSelectionBorder(const xgm::VFTriangleMesh& mesh,
                                                                              const std::set<unsigned>& sSelected,
                                                                              const xgm::Frame3f& plane,
                                                                              bool bDiscardsBelow)
{
    const Wm4::Vector3f n = plane.GetZAxis();
    const float c = n.Dot(plane.GetOrigin());
    // The tolerance grows with the mesh but never drops below 1e-6: a bounds diagonal of 200 gives
    // 0.0002, one of 0.5 still gives 0.000001.
    const float fEpsilon = 1e-6f * std::max(1.0f, xgm::BoxDimensions(mesh.GetBounds()).Length());
    BorderCut eFound = BorderCut::None;
    for (unsigned tID : sSelected) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            // Heights of the edge's two ends along the plane's Z axis, positive above the plane.
            // Ends at 0.5 and -0.3 make the edge crossed; ends at 0 and 0.4 only touch; ends at
            // -0.3 and -0.1 count only when the lower half is discarded.
            const float da = n.Dot(mesh.GetVertexRef(t[j])) - c;
            const float db = n.Dot(mesh.GetVertexRef(t[(j + 1) % 3])) - c;
            const bool bCrossed = (da > fEpsilon && db < -fEpsilon) || (da < -fEpsilon && db > fEpsilon);
            // The slicer takes a vertex on the plane to the side it cuts
            // away, and a cut keeping one side takes every vertex below.
            const bool bOnTheCutSide = std::abs(da) <= fEpsilon || std::abs(db) <= fEpsilon ||
                                       (bDiscardsBelow && std::min(da, db) < -fEpsilon);
            // Once a touching edge has been found, another one adds nothing, so from then on only
            // crossed edges are worth the edge lookup.
            if (!bCrossed && (!bOnTheCutSide || eFound != BorderCut::None)) {
                continue;
            }
            const unsigned eID = mesh.FindEdge(t[j], t[(j + 1) % 3]);
            if (eID == xgm::IMesh::InvalidID) {
                continue;
            }
            std::vector<unsigned> vTris;
            mesh.GetEdgeTriangles(eID, vTris);
            for (unsigned other : vTris) {
                // An edge on the open rim of the mesh has no second triangle and therefore does
                // not count as a border of the selection.
                if (other != xgm::IMesh::InvalidID && other != tID && sSelected.count(other) == 0) {
                    if (bCrossed) {
                        return BorderCut::Crossed;
                    }
                    eFound = BorderCut::OnTheCutSide;
                }
            }
        }
    }
    return eFound;
}

FacePlanarCutTool::BorderCut FacePlanarCutTool::FillCannotClose()
{
    // A cap on the plane closes only the loops the cut makes inside the
    // selection; where the cut reaches the selection's border the opening
    // would follow that border and stay open.
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const int nCut = m_pOperator->GetCutType();
    // Without a fill there is nothing to close, and cut types other than these two are not tested.
    if (m_pOperator->GetFillType() == xgm::MeshPlaneCut::FillNone ||
        (nCut != xgm::MeshPlaneCut::CutDiscardHalf && nCut != xgm::MeshPlaneCut::CutKeepBoth) ||
        pTarget == nullptr || pTarget->GetSurface() == nullptr) {
        return BorderCut::None;
    }
    // Only CutDiscardHalf removes what lies below the plane, so for CutKeepBoth a border edge
    // wholly below it is no obstacle.
    return CutReachesTheSelectionBorder(*pTarget->GetSurface()->GetMesh(), GetValidSelectedTriangles(),
                                        m_pOperator->GetPlaneFrame(), nCut == xgm::MeshPlaneCut::CutDiscardHalf);
}

std::string FacePlanarCutTool::RefusalBeforeEdit()
{
    if (m_pOperator == nullptr) {
        return std::string();
    }
    switch (FillCannotClose()) {
    case BorderCut::None:
        break;
    case BorderCut::Crossed:
        return "The plane runs on past the selected faces, so the fill cannot close the cut: it would leave a hole "
               "along the border of the selection. Select every face the plane crosses on this shell, or choose "
               "\"No Fill\".";
    case BorderCut::OnTheCutSide:
        // FillCannotClose reports a border only for the two cut types it tests, so the second text
        // is the one for CutKeepBoth.
        return m_pOperator->GetCutType() == xgm::MeshPlaneCut::CutDiscardHalf
                   ? "Part of the border of the selection lies on the side of the plane the cut discards, or on the "
                     "plane, so the fill cannot close the cut: the faces beyond the border would be left open. "
                     "Select those faces too, move the plane, or choose \"No Fill\"."
                   : "The border of the selection touches the plane, so the fill cannot close the cut: the faces "
                     "beyond the border would be left open there. Move the plane, select those faces too, or choose "
                     "\"No Fill\".";
    }
    return std::string();
}

bool FacePlanarCutTool::ComputeCutChange(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
                                         std::vector<std::pair<int, int>>* pNewGroups)
{
    // Accept refuses such a cut before it gets here; a cut made otherwise
    // (the tool sequence) fails the same way.
    if (FillCannotClose() != BorderCut::None) {
        return false;
    }
    return m_pOperator->GetChange(pChange, pbUVChanged, pNewGroups);
}

bool FacePlanarCutTool::ApplyEdit()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    if (pTarget == nullptr || m_pOperator == nullptr) {
        return false;
    }
    // The computation is passed as a callback that goes through ComputeCutChange, not straight to
    // the operator, so the border test also guards this path. The returned change is kept, and a
    // null one is what reports failure to the caller.
    m_pLastChange = CommitPlaneCut(
        *this, *pTarget, *m_pOperator,
        [this](const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
               std::vector<std::pair<int, int>>* pNewGroups) {
            return ComputeCutChange(pChange, pbUVChanged, pNewGroups);
        },
        EditFailedErrorCode);
    return m_pLastChange != nullptr;
}

std::shared_ptr<ToolHistoryNode> FacePlanarCutTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<FacePlanarCutActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void FacePlanarCutTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

// ---- Builder -------------------------------------------------------------------------------

FacePlanarCutToolBuilder::FacePlanarCutToolBuilder() : ShellToolBuilder(FacePlanarCutTool::TypeID) {}

std::shared_ptr<Tool> FacePlanarCutToolBuilder::MakeTool() { return std::make_shared<FacePlanarCutTool>(); }

void FacePlanarCutToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The list needs at least one object. A first object of another kind than MeshSO becomes a
    // null target, which InitializeEdit and ApplyEdit both check for.
    static_cast<FacePlanarCutTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
