// The composite tool history node: its description, its type, and its
// children applied first to last for undo as for redo, as one history step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ActivationChangedHistoryNode.h"
#include "Core/CompositeToolHistoryNode.h"
#include "ToolTestUtil.h"

namespace fc {
namespace {

// A child that writes its name and the redo flag to a log when applied.
class LoggingNode : public ToolHistoryNode
{
public:
    // The log is borrowed, not owned, and must live as long as the node can still be applied.
    LoggingNode(std::string sName, std::vector<std::string>* pLog) : m_sName(std::move(sName)), m_pLog(pLog) {}
    int32_t GetType() const override { return 1; }
    std::string Describe() const override { return "<" + m_sName + ">"; }
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override
    {
        // Writes one entry per call, such as "first undo". The suffix appears only when no tool
        // was passed, so the exact comparisons below also show that the children received the
        // tool.
        m_pLog->push_back(m_sName + (bRedo ? " redo" : " undo") + (pTool != nullptr ? "" : " without tool"));
    }

private:
    std::string m_sName;
    std::vector<std::string>* m_pLog;
};

// The children's own texts are joined without a separator. The blanks beside the brackets are
// fixed, which is why a node without children shows two in a row.
TEST(CompositeToolHistoryNodeTest, DescribesItsChildrenInOrderBetweenTheBrackets)
{
    struct Case
    {
        std::vector<std::string> vChildren;
        const char* pText;
    };
    const Case cases[] = {
        {{}, "[CompositeNode:  ]"},
        {{"a"}, "[CompositeNode: <a> ]"},
        {{"a", "b", "c"}, "[CompositeNode: <a><b><c> ]"},
    };
    std::vector<std::string> vLog;
    for (const Case& c : cases) {
        CompositeToolHistoryNode node(1);
        for (const std::string& s : c.vChildren) {
            node.GetChildren().push_back(std::make_shared<LoggingNode>(s, &vLog));
        }
        EXPECT_EQ(node.Describe(), c.pText);
    }
    CompositeToolHistoryNode activations(1);
    activations.GetChildren().push_back(std::make_shared<ActivationChangedHistoryNode>("DropTool", true));
    activations.GetChildren().push_back(std::make_shared<ActivationChangedHistoryNode>("DecalTool", true));
    EXPECT_EQ(activations.Describe(),
              "[CompositeNode: [DropTool - ActivationChanged (Activated)][DecalTool - ActivationChanged (Activated)] ]");
}

// The type is returned as given, zero and negative values included. An empty node can be applied
// both ways and reports no size.
TEST(CompositeToolHistoryNodeTest, TheTypeIsTheOneGivenAndAnEmptyNodeAppliesNothing)
{
    for (int32_t nType : {0, 1, 7, -3}) {
        EXPECT_EQ(CompositeToolHistoryNode(nType).GetType(), nType);
    }
    test::ToolInHistory<> rig;
    CompositeToolHistoryNode empty(1);
    empty.Apply(rig.pTool, false);
    empty.Apply(rig.pTool, true);
    EXPECT_EQ(empty.GetSizeBytes(), 0u);
}

// Undo does not reverse the children, so those put in one node must not depend on being undone
// last to first.
TEST(CompositeToolHistoryNodeTest, OneUndoStepAppliesEveryChildFirstToLastBothWays)
{
    test::ToolInHistory<> rig;
    std::vector<std::string> vLog;
    auto pNode = std::make_shared<CompositeToolHistoryNode>(1);
    pNode->GetChildren().push_back(std::make_shared<LoggingNode>("first", &vLog));
    pNode->GetChildren().push_back(std::make_shared<LoggingNode>("second", &vLog));
    // The guards on both sides give the node a step of its own, so one Undo covers both children
    // and nothing of the rig's setup.
    rig.pHistory->PushInteractionGuard();
    rig.pTool->ForwardHistoryNode(pNode);
    rig.pHistory->PushInteractionGuard();

    rig.pHistory->Undo(false);
    EXPECT_EQ(vLog, (std::vector<std::string>{"first undo", "second undo"}));
    // Emptied so that the next comparison sees only the redo calls.
    vLog.clear();
    rig.pHistory->Redo(false);
    EXPECT_EQ(vLog, (std::vector<std::string>{"first redo", "second redo"}));
}

}  // namespace
}  // namespace fc
