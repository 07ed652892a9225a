// The cube-walk polygonizer: closed, shared-vertex surfaces of sphere fields,
// one piece per bracketing seed, orientation, cancellation and the bounded
// record pools.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/ProgressMonitor.h"
#include "image/ImplicitPolygonizer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ImplicitFunction.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::ImplicitPolygonizer;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;

// Distance to the nearest of the spheres minus its radius; one seed on the
// +x pole of each of the first nSeeds spheres.
class SpheresField : public xgm::ImplicitFunction
{
public:
    // No check ties nSeeds to the number of spheres, and GetSeedPoints indexes the list with it,
    // so a caller must pass at most as many seeds as spheres.
    SpheresField(std::vector<std::pair<Vector3f, float>> spheres, int nSeeds)
        : xgm::ImplicitFunction(0.0f), m_vSpheres(std::move(spheres)), m_nSeeds(nSeeds)
    {
    }

    // The value is negative inside a sphere, zero on its surface and positive outside. For a
    // sphere of radius 1 the centre gives -1 and a point 2 away from the centre gives +1.
    float Value(const Vector3f& p) const override
    {
        const auto& s = Nearest(p);
        return (p - s.first).Length() - s.second;
    }
    // Gives the unit vector from the nearest sphere's centre to p. At the centre itself the length
    // is 0, so the zero vector is returned instead of dividing by it.
    Vector3f& Gradient(const Vector3f& p, Vector3f& g) const override
    {
        const auto& s = Nearest(p);
        g = p - s.first;
        const float fLength = g.Length();
        g = fLength > 0.0f ? g / fLength : Vector3f::ZERO;
        return g;
    }
    int GetSeedCount() const override { return m_nSeeds; }
    // nCount counts floats, not points. A seed is written only if three more floats fit, so a
    // capacity of 7 takes two seeds and leaves nCount at 6.
    void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const override
    {
        nCount = 0;
        for (int n = 0; n < m_nSeeds && nCount + 3 <= nCapacity; ++n) {
            const auto& s = m_vSpheres[static_cast<size_t>(n)];
            pPoints[nCount++] = s.first.X() + s.second;
            pPoints[nCount++] = s.first.Y();
            pPoints[nCount++] = s.first.Z();
        }
    }

private:
    // Picks the sphere with the smallest signed distance, so a large sphere can win over one whose
    // centre is closer. On a tie the earlier sphere stays. The list must hold at least one sphere,
    // as entry 0 is taken without a check.
    const std::pair<Vector3f, float>& Nearest(const Vector3f& p) const
    {
        size_t nBest = 0;
        for (size_t n = 1; n < m_vSpheres.size(); ++n) {
            if ((p - m_vSpheres[n].first).Length() - m_vSpheres[n].second <
                (p - m_vSpheres[nBest].first).Length() - m_vSpheres[nBest].second) {
                nBest = n;
            }
        }
        return m_vSpheres[nBest];
    }

    std::vector<std::pair<Vector3f, float>> m_vSpheres;
    int m_nSeeds;
};

// The centre is the same point as the default vCentre of PolygonizerTest::Run, which puts the
// sphere in the middle of the box. Change both together.
SpheresField UnitSphere(int nSeeds = 1)
{
    return SpheresField({{Vector3f(0.1f, -0.05f, 0.03f), 1.0f}}, nSeeds);
}

// The centres are 3 apart and the radii are 1, so there is a gap from x = -0.5 to x = 0.5 where
// the field is positive. A walk along one surface therefore has no crossing that leads to the
// other.
SpheresField TwoSpheres(int nSeeds)
{
    return SpheresField({{Vector3f(-1.5f, 0.0f, 0.0f), 1.0f}, {Vector3f(1.5f, 0.0f, 0.0f), 1.0f}}, nSeeds);
}

using EdgeCount = std::map<std::pair<unsigned, unsigned>, int>;

// Counts how many triangles use each undirected edge. On a closed surface every count is 2, and an
// edge with count 1 lies on a border.
EdgeCount CountEdges(const VFTriangleMesh& mesh)
{
    EdgeCount edges;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* v = mesh.GetTriangle(*it);
        for (int k = 0; k < 3; ++k) {
            // The smaller id comes first, so both triangles at an edge hit the same key whatever
            // their winding. Triangle (5, 2, 7) adds one to (2, 5), (2, 7) and (5, 7).
            ++edges[std::minmax(v[k], v[(k + 1) % 3])];
        }
    }
    return edges;
}

// Joins the two ends of each edge in a union-find forest and counts the distinct roots. A vertex
// without triangles counts as a piece of its own, and an empty mesh gives 0.
unsigned CountComponents(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> parent(mesh.GetMaxVertexID());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](unsigned v) {
        while (parent[v] != v) {
            // Each step also hangs v onto its grandparent, which shortens the path for later
            // lookups and leaves the root unchanged.
            v = parent[v] = parent[parent[v]];
        }
        return v;
    };
    for (const auto& e : CountEdges(mesh)) {
        parent[find(e.first.first)] = find(e.first.second);
    }
    std::set<unsigned> roots;
    // Roots are gathered from the vertices the mesh holds, not from the whole parent array, so ids
    // below the maximum that are not in use add no pieces.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        roots.insert(find(*it));
    }
    return static_cast<unsigned>(roots.size());
}

class PolygonizerTest : public ::testing::Test
{
protected:
    // A box twice the sphere's size about its centre.
    bool Run(xgm::ImplicitFunction& field, int n, bool bOrientation = true, float fHalfSide = 2.0f,
             const Vector3f& vCentre = Vector3f(0.1f, -0.05f, 0.03f), float fHalfX = 0.0f)
    {
        // An fHalfX of 0 means the same half side on x as on y and z. A positive value stretches
        // or shrinks the box along x alone.
        const float fHx = fHalfX > 0.0f ? fHalfX : fHalfSide;
        const float box[6] = {vCentre.X() - fHx, vCentre.Y() - fHalfSide, vCentre.Z() - fHalfSide,
                              vCentre.X() + fHx, vCentre.Y() + fHalfSide, vCentre.Z() + fHalfSide};
        // The fields are locals of the tests and only their address is handed over, so a run has
        // to set its own field before it uses the polygonizer again.
        m_poly.SetFunction(&field);
        m_poly.SetMesh(&m_mesh);
        EXPECT_TRUE(m_poly.Initialize(box, n));
        return m_poly.Polygonize(true, bOrientation);
    }

    // Successive runs in one test write to this same mesh. A test that compares two runs has to
    // copy the first result before it starts the second.
    VFTriangleMesh m_mesh;
    ImplicitPolygonizer m_poly;
};

TEST_F(PolygonizerTest, SphereIsClosedWithOneVertexPerSignChangingLatticeEdge)
{
    SpheresField field = UnitSphere();
    ASSERT_TRUE(Run(field, 20));
    ASSERT_GT(m_mesh.GetTriangleCount(), 100u);

    const EdgeCount edges = CountEdges(m_mesh);
    for (const auto& e : edges) {
        ASSERT_EQ(2, e.second) << "edge " << e.first.first << "-" << e.first.second;
    }
    // Euler's formula V - E + F gives 2 for a closed surface without handles, for example 6 - 12 +
    // 8 for an octahedron. The terms are signed because V - E alone is negative here.
    const long nChi = static_cast<long>(m_mesh.GetVertexCount()) - static_cast<long>(edges.size()) +
                      static_cast<long>(m_mesh.GetTriangleCount());
    EXPECT_EQ(2, nChi);
    // The Euler number does not settle this by itself: a sphere together with a separate torus
    // would also give 2 + 0 = 2.
    EXPECT_EQ(1u, CountComponents(m_mesh));

    // Lattice: cube size 4 / 20 = 0.2, corners at centre + (i - 0.5) size.
    const float fSize = 0.2f;
    // These two values restate the centre used by UnitSphere and Run and the cube size for
    // resolution 20. They must follow if either of those changes.
    const Vector3f vCentre(0.1f, -0.05f, 0.03f);
    std::set<std::tuple<int, int, int, int>> usedEdges;  // lower corner index and axis
    for (auto it = m_mesh.VerticesBegin(); it != m_mesh.VerticesEnd(); ++it) {
        const Vector3f p = m_mesh.GetVertexRef(*it);
        EXPECT_NEAR(0.0f, field.Value(p), 2e-3f) << "vertex " << *it;
        int nOnLattice = 0, nAxis = -1;
        int idx[3];
        for (int a = 0; a < 3; ++a) {
            // Inverts the corner formula, so corner i comes out as the number i. A point 0.1 above
            // the centre gives 0.1 / 0.2 + 0.5 = 1, which is corner 1.
            const float f = (p[a] - vCentre[a]) / fSize + 0.5f;
            const float fRound = std::round(f);
            // The tolerance is in cells, so 1e-3 is a length of 0.0002. A point on a lattice edge
            // is whole on two axes; on the third, the floor picks the lower end of the edge.
            if (std::fabs(f - fRound) < 1e-3f) {
                ++nOnLattice;
                idx[a] = static_cast<int>(fRound);
            } else {
                nAxis = a;
                idx[a] = static_cast<int>(std::floor(f));
            }
        }
        // With exactly two whole coordinates one axis is left over, so nAxis is set from here on.
        // A vertex right on a corner would count three and stop the test as well.
        ASSERT_EQ(2, nOnLattice) << "vertex " << *it << " is not on a lattice edge";
        Vector3f c0, c1;
        for (int a = 0; a < 3; ++a) {
            c0[a] = vCentre[a] + (static_cast<float>(idx[a]) - 0.5f) * fSize;
            c1[a] = c0[a] + (a == nAxis ? fSize : 0.0f);
        }
        // The product is negative only if the ends lie strictly on opposite sides; an end with
        // value exactly 0 would fail.
        EXPECT_LT(field.Value(c0) * field.Value(c1), 0.0f) << "vertex " << *it;
        // The insertion reports false when the key is already there, which would mean that
        // neighbouring cubes made their own copies of a vertex they should share.
        EXPECT_TRUE(usedEdges.insert(std::make_tuple(idx[0], idx[1], idx[2], nAxis)).second)
            << "two vertices on one lattice edge";
    }

    // Every sign-changing lattice edge near the sphere carries a vertex.
    unsigned nSignChanges = 0;
    // The corners run from 2.3 below the centre to 2.3 above it, well past the radius of 1, so no
    // crossing is missed. An edge is visited once, from its lower corner.
    for (int i = -11; i <= 12; ++i) {
        for (int j = -11; j <= 12; ++j) {
            for (int k = -11; k <= 12; ++k) {
                const Vector3f c(vCentre.X() + (i - 0.5f) * fSize, vCentre.Y() + (j - 0.5f) * fSize,
                                 vCentre.Z() + (k - 0.5f) * fSize);
                for (int a = 0; a < 3; ++a) {
                    Vector3f d = c;
                    d[a] += fSize;
                    nSignChanges += (field.Value(c) > 0.0f) != (field.Value(d) > 0.0f) ? 1 : 0;
                }
            }
        }
    }
    // The vertices were shown above to sit on distinct sign-changing edges, so equal counts mean
    // that no such edge was left without a vertex.
    EXPECT_EQ(nSignChanges, m_mesh.GetVertexCount());

    // Normals point down the gradient.
    for (auto it = m_mesh.VerticesBegin(); it != m_mesh.VerticesEnd(); ++it) {
        Vector3f n, g;
        m_mesh.GetNormal(*it, n);
        field.Gradient(m_mesh.GetVertexRef(*it), g);
        // The gradient has length 1 and points outwards, so for a unit normal a dot product of -1
        // means that it points straight into the sphere.
        EXPECT_NEAR(-1.0f, n.Dot(g), 1e-4f);
    }
}

TEST_F(PolygonizerTest, EachBracketingSeedGivesOneComponent)
{
    struct Case
    {
        int nSeeds;
        unsigned nComponents;
    };
    // The case without seeds comes last, when the mesh still holds the piece of the run before, so
    // it also checks that a run starts from an empty mesh.
    for (const Case& c : {Case{2, 2u}, Case{1, 1u}, Case{0, 0u}}) {
        SpheresField field = TwoSpheres(c.nSeeds);
        // The spheres span x from -2.5 to 2.5, more than the default half side of 2 would hold,
        // hence the half length of 4 along x.
        ASSERT_TRUE(Run(field, 30, true, 2.0f, Vector3f::ZERO, 4.0f));
        EXPECT_EQ(c.nComponents, CountComponents(m_mesh)) << c.nSeeds << " seeds";
        if (c.nSeeds == 0) {
            EXPECT_EQ(0u, m_mesh.GetTriangleCount());
            EXPECT_EQ(0u, m_mesh.GetVertexCount());
        }
        // Each piece is closed.
        for (const auto& e : CountEdges(m_mesh)) {
            ASSERT_EQ(2, e.second);
        }
    }
}

TEST_F(PolygonizerTest, OrientationByteReversesEveryTriangle)
{
    SpheresField field = UnitSphere();
    ASSERT_TRUE(Run(field, 12, true));
    // The copy must be taken here, because the second run writes its triangles into m_mesh.
    VFTriangleMesh first(m_mesh);
    ASSERT_TRUE(Run(field, 12, false));
    ASSERT_EQ(first.GetTriangleCount(), m_mesh.GetTriangleCount());
    ASSERT_GT(first.GetTriangleCount(), 0u);
    for (auto it = first.TrianglesBegin(); it != first.TrianglesEnd(); ++it) {
        const unsigned* a = first.GetTriangle(*it);
        // Looks up the same triangle id in both meshes, which relies on the two runs making their
        // triangles in the same order.
        const unsigned* b = m_mesh.GetTriangle(*it);
        EXPECT_EQ(a[0], b[0]);
        // The first corner stays and the other two change places, so (a, b, c) becomes (a, c, b),
        // the same triangle with the opposite winding.
        EXPECT_EQ(a[1], b[2]);
        EXPECT_EQ(a[2], b[1]);
    }
}

// Counts the progress reports and asks for cancellation at each one. The overrides for text and
// steps are empty because the tests look at the reports alone.
class CancelOnFirstReport : public xgm::ProgressMonitor
{
public:
    using xgm::ProgressMonitor::SetProgress;
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    void SetProgress(unsigned, unsigned) override
    {
        ++m_nReports;
        Cancel();
    }
    int m_nReports = 0;
};

TEST_F(PolygonizerTest, CancellingAtTheFirstReportLeavesAnEmptyMesh)
{
    SpheresField field = UnitSphere();
    CancelOnFirstReport progress;
    // The monitor has to be set before Run, since Run goes straight on to polygonize.
    m_poly.SetProgressMonitor(&progress);
    // A cancelled run still counts as a success; the caller has to learn of the cancellation from
    // the monitor, not from the return value.
    EXPECT_TRUE(Run(field, 20));
    // Exactly one report shows that the run stopped there and did not merely drop its result at
    // the end.
    EXPECT_EQ(1, progress.m_nReports);
    EXPECT_EQ(0u, m_mesh.GetVertexCount());
    EXPECT_EQ(0u, m_mesh.GetTriangleCount());
}

// Cancels at the given report.
class CancelAtReport : public CancelOnFirstReport
{
public:
    // Reports are counted from 1, so 1 cancels at the first report. With 0 or a negative number
    // the count never matches and the run goes to its end.
    explicit CancelAtReport(int nReport) : m_nCancelAt(nReport) {}
    void SetProgress(unsigned, unsigned) override
    {
        // Replaces the base class's method, which would cancel at once. The test for equality
        // makes the call to Cancel happen at one report only.
        if (++m_nReports == m_nCancelAt) {
            Cancel();
        }
    }
    int m_nCancelAt;
};

TEST_F(PolygonizerTest, RunsOnOneLatticeRepeatAndACancelledRunKeepsWhatItMade)
{
    // A run frees its tables before the mesh gets the triangles; the next
    // run on the same lattice builds them again and gives the same mesh.
    SpheresField field = UnitSphere();
    // The same box as Run would build, the centre plus and minus 2. It is written out because Run
    // initializes anew each time, while this test needs several runs after a single Initialize.
    const float box[6] = {-1.9f, -2.05f, -1.97f, 2.1f, 1.95f, 2.03f};
    m_poly.SetFunction(&field);
    m_poly.SetMesh(&m_mesh);
    ASSERT_TRUE(m_poly.Initialize(box, 24));
    ASSERT_TRUE(m_poly.Polygonize(false, true));
    const VFTriangleMesh first(m_mesh);
    ASSERT_GT(first.GetTriangleCount(), 1000u);
    ASSERT_TRUE(m_poly.Polygonize(false, true));
    ASSERT_EQ(first.GetVertexCount(), m_mesh.GetVertexCount());
    ASSERT_EQ(first.GetTriangleCount(), m_mesh.GetTriangleCount());
    for (auto it = first.VerticesBegin(); it != first.VerticesEnd(); ++it) {
        // The positions are compared without a tolerance: the same lattice and field must repeat
        // the same arithmetic.
        ASSERT_EQ(first.GetVertexRef(*it), m_mesh.GetVertexRef(*it)) << "vertex " << *it;
    }
    for (auto it = first.TrianglesBegin(); it != first.TrianglesEnd(); ++it) {
        const unsigned* a = first.GetTriangle(*it);
        const unsigned* b = m_mesh.GetTriangle(*it);
        ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << "triangle " << *it;
    }

    // Cancelled at the third report (after 200 cubes): the triangles made so
    // far reach the mesh, on vertices it holds.
    CancelAtReport progress(3);
    // Set only now, so that the two runs above are complete and can serve as the reference.
    m_poly.SetProgressMonitor(&progress);
    ASSERT_TRUE(m_poly.Polygonize(false, true));
    EXPECT_GT(m_mesh.GetTriangleCount(), 0u);
    EXPECT_LT(m_mesh.GetTriangleCount(), first.GetTriangleCount());
    for (auto it = m_mesh.TrianglesBegin(); it != m_mesh.TrianglesEnd(); ++it) {
        const unsigned* t = m_mesh.GetTriangle(*it);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(m_mesh.IsVertex(t[k]));
            // A vertex with the same id has the same position as in the full run, so the cancelled
            // run made its vertices in the same order and just stopped earlier.
            ASSERT_EQ(first.GetVertexRef(t[k]), m_mesh.GetVertexRef(t[k]));
        }
    }
}

TEST_F(PolygonizerTest, SurfaceLeavingTheBoxIsOpenAndLogged)
{
    SpheresField field = UnitSphere();
    xgm::DebugOutputCapture capture;
    // With a half side of 0.7 on y and z the sphere of radius 1 sticks out there. The half length
    // of 2 on x keeps the seed on the +x pole, 1 from the centre, inside the box.
    ASSERT_TRUE(Run(field, 20, true, 0.7f, Vector3f(0.1f, -0.05f, 0.03f), 2.0f));
    EXPECT_GT(m_poly.GetOutOfBoundsCount(), 0u);
    EXPECT_NE(std::string::npos, capture.Text().find("out of bounds!\n"));
    bool bOpen = false;
    for (const auto& e : CountEdges(m_mesh)) {
        bOpen = bOpen || e.second == 1;
    }
    EXPECT_TRUE(bOpen);
}

TEST_F(PolygonizerTest, RunNeedingMoreThanTheFullPoolsFailsWithAnEmptyMesh)
{
    // Segments of one record: every pool holds 4096 records, which a sphere
    // at resolution 80 exceeds.
    SpheresField field = UnitSphere();
    m_poly.SetPoolSegmentLength(1);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(Run(field, 80));
    EXPECT_EQ(0u, m_mesh.GetVertexCount());
    // The log is searched for the text of the failed condition, so rewording that condition in the
    // polygonizer means changing this string too.
    EXPECT_NE(std::string::npos, capture.Text().find("vec->nCurSegment < 4096"));

    // The same run in ordinary pools completes, and a small run reuses them.
    m_poly.SetPoolSegmentLength(ImplicitPolygonizer::DefaultSegmentLength);
    EXPECT_TRUE(Run(field, 80));
    EXPECT_GT(m_mesh.GetTriangleCount(), 10000u);
}

// Seeded noise on the polygonizer's own lattice: each corner gets a value in
// [-1, 1) from a hash of its index (+1 on the outer corners, so that the
// surface stays in the box), blended trilinearly in between; one seed at every
// corner. A rough field with many faces that the surface crosses four times.
class LatticeNoiseField : public xgm::ImplicitFunction
{
public:
    // fSize must equal the cube size of the run, or the field's corners and the polygonizer's
    // corners no longer coincide.
    LatticeNoiseField(unsigned nSeed, int nHalf, float fSize) : xgm::ImplicitFunction(0.0f), m_nSeed(nSeed),
        m_nHalf(nHalf), m_fSize(fSize)
    {
    }
    float Value(const Vector3f& p) const override
    {
        float f[3];
        int i[3];
        for (int a = 0; a < 3; ++a) {
            const float u = p[a] / m_fSize + 0.5f;
            // Floor is needed because a cast rounds towards zero. For u = -0.3 floor gives cell -1
            // with fraction 0.7, while a cast would give cell 0 with fraction -0.3 and a negative
            // weight.
            i[a] = static_cast<int>(std::floor(u));
            f[a] = u - static_cast<float>(i[a]);
        }
        float v = 0.0f;
        for (int c = 0; c < 8; ++c) {
            // The three bits of c choose the corner of the cell: c = 5 is x = 1, y = 0, z = 1. The
            // eight weights add up to 1, so the blend stays within the range of the corner values.
            const int x = c & 1, y = (c >> 1) & 1, z = c >> 2;
            const float w = (x ? f[0] : 1 - f[0]) * (y ? f[1] : 1 - f[1]) * (z ? f[2] : 1 - f[2]);
            v += w * Corner(i[0] + x, i[1] + y, i[2] + z);
        }
        return v;
    }
    // Takes central differences over a thousandth of a cell on either side. Unlike the gradient of
    // SpheresField, the result is not scaled to unit length.
    Vector3f& Gradient(const Vector3f& p, Vector3f& g) const override
    {
        const float h = 1e-3f * m_fSize;
        for (int a = 0; a < 3; ++a) {
            Vector3f q = p, r = p;
            q[a] += h;
            r[a] -= h;
            g[a] = (Value(q) - Value(r)) / (2.0f * h);
        }
        return g;
    }
    // One seed per corner index from -nHalf to nHalf on three axes, which is 21 * 21 * 21 = 9261
    // for nHalf = 10.
    int GetSeedCount() const override { return (2 * m_nHalf + 1) * (2 * m_nHalf + 1) * (2 * m_nHalf + 1); }
    void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const override
    {
        nCount = 0;
        for (int i = -m_nHalf; i <= m_nHalf; ++i) {
            for (int j = -m_nHalf; j <= m_nHalf; ++j) {
                for (int k = -m_nHalf; k <= m_nHalf && nCount + 3 <= nCapacity; ++k) {
                    pPoints[nCount++] = (static_cast<float>(i) - 0.5f) * m_fSize;
                    pPoints[nCount++] = (static_cast<float>(j) - 0.5f) * m_fSize;
                    pPoints[nCount++] = (static_cast<float>(k) - 0.5f) * m_fSize;
                }
            }
        }
    }

private:
    float Corner(int i, int j, int k) const
    {
        // With nHalf = 10, indices of size 9 and more are fixed at +1 and the noise fills -8 to 8.
        // The box ends at -9.5 and 10.5 in index units, so the surface closes before it gets
        // there.
        if (std::abs(i) >= m_nHalf - 1 || std::abs(j) >= m_nHalf - 1 || std::abs(k) >= m_nHalf - 1) {
            return 1.0f;
        }
        // The products are signed ints, so the indices must stay small. At most nHalf - 2 reaches
        // this line, 8 in the test; 83492791 * 25 still fits and 26 times it does not.
        uint32_t h = m_nSeed * 0x9E3779B9u ^ static_cast<uint32_t>(i * 73856093) ^ static_cast<uint32_t>(j * 19349663) ^
                     static_cast<uint32_t>(k * 83492791);
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        // The upper 24 bits fit a float exactly. Dividing by 2^23 gives 0 up to just below 2, and
        // taking off 1 gives the range [-1, 1).
        return static_cast<float>(h >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
    unsigned m_nSeed;
    int m_nHalf;
    float m_fSize;
};

// Where two neighbouring cubes close triangles over the same three crossings
// of their shared face, the pair (a fin of no volume, which no mesh record
// takes) is not part of the result: no two triangles share their three
// vertices, and no edge carries more than two triangles.
TEST_F(PolygonizerTest, NoTwoTrianglesShareTheirThreeVerticesOnARoughField)
{
    const int nHalf = 10;
    const float fSize = 0.1f;
    for (unsigned nSeed = 1; nSeed <= 12; ++nSeed) {
        SCOPED_TRACE(nSeed);
        LatticeNoiseField field(nSeed, nHalf, fSize);
        // Cube size = 2 nHalf fSize / (2 nHalf) = fSize, centred on the origin.
        ASSERT_TRUE(Run(field, 2 * nHalf, true, nHalf * fSize, Vector3f(0.0f, 0.0f, 0.0f)));
        ASSERT_GT(m_mesh.GetTriangleCount(), 100u);
        std::set<std::array<unsigned, 3>> corners;
        for (auto it = m_mesh.TrianglesBegin(); it != m_mesh.TrianglesEnd(); ++it) {
            const unsigned* v = m_mesh.GetTriangle(*it);
            std::array<unsigned, 3> c = {v[0], v[1], v[2]};
            // Sorting makes triangles equal whatever their winding or first corner: (7, 2, 5) and
            // (5, 2, 7) both become (2, 5, 7).
            std::sort(c.begin(), c.end());
            EXPECT_TRUE(corners.insert(c).second) << "triangle " << *it << " repeats another's vertices";
        }
        for (const auto& e : CountEdges(m_mesh)) {
            EXPECT_LE(e.second, 2) << "edge " << e.first.first << "-" << e.first.second;
        }
    }
}

TEST(ImplicitPolygonizerTest, RefusesWithoutAStateOrALattice)
{
    ImplicitPolygonizer poly;
    VFTriangleMesh mesh;
    SpheresField field = UnitSphere();
    poly.SetFunction(&field);
    poly.SetMesh(&mesh);
    // Nothing has been initialized yet, so there is no lattice to walk even though function and
    // mesh are set.
    EXPECT_FALSE(poly.Polygonize(true, true));
    const float box[6] = {-2, -2, -2, 2, 2, 2};
    EXPECT_FALSE(poly.Initialize(box, 0));
    const float flat[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(poly.Initialize(flat, 10));
    // Neither a resolution of 0 nor a box without extent may leave a lattice behind, so
    // polygonizing is still refused.
    EXPECT_FALSE(poly.Polygonize(true, true));
}

}  // namespace
