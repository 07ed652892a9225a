/*
 * Keeps one material-sorted buffer per 64-bit key. GetBuffer builds a buffer at the first request
 * that allows it and hands out a raw pointer, good until ReleaseBuffer or ReleaseAllBuffers erases
 * that key.
 */
#include "core/VertexBufferManager.h"

#include "core/MaterialSortedVertex3Buffer.h"
#include "core/Vertex3Buffer.h"

namespace xgm {

Vertex3BufferManager::Vertex3BufferManager() = default;

Vertex3BufferManager::~Vertex3BufferManager()
{
    // Clearing here frees the buffers while m_pMaterialProvider, which is destroyed before the
    // map, is still held.
    ReleaseAllBuffers();
}

void Vertex3BufferManager::SetMaterialProvider(std::shared_ptr<IMaterialProvider> pProvider)
{
    m_pMaterialProvider = std::move(pProvider);
}

void Vertex3BufferManager::ReleaseAllBuffers()
{
    m_Buffers.clear();
}

IVertex3Buffer* Vertex3BufferManager::GetBuffer(uint64_t nKey, bool bCreate)
{
    auto it = m_Buffers.find(nKey);
    if (it != m_Buffers.end()) {
        return it->second.get();
    }
    if (!bCreate) {
        return nullptr;
    }
    auto pBuffer = std::make_unique<MaterialSortedVertex3Buffer>(this, m_pMaterialProvider);
    // Taken before the move leaves pBuffer null.
    IVertex3Buffer* pResult = pBuffer.get();
    m_Buffers.emplace(nKey, std::move(pBuffer));
    return pResult;
}

bool Vertex3BufferManager::ReleaseBuffer(uint64_t nKey)
{
    return m_Buffers.erase(nKey) != 0;
}

std::unique_ptr<Vertex3Buffer> Vertex3BufferManager::AllocateBuffer()
{
    return std::make_unique<Vertex3Buffer>();
}

}  // namespace xgm
