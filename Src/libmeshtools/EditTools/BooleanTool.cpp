/*
 * Runs a mesh boolean on two objects, writes the result into the first (A) and removes the second
 * (B) from the scene. SetTargets must come before Activate, which gives both surfaces to the
 * operator and plans the material ids. PreRenderUpdate then computes the preview whenever the
 * operator is outdated. GetAcceptAction completes that preview and stores the result in
 * m_pChangeSet, which Apply later writes to the scene. The operator's last result steers the whole
 * path: whether to compute, to stay open, or to explain a failure.
 */
#include "EditTools/BooleanTool.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Brushes/AppendSurface.h"
#include "Core/ToolShell.h"
#include "EditTools/PivotLinks.h"
#include "Operators/MeshBoolean.h"
#include "SceneGraph/MeshSO.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"

namespace fc {

namespace {

// Used both to register the group and to announce changes to it, so the two agree.
const char* const kGroup = IBoolean::GetParameterGroupName();

// The robust-mode offset, 0.01 millimetres.
constexpr float kDefaultRobustDeltaMillimeters = 0.01f;

// Lower limit for the count and depth settings: -3 becomes 0, and 4 stays 4.
int NonNegative(int n) { return n < 0 ? 0 : n; }

}  // namespace

BooleanTool::BooleanTool() : BooleanTool(std::make_unique<xgm::MeshBoolean>()) {}

// The tool owns the operator it is given. The default constructor delegates here, so the
// parameters are registered on either path.
BooleanTool::BooleanTool(std::unique_ptr<xgm::MeshBoolean> pOperator) : m_pBoolean(std::move(pOperator))
{
    RegisterParameters();
}

// Shutdown normally has released the objects already; the flag in ReleaseTargets turns this second
// call into a no-op.
BooleanTool::~BooleanTool() { ReleaseTargets(); }

void BooleanTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    // The operation type is the one setting without a field in the tool: getter and setter go
    // straight to the operator. The others are kept here and passed on.
    set.AddIntParameter(ToolIntParameter(
        IBoolean::kOperationType, [this] { return GetOperationType(); }, [this](int n) { SetOperationType(n); }));
    set.AddIntParameter(ToolIntParameter(
        IBoolean::kSolutionType, [this] { return GetSolutionType(); }, [this](int n) { SetSolutionType(n); }));
    set.AddIntParameter(ToolIntParameter(
        IBoolean::kMaxRefineDepth, [this] { return GetMaxRefineDepth(); }, [this](int n) { SetMaxRefineDepth(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IBoolean::kPreserveGroupBoundaryEdges, [this] { return GetPreserveGroupBoundaryEdges(); },
        [this](bool b) { SetPreserveGroupBoundaryEdges(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IBoolean::kPostReduce, [this] { return GetPostReduce(); }, [this](bool b) { SetPostReduce(b); }));
    set.AddIntParameter(ToolIntParameter(
        IBoolean::kPreviewIterations, [this] { return GetPreviewIterations(); },
        [this](int n) { SetPreviewIterations(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IBoolean::kTargetLengthScale, [this] { return GetTargetLengthScale(); },
        [this](float f) { SetTargetLengthScale(f); }));
    set.AddIntParameter(ToolIntParameter(
        IBoolean::kMergeRings, [this] { return GetMergeRings(); }, [this](int n) { SetMergeRings(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IBoolean::kUseIntersectionCurves, [this] { return GetUseIntersectionCurves(); },
        [this](bool b) { SetUseIntersectionCurves(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IBoolean::kRobustMode, [this] { return GetRobustMode(); }, [this](bool b) { SetRobustMode(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        IBoolean::kRobustModeDelta, [this] { return GetRobustModeDelta(); },
        [this](float f) { SetRobustModeDelta(f); }));
    ToolShell::AddGroup(
        *this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

int BooleanTool::GetType() const { return TypeID; }

std::string BooleanTool::GetTypeName() const { return "Boolean"; }

bool BooleanTool::Activate()
{
    Tool::Activate();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr) {
        // The operator receives a bare pointer, so the member has to hold the job manager for as
        // long as the operator may use it.
        m_pJobManager = pManager->GetJobManager();
        m_pBoolean->m_pJobManager = m_pJobManager.get();
    }
    m_pBoolean->SetFastPreview(true);
    m_pBoolean->SetTrackChanges(true);
    m_pBoolean->SetConstrainBoundaries(true);
    // Called here and not in the constructor because the robust offset is converted with the
    // manager's units, and the manager is looked up on activation.
    SetDefaults();
    // The surfaces are handed over as a pair; with one object missing the operator gets neither.
    if (m_pObjectA != nullptr && m_pObjectB != nullptr) {
        m_pBoolean->SetSurfaceA(m_pObjectA->GetSurface());
        m_pBoolean->SetSurfaceB(m_pObjectB->GetSurface());
    }

    // B's materials will join A's set: their ids are settled now, so that the
    // result's triangles from B can refer to them.
    m_materialMap.clear();
    // Null when B is missing, has no surface or has no materials. The map then stays empty and the
    // result carries no translated ids.
    const std::shared_ptr<xgm::MaterialSet> pMaterialsB =
        m_pObjectB != nullptr && m_pObjectB->GetSurface() != nullptr ? m_pObjectB->GetSurface()->GetMaterialSet()
                                                                      : nullptr;
    if (pMaterialsB != nullptr && m_pObjectA != nullptr && m_pObjectA->GetSurface() != nullptr) {
        // Planned against an empty set when A has none: A's set is made (and
        // recorded) only when the result is applied.
        const std::shared_ptr<xgm::MaterialSet> pMaterialsA = m_pObjectA->GetSurface()->GetMaterialSet();
        const xgm::MaterialSet noMaterials;
        xgm::MaterialSet::IDMap plan;
        (pMaterialsA != nullptr ? *pMaterialsA : noMaterials).PlanMergeIds(*pMaterialsB, true, plan);
        // Kept until Apply, which merges the materials for real and checks that the ids come out
        // as planned here.
        m_materialMap.insert(plan.begin(), plan.end());
    }

    NotifyParametersChanged();
    // The snapshot follows the defaults, so a later edit is measured against them and setting the
    // defaults does not itself count as an edit.
    ToolShell::BeginActivationSnapshot(*this);
    PushActivationChange(true);
    return true;
}

bool BooleanTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void BooleanTool::Update()
{
    // An open edit is closed before the base update, so it becomes its own undo step.
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void BooleanTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    // Runs before every drawn frame, yet costs little: Compute returns at once unless the operator
    // is outdated.
    if (m_pBoolean != nullptr) {
        Compute(true);
    }
}

void BooleanTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

void BooleanTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTargets();
}

int BooleanTool::GetAcceptAction()
{
    // Open parameter edits are settled before the result is computed, so their undo step precedes
    // the boolean's.
    FlushAsyncParameterChange(true);
    m_pChangeSet = std::make_shared<xgm::MeshChangeSet>();
    auto pChange = std::make_shared<xgm::MeshChange>();
    fcASSERT(m_pBoolean);
    // Compute sets this flag when the user stops a preview. The operator is then no longer
    // outdated, so drawing does not start it again; asking for the fast preview anew makes the
    // Validate below compute it.
    if (m_bPreviewStopped) {
        // The preview the user stopped is computed in full now that the
        // result is asked for.
        m_bPreviewStopped = false;
        m_pBoolean->SetFastPreview(true);
    }
    // Accept may come before any preview was drawn: the preview is computed
    // first when it is out of date, then completed. The result is welded,
    // checked and taken as one change inside the same run (on a dense mesh
    // that is most of Accept's time), so that the progress window keeps
    // drawing and its Cancel and Escape are heard until the very end.
    m_pBoolean->m_MaterialMap.clear();
    // Rebuilt from the plan on every Accept, after the clear above, so a repeated Accept does not
    // inherit entries. The operator uses it to give B's triangles their ids in A's set.
    for (const auto& entry : m_materialMap) {
        m_pBoolean->m_MaterialMap[static_cast<uint32_t>(entry.first)] = static_cast<uint32_t>(entry.second);
    }
    xgm::MeshBoolean* pBoolean = m_pBoolean.get();
    // The three flags are captured by reference and read after ComputeWithProgress returns; they
    // tell apart a cancel, a failed preview and a result that could not be taken. The change is
    // captured by its shared pointer.
    bool bUserCancelled = false;
    bool bPreviewUsed = false;
    bool bChangeTaken = false;
    const bool bCompleted = ToolShell::ComputeWithProgress(
        *this, [pBoolean, pChange, &bUserCancelled, &bPreviewUsed, &bChangeTaken](xgm::ProgressMonitor* pMonitor) {
            const bool bPreview = pBoolean->Validate(pMonitor);
            bPreviewUsed = bPreview;
            // Completion is tried only on a valid preview; otherwise the run ends as not done and
            // no change is taken.
            bool bDone = bPreview && pBoolean->Validate_CompleteFastPreview(pMonitor);
            if (bDone && (pMonitor == nullptr || !pMonitor->IsCancelled())) {
                if (pMonitor != nullptr) {
                    pMonitor->SetProgress(0, 1, std::string("Checking the result..."));
                }
                // This may fail although the steps before it succeeded. The lambda then still
                // returns true, and the missing bChangeTaken sends Accept to the failure branch
                // below.
                bChangeTaken = pBoolean->ComputeResultChange(*pChange, pMonitor);
            }
            // A Cancel that comes while the result is completed, reduced,
            // welded or checked stops the step where it is and the accept:
            // the result is not applied.
            bUserCancelled = pMonitor != nullptr && pMonitor->IsCancelled();
            return bDone && !bUserCancelled;
        });
    if (!bCompleted && (bUserCancelled || m_pBoolean->GetLastResult() == xgm::MeshBoolean::Cancelled)) {
        // The user stopped the computation: nothing is written, nothing is
        // reported, and the tool stays open with its panel. Completing the
        // preview works on the preview's meshes, so once it had begun the
        // preview is made again, and the next Accept starts from it; a
        // preview cancelled before it was made (the operator left Cancelled)
        // is made again too, or the next Accept would find it cancelled and
        // do nothing.
        if ((bUserCancelled && bPreviewUsed) || m_pBoolean->GetLastResult() == xgm::MeshBoolean::Cancelled) {
            m_pBoolean->SetFastPreview(true);
        }
        m_pChangeSet.reset();
        return ToolActionStayActive;
    }
    // Both are needed: the run finished without a cancel, and the change was really filled. Apply
    // finds the change set only on this path.
    if (bCompleted && bChangeTaken) {
        m_pChangeSet->AddChange(pChange);
        return ToolActionApply;
    }
    // Dropping the set makes Apply a no-op. Code 100 leads GetFailureMessage to the text that
    // GetFailureText builds from the operator's state, so the operator must not be touched before
    // it is reported.
    m_pChangeSet.reset();
    ReportFatalError(100);
    return ToolActionCancelAll;
}

Tool::FailureMessage BooleanTool::GetFailureMessage(unsigned int nErrorCode) const
{
    // The fatal error and the preview warning share one text; any other code gets an empty
    // message.
    if (nErrorCode != 100 && nErrorCode != PreviewFailedWarning) {
        return FailureMessage();
    }
    return {"Boolean", GetFailureText()};
}

std::string BooleanTool::GetFailureText() const
{
    // Only a failed computation has a reason. Outdated, cancelled and successful states give an
    // empty string, which callers take as nothing to say.
    if (m_pBoolean == nullptr || m_pBoolean->GetLastResult() != xgm::MeshBoolean::Failed) {
        return std::string();
    }
    // From here the first matching condition wins. The relations between the inputs, such as
    // coinciding, touching or nested, come first, because each explains the failure by itself,
    // without refinement levels.
    if (m_pBoolean->GetInputsCoincide()) {
        return "The objects coincide: subtracting one from the other leaves nothing. Nothing was changed.";
    }
    if (m_pBoolean->GetInputsOnlyTouch()) {
        // Touching objects fail for a different reason in each operation; the default covers the
        // union.
        switch (m_pBoolean->GetOperationType()) {
        case xgm::MeshBoolean::Intersection:
            return "The objects only touch: their intersection is empty. Nothing was changed.";
        case xgm::MeshBoolean::Difference:
            return "The objects only touch: there is nothing to subtract. Nothing was changed.";
        default:
            return "The objects only touch and could not be joined. Nothing was changed.";
        }
    }
    if (m_pBoolean->GetOverlapTooThin()) {
        return "The objects overlap too thinly to be joined. Nothing was changed.";
    }
    if (m_pBoolean->GetInputsNested()) {
        return "One object lies inside the other without touching it, so there is no seam to join them along. "
               "Nothing was changed.";
    }
    if (m_pBoolean->GetInputsApart()) {
        return "The objects do not touch, so there is no seam to join them along. Nothing was changed.";
    }
    // Joins tried and refused at every level: the last level's reason, as
    // the operator recorded it, in a sentence of its own.
    const char* pWhy = nullptr;
    // Again the first match decides: with faces in one plane and an unsound result both recorded,
    // the plane is named as the more specific cause.
    if (m_pBoolean->GetFacesInOnePlane()) {
        pWhy = "The objects have faces lying on each other in one plane, and their surfaces could not be joined "
               "soundly there at any refinement level.";
    } else if (m_pBoolean->GetResultUnsound()) {
        pWhy = "The boolean of these objects did not come out as a sound solid at any refinement level.";
    } else if (m_pBoolean->GetJoinFailed()) {
        pWhy = "The objects' surfaces could not be joined where they meet at any refinement level.";
    }
    // Refining finer than the budget allows: at the first level, or at a
    // finer one after the levels before it were refused.
    const bool bBudget = m_pBoolean->GetRefineBudgetExceeded();
    // No join was refused, so the budget alone can explain the failure. With neither, the empty
    // string keeps ReportPreviewFailure from warning.
    if (pWhy == nullptr) {
        return bBudget ? "Joining the objects would take refining their surfaces where they meet into more triangles "
                         "than the boolean allows. Nothing was changed."
                       : std::string();
    }
    // What ended the levels and the joins again, after the finest level
    // refined: a finer level past the level budget, joining again past what
    // one result may refine, or both.
    const bool bComputationBudget = m_pBoolean->GetComputationBudgetExceeded();
    std::string sStop;
    if (bBudget || bComputationBudget) {
        // With level 2 and only the first budget exceeded this reads " It stopped after refinement
        // level 2: a finer level would have taken more triangles than the boolean allows."; with
        // both exceeded, ", and " joins the two halves.
        sStop = " It stopped after refinement level " + std::to_string(m_pBoolean->GetFinestLevelRefined()) + ": ";
        if (bBudget) {
            sStop += "a finer level would have taken more triangles than the boolean allows";
        }
        if (bBudget && bComputationBudget) {
            sStop += ", and ";
        }
        if (bComputationBudget) {
            sStop += "trying again would have refined more triangles than the boolean allows for one result";
        }
        sStop += ".";
    }
    // The two middle parts are either empty or start with a space and end with a full stop, so the
    // sentences join correctly whichever are present.
    return pWhy + LastRefusalSentence(m_pBoolean->GetRefusedJoins()) + sStop + " Nothing was changed.";
}

std::string BooleanTool::LastRefusalSentence(const std::vector<std::string>& vRefused)
{
    // No recorded refusal adds no sentence; the caller's text still reads whole without it.
    if (vRefused.empty()) {
        return std::string();
    }
    // "level N[, how it was joined again]: why"
    const std::string& sRecord = vRefused.back();
    // The first ": " separates the level from the reason, and the + 2 skips those two characters:
    // "level 2: the merge failed" leaves "the merge failed". A record without the separator is
    // searched as a whole.
    const size_t nColon = sRecord.find(": ");
    const std::string sWhy = nColon == std::string::npos ? sRecord : sRecord.substr(nColon + 2);
    // Plain, case-sensitive search. The phrases below must match the operator's wording exactly;
    // if a phrase changes there, its sentence silently disappears here.
    auto has = [&sWhy](const char* pWords) { return sWhy.find(pWords) != std::string::npos; };
    std::string sSentence;
    // The order matters when a reason contains several phrases: the rim is tested before the
    // general open edges, so the more precise sentence is chosen.
    if (has("off the open object's rim")) {
        sSentence = "the closed object would have been left open along the seam";
    } else if (has("open edges")) {
        sSentence = "the joined surface was left open";
    } else if (has("non-manifold")) {
        sSentence = "the joined surface was pinched, with edges shared by more than two faces";
    } else if (has("twin triangles")) {
        sSentence = "the joined surface held doubled faces";
    } else if (has("a triangle of no area")) {
        sSentence = "the joined surface held a triangle of no area";
    } else if (has("crosses itself")) {
        sSentence = "the joined surface crossed itself";
    } else if (has("a volume the operation cannot give")) {
        sSentence = "its volume was one the operation cannot give";
    } else if (has("off the kept surfaces' volume")) {
        // "0.73 % off the kept surfaces' volume"
        sSentence = "its volume came out " + sWhy.substr(0, sWhy.find(" off")) +
                    " off what the objects' kept parts enclose";
    } else if (has("strays from the inputs")) {
        sSentence = "its surface strayed from the objects' surfaces";
    } else if (has("where the operation keeps nothing")) {
        sSentence = "part of it lay where the operation keeps nothing";
    } else if (has("the preview's volume")) {
        sSentence = "the join dropped a part of an object or turned one inside out";
    } else if (has("unpaired") || has("not paired")) {
        sSentence = "the edges cut around the seam on the two objects could not be paired up";
    } else if (has("the cut failed")) {
        sSentence = "the objects could not be cut along the seam";
    } else if (has("the merge failed")) {
        sSentence = "the cut edges could not be merged into one surface";
    } else {
        // An unknown reason is left out instead of being shown in the operator's internal wording.
        return std::string();
    }
    // The leading space lets the caller append this directly to its first sentence.
    return " At the last level tried, " + sSentence + ".";
}

int BooleanTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void BooleanTool::ApplyAsyncParameterChange(bool)
{
    // The flag is ignored: a changed value is committed whatever the caller passes.
    CommitParameterEdit();
}

void BooleanTool::Apply()
{
    // m_pChangeSet is filled only by a successful GetAcceptAction, so without one nothing in the
    // scene is touched. The four steps below depend on their order: materials before the triangles
    // that refer to them, and pivots while B is still in the scene.
    if (m_pObjectA == nullptr || m_pObjectB == nullptr || m_pChangeSet == nullptr) {
        return;
    }
    const std::shared_ptr<xgm::GSurface> pSurfaceA = m_pObjectA->GetSurface();
    const std::shared_ptr<xgm::GSurface> pSurfaceB = m_pObjectB->GetSurface();

    // 1. B's materials join A's set under the planned ids, as a recorded
    //    change of A so that undo takes them out again.
    const std::shared_ptr<xgm::MaterialSet> pMaterialsB = pSurfaceB != nullptr ? pSurfaceB->GetMaterialSet() : nullptr;
    if (pMaterialsB != nullptr && pSurfaceA != nullptr) {
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        xgm::MaterialSet::IDMap materialMap;
        // Opens the bracket that EndExternalSurfaceChange closes; both the creation of A's set and
        // the added materials must fall between the two.
        m_pObjectA->BeginExternalChange();
        // Returns A's material set and, when A has none, makes one and records that in pChange. It
        // precedes the additions, so the recorded change holds the set before its new materials.
        const std::shared_ptr<xgm::MaterialSet> pMaterialsA = GetMaterialSetRecorded(*pSurfaceA, pChange);
        pMaterialsA->BeginChange();
        pMaterialsA->AppendMaterials(*pMaterialsB, true, &materialMap, false);
        const std::shared_ptr<xgm::MaterialSetChangeList> pAdded = pMaterialsA->EndChange();
        // Nothing is added to the record when the merge produced no material changes.
        if (pAdded != nullptr) {
            pChange->AddChange(std::shared_ptr<xgm::MaterialSetChange>(pAdded));
        }
        m_pObjectA->EndExternalSurfaceChange(pChange, false, false);
        // The result's triangles already carry the ids planned in Activate, so the real merge must
        // give the same ones. If it assigned B's material 3 the id 8 where 7 was planned, those
        // triangles would show the wrong material.
        fcASSERT(materialMap.size() == m_materialMap.size());
        for (const auto& mapEntry : materialMap) {
            const auto it = m_materialMap.find(mapEntry.first);
            fcASSERT_AS(it != m_materialMap.end() && it->second == mapEntry.second,
                        "m_materialMap[first] == mapEntry.second");
        }
    }

    // 2. The result replaces A's mesh.
    m_pObjectA->ApplyMeshChangeSet(m_pChangeSet);

    // 3. B's pivots follow A.
    const bool bOK = TransferLinkedPivots(m_pObjectB, m_pObjectA);
    fcASSERT(bOK);

    // 4. B leaves the scene.
    m_pObjectB->RequestRemoval();
}

void BooleanTool::SetTargets(const std::shared_ptr<MeshSO>& pObjectA, const std::shared_ptr<MeshSO>& pObjectB)
{
    // Objects from an earlier call are given back first, so each push of an owner is matched by
    // one pop.
    ReleaseTargets();
    m_pObjectA = pObjectA;
    m_pObjectB = pObjectB;
    if (m_pObjectA != nullptr) {
        // Puts this tool on the object's owner stack; ReleaseTargets takes it off again.
        m_pObjectA->PushOwner(this);
    }
    if (m_pObjectB != nullptr) {
        m_pObjectB->PushOwner(this);
    }
    // Set even when an object is null, since ReleaseTargets tests each pointer separately.
    m_bHoldsTargets = true;
}

void BooleanTool::ReleaseTargets()
{
    // Makes the release happen once per SetTargets. Shutdown and the destructor both come here,
    // and a second pop would remove another owner's entry.
    if (!m_bHoldsTargets) {
        return;
    }
    if (m_pObjectA != nullptr) {
        m_pObjectA->PopOwner();
    }
    if (m_pObjectB != nullptr) {
        m_pObjectB->PopOwner();
    }
    // Only the hold ends; the pointers themselves stay set.
    m_bHoldsTargets = false;
}

void BooleanTool::Compute(bool bWithProgress)
{
    fcASSERT(m_pBoolean);
    // A finished, failed or cancelled computation is left alone until the operator is outdated
    // again. Without this test a failing boolean would be recomputed on every frame.
    if (m_pBoolean->GetLastResult() != xgm::MeshBoolean::Outdated) {
        return;
    }
    // The plain path can be neither cancelled nor followed by a warning.
    if (!bWithProgress) {
        m_pBoolean->Validate(nullptr);
        return;
    }
    xgm::MeshBoolean* pBoolean = m_pBoolean.get();
    bool bStopped = false;
    ToolShell::ComputeWithProgress(*this, [pBoolean, &bStopped](xgm::ProgressMonitor* pMonitor) {
        const bool bJoined = pBoolean->Validate(pMonitor);
        // Read inside the run, while the monitor is at hand; afterwards it tells a stop by the
        // user from a real failure, as both may return false.
        bStopped = pMonitor != nullptr && pMonitor->IsCancelled();
        return bJoined;
    });
    // Written on every run, so a preview that completes clears an earlier stop.
    m_bPreviewStopped = bStopped;
    if (!bStopped) {
        ReportPreviewFailure();
    }
}

void BooleanTool::ReportPreviewFailure()
{
    // A preview that could not be made says why before Accept, once for
    // each computation.
    if (m_pBoolean->GetLastResult() != xgm::MeshBoolean::Failed ||
        m_nReportedValidation == m_pBoolean->GetValidationCount() || GetFailureText().empty()) {
        return;
    }
    // Remembers which computation was reported: if number 4 fails, later frames still see 4 and
    // stay silent, while a failure in number 5 warns again. A failure without a text returns above
    // and is not remembered.
    m_nReportedValidation = m_pBoolean->GetValidationCount();
    ReportWarning(PreviewFailedWarning);
}

// ---- defaults, notification, history ----------------------------------------------------------

void BooleanTool::SetDefaults()
{
    // Each value goes to the field and to the operator directly, not through the setters, so no
    // notification is sent per value; callers send one at the end. The operation type is not among
    // the defaults and keeps its current choice.
    m_bPreserveGroupBoundaryEdges = true;
    m_pBoolean->SetPreserveGroupBoundaryEdges(m_bPreserveGroupBoundaryEdges);
    m_bPostReduce = true;
    m_pBoolean->SetPostReduce(m_bPostReduce);
    m_nSolutionType = 1;
    m_pBoolean->SetSolutionType(m_nSolutionType);
    m_nMaxRefineDepth = 2;
    m_pBoolean->SetMaxRefineDepth(m_nMaxRefineDepth);
    m_nPreviewIterations = 2;
    m_pBoolean->SetPreviewIterations(m_nPreviewIterations);
    m_fTargetLengthScale = 1.0f;
    m_pBoolean->SetTargetLengthScale(m_fTargetLengthScale);
    m_nMergeRings = 2;
    m_pBoolean->SetMergeRings(m_nMergeRings);
    m_bUseIntersectionCurves = false;
    m_pBoolean->SetUseIntersectionCurves(m_bUseIntersectionCurves);
    m_bRobustMode = false;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The field holds world units, so the default in millimetres is converted first. Without a
    // manager the number is used unconverted.
    m_fRobustModeDelta = pManager != nullptr ? pManager->MillimetersToWorld(kDefaultRobustDeltaMillimeters)
                                             : kDefaultRobustDeltaMillimeters;
    HandRobustModeToOperator();
}

void BooleanTool::HandRobustModeToOperator()
{
    // The operator works in scene units while the panel shows world units, hence the conversion on
    // each hand-over. Mode and offset go in one call, so a change of either passes both.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float fDelta = pManager != nullptr ? pManager->WorldToScene(m_fRobustModeDelta) : m_fRobustModeDelta;
    m_pBoolean->SetRobustMode(m_bRobustMode, fDelta);
}

void BooleanTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

void BooleanTool::PushActivationChange(bool bActivated)
{
    // The node is built by a callback, which leaves it to ToolShell when to make one.
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<BooleanActivationChangedHistoryNode>(bActivated); });
}

bool BooleanTool::CommitParameterEdit()
{
    ToolParameterSet& set = *GetParameterSet();
    // An edit that ended on its starting values is dropped, so it leaves no empty undo step.
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return false;
    }
    if (!set.EndValuesChange()) {
        return false;
    }
    // Pushed only after a values change was really recorded, so a guard never stands in the
    // history without its edit.
    PushInteractionGuard();
    return true;
}

void BooleanTool::OnStateCheckpoint()
{
    // Checkpoints that arrive while the tool is not updated are ignored, and the open edit stays
    // open.
    if (IsUpdated()) {
        CommitParameterEdit();
    }
}

void BooleanTool::OnResetToDefaults()
{
    // ToolShell decides whether the reset may run; the two callbacks supply the defaults and the
    // single notification after them.
    ToolShell::ResetToDefaults(
        *this, [this] { SetDefaults(); }, [this] { NotifyParametersChanged(); });
}

// ---- settings ----------------------------------------------------------------------------------

bool BooleanTool::SupportsOperationType() { return true; }
bool BooleanTool::IsOperationTypeEnabled() { return true; }
int BooleanTool::GetOperationType() const { return m_pBoolean->GetOperationType(); }

void BooleanTool::SetOperationType(int nType)
{
    // Anything but Difference or Intersection becomes Union, so an unknown number from a script or
    // panel still selects a valid operation.
    const int nMapped = (nType == Difference || nType == Intersection) ? nType : Union;
    // Compared with the operator's own value because the tool stores none; setting the same type
    // again neither changes the operator nor notifies.
    if (nMapped != m_pBoolean->GetOperationType()) {
        m_pBoolean->SetOperationType(nMapped);
        NotifyParametersChanged();
    }
}

bool BooleanTool::SupportsSolutionType() { return true; }
int BooleanTool::GetSolutionType() { return m_nSolutionType; }

void BooleanTool::SetSolutionType(int nType)
{
    // The callback reads the field, not nType, so it relies on SetParameter having stored the new
    // value before calling it. The setters below work the same way; this one passes the number on
    // without a range limit.
    ToolShell::SetParameter(*this, m_nSolutionType, nType, [&] {
        m_pBoolean->SetSolutionType(m_nSolutionType);
        NotifyParametersChanged();
    });
}

bool BooleanTool::SupportsMaxRefineDepth() { return true; }
int BooleanTool::GetMaxRefineDepth() { return m_nMaxRefineDepth; }

void BooleanTool::SetMaxRefineDepth(int nDepth)
{
    // The limit is applied before SetParameter sees the value, so neither field nor operator
    // receives a negative depth: -5 is handled as 0.
    ToolShell::SetParameter(*this, m_nMaxRefineDepth, NonNegative(nDepth), [&] {
        m_pBoolean->SetMaxRefineDepth(m_nMaxRefineDepth);
        NotifyParametersChanged();
    });
}

bool BooleanTool::SupportsPreviewIterations() { return true; }
int BooleanTool::GetPreviewIterations() { return m_nPreviewIterations; }

void BooleanTool::SetPreviewIterations(int nIterations)
{
    ToolShell::SetParameter(*this, m_nPreviewIterations, NonNegative(nIterations), [&] {
        m_pBoolean->SetPreviewIterations(m_nPreviewIterations);
        NotifyParametersChanged();
    });
}

bool BooleanTool::SupportsPreserveGroupBoundaryEdges() { return true; }
bool BooleanTool::GetPreserveGroupBoundaryEdges() { return m_bPreserveGroupBoundaryEdges; }

void BooleanTool::SetPreserveGroupBoundaryEdges(bool bPreserve)
{
    ToolShell::SetParameter(*this, m_bPreserveGroupBoundaryEdges, bPreserve, [&] {
        m_pBoolean->SetPreserveGroupBoundaryEdges(m_bPreserveGroupBoundaryEdges);
        NotifyParametersChanged();
    });
}

bool BooleanTool::SupportsPostReduce() { return true; }
bool BooleanTool::GetPostReduce() { return m_bPostReduce; }

void BooleanTool::SetPostReduce(bool bReduce)
{
    ToolShell::SetParameter(*this, m_bPostReduce, bReduce, [&] {
        m_pBoolean->SetPostReduce(m_bPostReduce);
        NotifyParametersChanged();
    });
}

float BooleanTool::GetTargetLengthScale() { return m_fTargetLengthScale; }

void BooleanTool::SetTargetLengthScale(float fScale)
{
    // Limited to 0.01 to 100: 0 becomes 0.01, which keeps the scale positive, and 250 becomes 100.
    ToolShell::SetParameter(*this, m_fTargetLengthScale, std::min(std::max(fScale, 0.01f), 100.0f), [&] {
        m_pBoolean->SetTargetLengthScale(m_fTargetLengthScale);
        NotifyParametersChanged();
    });
}

int BooleanTool::GetMergeRings() { return m_nMergeRings; }

void BooleanTool::SetMergeRings(int nRings)
{
    ToolShell::SetParameter(*this, m_nMergeRings, NonNegative(nRings), [&] {
        m_pBoolean->SetMergeRings(m_nMergeRings);
        NotifyParametersChanged();
    });
}

bool BooleanTool::GetUseIntersectionCurves() { return m_bUseIntersectionCurves; }

void BooleanTool::SetUseIntersectionCurves(bool bUse)
{
    ToolShell::SetParameter(*this, m_bUseIntersectionCurves, bUse, [&] {
        m_pBoolean->SetUseIntersectionCurves(m_bUseIntersectionCurves);
        NotifyParametersChanged();
    });
}

bool BooleanTool::GetRobustMode() { return m_bRobustMode; }

void BooleanTool::SetRobustMode(bool bRobust)
{
    // Switching the mode also resends the offset, converted with the scale of that moment.
    ToolShell::SetParameter(*this, m_bRobustMode, bRobust, [&] {
        HandRobustModeToOperator();
        NotifyParametersChanged();
    });
}

float BooleanTool::GetRobustModeDelta() { return m_fRobustModeDelta; }

void BooleanTool::SetRobustModeDelta(float fDelta)
{
    // The limits of 0.000001 and 10000 apply in world units, before the conversion to scene units;
    // the lower one keeps the offset above zero.
    ToolShell::SetParameter(*this, m_fRobustModeDelta, std::min(std::max(fDelta, 0.000001f), 10000.0f), [&] {
        HandRobustModeToOperator();
        NotifyParametersChanged();
    });
}

// ---- builder -----------------------------------------------------------------------------------

BooleanToolBuilder::BooleanToolBuilder() : ShellToolBuilder(BooleanTool::TypeID) {}

std::shared_ptr<Tool> BooleanToolBuilder::MakeTool() { return std::make_shared<BooleanTool>(); }

void BooleanToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs at least two entries, and their order matters: the first becomes A and receives the
    // result, the second becomes B and is removed. An entry that is not a mesh object arrives as
    // null, and Apply then does nothing.
    static_cast<BooleanTool&>(tool).SetTargets(std::dynamic_pointer_cast<MeshSO>(vTargets[0]),
                                               std::dynamic_pointer_cast<MeshSO>(vTargets[1]));
}

}  // namespace fc

// Holds just the tool's name and the direction of the change; unlike the attract tool's node it
// takes no selected triangles.
BooleanActivationChangedHistoryNode::BooleanActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("BooleanTool", bActivated)
{
}
