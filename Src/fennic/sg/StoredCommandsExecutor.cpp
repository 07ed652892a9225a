/*
 * Walks a stored command set in index order and turns each record into calls on the context,
 * writing any answer into the result part of the same record. Execute chooses an executor by
 * category, and one that returns false leads to a failure report while the loop carries on. Mouse,
 * camera, begin, complete and tool parameter records are carried out here; scene, selection,
 * query, tool utility and brush, part and stamp records are handed to the other executors of the
 * namespace. Mouse and camera commands end by processing pending events, so their effects can show
 * before the next record runs.
 */
#include "sg/StoredCommandsExecutor.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"
#include "sg/StoredCommandsValues.h"
#include "sg/ToolCommandNames.h"

namespace fc {
namespace {

using SC = StoredCommands;
using StoredCommandsValues::NameText;
using StoredCommandsValues::TruncateToInt;

// The source named by the failure reports of the dispatcher.
constexpr const char* kAssertSource = "Src/fennic/sg/StoredCommands";

// The number comes from the caller, so a report points to the failed group and not to this helper.
// The parentheses around the assert's name keep a function-like macro of that name from expanding,
// so the function itself is called; a nonzero answer leads to the debug break.
void ReportFailedCommand(int nLine)
{
    if ((lgASSERT)(kAssertSource, nLine, "bOK") != 0)
        lgDebugBreak();
}


bool ExecuteMouse(SC::Command& cmd, StoredCommandsContext& context)
{
    const SC::MouseArgs& m = cmd.c.mouse;
    // Must come before PostMouseEvent, which posts to the widget kept by this call. Without a
    // widget the command fails before anything is posted or processed.
    if (!context.FindWidgetUnderCursor())
        return false;
    StoredCommandsContext::MouseButton button = StoredCommandsContext::NoButton;
    // One event carries one button: left wins over right, and right over middle. A record with
    // both the left and right flags set posts LeftButton; one with no flag, such as a plain move,
    // posts NoButton.
    if (m.bLeftButton)
        button = StoredCommandsContext::LeftButton;
    else if (m.bRightButton)
        button = StoredCommandsContext::RightButton;
    else if (m.bMiddleButton)
        button = StoredCommandsContext::MiddleButton;
    // The event takes whole coordinates, while the debug line below prints the stored fractions.
    const int nX = TruncateToInt(m.fX), nY = TruncateToInt(m.fY);
    const char* pFormat = nullptr;
    switch (m.eType) {
        case SC::MousePress: pFormat = "Executing MousePress at %f,%f\n"; break;
        case SC::MouseMove: pFormat = "Executing MouseMove at %f,%f\n"; break;
        case SC::MouseUp: pFormat = "Executing MouseUp at %f,%f\n"; break;
        default: break;
    }
    // An unknown event kind leaves the format null: nothing is printed or posted, yet the command
    // still succeeds.
    if (pFormat != nullptr) {
        xgm::DebugPrintf(pFormat, static_cast<double>(m.fX), static_cast<double>(m.fY));
        context.PostMouseEvent(m.eType, button, nX, nY, m.bAbsolute != 0);
    }
    // The event was posted, not sent, so it waits in the queue until events are processed. Without
    // this step the next record could run before the widget has seen the click.
    context.ProcessEvents();
    return true;
}

void ExecuteCamera(SC::Command& cmd, StoredCommandsContext& context)
{
    const SC::CameraArgs& a = cmd.c.camera;
    const bool bArg = a.bArg != 0;
    switch (a.eType) {
        case 0:
            // Only a cleared flag acts here; a set one does nothing, as nothing starts an
            // animation.
            if (!bArg)
                context.StopCameraAnimation();
            break;
        case 1: context.SetEnableSnapRotate(bArg); break;
        case 2: context.OrbitCamera(a.fArg1, a.fArg2); break;
        case 3: context.TurntableCamera(a.fArg1, a.fArg2); break;
        case 4: context.PanCamera(a.fArg1, a.fArg2); break;
        case 5: context.DollyCamera(a.fArg1); break;
        case 6: context.RecenterView(bArg); break;
        case 7: context.SetCameraLookAt(a.vEye, a.vTarget, a.vUp); break;
        case 8: {
            const StoredCommandsContext::CameraState s = context.GetCameraState();
            SC::CameraResult& r = cmd.r.camera;
            r.fFrame = s.frame;
            r.vTarget = s.vTarget;
            r.fFieldOfView = s.fFieldOfView;
            // The viewport is kept as edges, with top above bottom. Left 100, right 900, bottom 0
            // and top 600 give a width of 800 and a height of 600.
            r.nViewportWidth = s.nViewportRight - s.nViewportLeft;
            r.nViewportHeight = s.nViewportTop - s.nViewportBottom;
            break;
        }
        case 9: {
            SC::Vector vOrigin{}, vDirection{};
            context.GetPixelRay(static_cast<float>(a.nArg1), static_cast<float>(a.nArg2), vOrigin, vDirection);
            // The ray is returned inside a frame: its start as the origin, its direction as the Z
            // axis. The other result fields are not written, so a reader must not use them for
            // this kind.
            cmd.r.camera.fFrame.vOrigin = vOrigin;
            cmd.r.camera.fFrame.vZ = vDirection;
            break;
        }
        // Modes 1 and 2 pass through and everything else becomes 0, so a stored 7 selects mode 0.
        case 10: context.SetMeshNormalMode(a.nArg1 == 1 ? 1 : a.nArg1 == 2 ? 2 : 0); break;
        case 11: context.SetMeshColorMode(a.nArg1 == 1 ? 1 : 0); break;
        case 12: context.SetOrthoCamera(true); break;
        case 13: context.SetOrthoCamera(false); break;
        case 14: context.SetShowWireframe(bArg); break;
        case 15: context.SetShowBoundaries(bArg); break;
        case 16: context.SetShowGrid(bArg); break;
        case 17: context.SetShowPrintBed(bArg); break;
        case 18: context.SetTransparentRenderTarget(bArg); break;
        case 19: context.SetShaderByName("//PHONG"); break;
        case 20: context.SetShaderByName("//XRAY"); break;
        case 21: context.SetShaderByName("//TEXTURED"); break;
        case 22: context.SetShaderByName("//TEXTURED_UNLIT"); break;
        case 23: context.SetShaderByName("//UVCHECKER"); break;
        case 24: context.SetShaderByName("//OVERHANG"); break;
        case 25: context.SetObjectBrowserVisible(true); break;
        case 26: context.SetObjectBrowserVisible(false); break;
        case 27: context.BringToFront(); break;
        default: break;
    }
    // Runs after every kind, unknown ones included.
    context.ProcessEvents();
}

// The record's kind picks the setter and the argument field that is read. Nothing is written to
// the record's result; a later GetValue record can read back what the set holds.
void SetToolParameter(ToolParameterSet& set, const std::string& sName, const SC::ToolParamArgs& a)
{
    switch (a.eType) {
        case SC::SetFloat: set.SetFloatValue(sName, a.fValue); break;
        case SC::SetInt: set.SetIntValue(sName, a.nValue); break;
        case SC::SetBool: set.SetBooleanValue(sName, a.nValue != 0); break;
        case SC::SetVector: set.SetVector3fValue(sName, Wm4::Vector3f(a.vValue.x, a.vValue.y, a.vValue.z)); break;
        case SC::SetMatrix: {
            const float* m = a.mValue;
            // Nine floats, row by row: m[5] is row 1, column 2. GetToolParameter writes them in
            // the same order, so the two must change together.
            set.SetMatrix3fValue(sName, Wm4::Matrix3f(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
            break;
        }
        default: break;
    }
}

// The type comes from the parameter set, not from the record, and eValueType tells the reader
// which value field was filled.
void GetToolParameter(const ToolParameterSet& set, const std::string& sName, SC::ToolParamResult& r)
{
    bool bOK = false;
    switch (set.FindParameterType(sName)) {
        case FloatToolParameter: {
            float f = 0;
            // The assignment inside the condition is intended: it keeps the outcome for bOK at the
            // end and lets the value be stored only on success.
            if ((bOK = set.GetFloatValue(sName, f))) {
                r.eValueType = SC::FloatValue;
                r.fValue = f;
            }
            break;
        }
        case IntToolParameter: {
            int n = 0;
            if ((bOK = set.GetIntValue(sName, n))) {
                r.eValueType = SC::IntValue;
                r.nValue = n;
            }
            break;
        }
        case BooleanToolParameter: {
            bool b = false;
            if ((bOK = set.GetBooleanValue(sName, b))) {
                r.eValueType = SC::BoolValue;
                // Booleans share nValue with integers, so only eValueType tells a true from the
                // integer 1.
                r.nValue = b ? 1 : 0;
            }
            break;
        }
        case Vector3fToolParameter: {
            Wm4::Vector3f v;
            if ((bOK = set.GetVector3fValue(sName, v))) {
                r.eValueType = SC::VectorValue;
                r.vValue = SC::Vector{v[0], v[1], v[2]};
            }
            break;
        }
        case Matrix3fToolParameter: {
            Wm4::Matrix3f m;
            if ((bOK = set.GetMatrix3fValue(sName, m))) {
                r.eValueType = SC::MatrixValue;
                for (int i = 0; i < 9; ++i)
                    r.mValue[i] = m(i / 3, i % 3);
            }
            break;
        }
        default: break;
    }
    // A type without a case above arrives here with bOK still false, and the value fields keep
    // what they held.
    r.bOK = bOK ? 1 : 0;
}

void ExecuteToolParameter(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    SC::Command& cmd = commands.At(nIndex);
    ToolParameterSet* pSet = context.GetActiveToolParameters();
    // Without an active tool the record stays as it was, and ExecuteToolCommand still returns
    // true, so no failure is reported.
    if (pSet == nullptr)
        return;
    const SC::ToolParamArgs& a = cmd.c.toolParam;
    const std::string sName = NameText(a.sName);
    // The range tests rely on the order of the enumerators: every kind from SetFloat to SetMatrix
    // must be a setter.
    if (a.eType >= SC::SetFloat && a.eType <= SC::SetMatrix)
        SetToolParameter(*pSet, sName, a);
    else if (a.eType == SC::GetValue)
        GetToolParameter(*pSet, sName, cmd.r.toolParam);
    else if (a.eType >= SC::Utility && a.eType <= SC::UtilityString)
        StoredCommandsExecutor::ExecuteToolUtility(commands, context, nIndex);  // its outcome is not used
    // Other kinds mean nothing.
}

}  // namespace

namespace StoredCommandsExecutor {

void Execute(StoredCommands& commands, StoredCommandsContext& context)
{
    const size_t nCount = commands.Count();
    // Records added while the set runs lie beyond the stored count and are not reached.
    for (size_t i = 0; i < nCount; ++i) {
        const unsigned int nIndex = static_cast<unsigned int>(i);
        switch (commands.At(i).eType) {
            case SC::MouseEventCommand:
            case SC::CameraControlCommand:
                // Each group of categories passes its own number, which is what tells the reports
                // apart.
                if (!ExecuteViewCommand(commands, context, nIndex))
                    ReportFailedCommand(2271);
                break;
            case SC::BeginToolCommand:
            case SC::CompleteToolCommand:
            case SC::ToolParameterCommand:
                if (!ExecuteToolCommand(commands, context, nIndex))
                    ReportFailedCommand(2279);
                break;
            // The same executor as the group above, kept separate because it reports under another
            // number.
            case SC::BrushCommand:
            case SC::PartCommand:
            case SC::StampCommand:
                if (!ExecuteToolCommand(commands, context, nIndex))
                    ReportFailedCommand(2297);
                break;
            case SC::SceneCommand:
                if (!ExecuteSceneCommand(commands, context, nIndex))
                    ReportFailedCommand(2284);
                break;
            case SC::SelectionCommand:
                if (!ExecuteSelectionCommand(commands, context, nIndex))
                    ReportFailedCommand(2289);
                break;
            case SC::SpatialQueryCommand:
            case SC::QueryCommand:
                if (!ExecuteQueryCommand(commands, context, nIndex))
                    ReportFailedCommand(2303);
                break;
            default:  // 2, any other value
                break;
        }
    }
}

bool ExecuteViewCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    // Guards At: with three records, indices 0 to 2 pass and 3 is refused.
    if (nIndex >= commands.Count())
        return false;
    SC::Command& cmd = commands.At(nIndex);
    if (cmd.eType == SC::MouseEventCommand)
        return ExecuteMouse(cmd, context);
    if (cmd.eType == SC::CameraControlCommand)
        ExecuteCamera(cmd, context);
    return true;
}

bool ExecuteToolCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    if (nIndex >= commands.Count())
        return false;
    SC::Command& cmd = commands.At(nIndex);
    switch (cmd.eType) {
        case SC::BeginToolCommand:
            // A name missing from the table invokes nothing, and the command still counts as run.
            if (const ToolCommandName* pRow = FindToolCommandName(NameText(cmd.c.tool.sName).c_str()))
                context.InvokeMainWindowSlot(pRow->sSlot);
            return true;
        case SC::CompleteToolCommand: {
            const std::string sText = NameText(cmd.c.tool.sName);
            // The match is exact, so "Cancel" or an empty name invokes no slot.
            if (sText == "cancel")
                context.InvokeMainWindowSlot("OnCancel");
            else if (sText == "accept")
                context.InvokeMainWindowSlot("OnAccept");
            return true;
        }
        case SC::ToolParameterCommand: ExecuteToolParameter(commands, context, nIndex); return true;
        case SC::BrushCommand:
        case SC::PartCommand:
        case SC::StampCommand:
            ExecuteBrushPartStampCommand(commands, context, nIndex);
            return true;
        default: return false;
    }
}

}  // namespace StoredCommandsExecutor

}  // namespace fc
