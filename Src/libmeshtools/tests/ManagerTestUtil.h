#pragma once
// A tools context with fake tools and builders: tools whose kind, action
// codes and failures a test sets, that log every call the manager makes, and
// a short form of the history and of the stack to compare against.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/ISelection.h"
#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolErrorHandler.h"
#include "Core/ToolInitializer.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolSequenceAction.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/IMutex.h"

namespace fc {
namespace test {

// Tool types the fakes take.
const int32_t kSelectionTool = ToolTypeId::FaceSelection;
const int32_t kOffsetTool = ToolTypeId::Offset;
const int32_t kFlipTool = ToolTypeId::FlipNormals;  // one-shot
const int32_t kSmoothTool = ToolTypeId::Smooth;
const int32_t kBrushTool = ToolTypeId::Brush;  // transient

/// What a fake tool is and does.
struct ToolSpec
{
    int32_t nType = kOffsetTool;
    bool bTransient = false;
    bool bInteractive = true;
    int nAccept = ToolActionApply;
    int nCancel = ToolActionClose;
    bool bActivateOK = true;
    bool bThrowOnActivate = false;
    bool bThrowOnUpdate = false;
    bool bThrowOnApply = false;
    /// Above 0: Activate reports this fatal error code itself, and fails.
    unsigned int nFatalOnActivate = 0;
};

/// Settings a tool type keeps across its tools, as a tool's settings section does.
struct TypeSettings
{
    int nLevel = 0;
};

/// Logs "A20" (activate), "D20" (deactivate), "U20" (update), "P20" (apply)
/// and "S20" (shut down). Has the int parameter "level", kept in the
/// settings of its type, and commits asynchronous changes as a typical tool.
class FakeTool : public Tool, public ISelection
{
public:
    FakeTool(const ToolSpec& spec, std::vector<std::string>* pLog, std::shared_ptr<TypeSettings> pSettings);

    int GetType() const override { return m_Spec.nType; }
    bool IsTransient() const override { return m_Spec.bTransient; }
    bool IsInteractive() const override { return m_Spec.bInteractive; }
    int GetAcceptAction() override { return m_Spec.nAccept; }
    int GetCancelAction() override { return m_Spec.nCancel; }

    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void Apply() override;
    void Shutdown() override;
    void ApplyAsyncParameterChange(bool) override;
    bool HasSelection() override { return m_bHasSelection; }

    bool m_bHasSelection = false;
    std::function<void()> m_OnApply;
    /// The objects the builder made the tool for.
    std::vector<std::shared_ptr<SceneObject>> m_vTargets;

private:
    void Log(const char* pWhat);

    ToolSpec m_Spec;
    std::vector<std::string>* m_pLog;
    std::shared_ptr<TypeSettings> m_pSettings;
};

/// Builds FakeTools of one spec; CanBuild answers what m_CanBuild says (yes
/// by default) and keeps the summary it judged.
class FakeBuilder : public ToolBuilder
{
public:
    FakeBuilder(const ToolSpec& spec, std::vector<std::string>* pLog)
        : m_Spec(spec), m_pLog(pLog), m_pSettings(std::make_shared<TypeSettings>())
    {
    }

    bool UsesAcceptCancel() override { return m_bUsesAcceptCancel; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

    ToolSpec m_Spec;
    std::vector<std::string>* m_pLog;
    std::shared_ptr<TypeSettings> m_pSettings;
    std::function<bool(const ToolSelectionSummary&)> m_CanBuild;
    std::function<void(FakeTool&)> m_OnBuilt;
    bool m_bUsesAcceptCancel = true;
    bool m_bMakesTool = true;
    int m_nBuilt = 0;
    ToolSelectionSummary m_LastSummary;
    std::vector<std::shared_ptr<SceneObject>> m_vLastTargets;
};

/// An area tool that keeps the triangles it was handed and reports m_Result
/// as its resulting area.
class FakeAreaTool : public FakeTool, public ISelectedAreaManipulationTool
{
public:
    using FakeTool::FakeTool;
    std::shared_ptr<MeshSO> GetTargetSO() override;
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override { return m_Result; }

    std::set<int> m_Given;
    std::set<int> m_Result;
};

/// Builds FakeAreaTools of one spec; keeps the last one.
class AreaToolBuilder : public FakeBuilder
{
public:
    using FakeBuilder::FakeBuilder;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

    std::shared_ptr<FakeAreaTool> m_pLastTool;
};

/// Builds the face-selection tool on one mesh object, as the real builder
/// would: exactly one object, which must be a mesh.
class SelectionToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override { return summary.selectedCount == 1; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

/// Answers both hooks with fixed codes and counts the calls.
class FixedInitializer : public ToolInitializer
{
public:
    FixedInitializer(int32_t nBefore, int32_t nAfter) : m_nBefore(nBefore), m_nAfter(nAfter) {}
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>&) override;
    int32_t OnAfterActivate(const std::shared_ptr<Tool>&) override;
    int32_t m_nBefore;
    int32_t m_nAfter;
    int m_nBeforeCalls = 0;
    int m_nAfterCalls = 0;
};

/// Starts the tool of a type through the manager when run.
class StartToolAction : public ToolSequenceAction
{
public:
    explicit StartToolAction(unsigned int nToolType) : m_nToolType(nToolType) {}
    std::string GetName() const override { return "StartTool"; }
    void Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
             const std::vector<std::shared_ptr<Tool>>& vCompletedTools) override;
    std::shared_ptr<ToolSequenceAction> Clone() const override;
    unsigned int m_nToolType;
    int m_nCompletedTools = -1;
};

/// Keeps every report; answers yes/no questions with m_bAnswer.
class RecordingErrorHandler : public ToolErrorHandler
{
public:
    void ReportFatalError(const std::shared_ptr<Tool>&, unsigned int nCode) override;
    bool AskAbortOrContinue(const std::shared_ptr<Tool>&, unsigned int nCode) override;
    void ReportWarning(const std::shared_ptr<Tool>&, unsigned int nCode) override;
    bool AskYesNo(const char* pQuestion) override;
    void ReportToolException(const std::shared_ptr<Tool>&, const char* pWhat) override;

    std::vector<std::string> vReports;
    std::vector<std::string> vQuestions;
    bool m_bAnswer = true;
};

/// The short form of a history entry: "push OFFSET_TOOL", "pop ...", "on ...",
/// "off ...", "transient", "seq+ Name", "seq- Name", "guard"; anything else as
/// it describes itself.
std::string ShortEntry(const std::string& sText);

/// A context whose tool manager has FakeBuilders registered, with a log of
/// every tool call.
struct ManagerRig
{
    ManagerRig();

    /// Reserves the described tool's type and registers a builder for it.
    FakeBuilder& Register(const ToolSpec& spec);
    /// Registers the standard fakes: offset and smooth (interactive), flip
    /// (one-shot), brush (transient) and face selection (accept stays).
    void RegisterStandardTools();

    std::shared_ptr<Tool> Activate(int32_t nType, const ToolManager::ObjectList& vTargets = {},
                                   ToolInitializer* pInitializer = nullptr,
                                   const std::shared_ptr<ToolSequenceAction>& pAction = nullptr);

    /// The history's entries after the first, in short form.
    std::vector<std::string> Entries() const;
    /// The entries in effect (up to the position), in short form.
    std::vector<std::string> EntriesInEffect() const;
    /// The stack bottom first: type ids, "*" after an active tool.
    std::string Stack() const;
    std::string TakeLog();

    std::shared_ptr<MeshToolsContext> pContext;
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<ActionHistory> pHistory;
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<RecordingErrorHandler> pErrors;
    std::map<int32_t, std::shared_ptr<FakeBuilder>> mBuilders;
    std::vector<std::string> vLog;
    int nStackChanged = 0;
};

/// A context mutex that counts its calls.
class CountingMutex : public xgm::IMutex
{
public:
    void Lock() override { ++nLocks; }
    void Unlock() override { ++nUnlocks; }
    int nLocks = 0;
    int nUnlocks = 0;
};

}  // namespace test
}  // namespace fc
