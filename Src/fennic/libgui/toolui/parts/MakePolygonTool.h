#pragma once
// Convert to Stamp (tool type 30, "MakePolygon"): turns the triangles selected
// on one mesh object into a flat polygon part, the shape the stamp tools press
// into a surface.
//
// Activation copies the selected region into a working mesh of its own,
// requires exactly one boundary loop that passes no vertex twice, and
// flattens the copy into z = 0 centred on the origin: by projection onto the
// least-squares plane (method 0; a normal within 1 degree of a world axis
// snaps to that axis) or by a planar parameterisation (method 1: the
// free-boundary conformal map, its bounding box then centred on the origin;
// when it fails the tool still activates, unflattened, and Accept hands over
// nothing). A region without a suitable loop refuses activation. While active the renderer shows
// the flat polygon as a 2-D preview in the middle of the view.
//
// Accept (8) runs Deactivate, Shutdown and Apply; Apply emits a copy of the
// flat mesh and the object's file name on the polygon-made signal, which the
// main window connects to the current polygon library. Cancel (4) closes the
// tool. Activation and deactivation each record a node with the selected
// triangles; every Update records a settings marker. UI thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/IPlanarParam.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Parts/PolygonPart.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "libgui/toolui/RenderableTool.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class MakePolygonTool : public Tool, public RenderableTool, public ISelectedAreaManipulationTool, public IPlanarParam
{
public:
    static constexpr int TypeID = ToolTypeId::MakePolygon;
    typedef xgm::Signal<const xgm::PolygonPart&, const std::string&> PolygonMadeSignal;

    MakePolygonTool();
    ~MakePolygonTool() override;

    /// 30.
    int GetType() const override;
    /// "MakePolygon".
    std::string GetTypeName() const override;
    /// Base activation and the "Activated" node; then extracts and flattens the
    /// selected region. False when the region has not exactly one boundary
    /// loop or a loop passes a vertex with three or more boundary edges.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Base shutdown, then gives up the hold on the target (once).
    void Shutdown() override;
    /// A settings marker node unless undo or redo runs, then the base update.
    void Update() override;
    /// 8.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Emits a copy of the working mesh with the target's file name.
    void Apply() override;

    // Input and the tool's own drawing passes keep the defaults: nothing is
    // handled or drawn (the preview is the renderer's).

    // ---- ISelectedAreaManipulationTool ---------------------------------------------
    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTargetSO; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override { return m_SelectedTriangles; }

    // ---- IPlanarParam --------------------------------------------------------------
    bool HasPlanarParamSettings() override { return true; }
    bool HasFlattenMethod() override { return true; }
    int GetFlattenMethod() override { return m_nFlattenMethod; }
    /// Stored for the next activation; nothing is recomputed or recorded.
    void SetFlattenMethod(int nMethod) override;
    void OnPlanarParamCheckpoint() override {}

    PolygonMadeSignal& GetPolygonMadeSignal() { return m_PolygonMade; }
    const xgm::VFTriangleMesh& GetWorkingMesh() const { return m_WorkingMesh; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }
    bool IsFlattened() const { return m_bFlattened; }
    const std::vector<std::vector<unsigned>>& GetBoundaryLoops() const { return m_vBoundaryLoops; }
    /// The frame of the last projection (method 0).
    const xgm::Frame3f& GetFlattenFrame() const { return m_FlattenFrame; }

private:
    void PushActivationChange(bool bActivated);
    bool FlattenByProjection();
    bool FlattenByParameterization();
    void FinishFlattening();

    PolygonMadeSignal m_PolygonMade;
    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    xgm::VFTriangleMesh m_WorkingMesh;
    Wm4::AxisAlignedBox3f m_Bounds;
    int m_nFlattenMethod = 0;
    xgm::PolygonPart m_PolygonPart;
    bool m_bFlattened = false;
    std::vector<std::vector<unsigned>> m_vBoundaryLoops;
    xgm::Frame3f m_FlattenFrame;
};

/// Builds the tool on the one mesh object selected while the face selection
/// holds triangles.
class MakePolygonToolBuilder : public ShellToolBuilder
{
public:
    MakePolygonToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[MakePolygonTool - ActivationChanged (Activated)]" / "(Deactivated)"; gives
/// its triangles back to a make-polygon tool.
class PolygonMakerActivationChangedHistoryNode
    : public fc::SelectedAreaActivationChangedHistoryNode<fc::MakePolygonTool>
{
public:
    PolygonMakerActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};

/// "[MakePolygonTool - ParamsChanged]", state type 0: a marker without fields.
class PolygonMakerParamsChangedHistoryNode : public fc::ToolHistoryNode
{
public:
    int32_t GetType() const override;
    std::string Describe() const override;
    /// Reports ("pTool") a tool of another class; nothing else.
    void Apply(const std::shared_ptr<fc::Tool>& pTool, bool bRedo) override;
};
