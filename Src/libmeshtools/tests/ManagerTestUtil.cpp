// The fake tools, builders, error handler and rig of ManagerTestUtil.h,
// compiled once into fc_tool_test_kit.

#include "ManagerTestUtil.h"

namespace fc {
namespace test {

// Implements tools and builders whose behaviour follows a ToolSpec, and a rig that runs them in a
// real tools context. A builder hands its spec, the log and its settings to the tools it makes;
// the tools write to that log when the manager calls them, and the rig turns log, history and
// stack into short strings. The log belongs to the rig and is passed on as a plain pointer, so the
// rig must outlive its tools. Settings are shared between a builder and its tools, so they outlast
// a single tool.
FakeTool::FakeTool(const ToolSpec& spec, std::vector<std::string>* pLog, std::shared_ptr<TypeSettings> pSettings)
    : m_Spec(spec), m_pLog(pLog), m_pSettings(std::move(pSettings))
{
    // Getter and setter go through the shared settings rather than a member of the tool: a level
    // of 5 set on one tool is what the next tool from the same builder reads.
    GetParameterSet()->AddIntParameter(ToolIntParameter(
        "level", [this] { return m_pSettings->nLevel; }, [this](int n) { m_pSettings->nLevel = n; }));
}

// The call is logged before any failure, so a refused activation still shows up as an "A" entry. A
// throw takes precedence over a fatal error, and that over bActivateOK; in these cases the base
// class is not activated.
bool FakeTool::Activate()
{
    Log("A");
    if (m_Spec.bThrowOnActivate) {
        throw std::runtime_error("cannot activate");
    }
    if (m_Spec.nFatalOnActivate > 0) {
        ReportFatalError(m_Spec.nFatalOnActivate);
        return false;
    }
    return m_Spec.bActivateOK && Tool::Activate();
}

bool FakeTool::Deactivate()
{
    Log("D");
    return Tool::Deactivate();
}

void FakeTool::Update()
{
    Log("U");
    if (m_Spec.bThrowOnUpdate) {
        throw std::runtime_error("cannot update");
    }
    Tool::Update();
}

void FakeTool::Apply()
{
    Log("P");
    if (m_Spec.bThrowOnApply) {
        throw std::runtime_error("cannot apply");
    }
    // The hook is optional, and it runs after the log entry and the throw, so a test that makes
    // Apply throw does not reach it.
    if (m_OnApply) {
        m_OnApply();
    }
}

void FakeTool::Shutdown()
{
    Log("S");
    Tool::Shutdown();
}

void FakeTool::ApplyAsyncParameterChange(bool)
{
    // The guard is pushed only if EndValuesChange returns true; otherwise the call leaves no guard
    // behind.
    if (GetParameterSet()->EndValuesChange()) {
        PushInteractionGuard();
    }
}

void FakeTool::Log(const char* pWhat)
{
    if (m_pLog != nullptr) {
        m_pLog->push_back(pWhat + std::to_string(m_Spec.nType));
    }
}

bool FakeBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    // The summary is kept before the verdict, so a test can inspect it after a refusal too.
    m_LastSummary = summary;
    return m_CanBuild ? m_CanBuild(summary) : true;
}

void FakeBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                        const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Targets and count are recorded even when bMakesTool is off; pTool is then left as the caller
    // passed it.
    m_vLastTargets = vSelected;
    ++m_nBuilt;
    if (!m_bMakesTool) {
        return;
    }
    auto pNew = std::make_shared<FakeTool>(m_Spec, m_pLog, m_pSettings);
    pNew->SetToolManager(pManager);
    pNew->m_vTargets = vSelected;
    // The hook sees the finished tool before the caller gets it, which lets a test set m_OnApply
    // or m_bHasSelection ahead of activation.
    if (m_OnBuilt) {
        m_OnBuilt(*pNew);
    }
    pTool = pNew;
}

std::shared_ptr<MeshSO> FakeAreaTool::GetTargetSO()
{
    // Just the first target counts; without targets, or if the first is not a mesh object, the
    // result is null.
    return m_vTargets.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(m_vTargets.front());
}

void FakeAreaTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // Both sets start equal, but GetSelectedTriangles hands out m_Result by reference, so m_Given
    // still shows what was passed in after the result is edited.
    m_Given = sTriangles;
    m_Result = sTriangles;
}

void AreaToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                            const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    m_vLastTargets = vSelected;
    ++m_nBuilt;
    auto pNew = std::make_shared<FakeAreaTool>(m_Spec, m_pLog, m_pSettings);
    pNew->SetToolManager(pManager);
    pNew->m_vTargets = vSelected;
    // Shares ownership, so the tool stays readable after the manager has dropped it, until the
    // next build replaces it. This override consults neither m_bMakesTool nor m_OnBuilt.
    m_pLastTool = pNew;
    pTool = pNew;
}

void SelectionToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                 const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // CanBuild looks at the count alone, so a single object that is not a mesh can get here; pTool
    // is then left untouched.
    const auto pTarget = vSelected.size() == 1 ? std::dynamic_pointer_cast<MeshSO>(vSelected[0]) : nullptr;
    if (pTarget == nullptr) {
        return;
    }
    auto pNew = std::make_shared<FaceSelectionTool>();
    pNew->SetToolManager(pManager);
    pNew->SetTarget(pTarget);
    pTool = pNew;
}

int32_t FixedInitializer::OnBeforeActivate(const std::shared_ptr<Tool>&)
{
    ++m_nBeforeCalls;
    return m_nBefore;
}

int32_t FixedInitializer::OnAfterActivate(const std::shared_ptr<Tool>&)
{
    ++m_nAfterCalls;
    return m_nAfter;
}

void StartToolAction::Run(std::shared_ptr<Tool>& pNextTool, const std::shared_ptr<ToolManager>& pManager,
                          const std::vector<std::shared_ptr<Tool>>& vCompletedTools)
{
    // Replaces the initial -1, which therefore means that this instance has not run.
    m_nCompletedTools = static_cast<int>(vCompletedTools.size());
    pNextTool = pManager->ActivateTool(m_nToolType, {}, nullptr, nullptr, false);
}

std::shared_ptr<ToolSequenceAction> StartToolAction::Clone() const
{
    // The clone takes the tool type but not the count, so a run of the clone does not show in the
    // original.
    return std::make_shared<StartToolAction>(m_nToolType);
}

void RecordingErrorHandler::ReportFatalError(const std::shared_ptr<Tool>&, unsigned int nCode)
{
    vReports.push_back("fatal " + std::to_string(nCode));
}

bool RecordingErrorHandler::AskAbortOrContinue(const std::shared_ptr<Tool>&, unsigned int nCode)
{
    vReports.push_back("abort? " + std::to_string(nCode));
    return false;
}

void RecordingErrorHandler::ReportWarning(const std::shared_ptr<Tool>&, unsigned int nCode)
{
    vReports.push_back("warning " + std::to_string(nCode));
}

bool RecordingErrorHandler::AskYesNo(const char* pQuestion)
{
    vQuestions.push_back(pQuestion);
    return m_bAnswer;
}

void RecordingErrorHandler::ReportToolException(const std::shared_ptr<Tool>&, const char* pWhat)
{
    vReports.push_back(std::string("exception ") + pWhat);
}

ManagerRig::ManagerRig()
{
    pContext = std::make_shared<MeshToolsContext>();
    pContext->Initialize();
    pManager = pContext->GetToolManager();
    pHistory = pContext->GetActionHistory();
    pScene = pContext->GetScene();
    pErrors = std::make_shared<RecordingErrorHandler>();
    pManager->SetErrorHandler(pErrors);
    // The lambda holds the rig's address, as the builders hold that of vLog, so a rig must not be
    // copied or moved elsewhere while in use.
    pManager->m_StackChangedSignal.Connect([this] { ++nStackChanged; });
}

FakeBuilder& ManagerRig::Register(const ToolSpec& spec)
{
    auto pBuilder = std::make_shared<FakeBuilder>(spec, &vLog);
    pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(spec.nType));
    pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(spec.nType), pBuilder);
    // The map keeps the builder alive for the returned reference. Registering a type again
    // replaces its map entry, after which an earlier reference may dangle.
    mBuilders[spec.nType] = pBuilder;
    return *pBuilder;
}

void ManagerRig::RegisterStandardTools()
{
    ToolSpec offset;
    offset.nType = kOffsetTool;
    Register(offset);
    ToolSpec smooth;
    smooth.nType = kSmoothTool;
    Register(smooth);
    ToolSpec flip;
    flip.nType = kFlipTool;
    flip.bInteractive = false;
    Register(flip);
    ToolSpec brush;
    brush.nType = kBrushTool;
    brush.bTransient = true;
    Register(brush);
    ToolSpec selection;
    selection.nType = kSelectionTool;
    selection.nAccept = ToolActionStayActive;
    Register(selection);
}

std::shared_ptr<Tool> ManagerRig::Activate(int32_t nType, const ToolManager::ObjectList& vTargets,
                                           ToolInitializer* pInitializer,
                                           const std::shared_ptr<ToolSequenceAction>& pAction)
{
    return pManager->ActivateTool(static_cast<unsigned int>(nType), vTargets, pInitializer, pAction, false);
}

std::vector<std::string> ManagerRig::Entries() const
{
    std::vector<std::string> v;
    for (uint32_t k = 1; k < pHistory->GetSize(); ++k) {
        v.push_back(ShortEntry(pHistory->GetEntry(k)->GetNode()->Describe()));
    }
    return v;
}

std::vector<std::string> ManagerRig::EntriesInEffect() const
{
    std::vector<std::string> v;
    // The position is itself an index in effect, hence the <=: at position 2 of a history of 5
    // entries, entries 1 and 2 are returned.
    for (uint32_t k = 1; k <= pHistory->GetPosition(); ++k) {
        v.push_back(ShortEntry(pHistory->GetEntry(k)->GetNode()->Describe()));
    }
    return v;
}

std::string ManagerRig::Stack() const
{
    ToolManager::ToolList vTools;
    pManager->GetToolStack(vTools, false);
    std::string s;
    // The manager's list runs from the top down and is read backwards. Types 7 and 9, with 9 on
    // top and active, give "7 9*".
    for (auto it = vTools.rbegin(); it != vTools.rend(); ++it) {
        if (!s.empty()) {
            s += ' ';
        }
        s += std::to_string((*it)->GetType());
        if ((*it)->IsActive()) {
            s += '*';
        }
    }
    return s;
}

std::string ManagerRig::TakeLog()
{
    std::string s;
    for (const std::string& sCall : vLog) {
        s += (s.empty() ? "" : " ") + sCall;
    }
    // Emptying the log makes the next call return just what happened since this one.
    vLog.clear();
    return s;
}

std::string ShortEntry(const std::string& sText)
{
    const std::pair<const char*, const char*> prefixes[] = {
        {"[ToolManager - Stack Changed - Pushed ", "push "},
        {"[ToolManager - Stack Changed - Popped ", "pop "},
        {"[ToolManager - Activation Changed - Activated ", "on "},
        {"[ToolManager - Activation Changed - Deactivated ", "off "},
        {"[ToolManager - ToolSequenceAction Change - Pushed ", "seq+ "},
        {"[ToolManager - ToolSequenceAction Change - Popped ", "seq- "},
    };
    for (const auto& prefix : prefixes) {
        const std::string sPrefix = prefix.first;
        // A text shorter than the prefix compares unequal. No prefix contains the closing bracket,
        // so a match that ends in one is longer than its prefix and the length below cannot wrap
        // around: "[ToolManager - Stack Changed - Popped X]" becomes "pop X".
        if (sText.compare(0, sPrefix.size(), sPrefix) == 0 && !sText.empty() && sText.back() == ']') {
            return prefix.second + sText.substr(sPrefix.size(), sText.size() - sPrefix.size() - 1);
        }
    }
    if (sText == "[ToolManager - Transient Tool Activated]") {
        return "transient";
    }
    if (sText == "[InteractionGuard]") {
        return "guard";
    }
    return sText;
}

}  // namespace test
}  // namespace fc
