/*
 * Computes per-vertex quantities from a vertex's direct neighbours: mean curvature and mixed area,
 * neighbour weights, plain and weighted centroids, and averaged normals. The curvature and area
 * functions share two sums gathered triangle by triangle in AccumulateCurvatureTerms. Except for
 * the group boundary one, the centroids combine an averaging helper with a functor that supplies
 * positions, so the same loop serves a mesh as stored or a MeshDisplacement over it; connectivity
 * and weights still come from the mesh. Only SetNormalsToNeighbourAverage writes to the mesh. The
 * result for "nothing to average" differs between functions, so compare fallbacks before
 * exchanging one for another.
 */
#include "mesh_processing/MeshUtilsWeights.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

constexpr double HalfPi = 1.57079632679489661923;

// Stands for "no mean" in both one-ring centroids and in the displaced boundary centroid. The mesh
// boundary and group boundary centroids return the vertex's own position instead.
const Wm4::Vector3f FltMaxVector(FLT_MAX, FLT_MAX, FLT_MAX);

// Cotangent of the angle between two directions, from their normalised forms.
double Cotangent(Wm4::Vector3d a, Wm4::Vector3d b)
{
    a.Normalize();
    b.Normalize();
    const double dDot = a.Dot(b);
    // Cosine over sine, the sine taken from sin² = |a|²|b|² - dot². At 60 degrees: 0.5 / sqrt(1 -
    // 0.25) = 0.577.
    return dDot / std::sqrt(a.SquaredLength() * b.SquaredLength() - dDot * dDot);
}

// The Laplacian sum K and the mixed area A of a vertex, from its triangles.
void AccumulateCurvatureTerms(const VFTriangleMesh& mesh, unsigned vID, Wm4::Vector3d& K, double& A)
{
    K = Wm4::Vector3d(0.0, 0.0, 0.0);
    A = 0.0;
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vID, vTris, false);
    Wm4::Vector3d p;
    mesh.GetVertex(vID, p);
    for (unsigned tID : vTris) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        int j = 0;
        while (j < 3 && pTri[j] != vID) {
            ++j;
        }
        lgASSERT(j < 3);
        if (j == 3) {
            continue;  // a damaged mesh: the triangle does not use the vertex
        }
        // pl and pm follow p in the triangle's own winding: with the vertex at corner 2, pl is
        // corner 0 and pm is corner 1.
        Wm4::Vector3d pl, pm;
        mesh.GetVertex(pTri[(j + 1) % 3], pl);
        mesh.GetVertex(pTri[(j + 2) % 3], pm);

        const double dCotL = Cotangent(p - pl, pm - pl);
        const double dCotM = Cotangent(pl - pm, p - pm);

        const double dSqPM = (p - pm).SquaredLength();
        const double dSqPL = (p - pl).SquaredLength();
        const double dSqLM = (pl - pm).SquaredLength();
        // A triangle is obtuse when one squared side exceeds the sum of the other two. The test is
        // strict, so an exact right angle goes to the cotangent formula.
        const bool bObtuse = dSqPM > dSqPL + dSqLM || dSqPL > dSqPM + dSqLM || dSqLM > dSqPM + dSqPL;
        if (!bObtuse) {
            // The part of the triangle nearest to p. For p = (0,0), pl = (1,0), pm = (0,1) both
            // cotangents are 1 and both squared sides are 1, giving 2 / 8 = 0.25, half of the area
            // 0.5.
            A += (dSqPM * dCotL + dSqPL * dCotM) / 8.0;
        } else {
            Wm4::Vector3d a = pm - p;
            Wm4::Vector3d b = pl - p;
            a.Normalize();
            b.Normalize();
            // Rounding can push the dot product of two unit vectors just past 1, where acos would
            // give NaN.
            const double dAngle = std::acos(xgm::Clamp<double>(a.Dot(b), -1.0, 1.0));
            const double dArea = std::fabs(xgm::TriangleArea<double>(p, pl, pm));
            // In an obtuse triangle the nearest-point region would reach outside it, so p gets a
            // fixed share: half the area when the wide angle is at p, a quarter when it is at
            // another corner.
            A += dArea * (dAngle > HalfPi ? 0.5 : 0.25);
        }
        // Each edge is weighted by the cotangent of the angle facing it: p-pm faces pl, p-pl faces
        // pm. An interior edge thus collects two cotangents, one from each of its triangles.
        K += (p - pm) * dCotL + (p - pl) * dCotM;
    }
}

// Walks the other ends of a vertex's edges, in edge-list order.
template <class Visit>
void ForEachNeighbour(const VFTriangleMesh& mesh, unsigned vID, Visit visit)
{
    // The vertex id has to be in the iterator before BeginVtxEdges; InvalidID ends the walk.
    IMesh::VtxNbrIterator itr;
    itr.vID = vID;
    mesh.BeginVtxEdges(itr);
    for (unsigned nID = mesh.GetNextVtxNeighbour(itr); nID != IMesh::InvalidID; nID = mesh.GetNextVtxNeighbour(itr)) {
        visit(nID);
    }
}

// Mean position of the neighbours that pass the filter, positions read by
// position(id). False when none passes.
template <class Filter, class Position>
bool FilteredNeighbourMean(const VFTriangleMesh& mesh, unsigned vID, Filter accept, Position position,
                           Wm4::Vector3f& vMean)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    unsigned nCount = 0;
    ForEachNeighbour(mesh, vID, [&](unsigned nID) {
        if (accept(nID)) {
            vSum += position(nID);
            ++nCount;
        }
    });
    if (nCount == 0) {
        // vMean is left unset here, so callers must test the result before reading it.
        return false;
    }
    vMean = vSum / static_cast<float>(nCount);
    return true;
}

// Holds a reference only, as do the two functors below, so it must not outlive the call it is
// built for.
struct MeshPosition
{
    const VFTriangleMesh& mesh;
    Wm4::Vector3f operator()(unsigned vID) const { return mesh.GetVertexRef(vID); }
};

struct DisplacedPosition
{
    const xgm::MeshDisplacement& displace;
    Wm4::Vector3f operator()(unsigned vID) const
    {
        Wm4::Vector3f p;
        displace.GetVertex(vID, p);
        return p;
    }
};

// Sum of w_i position(p_i) over vID's one ring, with the normalised weights
// that computeWeights gives the ring.
template <class WeightFn, class Position>
Wm4::Vector3f WeightedRingSum(const VFTriangleMesh& mesh, unsigned vID, WeightFn computeWeights, Position position)
{
    std::vector<unsigned> vRing;
    mesh.GetVertexOneRing(vID, vRing, false);
    std::vector<float> vWeights;
    computeWeights(mesh, vID, vRing, vWeights, true);
    // An empty ring leaves this at the zero vector, which a caller cannot tell from a real
    // centroid at the origin.
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < vRing.size(); ++i) {
        vSum += position(vRing[i]) * vWeights[i];
    }
    return vSum;
}

bool AcceptAll(unsigned)
{
    return true;
}

// Boundary neighbours: on the boundary, or with bFlagTest carrying vertex flag bit 1.
struct BoundaryNeighbourTest
{
    const VFTriangleMesh& mesh;
    bool bFlagTest;
    bool operator()(unsigned nID) const { return bFlagTest ? mesh.IsVertexFlagSet(nID, 1) : mesh.IsBoundaryVertex(nID); }
};

}  // namespace

namespace MeshUtils {

// Half the length of K / (2 A dScale), so doubling dScale halves the result.
double GetMeanCurvature(const VFTriangleMesh& mesh, unsigned vID, bool bSigned, double dScale)
{
    Wm4::Vector3d K;
    double A = 0.0;
    AccumulateCurvatureTerms(mesh, vID, K, A);
    // Vector3::operator/ gives the DBL_MAX vector for a zero divisor.
    K = K / (2.0 * A * dScale);
    double dSign = 1.0;
    if (bSigned) {
        Wm4::Vector3f vNormal;
        mesh.GetNormal(vID, vNormal);
        const Wm4::Vector3d n(vNormal.X(), vNormal.Y(), vNormal.Z());
        // K adds up vectors running from the neighbours towards the vertex, so a bump along the
        // normal comes out positive and a dent negative. A dot product of exactly zero takes the
        // minus sign.
        dSign = (n.Dot(K) > 0.0) ? 1.0 : -1.0;
    }
    return 0.5 * K.Length() * dSign;
}

// Returns K / 2A without the final halving, so its length is twice the unsigned GetMeanCurvature
// at scale 1. It is not a unit vector, and a vertex with zero area gives infinity in all three
// components.
Wm4::Vector3f GetMeanCurvatureNormal(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3d K;
    double A = 0.0;
    AccumulateCurvatureTerms(mesh, vID, K, A);
    const double dTwoA = 2.0 * A;
    if (dTwoA == 0.0) {
        const float fInf = std::numeric_limits<float>::infinity();
        return Wm4::Vector3f(fInf, fInf, fInf);
    }
    return Wm4::Vector3f(static_cast<float>(K.X() / dTwoA), static_cast<float>(K.Y() / dTwoA),
                         static_cast<float>(K.Z() / dTwoA));
}

double GetMixedVoronoiArea(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3d K;
    double A = 0.0;
    AccumulateCurvatureTerms(mesh, vID, K, A);
    return A;
}

// The weight of a neighbour is the sum of tan(angle / 2) over the triangles on its edge, divided
// by the edge length; the angles are those at vID. Neighbours that are too close or share no edge
// with vID keep weight 0, so the output stays parallel to vNeighbours.
void GetMeanValueWeights(const VFTriangleMesh& mesh, unsigned vID, const std::vector<unsigned>& vNeighbours,
                         std::vector<float>& vWeights, bool bNormalise)
{
    const size_t n = vNeighbours.size();
    vWeights.resize(n);
    Wm4::Vector3d p;
    mesh.GetVertex(vID, p);
    for (size_t i = 0; i < n; ++i) {
        vWeights[i] = 0.0f;
        const unsigned uID = vNeighbours[i];
        Wm4::Vector3d pi;
        mesh.GetVertex(uID, pi);
        const Wm4::Vector3d d = pi - p;
        const double h = d.Length();
        // The negated comparison is also true for a NaN length, which the first test lets through.
        if (h < 1e-5 || !(h > 1e-12)) {
            continue;
        }
        const unsigned eID = (uID != vID) ? mesh.FindEdge(vID, uID) : IMesh::InvalidID;
        if (eID == IMesh::InvalidID) {
            continue;
        }
        const Wm4::Vector3d dUnit = d / h;
        unsigned nOpposing[2];
        mesh.GetEdgeOpposingVertices(eID, nOpposing);
        double dSum = 0.0;
        for (unsigned oID : nOpposing) {
            // A boundary edge has a triangle on one side only and so gets a single term.
            if (oID == IMesh::InvalidID) {
                continue;
            }
            Wm4::Vector3d r;
            mesh.GetVertex(oID, r);
            r -= p;
            r.Normalize();
            const double c = xgm::Clamp<double>(dUnit.Dot(r), -1.0, 1.0);
            // Uses tan(a/2) = sin a / (1 + cos a). At 60 degrees: 0.866 / 1.5 = 0.577; two such
            // sides on an edge of length 2 give a weight of 1.155 / 2 = 0.577.
            const double t = dUnit.Cross(r).Length() / (c + 1.0);
            // Near 180 degrees the divisor reaches zero; the term is dropped so that it cannot
            // spoil the whole sum.
            if (std::isfinite(t)) {
                dSum += t;
            }
        }
        vWeights[i] = static_cast<float>(dSum / h);
    }

    double dWeightSum = 0.0;
    for (float w : vWeights) {
        dWeightSum += w;
    }
    // The limit is absolute while weights shrink as edges grow: a regular ring of six with edges
    // of 100000 sums to about 0.00007 and gets uniform weights. For an empty list the loop below
    // writes nothing.
    if (n == 0 || dWeightSum < 1e-4) {
        const float fUniform = bNormalise ? 1.0f / static_cast<float>(n) : 1.0f;
        for (float& w : vWeights) {
            w = fUniform;
        }
    } else if (bNormalise) {
        const float fSum = static_cast<float>(dWeightSum);
        for (float& w : vWeights) {
            w /= fSum;
        }
    }
}

// Takes the same parameters as GetMeanValueWeights, the unused ones included, so either can be
// passed to WeightedRingSum.
void GetUniformWeights(const VFTriangleMesh& /*mesh*/, unsigned /*vID*/, const std::vector<unsigned>& vNeighbours,
                       std::vector<float>& vWeights, bool bNormalise)
{
    vWeights.assign(vNeighbours.size(), 1.0f);
    if (bNormalise) {
        const float fSum = static_cast<float>(vNeighbours.size());
        for (float& w : vWeights) {
            w /= fSum;
        }
    }
}

// With weights that sum to 1 this is the weighted centroid minus the vertex, the step that would
// move the vertex onto it. Surplus entries in the longer list are ignored.
Wm4::Vector3f GetWeightedLaplacian(const VFTriangleMesh& mesh, unsigned vID, const std::vector<unsigned>& vNeighbours,
                                   const std::vector<float>& vWeights)
{
    const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    const size_t n = std::min(vNeighbours.size(), vWeights.size());
    for (size_t i = 0; i < n; ++i) {
        vSum += (mesh.GetVertexRef(vNeighbours[i]) - p) * vWeights[i];
    }
    return vSum;
}

Wm4::Vector3f GetOneRingCentroid(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f vMean;
    if (!FilteredNeighbourMean(mesh, vID, AcceptAll, MeshPosition{mesh}, vMean)) {
        return FltMaxVector;
    }
    return vMean;
}

Wm4::Vector3f GetOneRingCentroid(const xgm::MeshDisplacement& displace, unsigned vID)
{
    const VFTriangleMesh* pMesh = displace.GetMesh();
    Wm4::Vector3f vMean;
    if (pMesh == nullptr || !FilteredNeighbourMean(*pMesh, vID, AcceptAll, DisplacedPosition{displace}, vMean)) {
        return FltMaxVector;
    }
    return vMean;
}

Wm4::Vector3f GetCotangentCentroid(const VFTriangleMesh& mesh, unsigned vID)
{
    return WeightedRingSum(mesh, vID, GetCotangentWeights, MeshPosition{mesh});
}

Wm4::Vector3f GetMeanValueCentroid(const VFTriangleMesh& mesh, unsigned vID)
{
    return WeightedRingSum(mesh, vID, GetMeanValueWeights, MeshPosition{mesh});
}

Wm4::Vector3f GetMeanValueCentroid(const xgm::MeshDisplacement& displace, unsigned vID)
{
    const VFTriangleMesh* pMesh = displace.GetMesh();
    if (pMesh == nullptr) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    // Weights are measured on the undisplaced mesh and applied to displaced positions.
    return WeightedRingSum(*pMesh, vID, GetMeanValueWeights, DisplacedPosition{displace});
}

Wm4::Vector3f GetBoundaryNeighbourCentroid(const VFTriangleMesh& mesh, unsigned vID, bool bFlagTest)
{
    Wm4::Vector3f vMean;
    // The test looks at the neighbour, not the edge, so a boundary vertex reached across an
    // interior edge counts too.
    if (!FilteredNeighbourMean(mesh, vID, BoundaryNeighbourTest{mesh, bFlagTest}, MeshPosition{mesh}, vMean)) {
        return mesh.GetVertexRef(vID);
    }
    return vMean;
}

Wm4::Vector3f GetBoundaryNeighbourCentroid(const xgm::MeshDisplacement& displace, unsigned vID, bool bFlagTest)
{
    const VFTriangleMesh* pMesh = displace.GetMesh();
    Wm4::Vector3f vMean;
    if (pMesh == nullptr || !FilteredNeighbourMean(*pMesh, vID, BoundaryNeighbourTest{*pMesh, bFlagTest},
                                                   DisplacedPosition{displace}, vMean)) {
        return FltMaxVector;
    }
    return vMean;
}

// Selects by edge rather than by neighbour: only vertices joined to vID by a group boundary edge
// enter the mean, hence the walk over edge ids.
Wm4::Vector3f GetGroupBoundaryNeighbourCentroid(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    unsigned nCount = 0;
    IMesh::VtxNbrIterator itr;
    itr.vID = vID;
    mesh.BeginVtxEdges(itr);
    for (unsigned eID = mesh.GetNextVtxEdge(itr); eID != IMesh::InvalidID; eID = mesh.GetNextVtxEdge(itr)) {
        if (!mesh.IsGroupBoundaryEdge(eID)) {
            continue;
        }
        unsigned nV[2];
        mesh.GetEdgeV(eID, nV);
        vSum += mesh.GetVertexRef(nV[0] == vID ? nV[1] : nV[0]);
        ++nCount;
    }
    if (nCount == 0) {
        return mesh.GetVertexRef(vID);
    }
    return vSum / static_cast<float>(nCount);
}

Wm4::Vector3f GetAverageNeighbourNormal(const VFTriangleMesh& mesh, unsigned vID)
{
    Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
    ForEachNeighbour(mesh, vID, [&](unsigned nID) {
        Wm4::Vector3f vNormal;
        mesh.GetNormal(nID, vNormal);
        vSum += vNormal;
    });
    // Normalising makes a division by the neighbour count unnecessary.
    vSum.Normalize();
    return vSum;
}

// fAlpha 1 keeps the vertex's own normal, 0 takes the neighbours' average. The blend is not
// normalised again: two perpendicular unit normals at 0.5 give a length of about 0.707.
Wm4::Vector3f GetBlendedNormal(const VFTriangleMesh& mesh, unsigned vID, float fAlpha)
{
    Wm4::Vector3f vNormal;
    mesh.GetNormal(vID, vNormal);
    return vNormal * fAlpha + GetAverageNeighbourNormal(mesh, vID) * (1.0f - fAlpha);
}

void SetNormalsToNeighbourAverage(VFTriangleMesh& mesh)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // Written in place, so vertices visited later average normals that are already replaced,
        // and the result depends on the visiting order.
        mesh.SetNormal(*it, GetAverageNeighbourNormal(mesh, *it));
    }
}

}  // namespace MeshUtils
