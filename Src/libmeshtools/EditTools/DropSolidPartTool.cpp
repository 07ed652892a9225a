/*
 * Drives a solid paste from a decal, a part and a set of parameters, and turns the placed part
 * into a change of the target or a new object. Setters pass values to the paste or the decal and
 * emit change signals; the placed mesh is read back later by preview, accept and Apply. Activate
 * binds the target surface first, because a part is handed to the paste only once that surface is
 * there. For operations 2 and 3 GetAcceptAction has to run before Apply: it computes the boolean
 * change that Apply merely hands on. m_Frame is a copy of the decal's frame, refreshed after the
 * edits made here.
 */
#include "EditTools/DropSolidPartTool.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "EditTools/DecalTool.h"
#include "EditTools/ObjectSplitSteps.h"
#include "Operators/MeshBoolean.h"
#include "Parts/MeshPasteSolid.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

// The names come from the interfaces, so the groups registered in the constructor and those named
// in the change notifications stay the same strings.
const char* const DecalGroup = IDecal::GetParameterGroupName();
const char* const DropGroup = IDragDropSolid::GetParameterGroupName();

}  // namespace

// The parameters are bound to the tool's own getters and setters, so a value written through the
// set takes the same path as a direct call, with its clamping, invalidation and signals.
DropSolidPartTool::DropSolidPartTool() : m_pPaste(new xgm::MeshPasteSolid())
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        IDecal::kRadius, [this] { return GetRadius(); }, [this](float f) { SetRadius(f); }));
    // A second view of m_fRadius in world units. It has no state of its own: both directions
    // convert through the tool manager.
    set.AddFloatParameter(ToolFloatParameter(
        IDecal::kRadiusWorld, [this] { return GetRadiusWorld(); }, [this](float f) { SetRadiusWorld(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDecal::kAngle, [this] { return GetAngle(); }, [this](float f) { SetAngle(f); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        IDecal::kPosition, [this] { return GetPosition(); }, [this](const Wm4::Vector3f& v) { SetPosition(v); }));
    ToolShell::AddGroup(
        *this, DecalGroup, [this] { OnStateCheckpoint(); },
        [this] {
            fcASSERT_AS(false, "false");
            OnResetToDefaults();
        });
    set.AddIntParameter(ToolIntParameter(
        IDragDropSolid::kOperationType, [this] { return GetOperationType(); }, [this](int n) { SetOperationType(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        IDragDropSolid::kFlip, [this] { return GetFlip(); }, [this](bool b) { SetFlip(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDropSolid::kOffset, [this] { return GetOffset(); }, [this](float f) { SetOffset(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IDragDropSolid::kOffsetWorld, [this] { return GetOffsetWorld(); }, [this](float f) { SetOffsetWorld(f); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        IDragDropSolid::kInitialFrameX, [this] { return GetInitialFrameX(); },
        [this](const Wm4::Vector3f& v) { SetInitialFrameX(v); }));
    ToolShell::AddGroup(
        *this, DropGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

// The paste is owned through a raw pointer. The header only forward-declares its type, so the
// delete has to stand here, where the type is complete.
DropSolidPartTool::~DropSolidPartTool() { delete m_pPaste; }

int DropSolidPartTool::GetType() const { return TypeID; }

std::string DropSolidPartTool::GetTypeName() const { return "DragDropSolid"; }

void DropSolidPartTool::Initialize(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<DecalSO>& pDecal)
{
    // This class does not derive from DecalTool and so calls its static helper. Shutdown pairs the
    // call with ReleaseTargets on the same two objects, so both members must still be set by then.
    DecalTool::HoldTargets(static_cast<const Tool*>(this), this, pTarget, pDecal);
    m_pTarget = pTarget;
    m_pDecal = pDecal;
}

bool DropSolidPartTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    if (m_pTarget) {
        // Has to come before StartFromPart: PreparePart returns early while the paste has no base
        // surface, and the part would not reach it. Raw pointers are passed, so the target must
        // stay alive while the paste uses them.
        m_pPaste->SetBaseSurface(m_pTarget->GetSurface().get(), &m_pTarget->GetExpMap());
    }
    StartFromPart();
    // Taken after StartFromPart, so the snapshot starts from the freshly reset values and not from
    // those of an earlier activation.
    ToolShell::BeginActivationSnapshot(*this);
    NotifyDecalParametersChanged();
    NotifyDropParametersChanged();
    return true;
}

bool DropSolidPartTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void DropSolidPartTool::Update()
{
    if (!IsUpdated()) {
        // Calls ToolShell directly. The member OnStateCheckpoint drops requests while IsUpdated is
        // false, which is exactly the case here.
        ToolShell::OnStateCheckpoint(*this);
    }
    Tool::Update();
}

// Bypasses the IsUpdated test of the member OnStateCheckpoint, so the last values are handed over
// even if the tool was never updated.
void DropSolidPartTool::OnBeforeDeactivate() { ToolShell::OnStateCheckpoint(*this); }

void DropSolidPartTool::Shutdown()
{
    Tool::Shutdown();
    DecalTool::ReleaseTargets(this, m_pTarget, m_pDecal);
}

void DropSolidPartTool::PushActivationChange(bool bActivated)
{
    // The references let the lambda reach the part and its owner without copying them. The node
    // receives both because SetPart needs both when history hands the part back.
    const xgm::MeshPart& part = m_Part;
    const std::shared_ptr<void>& pOwner = m_pPartOwner;
    ToolShell::PushActivationChange(*this, [&part, &pOwner, bActivated] {
        return std::make_shared<DropSolidPartActivationChangedHistoryNode>(part, pOwner, bActivated);
    });
}

void DropSolidPartTool::PreparePart()
{
    // A part set before activation just waits in m_Part; Activate binds the surface and then comes
    // back here through StartFromPart.
    if (m_pPaste->GetBaseSurface() == nullptr) {
        return;
    }
    m_pPaste->SetPart(m_Part.Surface());
    // Scale 1 matches the radius that StartFromPart sets to the reference size. The two must
    // agree, since SetRadius derives the scale from their ratio.
    m_pPaste->SetScale(1.0f);
    m_pPaste->Invalidate(1);
}

void DropSolidPartTool::StartFromPart()
{
    PreparePart();
    // Must precede the read of m_Frame's X axis below, or the initial axis would come from the
    // previous frame.
    CopyDecalFrame();
    const Wm4::AxisAlignedBox3f box = m_Part.Mesh().GetBounds();
    float fSize = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The size is the longest edge of the bounding box: a part of 2 by 5 by 3 gives 5.
        // Starting at 0 keeps a box whose Max lies below its Min from giving a negative size.
        fSize = std::max(fSize, box.Max[i] - box.Min[i]);
    }
    // The lower limit keeps the later division by the reference size away from zero, for example
    // when all vertices of the part coincide.
    m_fReferenceSize = std::max(fSize, MinRadius);
    m_fRadius = m_fReferenceSize;
    m_fAngle = m_pDecal ? m_pDecal->GetAngle() : 0.0f;
    m_vInitialFrameX = m_Frame.GetAxisX();
    m_nOperationType = 0;
    m_bFlip = false;
    m_fOffset = 0.0f;
    // The setters compare against m_bFlip and m_fOffset, while GetFlip and GetOffset read the
    // paste, so both copies are reset together. Writing them directly starts no parameter edit;
    // Activate sends the notifications afterwards.
    m_pPaste->SetFlip(false);
    m_pPaste->SetOffset(0.0f);
}

void DropSolidPartTool::CopyDecalFrame()
{
    if (m_pDecal) {
        m_Frame = m_pDecal->GetFrame();
    }
}

void DropSolidPartTool::UpdateDecal()
{
    if (m_pDecal) {
        // The returned set is dropped; the call is made for its effect on the decal. Preview and
        // accept run it before they query the paste.
        m_pDecal->GetUVSet();
    }
}

void DropSolidPartTool::NotifyDecalParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_DecalChangedSignal, DecalGroup);
    // shared_from_this needs the tool to be held by a shared_ptr, as MakeTool does, so no
    // notification may be sent from the constructor.
    m_ToolChangedSignal.Emit(shared_from_this());
}

void DropSolidPartTool::NotifyDropParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_DragDropSolidChangedSignal, DropGroup);
    m_ToolChangedSignal.Emit(shared_from_this());
}

int DropSolidPartTool::SetPart(const xgm::MeshPart& part, const std::shared_ptr<void>& pOwner)
{
    m_Part = part;
    m_pPartOwner = pOwner;
    // Undo and redo hand the part back after the rebuilt tool was activated.
    if (IsActive()) {
        // This resets more than the part: radius, angle, flip, offset and operation all return to
        // their starting values.
        StartFromPart();
    }
    return 2;
}

// The paste takes 1 for a changed placement and 0 for any other change.
void DropSolidPartTool::InvalidateResult(bool bPlacementChanged) { m_pPaste->Invalidate(bPlacementChanged ? 1 : 0); }

void DropSolidPartTool::OnChanged(SceneObject* pObject, SOChangedFlagSet flags)
{
    // The null test matters: without it a null pObject would match a missing decal. Changes of
    // other objects, the target included, are ignored here.
    if (m_pDecal && pObject == m_pDecal.get()) {
        InvalidateResult((flags & DecalSO::DecalChanged) != 0);
        m_ToolChangedSignal.Emit(shared_from_this());
    }
}

void DropSolidPartTool::GetPreviewMeshes(std::list<PreviewGeometry>& vPreviews)
{
    // Cleared before the tests, so an early return leaves an empty list and not the previews of
    // the last call.
    vPreviews.clear();
    UpdateDecal();
    if (m_pPaste->GetBaseSurface() == nullptr || !m_pPaste->HasPart()) {
        return;
    }
    bool bValid = false;
    const xgm::VFTriangleMesh* pMesh = m_pPaste->GetResultMesh(&bValid);
    // An invalid result is passed on together with its flag instead of being dropped here.
    AppendMeshPreview(vPreviews, pMesh, bValid);
}

bool DropSolidPartTool::IsPreviewReady()
{
    UpdateDecal();
    // Asking for the part is enough, as PreparePart hands one over only after a base surface was
    // bound.
    return m_pPaste->HasPart();
}

// ---- world units ---------------------------------------------------------------------------------

float DropSolidPartTool::GetRadiusWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a manager there is no scale to apply, and the scene value is returned unchanged.
    return pManager ? pManager->SceneToWorld(m_fRadius) : m_fRadius;
}

void DropSolidPartTool::SetRadiusWorld(float fRadius)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Converted first and clamped afterwards in SetRadius, so MinRadius is a limit in scene units,
    // not in world units.
    SetRadius(pManager ? pManager->WorldToScene(fRadius) : fRadius);
}

float DropSolidPartTool::GetOffsetWorld()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // With a scene-to-world scale of 20, a stored offset of 0.25 reads as 5. SetOffsetWorld goes
    // the other way with the inverse scale.
    return static_cast<float>(GetOffset() * (pManager ? pManager->GetSceneToWorldScale() : 1.0));
}

void DropSolidPartTool::SetOffsetWorld(float fOffset)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    SetOffset(static_cast<float>(fOffset * (pManager ? pManager->GetWorldToSceneScale() : 1.0)));
}

// ---- setters -------------------------------------------------------------------------------------

void DropSolidPartTool::SetRadius(float fRadius)
{
    // Zero and negative radii become MinRadius, which keeps the scale positive; infinity becomes
    // FLT_MAX.
    const float fClamped = std::min(std::max(fRadius, MinRadius), FLT_MAX);
    ToolShell::SetParameter(*this, m_fRadius, fClamped, [this] {
        // Reads the member and not fClamped, so it relies on SetParameter having stored the value
        // already. With a reference size of 5, a radius of 10 gives scale 2.
        m_pPaste->SetScale(m_fRadius / m_fReferenceSize);
        m_pPaste->Invalidate(1);
        NotifyDecalParametersChanged();
    });
}

void DropSolidPartTool::SetAngle(float fAngle)
{
    ToolShell::SetParameter(*this, m_fAngle, fAngle, [this] {
        if (m_pDecal) {
            // The paste has no angle of its own here: the rotation reaches it through the decal.
            // The frame is copied back only after the turn, so that m_Frame holds the turned axes.
            m_pDecal->SetAngle(m_fAngle);
        }
        m_pPaste->Invalidate(1);
        CopyDecalFrame();
        NotifyDecalParametersChanged();
    });
}

void DropSolidPartTool::SetPosition(const Wm4::Vector3f& vPosition)
{
    // The position lives inside m_Frame, so this setter makes the active and equality tests
    // itself. An unchanged position starts no edit and sends no signal.
    if (!IsActive() || vPosition == m_Frame.GetOrigin()) {
        return;
    }
    BeginParameterEdit();
    // This keeps the position when there is no decal. With one, CopyDecalFrame below replaces the
    // whole frame by what the decal has after the move.
    m_Frame.SetOrigin(vPosition);
    if (m_pDecal) {
        m_pDecal->MoveTo(vPosition);
    }
    m_pPaste->Invalidate(1);
    CopyDecalFrame();
    // The move may have given the frame new axes, so the initial X axis is taken again from the
    // copied frame.
    m_vInitialFrameX = m_Frame.GetAxisX();
    NotifyDecalParametersChanged();
}

void DropSolidPartTool::SetOperationType(int nType)
{
    if (!IsActive() || nType == m_nOperationType) {
        return;
    }
    // The paste is not invalidated: the operation only decides what accept and Apply do with the
    // same placed mesh.
    m_nOperationType = nType;
    NotifyDropParametersChanged();
}

bool DropSolidPartTool::GetFlip() { return m_pPaste->GetFlip(); }

void DropSolidPartTool::SetFlip(bool bFlip)
{
    ToolShell::SetParameter(*this, m_bFlip, bFlip, [this] {
        m_pPaste->SetFlip(m_bFlip);
        NotifyDropParametersChanged();
    });
}

float DropSolidPartTool::GetOffset() { return m_pPaste->GetOffset(); }

void DropSolidPartTool::SetOffset(float fOffset)
{
    ToolShell::SetParameter(*this, m_fOffset, fOffset, [this] {
        m_pPaste->SetOffset(m_fOffset);
        NotifyDropParametersChanged();
    });
}

void DropSolidPartTool::SetInitialFrameX(const Wm4::Vector3f& vX)
{
    m_vInitialFrameX = vX;
    if (m_pDecal) {
        // The decal gets the axis first and its frame is copied afterwards. The paste is not
        // touched here; a change the decal reports reaches it through OnChanged.
        m_pDecal->SetInitialFrameX(vX);
        CopyDecalFrame();
    }
}

void DropSolidPartTool::OnStateCheckpoint()
{
    // Requests before the first update are dropped, since Update records that first checkpoint
    // itself.
    if (IsUpdated()) {
        ToolShell::OnStateCheckpoint(*this);
    }
}

void DropSolidPartTool::OnResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_fOffset = 0.0f;
            m_bFlip = false;
            m_pPaste->SetOffset(0.0f);
            m_pPaste->SetFlip(false);
            // Setting the radius back to the reference size makes the ratio below 1. Angle,
            // position and operation type are left as they are.
            m_fRadius = m_fReferenceSize;
            m_pPaste->SetScale(m_fRadius / m_fReferenceSize);
            m_pPaste->Invalidate(1);
        },
        [this] { NotifyDropParametersChanged(); });
}

// ---- accept --------------------------------------------------------------------------------------

int DropSolidPartTool::GetAcceptAction()
{
    // Published before any test, so the frame goes out even when the accept is refused.
    PublishFrame(m_Frame);
    UpdateDecal();
    if (m_pPaste->GetStatus() != xgm::MeshPasteSolid::StatusValid) {
        ReportAbortContinueError(0);  // the answer changes nothing
        return 16;
    }
    if (m_nOperationType == 2 || m_nOperationType == 3) {
        // Runs here and not in Apply because a failure can still refuse the accept at this point.
        // Operations 0 and 1 need only the valid placement checked above.
        if (!ToolShell::ComputeOnDemand(*this, [this] { return RunBoolean(); })) {
            // A failed union or difference is never replaced by an append.
            ReportFatalError(1);
            return 16;
        }
    }
    return 8;
}

int DropSolidPartTool::GetCancelAction()
{
    PublishFrame(m_Frame);
    return 4;
}

bool DropSolidPartTool::RunBoolean()
{
    // Dropped first, so a failed run cannot leave the result of an earlier one for Apply to use.
    m_pBooleanResult.reset();
    bool bValid = false;
    const xgm::VFTriangleMesh* pPlaced = m_pPaste->GetResultMesh(&bValid);
    if (!bValid || pPlaced == nullptr || !m_pTarget) {
        return false;
    }
    // The boolean gets a surface of its own, because the placed mesh is only borrowed from the
    // paste.
    auto pPart = std::make_shared<xgm::GSurface>();
    *pPart->GetMesh() = *pPlaced;
    *pPart->GetPolygons() = xgm::MeshPolygons(*pPart->GetMesh());
    // The cast only gives access to the UV layers, which are read and copied here. Copying them
    // from the unplaced part relies on the placed mesh having the same triangles.
    xgm::GSurface& centred = const_cast<xgm::GSurface&>(m_pPaste->GetCentredPartSurface());
    for (unsigned i = 0; i < centred.GetUVLayerCount(); ++i) {
        pPart->AddUVLayer(new xgm::UVLayerMesh(*centred.GetUVLayer(i, false)));
    }
    xgm::MeshBoolean boolean;
    boolean.SetOperationType(m_nOperationType == 2 ? xgm::MeshBoolean::Union : xgm::MeshBoolean::Difference);
    // The order matters for a difference: with the target as A and the part as B, the part is cut
    // out of the target and not the reverse.
    boolean.SetSurfaceA(m_pTarget->GetSurface());
    boolean.SetSurfaceB(pPart);
    boolean.SetTrackChanges(true);
    boolean.SetFastPreview(true);
    // Two stages: the fast preview first, then its completion. The second is not started when the
    // first fails.
    if (!boolean.Validate(nullptr) || !boolean.Validate_CompleteFastPreview(nullptr)) {
        return false;
    }
    auto pChange = std::make_shared<xgm::MeshChange>();
    if (!boolean.ComputeResultChange(*pChange)) {
        return false;
    }
    // Stored only after every step succeeded, so the member holds either a complete change or
    // null.
    m_pBooleanResult = pChange;
    return true;
}

void DropSolidPartTool::Apply()
{
    if (!m_pTarget) {
        return;
    }
    if ((m_nOperationType == 2 || m_nOperationType == 3) && m_pBooleanResult) {
        m_pTarget->ApplyMeshChange(m_pBooleanResult);
        return;
    }
    if (m_nOperationType == 1) {
        bool bValid = false;
        // The placed mesh is fetched again and copied into a new surface, so the new object does
        // not depend on the paste, which dies with the tool. The target stays unchanged.
        const xgm::VFTriangleMesh* pPlaced = m_pPaste->GetResultMesh(&bValid);
        const std::shared_ptr<ToolManager> pManager = GetToolManager();
        const std::shared_ptr<Scene> pScene = pManager ? pManager->GetScene() : nullptr;
        if (!bValid || pPlaced == nullptr || !pScene) {
            return;
        }
        auto pSurface = std::make_shared<xgm::GSurface>();
        *pSurface->GetMesh() = *pPlaced;
        *pSurface->GetPolygons() = xgm::MeshPolygons(*pSurface->GetMesh());
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(pSurface);
        // Sharing the target's file transform keeps the new object in the same relation to file
        // coordinates as the target.
        pObject->SetFileTransform(m_pTarget->GetFileTransform(), false);
        xgm::Frame3f frame;
        // Only the rotation is set here; the position of the frame is left to
        // PutFrameAtBoundsCentre.
        frame.SetRotation(m_pPaste->GetPlacementRotation());
        pObject->SetFrame(frame, true);
        PutFrameAtBoundsCentre(*pObject);
        pScene->AddSceneObject(pObject, false);
        pManager->AddNewObjectID(pObject);
        // Counts up until the scene accepts a name: if the first two are refused, the object
        // becomes "Dropped Part 3".
        for (int n = 1;; ++n) {
            if (pScene->SetObjectName(pObject, L"Dropped Part " + std::to_wstring(n), true)) {
                break;
            }
        }
        return;
    }
    // Operation 0: the placed part joins the target mesh as a shell of its own.
    m_pTarget->BeginExternalChange();
    // GetChange has to run between the begin and end calls on the target, so no return may be
    // placed between them.
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    m_pPaste->GetChange(*pChange);
    m_pTarget->EndExternalSurfaceChange(pChange, true, true);
}

// ---- builder -------------------------------------------------------------------------------------

DropSolidPartToolBuilder::DropSolidPartToolBuilder() : ShellToolBuilder(DropSolidPartTool::TypeID) {}

std::shared_ptr<Tool> DropSolidPartToolBuilder::MakeTool() { return std::make_shared<DropSolidPartTool>(); }

void DropSolidPartToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Expects the mesh first and the decal second. Any other count leaves the tool without
    // targets, and an object of the wrong type arrives as null.
    if (vTargets.size() != 2) {
        return;
    }
    static_cast<DropSolidPartTool&>(tool).Initialize(std::dynamic_pointer_cast<MeshSO>(vTargets[0]),
                                                     std::dynamic_pointer_cast<DecalSO>(vTargets[1]));
}

}  // namespace fc
