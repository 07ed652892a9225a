/*
 * Turns a triangle selection into a library part by driving a part maker, and keeps the edits made
 * on the way undoable. The target and selection must be set before Activate, which loads them into
 * the maker. Keys and the hole-fill setters then change the maker and invalidate it, and Render
 * draws its current state. Setting changes collect behind a dirty flag until
 * OnInteractionCompleted turns them into one history node. GetAcceptAction makes the part and the
 * icon, and Apply emits them, so accepting has to come first.
 */
#include "libgui/toolui/parts/MakePartTool.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "core/IFrameBufferManager.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "spatial/ViewFrustum.h"
#include "Parts/PartMaker.h"

namespace fc {

namespace {

// Pi is computed in double and narrowed to float just in the two factors; 180 degrees become about
// 3.14159 radians.
const double g_fPi = 4.0 * std::atan(1.0);
const float g_fRadToDeg = static_cast<float>(180.0 / g_fPi);
const float g_fDegToRad = static_cast<float>(g_fPi / 180.0);

}  // namespace

MakePartTool::MakePartTool() : m_pPartMaker(new xgm::PartMaker()) {}

MakePartTool::~MakePartTool()
{
    // The flag is false after Shutdown, so the owner pushed by SetTarget is popped once, whether
    // the tool was shut down or is simply destroyed.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    delete m_pPartMaker;
}

int MakePartTool::GetType() const { return TypeID; }

std::string MakePartTool::GetTypeName() const { return "MakePart"; }

bool MakePartTool::Activate()
{
    Tool::Activate();
    // Recorded before the region is tested, so a refused activation has its node too.
    PushActivationChange(true);
    if (m_pTargetSO == nullptr || m_pTargetSO->GetSurface() == nullptr) {
        return false;
    }
    std::set<unsigned> triangles;
    for (int t : m_SelectedTriangles) {
        // A negative index would turn into a huge unsigned one: -1 would become 4294967295.
        if (t >= 0) {
            triangles.insert(static_cast<unsigned>(t));
        }
    }
    // The surface has to be accepted first; if SetSurface fails, the selection is not handed over
    // at all.
    if (!m_pPartMaker->SetSurface(m_pTargetSO->GetSurface().get()) || !m_pPartMaker->SetSelection(triangles)) {
        return false;
    }
    m_pPartMaker->Invalidate();
    m_HoleFillerChangedSignal.Emit();
    return true;
}

bool MakePartTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void MakePartTool::Update()
{
    // The values the tool starts with.
    RecordSettings(GetSettings());
    Tool::Update();
}

void MakePartTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    // Just the hold is given up. The pointer stays, so the target's file name can still be read.
    m_bHoldsTarget = false;
}

int MakePartTool::GetAcceptAction()
{
    // The flag is set anew on each accept, so a failed attempt after a successful one also stops
    // Apply from emitting the earlier part.
    m_bPartMade = m_pPartMaker->GetPart(m_Part);
    if (!m_bPartMade) {
        // A part that could not be made is never handed on: the user either
        // goes on editing or ends the tool without a part.
        return ReportAbortContinueError(0) ? ToolActionCancelAll : ToolActionStayActive;
    }
    // The icon may be null, for example without a camera; the part is still applied.
    m_pIcon = GrabIcon(*this, m_pPartMaker->GetPartSurface());
    m_Part.m_pIcon = m_pIcon;
    return ToolActionApply;
}

int MakePartTool::GetCancelAction() { return ToolActionClose; }

void MakePartTool::Apply()
{
    if (!m_bPartMade) {
        return;
    }
    const std::string sFilename = m_pTargetSO != nullptr ? m_pTargetSO->GetFilename() : std::string();
    m_PartMade.Emit(m_Part, sFilename);
}

std::shared_ptr<xgm::Image> MakePartTool::GrabIcon(const Tool& tool, const xgm::GSurface& surface)
{
    const std::shared_ptr<ToolManager> pManager = tool.GetToolManager();
    if (pManager == nullptr || pManager->GetCamera() == nullptr || pManager->GetImageRenderer() == nullptr) {
        return nullptr;
    }
    // The icon's frame is found by projecting the surface's vertices with the current camera and
    // collecting their screen bounds, so the icon shows the region as the user sees it at that
    // moment.
    xgm::ViewFrustum view;
    pManager->GetCamera()->GetWorldToScreenTransform(view);
    xgm::ScreenBoundsAccumulator bounds;
    bounds.SetView(view);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        mesh.GetVertex(*it, p);
        bounds.AddPoint(p);
    }
    if (!bounds.IsValid()) {
        return nullptr;
    }
    return pManager->GetImageRenderer()->GrabImage(bounds.GetScreenRect(false), IconSize, true);
}

// ---- input and drawing ---------------------------------------------------------------------------

InteractionResult MakePartTool::OnKeyEvent(const KeyEvent& event)
{
    const size_t nLoops = m_pPartMaker->GetBoundaryLoops().size();
    // Without loops the arrow keys are all left unhandled, which also avoids a remainder by zero
    // below.
    if (m_pTargetSO == nullptr || nLoops == 0) {
        return InteractionResult();
    }
    const unsigned n = static_cast<unsigned>(nLoops);
    const unsigned i = m_pPartMaker->GetBoundaryLoopIndex();
    switch (event.nCode) {
    case KeyEvent::LeftArrow:
        m_pPartMaker->SetBoundaryLoopIndex((i + 1) % n);
        m_pPartMaker->Invalidate();
        return InteractionResult(InteractionResult::Handled);
    case KeyEvent::RightArrow:
        // Adding n first keeps the unsigned value from dropping below zero: with 3 loops, index 0
        // steps to (3 + 0 - 1) % 3 = 2.
        m_pPartMaker->SetBoundaryLoopIndex((n + i - 1) % n);
        m_pPartMaker->Invalidate();
        return InteractionResult(InteractionResult::Handled);
    case KeyEvent::UpArrow:
    case KeyEvent::DownArrow:
        m_bShowLoops = !m_bShowLoops;
        return InteractionResult(InteractionResult::Handled);
    default:
        return InteractionResult();
    }
}

void MakePartTool::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr) {
        return;
    }
    const bool bValid = m_pPartMaker->IsValid();
    const xgm::GSurface& surface = m_pPartMaker->GetPartSurface();
    pRenderer->DrawMeshWithWireframeInColorMode(&surface, bValid ? 0 : 3, nullptr, false);
    if (!m_bShowLoops) {
        return;
    }
    // Saves the enables, depth mask, blend function and line width changed below. A return added
    // between here and glPopAttrib would leave the attribute stack unbalanced.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    // With the depth test off, the cap and loops show through the mesh in front of them; with
    // depth writes off, they do not hide what is drawn later.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    pRenderer->PushDefaultOverrideShader(1);
    pRenderer->DrawMesh(&m_pPartMaker->GetFillSurface(), Wm4::Vector4f(0.14f, 0.9f, 0.14f, 0.3f), nullptr, false,
                        nullptr);
    pRenderer->PopOverrideShader();
    glDisable(GL_LIGHTING);
    glLineWidth(5.0f);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const std::vector<std::vector<unsigned>>& vLoops = m_pPartMaker->GetBoundaryLoops();
    for (size_t k = 0; k < vLoops.size(); ++k) {
        if (k == m_pPartMaker->GetBoundaryLoopIndex()) {
            glColor4f(0.03f, 0.03f, 0.78f, 0.2f);
        } else {
            glColor4f(0.08f, 0.08f, 0.08f, 0.2f);
        }
        glBegin(GL_LINE_LOOP);
        for (unsigned vID : vLoops[k]) {
            // Loop entries that are not vertices of the part surface are skipped, and the line
            // joins their neighbours directly.
            if (mesh.IsVertex(vID)) {
                Wm4::Vector3f p;
                mesh.GetVertex(vID, p);
                glVertex3f(p.X(), p.Y(), p.Z());
            }
        }
        glEnd();
    }
    glPopAttrib();
}

// ---- ISelectedAreaManipulationTool ---------------------------------------------------------------

void MakePartTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old target loses its owner before the new one gains it, so the pushes and pops stay
    // balanced even when the same object is set again. A null target just releases the old one.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void MakePartTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // GetSelectedTriangles hands out the member itself, so a caller may pass that same set back;
    // it then already holds the wanted triangles.
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

// ---- IHoleFiller ---------------------------------------------------------------------------------

int MakePartTool::GetFillType() { return FillTypeOfMode(m_pPartMaker->GetHoleFiller().GetFillType()); }

void MakePartTool::SetFillType(int nType)
{
    if (!IsActive() || nType == GetFillType()) {
        return;
    }
    xgm::HoleFiller& filler = m_pPartMaker->GetHoleFiller();
    // Must run before the filler is touched, otherwise the undo values would already contain the
    // new type.
    BeginSettingChange();
    if (nType >= Coils && nType <= Membrane) {
        filler.SetFillType(static_cast<xgm::HoleFiller::HoleFillType>(ModeOfFillType(nType)));
    }
    m_pPartMaker->Invalidate();
    m_pPartMaker->IsValid();
    FinishSettingChange();
}

float MakePartTool::GetBulge()
{
    return m_pPartMaker->GetHoleFiller().GetBoundaryDeformer()->GetTwistAngle() * g_fRadToDeg;
}

void MakePartTool::SetBulge(float fDegrees)
{
    xgm::IBoundaryDeformer* pDeformer = m_pPartMaker->GetHoleFiller().GetBoundaryDeformer();
    // The interface speaks degrees, the deformer radians: a bulge of 90 is stored as a twist of
    // about 1.5708. The comparison is made in radians, the stored unit.
    const float fRadians = fDegrees * g_fDegToRad;
    if (!IsActive() || fRadians == pDeformer->GetTwistAngle()) {
        return;
    }
    BeginSettingChange();
    pDeformer->SetTwistAngle(fRadians);
    FinishSettingChange();
}

float MakePartTool::GetScale() { return m_pPartMaker->GetHoleFiller().GetScale(); }

void MakePartTool::SetScale(float fScale)
{
    if (!IsActive() || fScale == GetScale()) {
        return;
    }
    BeginSettingChange();
    m_pPartMaker->GetHoleFiller().SetScale(fScale);
    FinishSettingChange();
}

MakePartTool::Settings MakePartTool::GetSettings()
{
    Settings settings;
    settings.nFillType = GetFillType();
    settings.fBulge = GetBulge();
    settings.fScale = GetScale();
    return settings;
}

void MakePartTool::BeginSettingChange()
{
    // Just the first change of an edit takes the snapshot. Dragging the scale from 1.0 over 1.2 to
    // 1.5 keeps 1.0 as the value to undo to, because the dirty flag is already set at the second
    // step.
    if (!IsInUndoRedo() && !m_bSettingsDirty) {
        m_SettingsBefore = GetSettings();
    }
}

void MakePartTool::FinishSettingChange()
{
    // The deformation and the part both depend on the setting, so both are invalidated before
    // anyone is told of the change and can read the maker.
    m_pPartMaker->GetHoleFiller().InvalidateDeformation();
    m_pPartMaker->Invalidate();
    m_HoleFillerChangedSignal.Emit();
    NotifyListeners();
    // Changes made by undo or redo do not mark the settings dirty, so the next finished
    // interaction does not record them as a new edit.
    if (!IsInUndoRedo()) {
        m_bSettingsDirty = true;
    }
}

void MakePartTool::OnInteractionCompleted()
{
    if (IsUpdated() && m_bSettingsDirty) {
        // One undo step per finished edit.
        RecordSettings(m_SettingsBefore);
        m_bSettingsDirty = false;
        PushInteractionGuard();
    }
}

void MakePartTool::RecordSettings(const Settings& before)
{
    if (IsInUndoRedo()) {
        return;
    }
    auto pNode = std::make_shared<PartMakerParamsChangedHistoryNode>();
    pNode->m_Before = before;
    // Read at this point, so the new values must already be stored when this is called.
    pNode->m_After = GetSettings();
    ForwardHistoryNode(pNode);
}

void MakePartTool::PushActivationChange(bool bActivated)
{
    // The callback captures the argument and this tool by reference, so it may run just during
    // this call and must not be kept.
    ToolShell::PushActivationChange(*this, [&] {
        return std::make_shared<PartMakerActivationChangedHistoryNode>(bActivated, m_SelectedTriangles);
    });
}

MakePartToolBuilder::MakePartToolBuilder() : ShellToolBuilder(MakePartTool::TypeID) {}

std::shared_ptr<Tool> MakePartToolBuilder::MakeTool() { return std::make_shared<MakePartTool>(); }

void MakePartToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The cast relies on MakeTool having created the tool, and the list must not be empty. An
    // object that is not a mesh gives a null target, which Activate refuses.
    static_cast<MakePartTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

PartMakerActivationChangedHistoryNode::PartMakerActivationChangedHistoryNode(bool bActivated,
                                                                             const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::MakePartTool>("MakePartTool", bActivated, sTriangles)
{
}

int32_t PartMakerParamsChangedHistoryNode::GetType() const { return 0; }

std::string PartMakerParamsChangedHistoryNode::Describe() const { return "[MakePartTool - ParamsChanged]"; }

void PartMakerParamsChangedHistoryNode::Apply(const std::shared_ptr<fc::Tool>& pTool, bool bRedo)
{
    const auto pMaker = std::dynamic_pointer_cast<fc::MakePartTool>(pTool);
    fcASSERT_AS(pMaker != nullptr, "pTool");
    if (pMaker == nullptr) {
        return;
    }
    const fc::MakePartTool::Settings& settings = bRedo ? m_After : m_Before;
    // Each setter skips a value that is already current and does nothing on an inactive tool.
    // Because they are the panel's own setters, listeners are notified as after a user's edit, but
    // no new node arises while undo or redo runs.
    pMaker->SetFillType(settings.nFillType);
    pMaker->SetBulge(settings.fBulge);
    pMaker->SetScale(settings.fScale);
}
