// The client side of a command set: one appender per command. Sub-type
// numbers are those the program's executors read.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sg/StoredCommands.h"

namespace fc {

namespace {

using SC = StoredCommands;

// Cuts to fit instead of failing: snprintf writes at most NameLength - 1 characters and a
// terminating NUL. The array reference makes the compiler refuse a buffer of another size. Because
// the text goes through c_str() and %s, copying also stops at the first NUL inside the string,
// unlike SetText, which copies by length.
void SetName(char (&name)[SC::NameLength], const std::string& s)
{
    // The "%s" format matters: a name holding a percent sign is copied as plain text rather than
    // read as a format.
    std::snprintf(name, SC::NameLength, "%s", s.c_str());
}

// The text's bytes, cut to 4,095, with a NUL after them.
void SetText(SC::StringBuffer& b, const std::string& s)
{
    // One byte of the room is held back so that the NUL written at index n always lands inside the
    // buffer. The limit is in bytes, so a multi-byte character can be split at the cut.
    const size_t n = std::min(s.size(), static_cast<size_t>(SC::StringRoom - 1));
    std::memcpy(b.pData, s.data(), n);
    b.pData[n] = '\0';
    // The length leaves out the NUL. A 5,000-byte string is stored with nLength 4,095, and an
    // empty one with nLength 0 and just the NUL.
    b.nLength = static_cast<int32_t>(n);
}

// Keeps the first IntListRoom values and drops the rest without telling the caller; nCount is the
// number really stored. An empty vector gives a count of 0, and slots past the count are not
// written.
void SetInts(SC::IntList& l, const std::vector<int>& v)
{
    const size_t n = std::min(v.size(), static_cast<size_t>(SC::IntListRoom));
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n), l.pData);
    l.nCount = static_cast<int32_t>(n);
}

// Fills three consecutive slots from pArgs on, so the caller must pass a pointer with at least
// three floats left.
void SetPoint(float* pArgs, const SC::Vector& p)
{
    pArgs[0] = p.x;
    pArgs[1] = p.y;
    pArgs[2] = p.z;
}

// Uses six slots: the origin in 0 to 2 and the direction in 3 to 5. The direction is stored as
// given, with no normalizing here.
void SetRay(float* pArgs, const SC::Vector& o, const SC::Vector& d)
{
    SetPoint(pArgs, o);
    SetPoint(pArgs + 3, d);
}

}  // namespace

// Every appender in this file ends up here, directly or through a helper, so commands sit in the
// order of the calls. The returned reference is for filling in the arguments at once: a later
// append can make the container move its elements, so don't keep it across one.
SC::Command& StoredCommands::AppendCommand(int32_t eType)
{
    m_vCommands.emplace_back();
    m_vCommands.back().eType = eType;
    return m_vCommands.back();
}

// --- mouse ------------------------------------------------------------------------

void StoredCommands::AppendMousePress(bool bLeft, bool bMiddle, bool bRight, float fX, float fY, bool bAbsolute)
{
    // The command has two type fields: the outer one picks the command family, and the inner one,
    // set next, picks the action within it.
    MouseArgs& m = AppendCommand(MouseEventCommand).c.mouse;
    m.eType = MousePress;
    m.bLeftButton = bLeft;
    m.bMiddleButton = bMiddle;
    m.bRightButton = bRight;
    m.fX = fX;
    m.fY = fY;
    m.bAbsolute = bAbsolute;
}

// Builds a press with no buttons down and then changes its type, so the position fields are filled
// in one place only.
void StoredCommands::AppendMouseMove(float fX, float fY, bool bAbsolute)
{
    AppendMousePress(false, false, false, fX, fY, bAbsolute);
    // This relies on back() still being the command the line above added; nothing may be appended
    // in between.
    m_vCommands.back().c.mouse.eType = MouseMove;
}

void StoredCommands::AppendMouseUp(bool bLeft, bool bMiddle, bool bRight, float fX, float fY, bool bAbsolute)
{
    // The button flags are passed on here, unlike in a move, so the release records which buttons
    // it concerns.
    AppendMousePress(bLeft, bMiddle, bRight, fX, fY, bAbsolute);
    m_vCommands.back().c.mouse.eType = MouseUp;
}

// --- camera and view ----------------------------------------------------------------

SC::Command& StoredCommands::AppendCamera(int32_t eSubType)
{
    // Sets just the family and the sub-type. Callers fill in the argument fields that their
    // sub-type uses and leave the others as the new command has them.
    Command& cmd = AppendCommand(CameraControlCommand);
    cmd.c.camera.eType = eSubType;
    return cmd;
}

// On and off share sub-type 0 and differ in bArg alone, as do the snap-rotate pair under 1 and the
// two recenter calls under 6. The ortho camera and the object browser instead have a separate
// number for each state and set no argument.
void StoredCommands::AppendCameraAnimationOn() { AppendCamera(0).c.camera.bArg = 1; }
void StoredCommands::AppendCameraAnimationOff() { AppendCamera(0).c.camera.bArg = 0; }
void StoredCommands::AppendEnableSnapRotate() { AppendCamera(1).c.camera.bArg = 1; }
void StoredCommands::AppendDisableSnapRotate() { AppendCamera(1).c.camera.bArg = 0; }

// The orbit, turntable and pan appenders all use fArg1 and fArg2, in the order of their
// parameters. The sub-type alone tells the three apart.
void StoredCommands::AppendCameraOrbit(float fDegreesAboutUp, float fDegreesAboutRight)
{
    CameraArgs& c = AppendCamera(2).c.camera;
    c.fArg1 = fDegreesAboutUp;
    c.fArg2 = fDegreesAboutRight;
}

void StoredCommands::AppendCameraTurntable(float fAzimuthDegrees, float fElevationDegrees)
{
    CameraArgs& c = AppendCamera(3).c.camera;
    c.fArg1 = fAzimuthDegrees;
    c.fArg2 = fElevationDegrees;
}

void StoredCommands::AppendCameraPan(float fRight, float fUp)
{
    CameraArgs& c = AppendCamera(4).c.camera;
    c.fArg1 = fRight;
    c.fArg2 = fUp;
}

void StoredCommands::AppendCameraDolly(float fDistance) { AppendCamera(5).c.camera.fArg1 = fDistance; }
void StoredCommands::AppendRecenterView() { AppendCamera(6).c.camera.bArg = 0; }
void StoredCommands::AppendRecenterViewAtCursor() { AppendCamera(6).c.camera.bArg = 1; }

void StoredCommands::AppendSetCameraLookAt(const Vector& vEye, const Vector& vTarget, const Vector& vUp)
{
    CameraArgs& c = AppendCamera(7).c.camera;
    c.vEye = vEye;
    c.vTarget = vTarget;
    c.vUp = vUp;
}

unsigned int StoredCommands::AppendGetCameraState()
{
    AppendCamera(8);
    // LastIndex() has to come after the append, so that it refers to this command and not to the
    // one before it.
    return LastIndex();
}

// Pixel coordinates go into the integer arguments, not the float ones that the camera moves use.
unsigned int StoredCommands::AppendGetPixelRay(int nX, int nY)
{
    CameraArgs& c = AppendCamera(9).c.camera;
    c.nArg1 = nX;
    c.nArg2 = nY;
    return LastIndex();
}

void StoredCommands::AppendSetMeshNormalMode(int nMode) { AppendCamera(10).c.camera.nArg1 = nMode; }
void StoredCommands::AppendSetMeshColorMode(int nMode) { AppendCamera(11).c.camera.nArg1 = nMode; }
void StoredCommands::AppendEnableOrthoCamera() { AppendCamera(12); }
void StoredCommands::AppendDisableOrthoCamera() { AppendCamera(13); }
void StoredCommands::AppendShowWireframe(bool bOn) { AppendCamera(14).c.camera.bArg = bOn; }
void StoredCommands::AppendShowBoundaries(bool bOn) { AppendCamera(15).c.camera.bArg = bOn; }
void StoredCommands::AppendShowGrid(bool bOn) { AppendCamera(16).c.camera.bArg = bOn; }
void StoredCommands::AppendShowPrintBed(bool bOn) { AppendCamera(17).c.camera.bArg = bOn; }
void StoredCommands::AppendTransparentRenderTarget(bool bOn) { AppendCamera(18).c.camera.bArg = bOn; }
void StoredCommands::AppendUsePhongShader() { AppendCamera(19); }
void StoredCommands::AppendUseXRayShader() { AppendCamera(20); }
void StoredCommands::AppendUseTexturedShader() { AppendCamera(21); }
// The numbering steps from 21 to 23 here. The numbers are a contract with the reader of the
// commands, so don't close the gap or renumber by position.
void StoredCommands::AppendUseUVCheckerShader() { AppendCamera(23); }
void StoredCommands::AppendUseOverhangShader() { AppendCamera(24); }
void StoredCommands::AppendShowObjectBrowser() { AppendCamera(25); }
void StoredCommands::AppendHideObjectBrowser() { AppendCamera(26); }
void StoredCommands::AppendBringToFront() { AppendCamera(27); }

// --- tools ----------------------------------------------------------------------------

void StoredCommands::AppendBeginTool(const std::string& sToolName)
{
    SetName(AppendCommand(BeginToolCommand).c.tool.sName, sToolName);
}

// Shares the sName field with AppendBeginTool; the command family is what separates a tool's name
// from the accept or cancel word. The word is stored unchecked.
void StoredCommands::AppendCompleteTool(const std::string& sAcceptOrCancel)
{
    SetName(AppendCommand(CompleteToolCommand).c.tool.sName, sAcceptOrCancel);
}

// Common start of the tool parameter and utility appenders: it stores the name and the type tag
// and hands back the new command through pOut. The caller then writes the value field that matches
// the tag, before appending anything else.
void StoredCommands::AppendToolParameter(const std::string& sName, int32_t eType, Command*& pOut)
{
    pOut = &AppendCommand(ToolParameterCommand);
    SetName(pOut->c.toolParam.sName, sName);
    pOut->c.toolParam.eType = eType;
}

// The overloads differ by the type of the value, and that type decides the tag: 1.0f is stored as
// SetFloat in fValue, 1 as SetInt in nValue. The type a caller passes therefore changes what is
// stored, not just its precision.
void StoredCommands::AppendSetToolParameter(const std::string& sName, float fValue)
{
    Command* p = nullptr;
    AppendToolParameter(sName, SetFloat, p);
    p->c.toolParam.fValue = fValue;
}

void StoredCommands::AppendSetToolParameter(const std::string& sName, int nValue)
{
    Command* p = nullptr;
    AppendToolParameter(sName, SetInt, p);
    p->c.toolParam.nValue = nValue;
}

void StoredCommands::AppendSetToolParameter(const std::string& sName, bool bValue)
{
    Command* p = nullptr;
    AppendToolParameter(sName, SetBool, p);
    // The flag is written as exactly 1 or 0.
    p->c.toolParam.bValue = bValue ? 1 : 0;
}

void StoredCommands::AppendSetToolParameter(const std::string& sName, const Vector& vValue)
{
    Command* p = nullptr;
    AppendToolParameter(sName, SetVector, p);
    p->c.toolParam.vValue = vValue;
}

void StoredCommands::AppendSetToolParameter(const std::string& sName, float m00, float m01, float m02, float m10,
                                            float m11, float m12, float m20, float m21, float m22)
{
    Command* p = nullptr;
    AppendToolParameter(sName, SetMatrix, p);
    // The nine values are laid out row by row, so m01 lands at index 1, m10 at index 3 and m22 at
    // index 8.
    const float m[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    std::copy(m, m + 9, p->c.toolParam.mValue);
}

unsigned int StoredCommands::AppendGetToolParameter(const std::string& sName)
{
    Command* p = nullptr;
    // The pointer is needed only to satisfy the helper's signature. A read request has no value to
    // store, just the name and the tag.
    AppendToolParameter(sName, GetValue, p);
    return LastIndex();
}

void StoredCommands::AppendToolUtility(const std::string& sUtility)
{
    // The utility's name takes the place of a parameter name in sName; only the tag shows that
    // this is a utility.
    Command* p = nullptr;
    AppendToolParameter(sUtility, Utility, p);
}

void StoredCommands::AppendToolUtilityInt(const std::string& sUtility, int nValue)
{
    Command* p = nullptr;
    AppendToolParameter(sUtility, UtilityInt, p);
    p->c.toolParam.nValue = nValue;
}

void StoredCommands::AppendToolUtilityMatrix(const std::string& sUtility, const Vector& vA, const Vector& vB, float c,
                                             float d)
{
    Command* p = nullptr;
    AppendToolParameter(sUtility, UtilityMatrix, p);
    // The nine matrix slots serve as plain storage: vA in 0 to 2, vB in 3 to 5, c in 6 and d in 7.
    // The last slot is padded with zero so that all nine are written.
    const float m[9] = {vA.x, vA.y, vA.z, vB.x, vB.y, vB.z, c, d, 0.0f};
    std::copy(m, m + 9, p->c.toolParam.mValue);
}

void StoredCommands::AppendToolUtilityString(const std::string& sUtility, const std::string& sValue)
{
    Command* p = nullptr;
    AppendToolParameter(sUtility, UtilityString, p);
    // The value goes through SetText and may be far longer than the name, which is held to
    // NameLength.
    SetText(p->c.toolParam.sValue, sValue);
}

// --- brush, part and stamp --------------------------------------------------------------

unsigned int StoredCommands::AppendBrushStrokePoint(const Vector& p)
{
    // A single sample of four floats, the position followed by 1.0, sent as a stroke of its own.
    return AppendBrushStroke({p.x, p.y, p.z, 1.0f});
}

// Takes a flat list with four floats to a sample. An empty list still appends a command, with a
// count of 0, so the returned index is valid either way.
unsigned int StoredCommands::AppendBrushStroke(const std::vector<float>& vSamples)
{
    BrushArgs& b = AppendCommand(BrushCommand).c.brush;
    b.eType = 0;
    // Whole samples only, as many as the list has room for.
    const size_t nRoom = (CommandFloatListRoom / 4) * 4;
    // Both sides are rounded down to a multiple of four, so a sample is never stored in part. With
    // 10 floats, 10 / 4 is 2 and 8 floats are copied; the last two are dropped.
    const size_t n = std::min((vSamples.size() / 4) * 4, nRoom);
    std::copy(vSamples.begin(), vSamples.begin() + static_cast<std::ptrdiff_t>(n), b.vPoints.pData);
    // The count is in floats, not samples: two samples give 8.
    b.vPoints.nCount = static_cast<int32_t>(n);
    return LastIndex();
}

// Spaces the samples evenly from vA to vB, both ends included. With nSamples 5, t runs through 0,
// 0.25, 0.5, 0.75 and 1. The list then goes through AppendBrushStroke, whose room limit cuts
// samples from the vB end.
unsigned int StoredCommands::AppendBrushStrokeLine(const Vector& vA, const Vector& vB, int nSamples)
{
    // At least two samples are made, so the division by n - 1 below can't be a division by zero. A
    // request for 0, 1 or a negative number yields just the two end points.
    const int n = std::max(nSamples, 2);
    std::vector<float> v;
    v.reserve(static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        v.push_back(vA.x * (1 - t) + vB.x * t);
        v.push_back(vA.y * (1 - t) + vB.y * t);
        v.push_back(vA.z * (1 - t) + vB.z * t);
        // The fourth float of each sample is the same 1.0 that AppendBrushStrokePoint uses.
        v.push_back(1.0f);
    }
    return AppendBrushStroke(v);
}

unsigned int StoredCommands::AppendInsertPart(const std::string& sPartName, const Frame& frame, float fRadius, bool bFlag)
{
    PartArgs& p = AppendCommand(PartCommand).c.part;
    p.eType = 0;
    SetText(p.sString, sPartName);
    p.fFrame = frame;
    p.fValue = fRadius;
    p.bFlag = bFlag;
    return LastIndex();
}

// Fills the same frame, value and flag fields as an insert but leaves sString alone, so the
// command names no part.
unsigned int StoredCommands::AppendMovePart(const Frame& frame, float fRadius, bool bFlag)
{
    PartArgs& p = AppendCommand(PartCommand).c.part;
    p.eType = 1;
    p.fFrame = frame;
    p.fValue = fRadius;
    p.bFlag = bFlag;
    return LastIndex();
}

unsigned int StoredCommands::AppendAcceptPart()
{
    AppendCommand(PartCommand).c.part.eType = 2;
    return LastIndex();
}

unsigned int StoredCommands::AppendInsertPolygonStamp(float x, float y, float z, float fDrag)
{
    StampArgs& s = AppendCommand(StampCommand).c.stamp;
    s.eType = 0;
    s.fArgs[0] = x;
    s.fArgs[1] = y;
    s.fArgs[2] = z;
    // The drag value follows straight after the point, in slot 3.
    s.fArgs[3] = fDrag;
    return LastIndex();
}

// --- scene ---------------------------------------------------------------------------------

SC::Command& StoredCommands::AppendScene(int32_t eSubType)
{
    Command& cmd = AppendCommand(SceneCommand);
    cmd.c.scene.eType = eSubType;
    return cmd;
}

namespace {
// Finishes a scene command whose argument is text. The caller's AppendScene(n) is evaluated before
// this body runs, so Count() already includes the new command and Count() - 1 is its index: 0 for
// the first command in an empty set.
unsigned int SceneWithText(SC& set, SC::Command& cmd, const std::string& s)
{
    SetText(cmd.c.scene.sString, s);
    return static_cast<unsigned int>(set.Count() - 1);
}
// The counterpart for integer arguments. Callers with one or two numbers pass a braced list, which
// becomes a temporary vector. Position in the list carries the meaning, so the order must not
// change.
unsigned int SceneWithIDs(SC& set, SC::Command& cmd, const std::vector<int>& v)
{
    SetInts(cmd.c.scene.vIntList, v);
    return static_cast<unsigned int>(set.Count() - 1);
}
}  // namespace

void StoredCommands::AppendClearScene() { AppendScene(0); }
unsigned int StoredCommands::AppendAppendMeshFile(const std::string& sPath) { return SceneWithText(*this, AppendScene(1), sPath); }
unsigned int StoredCommands::AppendOpenScene(const std::string& sPath) { return SceneWithText(*this, AppendScene(2), sPath); }
unsigned int StoredCommands::AppendSaveScene(const std::string& sPath) { return SceneWithText(*this, AppendScene(3), sPath); }
unsigned int StoredCommands::AppendExportSelected(const std::string& sPath) { return SceneWithText(*this, AppendScene(4), sPath); }
unsigned int StoredCommands::AppendListObjects() { AppendScene(5); return LastIndex(); }
unsigned int StoredCommands::AppendListSelectedObjects() { AppendScene(6); return LastIndex(); }
unsigned int StoredCommands::AppendSelectObjects(const std::vector<int>& vObjectIDs) { return SceneWithIDs(*this, AppendScene(7), vObjectIDs); }
unsigned int StoredCommands::AppendSetTargetSurface() { AppendScene(8); return LastIndex(); }
unsigned int StoredCommands::AppendClearTargetSurface() { AppendScene(9); return LastIndex(); }
unsigned int StoredCommands::AppendDeleteSelectedObjects() { AppendScene(10); return LastIndex(); }
unsigned int StoredCommands::AppendGetObjectName(int nObjectID) { return SceneWithIDs(*this, AppendScene(11), {nObjectID}); }

unsigned int StoredCommands::AppendSetObjectName(int nObjectID, const std::string& sName)
{
    // The one command carries both arguments: the ID in the integer list and the name in the text.
    // The reference stays usable across the two calls because neither appends another command.
    Command& cmd = AppendScene(12);
    SetInts(cmd.c.scene.vIntList, {nObjectID});
    return SceneWithText(*this, cmd, sName);
}

unsigned int StoredCommands::AppendFindObjectByName(const std::string& sName) { return SceneWithText(*this, AppendScene(13), sName); }
unsigned int StoredCommands::AppendSaveScreenshot(const std::string& sPath) { return SceneWithText(*this, AppendScene(14), sPath); }
unsigned int StoredCommands::AppendShowObject(int nObjectID) { return SceneWithIDs(*this, AppendScene(15), {nObjectID}); }
unsigned int StoredCommands::AppendHideObject(int nObjectID) { return SceneWithIDs(*this, AppendScene(16), {nObjectID}); }
unsigned int StoredCommands::AppendShowAllObjects() { AppendScene(17); return LastIndex(); }
unsigned int StoredCommands::AppendImportReference(const std::string& sPath) { return SceneWithText(*this, AppendScene(18), sPath); }

unsigned int StoredCommands::AppendCreatePivot(const Frame& frame)
{
    AppendScene(19).c.scene.fFrame = frame;
    return LastIndex();
}

unsigned int StoredCommands::AppendLinkPivot(int nPivotID, int nParentID) { return SceneWithIDs(*this, AppendScene(20), {nPivotID, nParentID}); }
// Unlinking has no sub-type of its own. It is a link command with -1 in the parent's place, so the
// list still has two entries.
unsigned int StoredCommands::AppendUnlinkPivot(int nPivotID) { return SceneWithIDs(*this, AppendScene(20), {nPivotID, -1}); }
unsigned int StoredCommands::AppendAppendPackedMeshFile(const std::string& sPath) { return SceneWithText(*this, AppendScene(21), sPath); }

unsigned int StoredCommands::AppendWritePackedMeshFile(const std::string& sPath, int nObjectID)
{
    Command& cmd = AppendScene(22);
    // The object's ID goes in the integer list here and the path in the text, the same split as in
    // AppendSetObjectName.
    SetInts(cmd.c.scene.vIntList, {nObjectID});
    return SceneWithText(*this, cmd, sPath);
}

unsigned int StoredCommands::AppendOpenLiveMeshPort(const std::string& sPortName) { return SceneWithText(*this, AppendScene(23), sPortName); }
unsigned int StoredCommands::AppendLockLiveMeshPort(const std::string& sPortName) { return SceneWithText(*this, AppendScene(24), sPortName); }
unsigned int StoredCommands::AppendUnlockLiveMeshPort(const std::string& sPortName) { return SceneWithText(*this, AppendScene(25), sPortName); }
unsigned int StoredCommands::AppendReadLiveMeshPort(const std::string& sPortName) { return SceneWithText(*this, AppendScene(26), sPortName); }
unsigned int StoredCommands::AppendWriteLiveMeshPort(const std::string& sPortName) { return SceneWithText(*this, AppendScene(27), sPortName); }
// Shares sub-type 27 with the overload that takes a port name. This one fills the integer list,
// object ID first and port number second, and writes no text; the other does the reverse.
unsigned int StoredCommands::AppendWriteLiveMeshPort(int nObjectID, int nPortNumber) { return SceneWithIDs(*this, AppendScene(27), {nObjectID, nPortNumber}); }

// --- selection -------------------------------------------------------------------------------

SC::Command& StoredCommands::AppendSelect(int32_t eSubType)
{
    Command& cmd = AppendCommand(SelectionCommand);
    cmd.c.select.eType = eSubType;
    return cmd;
}

void StoredCommands::AppendSelectAll() { AppendSelect(0); }

// The point and ray selections share fArgs: a point takes slots 0 to 2, and a ray adds its
// direction in 3 to 5. Each returns the index of its own command.
unsigned int StoredCommands::AppendSelectNearestComponent(const Vector& p) { SetPoint(AppendSelect(1).c.select.fArgs, p); return LastIndex(); }
unsigned int StoredCommands::AppendSelectEnclosingComponent(const Vector& p) { SetPoint(AppendSelect(2).c.select.fArgs, p); return LastIndex(); }
unsigned int StoredCommands::AppendSelectHitComponent(const Vector& o, const Vector& d) { SetRay(AppendSelect(3).c.select.fArgs, o, d); return LastIndex(); }
unsigned int StoredCommands::AppendSelectHitComponents(const Vector& o, const Vector& d) { SetRay(AppendSelect(4).c.select.fArgs, o, d); return LastIndex(); }
unsigned int StoredCommands::AppendSelectNearestTriangle(const Vector& p) { SetPoint(AppendSelect(5).c.select.fArgs, p); return LastIndex(); }
unsigned int StoredCommands::AppendSelectHitTriangle(const Vector& o, const Vector& d) { SetRay(AppendSelect(6).c.select.fArgs, o, d); return LastIndex(); }
unsigned int StoredCommands::AppendSelectHitTriangles(const Vector& o, const Vector& d) { SetRay(AppendSelect(7).c.select.fArgs, o, d); return LastIndex(); }

unsigned int StoredCommands::AppendSelectInCube(const Vector& p, float fHalfSize)
{
    SelectArgs& s = AppendSelect(8).c.select;
    SetPoint(s.fArgs, p);
    // The size goes in slot 6, beyond the six that a ray would take, so slots 3 to 5 are left
    // unwritten.
    s.fArgs[6] = fHalfSize;
    return LastIndex();
}

unsigned int StoredCommands::AppendSelectInBox(float xMin, float xMax, float yMin, float yMax, float zMin, float zMax)
{
    SelectArgs& s = AppendSelect(9).c.select;
    // The parameters come in pairs by axis but are stored as two corners, minimum first. A call
    // with (0, 1, 2, 3, 4, 5) stores 0, 2, 4, 1, 3, 5. The bounds are not swapped or checked if a
    // minimum exceeds its maximum.
    const float v[6] = {xMin, yMin, zMin, xMax, yMax, zMax};
    std::copy(v, v + 6, s.fArgs);
    return LastIndex();
}

unsigned int StoredCommands::AppendSelectGroups(const std::vector<int>& vGroupIDs)
{
    SetInts(AppendSelect(10).c.select.vIntList, vGroupIDs);
    return LastIndex();
}

unsigned int StoredCommands::AppendGetSelectedGroups() { AppendSelect(11); return LastIndex(); }

void StoredCommands::AppendSelectionOperation(const std::string& sOperation)
{
    // The operation is chosen by its name under the single sub-type 12. nArg is not set here; the
    // variant below uses the same sub-type and sets it.
    SetName(AppendSelect(12).c.select.sName, sOperation);
}

void StoredCommands::AppendSelectionOperationWithArg(const std::string& sOperation, int nArg)
{
    SelectArgs& s = AppendSelect(12).c.select;
    SetName(s.sName, sOperation);
    s.nArg = nArg;
}

unsigned int StoredCommands::AppendSelectCovered(int nObjectID, int nMode)
{
    SelectArgs& s = AppendSelect(13).c.select;
    s.nArg = nObjectID;
    // nArg already holds the object's ID, so the mode travels as a float in slot 6, the slot
    // AppendSelectInCube uses for its size.
    s.fArgs[6] = static_cast<float>(nMode);
    return LastIndex();
}

// --- spatial queries ---------------------------------------------------------------------------

SC::Command& StoredCommands::AppendSpatial(int32_t eSubType)
{
    Command& cmd = AppendCommand(SpatialQueryCommand);
    cmd.c.spatial.eType = eSubType;
    return cmd;
}

unsigned int StoredCommands::AppendGetSelectedObjectsBounds() { AppendSpatial(0); return LastIndex(); }
// Forwards to the Vector overload, so both forms produce the same command and the slot layout is
// kept in one place.
unsigned int StoredCommands::AppendProjectToSelectedObject(float x, float y, float z) { return AppendProjectToSelectedObject(Vector{x, y, z}); }
unsigned int StoredCommands::AppendProjectToSelectedObject(const Vector& p) { SetPoint(AppendSpatial(1).c.spatial.fArgs, p); return LastIndex(); }

unsigned int StoredCommands::AppendFindRayIntersection(float ox, float oy, float oz, float dx, float dy, float dz)
{
    return AppendFindRayIntersection(Vector{ox, oy, oz}, Vector{dx, dy, dz});
}

unsigned int StoredCommands::AppendFindRayIntersection(const Vector& o, const Vector& d) { SetRay(AppendSpatial(2).c.spatial.fArgs, o, d); return LastIndex(); }
unsigned int StoredCommands::AppendGetFaceSelectionBounds() { AppendSpatial(3); return LastIndex(); }
unsigned int StoredCommands::AppendGetFaceSelectionCentroid() { AppendSpatial(4); return LastIndex(); }
// The spatial arguments are floats, so the ID is converted on the way in. A 32-bit float
// represents every whole number up to 16,777,216 exactly.
unsigned int StoredCommands::AppendGetObjectBounds(int nObjectID) { AppendSpatial(5).c.spatial.fArgs[0] = static_cast<float>(nObjectID); return LastIndex(); }
unsigned int StoredCommands::AppendGetObjectFrame(int nObjectID) { AppendSpatial(6).c.spatial.fArgs[0] = static_cast<float>(nObjectID); return LastIndex(); }
unsigned int StoredCommands::AppendFindAllRayHits(const Vector& o, const Vector& d) { SetRay(AppendSpatial(7).c.spatial.fArgs, o, d); return LastIndex(); }
unsigned int StoredCommands::AppendFindNearestObject(const Vector& p) { SetPoint(AppendSpatial(8).c.spatial.fArgs, p); return LastIndex(); }

unsigned int StoredCommands::AppendSortObjectsByDistance(const Vector& p, float fUnused)
{
    SpatialArgs& s = AppendSpatial(9).c.spatial;
    SetPoint(s.fArgs, p);
    // The value is stored in slot 3, after the point, despite the parameter's name.
    s.fArgs[3] = fUnused;
    return LastIndex();
}

unsigned int StoredCommands::AppendIsInsideAnyObject(const Vector& p) { SetPoint(AppendSpatial(10).c.spatial.fArgs, p); return LastIndex(); }

unsigned int StoredCommands::AppendTestObjectsIntersect(int nObjectA, int nObjectB)
{
    SpatialArgs& s = AppendSpatial(11).c.spatial;
    // The IDs keep the order of the parameters: the first in slot 0, the second in slot 1.
    s.fArgs[0] = static_cast<float>(nObjectA);
    s.fArgs[1] = static_cast<float>(nObjectB);
    return LastIndex();
}

unsigned int StoredCommands::AppendFindIntersectingObjects(int nObjectID) { AppendSpatial(12).c.spatial.fArgs[0] = static_cast<float>(nObjectID); return LastIndex(); }
unsigned int StoredCommands::AppendSetQueryFilterMask(int nMask) { AppendSpatial(13).c.spatial.fArgs[0] = static_cast<float>(nMask); return LastIndex(); }
unsigned int StoredCommands::AppendResetQueryFilterMask() { AppendSpatial(14); return LastIndex(); }

// --- other queries ---------------------------------------------------------------------------------

SC::Command& StoredCommands::AppendQuery(int32_t eSubType)
{
    Command& cmd = AppendCommand(QueryCommand);
    cmd.c.query.eType = eSubType;
    return cmd;
}

unsigned int StoredCommands::AppendGetNewGroups() { AppendQuery(0); return LastIndex(); }
// A length has no field of its own and travels in vPoint.x; y and z are not written. The point
// conversions fill the whole vector, so sub-types 1 and 2 must be read differently from 3 and 4.
unsigned int StoredCommands::AppendSceneToWorldLength(float fLength) { AppendQuery(1).c.query.vPoint.x = fLength; return LastIndex(); }
unsigned int StoredCommands::AppendWorldToSceneLength(float fLength) { AppendQuery(2).c.query.vPoint.x = fLength; return LastIndex(); }
unsigned int StoredCommands::AppendSceneToWorldPoint(const Vector& p) { AppendQuery(3).c.query.vPoint = p; return LastIndex(); }
unsigned int StoredCommands::AppendWorldToScenePoint(const Vector& p) { AppendQuery(4).c.query.vPoint = p; return LastIndex(); }
unsigned int StoredCommands::AppendGetNewObjects() { AppendQuery(5); return LastIndex(); }

// --- value helpers --------------------------------------------------------------------------------

std::vector<float> StoredCommands::MakeMatrix(float m00, float m01, float m02, float m10, float m11, float m12,
                                              float m20, float m21, float m22)
{
    // Uses the same row-by-row order as the nine-float AppendSetToolParameter, so index 3 is m10.
    return {m00, m01, m02, m10, m11, m12, m20, m21, m22};
}

std::vector<int> StoredCommands::ToInts(const IntList& list)
{
    // The count is clamped to 0 through IntListRoom before it is used as a pointer offset. A
    // negative count gives an empty vector, and one that is too large reads no further than the
    // end of the array.
    return std::vector<int>(list.pData, list.pData + std::max(0, std::min(list.nCount, IntListRoom)));
}

}  // namespace fc
