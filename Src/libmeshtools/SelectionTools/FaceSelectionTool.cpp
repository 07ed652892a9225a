/*
 * Keeps a set of selected triangles of one mesh, the settings that steer how it is edited, and the
 * undo records of its changes. Activate builds the selection from the target, so until then the
 * whole-selection commands return without effect. Those commands change the selection and end in
 * FinishChange, which either records a history node or emits the signal. Values shared with the
 * brush tools are also written to the manager's brush settings. In deferred mode PreRenderUpdate
 * picks the queued work by the input state. Undo and redo come back through RestoreSelection,
 * which moves the recorded baseline along with the selection.
 */
#include "SelectionTools/FaceSelectionTool.h"

#include <algorithm>
#include <cmath>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

// The selection before and after a change. An interactive node is one undo
// step; undo puts back the selection before, redo the selection after.
class SelectionChangedHistoryNode : public ToolHistoryNode
{
public:
    // Both sets come by value, so that RecordSelectionChange can move in the old one and copy the
    // current one.
    SelectionChangedHistoryNode(std::set<unsigned> before, std::set<unsigned> after)
        : m_Before(std::move(before)), m_After(std::move(after))
    {
    }

    int32_t GetType() const override { return InteractionState; }
    std::string Describe() const override { return "[FaceSelectionTool - SelectionChanged]"; }
    // With 4-byte ids and 8-byte pointers an id counts 4 + 32 = 36 bytes, so 100 ids before and
    // 150 after report 9000.
    uint64_t GetSizeBytes() const override
    {
        // A tree node per id: the id, three links and a colour.
        return static_cast<uint64_t>(m_Before.size() + m_After.size()) * (sizeof(unsigned) + 4 * sizeof(void*));
    }
    void Apply(const std::shared_ptr<Tool>& pTool, bool bRedo) override
    {
        // A node handed some other kind of tool asserts and, where asserts do not stop the
        // program, leaves that tool untouched.
        const auto pSelTool = std::dynamic_pointer_cast<FaceSelectionTool>(pTool);
        fcASSERT(pSelTool);
        if (pSelTool != nullptr) {
            pSelTool->RestoreSelection(bRedo ? m_After : m_Before);
        }
    }

private:
    std::set<unsigned> m_Before;
    std::set<unsigned> m_After;
};

// The same record, passed over by undo on its way to the previous guard.
class SelectionChangedHistoryNode_Silent : public SelectionChangedHistoryNode
{
public:
    using SelectionChangedHistoryNode::SelectionChangedHistoryNode;
    // Only the type and the description differ. Apply is inherited, so a silent node still puts
    // back full sets when it is run.
    int32_t GetType() const override { return ApplicationState; }
    std::string Describe() const override { return "[FaceSelectionTool - SelectionChanged (Silent)]"; }
};

// A triangle whose face group is in the set.
class SelectByGroupIDFilter : public xgm::ValidityFunction<unsigned>
{
public:
    SelectByGroupIDFilter(const xgm::VFTriangleMesh& mesh, std::set<unsigned> groups)
        : m_Mesh(mesh), m_Groups(std::move(groups))
    {
    }
    bool IsValid(const unsigned& tID) override { return m_Groups.count(m_Mesh.GetTriangleGroup(tID)) != 0; }

private:
    // Held by reference, so the filter must not outlive the mesh; SelectByGroupIDs keeps it inside
    // one call.
    const xgm::VFTriangleMesh& m_Mesh;
    std::set<unsigned> m_Groups;
};

const char* const kBrushGroup = IBrush::GetParameterGroupName();
const char* const kFilterGroup = ISelectionFilterProp::GetParameterGroupName();

// The plane's normal becomes the frame's Z axis, which is the axis UpdateSymmetryPlane and
// SetNormal read back.
xgm::Frame3f PlaneFrame(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vNormal)
{
    xgm::Frame3f frame(vOrigin);
    frame.SetFromNormal(vNormal);
    return frame;
}

}  // namespace

FaceSelectionTool::FaceSelectionTool()
    : m_nStampTriangle(xgm::IMesh::InvalidID),
      m_mRotation(Wm4::Matrix3f::IDENTITY),
      m_vPlaneOrigin(0.0f, 0.0f, 0.0f),
      m_vPlaneNormal(1.0f, 0.0f, 0.0f),
      m_ReferenceColor(0.0f, 0.0f, 0.0f, 0.0f)
{
    m_BaseSymmetryFrame = PlaneFrame(m_vPlaneOrigin, m_vPlaneNormal);
    m_SymmetryFrame = m_BaseSymmetryFrame;
    m_InitialSymmetryFrame = m_BaseSymmetryFrame;

    // The lambdas read the tool's current state whenever a parameter is queried. Size, symmetry
    // and filter values are written through the public setters, so they pass the same range and
    // activity checks as a direct call and are ignored while the tool is inactive.
    ToolParameterSet* pSet = GetParameterSet();
    pSet->AddIntParameter(ToolIntParameter(
        IBrush::kBrushType, [this] { return m_eBrushType; }, [this](int n) { m_eBrushType = n; }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IBrush::kSize, [this] { return GetSize(); }, [this](float f) { SetSize(f); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        IBrush::kRadiusWorld,
        [this] {
            // The brush size is stored in scene units and converted on the way in and out. With a
            // scene-to-world scale of 10 a size of 2 reads as 20, and writing 20 multiplies by 0.1
            // and stores 2. Without a manager the factor is 1.
            const std::shared_ptr<ToolManager> pManager = GetToolManager();
            return m_fBrushSize * static_cast<float>(pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0);
        },
        [this](float f) {
            const std::shared_ptr<ToolManager> pManager = GetToolManager();
            SetSize(f * static_cast<float>(pManager != nullptr ? pManager->GetWorldToSceneScale() : 1.0));
        }));
    pSet->AddBooleanParameter(ToolBooleanParameter(
        IBrush::kSymmetry, [this] { return GetSymmetry(); }, [this](bool b) { SetSymmetry(b); }));
    pSet->AddGroup(kBrushGroup);
    pSet->AddBooleanParameter(ToolBooleanParameter(
        ISelectionFilterProp::kAllowBackFaces, [this] { return GetAllowBackFaces(); },
        [this](bool b) { SetAllowBackFaces(b); }));
    pSet->AddBooleanParameter(ToolBooleanParameter(
        ISelectionFilterProp::kRestrictToExterior, [this] { return GetRestrictToExterior(); },
        [this](bool b) { SetRestrictToExterior(b); }));
    pSet->AddFloatParameter(ToolFloatParameter(
        ISelectionFilterProp::kCreaseAngleThreshold, [this] { return GetCreaseAngleThreshold(); },
        [this](float f) { SetCreaseAngleThreshold(f); }));
    pSet->AddIntParameter(ToolIntParameter(
        ISelectionFilterProp::kExpandMode, [this] { return GetExpandMode(); }, [this](int n) { SetExpandMode(n); }));
    pSet->AddGroup(kFilterGroup);
    pSet->SetGroupHandlers(
        kFilterGroup, [] {}, [this] { ResetFilterDefaults(); });
    pSet->AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kOrigin, [this] { return ITransformable_GetOrigin(); },
        [this](const Wm4::Vector3f& v) { ITransformable_SetOrigin(v); }));
    pSet->AddVector3fParameter(ToolVector3fParameter(
        ITransformable::kNormal, [this] { return m_SymmetryFrame.GetZAxis(); },
        [this](const Wm4::Vector3f& v) { SetNormal(v); }));
    pSet->AddMatrix3fParameter(ToolMatrix3fParameter(
        ITransformable::kRotation, [this] { return ITransformable_GetRotation(); },
        [this](const Wm4::Matrix3f& m) { ITransformable_SetRotation(m); }));
    pSet->AddGroup(ITransformable::InterfaceName());
}

// Defined here because the header only forward-declares SurfaceAreaSelection, and the unique_ptr
// that owns it needs the complete type to delete it.
FaceSelectionTool::~FaceSelectionTool() = default;

int FaceSelectionTool::GetType() const { return TypeID; }

std::string FaceSelectionTool::GetTypeName() const { return "Selection"; }

// The pointer is borrowed from the manager and null without one. Callers fetch it afresh, test it
// and use it at once; it must not be stored, since the tool does not own the settings.
BrushSettingsManager* FaceSelectionTool::Shared() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetBrushSettingsManager().get() : nullptr;
}

void FaceSelectionTool::SetToolManager(std::weak_ptr<ToolManager> pManager)
{
    // The base call comes first: Shared() finds the settings through the stored manager, so
    // loading before it would miss the new one.
    Tool::SetToolManager(std::move(pManager));
    LoadSharedSettings();
}

void FaceSelectionTool::LoadSharedSettings()
{
    const BrushSettingsManager* pShared = Shared();
    if (pShared == nullptr) {
        return;
    }
    // The fields are assigned directly, because the setters refuse while the tool is inactive and
    // would write the same values back to the manager and notify listeners.
    m_fBrushSize = pShared->GetBrushSize();
    m_bSymmetric = pShared->GetSymmetric();
    // Stored values get the same limits as the setters apply: an angle of 120 loads as 90, and an
    // expand mode outside 0 to 2 falls back to GeodesicDistance.
    m_fCreaseAngleThreshold = std::min(std::max(pShared->GetCreaseAngleThreshold(), 0.0f), 90.0f);
    m_bAllowBackFaces = pShared->GetAllowBackFaces();
    m_bRestrictToExterior = pShared->GetRestrictToExterior();
    const int nMode = pShared->GetExpandMode();
    m_eExpandContractMode = (nMode >= GeodesicDistance && nMode <= VertexColor) ? nMode : GeodesicDistance;
}

xgm::VFTriangleMesh* FaceSelectionTool::TargetMesh() const
{
    // Looked up on each call instead of cached, and null when there is no target or the target has
    // no surface, so callers must test the result.
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
    return pSurface != nullptr ? pSurface->GetMesh() : nullptr;
}

bool FaceSelectionTool::Activate()
{
    // Built once, so a later activation keeps the triangles already selected. The mesh, polygons
    // and octree are passed as plain pointers into the target's surface. SetTarget does not rebind
    // them, so the target has to be set before the first activation.
    if (m_pSelection == nullptr) {
        m_pSelection = std::make_unique<xgm::SurfaceAreaSelection>();
        const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr;
        m_pSelection->SetMesh(pSurface != nullptr ? pSurface->GetMesh() : nullptr,
                              pSurface != nullptr ? pSurface->GetPolygons() : nullptr,
                              pSurface != nullptr ? &pSurface->GetOctree() : nullptr);
    }
    // A stamp left from an earlier run is dropped, so nothing can be applied until a new one has
    // been set under the cursor.
    m_bStampSet = false;
    m_bStampROIValid = false;
    Tool::Activate();
    if (const BrushSettingsManager* pShared = Shared()) {
        m_SymmetryFrame = pShared->GetSymmetryFrame();
        m_mRotation = pShared->GetSymmetryRotation();
        m_BaseSymmetryFrame = m_SymmetryFrame;
        m_BaseSymmetryFrame.SetOrigin(pShared->GetSymmetryOrigin());
        m_SymmetryFrame.SetOrigin(pShared->GetSymmetryOrigin());
    }
    // This snapshot is the frame from which later rotations are measured, so it is taken only
    // after the shared plane has been loaded.
    m_InitialSymmetryFrame = m_SymmetryFrame;
    UpdateSymmetryPlane();
    // InstallTriangleFilter returns early for an inactive tool, which is why it follows the base
    // activation.
    InstallTriangleFilter();
    return true;
}

void FaceSelectionTool::Update()
{
    Tool::Update();
    RecordSelectionChange(false);
}

void FaceSelectionTool::OnBeforeDeactivate()
{
    PublishFrame(m_SymmetryFrame);
    RecordSelectionChange(false);
}

void FaceSelectionTool::Shutdown() { Tool::Shutdown(); }

int FaceSelectionTool::GetAcceptAction() { return ToolActionStayActive; }

int FaceSelectionTool::GetCancelAction() { return ToolActionClose; }

void FaceSelectionTool::ApplyAsyncParameterChange(bool /*bApply*/) {}

void FaceSelectionTool::FlushAsyncParameterChange(bool bApply)
{
    // Read before anything else, because ending the grow or running the base step may clear the
    // pending state that decides whether to discard below.
    const bool bPending = IsAsyncChangePending(0);
    if (m_eCurState == GEODESIC_GROW) {
        EndGeodesicGrow();
    }
    Tool::FlushAsyncParameterChange(bApply);
    // The grow is recorded as a selection step of its own; the parameters
    // did not change.
    if (bPending) {
        GetParameterSet()->DiscardValuesChange();
    }
}

void FaceSelectionTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    // In immediate mode the input handlers have already applied their changes, so there is nothing
    // queued to work off.
    if (m_bApplyImmediately) {
        return;
    }
    // Only the queue of the current state is served. Queued work is therefore applied before the
    // state changes, or it stays where it is.
    if (m_eCurState == PAINT_SELECTION) {
        ApplyPendingStamps();
    } else if (m_eCurState == GEODESIC_GROW) {
        ApplyPendingGrow();
    } else if (m_eCurState == EXPAND_CONTRACT) {
        ApplyPendingFlood();
    }
}

// ---- brush settings -------------------------------------------------------------------

void FaceSelectionTool::NotifyBrushChanged()
{
    // The cached triangle list belongs to the old brush, so it is invalidated before the signal: a
    // listener that asks for the stamp's triangles then gets them recomputed.
    m_bStampROIValid = false;
    m_BrushChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(kBrushGroup);
    NotifyListeners();
}

void FaceSelectionTool::SetBrushType(int nType)
{
    if (!IsActive() || nType == m_eBrushType || nType < VolumeBrush || nType > GeodesicDiscBrush) {
        return;
    }
    m_eBrushType = nType;
    NotifyBrushChanged();
}

void FaceSelectionTool::SetSize(float fSize)
{
    // NaN never compares equal to the current size, so the finiteness test is what stops it, and
    // infinity too. Zero is accepted.
    if (!IsActive() || fSize == m_fBrushSize || !std::isfinite(fSize) || fSize < 0.0f) {
        return;
    }
    m_fBrushSize = fSize;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetBrushSize(fSize);
    }
    NotifyBrushChanged();
}

void FaceSelectionTool::SetSymmetry(bool bSymmetric)
{
    if (!IsActive() || bSymmetric == m_bSymmetric) {
        return;
    }
    m_bSymmetric = bSymmetric;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetSymmetric(bSymmetric);
    }
    NotifyBrushChanged();
}

bool FaceSelectionTool::HasSelection() { return m_pSelection != nullptr && m_pSelection->HasSelection(); }

// ---- filters ----------------------------------------------------------------------------

bool FaceSelectionTool::IsExteriorTriangle(unsigned tID) const
{
    // A triangle counts as exterior when its secondary group is InvalidID. A missing mesh or an id
    // that is not a live triangle answers false, and the group is read only after the id has been
    // checked.
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    return pMesh != nullptr && pMesh->IsTriangle(tID) && pMesh->GetTriangleSecondaryGroup(tID) == xgm::IMesh::InvalidID;
}

void FaceSelectionTool::InstallTriangleFilter()
{
    if (!IsActive() || m_pSelection == nullptr || m_pTargetSO == nullptr) {
        return;
    }
    if (m_bRestrictToExterior) {
        // The lambda captures this and asks IsExteriorTriangle at each test. The tool owns the
        // selection that stores it, so the filter does not outlive the tool through it.
        m_pSelection->SetTriangleFilter([this](unsigned tID) { return IsExteriorTriangle(tID); });
    } else {
        m_pSelection->SetTriangleFilter([](unsigned) { return true; });
    }
}

void FaceSelectionTool::SetAllowBackFaces(bool bAllow)
{
    if (!IsActive() || bAllow == m_bAllowBackFaces) {
        return;
    }
    m_bAllowBackFaces = bAllow;
    m_bStampROIValid = false;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetAllowBackFaces(bAllow);
    }
    NotifyListeners();
}

void FaceSelectionTool::SetRestrictToExterior(bool bRestrict)
{
    if (!IsActive()) {
        return;
    }
    if (bRestrict != m_bRestrictToExterior) {
        m_bRestrictToExterior = bRestrict;
        m_bStampROIValid = false;
        if (BrushSettingsManager* pShared = Shared()) {
            pShared->SetRestrictToExterior(bRestrict);
        }
        NotifyListeners();
    }
    InstallTriangleFilter();
}

void FaceSelectionTool::SetCreaseAngleThreshold(float fDegrees)
{
    // NaN would pass through the clamp below unchanged and never equal the stored angle, so it is
    // turned away first.
    if (!IsActive() || std::isnan(fDegrees)) {
        return;
    }
    // The comparison uses the clamped value: asking for 120 while the angle is already 90 changes
    // nothing and notifies nobody.
    const float fClamped = std::min(std::max(fDegrees, 0.0f), 90.0f);
    if (fClamped == m_fCreaseAngleThreshold) {
        return;
    }
    m_fCreaseAngleThreshold = fClamped;
    m_bStampROIValid = false;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetCreaseAngleThreshold(fClamped);
    }
    NotifyListeners();
}

void FaceSelectionTool::SetExpandMode(int nMode)
{
    if (!IsActive() || nMode == m_eExpandContractMode || nMode < GeodesicDistance || nMode > VertexColor) {
        return;
    }
    m_eExpandContractMode = nMode;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetExpandMode(nMode);
    }
    NotifyListeners();
}

void FaceSelectionTool::ResetFilterDefaults()
{
    m_fCreaseAngleThreshold = 0.0f;
    m_bStampROIValid = false;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetCreaseAngleThreshold(0.0f);
    }
}

// ---- symmetry plane ------------------------------------------------------------------------

void FaceSelectionTool::UpdateSymmetryPlane()
{
    // Origin, normal and offset are copies taken from the symmetry frame, so this must run after
    // every change to that frame. For normal (1, 0, 0) and origin (2, 5, 0) the offset is 2. The
    // stamp is invalidated because its mirrored part depends on the plane.
    m_vPlaneOrigin = m_SymmetryFrame.GetOrigin();
    m_vPlaneNormal = m_SymmetryFrame.GetZAxis();
    m_fPlaneD = m_vPlaneNormal.Dot(m_vPlaneOrigin);
    m_bStampROIValid = false;
}

void FaceSelectionTool::NotifyPlaneChanged()
{
    UpdateSymmetryPlane();
    // shared_from_this needs the tool to be owned by a shared_ptr already, so this cannot be
    // called from the constructor. The cached plane is refreshed first, so listeners see the new
    // one.
    m_ToolChangedSignal.Emit(shared_from_this());
    NotifyListeners();
}

void FaceSelectionTool::ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin)
{
    // The limit applies to the squared distance, so moves shorter than about 0.000345 units are
    // ignored.
    if ((vOrigin - m_BaseSymmetryFrame.GetOrigin()).SquaredLength() <= 1.1920929e-7f) {
        return;
    }
    m_BaseSymmetryFrame.SetOrigin(vOrigin);
    m_SymmetryFrame = m_BaseSymmetryFrame;
    m_SymmetryFrame.Rotate(m_mRotation, true);
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetSymmetryOrigin(vOrigin);
        pShared->SetSymmetryFrame(m_SymmetryFrame);
    }
    NotifyPlaneChanged();
}

void FaceSelectionTool::ITransformable_SetRotation(const Wm4::Matrix3f& mRotation)
{
    if (mRotation == m_mRotation) {
        return;
    }
    m_mRotation = mRotation;
    // The rotation is absolute, not added to the last one: it starts from the initial frame each
    // time, so setting 30 and then 40 degrees about one axis ends at 40. The origin is put back
    // afterwards because the initial frame may hold an older one.
    m_SymmetryFrame = m_InitialSymmetryFrame;
    m_SymmetryFrame.Rotate(mRotation, true);
    m_SymmetryFrame.SetOrigin(m_BaseSymmetryFrame.GetOrigin());
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetSymmetryFrame(m_SymmetryFrame);
        pShared->SetSymmetryRotation(mRotation);
    }
    NotifyPlaneChanged();
}

void FaceSelectionTool::SetNormal(const Wm4::Vector3f& vNormal)
{
    Wm4::Matrix3f mRotation;
    // Aligned from the initial normal, not the current one, because ITransformable_SetRotation
    // applies its matrix to the initial frame.
    xgm::ComputeAlignRotation(m_InitialSymmetryFrame.GetZAxis(), vNormal, mRotation);
    ITransformable_SetRotation(mRotation);
}

void FaceSelectionTool::ResetSymmetryPlane()
{
    const xgm::Frame3f frame = PlaneFrame(Wm4::Vector3f(0.0f, 0.0f, 0.0f), Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    m_BaseSymmetryFrame = frame;
    m_SymmetryFrame = frame;
    m_mRotation = Wm4::Matrix3f::IDENTITY;
    if (BrushSettingsManager* pShared = Shared()) {
        pShared->SetSymmetryOrigin(frame.GetOrigin());
        pShared->SetSymmetryFrame(frame);
        pShared->SetSymmetryRotation(m_mRotation);
    }
    NotifyPlaneChanged();
}

std::array<float, 16> FaceSelectionTool::GetSymmetryReflection() const
{
    // The formula holds for a unit normal. With n = (1, 0, 0) and a plane through x = 2 the first
    // row is (-1, 0, 0, 4), which takes x = 5 to -1, and the other rows leave y and z alone.
    const Wm4::Vector3f& n = m_vPlaneNormal;
    const float fTwiceOffset = 2.0f * n.Dot(m_vPlaneOrigin);
    std::array<float, 16> m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r * 4 + c] = (r == c ? 1.0f : 0.0f) - 2.0f * n[r] * n[c];
        }
        m[r * 4 + 3] = fTwiceOffset * n[r];
    }
    m[15] = 1.0f;
    return m;
}

// ---- target and whole-selection operations -------------------------------------------------

void FaceSelectionTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    m_pTargetSO = pTarget;
}

std::set<unsigned> FaceSelectionTool::GetSelectedTriangles() const
{
    return m_pSelection != nullptr ? m_pSelection->GetSelectionSet() : std::set<unsigned>();
}

void FaceSelectionTool::SetSelection(const std::set<unsigned>& triangles, bool bRecord, int nMode)
{
    if (m_pSelection == nullptr) {
        return;
    }
    // An unknown mode such as 7 is treated as a replacement.
    const int nSelectMode = (nMode == AddToSelection || nMode == RemoveFromSelection) ? nMode : ReplaceSelection;
    if (nSelectMode == ReplaceSelection) {
        // A given selection replaces the old one as it is: only adding asks
        // the filter (the hand-overs put back exactly what an edit produced).
        m_pSelection->SetTriangleFilter([](unsigned) { return true; });
        m_pSelection->Select(triangles, ReplaceSelection);
        // The accept-all filter must not stay for later growing and painting. While the tool is
        // inactive this call does nothing, and the next Activate installs the filter.
        InstallTriangleFilter();
    } else {
        m_pSelection->Select(triangles, nSelectMode);
    }
    FinishChange(bRecord);
}

void FaceSelectionTool::InvertSelection(bool bConnected, bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    if (bConnected) {
        m_pSelection->InvertSelectionConnected();
    } else {
        m_pSelection->InvertSelection();
    }
    FinishChange(bRecord);
}

void FaceSelectionTool::SelectConnectedOrAll(bool bConnected, bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    if (bConnected) {
        m_pSelection->ExpandToConnected();
    } else {
        m_pSelection->SelectAll();
    }
    FinishChange(bRecord);
}

void FaceSelectionTool::GrowSelectionOneRing(bool bRecord, int nRings)
{
    // Tested before the cast to unsigned, where -1 would turn into a huge ring count.
    if (m_pSelection == nullptr || nRings <= 0) {
        return;
    }
    m_pSelection->GrowByOneRings(static_cast<unsigned>(nRings));
    FinishChange(bRecord);
}

void FaceSelectionTool::ContractSelectionOneRing(bool bRecord, int nIterations)
{
    fcASSERT(nIterations == 1);
    if (m_pSelection == nullptr) {
        return;
    }
    m_pSelection->ShrinkByOneRing();
    FinishChange(bRecord);
}

void FaceSelectionTool::ExpandToSameGroups(bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    m_pSelection->SelectWholeFaceGroups();
    FinishChange(bRecord);
}

void FaceSelectionTool::ExpandToConnectedGroups(bool bRecord)
{
    if (m_pSelection == nullptr) {
        return;
    }
    m_pSelection->ExpandToFaceGroups();
    FinishChange(bRecord);
}

bool FaceSelectionTool::OptimizeSelectionBoundary(bool bRecord)
{
    // FinishChange runs only after a real change, so a border that is already smooth adds no empty
    // undo step.
    if (m_pSelection != nullptr && m_pSelection->OptimizeSelectionBoundary()) {
        FinishChange(bRecord);
        return true;
    }
    return false;
}

void FaceSelectionTool::SelectByGroupIDs(const std::vector<unsigned>& vGroups, bool bRecord, int nMode)
{
    const xgm::VFTriangleMesh* pMesh = TargetMesh();
    if (m_pSelection == nullptr || pMesh == nullptr) {
        return;
    }
    // The set drops repeated groups, so {3, 3, 5} tests as {3, 5}. An empty list matches no
    // triangle, and in replace mode that clears the selection.
    SelectByGroupIDFilter filter(*pMesh, std::set<unsigned>(vGroups.begin(), vGroups.end()));
    std::set<unsigned> triangles;
    const unsigned nMax = pMesh->GetMaxTriangleID();
    for (unsigned tID = 0; tID < nMax; ++tID) {
        // Ids below the maximum may have gaps, so liveness is checked before the group is looked
        // up.
        if (pMesh->IsTriangle(tID) && filter.IsValid(tID)) {
            triangles.insert(tID);
        }
    }
    SetSelection(triangles, bRecord, nMode);
}

void FaceSelectionTool::RestoreSelection(const std::set<unsigned>& triangles)
{
    if (m_pSelection == nullptr) {
        return;
    }
    // The baseline is read back from the selection, not copied from the argument, so it matches
    // what was actually applied. Without that update the next record would start from the state
    // before the undo.
    m_pSelection->UpdateSelection(triangles, false);
    m_RecordedSelection = m_pSelection->GetSelectionSet();
    m_SelectionChangedSignal.Emit(shared_from_this());
    NotifyListeners();
}

void FaceSelectionTool::RecordSelectionChange(bool bInteractive)
{
    // Changes made while undo or redo runs must not create history of their own.
    if (IsInUndoRedo() || m_pSelection == nullptr) {
        return;
    }
    // The old baseline moves into the node and the current selection becomes the new baseline, so
    // successive nodes join up: from {1, 2} to {1, 2, 3}, then from {1, 2, 3} onwards. The sets
    // are not compared, so a node is forwarded even when they are equal.
    std::set<unsigned> before = std::move(m_RecordedSelection);
    m_RecordedSelection = m_pSelection->GetSelectionSet();
    std::shared_ptr<ToolHistoryNode> pNode;
    if (bInteractive) {
        pNode = std::make_shared<SelectionChangedHistoryNode>(std::move(before), m_RecordedSelection);
    } else {
        pNode = std::make_shared<SelectionChangedHistoryNode_Silent>(std::move(before), m_RecordedSelection);
    }
    ForwardHistoryNode(pNode);
}

void FaceSelectionTool::FinishChange(bool bRecord)
{
    // The recorded path does not emit the selection-changed signal here; the listeners are
    // notified on both paths.
    if (bRecord) {
        RecordSelectionChange(true);
    } else {
        m_SelectionChangedSignal.Emit(shared_from_this());
    }
    NotifyListeners();
}

void FaceSelectionTool::ResetInteractionState()
{
    // Only the state and the brushing flag are reset. The selection, the queued stamps and the
    // recorded baseline stay, and PreRenderUpdate applies nothing while the state is IDLE.
    m_eCurState = IDLE;
    m_bBrushing = false;
}

}  // namespace fc
