/*
 * Shows and changes the world size of a scene by rewriting its transform, never its meshes.
 * Parameter getters compute on demand from the scene and the dimension markup, so nothing has to
 * be kept in step after a rescale. Both ways of editing, a typed axis size and dimension targets,
 * end in SetDimension, the one place that writes the transform. Callers open a parameter edit
 * before it and announce the changed group after it. The scene has to be set before Activate,
 * which connects to its settings signal.
 */
#include "tools/UnitsTool.h"

#include <cmath>

#include "Core/ToolManager.h"
#include "Core/ToolParameter.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/VectorUtil.h"
#include "geometry/XForm3.h"
#include "tools/Dimension.h"
#include "tools/DimensionMarkup.h"

namespace fc {

namespace {

const char* const kSceneSizeGroup = UnitsTool::SceneSizeGroup;
const char* const kDimensionSetGroup = UnitsTool::DimensionSetGroup;
// The mean target ratio a fit accepts.
constexpr double kMinFitRatio = 1e-6;
constexpr double kMaxFitRatio = 1e7;

}  // namespace

UnitsTool::UnitsTool()
{
    RegisterParameters();
    m_pMarkup = std::make_shared<DimensionMarkup>();
}

UnitsTool::~UnitsTool() = default;

void UnitsTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kWorldX, [this] { return GetWorldDimension(0); }, [this](float f) { SetWorldX(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kWorldY, [this] { return GetWorldDimension(1); }, [this](float f) { SetWorldY(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kWorldZ, [this] { return GetWorldDimension(2); }, [this](float f) { SetWorldZ(f); }));
    ToolShell::AddGroup(
        *this, kSceneSizeGroup, [this] { OnSceneSizeCheckpoint(); }, [this] { OnSceneSizeReset(); });
    // A displayed result only: a value written to it goes to IgnoreValue, as with the two
    // deviations below.
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kActiveDimensionWorld, [this] { return GetActiveDimensionWorld(); },
        [this](float f) { IgnoreValue(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kActiveDimensionTarget, [this] { return GetActiveDimensionTarget(); },
        [this](float f) { SetActiveDimensionTarget(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kAverageDeviation, [this] { return GetAverageDeviation(); }, [this](float f) { IgnoreValue(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        UnitsTool::kMaxDeviation, [this] { return GetMaxDeviation(); }, [this](float f) { IgnoreValue(f); }));
    ToolShell::AddGroup(
        *this, kDimensionSetGroup, [this] { OnDimensionSetCheckpoint(); }, [this] { OnDimensionSetReset(); });
}

int UnitsTool::GetType() const { return TypeID; }

std::string UnitsTool::GetTypeName() const { return "Units"; }

// ---- life cycle -------------------------------------------------------------------------

bool UnitsTool::Activate()
{
    Tool::Activate();
    // Cleared before the group is announced below, so the panels read an empty markup and not the
    // dimensions of an earlier activation.
    m_pMarkup->Clear();
    if (m_pScene != nullptr) {
        // The callback captures this, so the connection must not outlive the tool; Shutdown cuts
        // it. A scene set after this point is not listened to.
        m_SceneSettingsConnection = m_pScene->GetSettingsSignal().Connect([this] { NotifySceneSizeChanged(); });
    }
    PushActivationChange(true);
    NotifyDimensionSetChanged();
    return true;
}

bool UnitsTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void UnitsTool::Update()
{
    if (!IsInUndoRedo()) {
        PushInteractionGuard();
    }
    Tool::Update();
}

void UnitsTool::Shutdown()
{
    // Disconnected first, so that no scene signal calls into the tool while the base class shuts
    // down.
    m_SceneSettingsConnection.Disconnect();
    Tool::Shutdown();
}

int UnitsTool::GetAcceptAction() { return ToolActionApply; }

int UnitsTool::GetCancelAction() { return ToolActionClose; }

void UnitsTool::Apply() {}

void UnitsTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<UnitsToolActivationChangedHistoryNode>(bActivated); });
}

// ---- scene size -------------------------------------------------------------------------

double UnitsTool::GetWorldToSceneScale() const
{
    return m_pScene != nullptr ? m_pScene->GetWorldToSceneScale() : 1.0;
}

Wm4::AxisAlignedBox3f UnitsTool::GetSceneBounds(bool bVisibleMeshesOnly)
{
    if (m_pScene == nullptr) {
        return Wm4::AxisAlignedBox3f();
    }
    if (!bVisibleMeshesOnly) {
        return m_pScene->GetBounds(true);
    }
    bool bEmpty = true;
    Wm4::AxisAlignedBox3f result;
    for (const std::shared_ptr<SceneObject>& pObject : m_pScene->GetObjects()) {
        // Skips empty entries, hidden objects and whatever is not a mesh, so that these do not
        // count towards the measured size.
        if (pObject == nullptr || !pObject->IsVisible() || dynamic_cast<MeshSO*>(pObject.get()) == nullptr) {
            continue;
        }
        const Wm4::AxisAlignedBox3f box = pObject->GetBounds(true);
        for (int k = 0; k < 3; ++k) {
            // The first box is copied, not merged, because the initial corners of result are no
            // measurement. A lone mesh spanning 5 to 8 gives 5 to 8 whatever result started with.
            result.Min[k] = bEmpty ? box.Min[k] : std::min(result.Min[k], box.Min[k]);
            result.Max[k] = bEmpty ? box.Max[k] : std::max(result.Max[k], box.Max[k]);
        }
        bEmpty = false;
    }
    return bEmpty ? m_pScene->GetBounds(true) : result;
}

float UnitsTool::GetWorldDimension(int nAxis)
{
    // The unsigned cast turns a negative axis into a huge number, so one comparison rejects -1 as
    // well as 3.
    if (static_cast<unsigned int>(nAxis) > 2u) {
        return 0.0f;
    }
    const Wm4::AxisAlignedBox3f box = GetSceneBounds(true);
    const double fExtent = static_cast<double>(box.Max[nAxis]) - static_cast<double>(box.Min[nAxis]);
    // Bounds are in scene coordinates, and dividing by the world-to-scene scale gives world units:
    // an extent of 20 at scale 2 is 10.
    return static_cast<float>(fExtent / GetWorldToSceneScale());
}

bool UnitsTool::SetDimension(float fSize, int nAxis)
{
    if (fSize <= MinWorldSize || static_cast<unsigned int>(nAxis) > 2u || m_pScene == nullptr) {
        return false;
    }
    // An inverted or infinite box has no size to scale from (its ratio would
    // mirror the scene or write a transform that is not a number).
    const double fCurrent = GetWorldDimension(nAxis);
    // Written as a negated comparison so that a current size that is not a number fails too.
    if (!(fCurrent > 0.0) || !std::isfinite(fCurrent)) {
        return false;
    }
    // A working copy: the scene sees nothing until SetSceneTransform below, so scale and
    // translation change together.
    xgm::XForm3d T = m_pScene->GetSceneTransform();
    const Wm4::Vector3d vOrigin(0.0, 0.0, 0.0);
    const Wm4::Vector3d p0 = T.TransformPoint(vOrigin);
    const double fRatio = static_cast<double>(fSize) / fCurrent;
    // The scale maps world to scene, so a larger world size needs a smaller scale. Going from 10
    // to 20 gives a ratio of 2 and takes scale 2 to 1; the unchanged scene extent of 20 then reads
    // as 20.
    T.SetScale(T.GetScale() / fRatio);
    const Wm4::Vector3d p1 = T.TransformPoint(vOrigin);
    // p0 and p1 are the world origin's scene point before and after the new scale. Adding their
    // difference undoes whatever shift the scale caused, so p0 has to be taken before SetScale.
    T.SetTranslation(T.GetTranslation() + (p0 - p1));
    m_pScene->SetSceneTransform(T);
    m_pScene->UpdateGridIncrement(2.0f);
    NotifyListeners();
    return true;
}

void UnitsTool::SetWorldSize(float fSize, int nAxis)
{
    const float fClamped = xgm::Clamp<float>(fSize, MinWorldSize, MaxWorldSize);
    // The clamped value is compared, exactly, with the current size, so re-entering the displayed
    // size opens no edit and writes no transform.
    if (!IsActive() || fClamped == GetWorldDimension(nAxis)) {
        return;
    }
    BeginParameterEdit();
    SetDimension(fClamped, nAxis);
    // Announced even when SetDimension refuses, so the panel reads back the real size in place of
    // the typed one.
    NotifySceneSizeChanged();
}

float UnitsTool::GetWorldX() { return GetWorldDimension(0); }
void UnitsTool::SetWorldX(float fSize) { SetWorldSize(fSize, 0); }
float UnitsTool::GetWorldY() { return GetWorldDimension(1); }
void UnitsTool::SetWorldY(float fSize) { SetWorldSize(fSize, 1); }
float UnitsTool::GetWorldZ() { return GetWorldDimension(2); }
void UnitsTool::SetWorldZ(float fSize) { SetWorldSize(fSize, 2); }

void UnitsTool::OnSceneSizeCheckpoint() { PushInteractionGuard(); }

// The tool has no defaults: its values are read from the scene and its
// dimensions, so resetting a group changes nothing.
void UnitsTool::OnSceneSizeReset() {}

// ---- dimensions -------------------------------------------------------------------------

double UnitsTool::GetWorldLength(const Dimension& dimension) const
{
    // The end points stay in scene coordinates, so a rescale alone changes this result: a length
    // of 6 reads as 3 at scale 2 and as 6 at scale 1.
    return static_cast<double>(dimension.GetLength()) / GetWorldToSceneScale();
}

float UnitsTool::GetActiveDimensionWorld()
{
    const std::shared_ptr<Dimension> pActive = m_pMarkup->GetActiveDimension();
    return pActive != nullptr ? static_cast<float>(GetWorldLength(*pActive)) : 0.0f;
}

float UnitsTool::GetActiveDimensionTarget()
{
    const std::shared_ptr<Dimension> pActive = m_pMarkup->GetActiveDimension();
    // Returns 0 both without an active dimension and for one without a target; the caller cannot
    // tell them apart.
    return pActive != nullptr && pActive->HasTarget() ? pActive->targetLength : 0.0f;
}

void UnitsTool::SetActiveDimensionTarget(float fTarget)
{
    const std::shared_ptr<Dimension> pActive = m_pMarkup->GetActiveDimension();
    if (!IsActive() || pActive == nullptr || pActive->targetLength == fTarget) {
        return;
    }
    // Stored before the fit, which reads the targets back from the markup. The announcement comes
    // last so that the panels read lengths measured at the new scale.
    pActive->targetLength = fTarget;
    ApplyDimensionTargets();
    NotifyDimensionSetChanged();
}

float UnitsTool::GetAverageDeviation()
{
    double fSum = 0.0;
    int nCount = 0;
    for (const std::shared_ptr<Dimension>& pDimension : m_pMarkup->GetDimensions()) {
        if (pDimension->HasTarget()) {
            // Absolute differences, so that too long and too short do not cancel out. Lengths 9
            // and 12 with targets of 10 deviate by 1 and 2, a mean of 1.5.
            fSum += std::fabs(GetWorldLength(*pDimension) - static_cast<double>(pDimension->targetLength));
            ++nCount;
        }
    }
    return nCount == 0 ? -1.0f : static_cast<float>(fSum / nCount);
}

float UnitsTool::GetMaxDeviation()
{
    // Lies below every absolute difference, so the first dimension with a target replaces it, and
    // it survives only when there is none.
    double fMax = -1.0;
    for (const std::shared_ptr<Dimension>& pDimension : m_pMarkup->GetDimensions()) {
        if (pDimension->HasTarget()) {
            fMax = std::max(fMax, std::fabs(GetWorldLength(*pDimension) - static_cast<double>(pDimension->targetLength)));
        }
    }
    return static_cast<float>(fMax);
}

void UnitsTool::IgnoreValue(float) {}

void UnitsTool::OnDimensionSetCheckpoint() { PushInteractionGuard(); }

void UnitsTool::OnDimensionSetReset() {}

// Lengths 2 and 4 with targets of 4 give ratios 2 and 1, mean 1.5, and become 3 and 6. The ratios
// are then 4/3 and 2/3, whose mean is 1, so fitting again without other changes keeps the scale,
// apart from rounding.
void UnitsTool::ApplyDimensionTargets()
{
    double fSum = 0.0;
    int nCount = 0;
    for (const std::shared_ptr<Dimension>& pDimension : m_pMarkup->GetDimensions()) {
        if (pDimension->HasTarget()) {
            fSum += static_cast<double>(pDimension->targetLength) / GetWorldLength(*pDimension);
            ++nCount;
        }
    }
    if (nCount == 0) {
        return;
    }
    const double m = fSum / nCount;
    // A dimension whose two points coincide has length 0 and makes the mean infinite or not a
    // number; the fit is then dropped before an edit is opened.
    if (!std::isfinite(m) || m < kMinFitRatio || m > kMaxFitRatio) {
        return;
    }
    BeginParameterEdit();
    // The scale is uniform, so multiplying the X size by m multiplies every world length by m:
    // with m = 1.5, an X size of 10 becomes 15. This path skips SetWorldSize and so its clamp to
    // MaxWorldSize.
    SetDimension(static_cast<float>(static_cast<double>(GetWorldDimension(0)) * m), 0);
    NotifySceneSizeChanged();
}

void UnitsTool::SetActiveDimension(const std::shared_ptr<Dimension>& pDimension)
{
    // Selecting changes no target or length, so no fit follows, only the announcement for the
    // panels.
    m_pMarkup->SetActiveDimension(pDimension);
    NotifyDimensionSetChanged();
}

// An nEndPoint other than 0 moves pointB. The new length changes this dimension's ratio if it has
// a target, hence the fit before the announcement.
void UnitsTool::SetActiveDimensionPoint(int nEndPoint, const Wm4::Vector3f& vPoint)
{
    const std::shared_ptr<Dimension> pActive = m_pMarkup->GetActiveDimension();
    if (pActive == nullptr) {
        return;
    }
    (nEndPoint == 0 ? pActive->pointA : pActive->pointB) = vPoint;
    ApplyDimensionTargets();
    NotifyDimensionSetChanged();
}

void UnitsTool::RemoveDimension(const std::shared_ptr<Dimension>& pDimension)
{
    m_pMarkup->RemoveDimension(pDimension);
    // The mean now runs over the remaining targets, so removing a dimension can rescale the scene.
    ApplyDimensionTargets();
    NotifyDimensionSetChanged();
}

void UnitsTool::NotifySceneSizeChanged()
{
    GetParameterSet()->NotifyGroupChanged(kSceneSizeGroup);
    NotifyListeners();
}

void UnitsTool::NotifyDimensionSetChanged()
{
    GetParameterSet()->NotifyGroupChanged(kDimensionSetGroup);
    NotifyListeners();
}

// ---- builder ----------------------------------------------------------------------------

UnitsToolBuilder::UnitsToolBuilder() : ShellToolBuilder(UnitsTool::TypeID) {}

std::shared_ptr<Tool> UnitsToolBuilder::MakeTool() { return std::make_shared<UnitsTool>(); }

void UnitsToolBuilder::BindTargets(Tool& tool, const ObjectList&)
{
    const std::shared_ptr<ToolManager> pManager = tool.GetToolManager();
    // Without a manager the scene is null: the tool then works with a scale of 1 and SetDimension
    // refuses every size.
    static_cast<UnitsTool&>(tool).SetScene(pManager != nullptr ? pManager->GetScene() : nullptr);
}

}  // namespace fc

UnitsToolActivationChangedHistoryNode::UnitsToolActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("UnitsTool", bActivated)
{
}
