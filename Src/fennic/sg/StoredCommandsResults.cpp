// The client side of a command set: reading a command's results after the
// set's result form has been restored. Lists and texts are read within their
// room whatever their stored length says.
#include <algorithm>
#include <cstring>

#include "sg/StoredCommands.h"

namespace fc {

namespace {

using SC = StoredCommands;

// Bounds a stored count to 0..nRoom, so a corrupt length can neither run backwards nor leave the
// array. With a room of 8, -3 gives 0, 5 stays 5 and 20 gives 8.
int Clamp(int32_t n, int nRoom) { return std::max(0, std::min(static_cast<int>(n), nRoom)); }

// Copies the list's leading entries into a vector of the caller's own. The count goes through
// Clamp because pointer arithmetic with a negative or oversized nCount would form an invalid
// range.
std::vector<int> Ints(const SC::IntList& l)
{
    return std::vector<int>(l.pData, l.pData + Clamp(l.nCount, SC::IntListRoom));
}

// Converts the stored floats to integers by dropping the fraction, not by rounding: 2.9 becomes 2
// and -2.9 becomes -2. Code that stores IDs as floats must therefore store whole values.
std::vector<int> Truncated(const SC::FloatList<SC::ResultFloatListRoom>& l)
{
    std::vector<int> v;
    const int n = Clamp(l.nCount, SC::ResultFloatListRoom);
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v.push_back(static_cast<int>(l.pData[i]));
    return v;
}

// The text up to its first NUL, never past the buffer.
std::string Text(const SC::StringBuffer& b)
{
    // The stored length is an upper limit on the search, not the final length. A buffer holding
    // "abc", a NUL and leftovers with nLength 10 gives three characters; if there is no NUL within
    // the limit, all of nRoom is taken.
    const size_t nRoom = static_cast<size_t>(Clamp(b.nLength, SC::StringRoom));
    const void* pNul = std::memchr(b.pData, '\0', nRoom);
    const size_t n = pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - b.pData) : nRoom;
    return std::string(b.pData, n);
}

// Reads three consecutive floats, so the caller must pass a pointer with at least two more
// elements behind it.
SC::Vector FloatsAt(const float* p) { return SC::Vector{p[0], p[1], p[2]}; }

}  // namespace

// --- camera ---------------------------------------------------------------------------

bool StoredCommands::GetCameraStateResult(unsigned int i, Frame& frame, Vector& vTarget, CameraViewValues& values) const
{
    // RecordAt gives null when there is no record for the index. The getters here test it before
    // touching the result, and on null they return false with the plain outputs unchanged. The two
    // camera getters test nothing else; they do not look at a success flag.
    const Command* p = RecordAt(i);
    if (!p)
        return false;
    frame = p->r.camera.fFrame;
    vTarget = p->r.camera.vTarget;
    // Field of view, width and height lie together as three 4-byte values.
    std::memcpy(&values.fFieldOfView, &p->r.camera.fFieldOfView, 4);
    std::memcpy(&values.nViewportWidth, &p->r.camera.nViewportWidth, 4);
    std::memcpy(&values.nViewportHeight, &p->r.camera.nViewportHeight, 4);
    return true;
}

// Reads the ray out of the same camera result that GetCameraStateResult uses: the frame's origin
// is the ray's start and its Z axis the direction. The caller has to know which command it issued,
// since the record is not checked for its kind.
bool StoredCommands::GetPixelRayResult(unsigned int i, Vector& vOrigin, Vector& vDirection) const
{
    const Command* p = RecordAt(i);
    if (!p)
        return false;
    vOrigin = p->r.camera.fFrame.vOrigin;
    vDirection = p->r.camera.fFrame.vZ;
    return true;
}

// --- tool parameters ---------------------------------------------------------------------

bool StoredCommands::GetToolParameterValue(unsigned int i, ToolParameterValue& value) const
{
    // A parameter result is usable when the record exists and the command reported success; both
    // failures look the same to the caller.
    const Command* p = RecordAt(i);
    if (!p || p->r.toolParam.bOK == 0)
        return false;
    const ToolParamResult& r = p->r.toolParam;
    // Sets eKind together with the one matching field, and leaves the other fields of value as
    // they were. Read the field that eKind names: 0 float, 1 int, 2 bool, 3 vector, 4 matrix. The
    // typed getters below test these same numbers, so both places must change together. An
    // unlisted type returns false before anything is written.
    switch (r.eValueType) {
    case FloatValue: value.eKind = 0; value.fValue = r.fValue; return true;
    case IntValue: value.eKind = 1; value.nValue = r.nValue; return true;
    case BoolValue: value.eKind = 2; value.bValue = r.bValue != 0; return true;
    case VectorValue: value.eKind = 3; value.vValue = r.vValue; return true;
    case MatrixValue: value.eKind = 4; std::copy(r.mValue, r.mValue + 9, value.mValue); return true;
    default: return false;
    }
}

// The typed getters accept an exact kind and convert nothing: asking for a float where the command
// returned the integer 3 gives false, and fValue keeps its old value. They read into a local
// first, so a mismatch cannot disturb the output.
bool StoredCommands::GetToolParameterFloat(unsigned int i, float& fValue) const
{
    ToolParameterValue v;
    if (!GetToolParameterValue(i, v) || v.eKind != 0)
        return false;
    fValue = v.fValue;
    return true;
}

bool StoredCommands::GetToolParameterInt(unsigned int i, int& nValue) const
{
    ToolParameterValue v;
    if (!GetToolParameterValue(i, v) || v.eKind != 1)
        return false;
    nValue = v.nValue;
    return true;
}

bool StoredCommands::GetToolParameterBool(unsigned int i, bool& bValue) const
{
    ToolParameterValue v;
    if (!GetToolParameterValue(i, v) || v.eKind != 2)
        return false;
    bValue = v.bValue;
    return true;
}

bool StoredCommands::GetToolParameterVector(unsigned int i, Vector& vValue) const
{
    ToolParameterValue v;
    if (!GetToolParameterValue(i, v) || v.eKind != 3)
        return false;
    vValue = v.vValue;
    return true;
}

bool StoredCommands::GetToolParameterMatrix(unsigned int i, std::vector<float>& vMatrix) const
{
    ToolParameterValue v;
    if (!GetToolParameterValue(i, v) || v.eKind != 4)
        return false;
    // The nine elements are handed over in stored order; assign replaces the vector's earlier
    // contents, so its size is 9 afterwards.
    vMatrix.assign(v.mValue, v.mValue + 9);
    return true;
}

// --- every result ------------------------------------------------------------------------------

bool StoredCommands::IsResultOK(unsigned int i) const
{
    // bOK is the first field of every result variant that has one.
    const Command* p = RecordAt(i);
    // Any variant can be read through the scene member because they share the position of bOK. A
    // new result variant has to keep bOK first or this answer becomes meaningless for it.
    return p && p->r.scene.bOK != 0;
}

// --- scene -------------------------------------------------------------------------------------

bool StoredCommands::GetSceneResultIDs(unsigned int i, std::vector<int>& vIDs) const
{
    // On failure vIDs is left alone, so a caller reusing one vector must go by the return value
    // rather than by the vector being empty.
    const Command* p = RecordAt(i);
    if (!p || p->r.scene.bOK == 0)
        return false;
    vIDs = Ints(p->r.scene.vIntList);
    return true;
}

// Differs from GetSceneResultIDs in filling vIDs even when the command reported failure; the
// return value still carries the flag. With no record at all, vIDs is not touched.
bool StoredCommands::GetSceneResultIDsAlways(unsigned int i, std::vector<int>& vIDs) const
{
    const Command* p = RecordAt(i);
    if (!p)
        return false;
    vIDs = Ints(p->r.scene.vIntList);
    return p->r.scene.bOK != 0;
}

bool StoredCommands::GetSceneResultID(unsigned int i, int& nID) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.scene.bOK == 0)
        return false;
    // Takes the first slot without consulting nCount, so this suits commands that store an ID
    // whenever they set bOK.
    nID = p->r.scene.vIntList.pData[0];
    return true;
}

// With bSetFlag false the number is stored but id.bSet keeps its earlier state, leaving the caller
// to decide whether the value counts as set.
bool StoredCommands::GetSceneResultID(unsigned int i, OptionalInt& id, bool bSetFlag) const
{
    int n = 0;
    if (!GetSceneResultID(i, n))
        return false;
    id.nValue = n;
    if (bSetFlag)
        id.bSet = 1;
    return true;
}

bool StoredCommands::GetSceneResultString(unsigned int i, std::string& s) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.scene.bOK == 0)
        return false;
    s = Text(p->r.scene.sString);
    return true;
}

bool StoredCommands::GetSceneResultString(unsigned int i, std::vector<char>& vChars) const
{
    std::string s;
    const bool bOK = GetSceneResultString(i, s);
    // The vector is rewritten on failure too: s is then empty and the result is a single NUL. The
    // characters can thus be passed on as a C string whatever the return value.
    vChars.assign(s.begin(), s.end());
    vChars.push_back('\0');
    return bOK;
}

bool StoredCommands::GetSceneResultStringAndID(unsigned int i, std::string& s, OptionalInt& id) const
{
    // The text is fetched first. If that fails, id is not touched; if it succeeds, the ID comes
    // from the same record and is marked as set.
    if (!GetSceneResultString(i, s))
        return false;
    return GetSceneResultID(i, id, true);
}

// --- selection and part ------------------------------------------------------------------------

bool StoredCommands::GetResultIDs(unsigned int i, std::vector<int>& vIDs) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.select.bOK == 0)
        return false;
    vIDs = Ints(p->r.select.vIntList);
    return true;
}

// Goes through a temporary because GetResultIDs replaces its output. Existing entries stay in
// front, and duplicates are kept: {1, 2} with a result of {2, 3} becomes {1, 2, 2, 3}.
bool StoredCommands::AppendResultIDs(unsigned int i, std::vector<int>& vIDs) const
{
    std::vector<int> v;
    if (!GetResultIDs(i, v))
        return false;
    vIDs.insert(vIDs.end(), v.begin(), v.end());
    return true;
}

// --- stamp ---------------------------------------------------------------------------------------

bool StoredCommands::GetResultValue(unsigned int i, int& nValue) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.stamp.bOK == 0)
        return false;
    nValue = p->r.stamp.nValue;
    return true;
}

bool StoredCommands::GetResultValueAlways(unsigned int i, int& nValue) const
{
    const Command* p = RecordAt(i);
    if (!p)
        return false;
    // The value is delivered before the flag is examined, so a failed command still changes
    // nValue, unlike in GetResultValue.
    nValue = p->r.stamp.nValue;
    return p->r.stamp.bOK != 0;
}

// --- queries -------------------------------------------------------------------------------------

bool StoredCommands::GetQueryResultPoint(unsigned int i, Vector& v) const
{
    const Command* p = RecordAt(i);
    if (!p)
        return false;
    // The point is written even when the query failed; use it after a true return.
    v = p->r.query.vPoint;
    return p->r.query.bOK != 0;
}

bool StoredCommands::GetQueryResultIDs(unsigned int i, std::vector<int>& vIDs) const
{
    const Command* p = RecordAt(i);
    if (!p)
        return false;
    vIDs = Ints(p->r.query.vIntList);
    // True here means that the record exists, not that the query succeeded. Use IsResultOK to tell
    // an empty answer from a failed one.
    return true;
}

// --- spatial queries -------------------------------------------------------------------------------

bool StoredCommands::GetSpatialResultInts(unsigned int i, std::vector<int>& vValues) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.spatial.bOK == 0)
        return false;
    vValues = Truncated(p->r.spatial.vFloatList);
    return true;
}

bool StoredCommands::GetSpatialResultInt(unsigned int i, int& nValue) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.spatial.bOK == 0)
        return false;
    // Truncates toward zero like the list form, and takes the first float without consulting the
    // stored count.
    nValue = static_cast<int>(p->r.spatial.vFloatList.pData[0]);
    return true;
}

bool StoredCommands::GetSpatialResultInt(unsigned int i, OptionalInt& value) const
{
    // Writes straight into value.nValue and leaves bSet alone, so a caller relying on that flag
    // has to set it.
    return GetSpatialResultInt(i, value.nValue);
}

bool StoredCommands::GetSpatialResultPoint(unsigned int i, Vector& v) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.spatial.bOK == 0)
        return false;
    v = FloatsAt(p->r.spatial.vFloatList.pData);
    return true;
}

bool StoredCommands::GetSpatialResultPointPair(unsigned int i, Vector& a, Vector& b) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.spatial.bOK == 0)
        return false;
    // The pair lies as six consecutive floats: 0 to 2 are the first point, 3 to 5 the second.
    a = FloatsAt(p->r.spatial.vFloatList.pData);
    b = FloatsAt(p->r.spatial.vFloatList.pData + 3);
    return true;
}

bool StoredCommands::GetSpatialResultFrame(unsigned int i, Frame& frame) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.spatial.bOK == 0)
        return false;
    // Twelve floats in the order origin, Z, X, Y. GetSpatialResultFrameReordered reads the same
    // floats as origin, X, Y, Z, so the choice of getter must match the command that wrote them;
    // the wrong one returns true with its axes exchanged.
    const float* f = p->r.spatial.vFloatList.pData;
    frame.vOrigin = FloatsAt(f);
    frame.vZ = FloatsAt(f + 3);
    frame.vX = FloatsAt(f + 6);
    frame.vY = FloatsAt(f + 9);
    return true;
}

bool StoredCommands::GetSpatialResultFrameReordered(unsigned int i, Frame& frame) const
{
    const Command* p = RecordAt(i);
    if (!p || p->r.spatial.bOK == 0)
        return false;
    const float* f = p->r.spatial.vFloatList.pData;
    frame.vOrigin = FloatsAt(f);
    frame.vX = FloatsAt(f + 3);
    frame.vY = FloatsAt(f + 6);
    frame.vZ = FloatsAt(f + 9);
    return true;
}

}  // namespace fc
