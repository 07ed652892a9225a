/*
 * Measures lengths, areas, bounds and solid properties of a VFTriangleMesh without changing it.
 * Most edge statistics feed a LengthStats, which tracks the extremes and a weighted sum, and then
 * divide by a count kept by the caller. The set and vector overloads share one template per task,
 * so they differ only in visiting order and in how often a repeated id counts. Bounds start from
 * an empty box, or from the first point found where the caller's box must survive an empty result.
 * Mass properties are gathered as ten running integrals over the triangles and turned into volume,
 * centre and inertia at the end.
 */
#include "mesh_processing/MeshUtilsMeasures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/BitSet.h"
#include "geometry/VectorUtil.h"
#include "geometry/XForm3.h"
#include "mesh/detail/PointBounds.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsPalette.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Distance between two single-precision points, taken in double and rounded.
float Distance(const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    const Wm4::Vector3d d(static_cast<double>(a.X()) - b.X(), static_cast<double>(a.Y()) - b.Y(),
                          static_cast<double>(a.Z()) - b.Z());
    return static_cast<float>(d.Length());
}

// Differences and squares are taken in double, so squaring large float coordinates cannot overflow
// before the root is taken.
float Distance(const Wm4::Vector2f& a, const Wm4::Vector2f& b)
{
    const double dx = static_cast<double>(a.X()) - b.X();
    const double dy = static_cast<double>(a.Y()) - b.Y();
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float EdgeLength(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    return Distance(mesh.GetVertexRef(a), mesh.GetVertexRef(b));
}

// Running minimum, maximum and double sum of a population of lengths.
struct LengthStats
{
    // The start value is also what Report returns as maximum when nothing was added.
    explicit LengthStats(float fMaxStart) : fMin(FLT_MAX), fMax(fMaxStart) {}

    // The weight affects only the sum; the minimum and maximum see the plain length.
    void Add(float fLength, double dWeight)
    {
        fMin = std::min(fMin, fLength);
        fMax = std::max(fMax, fLength);
        dSum += fLength * dWeight;
    }
    // The divisor is passed in because it need not equal the number of Add calls: the triangle
    // form adds three lengths per triangle but counts one.
    void Report(double dCount, float& fOutMin, float& fOutMax, float& fOutAverage) const
    {
        fOutMin = fMin;
        fOutMax = fMax;
        fOutAverage = static_cast<float>(dSum / dCount);
    }

    float fMin;
    float fMax;
    double dSum = 0.0;
};

// Each edge adds a third of its length and each triangle counts once, so a triangle with sides 3,
// 4 and 5 gives a sum of 4 and an average of 4. A triangle listed twice in a vector is measured
// twice, which shifts the average towards it.
template <class IdRange>
void ListedTriangleEdgeStats(const VFTriangleMesh& mesh, const IdRange& triangles, float& fMin, float& fMax,
                             float& fAverage)
{
    LengthStats stats(0.0f);
    double dCount = 0.0;
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            stats.Add(EdgeLength(mesh, pTri[j], pTri[(j + 1) % 3]), 1.0 / 3.0);
        }
        dCount += 1.0;
    }
    stats.Report(dCount, fMin, fMax, fAverage);
}

// Edges between consecutive vertices of a loop or path (nPairs pairs).
void VertexSequenceEdgeStats(const VFTriangleMesh& mesh, const std::vector<unsigned>& vIDs, size_t nPairs,
                             float& fMin, float& fMax, float& fAverage)
{
    LengthStats stats(0.0f);
    double dCount = 0.0;
    const size_t n = vIDs.size();
    for (size_t i = 0; i < nPairs; ++i) {
        const unsigned a = vIDs[i];
        // The modulo matters only for the last pair of a loop, which joins the last vertex to the
        // first. With an empty list nPairs must be 0, so that n = 0 is never used as a divisor.
        const unsigned b = vIDs[(i + 1) % n];
        // The cheap tests come first, so FindEdge is asked only about two different live vertices.
        // A loop of one vertex pairs it with itself and is dropped here. A loop of two vertices
        // passes twice, once in each direction, which leaves the average unchanged.
        if (a == b || !mesh.IsVertex(a) || !mesh.IsVertex(b) || mesh.FindEdge(a, b) == IMesh::InvalidID) {
            continue;
        }
        stats.Add(EdgeLength(mesh, a, b), 1.0);
        dCount += 1.0;
    }
    stats.Report(dCount, fMin, fMax, fAverage);
}

// Area of the 2-D triangle p0, p1, p2 from its edge vectors a = p2 - p0 and
// b = p1 - p0. Rounding can make the squared term slightly negative for a
// collinear triangle; that counts as area 0 rather than a non-number.
double UVTriangleArea(const Wm4::Vector2f& p0, const Wm4::Vector2f& p1, const Wm4::Vector2f& p2)
{
    const double ax = static_cast<double>(p2.X()) - p0.X(), ay = static_cast<double>(p2.Y()) - p0.Y();
    const double bx = static_cast<double>(p1.X()) - p0.X(), by = static_cast<double>(p1.Y()) - p0.Y();
    const double dDot = ax * bx + ay * by;
    // This is |a|^2 |b|^2 - (a.b)^2, the square of the cross product. For (0, 0), (2, 0), (1, 3)
    // it is 10 * 4 - 2 * 2 = 36, giving an area of 0.5 * 6 = 3. The result has no sign, so
    // mirrored UV triangles add to a total instead of cancelling.
    const double dSquared = (ax * ax + ay * ay) * (bx * bx + by * by) - dDot * dDot;
    return dSquared > 0.0 ? 0.5 * std::sqrt(dSquared) : 0.0;
}

template <class IdRange>
void ListedTrianglesBounds(const VFTriangleMesh& mesh, const IdRange& triangles, Wm4::AxisAlignedBox3f& box)
{
    // If no listed triangle is live the box stays in this empty state, with its minima above its
    // maxima; callers should expect that before using its extents.
    xgm::detail::SetEmpty<3>(box);
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            xgm::detail::Grow<3>(box, mesh.GetVertexRef(pTri[j]));
        }
    }
}

// Works on the vertices alone, so a vertex does not need a triangle to count. Repeated ids do not
// change the box.
template <class IdRange>
void ListedVerticesBounds(const VFTriangleMesh& mesh, const IdRange& vertices, Wm4::AxisAlignedBox3f& box)
{
    xgm::detail::SetEmpty<3>(box);
    for (unsigned vID : vertices) {
        if (mesh.IsVertex(vID)) {
            xgm::detail::Grow<3>(box, mesh.GetVertexRef(vID));
        }
    }
}

}  // namespace

namespace MeshUtils {

void GetEdgeLengthStatistics(const VFTriangleMesh& mesh, float& fMin, float& fMax, float& fAverage)
{
    // This form keeps its running values in float throughout.
    fMin = FLT_MAX;
    fMax = FLT_MIN;
    // The sum and the division by 3 are rounded to float at each step, so the average can differ
    // in its last digits from the list form given every triangle.
    float fSum = 0.0f;
    unsigned nCount = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            const float fLength = EdgeLength(mesh, pTri[j], pTri[(j + 1) % 3]);
            fMin = std::min(fMin, fLength);
            fMax = std::max(fMax, fLength);
            fSum += fLength / 3.0f;
        }
        ++nCount;
    }
    fAverage = fSum / static_cast<float>(nCount);
}

void GetEdgeLengthStatistics(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles, float& fMin,
                             float& fMax, float& fAverage)
{
    ListedTriangleEdgeStats(mesh, triangles, fMin, fMax, fAverage);
}

void GetEdgeLengthStatistics(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, float& fMin,
                             float& fMax, float& fAverage)
{
    ListedTriangleEdgeStats(mesh, vTriangles, fMin, fMax, fAverage);
}

void GetEdgeLengthStatistics(const VFTriangleMesh& mesh, const xgm::BitSet& vertices, float& fMin, float& fMax,
                             float& fAverage)
{
    // The size test comes before Get, since the mesh may hold vertex ids beyond the end of the bit
    // set.
    auto InSet = [&vertices](unsigned vID) { return vID < vertices.size() && vertices.Get(vID); };
    LengthStats stats(0.0f);
    double dCount = 0.0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned nV[2];
        mesh.GetEdgeV(*it, nV);
        // An edge with just one end in the set is left out, so the edges leading out of a selected
        // region do not count.
        if (InSet(nV[0]) && InSet(nV[1])) {
            stats.Add(EdgeLength(mesh, nV[0], nV[1]), 1.0);
            dCount += 1.0;
        }
    }
    stats.Report(dCount, fMin, fMax, fAverage);
}

// Walks edges rather than triangles, so no weighting is needed. A closed mesh has nothing to
// measure, and the average is then not a number.
void GetBoundaryEdgeLengthStatistics(const VFTriangleMesh& mesh, float& fMin, float& fMax, float& fAverage)
{
    LengthStats stats(0.0f);
    double dCount = 0.0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (!mesh.IsBoundaryEdge(*it)) {
            continue;
        }
        unsigned nV[2];
        mesh.GetEdgeV(*it, nV);
        stats.Add(EdgeLength(mesh, nV[0], nV[1]), 1.0);
        dCount += 1.0;
    }
    stats.Report(dCount, fMin, fMax, fAverage);
}

void GetLoopEdgeLengthStatistics(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, float& fMin,
                                 float& fMax, float& fAverage)
{
    // As many pairs as vertices, the last one being the closing edge.
    VertexSequenceEdgeStats(mesh, vLoop, vLoop.size(), fMin, fMax, fAverage);
}

void GetPathEdgeLengthStatistics(const VFTriangleMesh& mesh, const std::vector<unsigned>& vPath, float& fMin,
                                 float& fMax, float& fAverage)
{
    // The empty case is handled apart because size() - 1 would wrap to a huge unsigned count. A
    // path of one vertex gives no pairs.
    VertexSequenceEdgeStats(mesh, vPath, vPath.empty() ? 0 : vPath.size() - 1, fMin, fMax, fAverage);
}

// Measures straight distances between the listed vertices, whether or not a mesh edge joins them.
// The ids are not tested here, so each must be a live vertex. Two vertices count out and back: at
// distance 3 the length is 6.
float GetLoopLength(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    const size_t n = vLoop.size();
    if (n < 2) {
        return 0.0f;
    }
    float fLength = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        fLength += EdgeLength(mesh, vLoop[i], vLoop[(i + 1) % n]);
    }
    return fLength;
}

float GetUVLoopLength(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, unsigned nUVSet)
{
    if (!mesh.HasUVSet(nUVSet)) {
        // A sum of distances cannot be negative, so -1 is distinct from any measured length.
        return -1.0f;
    }
    const size_t n = vLoop.size();
    std::vector<Wm4::Vector2f> vUVs(n);
    // The UVs are fetched before the length of the loop is considered, so a single vertex without
    // a UV gives -1 and not 0. An empty loop in an existing set gives 0.
    for (size_t i = 0; i < n; ++i) {
        if (!mesh.GetUV(vLoop[i], nUVSet, vUVs[i])) {
            return -1.0f;
        }
    }
    if (n < 2) {
        return 0.0f;
    }
    float fLength = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        fLength += Distance(vUVs[i], vUVs[(i + 1) % n]);
    }
    return fLength;
}

// Corners are read as doubles and areas summed in double, which keeps many small triangles from
// being lost against a large running total.
double ComputeArea(const VFTriangleMesh& mesh)
{
    double dArea = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(*it, v);
        dArea += xgm::TriangleArea<double>(v[0], v[1], v[2]);
    }
    return dArea;
}

// A triangle listed twice adds its area twice.
double ComputeArea(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    double dArea = 0.0;
    for (unsigned tID : vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(tID, v);
        dArea += xgm::TriangleArea<double>(v[0], v[1], v[2]);
    }
    return dArea;
}

// Reads the auxiliary pair of each corner without asking whether it was set, so the caller has to
// fill those pairs for the whole mesh beforehand.
double ComputeUVArea(const VFTriangleMesh& mesh)
{
    double dArea = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        dArea += UVTriangleArea(mesh.GetVertexAux(pTri[0]), mesh.GetVertexAux(pTri[1]), mesh.GetVertexAux(pTri[2]));
    }
    return dArea;
}

double ComputeUVArea(const VFTriangleMesh& mesh, unsigned nUVSet)
{
    if (!mesh.HasUVSet(nUVSet)) {
        return 0.0;
    }
    double dArea = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector2f uv[3];
        // A triangle lacking a UV at one of its corners adds nothing, so the total covers only the
        // fully mapped part of the mesh.
        if (mesh.GetTriUVs(*it, nUVSet, uv)) {
            dArea += UVTriangleArea(uv[0], uv[1], uv[2]);
        }
    }
    return dArea;
}

void GetTrianglesBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                        Wm4::AxisAlignedBox3f& box)
{
    ListedTrianglesBounds(mesh, vTriangles, box);
}

void GetTrianglesBounds(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles, Wm4::AxisAlignedBox3f& box)
{
    ListedTrianglesBounds(mesh, triangles, box);
}

void GetVerticesBounds(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, Wm4::AxisAlignedBox3f& box)
{
    ListedVerticesBounds(mesh, vVertices, box);
}

void GetVerticesBounds(const VFTriangleMesh& mesh, const std::set<unsigned>& vertices, Wm4::AxisAlignedBox3f& box)
{
    ListedVerticesBounds(mesh, vertices, box);
}

void GetTransformedBounds(const VFTriangleMesh& mesh, const xgm::XForm3<float>& transform,
                          Wm4::AxisAlignedBox3f& box)
{
    xgm::detail::SetEmpty<3>(box);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        // Each vertex is mapped before the box grows. Mapping the corners of an untransformed box
        // instead could give a larger box once the transform rotates.
        xgm::detail::Grow<3>(box, transform.TransformPoint(mesh.GetVertexRef(*it)));
    }
}

void GetBoundaryBounds(const VFTriangleMesh& mesh, Wm4::AxisAlignedBox3f& box)
{
    // The box is replaced at the first boundary vertex and grown after that, so its previous
    // contents do not mix into the result. To tell that nothing was found, a caller has to preset
    // the box to a recognisable value.
    bool bFirst = true;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (!mesh.IsBoundaryVertex(*it)) {
            continue;
        }
        const Wm4::Vector3f& p = mesh.GetVertexRef(*it);
        if (bFirst) {
            box = Wm4::AxisAlignedBox3f(p.X(), p.X(), p.Y(), p.Y(), p.Z(), p.Z());
            bFirst = false;
        } else {
            xgm::detail::Grow<3>(box, p);
        }
    }
}

void GetBoundaryUVBounds(const VFTriangleMesh& mesh, unsigned nUVSet, Wm4::AxisAlignedBox2f& box)
{
    if (!mesh.HasUVSet(nUVSet)) {
        return;
    }
    bool bFirst = true;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector2f uv;
        // A boundary vertex without a UV is passed over and does not use up the first-point step,
        // so the box starts at the first UV that exists.
        if (!mesh.IsBoundaryVertex(*it) || !mesh.GetUV(*it, nUVSet, uv)) {
            continue;
        }
        if (bFirst) {
            box = Wm4::AxisAlignedBox2f(uv.X(), uv.X(), uv.Y(), uv.Y());
            bFirst = false;
        } else {
            xgm::detail::Grow<2>(box, uv);
        }
    }
}

// Stops at the first boundary edge; only a closed mesh costs a walk over all its edges.
bool IsClosed(const VFTriangleMesh& mesh)
{
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            return false;
        }
    }
    return true;
}

void ComputeMassProperties(const VFTriangleMesh& mesh, const xgm::XForm3<double>& transform, double& dVolume,
                           Wm4::Vector3d& vCenter, Wm4::Matrix3d& mInertia)
{
    // Integrals of 1, x, y, z, x^2, y^2, z^2, xy, yz, zx over the solid, from
    // the divergence theorem applied to each surface triangle.
    double I[10] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // The sums describe a solid only when the surface is closed; with a hole, the missing
    // triangles' share is simply absent from each integral.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        for (Wm4::Vector3d& v : p) {
            // Mapped before the edge vectors are formed, so scaling in the transform shows in the
            // volume, and a mirroring one flips its sign.
            v = transform.TransformPoint(v);
        }
        // Deliberately not normalised: its length is twice the triangle's area, so it carries both
        // the direction and the area weight that the surface integrals need.
        const Wm4::Vector3d d = (p[1] - p[0]).Cross(p[2] - p[0]);

        double s1[3], s2[3], s3[3], g[3][3];
        for (int k = 0; k < 3; ++k) {
            // Treats one coordinate axis at a time, taking the three corners' values on that axis
            // and giving the polynomial terms that the sums below combine.
            MassPropertySubexpressions(p[0][k], p[1][k], p[2][k], s1[k], s2[k], s3[k], g[k][0], g[k][1], g[k][2]);
        }
        // The volume uses the x direction alone, since for a closed surface any single axis gives
        // the same value. The other integrals each use the component of d that belongs to the
        // variable being integrated.
        I[0] += d[0] * s1[0];
        I[1] += d[0] * s2[0];
        I[2] += d[1] * s2[1];
        I[3] += d[2] * s2[2];
        I[4] += d[0] * s3[0];
        I[5] += d[1] * s3[1];
        I[6] += d[2] * s3[2];
        I[7] += d[0] * (p[0][1] * g[0][0] + p[1][1] * g[0][1] + p[2][1] * g[0][2]);
        I[8] += d[1] * (p[0][2] * g[1][0] + p[1][2] * g[1][1] + p[2][2] * g[1][2]);
        I[9] += d[2] * (p[0][0] * g[2][0] + p[1][0] * g[2][1] + p[2][0] * g[2][2]);
    }
    // The constant factors are applied once after the loop. For the tetrahedron with corners at
    // the origin and at 1 on each axis, only the slanted face contributes to I[0], with d[0] = 1
    // and an x sum of 1, so the volume is 1/6.
    I[0] *= 1.0 / 6.0;
    for (int k = 1; k <= 3; ++k) {
        I[k] *= 1.0 / 24.0;
    }
    for (int k = 4; k <= 6; ++k) {
        I[k] *= 1.0 / 60.0;
    }
    for (int k = 7; k <= 9; ++k) {
        I[k] *= 1.0 / 120.0;
    }

    const double V = I[0];
    dVolume = V;
    // First moments divided by the volume. For an inward-wound mesh both are negated, so the
    // centre is unchanged while volume and inertia come out negative.
    const Wm4::Vector3d c(I[1] / V, I[2] / V, I[3] / V);
    vCenter = c;
    // The parallel-axis theorem moves the moments from the origin to the centre of mass, with
    // density 1 so that mass equals volume. For the unit cube from 0 to 1, I[5] = I[6] = 1/3 and c
    // = 1/2, so xx = 2/3 - 1/2 = 1/6.
    const double xx = I[5] + I[6] - V * (c.Y() * c.Y() + c.Z() * c.Z());
    const double yy = I[4] + I[6] - V * (c.X() * c.X() + c.Z() * c.Z());
    const double zz = I[4] + I[5] - V * (c.X() * c.X() + c.Y() * c.Y());
    // Products of inertia enter the tensor with a minus sign, after the same shift to the centre.
    // For that cube I[7] = 1/4 and V * 1/2 * 1/2 = 1/4, so xy is 0, as its symmetry demands.
    const double xy = -(I[7] - V * c.X() * c.Y());
    const double yz = -(I[8] - V * c.Y() * c.Z());
    const double xz = -(I[9] - V * c.Z() * c.X());
    mInertia = Wm4::Matrix3d(xx, xy, xz, xy, yy, yz, xz, yz, zz);
}

}  // namespace MeshUtils
