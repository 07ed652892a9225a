/*
 * Runs a surface extractor on the selected triangles of a mesh object and, on accept, moves the
 * resulting shells into a scene object of their own. Offset, direction and end type are held
 * twice, in the tool's fields and in the extractor: start-up copies them from the extractor to the
 * fields, and each setter writes both and then notifies. Apply lets the base class carry out the
 * edit first, because the shells must exist in the target before they can be copied out and
 * removed.
 */
#include "EditTools/ExtractTool.h"

#include <cmath>
#include <vector>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "EditTools/ObjectSplitSteps.h"
#include "Operators/SurfaceExtractor.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

const char* const kSource = "Src/libmeshtools/EditTools/ExtractTool";

/// "[ExtractTool - ActivationChanged (Activated)]" / "(Deactivated)".
class ExtractActivationChangedHistoryNode : public SelectedAreaActivationChangedHistoryNode<ExtractEditTool>
{
public:
    ExtractActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles)
        : SelectedAreaActivationChangedHistoryNode<ExtractEditTool>("ExtractTool", bActivated, sTriangles)
    {
    }
};

}  // namespace

// The parameter set writes through the public setters, so a value set that way reaches the
// extractor and the listeners just as a direct call does.
ExtractEditTool::ExtractEditTool() : m_pExtractor(std::make_unique<xgm::SurfaceExtractor>())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        IExtract::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    set.AddIntParameter(ToolIntParameter(
        IExtract::kEndType, [this] { return GetEndType(); }, [this](int n) { SetEndType(n); }));
    set.AddIntParameter(ToolIntParameter(
        IExtract::kDirectionType, [this] { return GetDirection(); }, [this](int n) { SetDirection(n); }));
}

ExtractEditTool::~ExtractEditTool() = default;

int ExtractEditTool::GetType() const { return TypeID; }

std::string ExtractEditTool::GetTypeName() const { return "Extract"; }

// Types 0 to 4 map to modes 1, 2, 4, 5 and 6; an unknown type falls back to mode 1.
int ExtractEditTool::DirectionModeForType(int nDirectionType)
{
    switch (nDirectionType) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    default: return 1;
    }
}

// Undoes DirectionModeForType for types 0 to 4, for example 3 to 5 and back to 3. Mode 3 folds
// onto type 1, so sending it back through the type gives mode 2.
int ExtractEditTool::DirectionTypeForMode(int nMode)
{
    switch (nMode) {
    case 2:
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return 0;
    }
}

void ExtractEditTool::GetResultTriangles(std::set<int>& sResult)
{
    OperatorResultTriangles(m_pExtractor.get(), sResult);
}

void ExtractEditTool::GetPreviewRegions(std::vector<PreviewRegion>& vRegions)
{
    OperatorPreviewRegions(m_pExtractor.get(), vRegions);
}

int ExtractEditTool::GetPreviewVersion() { return OperatorPreviewVersion(m_pExtractor.get()); }

bool ExtractEditTool::InitializeEdit()
{
    // A failed binding does not stop the set-up; it is reported through the return value after the
    // parameters are filled and the listeners told.
    const bool bOK = BindOperator(*m_pExtractor, false, false);
    m_pExtractor->InitializeParameters();
    // Must come before the read-back, or the field would keep the unclamped default while the
    // extractor holds the clamped one.
    KeepDefaultOffsetOnTheSlider();
    ReadBackParameters();
    // Replaying history must not open a new parameter change of its own.
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    m_ExtractChangedSignal.Emit();
    NotifyListeners();
    return bOK;
}

bool ExtractEditTool::HasEditOperator() { return m_pExtractor != nullptr; }

const xgm::BitSet* ExtractEditTool::GetEditROITriangles() { return OperatorROITriangles(m_pExtractor.get()); }

void ExtractEditTool::GetEditROIBounds(xgm::AxisBoxSet& bounds) { OperatorROIBounds(m_pExtractor.get(), bounds); }

int ExtractEditTool::GetEditAcceptAction() { return ToolActionApply; }

bool ExtractEditTool::ApplyEdit() { return ApplyOperatorEdit(*m_pExtractor, kSource); }

void ExtractEditTool::Apply()
{
    FaceSelectionEditTool::Apply();
    // An applied edit hands back the shells' triangles; a failed one the
    // selection as it was.
    const std::set<int> sShells = GetTrianglesToRestore();
    if (sShells == GetSelectedTriangles()) {
        return;
    }
    MoveShellsToNewObject(sShells);
    // The shells have left the target by now, so the result goes back to the original selection
    // instead of naming removed triangles.
    SetResultTriangles(GetSelectedTriangles());
}

void ExtractEditTool::MoveShellsToNewObject(const std::set<int>& sShells)
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pTarget == nullptr || pTarget->GetSurface() == nullptr || pScene == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh& mesh = *pTarget->GetSurface()->GetMesh();
    std::vector<unsigned> vTriangles;
    for (int t : sShells) {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (t >= 0 && mesh.IsTriangle(static_cast<unsigned>(t))) {
            vTriangles.push_back(static_cast<unsigned>(t));
        }
    }
    // With no live shell triangle left, neither the source nor the scene is touched.
    if (vTriangles.empty()) {
        return;
    }
    // The new surface first, while the shells are still in the source.
    const std::shared_ptr<xgm::GSurface> pSurface = CopyTrianglesToNewSurface(*pTarget->GetSurface(), vTriangles);
    RemoveTrianglesRecorded(*pTarget, vTriangles, true, false);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // Needs the surface set just before, since the bounds come from it.
    PutFrameAtBoundsCentre(*pObject);
    pObject->SetFileTransform(pTarget->GetFileTransform(), false);
    pObject->SetFilename("no_file");
    pScene->AddSceneObject(pObject, false);
    pManager->AddNewObjectID(pObject);
    // A target named "Body" gives "Body (extracted)", adjusted if the scene already uses that
    // name.
    pScene->SetObjectName(pObject, pScene->MakeUniqueName(pTarget->GetName() + L" (extracted)"), true);
}

std::shared_ptr<ToolHistoryNode> ExtractEditTool::MakeActivationChangedHistoryNode(bool bActivated)
{
    return std::make_shared<ExtractActivationChangedHistoryNode>(bActivated, GetSelectedTriangles());
}

void ExtractEditTool::CommitParameterChanges(bool bPushGuard) { CommitWithGuard(bPushGuard); }

bool ExtractEditTool::ValidateEdit() { return ValidateOperator(m_pExtractor.get()); }

bool ExtractEditTool::IsEditCancelled() { return OperatorCancelled(m_pExtractor.get()); }

void ExtractEditTool::SetOffset(float fOffset)
{
    // An unchanged value returns before an edit is opened, so it causes no notification. The test
    // looks at the field, not the extractor, which is why the two have to agree: a stale field
    // would swallow a real change.
    if (m_fOffset == fOffset) {
        return;
    }
    // Called while the field and the extractor still hold the old value; the other setters keep
    // the same order.
    BeginParameterEdit();
    m_fOffset = fOffset;
    m_pExtractor->SetOffset(fOffset);
    NotifyParametersChanged();
}

void ExtractEditTool::SetDirection(int nDirection)
{
    if (m_nDirectionType == nDirection) {
        return;
    }
    BeginParameterEdit();
    m_nDirectionType = nDirection;
    // The same +Y vector is passed whatever the mode; the tool has no setting for it.
    m_pExtractor->SetDirectionMode(DirectionModeForType(nDirection), Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    NotifyParametersChanged();
}

void ExtractEditTool::SetEndType(int nType)
{
    if (m_nEndType == nType) {
        return;
    }
    BeginParameterEdit();
    m_nEndType = nType;
    m_pExtractor->SetEndMode(EndModeForType(nType), xgm::Frame3f());
    NotifyParametersChanged();
}

void ExtractEditTool::OnInteractionCompleted() { ToolShell::OnStateCheckpoint(*this); }

// A fifth of the box diagonal: sides 3, 4 and 0 give a diagonal of 5 and a half span of 1.
float ExtractEditTool::OffsetTrackHalfSpan(const Wm4::AxisAlignedBox3f& bounds)
{
    float fSquared = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Written as a negated comparison so that NaN bounds are caught along with an inverted,
        // empty box.
        if (!(bounds.Max[i] >= bounds.Min[i])) {
            return 0.0f;  // no vertices
        }
        const float fSide = bounds.Max[i] - bounds.Min[i];
        fSquared += fSide * fSide;
    }
    const float fHalfSpan = 0.2f * std::sqrt(fSquared);
    // Squaring very large sides can overflow to infinity; that becomes 0, which the caller takes
    // as no limit.
    return std::isfinite(fHalfSpan) ? fHalfSpan : 0.0f;
}

void ExtractEditTool::KeepDefaultOffsetOnTheSlider()
{
    const std::shared_ptr<MeshSO> pTarget = GetTargetSO();
    if (pTarget == nullptr) {
        return;
    }
    const float fLimit = OffsetTrackHalfSpan(pTarget->GetBounds(true));
    const float fOffset = m_pExtractor->GetOffset();
    // With a limit of 1, a default of -2.5 becomes -1: the size is cut and the sign kept. It is
    // set on the extractor directly, since SetOffset would open a parameter edit for a mere
    // default.
    if (fLimit > 0.0f && std::fabs(fOffset) > fLimit) {
        m_pExtractor->SetOffset(std::copysign(fLimit, fOffset));
    }
}

void ExtractEditTool::ReadBackParameters()
{
    m_fOffset = m_pExtractor->GetOffset();
    m_nDirectionType = DirectionTypeForMode(m_pExtractor->GetDirectionMode());
    m_nEndType = EndTypeForMode(m_pExtractor->GetEndMode());
}

void ExtractEditTool::NotifyParametersChanged()
{
    m_ExtractChangedSignal.Emit();
    NotifyListeners();
}

ExtractToolBuilder::ExtractToolBuilder() : ShellToolBuilder(ExtractEditTool::TypeID) {}

std::shared_ptr<Tool> ExtractToolBuilder::MakeTool() { return std::make_shared<ExtractEditTool>(); }

void ExtractToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Takes the first object alone, so the list must not be empty; an object that is not a mesh
    // arrives as a null target.
    static_cast<ExtractEditTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc
