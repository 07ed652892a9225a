#pragma once
// A tool with one parameter of each kind, and a tool manager whose history
// hands tool actions back to that tool the way the real manager does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryActionTargets.h"
#include "Core/HistoryNode.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {
namespace test {

/// The values a ParameterTool edits, as plain fields.
struct ToolSettings
{
    float fRadius = 1.5f;
    int nCount = 4;
    bool bEnabled = true;
    Wm4::Vector3f vAxis{0.0f, 0.0f, 1.0f};
    Wm4::Matrix3f mShape{2.0f, 3.0f, 4.0f};
    xgm::Frame3f frame{Wm4::Vector3f(1.0f, 2.0f, 3.0f)};
};

/// A tool with the parameters "radius" (float), "count" (int), "enabled"
/// (boolean), "axis" (vector), "shape" (matrix) and "frame", added in that
/// order. Every setter call is logged by name. With m_bSettersOpenEdits the
/// setters of radius and count open a parameter edit first, as the setters a
/// tool's panel calls do.
class ParameterTool : public Tool
{
public:
    ParameterTool()
    {
        ToolParameterSet& set = *GetParameterSet();
        set.AddFloatParameter(ToolFloatParameter(
            "radius", [this] { return m_Settings.fRadius; },
            [this](float f) {
                Log("radius");
                OpenEdit();
                m_Settings.fRadius = f;
            }));
        set.AddIntParameter(ToolIntParameter(
            "count", [this] { return m_Settings.nCount; },
            [this](int n) {
                Log("count");
                OpenEdit();
                m_Settings.nCount = n;
            }));
        set.AddBooleanParameter(ToolBooleanParameter(
            "enabled", [this] { return m_Settings.bEnabled; },
            [this](bool b) {
                Log("enabled");
                m_Settings.bEnabled = b;
            }));
        set.AddVector3fParameter(ToolVector3fParameter(
            "axis", [this] { return m_Settings.vAxis; },
            [this](const Wm4::Vector3f& v) {
                Log("axis");
                m_Settings.vAxis = v;
            }));
        set.AddMatrix3fParameter(ToolMatrix3fParameter(
            "shape", [this] { return m_Settings.mShape; },
            [this](const Wm4::Matrix3f& m) {
                Log("shape");
                m_Settings.mShape = m;
            }));
        set.AddFrame3fParameter(ToolFrame3fParameter(
            "frame", [this] { return m_Settings.frame; },
            [this](const xgm::Frame3f& f) {
                Log("frame");
                m_Settings.frame = f;
            }));
    }

    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }

    /// The typical commit of an asynchronous change: end the values change
    /// and close the step with a guard when it made a node.
    void ApplyAsyncParameterChange(bool bApply) override
    {
        m_vAsyncApplied.push_back(bApply);
        if (GetParameterSet()->EndValuesChange()) {
            PushInteractionGuard();
        }
    }

    void Log(const char* pName) { m_vSetterCalls.push_back(pName); }
    void OpenEdit()
    {
        if (m_bSettersOpenEdits) {
            BeginParameterEdit();
        }
    }

    ToolSettings m_Settings;
    bool m_bSettersOpenEdits = false;
    std::vector<std::string> m_vSetterCalls;
    std::vector<bool> m_vAsyncApplied;
};

/// The tool manager as the history sees it: one active tool to which tool
/// actions are handed back.
class SingleToolTarget : public IToolActionTarget
{
public:
    bool HasActiveTool() override { return m_pTool.lock() != nullptr; }
    int32_t GetActiveToolType() override { return 0; }
    bool IsActiveToolTransient() override { return false; }
    void UndoToolAction(const std::shared_ptr<HistoryNode>& pNode) override { Apply(pNode, false); }
    void RedoToolAction(const std::shared_ptr<HistoryNode>& pNode) override { Apply(pNode, true); }

    std::weak_ptr<Tool> m_pTool;

private:
    void Apply(const std::shared_ptr<HistoryNode>& pNode, bool bRedo)
    {
        if (std::shared_ptr<Tool> pTool = m_pTool.lock()) {
            pTool->ApplyStateChange(std::dynamic_pointer_cast<ToolHistoryNode>(pNode), bRedo);
        }
    }
};

/// A tool manager with a history, and a tool handed to it whose history
/// signal pushes every node as a tool action, as the manager does.
template <class ToolClass = ParameterTool>
struct ToolInHistory
{
    ToolInHistory()
        : pTarget(std::make_shared<SingleToolTarget>()),
          pHistory(std::make_shared<ActionHistory>(pTarget, std::weak_ptr<ISceneActionTarget>())),
          pManager(std::make_shared<ToolManager>()), pTool(std::make_shared<ToolClass>())
    {
        pManager->SetActionHistory(pHistory);
        pTarget->m_pTool = pTool;
        pTool->SetToolManager(pManager);
        ActionHistory* pHistoryRaw = pHistory.get();
        pTool->m_HistorySignal.Connect([pHistoryRaw](std::shared_ptr<ToolHistoryNode> pNode) {
            pHistoryRaw->PushActionNode(std::make_shared<ActionHistoryNode>(ToolAction, pNode));
        });
    }

    /// The descriptions of the entries after entry 0.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> v;
        for (uint32_t k = 1; k < pHistory->GetSize(); ++k) {
            v.push_back(pHistory->GetEntry(k)->GetNode()->Describe());
        }
        return v;
    }

    std::shared_ptr<SingleToolTarget> pTarget;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<ToolClass> pTool;
};

}  // namespace test
}  // namespace fc
