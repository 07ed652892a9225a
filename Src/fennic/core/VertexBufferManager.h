#pragma once
// The GL vertex-buffer manager of a mesh renderer: it makes, keys and owns the
// material-sorted buffers that the octree face decomposition fills (one per
// octree cell), and it is the allocator of their plain per-material
// sub-buffers. Buffers made after SetMaterialProvider bind material textures
// through that provider.

#include <cstdint>
#include <map>
#include <memory>

#include "core/SpatiallyBoundedBuffer.h"

namespace xgm {

class MaterialSortedVertex3Buffer;

class Vertex3BufferManager : public IVertex3BufferManager, public IVertex3BufferAllocator
{
public:
    Vertex3BufferManager();
    ~Vertex3BufferManager() override;
    Vertex3BufferManager(const Vertex3BufferManager&) = delete;
    Vertex3BufferManager& operator=(const Vertex3BufferManager&) = delete;

    /// Kept for buffers made from now on; buffers already made keep theirs.
    void SetMaterialProvider(std::shared_ptr<IMaterialProvider> pProvider);

    /// Deletes every buffer.
    void ReleaseAllBuffers() override;
    /// The buffer under the key; with bCreate a new material-sorted buffer
    /// when there is none, else null. The manager keeps ownership.
    IVertex3Buffer* GetBuffer(uint64_t nKey, bool bCreate) override;
    /// Deletes the key's buffer; false when there is none.
    bool ReleaseBuffer(uint64_t nKey) override;
    size_t GetBufferCount() const { return m_Buffers.size(); }

    std::unique_ptr<Vertex3Buffer> AllocateBuffer() override;

private:
    std::map<uint64_t, std::unique_ptr<MaterialSortedVertex3Buffer>> m_Buffers;
    std::shared_ptr<IMaterialProvider> m_pMaterialProvider;
};

}  // namespace xgm
