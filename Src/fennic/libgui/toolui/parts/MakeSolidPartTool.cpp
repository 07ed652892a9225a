/*
 * Turns the selected mesh region into a solid part through an xgm::SolidPartMaker that the tool
 * owns. Activate hands the maker surface and selection, and Render draws the maker's surface while
 * the user sets the parameters. GetAcceptAction does the real work: it has the maker write m_Part,
 * then adds units, hints and icon. Apply only emits that stored part, so it has to follow a
 * successful GetAcceptAction. Changes to the two parameters are announced through
 * NotifyParameters.
 */
#include "libgui/toolui/parts/MakeSolidPartTool.h"

#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "Parts/SolidPartMaker.h"
#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "libgui/toolui/parts/MakePartTool.h"

namespace fc {

namespace {

// The scene's length unit code for millimetres.
constexpr int32_t MillimeterUnits = 3;

}  // namespace

MakeSolidPartTool::MakeSolidPartTool() : m_pSolidPartMaker(new xgm::SolidPartMaker())
{
    // The closures capture this and call the virtual accessors, so overrides in a derived class
    // take effect; they must not be run once the tool is gone.
    ToolParameterSet& parameters = *GetParameterSet();
    parameters.AddBooleanParameter(ToolBooleanParameter(
        MakeSolidPartTool::kFixedSize, [this] { return GetFixedSize(); }, [this](bool b) { SetFixedSize(b); }));
    parameters.AddIntParameter(ToolIntParameter(
        MakeSolidPartTool::kOperationPref, [this] { return GetOperationPreference(); },
        [this](int n) { SetOperationPreference(n); }));
    ToolShell::AddGroup(
        *this, GetParameterGroupName(), [this] { OnStateCheckpoint(); }, [this] { ResetParameters(); });
}

MakeSolidPartTool::~MakeSolidPartTool()
{
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    // The constructor allocates the maker and nothing replaces it, so the pointer is valid for the
    // tool's whole life and this is its one delete.
    delete m_pSolidPartMaker;
}

int MakeSolidPartTool::GetType() const { return TypeID; }

std::string MakeSolidPartTool::GetTypeName() const { return "MakeSolidPart"; }

bool MakeSolidPartTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    if (m_pTargetSO == nullptr || m_pTargetSO->GetSurface() == nullptr) {
        return false;
    }
    std::set<unsigned> triangles;
    for (int t : m_SelectedTriangles) {
        // A negative id would turn into a huge unsigned one; the others are passed on for the
        // maker to judge.
        if (t >= 0) {
            triangles.insert(static_cast<unsigned>(t));
        }
    }
    // The order matters: the ids refer to the surface, so the selection is tried only when the
    // surface was accepted.
    if (!m_pSolidPartMaker->SetSurface(m_pTargetSO->GetSurface().get()) ||
        !m_pSolidPartMaker->SetSelection(triangles)) {
        return false;
    }
    // A region of no triangles makes no part, nor one whose copy cannot be
    // closed into a solid.
    if (m_pSolidPartMaker->GetSurface().GetMesh()->GetTriangleCount() == 0 || !m_pSolidPartMaker->IsClosed()) {
        return false;
    }
    // The fields are written directly and announced once, so the defaults do not pass through the
    // setters as edits.
    m_bFixedSize = true;
    m_nOperationPreference = 0;
    NotifyParameters();
    // Taken after the defaults are in place, so the snapshot does not start from values left by an
    // earlier activation.
    ToolShell::BeginActivationSnapshot(*this);
    return true;
}

bool MakeSolidPartTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void MakeSolidPartTool::Update()
{
    // Replaying history must not add markers of its own.
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(std::make_shared<SolidPartMakerParamsChangedHistoryNode>());
    }
    Tool::Update();
}

void MakeSolidPartTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    // Keeps the destructor and SetTarget from popping again; the pointer itself stays for the file
    // name in Apply.
    m_bHoldsTarget = false;
}

int MakeSolidPartTool::GetAcceptAction()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Converting a length of 1 yields the scale factor: with a scene in centimetres it is 10, and
    // an edge of 2.5 is stored as 25. Without a manager the factor is 1 and lengths stay as they
    // are.
    const double fToMillimeters = pManager != nullptr ? pManager->SceneToMillimeters(1.0f) : 1.0;
    const bool bMade = m_pSolidPartMaker->GetPart(m_Part, fToMillimeters);
    // Units and hints are set after GetPart, so nothing it writes to m_Part can replace them.
    m_Part.m_nUnits = MillimeterUnits;
    m_Part.m_bFixedSizeHint = m_bFixedSize;
    m_Part.m_nAppendOperationPreference = m_nOperationPreference;
    if (!bMade) {
        // A failed part is not applied: true from the report cancels all, false keeps the tool
        // active for another try. No icon is grabbed in either case.
        return ReportAbortContinueError(0) ? ToolActionCancelAll : ToolActionStayActive;
    }
    m_pIcon = MakePartTool::GrabIcon(*this, m_pSolidPartMaker->GetSurface());
    m_Part.m_pIcon = m_pIcon;
    return ToolActionApply;
}

int MakeSolidPartTool::GetCancelAction() { return ToolActionClose; }

void MakeSolidPartTool::Apply()
{
    const std::string sFilename = m_pTargetSO != nullptr ? m_pTargetSO->GetFilename() : std::string();
    m_PartMade.Emit(m_Part, sFilename);
}

InteractionResult MakeSolidPartTool::OnKeyEvent(const KeyEvent& event)
{
    // Both keys flip the same flag, so Up followed by Down ends where it began. Without a target
    // the keys get the default result, like any other key.
    if (m_pTargetSO != nullptr && (event.nCode == KeyEvent::UpArrow || event.nCode == KeyEvent::DownArrow)) {
        m_bShowFrame = !m_bShowFrame;
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult();
}

void MakeSolidPartTool::Render(Renderer* pRenderer)
{
    if (pRenderer == nullptr) {
        return;
    }
    // Validity is asked on each draw, so the colour mode changes from 0 to 3 as soon as the maker
    // stops validating.
    const bool bValid = m_pSolidPartMaker->Validate();
    pRenderer->DrawMeshWithWireframeInColorMode(&m_pSolidPartMaker->GetSurface(), bValid ? 0 : 3, nullptr, false);
    if (!m_bShowFrame) {
        return;
    }
    const xgm::Frame3f& frame = m_pSolidPartMaker->GetFrame();
    const Wm4::Vector3f O = frame.GetOrigin();
    const Wm4::Vector3f X = frame.GetAxis(0), Y = frame.GetAxis(1), Z = frame.GetAxis(2);
    auto vertex = [](const Wm4::Vector3f& p) { glVertex3f(p.X(), p.Y(), p.Z()); };
    // Saves the enables, depth mask, line width and blend function changed below. Each path from
    // here must reach glPopAttrib, or the attribute stack stays unbalanced.
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    // With the depth test off, the axes show even where the mesh would cover them.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_LIGHTING);
    glLineWidth(5.0f);
    glBegin(GL_LINES);
    glColor4f(0.83f, 0.07f, 0.07f, 1.0f);
    vertex(O);
    vertex(O + 0.2f * Z);
    // GL_LINES takes vertices in pairs, so the point at 0.2 is repeated to start a second Z
    // segment. It is sent while alpha is still 1 and the end at 0.3 has alpha 0, so blending fades
    // the tip out.
    vertex(O + 0.2f * Z);
    glColor4f(0.83f, 0.07f, 0.07f, 0.0f);
    vertex(O + 0.3f * Z);
    glColor4f(0.14f, 0.9f, 0.14f, 1.0f);
    // X and Y are 0.1 long, half the solid part of Z, which makes the Z direction stand out.
    vertex(O);
    vertex(O + 0.1f * X);
    vertex(O);
    vertex(O + 0.1f * Y);
    glEnd();
    glPopAttrib();
}

void MakeSolidPartTool::SetFixedSize(bool bFixed)
{
    ToolShell::SetParameter(*this, m_bFixedSize, bFixed, [this] { NotifyParameters(); });
}

void MakeSolidPartTool::SetOperationPreference(int nPreference)
{
    // Callers keep to the codes 0 to 4, as the value is passed on as given; the cast matches the
    // int32_t field.
    ToolShell::SetParameter(*this, m_nOperationPreference, static_cast<int32_t>(nPreference),
                            [this] { NotifyParameters(); });
}

void MakeSolidPartTool::OnStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void MakeSolidPartTool::ResetParameters()
{
    if (!IsActive()) {
        return;
    }
    // Opened before the fields change, so the edit begins with the old values.
    BeginParameterEdit();
    m_bFixedSize = true;
    m_nOperationPreference = 0;
    NotifyParameters();
}

// Tells both the observers of the parameter group and the tool's own listeners. Code that writes
// the fields directly, as Activate and ResetParameters do, has to call it afterwards.
void MakeSolidPartTool::NotifyParameters()
{
    GetParameterSet()->NotifyGroupChanged(GetParameterGroupName());
    NotifyListeners();
}

void MakeSolidPartTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // Releasing the old object first keeps pushes and pops paired when the target is replaced or
    // set to null.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void MakeSolidPartTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // Passing back the set that GetSelectedTriangles returned is a no-op.
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

void MakeSolidPartTool::PushActivationChange(bool bActivated)
{
    // The node is given the selection as it stands at this call, so the two nodes of one session
    // differ if it was edited in between.
    ToolShell::PushActivationChange(*this, [&] {
        return std::make_shared<SolidPartMakerActivationChangedHistoryNode>(bActivated, m_SelectedTriangles);
    });
}

MakeSolidPartToolBuilder::MakeSolidPartToolBuilder() : ShellToolBuilder(MakeSolidPartTool::TypeID) {}

std::shared_ptr<Tool> MakeSolidPartToolBuilder::MakeTool() { return std::make_shared<MakeSolidPartTool>(); }

void MakeSolidPartToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // Only the first object is used and the list must not be empty; one of another class gives a
    // null target, which Activate refuses.
    static_cast<MakeSolidPartTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

SolidPartMakerActivationChangedHistoryNode::SolidPartMakerActivationChangedHistoryNode(
    bool bActivated, const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::MakeSolidPartTool>("MakeSolidPartTool", bActivated,
                                                                           sTriangles)
{
}

int32_t SolidPartMakerParamsChangedHistoryNode::GetType() const { return 0; }

std::string SolidPartMakerParamsChangedHistoryNode::Describe() const { return "[MakeSolidPartTool - ParamsChanged]"; }

// Undo and redo pass through here alike and change no parameter, since the marker holds no values.
void SolidPartMakerParamsChangedHistoryNode::Apply(const std::shared_ptr<fc::Tool>& pTool, bool)
{
    fcASSERT_AS(std::dynamic_pointer_cast<fc::MakeSolidPartTool>(pTool) != nullptr, "pTool");
}
