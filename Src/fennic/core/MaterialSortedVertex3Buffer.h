#pragma once
// A vertex buffer that keeps one plain display-list buffer per material, so
// that each material's texture is bound once per draw.
//
// Appends go to the sub-buffer of the current material (SetMaterial); after
// Clear that is the no-material id 0xFFFFFFFF, so the buffer always has at
// least one sub-buffer. Draw walks the sub-buffers in ascending material id,
// the no-material part last, and brackets each textured part with the
// material provider's bind and unbind.

#include <cstdint>
#include <map>
#include <vector>
#include <memory>

#include "core/SpatiallyBoundedBuffer.h"

namespace xgm {

class Vertex3Buffer;

class MaterialSortedVertex3Buffer : public ISpatiallyBoundedBuffer
{
public:
    /// The material id of triangles that have none.
    static constexpr uint32_t NoMaterial = 0xFFFFFFFFu;

    /// Sub-buffers come from pAllocator (not owned; must outlive the buffer).
    /// pProvider binds material textures around each sub-buffer's draw; may
    /// be empty.
    explicit MaterialSortedVertex3Buffer(IVertex3BufferAllocator* pAllocator,
                                         std::shared_ptr<IMaterialProvider> pProvider = nullptr);
    ~MaterialSortedVertex3Buffer() override;
    MaterialSortedVertex3Buffer(const MaterialSortedVertex3Buffer&) = delete;
    MaterialSortedVertex3Buffer& operator=(const MaterialSortedVertex3Buffer&) = delete;

    /// Makes appends go to the material's sub-buffer (created on first use).
    void SetMaterial(uint32_t nMaterialID);
    uint32_t GetMaterial() const { return m_nCurrentMaterial; }
    size_t GetSubBufferCount() const { return m_SubBuffers.size(); }
    /// The sub-buffers in ascending material id (no-material last).
    std::vector<const Vertex3Buffer*> GetSubBuffers() const;

    // ---- IVertex3Buffer ----------------------------------------------------------
    /// Vertices appended since the last Clear, over all materials.
    uint32_t GetVertexCount() const override { return m_nVertexCount; }
    /// Drops every sub-buffer and starts again with an empty no-material one.
    void Clear() override;
    bool AppendVertices(const Vertex3f* pVertices, uint32_t nCount) override;
    bool AppendVertex(const Vertex3f& vertex) override;
    /// Room for nVertices more records in the current material's sub-buffer.
    void Reserve(uint32_t nVertices) override;
    /// Records can be replaced only while a single sub-buffer holds them all
    /// (and it can replace them); indices are that sub-buffer's.
    bool CanReplaceVertices() const override;
    bool ReplaceVertices(uint32_t nFirst, const Vertex3f* pVertices, uint32_t nCount) override;
    /// The sub-buffer's EndReplace, the bounds again over every sub-buffer, a
    /// new change stamp.
    void EndReplace() override;
    /// The material of the one sub-buffer holding records; false when none
    /// or several hold any.
    bool GetOnlyFilledMaterial(uint32_t& nMaterialID) const;
    /// Whether DrawRange can draw part of the records: one sub-buffer holds
    /// them all (its indices are the buffer's) and it can draw a range.
    bool CanDrawRange() const;
    /// That sub-buffer's records nFirst .. nFirst + nCount - 1, drawn
    /// without compiling as DrawWithoutCompiling draws the sub-buffer (its
    /// material bound around it); false (nothing drawn) when it cannot.
    bool DrawRange(uint32_t nFirst, uint32_t nCount, bool bIgnoreTexCoords, bool bIgnoreMaterials);
    /// No random access: false.
    bool IsValid() const override { return false; }
    /// Always false; fills nothing.
    bool GetVertex(uint32_t /*nIndex*/, Vertex3f& /*vertex*/) const override { return false; }

    // ---- ISpatiallyBoundedBuffer -------------------------------------------------
    const Wm4::AxisAlignedBox3f& GetBounds() const override { return m_Bounds; }
    void Draw(bool bIgnoreTexCoords, bool bIgnoreMaterials) override;
    /// Draw with every sub-buffer drawn without compiling.
    void DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials) override;
    bool IsDrawable() const override { return true; }
    /// Every sub-buffer is compiled. An empty sub-buffer never is, so a buffer
    /// whose no-material part received nothing never reports compiled.
    bool IsCompiled() const override;
    /// The current material's sub-buffer's averages only.
    bool GetAverages(Wm4::Vector3f& vCentroid, Wm4::Vector3f& vNormal, Wm4::Vector3f& vColor) const override;

private:
    void DrawSubBuffers(bool bIgnoreTexCoords, bool bIgnoreMaterials, bool bCompile);

    // A new sub-buffer from the allocator that stores every vertex array.
    std::unique_ptr<Vertex3Buffer> MakeSubBuffer();
    void GrowBounds();

    IVertex3BufferAllocator* m_pAllocator;
    uint32_t m_nVertexCount = 0;
    Wm4::AxisAlignedBox3f m_Bounds;
    std::map<uint32_t, std::unique_ptr<Vertex3Buffer>> m_SubBuffers;
    uint32_t m_nCurrentMaterial = NoMaterial;
    Vertex3Buffer* m_pCurrent = nullptr;
    std::shared_ptr<IMaterialProvider> m_pMaterialProvider;
};

}  // namespace xgm
