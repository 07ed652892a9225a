#pragma once
// Convert to Solid Part (tool type 29, "MakeSolidPart"): turns the triangles
// selected on one mesh object into a solid library part: a copy of them with
// a frame at the centre of their box, stored in millimetres, with two hints
// for the tool that later drops it: "fixedSize" (keep the stored size) and
// "operationPref" (0 no preference, 1 append, 2 new object, 3 union,
// 4 subtract).
//
// Activation hands the region to the tool's solid part maker, which closes
// the copy of a region with a rim by filling its boundary loops, and resets
// both parameters to their defaults (on, 0); a region without triangles, or
// one whose copy cannot be closed, refuses activation. Up and Down show or hide the frame's axes. Accept stores the
// copy scaled from scene units to millimetres with units 3 and the hints and
// grabs the icon; Apply emits the part with the target's file name on the
// part-made signal. Each finished change of the parameters is one undo step.
// UI thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Parts/MeshPart.h"
#include "base/Signal.h"
#include "libgui/toolui/RenderableTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class Image;
class SolidPartMaker;
}  // namespace xgm

namespace fc {

class MakeSolidPartTool : public Tool, public RenderableTool, public ISelectedAreaManipulationTool
{
public:
    static constexpr int TypeID = ToolTypeId::MakeSolidPart;
    static const char* GetParameterGroupName() { return "MakeSolidPart"; }
    /// The keys of the parameters.
    static constexpr const char* kFixedSize = "fixedSize";
    static constexpr const char* kOperationPref = "operationPref";
    typedef xgm::Signal<const xgm::MeshPart&, const std::string&> PartMadeSignal;

    MakeSolidPartTool();
    ~MakeSolidPartTool() override;

    /// 29.
    int GetType() const override;
    /// "MakeSolidPart".
    std::string GetTypeName() const override;
    /// Base activation and the "Activated" node; the region into the maker
    /// (false when it holds no triangle); the parameters to their defaults.
    bool Activate() override;
    bool Deactivate() override;
    /// A settings marker (unless undo or redo runs), then the base update.
    void Update() override;
    void Shutdown() override;
    /// The part in millimetres with its hints and icon: 8.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Emits the part with the target's file name.
    void Apply() override;

    /// Up (3) and Down (4) toggle the frame's axes.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOnTop(Renderer*) override {}

    // ---- parameters ------------------------------------------------------------------
    virtual bool GetFixedSize() const { return m_bFixedSize; }
    virtual void SetFixedSize(bool bFixed);
    virtual int GetOperationPreference() const { return m_nOperationPreference; }
    virtual void SetOperationPreference(int nPreference);
    /// The group's checkpoint: a changed edit becomes one undo step.
    virtual void OnStateCheckpoint();
    /// While active: both parameters back to their defaults.
    virtual void ResetParameters();

    // ---- ISelectedAreaManipulationTool ---------------------------------------------
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTargetSO; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override { return m_SelectedTriangles; }

    PartMadeSignal& GetPartMadeSignal() { return m_PartMade; }
    xgm::SolidPartMaker& GetSolidPartMaker() { return *m_pSolidPartMaker; }
    const xgm::MeshPart& GetPart() const { return m_Part; }
    bool IsShowingFrame() const { return m_bShowFrame; }

private:
    void PushActivationChange(bool bActivated);
    void NotifyParameters();

    PartMadeSignal m_PartMade;
    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    xgm::SolidPartMaker* m_pSolidPartMaker;
    xgm::MeshPart m_Part;
    bool m_bFixedSize = true;
    int32_t m_nOperationPreference = 0;
    bool m_bShowFrame = false;
    std::shared_ptr<xgm::Image> m_pIcon;
};

class MakeSolidPartToolBuilder : public ShellToolBuilder
{
public:
    MakeSolidPartToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[MakeSolidPartTool - ActivationChanged (Activated)]" / "(Deactivated)".
class SolidPartMakerActivationChangedHistoryNode
    : public fc::SelectedAreaActivationChangedHistoryNode<fc::MakeSolidPartTool>
{
public:
    SolidPartMakerActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};

/// "[MakeSolidPartTool - ParamsChanged]", state type 0: a marker without fields.
class SolidPartMakerParamsChangedHistoryNode : public fc::ToolHistoryNode
{
public:
    int32_t GetType() const override;
    std::string Describe() const override;
    /// Reports ("pTool") a tool of another class; nothing else.
    void Apply(const std::shared_ptr<fc::Tool>& pTool, bool bRedo) override;
};
