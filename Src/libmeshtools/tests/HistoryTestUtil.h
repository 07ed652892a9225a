#pragma once
// A small model that history nodes change, and fake tool manager and scene
// targets that apply tool and scene actions to it.
//
// The model is a map of integer cells plus the state of the active tool. A
// CellNode sets one cell from an old to a new value; a ToolStateNode switches
// the active tool (its activation or deactivation). The fakes log every node
// they apply, with its direction, and check that the history reports undo or
// redo while they apply it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryActionTargets.h"
#include "Core/HistoryNode.h"

namespace fc {
namespace test {

struct ActiveTool
{
    bool bActive = false;
    int32_t nType = 0;
    bool bTransient = false;

    bool operator==(const ActiveTool& o) const
    {
        return bActive == o.bActive && (!bActive || (nType == o.nType && bTransient == o.bTransient));
    }
};

// Cells that were never set read as 0.
struct Model
{
    std::map<int, int> mCells;
    ActiveTool tool;

    bool operator==(const Model& o) const { return SetCells() == o.SetCells() && tool == o.tool; }
    bool operator!=(const Model& o) const { return !(*this == o); }

    std::map<int, int> SetCells() const
    {
        std::map<int, int> m;
        for (const auto& cell : mCells) {
            if (cell.second != 0) {
                m.insert(cell);
            }
        }
        return m;
    }
};

/// Sets cell nCell from nOld to nNew.
class CellNode : public ToolHistoryNode
{
public:
    CellNode(std::string sName, int32_t nStateType, int nCell, int nOld, int nNew, uint64_t nBytes = 0)
        : m_sName(std::move(sName)), m_nStateType(nStateType), m_nCell(nCell), m_nOld(nOld), m_nNew(nNew),
          m_nBytes(nBytes)
    {
    }

    int32_t GetType() const override { return m_nStateType; }
    std::string Describe() const override { return m_sName; }
    uint64_t GetSizeBytes() const override { return m_nBytes; }
    void Apply(const std::shared_ptr<Tool>&, bool) override {}

    void ApplyTo(Model& model, bool bRedo) const { model.mCells[m_nCell] = bRedo ? m_nNew : m_nOld; }

private:
    std::string m_sName;
    int32_t m_nStateType;
    int m_nCell;
    int m_nOld;
    int m_nNew;
    uint64_t m_nBytes;
};

/// Switches the active tool from one state to another (application state).
class ToolStateNode : public HistoryNode
{
public:
    ToolStateNode(ActiveTool before, ActiveTool after) : m_Before(before), m_After(after) {}

    int32_t GetType() const override { return ApplicationState; }
    std::string Describe() const override { return m_After.bActive ? "[Tool activated]" : "[Tool deactivated]"; }

    void ApplyTo(Model& model, bool bRedo) const { model.tool = bRedo ? m_After : m_Before; }

private:
    ActiveTool m_Before;
    ActiveTool m_After;
};

/// One applied node: its description and direction.
struct Applied
{
    std::string sNode;
    bool bRedo;

    bool operator==(const Applied& o) const { return sNode == o.sNode && bRedo == o.bRedo; }
};

inline void ApplyModelNode(Model& model, const std::shared_ptr<HistoryNode>& pNode, bool bRedo)
{
    if (const auto pCell = std::dynamic_pointer_cast<CellNode>(pNode)) {
        pCell->ApplyTo(model, bRedo);
    } else if (const auto pTool = std::dynamic_pointer_cast<ToolStateNode>(pNode)) {
        pTool->ApplyTo(model, bRedo);
    }
}

/// Applies what it is handed to the shared model and logs it.
class FakeTarget : public IToolActionTarget, public ISceneActionTarget
{
public:
    explicit FakeTarget(Model& model) : m_Model(model) {}

    void SetHistory(const std::shared_ptr<ActionHistory>& pHistory) { m_pHistory = pHistory; }

    bool HasActiveTool() override { return m_Model.tool.bActive; }
    int32_t GetActiveToolType() override { return m_Model.tool.nType; }
    bool IsActiveToolTransient() override { return m_Model.tool.bTransient; }

    void UndoToolAction(const std::shared_ptr<HistoryNode>& pNode) override { Apply(pNode, false); }
    void RedoToolAction(const std::shared_ptr<HistoryNode>& pNode) override { Apply(pNode, true); }
    void UndoSceneAction(const std::shared_ptr<HistoryNode>& pNode) override { Apply(pNode, false); }
    void RedoSceneAction(const std::shared_ptr<HistoryNode>& pNode) override { Apply(pNode, true); }

    std::vector<Applied> vLog;
    int nAppliedOutsideUndoRedo = 0;

private:
    void Apply(const std::shared_ptr<HistoryNode>& pNode, bool bRedo)
    {
        const std::shared_ptr<ActionHistory> pHistory = m_pHistory.lock();
        if (!pHistory || !pHistory->IsInUndoRedo()) {
            ++nAppliedOutsideUndoRedo;
        }
        vLog.push_back({pNode->Describe(), bRedo});
        ApplyModelNode(m_Model, pNode, bRedo);
    }

    Model& m_Model;
    std::weak_ptr<ActionHistory> m_pHistory;
};

/// A model, its targets and a history over them.
struct HistoryRig
{
    HistoryRig()
        : pTarget(std::make_shared<FakeTarget>(model)),
          pHistory(std::make_shared<ActionHistory>(pTarget, pTarget))
    {
        pTarget->SetHistory(pHistory);
    }

    // Records a change as the scene or a tool would: applies it, then pushes it.
    void Do(int32_t nKind, const std::shared_ptr<HistoryNode>& pNode)
    {
        ApplyModelNode(model, pNode, true);
        pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(nKind, pNode));
    }
    void Scene(const std::string& sName, int nCell, int nValue, uint64_t nBytes = 0)
    {
        Do(SceneAction, std::make_shared<CellNode>(sName, ApplicationState, nCell, model.mCells[nCell], nValue, nBytes));
    }
    void ToolNode(const std::string& sName, int32_t nStateType, int nCell, int nValue, uint64_t nBytes = 0)
    {
        Do(ToolAction, std::make_shared<CellNode>(sName, nStateType, nCell, model.mCells[nCell], nValue, nBytes));
    }
    void Activate(int32_t nType, bool bTransient)
    {
        ActiveTool after;
        after.bActive = true;
        after.nType = nType;
        after.bTransient = bTransient;
        Do(ToolAction, std::make_shared<ToolStateNode>(model.tool, after));
    }
    void Deactivate() { Do(ToolAction, std::make_shared<ToolStateNode>(model.tool, ActiveTool())); }
    void Guard() { pHistory->PushInteractionGuard(); }

    // Sum of the sizes of the entries the history holds.
    uint64_t SumOfEntries() const
    {
        uint64_t nSum = 0;
        for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
            nSum += pHistory->GetEntry(i)->GetNode()->GetSizeBytes();
        }
        return nSum;
    }

    Model model;
    std::shared_ptr<FakeTarget> pTarget;
    std::shared_ptr<ActionHistory> pHistory;
};

}  // namespace test
}  // namespace fc
