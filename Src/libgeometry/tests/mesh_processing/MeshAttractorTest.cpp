// The mesh attractor: its passes, its drivers' step counts, and a flat disc
// pulled onto a sphere.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SamplingTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh_processing/MeshAttractor.h"
#include "mesh_processing/MeshRefinement.h"
#include "platform/DebugOutput.h"

namespace {

using V3 = Wm4::Vector3f;

// The exact sphere about the origin.
class SphereTarget : public xgm::ISpatialTargetQuery
{
public:
    explicit SphereTarget(float fRadius) : m_fRadius(fRadius) {}
    // The nearest point is the query direction scaled to the radius: with radius 1, p = (0, 0,
    // 1.5) gives q = (0, 0, 1). The unnamed last parameter plays no part in the answer.
    bool FindNearestPoint(const V3& p, V3& q, V3* pNormal, float) override
    {
        V3 n = p;
        // Normalize returns the length the vector had. At the centre that is zero and no direction
        // is nearer than another, so the query fails and leaves q and the normal unwritten.
        if (n.Normalize() == 0.0f) {
            return false;
        }
        q = m_fRadius * n;
        if (pNormal != nullptr) {
            *pNormal = n;
        }
        return true;
    }
    bool HasNormals() override { return true; }

private:
    float m_fRadius;
};

// The plane z = 0, reached only a fraction of the way: the nearest point of p
// is p + f (projection - p). Queries from points with x > fFailAbove fail.
class PartialPlaneTarget : public xgm::ISpatialTargetQuery
{
public:
    // Passing FLT_MAX as fFailAbove switches the failures off, since no finite x exceeds it.
    PartialPlaneTarget(float fFraction, float fFailAbove) : m_fFraction(fFraction), m_fFailAbove(fFailAbove) {}
    bool FindNearestPoint(const V3& p, V3& q, V3* pNormal, float) override
    {
        if (p[0] > m_fFailAbove) {
            return false;
        }
        // With a fraction of 0.05 a point at height 1 is answered by one at height 0.95; with a
        // fraction of 1 the answer is the true projection. x and y are kept in both cases.
        q = p + m_fFraction * (V3(p[0], p[1], 0.0f) - p);
        if (pNormal != nullptr) {
            *pNormal = V3(0, 0, 1);
        }
        return true;
    }
    bool HasNormals() override { return true; }

private:
    float m_fFraction;
    float m_fFailAbove;
};

// A disc of radius 1 in the plane z = h: rings of 6 k vertices at radius k / K
// joined into 6 K^2 triangles facing +Z.
void AddDisc(xgm::VFTriangleMesh& mesh, int K, float h)
{
    const double kPi = 3.14159265358979323846;
    std::vector<std::vector<unsigned>> vRings(K + 1);
    // Ring 0 is the centre vertex alone, so an empty mesh ends up with 1 + 3 K (K + 1) vertices:
    // 1027 for K = 18.
    vRings[0].push_back(mesh.AppendVertex(V3(0, 0, h)));
    for (int k = 1; k <= K; ++k) {
        for (int i = 0; i < 6 * k; ++i) {
            const double a = 2.0 * kPi * i / (6.0 * k);
            const double r = static_cast<double>(k) / K;
            vRings[k].push_back(mesh.AppendVertex(V3(static_cast<float>(r * std::cos(a)),
                                                     static_cast<float>(r * std::sin(a)), h)));
        }
    }
    for (int k = 1; k <= K; ++k) {
        const std::vector<unsigned>& outer = vRings[k];
        const std::vector<unsigned>& inner = vRings[k - 1];
        // For k = 1 the product is 0; the lower bound of 1 keeps the modulo and the division below
        // away from a zero divisor.
        const int nOuter = 6 * k, nInner = std::max(1, 6 * (k - 1));
        // Walk both rings by angle, emitting the triangle that advances the
        // ring whose next vertex comes first.
        int i = 0, j = 0;
        // A band gives one triangle per advance of either ring, so 6 k + 6 (k - 1) of them, while
        // band 1 advances the outer ring alone. For K = 3 that is 6 + 18 + 30 = 54 = 6 * 9.
        while (i < nOuter || j < (k == 1 ? 0 : nInner)) {
            // Angles are compared as fractions of a full turn. In band 2 the outer steps end at
            // 1/12, 2/12, 3/12 and the first inner step at 1/6, so two outer triangles come before
            // the first inner one. On a tie the outer ring goes first.
            const double aOuter = (i + 1.0) / nOuter;
            // In the centre fan 2.0 lies beyond any outer fraction, so the inner branch is not
            // taken there.
            const double aInner = k == 1 ? 2.0 : (j + 1.0) / nInner;
            if (aOuter <= aInner) {
                // The modulo joins the last vertex of a ring back to its first. The inner index
                // needs it too, because j may already stand at nInner while outer steps remain.
                mesh.AppendTriangle(inner[j % nInner], outer[i % nOuter], outer[(i + 1) % nOuter]);
                ++i;
            } else {
                mesh.AppendTriangle(inner[j % nInner], outer[i % nOuter], inner[(j + 1) % nInner]);
                ++j;
            }
        }
    }
}

// The mean runs over triangle sides, so an edge shared by two triangles weighs twice and a border
// edge once. The mesh needs at least one triangle, as the sum is divided by the count.
float MeanEdgeLength(const xgm::VFTriangleMesh& mesh)
{
    double fSum = 0.0;
    int n = 0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (!mesh.IsTriangle(t)) {
            continue;
        }
        V3 p[3];
        mesh.GetTriVertices(t, p);
        for (int k = 0; k < 3; ++k) {
            fSum += (p[k] - p[(k + 1) % 3]).Length();
            ++n;
        }
    }
    return static_cast<float>(fSum / n);
}

// Counts occurrences anywhere in the text, not just at the start of a line; the search resumes one
// character after the last hit.
int CountLines(const std::string& sText, const std::string& sPrefix)
{
    int n = 0;
    for (size_t at = sText.find(sPrefix); at != std::string::npos; at = sText.find(sPrefix, at + 1)) {
        ++n;
    }
    return n;
}

TEST(MeshAttractorTest, TheDiscGeneratorMakesAClosedFanOfAboutTwoThousandTriangles)
{
    xgm::VFTriangleMesh mesh;
    AddDisc(mesh, 18, 0.0f);
    EXPECT_EQ(mesh.GetTriangleCount(), 6u * 18u * 18u);
    std::vector<std::vector<unsigned>> vLoops;
    unsigned nBoundary = 0;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        nBoundary += mesh.IsBoundaryVertex(v) ? 1 : 0;
    }
    // The border is the outermost ring of 6 * 18 = 108 vertices. A closed ring has as many edges
    // as vertices, so the open-edge count must agree; a gap between two bands would add to both.
    EXPECT_EQ(nBoundary, 6u * 18u);
    EXPECT_EQ(mesh.CountOpenEdges(), 6u * 18u);
}

TEST(MeshAttractorTest, AFlatDiscAboveASphereCapEndsOnTheSphere)
{
    for (bool bRemesh : {false, true}) {
        SCOPED_TRACE(bRemesh);
        xgm::VFTriangleMesh mesh;
        AddDisc(mesh, 18, 1.5f);
        SphereTarget sphere(1.0f);
        xgm::MeshAttractor attractor;
        attractor.SetMesh(&mesh);
        attractor.SetTarget(&sphere);
        // The value is the hold-boundary choice, as the step-count test's table shows. The rim has
        // to be free here, because the check below covers rim vertices as well as inner ones.
        attractor.SetOption(false);
        const float e = MeanEdgeLength(mesh);
        // The disc's box is 2 x 2 x 0, so its diagonal is sqrt(8) = 2.83 and s comes to about
        // 0.141.
        const float s = 0.05f * std::sqrt(8.0f);  // 0.05 x the bounding-box diagonal
        xgm::MeshRefinement refine;
        if (bRemesh) {
            attractor.ConfigureRefinement(&refine, e);
            // Smoothing within the tangent plane, so that the remesher's last
            // pull does not take the vertices off the sphere again.
            refine.SetTangentialSmoothing(true);
        }
        attractor.AttractAtScales(s, e, bRemesh ? &refine : nullptr);
        float fWorst = 0.0f;
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            // The remeshed run can leave unused ids below the maximum, and those have no position
            // to measure.
            if (mesh.IsVertex(v)) {
                fWorst = std::max(fWorst, std::fabs(mesh.GetVertexRef(v).Length() - 1.0f));
            }
        }
        EXPECT_LT(fWorst, 1e-3f);
    }
}

TEST(MeshAttractorTest, HeldBoundaryVerticesNeverMove)
{
    xgm::VFTriangleMesh mesh;
    AddDisc(mesh, 8, 1.5f);
    std::vector<V3> vBefore;
    // Positions are kept by vertex id. The comparison below relies on the null refinement, since a
    // remesh could retire ids or add new ones.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        vBefore.push_back(mesh.GetVertexRef(v));
    }
    SphereTarget sphere(1.0f);
    xgm::MeshAttractor attractor;
    attractor.SetMesh(&mesh);
    attractor.SetTarget(&sphere);
    // SetOption is not called in this test, so holding the boundary has to be the default.
    ASSERT_TRUE(attractor.m_bHoldBoundary);
    attractor.AttractAtScales(0.1f, MeanEdgeLength(mesh), nullptr);
    // The tangent-plane pass is run as well, so both ways of moving vertices must respect the held
    // rim.
    attractor.StepTangentPlanes(1.0f);
    int nMoved = 0;
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsBoundaryVertex(v)) {
            // The comparison is exact: a held vertex may not even be written back with a rounding
            // difference.
            EXPECT_EQ(mesh.GetVertexRef(v), vBefore[v]) << v;
        } else {
            nMoved += mesh.GetVertexRef(v) != vBefore[v] ? 1 : 0;
        }
    }
    // Without this an attractor that moved nothing at all would pass.
    EXPECT_GT(nMoved, 0);
}

TEST(MeshAttractorTest, SolveRunsTenStepsOnAConstantErrorAndFiftyOnAFallingOne)
{
    struct Case
    {
        const char* sName;
        bool bHoldBoundary;  // a single held triangle: its error never changes
        float fFraction;     // of the way to the plane that each query reaches
        int nSteps;
    };
    // In the first case all three vertices lie on the held border, so nothing can move and the
    // solver gives up after ten steps. In the second the rim is free and a query reaches 5% of the
    // way, so the error keeps shrinking without reaching zero and the solver runs to fifty.
    const Case cases[] = {{"constant", true, 1.0f, 10}, {"falling", false, 0.05f, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName);
        xgm::VFTriangleMesh mesh;
        if (c.bHoldBoundary) {
            mesh.AppendVertex(V3(0, 0, 1));
            mesh.AppendVertex(V3(1, 0, 1));
            mesh.AppendVertex(V3(0, 1, 1.5f));
            mesh.AppendTriangle(0, 1, 2);
        } else {
            AddDisc(mesh, 3, 1.0f);
        }
        PartialPlaneTarget target(c.fFraction, FLT_MAX);
        xgm::MeshAttractor attractor;
        attractor.SetMesh(&mesh);
        attractor.SetTarget(&target);
        attractor.SetOption(c.bHoldBoundary);
        // The capture must exist before the solve, because the step count is read from the debug
        // lines written during it.
        xgm::DebugOutputCapture capture;
        const float fError = attractor.SolveAttract_V2(10.0f, nullptr);
        EXPECT_EQ(CountLines(capture.Text(), "[VertTri] step"), c.nSteps) << capture.Text();
        // The timing summary comes once per solve, not once per step.
        EXPECT_EQ(CountLines(capture.Text(), "[AttractToTarget::SolveAttract_V2] StepV"), 1);
        EXPECT_GT(fError, 0.0f);
        EXPECT_GE(attractor.GetStepVSeconds(), 0.0);
    }
}

TEST(MeshAttractorTest, TrianglesWhoseNearestQueryFailsAreSkipped)
{
    // Two separate triangles above the plane; queries fail for x > 5.
    xgm::VFTriangleMesh mesh;
    const float fXs[2] = {0.0f, 10.0f};
    for (float x : fXs) {
        const unsigned a = mesh.AppendVertex(V3(x, 0, 1));
        const unsigned b = mesh.AppendVertex(V3(x + 1, 0, 1.2f));
        const unsigned c = mesh.AppendVertex(V3(x, 1, 1.4f));
        mesh.AppendTriangle(a, b, c);
    }
    // The triangle at x = 0 to 1 is answered in full, the one at x = 10 to 11 lies beyond the
    // limit of 5 and gets no answer.
    PartialPlaneTarget target(1.0f, 5.0f);
    for (int nPass = 0; nPass < 2; ++nPass) {
        SCOPED_TRACE(nPass);
        // Both passes start from a fresh copy, and the untouched original serves as the reference
        // for the comparison.
        xgm::VFTriangleMesh work(mesh);
        xgm::MeshAttractor attractor;
        attractor.SetMesh(&work);
        attractor.SetTarget(&target);
        attractor.SetOption(false);
        if (nPass == 0) {
            attractor.StepTriangles(10.0f, 0, FLT_MAX);
        } else {
            attractor.StepTangentPlanes(10.0f);
        }
        for (unsigned v = 0; v < 6; ++v) {
            // Vertices 0 to 2 belong to the triangle near the plane's answering side, 3 to 5 to
            // the failing one, in the order they were appended.
            if (v < 3) {
                EXPECT_LT(work.GetVertexRef(v)[2], mesh.GetVertexRef(v)[2]) << v;
            } else {
                EXPECT_EQ(work.GetVertexRef(v), mesh.GetVertexRef(v)) << v;
            }
        }
        EXPECT_GT(attractor.m_fTotalStep, 0.0f);
        // A skipped triangle must not leak a NaN or infinity into the mean.
        EXPECT_TRUE(std::isfinite(attractor.m_fMeanStep));
    }
}

TEST(MeshAttractorTest, StepVerticesCapsStepsAndGivesTheSameMeshOnWorkerThreads)
{
    std::vector<std::vector<V3>> vRuns;
    for (unsigned nThreads : {0u, 4u}) {
        xgm::VFTriangleMesh mesh;
        AddDisc(mesh, 6, 1.5f);
        const xgm::VFTriangleMesh before(mesh);
        SphereTarget sphere(1.0f);
        samplingtest::ThreadedJobManager threaded(4);
        xgm::MeshAttractor attractor;
        attractor.SetMesh(&mesh);
        attractor.SetTarget(&sphere);
        attractor.SetOption(false);
        // The first run has no job manager and the second has four workers; everything else is the
        // same.
        attractor.m_pJobManager = nThreads == 0 ? nullptr : &threaded;
        attractor.StepVertices(0.1f, true, FLT_MAX);
        std::vector<V3> v;
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            // The disc's centre starts 0.5 from the sphere, so the cap of 0.1 takes effect there;
            // the small extra allows for float rounding.
            EXPECT_LE((mesh.GetVertexRef(i) - before.GetVertexRef(i)).Length(), 0.1f + 1e-6f) << i;
            v.push_back(mesh.GetVertexRef(i));
        }
        // A move limit at the step length keeps every vertex whose step is that long.
        attractor.StepVertices(0.1f, false, 0.1f);
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            // A vertex still more than 0.1 from the sphere would need a full-length step, which
            // the limit rejects. The centre, at 1.4 after the first call, is one of these. Nearer
            // vertices may take a shorter step and are left out.
            if (std::fabs(mesh.GetVertexRef(i).Length() - 1.0f) > 0.1f + 1e-3f) {
                EXPECT_EQ(mesh.GetVertexRef(i), v[i]) << i;
            }
        }
        vRuns.push_back(v);
    }
    // Exact equality requires that a vertex's result does not depend on the order in which the
    // workers reach it.
    EXPECT_EQ(vRuns[0], vRuns[1]);
}

TEST(MeshAttractorTest, RefinementRoundsLayTheMeshOnTheTargetAndRestoreTheEdgeRange)
{
    for (int nRounds : {0, 5}) {
        SCOPED_TRACE(nRounds);
        xgm::VFTriangleMesh mesh;
        AddDisc(mesh, 6, 0.02f);
        // A gentle bump, so that the tangent-plane pass has work to do.
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            const V3 p = mesh.GetVertexRef(v);
            // At the centre the height becomes 0.02 + 0.01 = 0.03; at x = 1 or -1 it falls to
            // about 0.010.
            mesh.SetVertex(v, V3(p[0], p[1], p[2] + 0.01f * std::cos(3.0f * p[0])));
        }
        PartialPlaneTarget plane(1.0f, FLT_MAX);
        xgm::MeshAttractor attractor;
        attractor.SetMesh(&mesh);
        attractor.SetTarget(&plane);
        attractor.SetOption(false);
        const float e = MeanEdgeLength(mesh);
        xgm::MeshRefinement refine;
        attractor.ConfigureRefinement(&refine, e);
        attractor.AttractWithRefinement(e, &refine, nRounds);
        // The range is checked for zero rounds too, so it has to be right even when no round has
        // run. The upper bound is 4/3 of e, about 0.227 for e = 0.17.
        EXPECT_EQ(refine.GetMinEdgeLength(), 0.0f);
        EXPECT_FLOAT_EQ(refine.GetMaxEdgeLength(), e * 1.3333334f);
        float fHighest = 0.0f;
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) {
                fHighest = std::max(fHighest, std::fabs(mesh.GetVertexRef(v)[2]));
            }
        }
        // With no rounds the mesh must not have been laid on the plane, so the 0.03 peak stays
        // above 0.02.
        if (nRounds == 0) {
            EXPECT_GT(fHighest, 0.02f);
        } else {
            EXPECT_LT(fHighest, 1e-3f);
        }
    }
}

TEST(MeshAttractorTest, StepTimersBelongToTheInstance)
{
    xgm::VFTriangleMesh mesh;
    AddDisc(mesh, 4, 1.5f);
    SphereTarget sphere(1.0f);
    xgm::MeshAttractor a, b;
    a.SetMesh(&mesh);
    a.SetTarget(&sphere);
    a.SolveAttract_V2(0.1f, nullptr);
    // The sum is tested, so one of the two stages may be too quick for the clock.
    EXPECT_GT(a.GetStepVSeconds() + a.GetStepFSeconds(), 0.0);
    // The second attractor has done no work; timers shared between instances would show the first
    // one's time here.
    EXPECT_EQ(b.GetStepVSeconds(), 0.0);
    EXPECT_EQ(b.GetStepFSeconds(), 0.0);
    EXPECT_EQ(b.GetRefineSeconds(), 0.0);
}

}  // namespace
