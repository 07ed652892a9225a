/*
 * Appends values to a single byte vector and reads them back at a separate cursor. Writers end in
 * Append, directly or through AppendBlock, and MakeRoom has to agree before a byte goes in; a
 * refusal also sets a flag that stays until Clear or SetBuffer. Readers go through Peek for
 * fixed-size values and PeekBlock for length-prefixed ones, and move the cursor as their last
 * step, so a caller can try another read at the same place after a failure. IsNextString alone
 * does its own bounds tests, because for it a mismatch is an ordinary answer.
 */
#include "base/BinarySerializer.h"

#include <algorithm>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"
#include "geometry/Frame3.h"

// Values are copied as they lie in memory, which is the stored little-endian
// form only on a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stored form is little-endian");

// The vector kinds are read and written as one unit of their stored size, so a
// short read never takes part of a vector.
static_assert(sizeof(Wm4::Vector2f) == 8 && std::is_trivially_copyable<Wm4::Vector2f>::value,
              "Vector2f must be two packed floats");
static_assert(sizeof(Wm4::Vector3f) == 12 && std::is_trivially_copyable<Wm4::Vector3f>::value,
              "Vector3f must be three packed floats");
static_assert(sizeof(Wm4::Vector4f) == 16 && std::is_trivially_copyable<Wm4::Vector4f>::value,
              "Vector4f must be four packed floats");

namespace xgm {

// --- the buffer ---------------------------------------------------------------

bool BinarySerializer::SetBuffer(std::vector<unsigned char> vBuffer)
{
    // A refusal shows only in the return value: the write-failure flag, the old bytes and the
    // cursor all stay as they were.
    if (vBuffer.size() > MaxSize) {
        return false;
    }
    m_vBuffer = std::move(vBuffer);
    // The old cursor could lie past the end of the new contents.
    m_nCursor = 0;
    m_bWriteFailed = false;
    return true;
}

bool BinarySerializer::SetBuffer(const void* pData, size_t nBytes)
{
    if (nBytes > MaxSize) {
        return false;
    }
    // With no bytes pData is not looked at, so it may be null.
    if (nBytes == 0) {
        m_vBuffer.clear();
    } else {
        const unsigned char* pBytes = static_cast<const unsigned char*>(pData);
        m_vBuffer.assign(pBytes, pBytes + nBytes);
    }
    m_nCursor = 0;
    m_bWriteFailed = false;
    return true;
}

void BinarySerializer::Clear()
{
    // The vector keeps its capacity, so a serializer that is filled again need not allocate anew.
    m_vBuffer.clear();
    m_nCursor = 0;
    m_bWriteFailed = false;
}

bool BinarySerializer::SetCursor(uint32_t nCursor)
{
    // The position equal to the size is allowed: the cursor stands there after the last value was
    // read, and a saved cursor must be restorable.
    if (nCursor > m_vBuffer.size()) {
        return false;
    }
    m_nCursor = nCursor;
    return true;
}

// --- writing ------------------------------------------------------------------

bool BinarySerializer::MakeRoom(uint64_t nBytes)
{
    // This sum can wrap for an nBytes near 2^64, so nBytes is also tested by itself; once both
    // terms are at most MaxSize the sum is exact.
    const uint64_t nNeeded = m_vBuffer.size() + nBytes;
    if (nBytes > MaxSize || nNeeded > MaxSize) {
        m_bWriteFailed = true;
        return false;
    }
    // Reserving up front keeps a multi-part append all-or-nothing: a failed
    // allocation throws here, before anything is appended. Growth stays
    // geometric so that many small writes cost linear time.
    if (nNeeded > m_vBuffer.capacity()) {
        // With capacity 100 and 110 bytes needed this reserves 200; with 590 needed it reserves
        // 590. Doubling stops at MaxSize, which nNeeded cannot exceed here.
        const uint64_t nGrown = std::min<uint64_t>(2 * static_cast<uint64_t>(m_vBuffer.capacity()), MaxSize);
        m_vBuffer.reserve(static_cast<size_t>(std::max(nNeeded, nGrown)));
    }
    return true;
}

bool BinarySerializer::Append(const void* pData, uint64_t nBytes)
{
    if (!MakeRoom(nBytes)) {
        return false;
    }
    if (nBytes > 0) {
        const unsigned char* pBytes = static_cast<const unsigned char*>(pData);
        m_vBuffer.insert(m_vBuffer.end(), pBytes, pBytes + nBytes);
    }
    return true;
}

bool BinarySerializer::AppendBlock(const void* pData, uint64_t nBytes)
{
    // Testing nBytes first keeps the addition from wrapping and lets the length fit its uint32
    // field. The four length bytes count towards the limit too, so the largest block holds MaxSize
    // - 4 bytes.
    if (nBytes > MaxSize || !MakeRoom(sizeof(uint32_t) + nBytes)) {
        // MakeRoom is not called when the first test fails, so the flag has to be set here as
        // well.
        m_bWriteFailed = true;
        return false;
    }
    const uint32_t nLength = static_cast<uint32_t>(nBytes);
    // Room is reserved, so neither append can fail any more.
    Append(&nLength, sizeof(nLength));
    Append(pData, nBytes);
    return true;
}

bool BinarySerializer::WriteBool(bool bValue)
{
    const uint8_t nByte = bValue ? 1 : 0;
    return Append(&nByte, 1);
}

bool BinarySerializer::WriteInt(int32_t nValue) { return Append(&nValue, sizeof(nValue)); }
bool BinarySerializer::WriteUInt(uint32_t nValue) { return Append(&nValue, sizeof(nValue)); }
bool BinarySerializer::WriteFloat(float fValue) { return Append(&fValue, sizeof(fValue)); }

bool BinarySerializer::WriteVector2f(const Wm4::Vector2f& v)
{
    return Append(static_cast<const float*>(v), 2 * sizeof(float));
}

bool BinarySerializer::WriteVector3f(const Wm4::Vector3f& v)
{
    return Append(static_cast<const float*>(v), 3 * sizeof(float));
}

bool BinarySerializer::WriteVector4f(const Wm4::Vector4f& v)
{
    return Append(static_cast<const float*>(v), 4 * sizeof(float));
}

bool BinarySerializer::WriteFrame(const Frame3<float>& frame)
{
    // Gathered into one array so that the frame goes in as a single append of 48 bytes, whole or
    // not at all.
    float afValues[12];
    const Wm4::Vector3f& vOrigin = frame.GetOrigin();
    const Wm4::Matrix3f& mRotation = frame.GetRotation();
    for (int k = 0; k < 3; ++k) {
        afValues[k] = vOrigin[k];
    }
    for (int k = 0; k < 9; ++k) {
        afValues[3 + k] = static_cast<const float*>(mRotation)[k];
    }
    return Append(afValues, sizeof(afValues));
}

// "abc" becomes the length 4 and four bytes, 8 in all; an empty string becomes the length 1 and a
// NUL. A NUL inside the string is stored and counted, but the std::string reader stops at it.
bool BinarySerializer::WriteString(const std::string& s)
{
    // c_str() ends in the NUL that the stored length counts.
    return AppendBlock(s.c_str(), static_cast<uint64_t>(s.size()) + 1);
}

bool BinarySerializer::WriteBytes(const void* pData, size_t nBytes) { return AppendBlock(pData, nBytes); }

bool BinarySerializer::WriteVector(const std::vector<uint32_t>& v) { return WriteArray(v.data(), v.size()); }
bool BinarySerializer::WriteVector(const std::vector<int32_t>& v) { return WriteArray(v.data(), v.size()); }
bool BinarySerializer::WriteVector(const std::vector<float>& v) { return WriteArray(v.data(), v.size()); }
bool BinarySerializer::WriteVector(const std::vector<unsigned char>& v) { return WriteArray(v.data(), v.size()); }

// --- reading ------------------------------------------------------------------

bool BinarySerializer::ReadBool(bool& bValue)
{
    uint8_t nByte = 0;
    if (!Read(nByte)) {
        return false;
    }
    bValue = (nByte != 0);
    return true;
}

bool BinarySerializer::ReadInt(int32_t& nValue) { return Read(nValue); }
bool BinarySerializer::ReadUInt(uint32_t& nValue) { return Read(nValue); }
bool BinarySerializer::ReadFloat(float& fValue) { return Read(fValue); }
bool BinarySerializer::ReadVector2f(Wm4::Vector2f& v) { return Read(v); }
bool BinarySerializer::ReadVector3f(Wm4::Vector3f& v) { return Read(v); }
bool BinarySerializer::ReadVector4f(Wm4::Vector4f& v) { return Read(v); }

bool BinarySerializer::ReadFrame(Frame3<float>& frame)
{
    // Read as one record, so a buffer with fewer than 48 bytes left changes neither the frame nor
    // the cursor.
    struct FrameRecord
    {
        float afValues[12];
    } record;
    if (!Read(record)) {
        return false;
    }
    const float* af = record.afValues;
    const Wm4::Matrix3f mRotation(af[3], af[4], af[5], af[6], af[7], af[8], af[9], af[10], af[11]);
    // The matrix was stored by rows, so the first axis is af[3], af[6], af[9], not three
    // neighbouring values.
    frame = Frame3<float>(Wm4::Vector3f(af[0], af[1], af[2]), mRotation.GetColumn(0), mRotation.GetColumn(1),
                          mRotation.GetColumn(2));
    return true;
}

// Leaves the cursor alone; callers set it to block.nEnd once their own checks have passed.
bool BinarySerializer::PeekBlock(Block& block) const
{
    uint32_t nLength = 0;
    if (!Peek(nLength)) {
        return false;
    }
    // In 64 bits: a corrupt length near 4G must not wrap past the test.
    const uint64_t nBlockSize = sizeof(uint32_t) + static_cast<uint64_t>(nLength);
    // With the cursor at 8 in a 20-byte buffer, a length of 8 just fits (8 + 4 + 8 = 20) and a
    // length of 9 is refused.
    if (!(m_nCursor + nBlockSize <= m_vBuffer.size())) {
        lgASSERT_STRICT(m_nCursor + nBlockSize <= m_vBuffer.size());
        return false;
    }
    block.pData = m_vBuffer.data() + m_nCursor + sizeof(uint32_t);
    block.nBytes = nLength;
    // The cast loses nothing: the end is within the buffer, which never exceeds MaxSize.
    block.nEnd = static_cast<uint32_t>(m_nCursor + nBlockSize);
    return true;
}

bool BinarySerializer::ReadString(const char*& pString, uint32_t& nLength)
{
    Block block;
    if (!PeekBlock(block)) {
        return false;
    }
    pString = (block.nBytes > 0) ? reinterpret_cast<const char*>(block.pData) : nullptr;
    nLength = block.nBytes;
    m_nCursor = block.nEnd;
    return true;
}

bool BinarySerializer::ReadString(std::string& s)
{
    Block block;
    if (!PeekBlock(block)) {
        return false;
    }
    const char* pChars = reinterpret_cast<const char*>(block.pData);
    // A block of 'a', 'b', NUL, 'c' gives "ab", yet the cursor passes all four bytes. A block of
    // length 0 gives an empty string.
    const void* pNul = (block.nBytes > 0) ? std::memchr(pChars, 0, block.nBytes) : nullptr;
    const size_t nChars = pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - pChars) : block.nBytes;
    s.assign(pChars, nChars);
    m_nCursor = block.nEnd;
    return true;
}

bool BinarySerializer::ReadArrayBytes(void* pDest, size_t nElementSize, uint32_t nMySize)
{
    Block block;
    if (!PeekBlock(block)) {
        return false;
    }
    const uint64_t nBytes = block.nBytes;
    const uint64_t nSize = nBytes / nElementSize;
    if (!(nMySize == nSize)) {
        lgASSERT_STRICT(nMySize == nSize);
        return false;
    }
    // The division above rounds down, so it cannot catch a partial element: 14 bytes of 4-byte
    // elements also count as 3.
    if (!(nBytes % nElementSize == 0)) {
        lgASSERT_STRICT(nBytes % nElementSize == 0);
        return false;
    }
    if (nBytes > 0) {
        std::memcpy(pDest, block.pData, static_cast<size_t>(nBytes));
    }
    m_nCursor = block.nEnd;
    return true;
}

// Instantiated by the ReadVector overloads below. The elements are filled by memcpy, so T must be
// trivially copyable. The old contents of v are replaced, and an empty block leaves v empty.
template <class T>
bool BinarySerializer::ReadElementVector(std::vector<T>& v)
{
    Block block;
    if (!PeekBlock(block)) {
        return false;
    }
    const uint64_t nBytes = block.nBytes;
    const uint64_t nElementSize = sizeof(T);
    if (!(nBytes % nElementSize == 0)) {
        lgASSERT_STRICT(nBytes % nElementSize == 0);
        return false;
    }
    // The count is bounded by bytes actually present, so a corrupt length
    // cannot ask for more memory than the buffer already holds.
    v.resize(static_cast<size_t>(nBytes / nElementSize));
    if (nBytes > 0) {
        std::memcpy(v.data(), block.pData, static_cast<size_t>(nBytes));
    }
    m_nCursor = block.nEnd;
    return true;
}

bool BinarySerializer::ReadVector(std::vector<uint32_t>& v) { return ReadElementVector(v); }
bool BinarySerializer::ReadVector(std::vector<int32_t>& v) { return ReadElementVector(v); }
bool BinarySerializer::ReadVector(std::vector<float>& v) { return ReadElementVector(v); }
bool BinarySerializer::ReadVector(std::vector<unsigned char>& v) { return ReadElementVector(v); }

bool BinarySerializer::IsNextString(const std::string& s) const
{
    const uint64_t nSize = m_vBuffer.size();
    // Tested here and not through PeekBlock, which would report an assertion when too little
    // remains.
    if (m_nCursor + sizeof(uint32_t) > nSize) {
        return false;
    }
    uint32_t nLength = 0;
    std::memcpy(&nLength, m_vBuffer.data() + m_nCursor, sizeof(nLength));
    if (m_nCursor + sizeof(uint32_t) + static_cast<uint64_t>(nLength) > nSize) {
        return false;
    }
    const char* pChars = reinterpret_cast<const char*>(m_vBuffer.data() + m_nCursor + sizeof(uint32_t));
    const void* pNul = (nLength > 0) ? std::memchr(pChars, 0, nLength) : nullptr;
    // Stricter than ReadString: a block without a NUL, including one of length 0, matches nothing,
    // not even an empty s.
    if (pNul == nullptr) {
        return false;
    }
    const size_t nChars = static_cast<size_t>(static_cast<const char*>(pNul) - pChars);
    // The sizes are compared first, so memcmp stays inside both strings. Since the stored part
    // ends before its first NUL, an s that contains a NUL never matches.
    return nChars == s.size() && std::memcmp(pChars, s.data(), nChars) == 0;
}

}  // namespace xgm
