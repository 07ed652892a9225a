#pragma once
// Convert to Open Part (tool type 28, "MakePart"): turns the triangles
// selected on one mesh object into an open library part.
//
// Activation hands the object's surface and the selected triangles to the
// tool's part maker, which copies the region, takes its longest boundary loop
// as the part's rim and embeds the rim in the plane (a non-planar rim is
// capped by the maker's hole filler). A region without a boundary loop
// refuses activation. While active, Left and Right step the rim through the
// region's loops (wrapping around), Up and Down show or hide the cap and the
// loops over the scene; the hole-fill panel edits the filler's type, bulge
// and scale through IHoleFiller, one settings node per finished edit.
//
// Accept makes the part and grabs a 128-pixel icon of the region from the
// view. When the part cannot be made the user is asked: "no" keeps the tool,
// "yes" ends it; in neither case is a part handed on. Apply (after a made
// part) emits it with the target's file name on the part-made signal, which
// the main window connects to the current part library. UI thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/IHoleFiller.h"
#include "Parts/MeshPart.h"
#include "base/Signal.h"
#include "libgui/toolui/RenderableTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class Image;
class PartMaker;
}  // namespace xgm

namespace fc {

class MakePartTool : public Tool, public RenderableTool, public IHoleFiller, public ISelectedAreaManipulationTool
{
public:
    static constexpr int TypeID = ToolTypeId::MakePart;
    /// Largest side of the icon grabbed at accept, in pixels.
    static constexpr int IconSize = 128;
    typedef xgm::Signal<const xgm::MeshPart&, const std::string&> PartMadeSignal;

    MakePartTool();
    ~MakePartTool() override;

    /// 28.
    int GetType() const override;
    /// "MakePart".
    std::string GetTypeName() const override;
    /// Base activation and the "Activated" node; then the region into the
    /// part maker. False when the region has no boundary loop.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Records a settings node (unless undo or redo runs), then the base update.
    void Update() override;
    /// Base shutdown, then gives up the hold on the target (once).
    void Shutdown() override;
    /// Makes the part and its icon: 8. When the part cannot be made the
    /// continue question decides: "no" 2 (the tool stays), "yes" 16 (the
    /// tool ends, nothing is emitted).
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Emits the part made by the last accept with the target's file name;
    /// nothing when that accept made no part.
    void Apply() override;

    // ---- input and drawing ---------------------------------------------------------
    /// Left (1) and Right (2) step the loop, Up (3) and Down (4) toggle the overlay.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// The part surface (error colours while the part maker is not valid);
    /// with the overlay the cap and every loop, the current one in blue.
    void Render(Renderer* pRenderer) override;
    void RenderOnTop(Renderer*) override {}

    // ---- ISelectedAreaManipulationTool ---------------------------------------------
    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTargetSO; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override { return m_SelectedTriangles; }

    // ---- IHoleFiller ---------------------------------------------------------------
    bool SupportsFillType() override { return true; }
    /// 1 RotInvCoord, 2 Membrane, 0 any other fill.
    int GetFillType() override;
    void SetFillType(int nType) override;
    bool SupportsBulge() override { return true; }
    /// Degrees.
    float GetBulge() override;
    void SetBulge(float fDegrees) override;
    bool SupportsScale() override { return true; }
    float GetScale() override;
    void SetScale(float fScale) override;
    /// Records one settings node when a setting changed since the last one.
    void OnInteractionCompleted() override;

    PartMadeSignal& GetPartMadeSignal() { return m_PartMade; }
    xgm::PartMaker& GetPartMaker() { return *m_pPartMaker; }
    const xgm::MeshPart& GetPart() const { return m_Part; }
    bool IsShowingLoops() const { return m_bShowLoops; }
    const std::shared_ptr<xgm::Image>& GetIcon() const { return m_pIcon; }

    /// The view's pixels around the surface's vertices, largest side at most
    /// IconSize, with alpha; null without a camera or an image renderer.
    static std::shared_ptr<xgm::Image> GrabIcon(const Tool& tool, const xgm::GSurface& surface);

    /// The fill type (panel index), bulge (degrees) and scale.
    struct Settings
    {
        int32_t nFillType = 0;
        float fBulge = 0.0f;
        float fScale = 0.0f;
    };
    Settings GetSettings();

private:
    void PushActivationChange(bool bActivated);
    /// A settings node from the values before the edit to those now.
    void RecordSettings(const Settings& before);
    /// Before a setting is stored: keeps the values an edit starts from.
    void BeginSettingChange();
    /// The steps after a setting was stored.
    void FinishSettingChange();

    PartMadeSignal m_PartMade;
    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    xgm::PartMaker* m_pPartMaker;
    xgm::MeshPart m_Part;
    bool m_bPartMade = false;
    bool m_bShowLoops = false;
    std::shared_ptr<xgm::Image> m_pIcon;
    bool m_bSettingsDirty = false;
    Settings m_SettingsBefore;
};

/// Builds the tool on the one mesh object selected while a tool holds a
/// face selection.
class MakePartToolBuilder : public ShellToolBuilder
{
public:
    MakePartToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[MakePartTool - ActivationChanged (Activated)]" / "(Deactivated)"; gives
/// its triangles back to a make-part tool.
class PartMakerActivationChangedHistoryNode : public fc::SelectedAreaActivationChangedHistoryNode<fc::MakePartTool>
{
public:
    PartMakerActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};

/// "[MakePartTool - ParamsChanged]", state type 0: one finished edit of the
/// fill type (panel index), bulge (degrees) and scale, with the values it
/// started from (set again by undo) and those it ended with (set by redo).
class PartMakerParamsChangedHistoryNode : public fc::ToolHistoryNode
{
public:
    int32_t GetType() const override;
    std::string Describe() const override;
    /// Sets the three values through the tool's setters; a tool of another
    /// class is reported ("pTool") and left alone.
    void Apply(const std::shared_ptr<fc::Tool>& pTool, bool bRedo) override;

    fc::MakePartTool::Settings m_Before;
    fc::MakePartTool::Settings m_After;
};
