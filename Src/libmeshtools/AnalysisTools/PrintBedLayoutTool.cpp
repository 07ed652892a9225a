/*
 * Arranges the visible meshes of a scene on a print bed by driving a packer and turning its result
 * into mesh transforms. Initialize collects the meshes and hands their surfaces to the packer in
 * the same order, so the index in a placement leads back to its mesh. The setters only store a
 * value and announce the change; ComputeLayout passes the stored values to the packer, packs into
 * a separate layout and hands that over. Apply then moves the meshes by the layout the packer
 * holds. The tool manager has to be set before Initialize, which takes the unit scale and bed
 * origin from it.
 */
#include "AnalysisTools/PrintBedLayoutTool.h"

#include <algorithm>
#include <utility>

#include "AnalysisTools/OrientationActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/PrintBedOptimization.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/changes/MeshTransform.h"

namespace fc {

namespace {

float ClampBorder(float f)
{
    // NaN goes to the lower end.
    if (!(f >= 0.0f)) {
        return 0.0f;
    }
    // std::min would return a NaN given as its first argument, so the test above has to come
    // first. Examples: -2 gives 0, 5 stays 5, 12000 gives 9999.
    return std::min(f, 9999.0f);
}

Wm4::Matrix3f ToFloat(const Wm4::Matrix3d& m)
{
    Wm4::Matrix3f f;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            f(r, c) = static_cast<float>(m(r, c));
        }
    }
    return f;
}

}  // namespace

// Creates the packer but registers no parameters; the default constructor delegates here and then
// adds them.
PrintBedLayoutTool::PrintBedLayoutTool(NoParameters) : m_pPacker(std::make_shared<xgm::PrintBedOptimization>()) {}

PrintBedLayoutTool::PrintBedLayoutTool() : PrintBedLayoutTool(NoParameters{})
{
    ToolParameterSet& set = *GetParameterSet();
    // Writes through the parameter set go through the public setters, so they get the same
    // clamping and notification as direct calls. The lambdas capture this and must not be called
    // after the tool is gone.
    set.AddIntParameter(ToolIntParameter(
        PrintBedLayoutTool::kTransformationType, [this] { return GetTransformationType(); },
        [this](int n) { SetTransformationType(n); }));
    set.AddIntParameter(ToolIntParameter(
        PrintBedLayoutTool::kPackingQuality, [this] { return GetPackingQuality(); },
        [this](int n) { SetPackingQuality(n); }));
    set.AddIntParameter(ToolIntParameter(
        PrintBedLayoutTool::kBedOrigin, [this] { return GetBedOrigin(); }, [this](int n) { SetBedOrigin(n); }));
    set.AddIntParameter(ToolIntParameter(
        PrintBedLayoutTool::kPackMetric, [this] { return GetPackMetric(); }, [this](int n) { SetPackMetric(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        PrintBedLayoutTool::kBorderWidth, [this] { return GetBorderWidth(); }, [this](float f) { SetBorderWidth(f); }));
    ToolShell::AddGroup(
        *this, Group, [this] { OnStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

// Only references are dropped here. The ownership pushed in Initialize is popped by Shutdown,
// which needs m_vObjects still filled.
PrintBedLayoutTool::~PrintBedLayoutTool()
{
    m_pPacker.reset();
    m_vObjects.clear();
    m_pScene.reset();
}

std::string PrintBedLayoutTool::GetTypeName() const { return "Layout"; }

void PrintBedLayoutTool::Initialize(const std::shared_ptr<Scene>& pScene, const Wm4::AxisAlignedBox3f& bedBox)
{
    m_pScene = pScene;
    m_vObjects.clear();
    if (pScene != nullptr) {
        for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
            std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
            // Hidden meshes are left out altogether: they are neither packed nor moved, and the
            // packer does not know about them.
            if (pMesh == nullptr || !pMesh->IsVisible()) {
                continue;
            }
            pMesh->PushOwner(this);
            m_vObjects.push_back(std::move(pMesh));
        }
    }
    m_bOwnersPushed = true;
    // Built in the order of m_vObjects, without skipping any entry, because Apply uses the
    // packer's indices on that list.
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    vSurfaces.reserve(m_vObjects.size());
    for (const std::shared_ptr<MeshSO>& pMesh : m_vObjects) {
        vSurfaces.push_back(pMesh->GetSurface());
    }
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The scale is the length of one millimetre in scene units; without a manager both units count
    // as equal.
    m_pPacker->SetObjects(vSurfaces, pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0f);
    m_pPacker->SetBed(pManager != nullptr ? pManager->GetWorldOriginInScene() : Wm4::Vector3d(0.0, 0.0, 0.0), bedBox);
}

bool PrintBedLayoutTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_pPacker->SetJobManager(pManager != nullptr ? pManager->GetJobManager() : nullptr);
    // Comes before the snapshot, so that the snapshot sees the defaults and not values left from
    // an earlier activation.
    ResetParameters();
    ToolShell::BeginActivationSnapshot(*this);
    NotifyLayoutChanged();
    return true;
}

bool PrintBedLayoutTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void PrintBedLayoutTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void PrintBedLayoutTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

void PrintBedLayoutTool::Shutdown()
{
    Tool::Shutdown();
    // The flag pairs each PushOwner with one PopOwner, even if Shutdown runs twice.
    if (m_bOwnersPushed) {
        for (const std::shared_ptr<MeshSO>& pMesh : m_vObjects) {
            pMesh->PopOwner();
        }
        m_bOwnersPushed = false;
    }
}

// Asking for the action has a side effect: a pending parameter change is flushed first, here and
// in GetCancelAction alike.
int PrintBedLayoutTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int PrintBedLayoutTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void PrintBedLayoutTool::ApplyAsyncParameterChange(bool)
{
    ToolParameterSet& set = *GetParameterSet();
    // A value that was changed and then put back equals the snapshot, so the open change is
    // discarded rather than ended.
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return;
    }
    if (set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

void PrintBedLayoutTool::Apply()
{
    const xgm::PrintBedOptimization::LayoutList& vLayout = m_pPacker->GetLayout(true);
    for (const std::shared_ptr<xgm::PackedObjectInfo>& pPlacement : vLayout) {
        const int nIndex = pPlacement->nIndex;
        // An index outside the list belongs to no collected mesh, so that placement is skipped and
        // the others still apply.
        if (nIndex < 0 || nIndex >= static_cast<int>(m_vObjects.size())) {
            continue;
        }
        const std::shared_ptr<MeshSO>& pObject = m_vObjects[static_cast<size_t>(nIndex)];
        auto pTransform = std::make_shared<xgm::MeshTransform>();
        // The turn comes first, then the shift. In the other order the shift would be turned as
        // well: (10, 0, 0) under a quarter turn about Y would end up along Z.
        pTransform->Set(pPlacement->rotation);
        pTransform->Append(pPlacement->translation);
        pObject->ApplyTransform(pTransform);
        xgm::Frame3f frame = pObject->GetFrame();
        frame.Rotate(ToFloat(pPlacement->rotation.GetRotation()), true);
        pObject->SetFrame(frame, true);
    }
}

// The limits of ClampBorder apply in world units; the conversion to millimetres happens later, in
// ComputeLayout.
void PrintBedLayoutTool::SetBorderWidth(float fWorld)
{
    ToolShell::SetParameter(*this, m_fBorderWidth, ClampBorder(fWorld), [this] { NotifyLayoutChanged(); });
}

void PrintBedLayoutTool::SetBedOrigin(int n)
{
    ToolShell::SetParameter(*this, m_nBedOrigin, n, [this] { NotifyLayoutChanged(); });
}

void PrintBedLayoutTool::SetPackMetric(int n)
{
    ToolShell::SetParameter(*this, m_nPackMetric, n, [this] { NotifyLayoutChanged(); });
}

void PrintBedLayoutTool::SetTransformationType(int n)
{
    ToolShell::SetParameter(*this, m_nTransformationType, n, [this] { NotifyLayoutChanged(); });
}

void PrintBedLayoutTool::SetPackingQuality(int n)
{
    ToolShell::SetParameter(*this, m_nPackingQuality, n, [this] { NotifyLayoutChanged(); });
}

// Type 0 allows a single orientation, whatever the quality. Otherwise quality 0, 1 and 2 give 60,
// 120 and 180 rotations, and an unknown quality counts as 0.
int PrintBedLayoutTool::GetRotationCountForParameters() const
{
    if (m_nTransformationType == 0) {
        return 1;
    }
    return m_nPackingQuality == 1 ? 120 : m_nPackingQuality == 2 ? 180 : 60;
}

// Must treat the quality values as GetRotationCountForParameters does. From quality 0 to 2 the
// cell edge shrinks from 1.0 to 0.25, which means 16 times the cells over the same area, on top of
// three times the rotations.
float PrintBedLayoutTool::GetCellSizeForParameters() const
{
    return m_nPackingQuality == 1 ? 0.5f : m_nPackingQuality == 2 ? 0.25f : 1.0f;
}

void PrintBedLayoutTool::OnStateCheckpoint()
{
    if (ToolShell::OnStateCheckpoint(*this)) {
        NotifyLayoutChanged();
    }
}

void PrintBedLayoutTool::ResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this, [this] { ResetParameters(); }, [this] { NotifyLayoutChanged(); });
}

// The fields are written directly, without notification, so callers announce the change
// themselves, as Activate and ResetToDefaults do. Border, origin and metric come from the packer's
// defaults; type and quality are set here, since the packer is given only the rotation count and
// cell size derived from them.
void PrintBedLayoutTool::ResetParameters()
{
    m_pPacker->SetDefaultParameters();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float fBorder = m_pPacker->GetBorderWidth();
    // The packer holds the border in millimetres, the tool in world units; ComputeLayout converts
    // back.
    m_fBorderWidth = pManager != nullptr ? pManager->MillimetersToWorld(fBorder) : fBorder;
    m_nBedOrigin = m_pPacker->GetBedOrigin();
    m_nPackMetric = m_pPacker->GetPackMetric();
    m_nTransformationType = 1;
    m_nPackingQuality = 0;
}

void PrintBedLayoutTool::ComputeLayout()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    m_pPacker->SetBorderWidth(pManager != nullptr ? pManager->WorldToMillimeters(m_fBorderWidth) : m_fBorderWidth);
    m_pPacker->SetBedOrigin(m_nBedOrigin);
    m_pPacker->SetPackMetric(m_nPackMetric);
    m_pPacker->SetRotationCount(GetRotationCountForParameters());
    m_pPacker->SetCellSize(GetCellSizeForParameters());

    // The packing runs wherever the executor runs it and fills a layout of
    // its own; the packer takes it over here, on the UI thread, where the
    // renderer reads it. A cancelled packing hands over an empty layout.
    const std::shared_ptr<xgm::PrintBedOptimization> pPacker = m_pPacker;
    auto pLayout = std::make_shared<xgm::PackedLayout>();
    // Tells a job that ran to its end from one that never started or threw. In the latter case the
    // packer keeps its previous layout. Shared pointers captured by value keep flag, layout and
    // packer alive for as long as the job exists.
    auto pRan = std::make_shared<bool>(false);
    ToolShell::ComputeWithProgress(*this, [pPacker, pLayout, pRan](xgm::ProgressMonitor* pProgress) {
        pPacker->Pack2D(*pLayout, pProgress);
        *pRan = true;
        return true;
    });
    if (*pRan) {
        m_pPacker->SetLayout(std::move(*pLayout));
    }
    // Sent whether or not a new layout was taken over. m_LayoutChanged is not emitted here; it
    // belongs to NotifyLayoutChanged.
    NotifyListeners();
}

void PrintBedLayoutTool::NotifyLayoutChanged()
{
    m_LayoutChanged.Emit();
    GetParameterSet()->NotifyGroupChanged(Group);
    NotifyListeners();
}

void PrintBedLayoutTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<OrientationActivationChangedHistoryNode>(bActivated); });
}

// ---- builder ---------------------------------------------------------------------------------------

bool PrintBedLayoutToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    // An active tool blocks this one unless it is transient: ToolActive alone gives false, while
    // ToolActive with ToolTransient goes on to the selection test.
    if ((s.stateFlags & S::ToolActive) != 0 && (s.stateFlags & S::ToolTransient) == 0) {
        return false;
    }
    // The selection must be empty; the tool takes its meshes from the whole scene instead.
    return (s.stateFlags & S::HasSelection) == 0;
}

std::shared_ptr<Tool> PrintBedLayoutToolBuilder::Build(const std::shared_ptr<ToolManager>& pManager,
                                                       const Wm4::AxisAlignedBox3f& bedBox)
{
    auto pTool = std::make_shared<PrintBedLayoutTool>();
    // Has to precede Initialize, which would otherwise fall back to a scale of 1 and a bed origin
    // of zero.
    pTool->SetToolManager(pManager);
    // A null manager means a null scene, and the tool is still returned, with no meshes to pack.
    pTool->Initialize(pManager != nullptr ? pManager->GetScene() : nullptr, bedBox);
    return pTool;
}

}  // namespace fc
