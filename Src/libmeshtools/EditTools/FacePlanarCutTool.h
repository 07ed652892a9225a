#pragma once
// Plane Cut on a face selection (tool type 8, "FacePlanarCut"): cuts the
// selected area of one mesh object by a plane the user places with the gizmo
// (through ITransformable) and closes the openings as chosen (through
// ISurfaceCut), with an xgm::MeshPlaneCut restricted to the selected
// triangles; the tool's renderer draws the operator's cut and caps, and
// accepting writes the cut as one undoable change. Nothing is selected when
// the face selection comes back.
//
// The plane is the base frame (origin "origin", axes as set at activation)
// with its axes turned by "rotation"; its Z axis, the normal, points into the
// kept side. Activation puts it through the centre of the selection's box
// with normal (0, 1, 0) and identity rotation, and reads "cutType" 0,
// "fillType" 3 and "hardEdge" false back from the operator. Setters do
// nothing while the tool is inactive; origin moves shorter than about
// 0.000345 and a rotation equal bit for bit to the current one are ignored;
// out-of-range cut and fill types are kept as given and reach the operator
// as 0; writes of "hardEdge" are ignored.
//
// A cut that cannot be computed on accept is reported through the tool's
// error handler and leaves the mesh and the history as they were. So is a
// filled cut (a fill type other than "No Fill") whose plane leaves the
// selected faces through an edge of the surface, as on a box of which only
// some faces are selected: the opening it would make runs along the
// selection's border, where no cap on the plane can close it.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "EditTools/FaceSelectionEditTool.h"
#include "EditTools/PlaneCutToolBase.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Matrix3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class MeshPlaneCut;
class SurfaceChange;
}  // namespace xgm

namespace fc {

extern template class PlaneCutToolBase<FaceSelectionEditTool>;

class FacePlanarCutTool : public PlaneCutToolBase<FaceSelectionEditTool>
{
public:
    static constexpr int TypeID = ToolTypeId::FacePlanarCut;

    FacePlanarCutTool();
    ~FacePlanarCutTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// Publish the plane frame, then answer as the base does.
    int GetAcceptAction() override;
    int GetCancelAction() override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    /// Nothing is selected after a cut.
    void GetResultTriangles(std::set<int>& sResult) override;
    /// None: the tool's own renderer draws the cut and the caps.
    void GetPreviewRegions(std::vector<PreviewRegion>& vRegions) override;
    int GetPreviewVersion() override;
    bool InitializeEdit() override;
    bool HasEditOperator() override;
    /// The operator's removed triangles as last computed (not brought up to date).
    const xgm::BitSet* GetEditROITriangles() override;
    void GetEditROIBounds(xgm::AxisBoxSet& bounds) override;
    int GetEditAcceptAction() override;
    bool ApplyEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    void CommitParameterChanges(bool bPushGuard) override;

    // ---- ISurfaceCut --------------------------------------------------------------------
    bool GetHardEdge() override { return m_bHardEdge; }
    void ResetToDefaults() override {}

    /// How a cut of the selected triangles reaches the selection's border
    /// (the edges between a selected triangle and an unselected one), where
    /// it would open the surface: the unselected triangles keep their edges,
    /// which no cap on the plane closes.
    enum class BorderCut
    {
        None,
        /// The plane crosses a border edge: it runs on past the selection.
        Crossed,
        /// A border edge has an end on the plane (the cut takes that vertex
        /// off the border), or, for a cut that discards the side below the
        /// plane, an end below it (the edge goes with that side).
        OnTheCutSide,
    };
    /// Where a cut of sSelected by the plane (kept side along its Z axis)
    /// meets the selection's border; bDiscardsBelow for a cut that keeps only
    /// the side above. A vertex within a millionth of the mesh's size (at
    /// least 1e-6) of the plane counts as on it. A crossed edge is reported
    /// before an end on the cut side.
    static BorderCut CutReachesTheSelectionBorder(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& sSelected,
                                                  const xgm::Frame3f& plane, bool bDiscardsBelow);

    xgm::MeshPlaneCut* GetPlaneCut() { return m_pOperator.get(); }
    /// The selected faces copied at activation.
    const xgm::VFTriangleMesh& GetRegionMesh() const { return m_SelectionMesh; }

protected:
    bool ValidateEdit() override;
    /// A filled cut that reaches the border of the selected faces is refused
    /// with its reason: the fill could not close the opening.
    std::string RefusalBeforeEdit() override;
    /// The operator's edit into pChange; the cut's answer.
    virtual bool ComputeCutChange(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
                                  std::vector<std::pair<int, int>>* pNewGroups);

private:
    /// How the cut, when it is filled and keeps one side or both, reaches
    /// the selection's border; None for any other cut.
    BorderCut FillCannotClose();

    bool m_bHardEdge = false;
    xgm::VFTriangleMesh m_SelectionMesh;
};

/// Builds the plane cut on the one mesh object selected while the face
/// selection holds triangles.
class FacePlanarCutToolBuilder : public ShellToolBuilder
{
public:
    FacePlanarCutToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc
