/*
 * Runs the fitting operator as a face-selection edit. InitializeEdit binds the operator to the
 * selection and copies its settings into the tool, the setters pass changes on, and ApplyEdit
 * either writes the result into the mesh or hands over to AddPrimitiveObjects. The type and the
 * single-primitive flag exist twice, here and in the operator, and have to change together. The
 * transform adapters keep raw pointers to the operator and cached values, so each refit has to be
 * followed by a refresh of the adapters before the UI reads them.
 */
#include "EditTools/FitPrimitiveTool.h"

#include <cstdio>

#include "Core/MeshToolsAssert.h"
#include "Core/MeshToolsContext.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/FitPrimitiveTransformAdapter.h"
#include "EditTools/ObjectSplitSteps.h"
#include "Operators/FitPrimitive.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/TranslationProvider.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kGroup = FitPrimitiveTool::ParameterGroup;
const char* const kSource = "Src/libmeshtools/EditTools/FitPrimitiveTool";

/// "[FitPrimitiveTool - ActivationChanged (Activated)]" / "(Deactivated)".
class FitPrimitiveActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<FitPrimitiveTool>
{
public:
    FitPrimitiveActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<FitPrimitiveTool>("FitPrimitiveTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

// The operator is made here and kept for the life of the tool, which is why the setters use it
// without a null test.
FitPrimitiveTool::FitPrimitiveTool() : m_pOperator(std::make_unique<xgm::FitPrimitive>())
{
    // The set calls the tool's own getters and setters, so a value written by key takes the same
    // path as a direct call: an equal value is dropped, and a changed one is stored and announced.
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        FitPrimitiveTool::kPrimitiveType, [this] { return GetPrimitiveType(); },
        [this](int n) { SetPrimitiveType(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        FitPrimitiveTool::kSinglePrimitive, [this] { return GetSinglePrimitive(); },
        [this](bool b) { SetSinglePrimitive(b); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        FitPrimitiveTool::kCreateNewObjects, [this] { return GetCreateNewObjects(); },
        [this](bool b) { SetCreateNewObjects(b); }));
    ToolShell::AddGroup(*this, kGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

FitPrimitiveTool::~FitPrimitiveTool()
{
    // The adapters point at the operator; the UI may still hold some.
    m_vPrimitiveXforms.clear();
}

int FitPrimitiveTool::GetType() const { return TypeID; }

std::string FitPrimitiveTool::GetTypeName() const { return "FitPrimitive"; }

int FitPrimitiveTool::GetAcceptAction()
{
    const int nAction = FaceSelectionEditTool::GetAcceptAction();
    // The base reported an edit that cannot be computed and closes; nothing
    // was written, and every tool is cancelled.
    return nAction == ToolActionClose ? static_cast<int>(ToolActionCancelAll) : nAction;
}

void FitPrimitiveTool::GetResultTriangles(std::set<int>& sResult)
{
    // With new objects the target mesh is left alone, so the selected triangle ids still hold
    // after the accept. Otherwise the regions are replaced and the operator has to name the new
    // triangles.
    if (m_bCreateNewObjects) {
        sResult = GetSelectedTriangles();
        return;
    }
    OperatorResultTriangles(m_pOperator.get(), sResult);
}

void FitPrimitiveTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pOperator.get(), vRegions);
}

int FitPrimitiveTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pOperator.get()); }

bool FitPrimitiveTool::InitializeEdit()
{
    // The result is only returned at the end, so the settings below are filled in even when
    // binding fails.
    const bool bOK = BindOperator(*m_pOperator, true, true);
    m_pOperator->InitializeParameters();
    m_nPrimitiveType = m_pOperator->GetPrimitiveType();
    m_bSinglePrimitive = m_pOperator->GetSinglePrimitive();
    // The operator knows nothing of this flag, so it is reset here rather than read back like the
    // two above.
    m_bCreateNewObjects = false;
    // Five regions keep one primitive each; six start with one shared primitive. This comes after
    // the copies were taken, so the operator and the tool's flag are both written.
    if (unsigned(m_pOperator->GetROIs().size()) > MaxSeparatePrimitives) {
        m_pOperator->SetSinglePrimitive(true);
        m_bSinglePrimitive = true;
    }
    // An activation replayed by undo or redo opens no values change of its own.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyParametersChanged();
    return bOK;
}

bool FitPrimitiveTool::HasEditOperator() { return m_pOperator != nullptr; }

const xgm::BitSet* FitPrimitiveTool::GetEditROITriangles() { return OperatorROITriangles(m_pOperator.get()); }

void FitPrimitiveTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pOperator.get(), bounds); }

int FitPrimitiveTool::GetEditAcceptAction() { return ToolActionApply; }

bool FitPrimitiveTool::ApplyEdit()
{
    // Only the replacing path edits the target's mesh; the other one leaves it untouched and adds
    // to the scene.
    if (!m_bCreateNewObjects) {
        return ApplyOperatorEdit(*m_pOperator, kSource);
    }
    return AddPrimitiveObjects();
}

bool FitPrimitiveTool::AddPrimitiveObjects()
{
    // Emptied before the checks, so a failed accept leaves an empty list and not the objects of an
    // earlier one.
    m_vCreated.clear();
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    // Each link is tested before the next is followed, so a missing manager or context ends as a
    // null scene. A scene that is not null therefore implies a manager, and the loop below uses
    // pManager without testing it.
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
    const std::shared_ptr<Scene> pScene = pContext != nullptr ? pContext->GetScene() : nullptr;
    if (pTarget == nullptr || pScene == nullptr) {
        return false;
    }
    const std::wstring sBase = xgm::Translate(std::string("Fit Primitive"));
    const unsigned nCount = m_pOperator->GetPrimitiveCount();
    for (unsigned b = 0; b < nCount; ++b) {
        // Each primitive gets a surface of its own, so the new objects share no mesh with each
        // other or with the target.
        auto pSurface = std::make_shared<xgm::GSurface>();
        m_pOperator->WritePrimitiveMesh(b, *pSurface->GetMesh());
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        pObject->SetFileTransform(pTarget->GetFileTransform(), false);
        pObject->SetFrame(m_pOperator->GetPrimitiveCurrentFrame(b), true);
        PutFrameAtBoundsCentre(*pObject);
        pObject->SetFilename("no_file");
        // The object joins the scene before it is named, because the name is set through the
        // scene.
        pScene->AddSceneObject(pObject, false);
        pManager->AddNewObjectID(pObject);
        // Counting restarts at 1 for each object and goes on until the scene accepts a name. If
        // the names ending in 1 and 2 are refused, the object gets 3.
        for (int n = 1;; ++n) {
            if (pScene->SetObjectName(pObject, sBase + L" " + std::to_wstring(n), true)) {
                break;
            }
        }
        m_vCreated.push_back(pObject);
    }
    return true;
}

std::shared_ptr<ToolHistoryNode> FitPrimitiveTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    // The node receives the selection as it stands at this call.
    return std::make_shared<FitPrimitiveActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void FitPrimitiveTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

bool FitPrimitiveTool::ValidateEdit()
{
    // The operator is validated first, so the refusal text read afterwards belongs to the current
    // settings. An empty text means that nothing was refused.
    return ValidateOperator(m_pOperator.get()) && m_pOperator->GetFitRefusal().empty();
}

std::string FitPrimitiveTool::EditFailureReason()
{
    return m_pOperator->GetFitRefusal();
}

bool FitPrimitiveTool::IsEditCancelled() { return OperatorCancelled(m_pOperator.get()); }

void FitPrimitiveTool::SetPrimitiveType(int nType)
{
    if (nType == m_nPrimitiveType) {
        return;
    }
    // Called before the first write, while the tool and the operator both still hold the old
    // value.
    BeginParameterEdit();
    m_nPrimitiveType = nType;
    m_pOperator->SetPrimitiveType(nType);
    // Parameter listeners run before the refit, so the adapters still show the old transforms at
    // that point. Code that needs the new ones should wait for the transforms-changed signal.
    NotifyParametersChanged();
    RefreshPrimitiveTransforms();
}

void FitPrimitiveTool::SetSinglePrimitive(bool bSingle)
{
    if (bSingle == m_bSinglePrimitive) {
        return;
    }
    // Same order as in SetPrimitiveType. The adapters stay in place when the mode changes; only
    // their values are read again.
    BeginParameterEdit();
    m_bSinglePrimitive = bSingle;
    m_pOperator->SetSinglePrimitive(bSingle);
    NotifyParametersChanged();
    RefreshPrimitiveTransforms();
}

void FitPrimitiveTool::SetCreateNewObjects(bool bCreate)
{
    if (bCreate == m_bCreateNewObjects) {
        return;
    }
    // No refit follows, because the flag only decides where the primitives go on accept.
    // Transforms the user has made are kept.
    BeginParameterEdit();
    m_bCreateNewObjects = bCreate;
    NotifyParametersChanged();
}

void FitPrimitiveTool::OnStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

unsigned FitPrimitiveTool::GetPrimitiveCount() const
{
    return m_pOperator != nullptr ? m_pOperator->GetPrimitiveCount() : 0;
}

std::shared_ptr<FitPrimitiveTransformAdapter> FitPrimitiveTool::GetPrimitiveTransform(unsigned i)
{
    // Having no regions is an ordinary state and gives null quietly, unlike a bad index, which
    // asserts below.
    if (m_pOperator == nullptr || unsigned(m_pOperator->GetROIs().size()) == 0) {
        return nullptr;
    }
    // One adapter is made per region even in single-primitive mode, so switching the mode needs no
    // new list. With four regions there are four adapters, while GetPrimitiveCount says 1 or 4.
    if (m_vPrimitiveXforms.empty()) {
        for (unsigned r = 0; r < unsigned(m_pOperator->GetROIs().size()); ++r) {
            m_vPrimitiveXforms.push_back(std::make_shared<FitPrimitiveTransformAdapter>(m_pOperator.get(), r));
        }
    }
    // The parentheses around lgASSERT would keep a function-like macro of that name from
    // expanding. Null is still returned if the assertion lets execution go on.
    if (i >= m_vPrimitiveXforms.size()) {
        (lgASSERT)(kSource, __LINE__, "iPrimitive < m_vPrimitiveXforms.size()");
        return nullptr;
    }
    return m_vPrimitiveXforms[i];
}

void FitPrimitiveTool::RefreshPrimitiveTransforms()
{
    // The order matters: the adapters read what this validation computes, and the signal goes out
    // last so that its listeners find refreshed adapters.
    m_pOperator->Validate(false);
    for (const std::shared_ptr<FitPrimitiveTransformAdapter>& pAdapter : m_vPrimitiveXforms) {
        pAdapter->Refresh();
    }
    m_TransformsChangedSignal.Emit();
}

void FitPrimitiveTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChangedSignal, kGroup);
}

FitPrimitiveToolBuilder::FitPrimitiveToolBuilder() : ShellToolBuilder(FitPrimitiveTool::TypeID) {}

std::shared_ptr<Tool> FitPrimitiveToolBuilder::MakeTool() { return std::make_shared<FitPrimitiveTool>(); }

void FitPrimitiveToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Needs a non-empty list and a tool made by MakeTool. An object that is no MeshSO arrives as a
    // null target.
    static_cast<FitPrimitiveTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
