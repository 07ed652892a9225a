// Seeded random sequences of tool and scene actions, selection changes, tool
// activations and guards, replayed on a model through the action history;
// and the history's memory limits.
//
// The replay keeps the model's state after every entry (the snapshot of that
// position) and checks after every operation that the model equals the
// snapshot of the history's position: undo and redo then apply exactly the
// entries they pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/ToolTypeIds.h"
#include "HistoryTestUtil.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

constexpr int32_t kSelectionTool = ToolTypeId::FaceSelection;
constexpr int32_t kOtherTool = ToolTypeId::Offset;

class Replay
{
public:
    explicit Replay(uint32_t nSeed) : m_Random(nSeed)
    {
        m_vSnapshots.push_back(rig.model);
        m_vNodes.push_back(rig.pHistory->GetEntry(0)->GetNode());
    }

    uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(m_Random() % n); }

    // One to three random changes, usually closed by a guard.
    void RecordInteraction()
    {
        const uint32_t nChanges = 1 + Draw(3);
        for (uint32_t i = 0; i < nChanges; ++i) {
            RecordChange();
        }
        if (Draw(100) < 85) {
            Record([&] { rig.Guard(); });
        }
    }

    void RecordChange()
    {
        const int nCell = static_cast<int>(Draw(8));
        const int nValue = static_cast<int>(Draw(1000));
        const uint64_t nBytes = 512 * Draw(4);
        const uint32_t r = Draw(100);
        if (r < 35) {
            Record([&] { rig.Scene("scene", nCell, nValue, nBytes); });
        } else if (r < 55) {
            Record([&] { rig.ToolNode("tool", ApplicationState, nCell, nValue, nBytes); });
        } else if (r < 75) {
            Record([&] { rig.ToolNode("selection", InteractionState, nCell, nValue, nBytes); });
        } else if (r < 85) {
            const uint32_t nTool = Draw(3);
            Record([&] { rig.Activate(nTool == 0 ? kSelectionTool : kOtherTool, nTool == 2); });
        } else if (r < 90) {
            Record([&] { rig.Deactivate(); });
        } else {
            Record([&] { rig.Guard(); });
        }
    }

    // Runs a push and follows it in the snapshots: what came after the
    // position is gone, the new entry is appended, and a compaction drops the
    // oldest snapshots with the oldest entries.
    template <class Push>
    void Record(Push push)
    {
        const uint32_t nKeep = rig.pHistory->GetPosition() + 1;
        m_vSnapshots.resize(nKeep);
        m_vNodes.resize(nKeep);
        push();
        m_vSnapshots.push_back(rig.model);
        m_vNodes.push_back(rig.pHistory->GetEntry(rig.pHistory->GetSize() - 1)->GetNode());
        const size_t nCropped = m_vNodes.size() - rig.pHistory->GetSize();
        ASSERT_LE(rig.pHistory->GetSize(), m_vNodes.size());
        if (nCropped > 0) {
            ++nCompactions;
            m_vSnapshots.erase(m_vSnapshots.begin(), m_vSnapshots.begin() + static_cast<std::ptrdiff_t>(nCropped));
            m_vNodes.erase(m_vNodes.begin(), m_vNodes.begin() + static_cast<std::ptrdiff_t>(nCropped));
        }
        Check();
    }

    // The history holds the entries recorded, in order, the model is the
    // snapshot of the position, the total is the kept entries' sum and the
    // first kept entry is interaction state.
    void Check()
    {
        ASSERT_EQ(m_vNodes.size(), rig.pHistory->GetSize());
        for (uint32_t i = 0; i < rig.pHistory->GetSize(); ++i) {
            ASSERT_EQ(m_vNodes[i], rig.pHistory->GetEntry(i)->GetNode()) << "entry " << i;
        }
        ASSERT_TRUE(rig.model == m_vSnapshots[rig.pHistory->GetPosition()])
            << "position " << rig.pHistory->GetPosition() << Describe();
        ASSERT_EQ(rig.SumOfEntries(), rig.pHistory->GetTotalBytes());
        ASSERT_EQ(InteractionState, rig.pHistory->GetEntry(0)->GetNode()->GetType());
        ASSERT_FALSE(rig.pHistory->IsInUndoRedo());
        ASSERT_EQ(0, rig.pTarget->nAppliedOutsideUndoRedo);
    }

    std::string Describe() const
    {
        std::string s;
        for (uint32_t i = 0; i < rig.pHistory->GetSize(); ++i) {
            s += "\n" + std::to_string(i) + " " + rig.pHistory->GetEntry(i)->GetNode()->Describe();
        }
        s += "\nlog:";
        for (const Applied& a : rig.pTarget->vLog) {
            s += " " + a.sNode + (a.bRedo ? "+" : "-");
        }
        return s;
    }

    void Undo(bool bSkipTools)
    {
        rig.pHistory->Undo(bSkipTools);
        Check();
    }
    void Redo(bool bSkipTools)
    {
        rig.pHistory->Redo(bSkipTools);
        Check();
    }

    const Model& Snapshot(uint32_t nPosition) const { return m_vSnapshots[nPosition]; }
    const Model& Newest() const { return m_vSnapshots.back(); }

    HistoryRig rig;
    int nCompactions = 0;

private:
    std::mt19937 m_Random;
    std::vector<Model> m_vSnapshots;
    std::vector<std::shared_ptr<HistoryNode>> m_vNodes;
};

struct ReplayCase
{
    uint32_t nSeed;
    bool bSkipTools;
};

class ActionHistoryReplayTest : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(ActionHistoryReplayTest, UndoAllRedoAllAndEveryUndoRedoPair)
{
    Replay replay(GetParam().nSeed);
    const bool bSkip = GetParam().bSkipTools;
    for (int i = 0; i < 60; ++i) {
        ASSERT_NO_FATAL_FAILURE(replay.RecordInteraction());
    }
    const Model end = replay.rig.model;
    const std::shared_ptr<ActionHistory>& pHistory = replay.rig.pHistory;

    // Undo all, with an undo / redo / undo round at every step: the redo gives
    // back the state before the undo, and the undo after it lands again.
    std::vector<uint32_t> vBoundaries;
    for (uint32_t nGuard = 0; pHistory->GetPosition() > 0; ++nGuard) {
        ASSERT_LT(nGuard, pHistory->GetSize());
        const uint32_t nBefore = pHistory->GetPosition();
        ASSERT_NO_FATAL_FAILURE(replay.Undo(bSkip));
        const uint32_t nAfter = pHistory->GetPosition();
        ASSERT_LT(nAfter, nBefore);
        ASSERT_NO_FATAL_FAILURE(replay.Redo(bSkip));
        ASSERT_EQ(nBefore, pHistory->GetPosition());
        ASSERT_NO_FATAL_FAILURE(replay.Undo(bSkip));
        ASSERT_EQ(nAfter, pHistory->GetPosition());
        vBoundaries.push_back(nAfter);
    }
    EXPECT_TRUE(replay.rig.model == replay.Snapshot(0));

    // Redo all: through the same boundaries, back to the end.
    for (auto it = vBoundaries.rbegin() + 1; it != vBoundaries.rend(); ++it) {
        ASSERT_NO_FATAL_FAILURE(replay.Redo(bSkip));
        ASSERT_EQ(*it, pHistory->GetPosition());
    }
    ASSERT_NO_FATAL_FAILURE(replay.Redo(bSkip));
    EXPECT_FALSE(pHistory->CanRedo());
    EXPECT_TRUE(replay.rig.model == end);
}

// Random interleaving of new interactions, undos, redos and single steps
// back, with a budget of a few kB so that compaction keeps cropping.
TEST_P(ActionHistoryReplayTest, RandomWalkWithinATinyBudget)
{
    Replay replay(GetParam().nSeed);
    replay.rig.pHistory->SetUndoBudget(4096);
    for (int i = 0; i < 400; ++i) {
        const uint32_t r = replay.Draw(100);
        if (r < 50) {
            ASSERT_NO_FATAL_FAILURE(replay.RecordInteraction());
        } else if (r < 75) {
            ASSERT_NO_FATAL_FAILURE(replay.Undo(replay.Draw(2) == 0 ? GetParam().bSkipTools : false));
        } else if (r < 95) {
            ASSERT_NO_FATAL_FAILURE(replay.Redo(GetParam().bSkipTools));
        } else {
            replay.rig.pHistory->StepBackward();
            ASSERT_NO_FATAL_FAILURE(replay.Check());
        }
    }
    EXPECT_GT(replay.nCompactions, 0);

    // Undo all reaches the oldest kept boundary; redo all the newest state.
    for (uint32_t nGuard = 0; replay.rig.pHistory->CanUndo(); ++nGuard) {
        ASSERT_LT(nGuard, replay.rig.pHistory->GetSize());
        ASSERT_NO_FATAL_FAILURE(replay.Undo(GetParam().bSkipTools));
    }
    EXPECT_TRUE(replay.rig.model == replay.Snapshot(0));
    for (uint32_t nGuard = 0; replay.rig.pHistory->CanRedo(); ++nGuard) {
        ASSERT_LT(nGuard, replay.rig.pHistory->GetSize());
        ASSERT_NO_FATAL_FAILURE(replay.Redo(GetParam().bSkipTools));
    }
    EXPECT_TRUE(replay.rig.model == replay.Newest());
}

std::vector<ReplayCase> ReplayCases()
{
    std::vector<ReplayCase> vCases;
    for (uint32_t nSeed = 1; nSeed <= 12; ++nSeed) {
        vCases.push_back({nSeed, false});
        vCases.push_back({nSeed, true});
    }
    return vCases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ActionHistoryReplayTest, ::testing::ValuesIn(ReplayCases()),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) {
                             return "Seed" + std::to_string(info.param.nSeed) +
                                    (info.param.bSkipTools ? "SkipTools" : "");
                         });

// ---- memory limits -----------------------------------------------------------------

int CountEntries(const ActionHistory& history, int32_t nKind)
{
    int n = 0;
    for (uint32_t i = 0; i < history.GetSize(); ++i) {
        n += history.GetEntry(i)->GetKind() == nKind ? 1 : 0;
    }
    return n;
}

TEST(ActionHistoryLimitsTest, PushesCropInBurstsDownToTheTarget)
{
    HistoryRig rig;
    rig.pHistory->SetUndoBudget(4096);
    const uint64_t nSoft = 4096 + 2048;
    int nCrops = 0;
    int nPushesSinceCrop = 0;
    for (int i = 0; i < 300; ++i) {
        const uint32_t nSizeBefore = rig.pHistory->GetSize();
        rig.Scene("edit", i % 5, i, 100);
        rig.Guard();
        ++nPushesSinceCrop;
        ASSERT_EQ(rig.SumOfEntries(), rig.pHistory->GetTotalBytes());
        ASSERT_LE(rig.pHistory->GetTotalBytes(), nSoft);
        ASSERT_EQ(InteractionState, rig.pHistory->GetEntry(0)->GetNode()->GetType());
        if (rig.pHistory->GetSize() <= nSizeBefore) {
            // Cropped to the target: at least the target, short of one more edit.
            EXPECT_GE(rig.pHistory->GetTotalBytes(), 4096u);
            EXPECT_LT(rig.pHistory->GetTotalBytes(), 4096u + 100);
            if (nCrops > 0) {
                EXPECT_GE(nPushesSinceCrop, 20);
            }
            ++nCrops;
            nPushesSinceCrop = 0;
        }
    }
    EXPECT_GE(nCrops, 5);
    EXPECT_LE(nCrops, 15);
}

// Each edit is pushed before the guard that closes it, so a compaction keeps
// ten closed interactions and the one being recorded.
TEST(ActionHistoryLimitsTest, TenInteractionsAreKeptEvenAboveTheTarget)
{
    HistoryRig rig;
    rig.pHistory->SetUndoBudget(1024);
    for (int i = 0; i < 30; ++i) {
        rig.Scene("big", 1, i + 1, 1000);
        rig.Guard();
        ASSERT_EQ(std::min(i + 1, 11), CountEntries(*rig.pHistory, SceneAction));
        ASSERT_EQ(rig.SumOfEntries(), rig.pHistory->GetTotalBytes());
        ASSERT_EQ(ControlAction, rig.pHistory->GetEntry(0)->GetKind());
    }
    // The kept interactions can all be undone, back to the state after the
    // 19th edit.
    for (int i = 0; i < 11; ++i) {
        rig.pHistory->Undo(false);
    }
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(19, rig.model.mCells[1]);
}

TEST(ActionHistoryLimitsTest, CompactionReportsWhatItKept)
{
    HistoryRig rig;
    rig.pHistory->SetMemoryLimits(true, 5 * 1024, 3 * 1024, 1);
    for (int i = 0; i < 5; ++i) {
        rig.Scene("S", 1, i, 1024);
        rig.Guard();
    }
    xgm::DebugOutputCapture capture;
    rig.Scene("S", 1, 5, 1024);
    const std::string sText = capture.Text();
    EXPECT_NE(std::string::npos, sText.find("[ActionHistory::Compact]\n"
                                            "  Cropped from 12 nodes, 6 kb  to 5 nodes, 3 kb (2 undo steps)\n"));
    EXPECT_EQ(6u, rig.pHistory->GetSize());
    EXPECT_EQ(3u * 1024, rig.pHistory->GetTotalBytes());
}

TEST(ActionHistoryLimitsTest, DisabledLimitsNeverCompactOnPush)
{
    HistoryRig rig;
    rig.pHistory->SetMemoryLimits(false, 1024, 512, 1);
    for (int i = 0; i < 20; ++i) {
        rig.Scene("S", 1, i, 1024);
        rig.Guard();
    }
    EXPECT_EQ(41u, rig.pHistory->GetSize());
}

TEST(ActionHistoryLimitsTest, IdleCompactionChangesNothingBelowTheTarget)
{
    HistoryRig rig;
    rig.pHistory->SetUndoBudget(64 * 1024);
    for (int i = 0; i < 20; ++i) {
        rig.Scene("S", 1, i, 1024);
        rig.Guard();
    }
    xgm::DebugOutputCapture capture;
    rig.pHistory->CompactToTarget();
    EXPECT_EQ(41u, rig.pHistory->GetSize());
    EXPECT_EQ(std::string::npos, capture.Text().find("Compact"));

    // Above it, the idle compaction crops to it.
    rig.pHistory->SetUndoBudget(8 * 1024);
    rig.pHistory->CompactToTarget();
    EXPECT_EQ(10, CountEntries(*rig.pHistory, SceneAction));
}

// A compaction while the user has stepped back never crops past the
// position: what was undone can still be redone.
TEST(ActionHistoryLimitsTest, CompactionKeepsTheRedoPart)
{
    HistoryRig rig;
    for (int i = 0; i < 30; ++i) {
        rig.Scene("S", 1, i, 100);
        rig.Guard();
    }
    const Model end = rig.model;
    for (int i = 0; i < 25; ++i) {
        rig.pHistory->Undo(false);
    }
    ASSERT_EQ(10u, rig.pHistory->GetPosition());
    const Model atPosition = rig.model;

    rig.pHistory->Compact(2, ActionHistory::UnlimitedNodes, 500);
    EXPECT_EQ(0u, rig.pHistory->GetPosition());
    EXPECT_EQ(51u, rig.pHistory->GetSize());
    EXPECT_EQ(rig.SumOfEntries(), rig.pHistory->GetTotalBytes());
    EXPECT_TRUE(rig.model == atPosition);
    while (rig.pHistory->CanRedo()) {
        rig.pHistory->Redo(false);
    }
    EXPECT_TRUE(rig.model == end);
}

}  // namespace
}  // namespace test
}  // namespace fc
