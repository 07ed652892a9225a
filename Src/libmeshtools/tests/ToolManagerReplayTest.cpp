// Seeded random sessions over a tools context: scene edits (objects added,
// removed, renamed, selected, targeted, moved), tools activated for the
// selection (nested, one-shot, transient, with initializers that abort),
// accepted, cancelled and popped, and parameter edits committed through the
// asynchronous-change protocol; with random undos and redos in between.
//
// The state after every interaction is kept with the guards that close it.
// After every undo and redo the context must be in the state of the guard at
// the history's position: the scene's objects, names, selection and target,
// every mesh's content and frame, the tool stack with activation flags and
// every tool type's parameter value. At the end everything is undone and
// redone, checking every interaction on the way; again within a tiny undo
// budget, down to the oldest interaction it kept.
//
// Transient tools are not part of what undo and redo restore (they record no
// deactivation, and redo does not bring them back): they are left out of the
// stack state, and the session opens one only on an empty stack, so that no
// other tool's activation depends on it. Objects are removed only while no
// tool is open: a tool whose objects are gone is not restored. Sequence
// actions are left to the scenario tests: a cancel that empties the stack
// drops a pending one without a record.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ManagerTestUtil.h"
#include "SceneTestUtil.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// FNV-1a over raw bytes.
void HashBytes(uint64_t& h, const void* p, size_t n)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k) {
        h = (h ^ b[k]) * 1099511628211ull;
    }
}

uint64_t MeshHash(MeshSO& object)
{
    uint64_t h = 14695981039346656037ull;
    const xgm::Frame3f frame = object.GetFrame();
    HashBytes(h, &frame.GetOrigin(), sizeof(Wm4::Vector3f));
    HashBytes(h, &frame.GetRotation(), sizeof(Wm4::Matrix3f));
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        Wm4::Vector3f v;
        mesh.GetVertex(vID, v);
        HashBytes(h, &vID, sizeof(vID));
        HashBytes(h, &v, sizeof(v));
    }
    const unsigned nTriangles = mesh.GetTriangleCount();
    HashBytes(h, &nTriangles, sizeof(nTriangles));
    return h;
}

struct ContextState
{
    std::set<int32_t> objects;
    std::set<int32_t> selection;
    int32_t nTarget = 0;
    std::map<int32_t, std::wstring> names;
    std::map<int32_t, uint64_t> meshes;
    std::string stack;  ///< non-transient tools, bottom first, "*" after an active one
    std::map<int32_t, int> levels;

    bool operator==(const ContextState& o) const
    {
        return objects == o.objects && selection == o.selection && nTarget == o.nTarget && names == o.names &&
               meshes == o.meshes && stack == o.stack && levels == o.levels;
    }

    std::string Diff(const ContextState& o) const
    {
        std::ostringstream out;
        if (objects != o.objects) {
            out << " objects";
        }
        if (selection != o.selection) {
            out << " selection";
        }
        if (nTarget != o.nTarget) {
            out << " target " << nTarget << " vs " << o.nTarget;
        }
        if (names != o.names) {
            out << " names";
        }
        if (meshes != o.meshes) {
            out << " meshes";
        }
        if (stack != o.stack) {
            out << " stack '" << stack << "' vs '" << o.stack << "'";
        }
        for (const auto& entry : levels) {
            if (o.levels.count(entry.first) && o.levels.at(entry.first) != entry.second) {
                out << " level of " << entry.first << ": " << entry.second << " vs " << o.levels.at(entry.first);
            }
        }
        return out.str();
    }
};

class ContextReplay : public HistoryReplayWalk
{
public:
    ContextReplay(uint32_t nSeed, uint64_t nBudget) : m_Random(nSeed)
    {
        rig.RegisterStandardTools();
        ToolSpec smooth;
        smooth.nType = kSmoothTool;
        smooth.nAccept = ToolActionClose;
        rig.Register(smooth);
        // Applying moves the tool's targets: one axis per tool type.
        SetApply(kOffsetTool, Wm4::Vector3d(1, 0, 0));
        SetApply(kFlipTool, Wm4::Vector3d(0, 1, 0));
        SetApply(kBrushTool, Wm4::Vector3d(0, 0, 1));
        if (nBudget > 0) {
            rig.pHistory->SetUndoBudget(nBudget);
        }
        m_pFirstEntry = rig.pHistory->GetEntry(0)->GetNode();
        m_Snapshots[m_pFirstEntry] = Take();
    }

    uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(m_Random() % n); }
    bool Chance(uint32_t nPercent) { return Draw(100) < nPercent; }

    ContextState Take() const
    {
        ContextState state;
        for (const auto& pObject : rig.pScene->GetObjects()) {
            state.objects.insert(pObject->GetID());
            state.names[pObject->GetID()] = pObject->GetName();
            state.meshes[pObject->GetID()] = MeshHash(*std::static_pointer_cast<MeshSO>(pObject));
        }
        for (const auto& pObject : rig.pScene->GetSelection()) {
            state.selection.insert(pObject->GetID());
        }
        state.nTarget = rig.pScene->GetTargetSO() ? rig.pScene->GetTargetSO()->GetID() : 0;
        ToolManager::ToolList vTools;
        rig.pManager->GetToolStack(vTools, false);
        for (auto it = vTools.rbegin(); it != vTools.rend(); ++it) {
            if (!(*it)->IsTransient()) {
                state.stack += std::to_string((*it)->GetType()) + ((*it)->IsActive() ? "* " : " ");
            }
        }
        for (const auto& entry : rig.mBuilders) {
            state.levels[entry.first] = entry.second->m_pSettings->nLevel;
        }
        return state;
    }

    ActionHistory& History() override { return *rig.pHistory; }

    void Check(const char* pWhere) override
    {
        ASSERT_FALSE(rig.pHistory->IsInUndoRedo());
        const std::shared_ptr<HistoryNode> pNode = rig.pHistory->GetEntry(rig.pHistory->GetPosition())->GetNode();
        const auto found = m_Snapshots.find(pNode);
        ASSERT_NE(m_Snapshots.end(), found) << pWhere << ": no guard at position " << rig.pHistory->GetPosition()
                                            << " but " << pNode->Describe();
        const ContextState now = Take();
        ASSERT_TRUE(found->second == now) << pWhere << " at position " << rig.pHistory->GetPosition() << ":"
                                          << found->second.Diff(now);
    }

    void Interaction()
    {
        const uint32_t nSteps = 1 + Draw(3);
        for (uint32_t i = 0; i < nSteps; ++i) {
            Step();
            // A step that closed the interaction itself (an accept, a cancel,
            // a one-shot tool, a committed parameter edit) ends it, as the
            // next user action would start a new one.
            if (rig.pHistory->GetEntry(rig.pHistory->GetPosition())->GetKind() == ControlAction) {
                break;
            }
        }
        rig.pHistory->PushInteractionGuard();
        // Every guard that closes this interaction (a committed parameter edit
        // pushes its own) stands for its state.
        const ContextState state = Take();
        for (uint32_t k = rig.pHistory->GetPosition();
             k > 0 && rig.pHistory->GetEntry(k)->GetKind() == ControlAction; --k) {
            m_Snapshots[rig.pHistory->GetEntry(k)->GetNode()] = state;
        }
        ++nInteractions;
    }

    bool WasCropped() const { return rig.pHistory->GetEntry(0)->GetNode() != m_pFirstEntry; }

    ManagerRig rig;
    int nInteractions = 0;
    std::map<std::string, int> mStepCounts;

private:
    static bool HasFailure() { return ::testing::Test::HasFatalFailure() || ::testing::Test::HasNonfatalFailure(); }

    void SetApply(int32_t nType, const Wm4::Vector3d& vMove)
    {
        rig.mBuilders[nType]->m_OnBuilt = [vMove](FakeTool& tool) {
            FakeTool* pTool = &tool;
            tool.m_OnApply = [pTool, vMove] {
                for (const auto& pObject : pTool->m_vTargets) {
                    if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
                        auto pTransform = std::make_shared<xgm::MeshTransform>();
                        pTransform->Set(xgm::XForm3d(vMove, 1.0, Wm4::Matrix3d(false), Wm4::Vector3d(0, 0, 0)));
                        pMesh->ApplyTransform(pTransform);
                    }
                }
            };
        };
    }

    std::shared_ptr<SceneObject> AnyObject()
    {
        const Scene::ObjectList& vObjects = rig.pScene->GetObjects();
        return vObjects.empty() ? nullptr : vObjects[Draw(static_cast<uint32_t>(vObjects.size()))];
    }

    void Count(const char* pStep) { ++mStepCounts[pStep]; }

    void Step()
    {
        std::shared_ptr<Tool> pActive = rig.pManager->GetActiveTool();
        const uint32_t r = Draw(100);
        if (r < 35) {
            SceneStep();
        } else if (r < 60) {
            ActivateStep();
        } else if (r < 78) {
            if (pActive == nullptr) {
                ActivateStep();
            } else {
                EndStep();
            }
        } else {
            if (pActive == nullptr || pActive->IsTransient()) {
                ActivateStep();
            } else {
                ParameterStep(pActive);
            }
        }
    }

    void SceneStep()
    {
        std::shared_ptr<SceneObject> pObject = AnyObject();
        const uint32_t r = Draw(100);
        if (pObject == nullptr || r < 20) {
            Count("add");
            const float x = float(Draw(5));
            rig.pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(x + 1, 1, 1)),
                                       Chance(60));
        } else if (r < 30) {
            if (rig.pManager->HasActiveTool()) {
                return;
            }
            Count("remove");
            rig.pScene->RemoveSceneObject(pObject);
        } else if (r < 40) {
            Count("rename");
            static const wchar_t* const kNames[] = {L"Arm", L"Leg", L"Head"};
            rig.pScene->SetObjectName(pObject, rig.pScene->MakeUniqueName(kNames[Draw(3)]), true);
        } else if (r < 70) {
            Count("select");
            switch (Draw(4)) {
            case 0:
                rig.pScene->ClearSelection();
                break;
            case 1:
                rig.pScene->SelectAll();
                break;
            default:
                rig.pScene->SelectObject(pObject, Chance(40), Chance(40));
                break;
            }
        } else if (r < 80) {
            Count("target");
            if (Chance(70)) {
                rig.pScene->SetProjectionTarget(pObject);
            } else {
                rig.pScene->ClearProjectionTarget();
            }
        } else {
            Count("move");
            auto pTransform = std::make_shared<xgm::MeshTransform>();
            pTransform->Set(xgm::XForm3d(Wm4::Vector3d(0, 0, double(1 + Draw(3))), 1.0, Wm4::Matrix3d(false),
                                         Wm4::Vector3d(0, 0, 0)));
            std::static_pointer_cast<MeshSO>(pObject)->ApplyTransform(pTransform);
        }
    }

    void ActivateStep()
    {
        static const int32_t kTypes[] = {kOffsetTool, kSmoothTool, kFlipTool, kSelectionTool, kBrushTool};
        int32_t nType = kTypes[Draw(5)];
        if (nType == kBrushTool && rig.pManager->HasActiveTool()) {
            nType = kOffsetTool;
        }
        const ToolManager::ObjectList vTargets = rig.pScene->GetSelection();
        const uint32_t r = Draw(100);
        if (r < 10) {
            Count("activate, initializer aborts before");
            FixedInitializer init(ToolInitializer::Abort, ToolInitializer::Continue);
            rig.Activate(nType, vTargets, &init);
        } else if (r < 20) {
            Count("activate, initializer aborts after");
            FixedInitializer init(ToolInitializer::Continue, ToolInitializer::AbortAll);
            rig.Activate(nType, vTargets, &init);
        } else {
            Count(nType == kFlipTool ? "activate one-shot" : rig.pManager->HasActiveTool() ? "activate nested"
                                                                                           : "activate");
            rig.Activate(nType, vTargets);
        }
    }

    void EndStep()
    {
        switch (Draw(5)) {
        case 0:
        case 1:
            Count("accept");
            rig.pManager->AcceptActiveTool();
            break;
        case 2:
            Count("cancel");
            rig.pManager->CancelActiveTool();
            break;
        case 3:
            Count("cancel all");
            rig.pManager->CancelAllTools(true);
            break;
        default:
            Count("pop");
            rig.pManager->PopTool(true, true);
            break;
        }
    }

    void ParameterStep(const std::shared_ptr<Tool>& pTool)
    {
        ToolParameterSet& set = *pTool->GetParameterSet();
        const int nValue = int(Draw(50)) - 25;
        switch (Draw(4)) {
        case 0:
            Count("parameter, committed");
            pTool->BeginAsyncParameterChange(7);
            set.SetIntValue("level", nValue);
            pTool->CompleteAsyncParameterChange(true);
            break;
        case 1:
            Count("parameter, flushed by the camera");
            pTool->BeginAsyncParameterChange(3);
            set.SetIntValue("level", nValue);
            rig.pManager->NotifyCameraChanged();
            break;
        case 2:
            Count("parameter, edited inside the bracket");
            pTool->BeginAsyncParameterChange(4);
            set.SetIntValue("level", nValue);
            pTool->BeginAsyncParamChange();
            pTool->BeginParameterEdit();
            set.SetFloatValue("level", float(nValue) + 0.5f);
            pTool->EndAsyncParamChange();
            rig.pContext->CompleteActiveToolChange();
            break;
        default:
            Count("parameter, synchronous");
            pTool->BeginParameterEdit();
            set.SetIntValue("level", nValue);
            set.EndValuesChange();
            break;
        }
    }

    std::mt19937 m_Random;
    std::shared_ptr<HistoryNode> m_pFirstEntry;
    std::map<std::shared_ptr<HistoryNode>, ContextState> m_Snapshots;
};

struct ReplayCase
{
    uint32_t nSeed;
    uint64_t nBudget;  // 0: no limit
};

std::ostream& operator<<(std::ostream& out, const ReplayCase& c)
{
    return out << "seed " << c.nSeed << ", budget " << c.nBudget;
}

class ContextReplayTest : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(ContextReplayTest, UndoAndRedoGiveBackEveryInteractionsState)
{
    xgm::DebugOutputCapture debug;  // keeps the manager's traces out of the log
    ContextReplay replay(GetParam().nSeed, GetParam().nBudget);
    for (int i = 0; i < 100; ++i) {
        replay.Interaction();
        ASSERT_FALSE(HasFailure()) << "interaction " << i;
        if (replay.Chance(20)) {
            replay.Undo();
            if (replay.Chance(40)) {
                replay.Undo();
            }
        } else if (replay.Chance(10)) {
            replay.Redo();
        }
        ASSERT_FALSE(HasFailure()) << "interaction " << i;
    }
    replay.UndoAllAndRedoAll();
    EXPECT_TRUE(replay.rig.pErrors->vReports.empty());
    // Every kind of step was taken.
    EXPECT_GE(replay.mStepCounts.size(), 17u) << "only " << replay.mStepCounts.size() << " kinds of steps";
    if (GetParam().nBudget > 0) {
        EXPECT_TRUE(replay.WasCropped()) << replay.rig.pHistory->GetTotalBytes() << " bytes kept";
        uint32_t nGuards = 0;
        for (uint32_t i = 1; i < replay.rig.pHistory->GetSize(); ++i) {
            nGuards += replay.rig.pHistory->GetEntry(i)->GetKind() == ControlAction ? 1 : 0;
        }
        EXPECT_GE(nGuards, 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ContextReplayTest,
                         ::testing::Values(ReplayCase{1, 0}, ReplayCase{2, 0}, ReplayCase{3, 0}, ReplayCase{4, 0},
                                           ReplayCase{5, 1024}, ReplayCase{6, 1024}));

}  // namespace
}  // namespace test
}  // namespace fc
