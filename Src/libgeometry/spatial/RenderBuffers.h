#pragma once
// Render-buffer interfaces: vertex records, buffers of them, a manager that
// hands out buffers by key, an appender that turns mesh triangles into vertex
// records, a callback over a set of buffers, and a provider that binds the
// textures of material ids.
//
// The library's octree face decomposition fills buffers through these; the
// application's renderers implement them over GPU storage and its texture cache.
// The library's own implementations are InternalVertex3Buffer(Manager) and
// InternalBufferAppender.

#include <cstdint>

#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

// The vertex record of a render buffer. The library's own buffers keep only
// position, normal and colour; the application's GL buffers also send the
// second colour (as the GL secondary colour, r, g and b) and the texture
// coordinate.
struct Vertex3f
{
    Wm4::Vector3f vPosition;
    Wm4::Vector3f vNormal;
    Wm4::Vector4f vColor;        // RGBA
    Wm4::Vector4f vSecondColor;  // RGBA; only r, g, b reach GL
    Wm4::Vector3f vTexCoord;     // u, v, w
};

template <class VertexType>
class IGenericBuffer
{
public:
    virtual ~IGenericBuffer() {}
    // The buffer's change stamp.
    virtual uint32_t GetTimestamp() const { return m_nTimestamp; }
    virtual uint32_t GetVertexCount() const = 0;
    virtual void Clear() = 0;
    virtual bool AppendVertices(const VertexType* pVertices, uint32_t nCount) = 0;
    virtual bool AppendVertex(const VertexType& vertex) = 0;
    // Room for nVertices more vertices, for a caller that knows how many it
    // appends next; a hint that changes nothing else (by default it does nothing).
    virtual void Reserve(uint32_t /*nVertices*/) {}
    virtual bool IsValid() const = 0;
    virtual bool GetVertex(uint32_t nIndex, VertexType& vertex) const = 0;

    // Rewriting records in place, for a buffer refilled with the same
    // triangles in the same order where only some of them changed.
    // CanReplaceVertices says whether the buffer still holds its records
    // where they can be overwritten (by default it never does);
    // ReplaceVertices overwrites nCount records from index nFirst (false,
    // nothing written, when it cannot or the range runs past the records);
    // EndReplace, after a run of replacements, brings the bounds and the
    // other derived values to what appending the same records would give and
    // takes a new change stamp.
    virtual bool CanReplaceVertices() const { return false; }
    virtual bool ReplaceVertices(uint32_t /*nFirst*/, const VertexType* /*pVertices*/, uint32_t /*nCount*/)
    {
        return false;
    }
    virtual void EndReplace() {}

protected:
    uint32_t m_nTimestamp = 0;
};

template <class KeyType, class VertexType>
class IBufferManager
{
public:
    virtual ~IBufferManager() {}
    // Deletes every buffer.
    virtual void ReleaseAllBuffers() = 0;
    // The buffer under the key; with bCreate a new empty one when there is none,
    // else null.
    virtual IGenericBuffer<VertexType>* GetBuffer(KeyType nKey, bool bCreate) = 0;
    // True when a buffer was deleted.
    virtual bool ReleaseBuffer(KeyType nKey) = 0;
};

using IVertex3Buffer = IGenericBuffer<Vertex3f>;
using IVertex3BufferManager = IBufferManager<uint64_t, Vertex3f>;

// Turns triangles into vertex records of a buffer.
class IBufferAppender
{
public:
    virtual ~IBufferAppender() {}
    // Appends the vertex records of triangle tID; pFlag, when given, says whether
    // the triangle is flagged (the application colours such triangles).
    virtual void AppendTriangle(unsigned tID, IVertex3Buffer* pBuffer, const bool* pFlag) = 0;
    virtual void AppendFlaggedTriangle(unsigned tID, IVertex3Buffer* pBuffer, const bool* pFlag)
    {
        AppendTriangle(tID, pBuffer, pFlag);
    }
    // The buffer the next triangles go to (null: none); the base ignores it.
    virtual void SetTargetBuffer(IVertex3Buffer* /*pBuffer*/) {}
    // Writes triangle tID's records over the buffer's records from
    // nFirstVertex, where the triangle's records were appended when the
    // buffer was filled; false when they cannot go there (the buffer cannot
    // replace records, or the triangle would now be filed elsewhere in it):
    // the caller then fills the buffer afresh. By default always false.
    virtual bool ReplaceTriangle(unsigned /*tID*/, IVertex3Buffer* /*pBuffer*/, uint32_t /*nFirstVertex*/,
                                 const bool* /*pFlag*/)
    {
        return false;
    }
};

class IProcessBufferCallback
{
public:
    virtual ~IProcessBufferCallback() {}
    virtual void ProcessBuffer(IVertex3Buffer* pBuffer) = 0;
};

// Binds the textures of material ids (the application's texture cache).
class IMaterialProvider
{
public:
    virtual ~IMaterialProvider() {}
    virtual bool BindMaterial(unsigned nMaterialID) = 0;
    // True only for the valid id currently bound.
    virtual bool IsMaterialBound(unsigned nMaterialID) = 0;
    virtual bool UnbindMaterial(unsigned nMaterialID) = 0;
    virtual void UnbindAll() = 0;
};

}  // namespace xgm
