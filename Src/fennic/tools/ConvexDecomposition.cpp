/*
 * Splits an object's mesh into one part per face group and gives each part a display mesh made of
 * a convex hull and a Voronoi cell. Compute gathers triangles and vertices per group, averages the
 * vertices into a centre and hulls them with ComputePartHull, then passes all centres and the
 * offset samples to ComputeVoronoiCells in a single call. The cells are read off a Delaunay
 * tetrahedralization whose point list starts with the centres, so a point index below the number
 * of centres names a part. Part i, centre i and cell i share one index throughout, and the loops
 * here depend on that order.
 */
#include "tools/ConvexDecomposition.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "base/ProgressMonitor.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4ConvexHull3.h"
#include "wm4/Wm4Delaunay3.h"

namespace fc {

namespace {

constexpr float kHullEpsilon = 1e-4f;
constexpr float kDelaunayEpsilon = 1e-4f;
// How far outside the surface the samples lie, in scene units.
constexpr float kSampleOffset = 0.2f;
// Area-weighted vertex normals for the hulls.
constexpr int kHullNormalWeighting = 1;

// The centre of the sphere through the four corners, in double precision.
// A flat tetrahedron has none: its first corner stands in.
Wm4::Vector3f ComputeCircumcenter(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2,
                                  const Wm4::Vector3f& p3)
{
    // The formula below holds for a tetrahedron with one corner at the origin, so the first corner
    // is subtracted here and added back at the end.
    const Wm4::Vector3d o(p0[0], p0[1], p0[2]);
    const Wm4::Vector3d a = Wm4::Vector3d(p1[0], p1[1], p1[2]) - o;
    const Wm4::Vector3d b = Wm4::Vector3d(p2[0], p2[1], p2[2]) - o;
    const Wm4::Vector3d c = Wm4::Vector3d(p3[0], p3[1], p3[2]) - o;
    // Twice the triple product of the edge vectors. The corners (0,0,0), (2,0,0), (0,2,0) and
    // (0,0,2) give 16 and the centre (1,1,1). Swapping two corners flips the sign here and in the
    // numerator alike, so the corner order does not matter.
    const double fDet = 2.0 * a.Dot(b.Cross(c));
    if (fDet == 0.0) {
        return p0;
    }
    const Wm4::Vector3d x = (a.Dot(a) * b.Cross(c) + b.Dot(b) * c.Cross(a) + c.Dot(c) * a.Cross(b)) / fDet + o;
    return Wm4::Vector3f(float(x[0]), float(x[1]), float(x[2]));
}

// Gives every triangle three vertices of its own, moved along X only. The corners passed in stay
// unshifted, because the caller uses each polygon point again for the next triangle of the fan.
void AppendShiftedTriangle(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& a, const Wm4::Vector3f& b,
                           const Wm4::Vector3f& c, float fShift, const Wm4::Vector4f& vColor)
{
    unsigned v[3];
    const Wm4::Vector3f* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        Wm4::Vector3f p = *corners[k];
        p[0] += fShift;
        v[k] = mesh.AppendVertex(p, nullptr);
        mesh.SetVertexColor(v[k], vColor);
    }
    mesh.AppendTriangle(v[0], v[1], v[2]);
}

}  // namespace

ConvexDecomposition::ConvexDecomposition() = default;

ConvexDecomposition::~ConvexDecomposition() = default;

ConvexDecomposition& ConvexDecomposition::operator=(ConvexDecomposition&&) noexcept = default;

bool ConvexDecomposition::Compute(xgm::ProgressMonitor* pProgress)
{
    m_vParts.clear();
    m_vSamples.clear();
    // Holding the shared pointer keeps the surface alive while the mesh reference taken from it is
    // in use.
    const std::shared_ptr<xgm::GSurface> pSource = m_pObject != nullptr ? m_pObject->GetSurface() : nullptr;
    if (pSource == nullptr || pSource->GetMesh() == nullptr) {
        // Having nothing to decompose counts as success; false is kept for cancellation.
        return true;
    }
    // Polls the monitor and, once cancelled, empties the results, so an early return cannot leave
    // half-built parts behind.
    auto Stopped = [this, pProgress] {
        if (pProgress == nullptr || !pProgress->IsCancelled()) {
            return false;
        }
        m_vParts.clear();
        m_vSamples.clear();
        return true;
    };
    const xgm::VFTriangleMesh& mesh = *pSource->GetMesh();

    // One part per face group, ranked by ascending id.
    std::set<unsigned> groups;
    // An upper bound on the ids, not a count: the range can have gaps, which is why each id is
    // tested before use.
    const unsigned nMaxTriangle = mesh.GetMaxTriangleID();
    for (unsigned t = 0; t < nMaxTriangle; ++t) {
        if (mesh.IsTriangle(t)) {
            groups.insert(mesh.GetTriangleGroup(t));
        }
    }
    // The set iterates in ascending order, so group ids 2, 5 and 9 get the part indices 0, 1 and
    // 2. The size is read before operator[] inserts the key; read afterwards, the first group
    // would get 1.
    std::map<unsigned, size_t> rank;
    for (unsigned nGroup : groups) {
        const size_t nRank = rank.size();
        rank[nGroup] = nRank;
    }
    m_vParts.resize(groups.size());
    // The same live triangles produced the groups, so each part receives at least one triangle,
    // and walking the ids upwards keeps its list ascending.
    for (unsigned t = 0; t < nMaxTriangle; ++t) {
        if (mesh.IsTriangle(t)) {
            m_vParts[rank[mesh.GetTriangleGroup(t)]].vTriangles.push_back(t);
        }
    }

    std::vector<Wm4::Vector3f> vCentres;
    vCentres.reserve(m_vParts.size());
    const unsigned nParts = unsigned(m_vParts.size());
    for (ConvexDecompPart& part : m_vParts) {
        if (pProgress != nullptr) {
            // The index comes from the element's position in the vector, which holds because the
            // vector is not resized during the loop.
            const unsigned nPart = unsigned(&part - m_vParts.data());
            pProgress->SetTextArgs(nPart + 1, nParts);
            // The hulls take about a third of the time, the cells the rest.
            pProgress->SetProgress(nPart, 3 * nParts, std::string("Computing convex hulls (%1 of %2)..."));
        }
        // A cancel empties the vector being iterated, and the reference to the part dies with it,
        // so the function has to return at once.
        if (Stopped()) {
            return false;
        }
        MeshIndexUtil::TrianglesToVertices(mesh, part.vTriangles, part.vVertices);
        MeshIndexUtil::SortUniqueIDs(part.vVertices);
        // Summed in double precision, so a group with many vertices does not lose small
        // contributions to float rounding.
        Wm4::Vector3d vSum = Wm4::Vector3d::ZERO;
        for (unsigned v : part.vVertices) {
            Wm4::Vector3d p;
            mesh.GetVertex(v, p);
            vSum += p;
        }
        if (!part.vVertices.empty()) {
            vSum /= double(part.vVertices.size());
        }
        // Each vertex counts once, however many triangles use it, so the centre leans towards the
        // densely meshed areas of the group.
        part.vCentre = Wm4::Vector3f(float(vSum[0]), float(vSum[1]), float(vSum[2]));
        part.vMarker = part.vCentre;
        part.pSurface = std::make_shared<xgm::GSurface>();
        ComputePartHull(mesh, part.vVertices, *part.pSurface);
        vCentres.push_back(part.vCentre);
    }

    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const unsigned nMaxVertex = mesh.GetMaxVertexID();
    m_vSamples.reserve(mesh.GetVertexCount());
    // Walks the vertices rather than the triangles, so a live vertex outside all triangles gives a
    // sample too.
    for (unsigned v = 0; v < nMaxVertex; ++v) {
        if (mesh.IsVertex(v)) {
            Wm4::Vector3f p, n;
            mesh.GetVertex(v, p, &n);
            // A broken normal (opposite triangles on one vertex) leaves the sample on the vertex.
            const bool bFinite = std::isfinite(n[0]) && std::isfinite(n[1]) && std::isfinite(n[2]);
            m_vSamples.push_back(bFinite ? p + kSampleOffset * n : p);
        }
    }

    if (pProgress != nullptr) {
        pProgress->SetProgress(nParts, 3 * nParts, std::string("Computing Voronoi cells..."));
    }
    std::vector<std::unique_ptr<xgm::VFTriangleMesh>> vVoronoiCells;
    // A cancel that arrives after the last cell still throws the result away. The explicit clears
    // serve the case where the cells themselves were stopped, since Stopped is then not evaluated.
    if (!ComputeVoronoiCells(vCentres, m_vSamples, vVoronoiCells, xgm::BoxDimension(box, 0), pProgress) ||
        Stopped()) {
        m_vParts.clear();
        m_vSamples.clear();
        return false;
    }
    const size_t nCount = m_vParts.size();
    fcASSERT_AS(vVoronoiCells.size() == nCount, "vVoronoiCells.size() == nCount");
    for (size_t i = 0; i < nCount && i < vVoronoiCells.size(); ++i) {
        std::vector<unsigned> vVertexMap;
        // Appended after ComputePartHull has estimated the hull's normals, so the cell's triangles
        // play no part in them.
        m_vParts[i].pSurface->GetMesh()->AppendMesh(*vVoronoiCells[i], vVertexMap, 0);
    }
    return true;
}

// Copies the positions into a compact list, hulls that list and maps the result back: hull index i
// means vVertices[i]. With the vertices 4, 7 and 9, hull index 2 refers to mesh vertex 9.
void ConvexDecomposition::ComputePartHull(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                                          xgm::GSurface& surface)
{
    std::vector<Wm4::Vector3f> vPoints;
    vPoints.reserve(vVertices.size());
    for (unsigned v : vVertices) {
        Wm4::Vector3f p;
        mesh.GetVertex(v, p);
        vPoints.push_back(p);
    }
    const Wm4::ConvexHull3<float> hull(vPoints, kHullEpsilon);
    xgm::VFTriangleMesh& target = *surface.GetMesh();
    // A coplanar or thinner group has no hull triangles: nothing to copy.
    std::map<unsigned, unsigned> copied;
    const std::vector<int>& vIndices = hull.GetIndices();
    // Written as t + 2 < size because size - 2 would wrap round to a huge unsigned value for an
    // empty hull.
    for (size_t t = 0; t + 2 < vIndices.size(); t += 3) {
        unsigned tri[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned nSource = vVertices[size_t(vIndices[t + size_t(k)])];
            // Hull triangles meeting at a source vertex share one copy of it, which lets the
            // normals be averaged across them. Vertices inside the hull are never copied.
            auto it = copied.find(nSource);
            if (it == copied.end()) {
                it = copied.emplace(nSource, target.AppendVertex(nSource, mesh)).first;
            }
            tri[k] = it->second;
        }
        target.AppendTriangle(tri[0], tri[1], tri[2]);
    }
    MeshUtils::EstimateNormals(target, kHullNormalWeighting, false);
}

// Builds each cell as the dual of the Delaunay tetrahedra around its centre: the circumcentres of
// those tetrahedra are the cell's corners, and every edge from the centre to another point k gives
// one face of the cell.
bool ConvexDecomposition::ComputeVoronoiCells(const std::vector<Wm4::Vector3f>& vCentres,
                                              const std::vector<Wm4::Vector3f>& vSamples,
                                              std::vector<std::unique_ptr<xgm::VFTriangleMesh>>& vCells, float fShift,
                                              xgm::ProgressMonitor* pProgress)
{
    vCells.clear();
    // The centres must come first: the code below recognises a centre by its index being less than
    // nCentres.
    std::vector<Wm4::Vector3f> vPoints(vCentres);
    vPoints.insert(vPoints.end(), vSamples.begin(), vSamples.end());
    std::function<bool()> isCancelled;
    if (pProgress != nullptr) {
        isCancelled = [pProgress] { return pProgress->IsCancelled(); };
    }
    const Wm4::Delaunay3<float> delaunay(vPoints, kDelaunayEpsilon, isCancelled);
    if (delaunay.IsCancelled()) {
        return false;
    }

    const size_t nCentres = vCentres.size();
    // Every centre gets a mesh, even one with no tetrahedra around it, so that the caller can pair
    // cells with parts by index.
    for (size_t i = 0; i < nCentres; ++i) {
        vCells.push_back(std::make_unique<xgm::VFTriangleMesh>());
    }
    const int nTets = delaunay.GetNumTetrahedra();
    const std::vector<int>& vIndices = delaunay.GetIndices();
    const std::vector<int>& vAdjacent = delaunay.GetAdjacencies();
    const Wm4::Vector4f vWhite(1.0f, 1.0f, 1.0f, 1.0f);

    // Filled on demand, since only tetrahedra touching a centre are needed, and kept, since one
    // may touch several centres. The flags are separate because no position could mark an entry as
    // not yet computed.
    std::vector<Wm4::Vector3f> vCircumcentres(size_t(nTets > 0 ? nTets : 0));
    std::vector<bool> vHaveCircumcentre(vCircumcentres.size(), false);
    // Every centre's ring, the tetrahedra with it as a corner in tetrahedron
    // order, from one pass over all of them (a scan's million tetrahedra
    // once, not once per face group).
    std::vector<std::vector<int>> vRings(nCentres);
    for (int t = 0; t < nTets; ++t) {
        for (int j = 0; j < 4; ++j) {
            const int c = vIndices[size_t(4 * t + j)];
            // With 3 centres, a tetrahedron with the corners 0, 2, 50 and 61 goes into the rings
            // of 0 and 2.
            if (c >= 0 && size_t(c) < nCentres) {
                vRings[size_t(c)].push_back(t);
            }
        }
    }
    for (size_t d = 0; d < nCentres; ++d) {
        if (pProgress != nullptr) {
            if (pProgress->IsCancelled()) {
                vCells.clear();
                return false;
            }
            // The cells report the last third of the range. With 4 parts the hulls report steps 0
            // to 3 of 12, the tetrahedralization starts at 4 and the cells run from 8 to 11.
            pProgress->SetProgress(unsigned(2 * nCentres + d), unsigned(3 * nCentres),
                                   std::string("Computing Voronoi cells..."));
        }
        const std::vector<int>& vRing = vRings[d];
        xgm::DebugPrintf("Center is %d - has %d tets in one-ring\n", int(d), int(vRing.size()));

        // The ring's tetrahedra around each edge (d, k).
        std::map<int, std::set<int>> neighbours;
        for (int t : vRing) {
            const int* c = &vIndices[size_t(4 * t)];
            if (!vHaveCircumcentre[size_t(t)]) {
                vCircumcentres[size_t(t)] = ComputeCircumcenter(vPoints[size_t(c[0])], vPoints[size_t(c[1])],
                                                                vPoints[size_t(c[2])], vPoints[size_t(c[3])]);
                vHaveCircumcentre[size_t(t)] = true;
            }
            // A ring tetrahedron (0, 5, 8, 9) of centre 0 is filed under 5, 8 and 9, once for each
            // of its edges that starts at the centre.
            for (int j = 0; j < 4; ++j) {
                if (c[j] != int(d)) {
                    neighbours[c[j]].insert(t);
                }
            }
        }

        // Each edge's tetrahedra, walked across shared faces, give one face of the cell.
        for (auto& entry : neighbours) {
            // The circumcentres must be collected in order around the edge, or the polygon would
            // cross itself. The walk starts at the lowest tetrahedron id and moves on to an
            // unvisited one sharing a face with the last. Each step removes an entry, so it ends
            // when the set is empty or no neighbour is left in it.
            std::set<int>& tets = entry.second;
            std::vector<Wm4::Vector3f> vPolygon;
            int nLast = *tets.begin();
            tets.erase(tets.begin());
            vPolygon.push_back(vCircumcentres[size_t(nLast)]);
            bool bFound = true;
            while (!tets.empty() && bFound) {
                bFound = false;
                const int* pAdjacent = &vAdjacent[size_t(4 * nLast)];
                for (auto it = tets.begin(); it != tets.end(); ++it) {
                    if (pAdjacent[0] == *it || pAdjacent[1] == *it || pAdjacent[2] == *it || pAdjacent[3] == *it) {
                        nLast = *it;
                        // Erasing invalidates the iterator, so the id is read before this and the
                        // loop is left right after.
                        tets.erase(it);
                        vPolygon.push_back(vCircumcentres[size_t(nLast)]);
                        bFound = true;
                        break;
                    }
                }
            }
            // The face is drawn as a fan around the mean of its corners, with the modulo closing
            // the ring: a six-sided face becomes 6 triangles with 18 vertices. The polygon holds
            // at least its starting point, so the division is never by zero.
            Wm4::Vector3f vMid = Wm4::Vector3f::ZERO;
            for (const Wm4::Vector3f& p : vPolygon) {
                vMid += p;
            }
            vMid /= float(vPolygon.size());
            for (size_t i = 0; i < vPolygon.size(); ++i) {
                AppendShiftedTriangle(*vCells[d], vMid, vPolygon[i], vPolygon[(i + 1) % vPolygon.size()], fShift,
                                      vWhite);
            }
        }
    }
    return true;
}

}  // namespace fc
