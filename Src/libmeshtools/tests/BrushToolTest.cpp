/*
 * Checks that a brush tool's change signal fires only while the tool is active, and that
 * connections to it end with the tool. The tool under test keeps two brush and stamp pairs, index
 * 0 primary and 1 secondary, and sends both kinds of change through one Notify that asks IsActive
 * first. The builder attaches the manager, so the first test activates the tool through the
 * registry. The second test makes the tool directly and never activates it.
 */
#include "BrushTools/BrushTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "ManagerTestUtil.h"
#include "base/Signal.h"

namespace fc {
namespace test {
namespace {

const int32_t kTestBrushType = 34;  // VOLUME_BRUSH_TOOL

// A brush tool with two sides and a colour that tells its listeners about a
// switch or a colour change while it is active, as the sculpting tools do.
class TestBrushTool : public BrushTool
{
public:
    int GetType() const override { return kTestBrushType; }
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTarget; }

    void SetPrimaryBrush(std::shared_ptr<xgm::BrushOperation> p) override { m_pBrush[0] = std::move(p); }
    std::shared_ptr<xgm::BrushOperation> GetPrimaryBrush() override { return m_pBrush[0]; }
    void SetPrimaryStamp(std::shared_ptr<xgm::Stamp> p) override { m_pStamp[0] = std::move(p); }
    std::shared_ptr<xgm::Stamp> GetPrimaryStamp() override { return m_pStamp[0]; }
    void SetSecondaryBrush(std::shared_ptr<xgm::BrushOperation> p) override { m_pBrush[1] = std::move(p); }
    std::shared_ptr<xgm::BrushOperation> GetSecondaryBrush() override { return m_pBrush[1]; }
    void SetSecondaryStamp(std::shared_ptr<xgm::Stamp> p) override { m_pStamp[1] = std::move(p); }
    std::shared_ptr<xgm::Stamp> GetSecondaryStamp() override { return m_pStamp[1]; }
    bool IsSymmetric() override { return false; }
    bool IsSecondaryBrushActive() override { return m_bSecondary; }
    void SetBrushColor(const Wm4::Vector4f& vColor) override
    {
        // An equal colour is dropped before the store, so listeners hear of real changes only:
        // setting white on a new tool, which starts white, emits nothing.
        if (vColor != m_vColor) {
            m_vColor = vColor;
            Notify(BrushColorChanged);
        }
    }
    Wm4::Vector4f GetBrushColor() override { return m_vColor; }
    void SetTarget(std::shared_ptr<MeshSO> pTarget) override { m_pTarget = std::move(pTarget); }

    void SwitchSides()
    {
        // The flag flips before the signal goes out, so a slot that asks IsSecondaryBrushActive
        // already sees the new side. It flips on an inactive tool too, just silently.
        m_bSecondary = !m_bSecondary;
        Notify(ActiveBrushSwitched);
    }

private:
    void Notify(DynamicChangeType eType)
    {
        // shared_from_this needs a shared_ptr owner, which make_shared gives in the builder and in
        // the second test.
        if (IsActive()) {
            m_DynamicChangeSignal.Emit(std::static_pointer_cast<BrushTool>(shared_from_this()), eType);
        }
    }

    std::shared_ptr<xgm::BrushOperation> m_pBrush[2];
    std::shared_ptr<xgm::Stamp> m_pStamp[2];
    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bSecondary = false;
    Wm4::Vector4f m_vColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class TestBrushToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        auto pNew = std::make_shared<TestBrushTool>();
        pNew->SetToolManager(pManager);
        pTool = pNew;
    }
};

typedef std::pair<BrushTool*, BrushTool::DynamicChangeType> Change;

TEST(BrushToolTest, ARegisteredBrushToolTellsItsChangesOnlyWhileActive)
{
    ManagerRig rig;
    rig.pManager->GetToolRegistry()->ReserveID(kTestBrushType);
    rig.pManager->GetToolRegistry()->RegisterBuilder(kTestBrushType, std::make_shared<TestBrushToolBuilder>());
    auto pTool = std::dynamic_pointer_cast<TestBrushTool>(rig.Activate(kTestBrushType));
    ASSERT_NE(pTool, nullptr);

    std::vector<Change> vChanges;
    pTool->m_DynamicChangeSignal.Connect([&](std::shared_ptr<BrushTool> p, BrushTool::DynamicChangeType e) {
        // The raw pointer is kept for comparison only, so the list does not hold the tool alive.
        vChanges.emplace_back(p.get(), e);
    });
    pTool->SwitchSides();
    pTool->SetBrushColor(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(vChanges, (std::vector<Change>{{pTool.get(), BrushTool::ActiveBrushSwitched},
                                             {pTool.get(), BrushTool::BrushColorChanged}}));
    // The numeric values are pinned as well as the names, so reordering the enumerators fails
    // here.
    EXPECT_EQ(static_cast<int>(BrushTool::ActiveBrushSwitched), 0);
    EXPECT_EQ(static_cast<int>(BrushTool::BrushColorChanged), 1);

    // pTool still owns the tool after the cancel, so it can be switched once more; the list must
    // stay at its two entries.
    rig.pManager->CancelActiveTool();
    ASSERT_FALSE(pTool->IsActive());
    pTool->SwitchSides();
    EXPECT_EQ(vChanges.size(), 2u);
}

TEST(BrushToolTest, DestroyingTheToolDisconnectsItsSlots)
{
    auto pTool = std::make_shared<TestBrushTool>();
    int nCalls = 0;
    xgm::SignalConnection connection =
        pTool->m_DynamicChangeSignal.Connect([&](std::shared_ptr<BrushTool>, BrushTool::DynamicChangeType) { ++nCalls; });
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(pTool->m_DynamicChangeSignal.GetSlotCount(), 1u);
    // This drops the only owner, so the signal dies while the connection object lives on.
    pTool.reset();
    EXPECT_FALSE(connection.IsConnected());
    connection.Disconnect();  // safe after the signal is gone
    EXPECT_EQ(nCalls, 0);
}

}  // namespace
}  // namespace test
}  // namespace fc
