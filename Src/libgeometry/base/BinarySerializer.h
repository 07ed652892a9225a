#pragma once
// A byte buffer with a read cursor: the form in which the library and the
// application store objects and read them back.
//
// Writers append values at the end of the buffer; readers take them from the
// cursor. There is no header, type tag or byte-order marker, so both sides must
// agree on the sequence of values. Every value is stored little-endian with no
// padding:
//
//   bool                     1 byte, 0 or 1
//   int32, uint32, float     4 bytes
//   Vector2f/3f/4f           8/12/16 bytes, the components in order
//   plain record             sizeof(record) bytes as they lie in memory
//   string                   uint32 n = length + 1, the characters, one NUL
//   byte block               uint32 n, then n bytes
//   array / vector           uint32 byte count (element size x count), then the
//                            elements; an empty one is the count 0 alone
//
// Offsets are 32-bit, so a buffer holds at most MaxSize bytes; a write that
// would pass that appends nothing and returns false.
//
// Every read returns true on success. A read that needs more bytes than remain,
// or a block whose stored length does not fit what remains or what the caller
// expects, reports a strict assertion (which throws xgm::BreakToDebugger in
// break mode 1), copies nothing and leaves the cursor where it was.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/DebugAssert.h"

namespace Wm4 {
template <class Real> class Vector2;
template <class Real> class Vector3;
template <class Real> class Vector4;
typedef Vector2<float> Vector2f;
typedef Vector3<float> Vector3f;
typedef Vector4<float> Vector4f;
}  // namespace Wm4

namespace xgm {

template <class Real> class Frame3;

class BinarySerializer
{
public:
    // Largest buffer whose offsets fit the 32-bit cursor and length fields.
    static constexpr uint64_t MaxSize = 0xFFFFFFFFull;

    BinarySerializer() = default;

    // --- the buffer -------------------------------------------------------

    const std::vector<unsigned char>& GetBuffer() const { return m_vBuffer; }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_vBuffer.size()); }

    // Replace the contents (for example with bytes loaded from a file) and put
    // the cursor at the start. Fails, changing nothing, above MaxSize bytes.
    bool SetBuffer(std::vector<unsigned char> vBuffer);
    bool SetBuffer(const void* pData, size_t nBytes);

    // Empty the buffer, rewind the cursor and forget earlier write failures.
    void Clear();

    uint32_t GetCursor() const { return m_nCursor; }
    // Fails, leaving the cursor, for a position past the end of the buffer.
    bool SetCursor(uint32_t nCursor);
    void Rewind() { m_nCursor = 0; }

    // True once any write has been refused since the last Clear or SetBuffer,
    // so a writer can check a whole sequence of appends at its end.
    bool HasWriteFailed() const { return m_bWriteFailed; }

    // --- writing (appends; the cursor does not move) ------------------------

    bool WriteBool(bool bValue);
    bool WriteInt(int32_t nValue);
    bool WriteUInt(uint32_t nValue);
    bool WriteFloat(float fValue);
    bool WriteVector2f(const Wm4::Vector2f& v);
    bool WriteVector3f(const Wm4::Vector3f& v);
    bool WriteVector4f(const Wm4::Vector4f& v);
    // A frame as 12 floats: the origin, then the rotation matrix row by row
    // (its columns are the axes). The scale is not stored.
    bool WriteFrame(const Frame3<float>& frame);
    // The string's bytes as they are (no character-set conversion).
    bool WriteString(const std::string& s);
    bool WriteBytes(const void* pData, size_t nBytes);
    // k elements with the byte count sizeof(T) x k.
    template <class T>
    bool WriteArray(const T* pData, size_t nCount);
    bool WriteVector(const std::vector<uint32_t>& v);
    bool WriteVector(const std::vector<int32_t>& v);
    bool WriteVector(const std::vector<float>& v);
    bool WriteVector(const std::vector<unsigned char>& v);
    // A plain record's bytes as they lie in memory.
    template <class T>
    bool Write(const T& value);

    // --- reading (from the cursor) -------------------------------------------

    // A plain record of sizeof(T) bytes. Use ReadBool for bool.
    template <class T>
    bool Read(T& value);
    // Any non-zero byte reads as true.
    bool ReadBool(bool& bValue);
    bool ReadInt(int32_t& nValue);
    bool ReadUInt(uint32_t& nValue);
    bool ReadFloat(float& fValue);
    bool ReadVector2f(Wm4::Vector2f& v);
    bool ReadVector3f(Wm4::Vector3f& v);
    bool ReadVector4f(Wm4::Vector4f& v);
    // The 12 floats of WriteFrame; the axes are the matrix columns, scale (1, 1, 1).
    bool ReadFrame(Frame3<float>& frame);

    // The block under the string readers: pString points at the nLength stored
    // bytes inside the buffer (valid until the buffer next changes; the bytes
    // need not end in NUL); for a stored length 0 it is null.
    bool ReadString(const char*& pString, uint32_t& nLength);
    // The block's characters up to its first NUL (all of them if it has none).
    bool ReadString(std::string& s);
    // Exactly nMySize elements: the stored byte count must be sizeof(T) x nMySize.
    template <class T>
    bool ReadArray(T* pDest, uint32_t nMySize);
    // As many elements as the block holds; its byte count must be a multiple of
    // the element size.
    bool ReadVector(std::vector<uint32_t>& v);
    bool ReadVector(std::vector<int32_t>& v);
    bool ReadVector(std::vector<float>& v);
    bool ReadVector(std::vector<unsigned char>& v);

    // True when a complete string (length, characters and a NUL inside the
    // buffer) is stored at the cursor and its characters equal s. Never moves
    // the cursor and never reports an assertion: it is a probe for optional
    // leading tags.
    bool IsNextString(const std::string& s) const;

private:
    // The length-prefixed block at the cursor, checked against the buffer end.
    struct Block
    {
        const unsigned char* pData;
        uint32_t nBytes;
        uint32_t nEnd;  // cursor position after the block
    };

    template <class T>
    bool Peek(T& value) const;
    bool PeekBlock(Block& block) const;
    bool ReadArrayBytes(void* pDest, size_t nElementSize, uint32_t nMySize);
    template <class T>
    bool ReadElementVector(std::vector<T>& v);

    // Each appends all of its bytes or, past MaxSize, nothing at all.
    bool Append(const void* pData, uint64_t nBytes);
    // The uint32 byte count, then the bytes.
    bool AppendBlock(const void* pData, uint64_t nBytes);
    bool MakeRoom(uint64_t nBytes);

    std::vector<unsigned char> m_vBuffer;
    uint32_t m_nCursor = 0;
    bool m_bWriteFailed = false;
};

// The bounds test adds a 32-bit cursor to a size_t; with a 64-bit size_t it
// cannot wrap, whatever the cursor holds.
static_assert(sizeof(size_t) >= 8, "BinarySerializer bounds tests need a 64-bit size_t");

template <class T>
bool BinarySerializer::Peek(T& value) const
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain records can be read as bytes");
    if (!(m_nCursor + sizeof(T) <= m_vBuffer.size())) {
        lgASSERT_STRICT(m_nCursor + sizeof(T) <= m_vBuffer.size());
        return false;
    }
    std::memcpy(&value, m_vBuffer.data() + m_nCursor, sizeof(T));
    return true;
}

template <class T>
bool BinarySerializer::Read(T& value)
{
    static_assert(!std::is_same<T, bool>::value, "use ReadBool: not every byte is a valid bool");
    if (!Peek(value)) {
        return false;
    }
    m_nCursor += static_cast<uint32_t>(sizeof(T));
    return true;
}

template <class T>
bool BinarySerializer::Write(const T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain records can be written as bytes");
    return Append(&value, sizeof(T));
}

template <class T>
bool BinarySerializer::WriteArray(const T* pData, size_t nCount)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain records can be written as bytes");
    // Checked before multiplying so that a huge count cannot wrap to a small size.
    if (nCount > MaxSize / sizeof(T)) {
        m_bWriteFailed = true;
        return false;
    }
    return AppendBlock(pData, static_cast<uint64_t>(nCount) * sizeof(T));
}

template <class T>
bool BinarySerializer::ReadArray(T* pDest, uint32_t nMySize)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain records can be read as bytes");
    static_assert(!std::is_same<T, bool>::value, "not every byte is a valid bool");
    return ReadArrayBytes(pDest, sizeof(T), nMySize);
}

}  // namespace xgm
