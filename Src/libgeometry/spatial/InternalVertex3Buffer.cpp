/*
 * Stores vertex records as parallel float arrays, with positions setting the vertex count and two
 * flags deciding whether normals and colours are stored as well. Appending grows the bounds at
 * once, whereas ReplaceVertices leaves bounds and stamp alone until EndReplace is called after the
 * last replacement. The manager creates buffers on request by key and owns them until they are
 * released.
 */
#include "spatial/InternalVertex3Buffer.h"

#include <cfloat>

#include "base/Timestamp.h"
#include "spatial/VertexRecordArrays.h"

namespace xgm {

namespace {

Wm4::AxisAlignedBox3f EmptyBounds()
{
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

}  // namespace

InternalVertex3Buffer::InternalVertex3Buffer() : m_Bounds(EmptyBounds()), m_bHasNormals(false), m_bHasColors(false)
{
    m_nTimestamp = GetNextTimestamp();
}

InternalVertex3Buffer::~InternalVertex3Buffer() = default;

uint32_t InternalVertex3Buffer::GetVertexCount() const
{
    return static_cast<uint32_t>(m_vPositions.size() / 3);
}

void InternalVertex3Buffer::Clear()
{
    m_vPositions.clear();
    m_vNormals.clear();
    m_vColors.clear();
    m_Bounds = EmptyBounds();
    m_nTimestamp = GetNextTimestamp();
}

bool InternalVertex3Buffer::AppendVertices(const Vertex3f* pVertices, uint32_t nCount)
{
    // A null pointer appends nothing and still returns true.
    for (uint32_t i = 0; i < nCount && pVertices != nullptr; ++i) {
        AppendVertex(pVertices[i]);
    }
    return true;
}

bool InternalVertex3Buffer::AppendVertex(const Vertex3f& vertex)
{
    for (int k = 0; k < 3; ++k) {
        const float f = vertex.vPosition[k];
        m_vPositions.push_back(f);
        if (f < m_Bounds.Min[k]) {
            m_Bounds.Min[k] = f;
        }
        // Not an else branch: starting from the empty box, the first vertex has to set both the
        // minimum and the maximum.
        if (f > m_Bounds.Max[k]) {
            m_Bounds.Max[k] = f;
        }
    }
    if (m_bHasNormals) {
        for (int k = 0; k < 3; ++k) {
            m_vNormals.push_back(vertex.vNormal[k]);
        }
    }
    if (m_bHasColors) {
        for (int k = 0; k < 4; ++k) {
            m_vColors.push_back(vertex.vColor[k]);
        }
    }
    return true;
}

bool InternalVertex3Buffer::CanReplaceVertices() const
{
    const size_t n = GetVertexCount();
    // With 4 vertices, normals need 12 floats and colours 16. If colours were switched on after
    // those vertices were stored, the array is short and replacing is refused; an array that is
    // switched off is not looked at.
    return (!m_bHasNormals || m_vNormals.size() == 3 * n) && (!m_bHasColors || m_vColors.size() == 4 * n);
}

bool InternalVertex3Buffer::ReplaceVertices(uint32_t nFirst, const Vertex3f* pVertices, uint32_t nCount)
{
    // The sum is widened because 32 bits could wrap: 0xFFFFFFFF + 2 would become 1 and pass the
    // range check. On failure nothing has been written.
    if (pVertices == nullptr || !CanReplaceVertices() || static_cast<size_t>(nFirst) + nCount > GetVertexCount()) {
        return false;
    }
    VertexRecordArrays arrays;
    arrays.pPositions = m_vPositions.data();
    arrays.pNormals = m_bHasNormals ? m_vNormals.data() : nullptr;
    arrays.pColors = m_bHasColors ? m_vColors.data() : nullptr;
    WriteVertexRecords(arrays, nFirst, pVertices, nCount);
    return true;
}

void InternalVertex3Buffer::EndReplace()
{
    // Recomputed from nothing, since growing the old box could never shrink it: if x values 0, 5,
    // 10 become 0, 5, 6, the maximum must drop to 6.
    m_Bounds = EmptyBounds();
    for (size_t i = 0; i < m_vPositions.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const float f = m_vPositions[i + k];
            if (f < m_Bounds.Min[k]) {
                m_Bounds.Min[k] = f;
            }
            if (f > m_Bounds.Max[k]) {
                m_Bounds.Max[k] = f;
            }
        }
    }
    m_nTimestamp = GetNextTimestamp();
}

bool InternalVertex3Buffer::GetVertex(uint32_t nIndex, Vertex3f& vertex) const
{
    // Normals or colours switched on after vertices were stored leave the
    // arrays shorter than the positions: those vertices read the defaults.
    if (nIndex >= GetVertexCount()) {
        return false;
    }
    const size_t i = nIndex;
    vertex.vPosition = Wm4::Vector3f(&m_vPositions[3 * i]);
    // The last float of the record must exist: vertex 2 reads normal floats 6 to 8, and colour
    // floats 8 to 11 below.
    if (m_bHasNormals && 3 * i + 2 < m_vNormals.size()) {
        vertex.vNormal = Wm4::Vector3f(&m_vNormals[3 * i]);
    } else {
        vertex.vNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    }
    if (m_bHasColors && 4 * i + 3 < m_vColors.size()) {
        vertex.vColor = Wm4::Vector4f(m_vColors[4 * i], m_vColors[4 * i + 1], m_vColors[4 * i + 2],
                                      m_vColors[4 * i + 3]);
    } else {
        vertex.vColor = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    vertex.vSecondColor = Wm4::Vector4f(0.0f, 1.0f, 0.0f, 1.0f);
    vertex.vTexCoord = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    return true;
}

InternalVertex3BufferManager::~InternalVertex3BufferManager()
{
    ReleaseAllBuffers();
}

void InternalVertex3BufferManager::ReleaseAllBuffers()
{
    // Pointers handed out by GetBuffer dangle after this. Clearing the map makes a second call,
    // such as the destructor's, harmless.
    for (auto& entry : m_Buffers) {
        delete entry.second;
    }
    m_Buffers.clear();
}

IVertex3Buffer* InternalVertex3BufferManager::GetBuffer(uint64_t nKey, bool bCreate)
{
    auto it = m_Buffers.find(nKey);
    if (it != m_Buffers.end()) {
        return it->second;
    }
    if (!bCreate) {
        return nullptr;
    }
    InternalVertex3Buffer* pBuffer = new InternalVertex3Buffer();
    pBuffer->Clear();
    // Both flags are set before any vertex is stored, so the arrays stay in step with the
    // positions and the records remain replaceable.
    pBuffer->SetHasNormals(true);
    pBuffer->SetHasColors(true);
    m_Buffers[nKey] = pBuffer;
    return pBuffer;
}

bool InternalVertex3BufferManager::ReleaseBuffer(uint64_t nKey)
{
    auto it = m_Buffers.find(nKey);
    if (it == m_Buffers.end()) {
        return false;
    }
    // The buffer is deleted first, because erasing the entry invalidates the iterator that leads
    // to it.
    delete it->second;
    m_Buffers.erase(it);
    return true;
}

}  // namespace xgm
