#pragma once
// The library's own render buffers: vertex records kept in plain float arrays
// (positions, normals, RGBA colours) with their bounding box, and a manager
// that owns them by 64-bit key. The octree face decomposition uses them when
// no application buffers are installed; tests read the triangles back from them.

#include <cstdint>
#include <map>
#include <vector>

#include "spatial/RenderBuffers.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class InternalVertex3Buffer : public IVertex3Buffer
{
public:
    // Empty, with a new stamp; normals and colours off until the manager turns them on.
    InternalVertex3Buffer();
    ~InternalVertex3Buffer() override;

    uint32_t GetTimestamp() const override { return m_nTimestamp; }
    // Stored position floats / 3.
    uint32_t GetVertexCount() const override;
    // Empties the arrays, resets the bounds to the empty box, takes a new stamp.
    void Clear() override;
    bool AppendVertices(const Vertex3f* pVertices, uint32_t nCount) override;
    // Appends the position (growing the bounds), the normal when normals are on
    // and the colour when colours are on.
    bool AppendVertex(const Vertex3f& vertex) override;
    bool IsValid() const override { return true; }
    // Normal (0, 0, 1) when normals are off, colour opaque white when colours
    // are off; second colour (0, 1, 0, 1) and texture coordinate 0, which this
    // buffer does not keep. False for an index beyond the buffer.
    bool GetVertex(uint32_t nIndex, Vertex3f& vertex) const override;
    virtual const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }
    // True while the normal and colour arrays that are on reach every record.
    bool CanReplaceVertices() const override;
    bool ReplaceVertices(uint32_t nFirst, const Vertex3f* pVertices, uint32_t nCount) override;
    // The bounds of the records as they are now, and a new stamp.
    void EndReplace() override;

    void SetHasNormals(bool bHas) { m_bHasNormals = bHas; }
    void SetHasColors(bool bHas) { m_bHasColors = bHas; }
    bool HasNormals() const { return m_bHasNormals; }
    bool HasColors() const { return m_bHasColors; }

private:
    std::vector<float> m_vPositions;
    std::vector<float> m_vNormals;
    std::vector<float> m_vColors;
    Wm4::AxisAlignedBox3f m_Bounds;
    bool m_bHasNormals;
    bool m_bHasColors;
};

class InternalVertex3BufferManager : public IVertex3BufferManager
{
public:
    InternalVertex3BufferManager() = default;
    InternalVertex3BufferManager(const InternalVertex3BufferManager&) = delete;
    InternalVertex3BufferManager& operator=(const InternalVertex3BufferManager&) = delete;
    ~InternalVertex3BufferManager() override;

    void ReleaseAllBuffers() override;
    // A created buffer is cleared and has normals and colours on.
    IVertex3Buffer* GetBuffer(uint64_t nKey, bool bCreate) override;
    bool ReleaseBuffer(uint64_t nKey) override;

    size_t GetBufferCount() const { return m_Buffers.size(); }
    const std::map<uint64_t, InternalVertex3Buffer*>& GetBuffers() const { return m_Buffers; }

private:
    std::map<uint64_t, InternalVertex3Buffer*> m_Buffers;
};

}  // namespace xgm
