// Brush, part and stamp commands (categories 8, 9 and 10): a volume-brush
// stroke from a list of samples, a part of the current part library dropped
// onto the selected mesh, moved and accepted, and a polygon stamp pressed in
// at a point. They drive the running tools as the mouse would; the part and
// stamp results say whether they succeeded.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BrushTools/VolumeBrushTool.h"
#include "Core/Tool.h"
#include "Core/ToolInitializer.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/DropTool.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/StoredCommandsValues.h"

namespace fc {
namespace {

using SC = StoredCommands;
using StoredCommandsValues::ArgumentText;

// The source the assertions of these commands name.
constexpr const char* kAssertSource = "Src/fennic/sg/StoredCommands_Tool";
constexpr int kBrushTypeLine = 76;
constexpr int kStampTypeLine = 201;
constexpr int kStampIDsLine = 218;

// A nonzero answer from the handler breaks into the debugger; with zero the caller simply carries
// on, so the command still runs after a failed check. The parentheses around lgASSERT keep a
// function-like macro of that name from expanding here, which lets the source and position be
// passed explicitly.
void ReportAssertion(int nLine, const char* pCondition)
{
    if ((lgASSERT)(kAssertSource, nLine, pCondition) != 0)
        lgDebugBreak();
}

bool IsFinite(const Wm4::Vector3f& v) { return std::isfinite(v.X()) && std::isfinite(v.Y()) && std::isfinite(v.Z()); }

Wm4::Vector3f ToVector3f(const SC::Vector& v) { return Wm4::Vector3f(v.x, v.y, v.z); }

// The record's frame (origin, Z, X, Y) with each axis normalised.
xgm::Frame3f ToFrame(const SC::Frame& f)
{
    // Fields are picked by name because the constructor takes X, Y, Z while the record keeps Z
    // first.
    return xgm::Frame3f(ToVector3f(f.vOrigin), ToVector3f(f.vX), ToVector3f(f.vY), ToVector3f(f.vZ));
}

bool IsFinite(const SC::Frame& f)
{
    return IsFinite(ToVector3f(f.vOrigin)) && IsFinite(ToVector3f(f.vX)) && IsFinite(ToVector3f(f.vY)) &&
           IsFinite(ToVector3f(f.vZ));
}

// The frame nearest on the mesh's surface: the origin with identity axes when
// the mesh has no nearest point.
xgm::Frame3f NearestSurfaceFrame(MeshSO& mesh, const xgm::Frame3f& frame)
{
    xgm::Frame3f nearest;
    xgm::Frame3f projected;
    if (mesh.ProjectFrame(frame, projected))
        nearest = projected;
    return nearest;
}

// The frame moved onto the surface, its Z axis turned onto the surface normal.
xgm::Frame3f SnapToSurface(MeshSO& mesh, xgm::Frame3f frame, xgm::Frame3f& nearest)
{
    // The surface frame is handed back as well, since MovePart needs its normal after the snap.
    // When the projection finds nothing, the result sits at the origin with an unrotated Z axis,
    // and the caller gets no separate signal.
    nearest = NearestSurfaceFrame(mesh, frame);
    frame.SetOrigin(nearest.GetOrigin());
    frame.AlignZAxisWith(nearest);
    return frame;
}

// What one command works on, read once before it runs. Each pointer may be null, so the runners
// check the ones they use; the shared ownership keeps the objects alive even if a tool drops them
// midway.
struct Targets
{
    std::shared_ptr<Scene> pScene;
    std::shared_ptr<ToolManager> pManager;
    std::shared_ptr<MeshSO> pSelectedMesh;  // the first selected object when it is a mesh
};

// Null when there is no manager, no active tool, a tool of another type, or an object whose class
// does not match its type id, so callers need a single null test.
template <class TTool>
std::shared_ptr<TTool> ActiveToolOf(const Targets& t, int nType)
{
    const std::shared_ptr<Tool> pTool = t.pManager != nullptr ? t.pManager->GetActiveTool() : nullptr;
    if (pTool == nullptr || pTool->GetType() != nType)
        return nullptr;
    return std::dynamic_pointer_cast<TTool>(pTool);
}

void CancelRunningTools(const Targets& t)
{
    if (t.pManager != nullptr && t.pManager->HasActiveTool())
        t.pManager->CancelAllTools(false);
}

// ---- brush -------------------------------------------------------------------------------------

void RunBrushStroke(const SC::BrushArgs& b, const Targets& t)
{
    // A wrong type is only reported; the samples below are still run as a stroke.
    if (b.eType != 0)
        ReportAssertion(kBrushTypeLine, "c.c.brush.eType == Stroke3D");
    const std::shared_ptr<VolumeBrushTool> pBrush = ActiveToolOf<VolumeBrushTool>(t, ToolTypeId::VolumeBrush);
    if (pBrush == nullptr)
        return;
    // Samples are four floats each: x, y, z and pressure. The count comes from the client, so it
    // is clamped to the list's room, and the loop ignores an incomplete tail: with 10 floats,
    // samples start at 0 and 4, and floats 8 and 9 are left out.
    const int nFloats = std::clamp(b.vPoints.nCount, 0, SC::CommandFloatListRoom);
    const float* f = b.vPoints.pData;
    bool bStarted = false;
    for (int i = 0; i + 4 <= nFloats; i += 4) {
        const Wm4::Vector3f vPoint(f[i], f[i + 1], f[i + 2]);
        // A point or pressure a client got wrong places nothing.
        if (!IsFinite(vPoint) || !std::isfinite(f[i + 3]))
            continue;
        // The stroke opens at the first usable sample, not at index 0, because earlier ones may
        // have been skipped. That sample then also goes through ContinueStrokeAtPoint, so a list
        // of one sample still makes a mark.
        if (!bStarted) {
            pBrush->SetBrushHitAtPoint(vPoint);
            pBrush->BeginStroke(f[i + 3]);
            bStarted = true;
        }
        pBrush->ContinueStrokeAtPoint(vPoint, f[i + 3], true);
        pBrush->PreRenderUpdate();
    }
    pBrush->EndStroke();  // nothing when no stroke began
}

// ---- part --------------------------------------------------------------------------------------

void AppendResultIDs(DropTool& drop, SC::ListResult& r)
{
    // IDs are added behind those already in the list, and whatever exceeds the room is dropped.
    // With nCount at 3 and two new IDs, they land at indices 3 and 4 and nCount becomes 5.
    std::vector<int> vIDs;
    drop.GetResultIDs(vIDs);
    const size_t nRoom = static_cast<size_t>(SC::IntListRoom);
    const size_t nHave = static_cast<size_t>(std::clamp(r.vIntList.nCount, 0, SC::IntListRoom));
    const size_t n = std::min(vIDs.size(), nRoom - nHave);
    std::copy(vIDs.begin(), vIDs.begin() + static_cast<std::ptrdiff_t>(n), r.vIntList.pData + nHave);
    r.vIntList.nCount = static_cast<int32_t>(nHave + n);
}

// Snaps the frame to the selected mesh, adds a decal there and starts the drop tool on it. Needs a
// non-null manager, which RunPartCommand has checked.
void InsertPart(const SC::PartArgs& a, SC::ListResult& r, StoredCommandsContext& context, const Targets& t)
{
    // This comes before the argument checks, so a command refused below has still ended the
    // running tool.
    CancelRunningTools(t);
    if (t.pSelectedMesh == nullptr || t.pScene == nullptr || !IsFinite(a.fFrame))
        return;
    // A copy of the selection: the decal pushed onto it goes to the tool without changing what the
    // scene has selected.
    ToolManager::ObjectList vObjects = t.pScene->GetSelection();
    xgm::Frame3f nearest;
    const xgm::Frame3f frame = SnapToSurface(*t.pSelectedMesh, ToFrame(a.fFrame), nearest);
    const std::shared_ptr<ToolInitializer> pInitializer = context.MakePartInitializer(ArgumentText(a.sString), frame);
    if (pInitializer == nullptr)
        return;
    const std::shared_ptr<DecalSO> pDecal = t.pScene->AddDecalSO(t.pSelectedMesh, false);
    vObjects.push_back(pDecal);
    const std::shared_ptr<Tool> pStarted =
        t.pManager->ActivateTool(DropTool::TypeID, vObjects, pInitializer.get(), nullptr, false);
    // The decal was added before the tool could refuse it, so it has to be taken out again here.
    // The IsDecal test covers the case where it has already left the scene.
    if (pStarted == nullptr && pDecal != nullptr && t.pScene->IsDecal(pDecal)) {
        // A refused drop leaves no decal behind.
        t.pScene->RemoveSceneObject(pDecal);
    }
    const std::shared_ptr<DropTool> pDrop = ActiveToolOf<DropTool>(t, DropTool::TypeID);
    if (pDrop != nullptr) {
        // The outcome of this first update is ignored; bOK comes from the one that follows the
        // radius.
        pDrop->UpdateDrop();
        pDrop->SetRadius(a.fValue);
        r.bOK = pDrop->UpdateDrop() ? 1 : 0;
    }
    // With the flag set the function leaves here whether or not the update worked, and no IDs are
    // written; AcceptPart writes them later.
    if (a.bFlag != 0)
        return;  // the drop tool stays for later commands
    // A nonzero bOK implies that pDrop is set. The IDs are read while the tool is still active,
    // before accepting ends it.
    if (r.bOK != 0) {
        AppendResultIDs(*pDrop, r);
        t.pManager->AcceptActiveTool();
    } else {
        CancelRunningTools(t);
    }
}

// Repositions the drop that InsertPart left running; without an active drop tool, a selected mesh
// and a finite frame, bOK stays 0 and nothing moves.
void MovePart(const SC::PartArgs& a, SC::ListResult& r, const Targets& t)
{
    const std::shared_ptr<DropTool> pDrop = ActiveToolOf<DropTool>(t, DropTool::TypeID);
    if (t.pSelectedMesh == nullptr || pDrop == nullptr || !IsFinite(a.fFrame))
        return;
    xgm::Frame3f nearest;
    const xgm::Frame3f frame = SnapToSurface(*t.pSelectedMesh, ToFrame(a.fFrame), nearest);
    pDrop->SetPosition(frame.GetOrigin());
    xgm::Frame3f decal = pDrop->GetFrame();
    float fAngle = 0.0f;
    if (a.bFlag != 0) {
        decal.AlignZAxis(nearest.GetZAxis());
    } else {
        // The angle is the one between the requested X axis and the drop's present X axis: a dot
        // product of 0 gives about 1.571 radians. Rounding can push the product of two unit
        // vectors slightly past 1, where acos would return NaN, hence the clamp. With the flag set
        // the angle stays 0.
        const float fCos = std::clamp(frame.GetAxisX().Dot(decal.GetAxisX()), -1.0f, 1.0f);
        fAngle = std::acos(fCos);
    }
    pDrop->SetAngle(fAngle);
    pDrop->SetRadius(a.fValue);
    r.bOK = pDrop->UpdateDrop() ? 1 : 0;
}

// The drop is updated once more before it is accepted. If that fails, or if another kind of tool
// is active, whatever is running gets cancelled and bOK is 0.
void AcceptPart(SC::ListResult& r, const Targets& t)
{
    if (const std::shared_ptr<DropTool> pDrop = ActiveToolOf<DropTool>(t, DropTool::TypeID)) {
        r.bOK = pDrop->UpdateDrop() ? 1 : 0;
        if (r.bOK != 0) {
            AppendResultIDs(*pDrop, r);
            t.pManager->AcceptActiveTool();
            return;
        }
    }
    CancelRunningTools(t);
}

void RunPartCommand(SC::Command& cmd, StoredCommandsContext& context, const Targets& t)
{
    // Cleared first, so that each early return and an unknown type read as failure.
    SC::ListResult& r = cmd.r.part;
    r.bOK = 0;
    if (t.pManager == nullptr)
        return;
    switch (cmd.c.part.eType) {
        case 0: InsertPart(cmd.c.part, r, context, t); break;
        case 1: MovePart(cmd.c.part, r, t); break;
        case 2: AcceptPart(r, t); break;
        default: break;
    }
}

// ---- stamp -------------------------------------------------------------------------------------

void RunStampCommand(SC::Command& cmd, StoredCommandsContext& context, const Targets& t)
{
    const SC::StampArgs& a = cmd.c.stamp;
    if (a.eType != 0)
        ReportAssertion(kStampTypeLine, "c.c.stamp.eType == InsertPolygonStamp");
    SC::StampResult& r = cmd.r.stamp;
    r.bOK = 0;
    // Any running tool is ended before the slot is called, so the type test below sees the tool
    // the slot started and not an older one.
    CancelRunningTools(t);
    context.InvokeMainWindowSlot("OnBeginStamp");
    const std::shared_ptr<Tool> pTool = t.pManager != nullptr ? t.pManager->GetActiveTool() : nullptr;
    if (pTool == nullptr || pTool->GetType() != ToolTypeId::Stamp)
        return;
    const Wm4::Vector3f vPoint(a.fArgs[0], a.fArgs[1], a.fArgs[2]);
    if (!IsFinite(vPoint) || !std::isfinite(a.fArgs[3]))
        return;
    std::vector<unsigned> vIDs;
    if (context.PressStampAtPoint(vPoint, a.fArgs[3], vIDs) != StoredCommandsContext::StampOutcome::Applied)
        return;
    // The press has been applied by now, so a number of IDs other than one is reported but does
    // not undo the success. nValue takes the first ID and is left as it was when there is none.
    r.bOK = 1;
    if (vIDs.size() != 1)
        ReportAssertion(kStampIDsLine, "vIDs.size() == 1");
    if (!vIDs.empty())
        r.nValue = static_cast<int32_t>(vIDs.front());
}

}  // namespace

namespace StoredCommandsExecutor {

// The return value says whether the command belonged to this executor, not whether it worked;
// success is found in the part or stamp result.
bool ExecuteBrushPartStampCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    if (nIndex >= commands.Count())
        return false;
    SC::Command& cmd = commands.At(nIndex);
    if (cmd.eType != SC::BrushCommand && cmd.eType != SC::PartCommand && cmd.eType != SC::StampCommand)
        return false;
    Targets t;
    t.pScene = context.GetScene();
    t.pManager = context.GetToolManager();
    // Only the front of the selection counts: a mesh selected second, behind another kind of
    // object, leaves pSelectedMesh null.
    if (t.pScene != nullptr && !t.pScene->GetSelection().empty())
        t.pSelectedMesh = std::dynamic_pointer_cast<MeshSO>(t.pScene->GetSelection().front());
    switch (cmd.eType) {
        case SC::BrushCommand: RunBrushStroke(cmd.c.brush, t); break;
        case SC::PartCommand: RunPartCommand(cmd, context, t); break;
        // The filter above lets three categories through, so this can only be a stamp.
        default: RunStampCommand(cmd, context, t); break;
    }
    return true;
}

}  // namespace StoredCommandsExecutor

}  // namespace fc
