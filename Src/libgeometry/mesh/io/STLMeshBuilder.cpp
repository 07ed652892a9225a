#include "mesh/io/STLMeshBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParticleGrid.h"

namespace xgm {

namespace {

const unsigned kInvalid = VFTriangleMesh::InvalidID;

// Grid cells: the largest extent of the soup's box over 128.
const double kCellsPerExtent = 128.0;

void SetUpGrid(const std::vector<Wm4::Vector3d>& vPoints, ParticleGrid<unsigned, double>& grid)
{
    Wm4::Vector3d vMin(DBL_MAX, DBL_MAX, DBL_MAX);
    Wm4::Vector3d vMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (const Wm4::Vector3d& p : vPoints) {
        for (int i = 0; i < 3; ++i) {
            vMin[i] = std::min(vMin[i], p[i]);
            vMax[i] = std::max(vMax[i], p[i]);
        }
    }
    double dExtent = 0.0;
    for (int i = 0; i < 3; ++i) {
        dExtent = std::max(dExtent, vMax[i] - vMin[i]);
    }
    // A soup on one point has cell size 0; the grid then keeps every point in
    // one cell.
    grid.Reset(vMin, dExtent / kCellsPerExtent);
}


// Sums of facet colours per vertex while building: red, green and blue summed,
// alpha counting the facets.
class ColourSums
{
public:
    void Add(unsigned vID, const Wm4::Vector4f& colour)
    {
        if (vID >= m_vSums.size()) {
            m_vSums.resize(static_cast<size_t>(vID) + 1, Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        }
        Wm4::Vector4f& sum = m_vSums[vID];
        sum[0] += colour[0];
        sum[1] += colour[1];
        sum[2] += colour[2];
        sum[3] += 1.0f;
    }

    // Every vertex of the mesh gets its average colour; a vertex without
    // facets (all of its triangles were dropped) stays white.
    void Apply(VFTriangleMesh& mesh) const
    {
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const unsigned vID = *it;
            Wm4::Vector4f colour(1.0f, 1.0f, 1.0f, 1.0f);
            if (vID < m_vSums.size() && m_vSums[vID][3] > 0.0f) {
                const Wm4::Vector4f& sum = m_vSums[vID];
                colour = Wm4::Vector4f(sum[0] / sum[3], sum[1] / sum[3], sum[2] / sum[3], 1.0f);
            }
            mesh.SetVertexColor(vID, colour);
        }
    }

private:
    std::vector<Wm4::Vector4f> m_vSums;
};

// Exact coordinates as a hash key; -0 and +0 are the same point.
struct PointKey
{
    double x, y, z;
    bool operator==(const PointKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct PointKeyHash
{
    size_t operator()(const PointKey& k) const
    {
        uint64_t h = 1469598103934665603ull;
        const double d[3] = {k.x, k.y, k.z};
        for (double v : d) {
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof(bits));
            h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        }
        return static_cast<size_t>(h);
    }
};

// Unit normal from three positions: normalised edge vectors crossed and the
// result normalised, in double precision; zero when shorter than 2^-23 or not finite.
Wm4::Vector3d UnitTriangleNormal(const Wm4::Vector3d& p0, const Wm4::Vector3d& p1, const Wm4::Vector3d& p2)
{
    Wm4::Vector3d e1 = p1 - p0;
    Wm4::Vector3d e2 = p2 - p0;
    e1.Normalize();
    e2.Normalize();
    Wm4::Vector3d n = e1.Cross(e2);
    const double dLength = n.Length();
    if (!std::isfinite(dLength) || dLength < std::ldexp(1.0, -23)) {
        return Wm4::Vector3d(0.0, 0.0, 0.0);
    }
    return n / dLength;
}

Wm4::Vector3d KeptTriangleNormal(const std::vector<STLSoup::Cluster>& vClusters, const STLSoup::KeptTriangle& tri)
{
    return UnitTriangleNormal(vClusters[tri.clusters[0]].position, vClusters[tri.clusters[1]].position,
                              vClusters[tri.clusters[2]].position);
}

bool IsUnit(const Wm4::Vector3d& n)
{
    return std::fabs(n.Length() - 1.0) <= 1e-4;
}

}  // namespace

bool STLSoup::BuildMesh(VFTriangleMesh& mesh, bool bMerge, bool bColours) const
{
    const size_t n = vertices.size();
    std::vector<unsigned> vMap(n, kInvalid);

    if (!bMerge) {
        for (size_t i = 0; i < n; ++i) {
            vMap[i] = mesh.AppendVertex(ToFloat(vertices[i]));
        }
    } else {
        // Only corners with identical coordinates merge. Identical points always
        // share a grid cell, so looking them up by their exact coordinates gives
        // the same vertices, in the same order of first appearance, as
        // comparing each corner with the others of its cell, without the cost
        // of crowded cells.
        std::unordered_map<PointKey, unsigned, PointKeyHash> firstAt;
        firstAt.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const Wm4::Vector3d& p = vertices[i];
            const PointKey key{p[0] + 0.0, p[1] + 0.0, p[2] + 0.0};
            auto found = firstAt.find(key);
            if (found != firstAt.end()) {
                vMap[i] = found->second;
                continue;
            }
            vMap[i] = mesh.AppendVertex(ToFloat(p));
            // A NaN corner equals nothing, itself included.
            if (key == key) {
                firstAt.emplace(key, vMap[i]);
            }
        }
    }

    ColourSums colours;
    for (const STLSoupTriangle& tri : triangles) {
        unsigned v[3];
        for (int j = 0; j < 3; ++j) {
            v[j] = tri.indices[j] < n ? vMap[tri.indices[j]] : kInvalid;
        }
        if (v[0] == kInvalid || v[1] == kInvalid || v[2] == kInvalid || v[0] == v[1] || v[0] == v[2] ||
            v[1] == v[2]) {
            continue;
        }
        if (mesh.AppendTriangle(v[0], v[1], v[2]) == kInvalid) {
            continue;
        }
        if (bColours) {
            for (int j = 0; j < 3; ++j) {
                colours.Add(v[j], tri.colour);
            }
        }
    }
    if (bColours) {
        colours.Apply(mesh);
    }
    return true;
}

bool STLSoup::BuildMeshRegionGrowing(VFTriangleMesh& mesh, double dToleranceSquared, bool bColours) const
{
    // 1. Clusters: a corner joins the first cluster of its own grid cell whose
    //    founding corner lies within the distance, else founds a new one.
    ParticleGrid<unsigned, double> grid;
    SetUpGrid(vertices, grid);
    std::vector<Cluster> vClusters;
    std::vector<unsigned> vClusterOfCorner(vertices.size(), kInvalid);
    for (size_t u = 0; u < vertices.size(); ++u) {
        const Wm4::Vector3d& p = vertices[u];
        unsigned nCluster = kInvalid;
        if (const auto* pVoxel = grid.FindVoxel(p, false)) {
            for (unsigned c : pVoxel->vIDs) {
                if (dToleranceSquared >= (vClusters[c].position - p).SquaredLength()) {
                    nCluster = c;
                    break;
                }
            }
        }
        if (nCluster == kInvalid) {
            nCluster = static_cast<unsigned>(vClusters.size());
            vClusters.push_back(Cluster{p, {}});
            grid.Insert(nCluster, p);
        }
        vClusterOfCorner[u] = nCluster;
    }

    // 2. Triangles on three different clusters are kept.
    std::vector<KeptTriangle> vKept;
    vKept.reserve(triangles.size());
    for (const STLSoupTriangle& tri : triangles) {
        unsigned c[3];
        bool bValid = true;
        for (int j = 0; j < 3; ++j) {
            bValid = bValid && tri.indices[j] < vertices.size();
            c[j] = bValid ? vClusterOfCorner[tri.indices[j]] : kInvalid;
        }
        if (!bValid || c[0] == c[1] || c[0] == c[2] || c[1] == c[2]) {
            continue;
        }
        const unsigned k = static_cast<unsigned>(vKept.size());
        KeptTriangle kept;
        for (int j = 0; j < 3; ++j) {
            kept.clusters[j] = c[j];
            vClusters[c[j]].triangles.push_back(k);
        }
        kept.colour = tri.colour;
        vKept.push_back(kept);
    }

    // 3./4. Regions. The smallest unplaced index seeds each region; since
    //       indices only leave the remaining set, a rising cursor finds it.
    std::vector<char> vRemaining(vKept.size(), 1);
    size_t nSeedCursor = 0;
    // Region map cluster -> vertex, emptied per region by a region stamp.
    std::vector<unsigned> vRegionVertex(vClusters.size(), kInvalid);
    std::vector<unsigned> vRegionStamp(vClusters.size(), kInvalid);
    unsigned nRegion = 0;
    ColourSums colours;
    std::vector<unsigned> vStack;
    std::vector<unsigned> vLists[3];

    while (true) {
        while (nSeedCursor < vRemaining.size() && !vRemaining[nSeedCursor]) {
            ++nSeedCursor;
        }
        if (nSeedCursor >= vRemaining.size()) {
            break;
        }
        vStack.assign(1, static_cast<unsigned>(nSeedCursor));
        while (!vStack.empty()) {
            const unsigned t = vStack.back();
            vStack.pop_back();
            vRemaining[t] = 0;
            const KeptTriangle& tri = vKept[t];

            unsigned v[3];
            for (int k = 0; k < 3; ++k) {
                const unsigned c = tri.clusters[k];
                if (vRegionStamp[c] != nRegion) {
                    vRegionStamp[c] = nRegion;
                    vRegionVertex[c] = mesh.AppendVertex(ToFloat(vClusters[c].position));
                }
                v[k] = vRegionVertex[c];
                if (bColours) {
                    colours.Add(v[k], tri.colour);
                }
            }
            mesh.AppendTriangle(v[0], v[1], v[2]);

            FindEdgeNeighbours(vClusters, vKept, t, vLists);
            for (int i = 0; i < 3; ++i) {
                const unsigned a = v[i];
                const unsigned b = v[(i + 1) % 3];
                const unsigned eID = mesh.FindEdge(a, b);
                if (eID != kInvalid && !mesh.IsBoundaryEdge(eID)) {
                    continue;  // both sides taken already
                }
                if (vLists[i].size() != 1) {
                    continue;  // none, or ambiguous
                }
                const unsigned c = vLists[i][0];
                if (vRemaining[c]) {
                    vRemaining[c] = 0;
                    vStack.push_back(c);
                }
            }
        }
        ++nRegion;
    }

    if (bColours) {
        colours.Apply(mesh);
    }
    return true;
}

void STLSoup::FindEdgeNeighbours(const std::vector<Cluster>& vClusters, const std::vector<KeptTriangle>& vTriangles,
                                 unsigned t, std::vector<unsigned> vLists[3], float fThreshold)
{
    for (int i = 0; i < 3; ++i) {
        vLists[i].clear();
    }
    const KeptTriangle& tri = vTriangles[t];
    const Wm4::Vector3d nt = KeptTriangleNormal(vClusters, tri);
    const bool bUnitT = IsUnit(nt);

    // Only a triangle that holds both ends of one of t's edges can share it.
    // Such triangles are found in the shorter list of each edge's two
    // clusters, so that a cluster that a great many triangles share (the
    // centre of a fan) is not walked for every one of them.
    std::vector<unsigned> vCandidates;
    for (int i = 0; i < 3; ++i) {
        const unsigned g = tri.clusters[i];
        const unsigned h = tri.clusters[(i + 1) % 3];
        const std::vector<unsigned>& vG = vClusters[g].triangles;
        const std::vector<unsigned>& vH = vClusters[h].triangles;
        const bool bWalkG = vG.size() <= vH.size();
        const unsigned nOther = bWalkG ? h : g;
        for (unsigned c : bWalkG ? vG : vH) {
            const KeptTriangle& other = vTriangles[c];
            if (other.clusters[0] == nOther || other.clusters[1] == nOther || other.clusters[2] == nOther) {
                vCandidates.push_back(c);
            }
        }
    }
    std::sort(vCandidates.begin(), vCandidates.end());
    vCandidates.erase(std::unique(vCandidates.begin(), vCandidates.end()), vCandidates.end());

    for (unsigned c : vCandidates) {
        if (c == t) {
            continue;
        }
        const KeptTriangle& other = vTriangles[c];
        const Wm4::Vector3d nc = KeptTriangleNormal(vClusters, other);
        if (bUnitT && IsUnit(nc) && nt.Dot(nc) < static_cast<double>(fThreshold)) {
            continue;  // back to back
        }
        int nMatches = 0;
        int nEdge = -1;
        for (int i = 0; i < 3; ++i) {
            const unsigned g = tri.clusters[i];
            const unsigned h = tri.clusters[(i + 1) % 3];
            for (int j = 0; j < 3; ++j) {
                if (other.clusters[j] == h && other.clusters[(j + 1) % 3] == g) {
                    ++nMatches;
                    nEdge = i;
                    break;
                }
            }
        }
        if (nMatches == 1) {
            vLists[nEdge].push_back(c);
        }
    }
}

}  // namespace xgm
