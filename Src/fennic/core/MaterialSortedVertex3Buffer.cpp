/*
 * Sorts appended vertices into one Vertex3Buffer per material id and draws each filled one inside
 * a single bind and unbind of its material. SetMaterial chooses the sub-buffer that m_pCurrent
 * points to and the appends fill, while the total count and the bounds are kept here for all of
 * them. Drawing a range and replacing records need exactly one filled sub-buffer, because only
 * then does an index name one record. A run of ReplaceVertices calls has to end with EndReplace,
 * which refreshes the bounds and the change stamp.
 */
#include "core/MaterialSortedVertex3Buffer.h"

#include <algorithm>
#include <cfloat>

#include "base/DebugAssert.h"
#include "base/Timestamp.h"
#include "core/Vertex3Buffer.h"
#include "geometry/GLDraw.h"

namespace xgm {

MaterialSortedVertex3Buffer::MaterialSortedVertex3Buffer(IVertex3BufferAllocator* pAllocator,
                                                         std::shared_ptr<IMaterialProvider> pProvider)
    : m_pAllocator(pAllocator), m_pMaterialProvider(std::move(pProvider))
{
    m_nTimestamp = GetNextTimestamp();
    Clear();
}

MaterialSortedVertex3Buffer::~MaterialSortedVertex3Buffer() = default;

void MaterialSortedVertex3Buffer::Clear()
{
    // This destroys the sub-buffers, so m_pCurrent dangles until it is set again below, and
    // pointers obtained earlier from GetSubBuffers become invalid.
    m_SubBuffers.clear();
    m_nVertexCount = 0;
    // An inside-out box, Min above Max on every axis, so that the first real bounds merged in
    // replace both ends. GetBounds returns this box while nothing has been appended.
    m_Bounds = Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    m_nCurrentMaterial = NoMaterial;
    std::unique_ptr<Vertex3Buffer>& pSlot = m_SubBuffers[NoMaterial];
    pSlot = MakeSubBuffer();
    m_pCurrent = pSlot.get();
    m_nTimestamp = GetNextTimestamp();
}

std::unique_ptr<Vertex3Buffer> MaterialSortedVertex3Buffer::MakeSubBuffer()
{
    lgASSERT(m_pAllocator != nullptr);
    std::unique_ptr<Vertex3Buffer> pBuffer =
        m_pAllocator != nullptr ? m_pAllocator->AllocateBuffer() : std::make_unique<Vertex3Buffer>();
    pBuffer->Clear();
    // The compile reads every array by vertex index.
    pBuffer->bStoreNormals = true;
    pBuffer->bStoreColors = true;
    pBuffer->bStoreUVs = true;
    LoadGLSecondaryColor();
    return pBuffer;
}

void MaterialSortedVertex3Buffer::SetMaterial(uint32_t nMaterialID)
{
    if (nMaterialID == m_nCurrentMaterial) {
        return;
    }
    // Looking up a new id inserts an empty slot, which is filled next. Returning to an earlier id
    // finds its old sub-buffer: with materials 5, 2, 5 the last vertices join the first ones, so
    // append order holds only within a material.
    std::unique_ptr<Vertex3Buffer>& pSlot = m_SubBuffers[nMaterialID];
    if (pSlot == nullptr) {
        pSlot = MakeSubBuffer();
    }
    m_pCurrent = pSlot.get();
    m_nCurrentMaterial = nMaterialID;
}

bool MaterialSortedVertex3Buffer::AppendVertices(const Vertex3f* pVertices, uint32_t nCount)
{
    m_nVertexCount += nCount;
    const bool bResult = m_pCurrent->AppendVertices(pVertices, nCount);
    GrowBounds();
    return bResult;
}

bool MaterialSortedVertex3Buffer::AppendVertex(const Vertex3f& vertex)
{
    ++m_nVertexCount;
    const bool bResult = m_pCurrent->AppendVertex(vertex);
    GrowBounds();
    return bResult;
}

void MaterialSortedVertex3Buffer::Reserve(uint32_t nVertices)
{
    m_pCurrent->Reserve(nVertices);
}

// An append changes only the current sub-buffer, so merging that one box is enough. The box can
// only grow here; shrinking it takes the full rebuild in EndReplace.
void MaterialSortedVertex3Buffer::GrowBounds()
{
    const Wm4::AxisAlignedBox3f& sub = m_pCurrent->GetBounds();
    for (int k = 0; k < 3; ++k) {
        m_Bounds.Min[k] = std::min(m_Bounds.Min[k], sub.Min[k]);
        m_Bounds.Max[k] = std::max(m_Bounds.Max[k], sub.Max[k]);
    }
}

// A material whose texture cannot be bound is still drawn, with its texture
// coordinates moved outside the texture.
void MaterialSortedVertex3Buffer::Draw(bool bIgnoreTexCoords, bool bIgnoreMaterials)
{
    DrawSubBuffers(bIgnoreTexCoords, bIgnoreMaterials, true);
}

void MaterialSortedVertex3Buffer::DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials)
{
    DrawSubBuffers(bIgnoreTexCoords, bIgnoreMaterials, false);
}

void MaterialSortedVertex3Buffer::DrawSubBuffers(bool bIgnoreTexCoords, bool bIgnoreMaterials, bool bCompile)
{
    for (auto& entry : m_SubBuffers) {
        Vertex3Buffer& buffer = *entry.second;
        // Skipped before any bind, so a material without vertices costs no texture change.
        if (buffer.GetVertexCount() == 0) {
            continue;
        }
        const auto draw = [&](bool bIgnore) {
            if (bCompile) {
                buffer.Draw(bIgnore, false);
            } else {
                buffer.DrawWithoutCompiling(bIgnore, false);
            }
        };
        // Without material binding the sub-buffer is drawn with its own texture coordinates;
        // bIgnoreTexCoords is not consulted on this path, nor on the matching one in DrawRange.
        if (bIgnoreMaterials || m_pMaterialProvider == nullptr) {
            draw(false);
            continue;
        }
        const bool bBound = m_pMaterialProvider->BindMaterial(entry.first);
        draw(bIgnoreTexCoords || !bBound);
        // Called even when BindMaterial returned false, and for the NoMaterial id as well, so a
        // provider must accept an unbind after a failed bind.
        m_pMaterialProvider->UnbindMaterial(entry.first);
    }
}

bool MaterialSortedVertex3Buffer::IsCompiled() const
{
    // Clear always leaves one sub-buffer in the map, so this never returns true merely because
    // there was nothing to test.
    return std::all_of(m_SubBuffers.begin(), m_SubBuffers.end(),
                       [](const auto& entry) { return entry.second->IsCompiled(); });
}

bool MaterialSortedVertex3Buffer::GetAverages(Wm4::Vector3f& vCentroid, Wm4::Vector3f& vNormal,
                                              Wm4::Vector3f& vColor) const
{
    return m_pCurrent != nullptr && m_pCurrent->GetAverages(vCentroid, vNormal, vColor);
}

bool MaterialSortedVertex3Buffer::GetOnlyFilledMaterial(uint32_t& nMaterialID) const
{
    int nFilled = 0;
    for (const auto& entry : m_SubBuffers) {
        if (entry.second->GetVertexCount() != 0) {
            // Overwritten for each filled sub-buffer, so the value counts only when the result is
            // true. With materials 3 and 7 filled it ends as 7 and the result is false; with none
            // filled it stays as it was.
            nMaterialID = entry.first;
            ++nFilled;
        }
    }
    return nFilled == 1;
}

bool MaterialSortedVertex3Buffer::CanDrawRange() const
{
    uint32_t nMaterial = NoMaterial;
    return GetOnlyFilledMaterial(nMaterial) && m_SubBuffers.at(nMaterial)->CanDrawRange();
}

bool MaterialSortedVertex3Buffer::DrawRange(uint32_t nFirst, uint32_t nCount, bool bIgnoreTexCoords,
                                            bool bIgnoreMaterials)
{
    uint32_t nMaterial = NoMaterial;
    if (!GetOnlyFilledMaterial(nMaterial)) {
        return false;
    }
    Vertex3Buffer& buffer = *m_SubBuffers.at(nMaterial);
    // Added as size_t because a 32-bit sum could wrap: nFirst 0xFFFFFFFF with nCount 2 would
    // become 1 and pass, where size_t has 64 bits. Checking before the bind also means a refused
    // range leaves the material state untouched.
    if (!buffer.CanDrawRange() || static_cast<size_t>(nFirst) + nCount > buffer.GetVertexCount()) {
        return false;
    }
    if (bIgnoreMaterials || m_pMaterialProvider == nullptr) {
        return buffer.DrawRange(nFirst, nCount, false);
    }
    const bool bBound = m_pMaterialProvider->BindMaterial(nMaterial);
    const bool bDrawn = buffer.DrawRange(nFirst, nCount, bIgnoreTexCoords || !bBound);
    m_pMaterialProvider->UnbindMaterial(nMaterial);
    return bDrawn;
}

bool MaterialSortedVertex3Buffer::CanReplaceVertices() const
{
    uint32_t nMaterial = NoMaterial;
    return GetOnlyFilledMaterial(nMaterial) && m_SubBuffers.at(nMaterial)->CanReplaceVertices();
}

// Leaves the bounds and the change stamp alone, so several ranges can be replaced before one
// EndReplace settles them.
bool MaterialSortedVertex3Buffer::ReplaceVertices(uint32_t nFirst, const Vertex3f* pVertices, uint32_t nCount)
{
    uint32_t nMaterial = NoMaterial;
    return GetOnlyFilledMaterial(nMaterial) && m_SubBuffers.at(nMaterial)->ReplaceVertices(nFirst, pVertices, nCount);
}

void MaterialSortedVertex3Buffer::EndReplace()
{
    // Starts again from the inside-out box, because replaced vertices may have moved inwards and
    // merging into the old box could never shrink it.
    m_Bounds = Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (auto& entry : m_SubBuffers) {
        if (entry.second->GetVertexCount() != 0) {
            // Has to come before the sub-buffer's bounds are read below, so that they are taken
            // after its replacement is finished.
            entry.second->EndReplace();
        }
        const Wm4::AxisAlignedBox3f& sub = entry.second->GetBounds();
        for (int k = 0; k < 3; ++k) {
            m_Bounds.Min[k] = std::min(m_Bounds.Min[k], sub.Min[k]);
            m_Bounds.Max[k] = std::max(m_Bounds.Max[k], sub.Max[k]);
        }
    }
    m_nTimestamp = GetNextTimestamp();
}

// The pointers stay owned by this buffer and are valid only until the next Clear or its
// destruction. Empty sub-buffers are included.
std::vector<const Vertex3Buffer*> MaterialSortedVertex3Buffer::GetSubBuffers() const
{
    std::vector<const Vertex3Buffer*> vBuffers;
    for (const auto& entry : m_SubBuffers) {
        vBuffers.push_back(entry.second.get());
    }
    return vBuffers;
}

}  // namespace xgm
