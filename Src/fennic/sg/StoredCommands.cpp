#include "sg/StoredCommands.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "base/DebugAssert.h"

// The two byte forms, entry by entry. Every entry starts with the record's
// category; offsets below count from the entry's start.
//
// Command form:
//   0 mouse      4 sub-type, 8 left, 12 middle, 16 right (flags), 20 x, 24 y, 28 absolute  (32 bytes)
//   1 camera     4 sub-type, 8 fArg1, 12 fArg2, 16 bArg, 20 nArg1, 24 nArg2, 28 eye, 40 target, 52 up  (64)
//   3, 4 tool    4 name block (int32 32 and 32 bytes)  (40)
//   5 parameter  4 name block, 40 kind, 44 value by kind: 0/21 float, 3/24 vector,
//                4/25 matrix block (int32 36 and nine floats), 5/26 text, other int32
//   6 scene      4 sub-type, 8 text, then int list, then frame
//   7 selection  4 sub-type, 8 seven floats, 36 nArg, 40 name block, 76 int list
//   8 brush      4 sub-type, 8 float list
//   9 part       4 sub-type, 8 text, then frame, then float, then the flag as one byte
//   10 stamp     4 sub-type, 8 four floats  (24)
//   11 spatial   4 sub-type, 8 six floats  (32)
//   12 query     4 sub-type, 8 nArg, 12 point, 24 text
//   other        nothing  (4)
//
// Result form:
//   1 camera     4 sub-type, 8 frame, 56 target, 68 field of view, 72 width, 76 height  (80)
//   5 parameter  4 bOK, 8 name block, 44 value kind, 48 value: 10 float, 13 vector,
//                14 matrix block, other int32 (no sub-type)
//   6 scene      4 sub-type, 8 bOK, 12 text, then int list
//   7, 9         4 sub-type, 8 bOK, 12 int list
//   10 stamp     4 sub-type, 8 bOK, 12 value  (16)
//   11 spatial   4 sub-type, 8 bOK, 12 float list
//   12 query     4 sub-type, 8 bOK, 12 point, 24 int list
//   other        nothing  (4)
//
// A flag is an int32 1 or 0 (any non-zero reads as true). A text is its length
// n and, when n is not 0, a block of n bytes; a list is its count n and, when n
// is not 0, a block of 4n bytes. A frame is twelve floats: origin, Z, X, Y.

namespace fc {

StoredCommands::Command::Command()
{
    std::memset(static_cast<void*>(this), 0, sizeof(Command));
}

namespace {

using Serializer = xgm::BinarySerializer;
using SC = StoredCommands;

// ---- writing --------------------------------------------------------------------

void PutFlag(Serializer& s, bool b) { s.WriteInt(b ? 1 : 0); }
void PutVector(Serializer& s, const SC::Vector& v)
{
    s.WriteFloat(v.x);
    s.WriteFloat(v.y);
    s.WriteFloat(v.z);
}
void PutFrame(Serializer& s, const SC::Frame& f)
{
    PutVector(s, f.vOrigin);
    PutVector(s, f.vZ);
    PutVector(s, f.vX);
    PutVector(s, f.vY);
}
void PutName(Serializer& s, const char (&name)[SC::NameLength]) { s.WriteArray(name, SC::NameLength); }
void PutText(Serializer& s, const SC::StringBuffer& b)
{
    s.WriteInt(b.nLength);
    if (b.nLength != 0)
        s.WriteArray(b.pData, static_cast<size_t>(b.nLength));
}
void PutInts(Serializer& s, const SC::IntList& l)
{
    s.WriteInt(l.nCount);
    if (l.nCount != 0)
        s.WriteArray(l.pData, static_cast<size_t>(l.nCount));
}
template <int Room>
void PutFloats(Serializer& s, const SC::FloatList<Room>& l)
{
    s.WriteInt(l.nCount);
    if (l.nCount != 0)
        s.WriteArray(l.pData, static_cast<size_t>(l.nCount));
}
void PutMatrix(Serializer& s, const float (&m)[9]) { s.WriteArray(m, 9); }

// ---- reading --------------------------------------------------------------------

// A restore that cannot go on: the reason, for GetRestoreError.
struct BadForm : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Reads from the serializer, turning every short read or wrong block length
// into BadForm. Counts and lengths are checked against the field's room and
// against the bytes left before anything is read into the record.
class Reader
{
public:
    explicit Reader(Serializer& s) : m_s(s) {}

    uint32_t Remaining() const { return m_s.GetSize() - m_s.GetCursor(); }

    int32_t Int()
    {
        int32_t n = 0;
        if (!m_s.ReadInt(n))
            throw BadForm("the bytes end inside a value");
        return n;
    }
    float Float()
    {
        float f = 0;
        if (!m_s.ReadFloat(f))
            throw BadForm("the bytes end inside a value");
        return f;
    }
    bool Flag() { return Int() != 0; }
    uint8_t Byte()
    {
        uint8_t b = 0;
        if (!m_s.Read(b))
            throw BadForm("the bytes end inside a value");
        return b;
    }
    SC::Vector Vector()
    {
        SC::Vector v;
        v.x = Float();
        v.y = Float();
        v.z = Float();
        return v;
    }
    SC::Frame Frame()
    {
        SC::Frame f;
        f.vOrigin = Vector();
        f.vZ = Vector();
        f.vX = Vector();
        f.vY = Vector();
        return f;
    }
    // A block that must hold exactly nCount elements of T (the serializer
    // reports a block cut short or of another length).
    template <class T>
    void Block(T* pDest, int32_t nCount, const char* pWhat)
    {
        if (!m_s.ReadArray(pDest, static_cast<uint32_t>(nCount)))
            throw BadForm(std::string("the block of ") + pWhat + " is cut short or not of its length");
    }
    void Name(char (&name)[SC::NameLength])
    {
        Block(name, SC::NameLength, "a name");
        name[SC::NameLength - 1] = '\0';
    }
    void Matrix(float (&m)[9]) { Block(m, 9, "a matrix"); }
    // A count or length in [0, nRoom] whose nElementSize-byte elements can
    // still follow in the bytes left, after a block's length field when
    // bBlock.
    int32_t Count(int32_t nRoom, uint32_t nElementSize, const char* pWhat, bool bBlock = true)
    {
        const int32_t n = Int();
        if (n < 0)
            throw BadForm(std::string("a negative length of ") + pWhat);
        if (n > nRoom)
            throw BadForm(std::string("a length of ") + pWhat + " above its room of " + std::to_string(nRoom) +
                          ": " + std::to_string(n));
        if (n != 0 && static_cast<uint64_t>(n) * nElementSize + (bBlock ? 4 : 0) > Remaining())
            throw BadForm(std::string("the bytes end inside ") + pWhat);
        return n;
    }
    void Text(SC::StringBuffer& b)
    {
        const int32_t n = Count(SC::StringRoom, 1, "a text");
        b.nLength = n;
        if (n != 0)
            Block(b.pData, n, "a text");
        if (n < SC::StringRoom)
            b.pData[n] = '\0';
    }
    void Ints(SC::IntList& l)
    {
        const int32_t n = Count(SC::IntListRoom, 4, "an integer list");
        l.nCount = n;
        if (n != 0)
            Block(l.pData, n, "an integer list");
    }
    template <int Room>
    void Floats(SC::FloatList<Room>& l)
    {
        const int32_t n = Count(Room, 4, "a float list");
        l.nCount = n;
        if (n != 0)
            Block(l.pData, n, "a float list");
    }

private:
    Serializer& m_s;
};

void StoreCommand(Serializer& s, const SC::Command& cmd)
{
    s.WriteInt(cmd.eType);
    const auto& c = cmd.c;
    switch (cmd.eType) {
    case SC::MouseEventCommand:
        s.WriteInt(c.mouse.eType);
        PutFlag(s, c.mouse.bLeftButton);
        PutFlag(s, c.mouse.bMiddleButton);
        PutFlag(s, c.mouse.bRightButton);
        s.WriteFloat(c.mouse.fX);
        s.WriteFloat(c.mouse.fY);
        PutFlag(s, c.mouse.bAbsolute);
        break;
    case SC::CameraControlCommand:
        s.WriteInt(c.camera.eType);
        s.WriteFloat(c.camera.fArg1);
        s.WriteFloat(c.camera.fArg2);
        PutFlag(s, c.camera.bArg);
        s.WriteInt(c.camera.nArg1);
        s.WriteInt(c.camera.nArg2);
        PutVector(s, c.camera.vEye);
        PutVector(s, c.camera.vTarget);
        PutVector(s, c.camera.vUp);
        break;
    case SC::BeginToolCommand:
    case SC::CompleteToolCommand:
        PutName(s, c.tool.sName);
        break;
    case SC::ToolParameterCommand:
        PutName(s, c.toolParam.sName);
        s.WriteInt(c.toolParam.eType);
        switch (c.toolParam.eType) {
        case SC::SetFloat:
        case SC::UtilityFloat: s.WriteFloat(c.toolParam.fValue); break;
        case SC::SetVector:
        case SC::UtilityVector: PutVector(s, c.toolParam.vValue); break;
        case SC::SetMatrix:
        case SC::UtilityMatrix: PutMatrix(s, c.toolParam.mValue); break;
        case SC::SetString:
        case SC::UtilityString: PutText(s, c.toolParam.sValue); break;
        default: s.WriteInt(c.toolParam.nValue); break;
        }
        break;
    case SC::SceneCommand:
        s.WriteInt(c.scene.eType);
        PutText(s, c.scene.sString);
        PutInts(s, c.scene.vIntList);
        PutFrame(s, c.scene.fFrame);
        break;
    case SC::SelectionCommand:
        s.WriteInt(c.select.eType);
        for (float f : c.select.fArgs)
            s.WriteFloat(f);
        s.WriteInt(c.select.nArg);
        PutName(s, c.select.sName);
        PutInts(s, c.select.vIntList);
        break;
    case SC::BrushCommand:
        s.WriteInt(c.brush.eType);
        PutFloats(s, c.brush.vPoints);
        break;
    case SC::PartCommand:
        s.WriteInt(c.part.eType);
        PutText(s, c.part.sString);
        PutFrame(s, c.part.fFrame);
        s.WriteFloat(c.part.fValue);
        s.Write(c.part.bFlag);
        break;
    case SC::StampCommand:
        s.WriteInt(c.stamp.eType);
        for (float f : c.stamp.fArgs)
            s.WriteFloat(f);
        break;
    case SC::SpatialQueryCommand:
        s.WriteInt(c.spatial.eType);
        for (float f : c.spatial.fArgs)
            s.WriteFloat(f);
        break;
    case SC::QueryCommand:
        s.WriteInt(c.query.eType);
        s.WriteInt(c.query.nArg);
        PutVector(s, c.query.vPoint);
        PutText(s, c.query.sString);
        break;
    default:
        break;
    }
}

void RestoreCommand(Reader& in, SC::Command& cmd)
{
    cmd.eType = in.Int();
    auto& c = cmd.c;
    switch (cmd.eType) {
    case SC::MouseEventCommand:
        c.mouse.eType = in.Int();
        c.mouse.bLeftButton = in.Flag();
        c.mouse.bMiddleButton = in.Flag();
        c.mouse.bRightButton = in.Flag();
        c.mouse.fX = in.Float();
        c.mouse.fY = in.Float();
        c.mouse.bAbsolute = in.Flag();
        break;
    case SC::CameraControlCommand:
        c.camera.eType = in.Int();
        c.camera.fArg1 = in.Float();
        c.camera.fArg2 = in.Float();
        c.camera.bArg = in.Flag();
        c.camera.nArg1 = in.Int();
        c.camera.nArg2 = in.Int();
        c.camera.vEye = in.Vector();
        c.camera.vTarget = in.Vector();
        c.camera.vUp = in.Vector();
        break;
    case SC::BeginToolCommand:
    case SC::CompleteToolCommand:
        in.Name(c.tool.sName);
        break;
    case SC::ToolParameterCommand:
        in.Name(c.toolParam.sName);
        c.toolParam.eType = in.Int();
        switch (c.toolParam.eType) {
        case SC::SetFloat:
        case SC::UtilityFloat: c.toolParam.fValue = in.Float(); break;
        case SC::SetVector:
        case SC::UtilityVector: c.toolParam.vValue = in.Vector(); break;
        case SC::SetMatrix:
        case SC::UtilityMatrix: in.Matrix(c.toolParam.mValue); break;
        case SC::SetString:
        case SC::UtilityString: in.Text(c.toolParam.sValue); break;
        default: c.toolParam.nValue = in.Int(); break;
        }
        break;
    case SC::SceneCommand:
        c.scene.eType = in.Int();
        in.Text(c.scene.sString);
        in.Ints(c.scene.vIntList);
        c.scene.fFrame = in.Frame();
        break;
    case SC::SelectionCommand:
        c.select.eType = in.Int();
        for (float& f : c.select.fArgs)
            f = in.Float();
        c.select.nArg = in.Int();
        in.Name(c.select.sName);
        in.Ints(c.select.vIntList);
        break;
    case SC::BrushCommand:
        c.brush.eType = in.Int();
        in.Floats(c.brush.vPoints);
        break;
    case SC::PartCommand:
        c.part.eType = in.Int();
        in.Text(c.part.sString);
        c.part.fFrame = in.Frame();
        c.part.fValue = in.Float();
        c.part.bFlag = in.Byte();
        break;
    case SC::StampCommand:
        c.stamp.eType = in.Int();
        for (float& f : c.stamp.fArgs)
            f = in.Float();
        break;
    case SC::SpatialQueryCommand:
        c.spatial.eType = in.Int();
        for (float& f : c.spatial.fArgs)
            f = in.Float();
        break;
    case SC::QueryCommand:
        c.query.eType = in.Int();
        c.query.nArg = in.Int();
        c.query.vPoint = in.Vector();
        in.Text(c.query.sString);
        break;
    default:
        break;
    }
}

void StoreResult(Serializer& s, const SC::Command& cmd)
{
    s.WriteInt(cmd.eType);
    const auto& c = cmd.c;
    const auto& r = cmd.r;
    switch (cmd.eType) {
    case SC::CameraControlCommand:
        s.WriteInt(c.camera.eType);
        PutFrame(s, r.camera.fFrame);
        PutVector(s, r.camera.vTarget);
        s.WriteFloat(r.camera.fFieldOfView);
        s.WriteInt(r.camera.nViewportWidth);
        s.WriteInt(r.camera.nViewportHeight);
        break;
    case SC::ToolParameterCommand:
        s.WriteInt(r.toolParam.bOK);
        PutName(s, r.toolParam.sName);
        s.WriteInt(r.toolParam.eValueType);
        switch (r.toolParam.eValueType) {
        case SC::FloatValue: s.WriteFloat(r.toolParam.fValue); break;
        case SC::VectorValue: PutVector(s, r.toolParam.vValue); break;
        case SC::MatrixValue: PutMatrix(s, r.toolParam.mValue); break;
        default: s.WriteInt(r.toolParam.nValue); break;
        }
        break;
    case SC::SceneCommand:
        s.WriteInt(c.scene.eType);
        s.WriteInt(r.scene.bOK);
        PutText(s, r.scene.sString);
        PutInts(s, r.scene.vIntList);
        break;
    case SC::SelectionCommand:
        s.WriteInt(c.select.eType);
        s.WriteInt(r.select.bOK);
        PutInts(s, r.select.vIntList);
        break;
    case SC::PartCommand:
        s.WriteInt(c.part.eType);
        s.WriteInt(r.part.bOK);
        PutInts(s, r.part.vIntList);
        break;
    case SC::StampCommand:
        s.WriteInt(c.stamp.eType);
        s.WriteInt(r.stamp.bOK);
        s.WriteInt(r.stamp.nValue);
        break;
    case SC::SpatialQueryCommand:
        s.WriteInt(c.spatial.eType);
        s.WriteInt(r.spatial.bOK);
        PutFloats(s, r.spatial.vFloatList);
        break;
    case SC::QueryCommand:
        s.WriteInt(c.query.eType);
        s.WriteInt(r.query.bOK);
        PutVector(s, r.query.vPoint);
        PutInts(s, r.query.vIntList);
        break;
    default:
        break;
    }
}

void RestoreResult(Reader& in, SC::Command& cmd)
{
    cmd.eType = in.Int();
    auto& c = cmd.c;
    auto& r = cmd.r;
    switch (cmd.eType) {
    case SC::CameraControlCommand:
        c.camera.eType = in.Int();
        r.camera.fFrame = in.Frame();
        r.camera.vTarget = in.Vector();
        r.camera.fFieldOfView = in.Float();
        r.camera.nViewportWidth = in.Int();
        r.camera.nViewportHeight = in.Int();
        break;
    case SC::ToolParameterCommand:
        r.toolParam.bOK = in.Int();
        in.Name(r.toolParam.sName);
        r.toolParam.eValueType = in.Int();
        switch (r.toolParam.eValueType) {
        case SC::FloatValue: r.toolParam.fValue = in.Float(); break;
        case SC::VectorValue: r.toolParam.vValue = in.Vector(); break;
        case SC::MatrixValue: in.Matrix(r.toolParam.mValue); break;
        default: r.toolParam.nValue = in.Int(); break;
        }
        break;
    case SC::SceneCommand:
        c.scene.eType = in.Int();
        r.scene.bOK = in.Int();
        in.Text(r.scene.sString);
        in.Ints(r.scene.vIntList);
        break;
    case SC::SelectionCommand:
        c.select.eType = in.Int();
        r.select.bOK = in.Int();
        in.Ints(r.select.vIntList);
        break;
    case SC::PartCommand:
        c.part.eType = in.Int();
        r.part.bOK = in.Int();
        in.Ints(r.part.vIntList);
        break;
    case SC::StampCommand:
        c.stamp.eType = in.Int();
        r.stamp.bOK = in.Int();
        r.stamp.nValue = in.Int();
        break;
    case SC::SpatialQueryCommand:
        c.spatial.eType = in.Int();
        r.spatial.bOK = in.Int();
        in.Floats(r.spatial.vFloatList);
        break;
    case SC::QueryCommand:
        c.query.eType = in.Int();
        r.query.bOK = in.Int();
        r.query.vPoint = in.Vector();
        in.Ints(r.query.vIntList);
        break;
    default:
        break;
    }
}

}  // namespace

void StoredCommands::Store(xgm::BinarySerializer& s) const
{
    s.WriteInt(static_cast<int32_t>(m_vCommands.size()));
    for (const Command& cmd : m_vCommands)
        StoreCommand(s, cmd);
}

void StoredCommands::StoreResults(xgm::BinarySerializer& s) const
{
    s.WriteInt(static_cast<int32_t>(m_vCommands.size()));
    for (const Command& cmd : m_vCommands)
        StoreResult(s, cmd);
}

void StoredCommands::StoreToBuffer()
{
    m_Serializer.Clear();
    Store(m_Serializer);
}

void StoredCommands::CopyStoredBytes(void* pDest, uint32_t nBytes) const
{
    const uint32_t n = std::min(nBytes, m_Serializer.GetSize());
    if (n != 0)
        std::memcpy(pDest, m_Serializer.GetBuffer().data(), n);
}

bool StoredCommands::RestoreForm(xgm::BinarySerializer& s, bool bResults)
{
    m_sRestoreError.clear();
    s.Rewind();
    Reader in(s);
    std::vector<Command> vRestored;
    size_t nIndex = 0;
    try {
        // Every entry takes at least its four-byte category.
        const int32_t nCount = in.Count(INT32_MAX, 4, "the record count", false);
        vRestored.reserve(std::min<size_t>(static_cast<size_t>(nCount), m_vCommands.size()));
        for (; nIndex < static_cast<size_t>(nCount); ++nIndex) {
            // Fields the form does not carry keep what the set held.
            vRestored.push_back(nIndex < m_vCommands.size() ? m_vCommands[nIndex] : Command());
            if (bResults)
                RestoreResult(in, vRestored.back());
            else
                RestoreCommand(in, vRestored.back());
        }
    } catch (const BadForm& e) {
        m_sRestoreError = std::string("The command set cannot be read: ") + e.what() +
                          (nIndex > 0 ? " (record " + std::to_string(nIndex) + ")" : std::string()) + ".";
        return false;
    } catch (const xgm::BreakToDebugger&) {
        m_sRestoreError = "The command set cannot be read: its bytes do not match the form (record " +
                          std::to_string(nIndex) + ").";
        return false;
    }
    m_vCommands.swap(vRestored);
    return true;
}

bool StoredCommands::Restore(xgm::BinarySerializer& s) { return RestoreForm(s, false); }
bool StoredCommands::RestoreResults(xgm::BinarySerializer& s) { return RestoreForm(s, true); }

bool StoredCommands::RestoreFromBuffer(const void* pBytes, size_t nBytes)
{
    xgm::BinarySerializer s;
    if (!s.SetBuffer(pBytes, nBytes)) {
        m_sRestoreError = "The command set cannot be read: it is too large.";
        return false;
    }
    return Restore(s);
}

bool StoredCommands::RestoreResultsFromBuffer(const void* pBytes, size_t nBytes)
{
    xgm::BinarySerializer s;
    if (!s.SetBuffer(pBytes, nBytes)) {
        m_sRestoreError = "The command set cannot be read: it is too large.";
        return false;
    }
    return RestoreResults(s);
}

}  // namespace fc
