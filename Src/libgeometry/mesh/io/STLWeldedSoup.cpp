/*
 * Joins facet corners by their bits through an open-addressing table as they come in, then turns
 * the result into a mesh or back into a full soup. The point list holds the positions and the
 * table only indexes into it, so the table can be rebuilt from the points whenever it has to grow.
 * Joining by bits leaves -0 and +0 apart; BuildMesh joins those by value with a second lookup.
 * Colours run parallel to the facets but may stop early, and white stands for the missing tail.
 */
#include "mesh/io/STLWeldedSoup.h"

#include <cstring>
#include <unordered_map>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/STLCornerHash.h"

namespace xgm {

namespace {

const unsigned kInvalid = VFTriangleMesh::InvalidID;
const Wm4::Vector4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);

uint32_t CoordinateBits(float f)
{
    // Copying the bytes is the defined way to read the bits of a float; reading through a cast
    // pointer would break the aliasing rules.
    uint32_t n;
    std::memcpy(&n, &f, sizeof(n));
    return n;
}

uint64_t PointHash(const Wm4::Vector3f& p)
{
    return HashCornerWords(CoordinateBits(p[0]), CoordinateBits(p[1]), CoordinateBits(p[2]));
}

// Points are told apart by their bits, so that -0 and +0 stay as read.
bool SameBits(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    return CoordinateBits(a[0]) == CoordinateBits(b[0]) && CoordinateBits(a[1]) == CoordinateBits(b[1]) &&
           CoordinateBits(a[2]) == CoordinateBits(b[2]);
}

// Holds for -0 as well, since -0 == +0. Finite points that are equal by value but not by bits must
// have such a coordinate, so the others need no second lookup.
bool HasZero(const Wm4::Vector3f& p)
{
    return p[0] == 0.0f || p[1] == 0.0f || p[2] == 0.0f;
}

// A point with a zero coordinate by value (-0 as +0), for merging points that
// differ only in the sign of a zero.
struct ZeroKey
{
    uint32_t bits[3];
    bool operator==(const ZeroKey& o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct ZeroKeyHash
{
    size_t operator()(const ZeroKey& k) const
    {
        return static_cast<size_t>((k.bits[0] * 0x9E3779B97F4A7C15ull) ^ (k.bits[1] * 0xBF58476D1CE4E5B9ull) ^ k.bits[2]);
    }
};

ZeroKey ValueKey(const Wm4::Vector3f& p)
{
    // Adding +0 turns -0 into +0 and leaves every other finite value as it is, so (-0, 2, 3) and
    // (+0, 2, 3) get the same key.
    return ZeroKey{{CoordinateBits(p[0] + 0.0f), CoordinateBits(p[1] + 0.0f), CoordinateBits(p[2] + 0.0f)}};
}

// Sums of facet colours per vertex (red, green, blue; alpha counts facets).
void AddColour(std::vector<Wm4::Vector4f>& vSums, unsigned vID, const Wm4::Vector4f& colour)
{
    // Ids skipped over start with a facet count of 0, which BuildMesh takes as having no colour to
    // average.
    if (vID >= vSums.size()) {
        vSums.resize(static_cast<size_t>(vID) + 1, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    Wm4::Vector4f& sum = vSums[vID];
    sum[0] += colour[0];
    sum[1] += colour[1];
    sum[2] += colour[2];
    sum[3] += 1.0f;
}

}  // namespace

void STLWeldedSoup::Reserve(size_t nFacets)
{
    m_vFacets.reserve(nFacets);
    // A closed surface has about half as many points as facets; the table
    // grows when more come.
    size_t nSlots = 1024;
    // The count stays a power of two because slots are found with & (nSlots - 1). For 3000 facets
    // it goes 1024, 2048, 4096, which takes 2048 points before the table has to grow.
    while (nSlots < nFacets) {
        nSlots *= 2;
    }
    // A table that is already large enough is kept. Otherwise assign empties every slot, so the
    // points read so far are entered again.
    if (nSlots > m_vTable.size()) {
        m_vTable.assign(nSlots, 0);
        for (size_t i = 0; i < m_vPoints.size(); ++i) {
            size_t s = PointHash(m_vPoints[i]) & (nSlots - 1);
            while (m_vTable[s] != 0) {
                s = (s + 1) & (nSlots - 1);
            }
            m_vTable[s] = static_cast<uint32_t>(i + 1);
        }
    }
}

// Doubles the table and enters every point again, because a point's slot depends on the table
// size. The points are already distinct, so the first empty slot is taken without comparing.
void STLWeldedSoup::GrowTable()
{
    const size_t nSlots = m_vTable.empty() ? 1024 : m_vTable.size() * 2;
    m_vTable.assign(nSlots, 0);
    for (size_t i = 0; i < m_vPoints.size(); ++i) {
        size_t s = PointHash(m_vPoints[i]) & (nSlots - 1);
        while (m_vTable[s] != 0) {
            s = (s + 1) & (nSlots - 1);
        }
        m_vTable[s] = static_cast<uint32_t>(i + 1);
    }
}

uint32_t STLWeldedSoup::FindOrAddPoint(const Wm4::Vector3f& p)
{
    // At most half full, so that probe runs stay short.
    if (2 * (m_vPoints.size() + 1) > m_vTable.size()) {
        // This also makes the first table when nothing was reserved, as 2 * (0 + 1) > 0. It has to
        // come before the slot is worked out, since growing moves the entries.
        GrowTable();
    }
    const size_t nMask = m_vTable.size() - 1;
    size_t s = PointHash(p) & nMask;
    // The half-full limit leaves an empty slot to end the walk at, and the mask wraps it from the
    // last slot to the first.
    while (m_vTable[s] != 0) {
        const uint32_t i = m_vTable[s] - 1;
        if (SameBits(m_vPoints[i], p)) {
            return i;
        }
        s = (s + 1) & nMask;
    }
    const uint32_t i = static_cast<uint32_t>(m_vPoints.size());
    m_vPoints.push_back(p);
    m_vTable[s] = i + 1;
    return i;
}

void STLWeldedSoup::AddFacet(const Wm4::Vector3f corners[3], const Wm4::Vector4f* pColour)
{
    Facet facet;
    for (int k = 0; k < 3; ++k) {
        facet.points[k] = FindOrAddPoint(corners[k]);
    }
    if (pColour != nullptr) {
        // Pads with white up to this facet, so that a colour has the index of its facet. If facets
        // 0 and 1 had none and facet 2 has one, the list grows to two whites and the colour lands
        // at index 2.
        m_vColours.resize(m_vFacets.size(), kWhite);
        m_vColours.push_back(*pColour);
    }
    m_vFacets.push_back(facet);
}

bool STLWeldedSoup::BuildMesh(VFTriangleMesh& mesh, bool bColours) const
{
    // Points are distinct by their bits; by value only those with a zero
    // coordinate can still coincide (-0 and +0). Each value gets one vertex,
    // at its first point, in order of first appearance.
    mesh.Reserve(static_cast<unsigned>(m_vPoints.size()), static_cast<unsigned>(m_vFacets.size()));
    std::vector<unsigned> vMap(m_vPoints.size(), kInvalid);
    std::unordered_map<ZeroKey, unsigned, ZeroKeyHash> vZeroVertex;
    for (size_t i = 0; i < m_vPoints.size(); ++i) {
        const Wm4::Vector3f& p = m_vPoints[i];
        if (HasZero(p)) {
            const auto found = vZeroVertex.find(ValueKey(p));
            if (found != vZeroVertex.end()) {
                vMap[i] = found->second;
                continue;
            }
            vMap[i] = mesh.AppendVertex(p);
            vZeroVertex.emplace(ValueKey(p), vMap[i]);
            continue;
        }
        vMap[i] = mesh.AppendVertex(p);
    }
    std::vector<Wm4::Vector4f> vSums;
    for (size_t f = 0; f < m_vFacets.size(); ++f) {
        unsigned v[3];
        for (int j = 0; j < 3; ++j) {
            v[j] = vMap[m_vFacets[f].points[j]];
        }
        // Besides facets with a repeated point, this drops those whose corners differ only in the
        // sign of a zero: (0, 1, 0) and (-0, 1, 0) are two points but one vertex.
        if (v[0] == v[1] || v[0] == v[2] || v[1] == v[2]) {
            continue;
        }
        // A triangle the mesh does not take adds no colour either, so the averages count only
        // triangles that went in.
        if (mesh.AppendTriangle(v[0], v[1], v[2]) == kInvalid) {
            continue;
        }
        if (bColours) {
            const Wm4::Vector4f& colour = f < m_vColours.size() ? m_vColours[f] : kWhite;
            for (int j = 0; j < 3; ++j) {
                AddColour(vSums, v[j], colour);
            }
        }
    }
    if (bColours) {
        // Every vertex gets its average colour; one without facets stays white.
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const unsigned vID = *it;
            Wm4::Vector4f colour = kWhite;
            if (vID < vSums.size() && vSums[vID][3] > 0.0f) {
                const Wm4::Vector4f& sum = vSums[vID];
                // A red (1, 0, 0) and a white facet sum to (2, 1, 1) with a count of 2, giving (1,
                // 0.5, 0.5).
                colour = Wm4::Vector4f(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1.0f);
            }
            mesh.SetVertexColor(vID, colour);
        }
    }
    return true;
}

STLSoup STLWeldedSoup::Expand() const
{
    STLSoup soup;
    soup.vertices.reserve(m_vFacets.size() * 3);
    soup.triangles.reserve(m_vFacets.size());
    for (size_t f = 0; f < m_vFacets.size(); ++f) {
        STLSoupTriangle tri;
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& p = m_vPoints[m_vFacets[f].points[k]];
            // The index is 3 * f + k, since no corner is shared here.
            tri.indices[k] = static_cast<uint32_t>(soup.vertices.size());
            soup.vertices.push_back(Wm4::Vector3d(p[0], p[1], p[2]));
        }
        if (f < m_vColours.size()) {
            tri.colour = m_vColours[f];
        }
        soup.triangles.push_back(tri);
    }
    return soup;
}

}  // namespace xgm
