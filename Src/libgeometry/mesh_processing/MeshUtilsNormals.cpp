/*
 * Derives normals, angle-deficit curvature and cotangent weights from mesh geometry. Normals and
 * curvature of a vertex come from a walk over its triangles with the mesh's neighbour iterator,
 * whose vID has to be set before the walk begins and which signals its end with InvalidID.
 * Whole-mesh and displaced updates compute each vertex from scratch, while updates of listed mesh
 * vertices share triangle results through a hash table that lives for one call. Both ways must add
 * the same terms in the same order, or a vertex's normal would depend on which update touched it.
 */
#include "mesh_processing/MeshUtilsNormals.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/VectorUtil.h"
#include "base/DebugAssert.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

constexpr double TwoPi = 6.28318530717958647692;


// What a triangle adds to the normal sum of each of its vertices in
// EstimateNormal: its unit normal, weighted by its area in mode 1.
Wm4::Vector3d TriangleTerm(const VFTriangleMesh& mesh, unsigned tID, int nMode)
{
    // Must agree with the loop body of EstimateNormal for each mode, including the zero term for
    // modes other than 0 and 1, since the listed updates sum these terms while the single-vertex
    // estimate computes its own.
    Wm4::Vector3d v[3];
    mesh.GetTriVertices(tID, v);
    if (nMode == 1) {
        double dArea = 0.0;
        const Wm4::Vector3d vNormal = xgm::TriangleNormal<double>(v[0], v[1], v[2], &dArea);
        return vNormal * dArea;
    }
    if (nMode == 0) {
        return xgm::TriangleNormal<double>(v[0], v[1], v[2]);
    }
    return Wm4::Vector3d(0.0, 0.0, 0.0);
}

// The terms of the triangles met so far in one listed update: a triangle
// shared by listed vertices is computed once instead of once per vertex
// (open addressing on the triangle id; the table grows with what it holds).
class TriangleTermTable
{
public:
    TriangleTermTable(const VFTriangleMesh& mesh, int nMode, size_t nExpected) : m_Mesh(mesh), m_nMode(nMode)
    {
        // The size is a power of two, so that masking with size - 1 can replace a modulo, and is
        // at least twice the expected count: for 100 listed vertices the caller expects 258
        // triangles, which gives 1024 slots.
        size_t nSize = 16;
        while (nSize < 2 * nExpected) {
            nSize *= 2;
        }
        m_vSlots.assign(nSize, Slot());
    }

    // Returns the term of tID, computing it on first request. tID must not be InvalidID, which
    // marks free slots and would match one as if it were stored. The reference points into the
    // slot array and can dangle once a later call grows the table, so use it before asking for
    // another term.
    const Wm4::Vector3d& Term(unsigned tID)
    {
        size_t i = Home(tID);
        while (m_vSlots[i].tID != Empty && m_vSlots[i].tID != tID) {
            i = (i + 1) & (m_vSlots.size() - 1);
        }
        if (m_vSlots[i].tID == tID) {
            return m_vSlots[i].vTerm;
        }
        // Keeping at least half the slots free guarantees that the probe loops end at an empty
        // one. With 16 slots the eighth triangle still fits and the ninth doubles the table; the
        // search then restarts, because home positions depend on the size.
        if (2 * (m_nUsed + 1) > m_vSlots.size()) {
            Grow();
            return Term(tID);
        }
        m_vSlots[i].tID = tID;
        m_vSlots[i].vTerm = TriangleTerm(m_Mesh, tID, m_nMode);
        ++m_nUsed;
        return m_vSlots[i].vTerm;
    }

private:
    static constexpr unsigned Empty = IMesh::InvalidID;
    struct Slot
    {
        unsigned tID = Empty;
        Wm4::Vector3d vTerm;
    };

    size_t Home(unsigned tID) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(tID) * 0x9E3779B97F4A7C15ull) >> 32) &
               (m_vSlots.size() - 1);
    }

    void Grow()
    {
        // Entries are placed anew, as their home positions depend on the table size. No id
        // comparison is needed because the ids in the old table are distinct, and m_nUsed stays as
        // it is.
        std::vector<Slot> vOld;
        vOld.swap(m_vSlots);
        m_vSlots.assign(2 * vOld.size(), Slot());
        for (const Slot& slot : vOld) {
            if (slot.tID != Empty) {
                size_t i = Home(slot.tID);
                while (m_vSlots[i].tID != Empty) {
                    i = (i + 1) & (m_vSlots.size() - 1);
                }
                m_vSlots[i] = slot;
            }
        }
    }

    // Held by reference: the mesh must outlive the table, and its positions and triangles must not
    // change while terms are cached.
    const VFTriangleMesh& m_Mesh;
    const int m_nMode;
    size_t m_nUsed = 0;
    std::vector<Slot> m_vSlots;
};

// EstimateNormal of one vertex with its triangles' terms from the table: the
// same terms summed in the same order, so the same normal.
Wm4::Vector3f EstimateNormalFromTable(const VFTriangleMesh& mesh, unsigned vID, TriangleTermTable& table)
{
    Wm4::Vector3d vSum(0.0, 0.0, 0.0);
    IMesh::VtxNbrIterator itr;
    itr.vID = vID;
    mesh.BeginVtxTriangles(itr);
    for (unsigned tID = mesh.GetNextVtxTriangle(itr); tID != IMesh::InvalidID; tID = mesh.GetNextVtxTriangle(itr)) {
        vSum += table.Term(tID);
    }
    vSum.Normalize();
    return xgm::ToFloat(vSum);
}

// Shared walk of the list and set updates: the k-th processed vertex goes to
// entry k of the array, or into the mesh without one.
template <class IdRange>
void EstimateListedNormals(VFTriangleMesh& mesh, const IdRange& ids, int nMode, bool bSkipBoundary,
                           Wm4::Vector3f* pNormals)
{
    // About two triangles a vertex, and the ring around the listed ones.
    TriangleTermTable table(mesh, nMode, ids.size() * 5 / 2 + 8);
    // Counts processed vertices, not list positions: for ids 4, 7, 9 with 7 skipped as a boundary
    // vertex, the normals of 4 and 9 go to entries 0 and 1. An id listed twice is processed twice
    // and takes two entries.
    size_t k = 0;
    for (unsigned vID : ids) {
        if (bSkipBoundary && mesh.IsBoundaryVertex(vID)) {
            continue;
        }
        const Wm4::Vector3f vNormal = EstimateNormalFromTable(mesh, vID, table);
        if (pNormals != nullptr) {
            pNormals[k] = vNormal;
        } else {
            mesh.SetNormal(vID, vNormal);
        }
        ++k;
    }
}

// The displacement forms: normals from displaced positions, handed to the
// displacement (or the array) instead of the mesh.
template <class IdRange>
void EstimateListedDisplacedNormals(xgm::MeshDisplacement& displace, const IdRange& ids, int nMode,
                                    bool bSkipBoundary, Wm4::Vector3f* pNormals)
{
    const VFTriangleMesh* pMesh = displace.GetMesh();
    if (pMesh == nullptr) {
        return;
    }
    size_t k = 0;
    for (unsigned vID : ids) {
        if (bSkipBoundary && pMesh->IsBoundaryVertex(vID)) {
            continue;
        }
        const Wm4::Vector3f vNormal = MeshUtils::EstimateNormal(*pMesh, displace, vID, nMode);
        if (pNormals != nullptr) {
            pNormals[k] = vNormal;
        } else {
            displace.SetVertexNormal(vID, vNormal);
        }
        ++k;
    }
}

}  // namespace

namespace MeshUtils {

// Two triangles facing x and y with areas 1 and 3 give (1, 1) / sqrt(2) in mode 0, but (1, 3) /
// sqrt(10), about (0.32, 0.95), in mode 1.
Wm4::Vector3f EstimateNormal(const VFTriangleMesh& mesh, unsigned vID, int nMode)
{
    Wm4::Vector3d vSum(0.0, 0.0, 0.0);
    IMesh::VtxNbrIterator itr;
    itr.vID = vID;
    mesh.BeginVtxTriangles(itr);
    for (unsigned tID = mesh.GetNextVtxTriangle(itr); tID != IMesh::InvalidID; tID = mesh.GetNextVtxTriangle(itr)) {
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(tID, v);
        if (nMode == 1) {
            double dArea = 0.0;
            const Wm4::Vector3d vNormal = xgm::TriangleNormal<double>(v[0], v[1], v[2], &dArea);
            vSum += vNormal * dArea;
        } else if (nMode == 0) {
            vSum += xgm::TriangleNormal<double>(v[0], v[1], v[2]);
        }
    }
    vSum.Normalize();
    return xgm::ToFloat(vSum);
}

Wm4::Vector3f EstimateNormal(const VFTriangleMesh& mesh, const xgm::MeshDisplacement& displace, unsigned vID,
                             int nMode)
{
    lgASSERT(&mesh == displace.GetMesh());
    const VFTriangleMesh* pMesh = displace.GetMesh();
    if (pMesh == nullptr) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    Wm4::Vector3d vSum(0.0, 0.0, 0.0);
    IMesh::VtxNbrIterator itr;
    itr.vID = vID;
    pMesh->BeginVtxTriangles(itr);
    for (unsigned tID = pMesh->GetNextVtxTriangle(itr); tID != IMesh::InvalidID;
         tID = pMesh->GetNextVtxTriangle(itr)) {
        const unsigned* pTri = pMesh->GetTriangle(tID);
        Wm4::Vector3d v[3];
        for (int j = 0; j < 3; ++j) {
            Wm4::Vector3f p;
            displace.GetVertex(pTri[j], p);
            v[j] = xgm::ToDouble(p);
        }
        double dArea = 0.0;
        const Wm4::Vector3d vNormal = xgm::TriangleNormal<double>(v[0], v[1], v[2], &dArea);
        vSum += (nMode == 1) ? vNormal * dArea : vNormal;
    }
    vSum.Normalize();
    return xgm::ToFloat(vSum);
}

// Array entries of skipped boundary vertices, and of ids without a live vertex, are not written,
// so a caller that reads the array by id has to initialise them.
void EstimateNormals(VFTriangleMesh& mesh, int nMode, bool bSkipBoundary, Wm4::Vector3f* pNormals)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (bSkipBoundary && mesh.IsBoundaryVertex(vID)) {
            continue;
        }
        const Wm4::Vector3f vNormal = EstimateNormal(mesh, vID, nMode);
        if (pNormals != nullptr) {
            pNormals[vID] = vNormal;
        } else {
            mesh.SetNormal(vID, vNormal);
        }
    }
}

void EstimateNormals(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, int nMode, bool bSkipBoundary,
                     Wm4::Vector3f* pNormals)
{
    EstimateListedNormals(mesh, vVertices, nMode, bSkipBoundary, pNormals);
}

void EstimateNormals(VFTriangleMesh& mesh, const std::set<unsigned>& vertices, int nMode, bool bSkipBoundary,
                     Wm4::Vector3f* pNormals)
{
    EstimateListedNormals(mesh, vertices, nMode, bSkipBoundary, pNormals);
}

void EstimateNormals(xgm::MeshDisplacement& displace, const std::vector<unsigned>& vVertices, int nMode,
                     bool bSkipBoundary, Wm4::Vector3f* pNormals)
{
    EstimateListedDisplacedNormals(displace, vVertices, nMode, bSkipBoundary, pNormals);
}

void EstimateNormals(xgm::MeshDisplacement& displace, const std::set<unsigned>& vertices, int nMode,
                     bool bSkipBoundary, Wm4::Vector3f* pNormals)
{
    EstimateListedDisplacedNormals(displace, vertices, nMode, bSkipBoundary, pNormals);
}

// Normalising the edges first keeps the cross product's length at the sine of the corner angle,
// whatever the size of the triangle. Two perpendicular edges 1e-4 long would otherwise give a
// product 1e-8 long, which a normalise with a cutoff of 1e-6 turns to zero.
Wm4::Vector3f GetTriNormal(const IMesh& mesh, unsigned tID)
{
    Wm4::Vector3f v[3];
    mesh.GetTriVertices(tID, v);
    Wm4::Vector3f e1 = v[1] - v[0];
    Wm4::Vector3f e2 = v[2] - v[0];
    e1.Normalize();
    e2.Normalize();
    Wm4::Vector3f vNormal = e1.Cross(e2);
    vNormal.Normalize();
    return vNormal;
}

Wm4::Vector3f GetInterpolatedNormal(const IMesh& mesh, unsigned tID, const Wm4::Vector3f& vPoint)
{
    Wm4::Vector3f v[3];
    Wm4::Vector3f n[3];
    mesh.GetTriVertices(tID, v, n);
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    xgm::BarycentricCoords<float>(v[0], v[1], v[2], vPoint, b0, b1, b2);
    Wm4::Vector3f vNormal = n[0] * b0 + n[1] * b1 + n[2] * b2;
    vNormal.Normalize();
    return vNormal;
}

// Flat surroundings of an interior vertex give 0; a cube corner with three right angles gives 2 pi
// - 3 pi / 2 = pi / 2. If its three triangles have area 0.5 each and dScale is 2, bArea divides
// that by 4 * 1.5 / 3 = 2. A boundary vertex gets no special treatment: on a straight flat border
// the angles sum to pi, so the deficit is pi.
double GetGaussianCurvature(const VFTriangleMesh& mesh, unsigned vID, bool bArea, double dScale)
{
    Wm4::Vector3d p;
    mesh.GetVertex(vID, p);
    double dAngleSum = 0.0;
    double dAreaSum = 0.0;
    IMesh::VtxNbrIterator itr;
    itr.vID = vID;
    mesh.BeginVtxTriangles(itr);
    for (unsigned tID = mesh.GetNextVtxTriangle(itr); tID != IMesh::InvalidID; tID = mesh.GetNextVtxTriangle(itr)) {
        // The two other corners, in corner order.
        const unsigned* pTri = mesh.GetTriangle(tID);
        unsigned nOther[2];
        int nFound = 0;
        for (int j = 0; j < 3 && nFound < 2; ++j) {
            if (pTri[j] != vID) {
                nOther[nFound++] = pTri[j];
            }
        }
        if (nFound < 2) {
            continue;
        }
        Wm4::Vector3d e, f;
        mesh.GetVertex(nOther[0], e);
        mesh.GetVertex(nOther[1], f);
        if (bArea) {
            dAreaSum += xgm::TriangleArea<double>(p, e, f);
        }
        Wm4::Vector3d a = e - p;
        Wm4::Vector3d b = f - p;
        a.Normalize();
        b.Normalize();
        // Rounding can push the dot product of two unit vectors just past 1, where acos returns a
        // value that is not a number and would spoil the whole sum.
        dAngleSum += std::acos(xgm::Clamp<double>(a.Dot(b), -1.0, 1.0));
    }
    const double dDeficit = TwoPi - dAngleSum;
    if (!bArea) {
        return dDeficit;
    }
    return dDeficit / (dScale * dScale * dAreaSum / 3.0);
}

void GetCotangentWeights(const VFTriangleMesh& mesh, unsigned vID, const std::vector<unsigned>& vNeighbours,
                         std::vector<float>& vWeights, bool bNormalise)
{
    Wm4::Vector3d p;
    mesh.GetVertex(vID, p);
    vWeights.resize(vNeighbours.size());
    double dSum = 0.0;
    for (size_t i = 0; i < vNeighbours.size(); ++i) {
        const unsigned uID = vNeighbours[i];
        double dTotal = 0.0;
        const unsigned eID = (uID != vID) ? mesh.FindEdge(vID, uID) : IMesh::InvalidID;
        if (eID != IMesh::InvalidID) {
            Wm4::Vector3d q;
            mesh.GetVertex(uID, q);
            unsigned nOpposing[2];
            mesh.GetEdgeOpposingVertices(eID, nOpposing);
            for (unsigned oID : nOpposing) {
                if (oID == IMesh::InvalidID) {
                    continue;
                }
                Wm4::Vector3d r;
                mesh.GetVertex(oID, r);
                const Wm4::Vector3d a = p - r;
                const Wm4::Vector3d b = q - r;
                const double dDot = a.Dot(b);
                // This is dot / |a x b|, with |a x b|^2 = |a|^2 |b|^2 - dot^2. For a = (1, 0, 0)
                // and b = (1, 1, 0) it gives 1 / sqrt(1 * 2 - 1) = 1, the cotangent of 45 degrees.
                // Collinear a and b make the root zero, or rounding makes its argument negative;
                // the finite test below drops both results.
                const double dCot = dDot / std::sqrt(a.SquaredLength() * b.SquaredLength() - dDot * dDot);
                if (std::isfinite(dCot)) {
                    dTotal += dCot;
                }
            }
        }
        vWeights[i] = static_cast<float>(dTotal * 0.5);
        dSum += dTotal * 0.5;
    }
    if (bNormalise) {
        const float fSum = static_cast<float>(dSum);
        for (float& w : vWeights) {
            w /= fSum;
        }
    }
}

}  // namespace MeshUtils
