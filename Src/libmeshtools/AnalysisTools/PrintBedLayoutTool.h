#pragma once
// The print-bed layout and packing tool (tool type 65, "Layout"): it takes
// over every visible mesh object of the scene, in scene order, and lays them
// out on the printer's bed with its packer. ComputeLayout hands the
// parameters to the packer and packs through the tool manager's executor
// (behind a progress window in the application); Accept turns each object
// about the vertical axis through its box centre and moves it, as recorded
// object transforms, and turns its frame with it.
//
// Parameters: "transformationType" (0 move only, 1 move and turn),
// "packingQuality" (0: 60 turns at 1 mm cells, 1: 120 at 0.5 mm, 2: 180 at
// 0.25 mm), "bedOrigin" (0 corner, 1 centre), "packMetric" (0 rings, 1
// diamonds, 2 squares, 3 rows) and "borderWidth" (world units, [0, 9999]),
// in the group "IPrintBedLayout".
//
// UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {
class PrintBedOptimization;
}

namespace fc {

class MeshSO;
class Scene;

class PrintBedLayoutTool : public Tool
{
public:
    /// Makes the packer and the parameters; no objects.
    PrintBedLayoutTool();
    ~PrintBedLayoutTool() override;

    static constexpr int TypeID = ToolTypeId::PrintBedLayout;
    static constexpr const char* Group = "IPrintBedLayout";
    /// The keys of the parameters.
    static constexpr const char* kTransformationType = "transformationType";
    static constexpr const char* kPackingQuality = "packingQuality";
    static constexpr const char* kBedOrigin = "bedOrigin";
    static constexpr const char* kPackMetric = "packMetric";
    static constexpr const char* kBorderWidth = "borderWidth";

    /// Emitted by NotifyLayoutChanged and on activation.
    xgm::Signal<> m_LayoutChanged;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override;
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void OnBeforeDeactivate() override;
    void Shutdown() override;
    /// A pending asynchronous change is applied first; then apply and close (8).
    int GetAcceptAction() override;
    /// A pending asynchronous change is applied first; then close (4).
    int GetCancelAction() override;
    /// Moves every placed object by its layout transform (computing a layout
    /// now, without progress, when none is computed).
    void Apply() override;
    void ApplyAsyncParameterChange(bool bForce) override;

    /// Takes over the scene's visible mesh objects and hands their surfaces,
    /// the scene scale, the world origin and the bed box to the packer.
    void Initialize(const std::shared_ptr<Scene>& pScene, const Wm4::AxisAlignedBox3f& bedBox);

    /// The objects laid out; the packer's placements index this list.
    const std::vector<std::shared_ptr<MeshSO>>& GetObjects() const { return m_vObjects; }
    std::shared_ptr<xgm::PrintBedOptimization> GetPacker() const { return m_pPacker; }

    // Setters act only while active and for a new value; border width is
    // clamped to [0, 9999] first.
    float GetBorderWidth() const { return m_fBorderWidth; }
    void SetBorderWidth(float fWorld);
    int GetBedOrigin() const { return m_nBedOrigin; }
    void SetBedOrigin(int n);
    int GetPackMetric() const { return m_nPackMetric; }
    void SetPackMetric(int n);
    int GetTransformationType() const { return m_nTransformationType; }
    void SetTransformationType(int n);
    int GetPackingQuality() const { return m_nPackingQuality; }
    void SetPackingQuality(int n);

    /// Trial rotations and cell size (mm) the current parameters ask for.
    int GetRotationCountForParameters() const;
    float GetCellSizeForParameters() const;

    /// Checkpoint handler of the group.
    void OnStateCheckpoint();
    /// Reset handler of the group: the defaults as one parameter edit.
    void ResetToDefaults();
    /// Border 1 mm (in world units), centred, rings, move and turn, fastest.
    void ResetParameters();

    /// Hands the layout settings to the packer and packs through the tool
    /// manager's executor; the layout is taken over on this thread.
    virtual void ComputeLayout();

protected:
    /// The parameters are left to a subclass (panel tests register their own).
    struct NoParameters
    {
    };
    explicit PrintBedLayoutTool(NoParameters);

    void NotifyLayoutChanged();
    void PushActivationChange(bool bActivated);

    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
    std::shared_ptr<xgm::PrintBedOptimization> m_pPacker;

private:
    std::shared_ptr<Scene> m_pScene;
    bool m_bOwnersPushed = false;
    float m_fBorderWidth = 1.0f;
    int m_nBedOrigin = 1;
    int m_nPackMetric = 0;
    int m_nTransformationType = 1;
    int m_nPackingQuality = 0;
};

/// Builds the layout tool over the scene of the tool manager's context with a
/// bed box; which bed is the concrete builder's business.
class PrintBedLayoutToolBuilder : public ToolBuilder
{
public:
    using ToolBuilder::Build;
    bool UsesAcceptCancel() override { return true; }
    /// False while a tool that is not transient is active, or a selection
    /// tool holds a selection; the selection does not matter otherwise.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    /// Makes the tool, hands it the manager and initialises it over the scene.
    std::shared_ptr<Tool> Build(const std::shared_ptr<ToolManager>& pManager, const Wm4::AxisAlignedBox3f& bedBox);
};

}  // namespace fc
