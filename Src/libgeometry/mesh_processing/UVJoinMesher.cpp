/*
 * Joins a paste mesh into a region mesh by triangulating, in UV space, the ring between the
 * region's boundary and the paste loops. Compute feeds region vertices and paste loops to the
 * triangulator, extracts the ring as m_JoinedMesh, moves its vertices from UV to 3D and then
 * inserts the paste mesh. The ids given to the points tell afterwards where each one came from,
 * and the vertex maps record it. UpdatePastePositions and ReprojectPasteVertices rely on those
 * maps and do nothing unless the status is Done.
 */
#include "mesh_processing/UVJoinMesher.h"

#include <algorithm>
#include <cmath>

#include "geometry/Polygon2.h"
#include "geometry/VectorUtil.h"
#include "mesh_processing/Delaunay2.h"
#include "mesh_processing/ISurfaceProjector.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "spatial/IMeshUVBVTree.h"

namespace xgm {

UVJoinMesher::UVJoinMesher()
    : m_pRegionMesh(nullptr),
      m_pPasteMesh(nullptr),
      m_fUVScale(1.0f),
      m_vUVCentre(0.0f, 0.0f),
      m_pProjector(nullptr),
      m_bUseHoleSeedPoint(false),
      m_vHoleSeedPoint(0.0f, 0.0f),
      m_nPasteLoop(-1),
      m_nStatus(NotStarted)
{
}

UVJoinMesher::~UVJoinMesher() = default;

bool UVJoinMesher::SetRegionMesh(VFTriangleMesh* pRegion)
{
    m_pRegionMesh = pRegion;
    m_vRegionLoops.clear();
    // The tree belongs to the previous region; PlaceOnRegion builds a new one at its first use.
    m_pRegionUVTree.reset();
    if (pRegion != nullptr) {
        MeshUtils::FindBoundaryLoops(*pRegion, m_vRegionLoops);
    }
    // True only for exactly one boundary loop. Compute itself asks for at least one and works with
    // the first.
    return m_vRegionLoops.size() == 1;
}

void UVJoinMesher::SetPasteMesh(VFTriangleMesh* pPaste)
{
    m_pPasteMesh = pPaste;
    m_vPasteLoops.clear();
    if (pPaste != nullptr) {
        MeshUtils::FindBoundaryLoops(*pPaste, m_vPasteLoops);
    }
}

void UVJoinMesher::SetUVTransform(float fScale, const Wm4::Vector2f& vCentre)
{
    m_fUVScale = fScale;
    m_vUVCentre = vCentre;
}

// One point serves every paste loop that is added, in place of the seed AddPasteLoops would take
// from the pasted triangles. It is used as given, without the UV transform.
void UVJoinMesher::SetHoleSeedPoint(const Wm4::Vector2f& vPoint)
{
    m_vHoleSeedPoint = vPoint;
    m_bUseHoleSeedPoint = true;
}

Wm4::Vector2f UVJoinMesher::ScaledPasteUV(const Wm4::Vector2f& uv) const
{
    // Scales about the centre: with centre (0.5, 0.5) and scale 2, the UV (0.75, 0.5) becomes
    // (1.0, 0.5). The centre itself stays put.
    return m_vUVCentre + (uv - m_vUVCentre) * m_fUVScale;
}

unsigned UVJoinMesher::PasteOffset() const
{
    // Keeps the two id ranges apart. With a region id bound of 100, region points use RegionIDBase
    // up to RegionIDBase + 99, and paste points start at RegionIDBase + 200.
    return 2 * m_pRegionMesh->GetMaxVertexID() + RegionIDBase;
}

// Leaves m_nStatus alone; the caller sets the status that explains the reset.
void UVJoinMesher::ResetResults()
{
    m_JoinedMesh.Clear(true);
    m_PasteVertexMap.Initialize(0, 0);
    m_PasteTriangleMap.Initialize(0, 0);
    m_LoopVertexMap.Initialize(0, 0);
    m_RegionVertexMap.Initialize(0, 0);
    m_PastedTriangles.Resize(0);
}

// ---- Placing points on the surface ---------------------------------------------------------

bool UVJoinMesher::PlaceOnRegion(const Wm4::Vector2f& uv, Wm4::Vector3f& vPosition, Wm4::Vector3f& vNormal)
{
    // Without UV set 0 the region cannot be searched by UV, so the placement fails before a tree
    // is built.
    if (m_pRegionMesh == nullptr || !m_pRegionMesh->HasUVSet(0)) {
        return false;
    }
    if (!m_pRegionUVTree) {
        m_RegionUVSource.SetMesh(m_pRegionMesh, 0);
        m_pRegionUVTree.reset(new IMeshUVBVTree(m_pRegionMesh, &m_RegionUVSource));
    }
    Wm4::Vector2f vNearest;
    unsigned tID = IMesh::InvalidID;
    Wm4::Vector2f uvTri[3];
    if (!m_pRegionUVTree->FindNearestUV(uv, vNearest, tID) || !m_pRegionMesh->GetTriUVs(tID, 0, uvTri)) {
        return false;
    }
    // Clamped into the triangle: the nearest point lies on it up to rounding.
    float b[3];
    BarycentricCoords2(uvTri[0], uvTri[1], uvTri[2], vNearest, b[0], b[1], b[2]);
    float fSum = 0.0f;
    for (float& f : b) {
        // Clamping can change the sum, so the blends below divide by it: (-0.01, 0.5, 0.51)
        // becomes (0, 0.5, 0.51) with sum 1.01. Weights that are not finite count as zero.
        f = std::isfinite(f) ? std::max(f, 0.0f) : 0.0f;
        fSum += f;
    }
    if (!(fSum > 0.0f)) {
        // A UV triangle without area: its first corner.
        b[0] = 1.0f;
        b[1] = b[2] = 0.0f;
        fSum = 1.0f;
    }
    Wm4::Vector3f vTri[3], vNormals[3];
    m_pRegionMesh->GetTriVertices(tID, vTri, vNormals);
    vPosition = (vTri[0] * b[0] + vTri[1] * b[1] + vTri[2] * b[2]) / fSum;
    vNormal = (vNormals[0] * b[0] + vNormals[1] * b[1] + vNormals[2] * b[2]) / fSum;
    return true;
}

bool UVJoinMesher::PlaceAtUV(const Wm4::Vector2f& uv, Wm4::Vector3f& vPosition, Wm4::Vector3f& vNormal)
{
    if (m_pProjector != nullptr) {
        bool bOK = false;
        // The projector has priority, but its answer counts only when it reports success.
        // Otherwise the nearest point on the region's own triangles replaces whatever it wrote.
        m_pProjector->ProjectFromUV(vPosition, uv, &vNormal, &bOK);
        if (bOK) {
            return true;
        }
    }
    return PlaceOnRegion(uv, vPosition, vNormal);
}

// ---- Compute -------------------------------------------------------------------------------

bool UVJoinMesher::AddRegionPoints(Delaunay2<double>& delaunay)
{
    // Every region vertex, in ascending id order, as the point of its own index.
    for (auto it = m_pRegionMesh->BeginVertices(), itEnd = m_pRegionMesh->EndVertices(); it != itEnd; ++it) {
        const unsigned b = *it;
        Wm4::Vector2f uv;
        if (!m_pRegionMesh->HasUVSet(0) || !m_pRegionMesh->GetUV(b, 0, uv)) {
            return false;
        }
        const int nIndex =
            delaunay.AddVertex(Wm4::Vector2d(uv[0], uv[1]), static_cast<int>(b + RegionIDBase));
        // Point index and vertex id must be equal, because the loop edges below use vertex ids as
        // point indices. The region's ids therefore have to run from 0 without gaps: with live ids
        // 0, 1, 3 the third point gets index 2 and the call fails.
        if (nIndex < 0 || static_cast<unsigned>(nIndex) != b) {
            return false;
        }
    }
    const std::vector<unsigned>& vLoop = m_vRegionLoops[0];
    for (size_t i = 0; i < vLoop.size(); ++i) {
        // The modulo closes the loop with an edge from the last vertex back to the first.
        delaunay.AddConstraintEdge(static_cast<int>(vLoop[i]), static_cast<int>(vLoop[(i + 1) % vLoop.size()]));
    }
    return true;
}

// Must run after AddRegionPoints, which needs the point indices from 0 on for itself. Paste points
// are therefore linked through the indices AddVertex returns, not through their vertex ids.
bool UVJoinMesher::AddPasteLoops(Delaunay2<double>& delaunay)
{
    const unsigned nOffset = PasteOffset();
    const bool bPasteUVs = m_pPasteMesh->HasUVSet(0);
    for (size_t i = 0; i < m_vPasteLoops.size(); ++i) {
        // A negative m_nPasteLoop takes every loop; otherwise only the loop with that index takes
        // part.
        if (m_nPasteLoop >= 0 && static_cast<size_t>(m_nPasteLoop) != i) {
            continue;
        }
        const std::vector<unsigned>& vLoop = m_vPasteLoops[i];
        if (vLoop.size() < 3) {
            return false;
        }
        int nFirst = -1, nPrevious = -1;
        for (unsigned a : vLoop) {
            Wm4::Vector2f uv;
            if (!bPasteUVs || !m_pPasteMesh->GetUV(a, 0, uv)) {
                return false;
            }
            // Loop points, derived seeds and the later placement all use the same transform, so
            // they stay consistent with each other.
            uv = ScaledPasteUV(uv);
            const int nIndex = delaunay.AddVertex(Wm4::Vector2d(uv[0], uv[1]), static_cast<int>(a + nOffset));
            if (nPrevious >= 0) {
                delaunay.AddConstraintEdge(nPrevious, nIndex);
            } else {
                nFirst = nIndex;
            }
            nPrevious = nIndex;
        }
        delaunay.AddConstraintEdge(nPrevious, nFirst);

        Wm4::Vector2f vSeed = m_vHoleSeedPoint;
        if (!m_bUseHoleSeedPoint) {
            // The pasted triangle on the loop's first edge lies inside the loop.
            const unsigned eID = m_pPasteMesh->FindEdge(vLoop[0], vLoop[1]);
            if (eID == IMesh::InvalidID) {
                return false;
            }
            std::vector<unsigned> vTris;
            m_pPasteMesh->GetEdgeTriangles(eID, vTris);
            // A boundary edge has a triangle on one side only, so the first valid entry of the
            // list is taken.
            const unsigned tID = !vTris.empty() && vTris[0] != IMesh::InvalidID ? vTris[0]
                                 : vTris.size() > 1                              ? vTris[1]
                                                                                 : IMesh::InvalidID;
            Wm4::Vector2f uvTri[3];
            if (tID == IMesh::InvalidID || !m_pPasteMesh->GetTriUVs(tID, 0, uvTri)) {
                return false;
            }
            // Scaling the centroid gives the same point as the centroid of the scaled corners, so
            // the seed stays inside the transformed triangle.
            vSeed = ScaledPasteUV((uvTri[0] + uvTri[1] + uvTri[2]) * 0.33333334f);
        }
        delaunay.AddHoleSeed(Wm4::Vector2d(vSeed[0], vSeed[1]));
    }
    return true;
}

// True when a single paste loop contains every vertex of the region's first boundary loop. Loops
// that cover the region only together do not count, and the first vertex outside ends the test of
// a loop.
bool UVJoinMesher::PasteLoopCoversRegion() const
{
    for (size_t i = 0; i < m_vPasteLoops.size(); ++i) {
        if (m_nPasteLoop >= 0 && static_cast<size_t>(m_nPasteLoop) != i) {
            continue;
        }
        Polygon2<float> loop;
        for (unsigned a : m_vPasteLoops[i]) {
            Wm4::Vector2f uv;
            m_pPasteMesh->GetUV(a, 0, uv);  // present: AddPasteLoops has read it
            loop.AppendVertex(ScaledPasteUV(uv));
        }
        bool bCovers = true;
        for (size_t k = 0; bCovers && k < m_vRegionLoops[0].size(); ++k) {
            Wm4::Vector2f uv;
            m_pRegionMesh->GetUV(m_vRegionLoops[0][k], 0, uv);
            bCovers = loop.Contains(uv);
        }
        if (bCovers) {
            return true;
        }
    }
    return false;
}

bool UVJoinMesher::PlaceJoinedVertices(const Delaunay2<double>& delaunay)
{
    const unsigned nOffset = PasteOffset();
    for (auto it = m_JoinedMesh.BeginVertices(), itEnd = m_JoinedMesh.EndVertices(); it != itEnd; ++it) {
        const unsigned j = *it;
        // The point's id tells its origin: the range from RegionIDBase up to the paste offset is a
        // region vertex, and from the offset on a paste loop vertex. Anything else is placed by
        // its UV without being entered in a map.
        const unsigned d = static_cast<unsigned>(delaunay.GetVertexID(static_cast<int>(j)));
        Wm4::Vector3f vPosition, vNormal;
        if (d >= RegionIDBase && d < nOffset) {
            m_RegionVertexMap.SetMapping(d - RegionIDBase, j);
            // Region vertices take their exact position and normal from the region mesh, so the
            // outer border of the joined mesh coincides with it.
            m_pRegionMesh->GetVertex(d - RegionIDBase, vPosition, &vNormal);
        } else {
            if (d >= nOffset) {
                m_LoopVertexMap.SetMapping(d - nOffset, j);
            }
            Wm4::Vector3f vAt;
            // Until SetVertex below, the vertex still carries its UV on x and z. It has to be read
            // here, before the 3D position replaces it.
            m_JoinedMesh.GetVertex(j, vAt);
            // Paste loop vertices are placed on the surface as well; their positions in the paste
            // mesh are not used here.
            if (!PlaceAtUV(Wm4::Vector2f(vAt[0], vAt[2]), vPosition, vNormal)) {
                return false;
            }
        }
        m_JoinedMesh.SetVertex(j, vPosition, &vNormal);
    }
    return true;
}

void UVJoinMesher::InsertPasteMesh(unsigned nRingTriangleBound)
{
    const VFTriangleMesh& paste = *m_pPasteMesh;
    // The target range has room for the ids in use plus all paste ids.
    m_PasteVertexMap.Initialize(paste.GetMaxVertexID(), m_JoinedMesh.GetMaxVertexID() + paste.GetMaxVertexID() + 1);
    m_PasteTriangleMap.Initialize(paste.GetMaxTriangleID(),
                                  m_JoinedMesh.GetMaxTriangleID() + paste.GetMaxTriangleID() + 1);
    // m_LoopVertexMap, filled by PlaceJoinedVertices, names the paste vertices that already exist
    // as ring vertices, so it must be complete before this call.
    m_JoinedMesh.InsertMeshAtIDs(paste, m_PasteVertexMap, &m_PasteTriangleMap, &m_LoopVertexMap, nullptr, nullptr,
                                 false);
    m_PastedTriangles.Resize(m_JoinedMesh.GetMaxTriangleID());
    // Ring triangles have ids below the bound. From there on, the ones that map back to a paste
    // triangle are marked.
    for (unsigned k = nRingTriangleBound; k < m_JoinedMesh.GetMaxTriangleID(); ++k) {
        if (m_PasteTriangleMap.GetOld(k) != IMesh::InvalidID) {
            m_PastedTriangles.Set(k);
        }
    }
}

bool UVJoinMesher::Compute()
{
    m_JoinedMesh.Clear(true);
    m_PasteVertexMap.Initialize(0, 0);
    m_PasteTriangleMap.Initialize(0, 0);
    m_LoopVertexMap.Initialize(0, 0);
    m_RegionVertexMap.Initialize(0, 0);
    m_nStatus = NotStarted;
    if (m_pRegionMesh == nullptr || m_pPasteMesh == nullptr || m_vRegionLoops.empty()) {
        return false;
    }

    Delaunay2<double> delaunay;
    // A failure here leaves the status at NotStarted: missing UVs, gaps in the region's ids, a
    // paste loop of fewer than three vertices or no triangle for a seed.
    if (!AddRegionPoints(delaunay) || !AddPasteLoops(delaunay)) {
        return false;
    }

    m_nStatus = Triangulating;
    // The hole of a loop around the whole region stops at the region's
    // boundary, which would leave the region itself as the "ring" and the band
    // outside it: nothing of the region is left to join.
    if (PasteLoopCoversRegion()) {
        m_nStatus = NoTrianglesLeft;
        return false;
    }
    Delaunay2Settings<double> settings;
    settings.bRemoveOutside = true;
    settings.fEpsilon = 2.220446049250313e-16;
    settings.nQueryType = Delaunay2Settings<double>::QueryReal;
    delaunay.SetSettings(settings);
    int nResult = Delaunay2<double>::NothingComputed;
    if (!delaunay.Compute(&nResult)) {
        // Any other failure of the triangulation leaves the status at Triangulating, which tells
        // the caller how far the work got.
        if (nResult == Delaunay2<double>::NoTriangles) {
            m_nStatus = NoTrianglesLeft;
        }
        return false;
    }

    // Points become vertices with their UV on x and z; vertex j is point j.
    const Wm4::Vector3f vUp(0.0f, 1.0f, 0.0f);
    const int nAxes[2] = {0, 2};
    delaunay.ExtractMesh(&m_JoinedMesh, &vUp, nAxes);
    // The maps can be sized only now, because their new side is the id range of the extracted
    // mesh. PlaceJoinedVertices then fills them.
    m_RegionVertexMap.Initialize(m_pRegionMesh->GetMaxVertexID(), m_JoinedMesh.GetMaxVertexID());
    m_LoopVertexMap.Initialize(m_pPasteMesh->GetMaxVertexID(), m_JoinedMesh.GetMaxVertexID());
    if (!PlaceJoinedVertices(delaunay)) {
        // Never leave points at made-up places behind.
        ResetResults();
        m_nStatus = PlacementFailed;
        return false;
    }

    // The argument is taken before the paste mesh goes in, so it is the end of the ring's triangle
    // ids. With 40 ring triangles numbered from 0 it is 40.
    InsertPasteMesh(m_JoinedMesh.GetMaxTriangleID());
    m_nStatus = Done;
    return true;
}

// ---- Later updates ---------------------------------------------------------------------------

void UVJoinMesher::UpdatePastePositions(bool bAll)
{
    if (m_pPasteMesh == nullptr || m_nStatus != Done) {
        return;
    }
    for (auto it = m_pPasteMesh->BeginVertices(), itEnd = m_pPasteMesh->EndVertices(); it != itEnd; ++it) {
        const unsigned a = *it;
        // Without bAll the loop vertices keep the places Compute gave them, so the seam with the
        // ring does not move.
        if (!bAll && m_LoopVertexMap.GetNew(a) != IMesh::InvalidID) {
            continue;
        }
        const unsigned j = m_PasteVertexMap.GetNew(a);
        // Paste vertices without a counterpart, or whose counterpart has since been removed, are
        // left out.
        if (j == IMesh::InvalidID || !m_JoinedMesh.IsVertex(j)) {
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        m_pPasteMesh->GetVertex(a, vPosition, &vNormal);
        m_JoinedMesh.SetVertex(j, vPosition, &vNormal);
    }
}

bool UVJoinMesher::ReprojectPasteVertices()
{
    if (m_pPasteMesh == nullptr || m_nStatus != Done) {
        return false;
    }
    // All places first, so that a failure moves nothing.
    struct Placed
    {
        unsigned j;
        Wm4::Vector3f vPosition, vNormal;
    };
    std::vector<Placed> vPlaced;
    for (auto it = m_pPasteMesh->BeginVertices(), itEnd = m_pPasteMesh->EndVertices(); it != itEnd; ++it) {
        const unsigned a = *it;
        // Loop vertices stay where Compute put them, since the ring triangles share them. With a
        // single loop selected, vertices of the other loops are not in this map and are moved like
        // inner ones.
        if (m_LoopVertexMap.GetNew(a) != IMesh::InvalidID) {
            continue;
        }
        Wm4::Vector2f uv;
        if (!m_pPasteMesh->HasUVSet(0) || !m_pPasteMesh->GetUV(a, 0, uv)) {
            return false;
        }
        Placed placed{m_PasteVertexMap.GetNew(a), {}, {}};
        // One vertex without a counterpart or a place fails the whole call, unlike
        // UpdatePastePositions, which skips such vertices.
        if (placed.j == IMesh::InvalidID || !PlaceAtUV(ScaledPasteUV(uv), placed.vPosition, placed.vNormal)) {
            return false;
        }
        vPlaced.push_back(placed);
    }
    // Reached only when every place was found, so the mesh is changed completely or not at all.
    for (const Placed& placed : vPlaced) {
        m_JoinedMesh.SetVertex(placed.j, placed.vPosition, &placed.vNormal);
    }
    return true;
}

}  // namespace xgm
