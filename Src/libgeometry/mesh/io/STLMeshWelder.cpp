#include "mesh/io/STLMeshWelder.h"

#include <algorithm>
#include <cstring>

#include "base/CachePrefetch.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/STLCornerHash.h"

namespace xgm {

namespace {

const unsigned kInvalid = VFTriangleMesh::InvalidID;
const Wm4::Vector4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// Adding 1 to a float sum stops changing it here.
const unsigned kLargestExactCount = 1u << 24;

// -0 counts as +0.
uint32_t ValueBits(float f)
{
    f += 0.0f;
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

bool SameValue(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Bits an id + 1 needs, for up to nIDs ids.
unsigned IDBits(uint64_t nIDs)
{
    unsigned n = 1;
    while (n < 32 && (uint64_t(1) << n) <= nIDs) {
        ++n;
    }
    return n;
}

// The lookup hash of a corner; equal for corners equal by value.
uint64_t STLCornerHash(const Wm4::Vector3f& p)
{
    return HashCornerWords(ValueBits(p[0]), ValueBits(p[1]), ValueBits(p[2]));
}

}  // namespace

STLMeshWelder::STLMeshWelder(VFTriangleMesh& mesh, size_t nFacets) : m_Mesh(mesh)
{
    lgASSERT(mesh.GetVertexCount() == 0);
    // A facet brings at most three new vertices.
    m_nIDBits = IDBits(3 * uint64_t(nFacets) + 1);
    // A closed surface has about half as many vertices as facets.
    size_t nSlots = 1024;
    while (nSlots < nFacets) {
        nSlots *= 2;
    }
    m_vTable.assign(nSlots, 0);
}

void STLMeshWelder::Rehash(size_t nMinSlots)
{
    size_t nSlots = std::max<size_t>(m_vTable.size() * 2, 1024);
    while (nSlots < nMinSlots) {
        nSlots *= 2;
    }
    m_vTable.assign(nSlots, 0);
    const size_t nMask = nSlots - 1;
    const uint32_t nIDMask = m_nIDBits >= 32 ? ~0u : (1u << m_nIDBits) - 1u;
    for (auto it = m_Mesh.VerticesBegin(); it != m_Mesh.VerticesEnd(); ++it) {
        const uint64_t h = STLCornerHash(m_Mesh.GetVertexRef(*it));
        const uint32_t nTag = static_cast<uint32_t>(h >> 32) & ~nIDMask;
        size_t s = h & nMask;
        while (m_vTable[s] != 0) {
            s = (s + 1) & nMask;
        }
        m_vTable[s] = nTag | (*it + 1);
    }
}

unsigned STLMeshWelder::FindOrAddVertex(const Wm4::Vector3f& p, uint64_t h)
{
    if (2 * (m_nVertices + 1) > m_vTable.size()) {
        Rehash(2 * (m_nVertices + 1));
    }
    const uint32_t nIDMask = m_nIDBits >= 32 ? ~0u : (1u << m_nIDBits) - 1u;
    // The slot's bits above the id hold the hash's top bits.
    const uint32_t nTag = static_cast<uint32_t>(h >> 32) & ~nIDMask;
    const size_t nMask = m_vTable.size() - 1;
    size_t s = h & nMask;
    for (uint32_t nSlot; (nSlot = m_vTable[s]) != 0; s = (s + 1) & nMask) {
        if ((nSlot & ~nIDMask) == nTag) {
            const unsigned vID = (nSlot & nIDMask) - 1;
            if (SameValue(m_Mesh.GetVertexRef(vID), p)) {
                return vID;
            }
        }
    }
    const unsigned vID = m_Mesh.AppendVertex(p);
    ++m_nVertices;
    if (vID >= nIDMask) {
        // More vertices than the facets announced could bring: the ids take
        // every bit of a slot, and every probe compares positions.
        m_nIDBits = 32;
        Rehash(m_vTable.size());
        return vID;
    }
    m_vTable[s] = nTag | (vID + 1);
    return vID;
}

void STLMeshWelder::AddFacet(const Wm4::Vector3f corners[3], const Wm4::Vector4f* pColour)
{
    ++m_nFacets;
    if (m_nPending == kLookahead) {
        AddToMesh(m_Pending[m_nNextPending]);
    } else {
        ++m_nPending;
    }
    PendingFacet& facet = m_Pending[m_nNextPending];
    m_nNextPending = (m_nNextPending + 1) % kLookahead;
    const size_t nMask = m_vTable.size() - 1;
    for (int k = 0; k < 3; ++k) {
        facet.corners[k] = corners[k];
        facet.hashes[k] = STLCornerHash(corners[k]);
        PrefetchLine(m_vTable.data() + (facet.hashes[k] & nMask));
    }
    facet.bColour = pColour != nullptr;
    if (pColour != nullptr) {
        facet.colour = *pColour;
    }
}

void STLMeshWelder::AddToMesh(const PendingFacet& facet)
{
    unsigned v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = FindOrAddVertex(facet.corners[k], facet.hashes[k]);
    }
    if (facet.bColour && !m_bColours) {
        StartColours();
    }
    if (v[0] == v[1] || v[0] == v[2] || v[1] == v[2]) {
        return;
    }
    // A vertex the mesh could not make is refused there with its triangle.
    const unsigned tID = m_Mesh.AppendTriangle(v[0], v[1], v[2]);
    if (tID == kInvalid) {
        return;
    }
    if (m_bColours) {
        const Wm4::Vector4f& colour = facet.bColour ? facet.colour : kWhite;
        for (int j = 0; j < 3; ++j) {
            AddColour(v[j], colour);
        }
    }
}

void STLMeshWelder::StartColours()
{
    m_bColours = true;
    // Every triangle so far added white: n times 1, exactly n in float up to
    // where adding 1 no longer changes the sum.
    m_vColourSums.assign(m_Mesh.GetMaxVertexID(), Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    for (auto it = m_Mesh.VerticesBegin(); it != m_Mesh.VerticesEnd(); ++it) {
        const float fCount = static_cast<float>(std::min(m_Mesh.GetTriangleCount(*it), kLargestExactCount));
        m_vColourSums[*it] = Wm4::Vector4f(fCount, fCount, fCount, fCount);
    }
}

void STLMeshWelder::AddColour(unsigned vID, const Wm4::Vector4f& colour)
{
    if (vID >= m_vColourSums.size()) {
        m_vColourSums.resize(static_cast<size_t>(vID) + 1, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    Wm4::Vector4f& sum = m_vColourSums[vID];
    sum[0] += colour[0];
    sum[1] += colour[1];
    sum[2] += colour[2];
    sum[3] += 1.0f;
}

void STLMeshWelder::Finish()
{
    // The oldest waiting facet first.
    const size_t nFirst = m_nPending == kLookahead ? m_nNextPending : 0;
    for (size_t i = 0; i < m_nPending; ++i) {
        AddToMesh(m_Pending[(nFirst + i) % kLookahead]);
    }
    m_nPending = 0;
    m_nNextPending = 0;
    std::vector<uint32_t>().swap(m_vTable);
    if (!m_bColours) {
        return;
    }
    // Every vertex gets its average colour; one without triangles stays white.
    for (auto it = m_Mesh.VerticesBegin(); it != m_Mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        Wm4::Vector4f colour = kWhite;
        if (vID < m_vColourSums.size() && m_vColourSums[vID][3] > 0.0f) {
            const Wm4::Vector4f& sum = m_vColourSums[vID];
            colour = Wm4::Vector4f(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1.0f);
        }
        m_Mesh.SetVertexColor(vID, colour);
    }
    std::vector<Wm4::Vector4f>().swap(m_vColourSums);
}

}  // namespace xgm
