/*
 * Exercises MeshPointSampler on small meshes whose sample counts, spacing or positions can be
 * worked out by hand. The tests follow one order: give the sampler a mesh, usually a triangle
 * list, optionally call Initialize with a cell size, run one Append method, then read GetSamples.
 * Random, height and watershed cases compare runs that should agree, with or without Initialize
 * and with one or several workers. Grid and local-minimum cases use flat meshes in the xy plane,
 * where a step or a lowered vertex fixes the expected outcome.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "SamplingTestUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshPointSampler.h"

namespace {

using xgm::MeshPointSampler;
using Wm4::Vector3f;

// The unit sphere is rebuilt for each TEST_F, so no test sees changes another made to the mesh.
class MeshPointSamplerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        samplingtest::AddSphere(m_Mesh, Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 16, 24);
        MeshIndexUtil::GetAllTriangles(m_Mesh, m_vTriangles);
    }

    // With bGrid false, Initialize is not called and fCell is ignored, which lets a test run the
    // same sampling with and without that step.
    void Prepare(MeshPointSampler& sampler, bool bGrid, float fCell)
    {
        sampler.SetMesh(&m_Mesh);
        sampler.SetTriangles(m_vTriangles);
        if (bGrid) {
            sampler.Initialize(fCell);
        }
    }

    // Samplers get this mesh by address. They are locals of the test bodies, so the fixture member
    // outlives them.
    xgm::VFTriangleMesh m_Mesh;
    std::vector<unsigned> m_vTriangles;
};

// Runs once without Initialize and once with it, since the spacing rule must hold either way. With
// r = 0.08 centres must be 0.16 apart, more than the 0.1 cell, so a conflicting sample can lie
// beyond the adjoining cell.
TEST_F(MeshPointSamplerTest, RandomSamplesAreAtLeastTwoRadiiApart)
{
    for (bool bGrid : {false, true}) {
        MeshPointSampler sampler;
        sampler.SetMesh(&m_Mesh);
        sampler.SetTriangles(m_vTriangles);
        if (bGrid) {
            sampler.Initialize(0.1f);
        }
        const float r = 0.08f;
        sampler.AppendRandomSamples(r, 200, 17, 0);
        const auto& v = sampler.GetSamples();
        // Guards the pair loop below, which would pass without checking anything on an empty or
        // single-sample result.
        ASSERT_GT(v.size(), 50u);
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NE(v[i].nTriangleID, xgm::IMesh::InvalidID);
            for (size_t j = i + 1; j < v.size(); ++j) {
                ASSERT_GE((v[i].vPosition - v[j].vPosition).Length(), 2.0f * r) << i << " " << j;
            }
        }
    }
}

// The samplers share seed 99 but only the first calls Initialize, so exact equality also shows
// that the cell size does not affect which points are accepted or their order.
TEST_F(MeshPointSamplerTest, SeedMakesRandomSamplesRepeatable)
{
    MeshPointSampler a;
    Prepare(a, true, 0.1f);
    MeshPointSampler b;
    Prepare(b, false, 0.1f);
    a.AppendRandomSamples(0.1f, 50, 99, 0);
    b.AppendRandomSamples(0.1f, 50, 99, 0);
    ASSERT_EQ(a.GetSamples().size(), b.GetSamples().size());
    for (size_t i = 0; i < a.GetSamples().size(); ++i) {
        EXPECT_EQ(a.GetSamples()[i].vPosition, b.GetSamples()[i].vPosition);
    }
}

TEST_F(MeshPointSamplerTest, LimitsOfTheRandomGenerators)
{
    MeshPointSampler sampler;
    Prepare(sampler, true, 0.1f);
    // The last argument caps the number of samples, here at 10. The other calls pass 0 and still
    // expect samples, so 0 means no cap.
    sampler.AppendRandomSamples(0.05f, 1, 3, 10);
    EXPECT_LE(sampler.GetSamples().size(), 10u);
    // A huge radius: the second point always overlaps, so one failure ends it.
    MeshPointSampler big;
    Prepare(big, false, 0.1f);
    // Radius 5 asks for centres 10 apart, while two points on the unit sphere are at most 2 apart.
    big.AppendRandomSamples(5.0f, 1, 3, 0);
    EXPECT_EQ(big.GetSamples().size(), 1u);
    // Box samples honour the filter.
    MeshPointSampler box;
    Prepare(box, true, 0.1f);
    box.AppendRandomBoxSamples(0.1f, [](const Vector3f& p) { return p[2] > 0.5f; }, 50, 5, 0);
    ASSERT_FALSE(box.GetSamples().empty());
    for (const auto& s : box.GetSamples()) {
        EXPECT_GT(s.vPosition[2], 0.5f);
    }
    MeshPointSampler empty;
    Prepare(empty, false, 0.1f);
    // An empty std::function throws std::bad_function_call when invoked, so a filter is mandatory
    // here and its absence reaches the caller as that exception.
    EXPECT_THROW(empty.AppendRandomBoxSamples(0.1f, MeshPointSampler::PointFilter(), 5, 1, 0),
                 std::bad_function_call);
}

TEST(MeshPointSampler, PlaneGrids)
{
    // A 4 x 1 rectangle in the xy plane.
    xgm::VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0)), b = mesh.AppendVertex(Vector3f(4, 0, 0));
    const unsigned c = mesh.AppendVertex(Vector3f(4, 1, 0)), d = mesh.AppendVertex(Vector3f(0, 1, 0));
    mesh.AppendTriangle(a, b, c);
    mesh.AppendTriangle(a, c, d);
    const Vector3f o(0, 0, 0), U(1, 0, 0), V(0, 1, 0);
    struct Case
    {
        const char* sName;
        bool bHex;
        float s;
        // Columns are 4 / s and rows are 1 / row step, rounded down. Square s = 0.5 gives 8 x 2 =
        // 16. Hex rows are 0.866 s apart: s = 1 fits one row, while s = 1.2 needs 1.039, more than
        // the height of 1, and gives none.
        size_t nExpected;
    } cases[] = {
        {"square grid: 1 row x 4 columns", false, 1.0f, 4},
        {"square grid: 2 rows x 8 columns", false, 0.5f, 16},
        {"hex grid: row step 0.866 gives 1 row", true, 1.0f, 4},
        {"hex grid taller than the region", true, 1.2f, 0},
    };
    for (const Case& k : cases) {
        MeshPointSampler sampler;
        sampler.SetMesh(&mesh);
        sampler.SetTriangles(std::vector<unsigned>{0, 1});
        if (k.bHex) {
            sampler.AppendHexGridSamples(k.s, o, U, V, false);
        } else {
            sampler.AppendGridSamples(k.s, o, U, V, false);
        }
        EXPECT_EQ(sampler.GetSamples().size(), k.nExpected) << k.sName;
        for (const auto& s : sampler.GetSamples()) {
            EXPECT_EQ(s.fRadius, k.s * 0.5f);
        }
    }
    // Even hex rows are offset by half a step.
    MeshPointSampler hex;
    hex.SetMesh(&mesh);
    hex.SetTriangles(std::vector<unsigned>{0, 1});
    hex.AppendHexGridSamples(1.0f, o, U, V, false);
    ASSERT_FALSE(hex.GetSamples().empty());
    EXPECT_FLOAT_EQ(hex.GetSamples()[0].vPosition[0], 0.5f);
}

// The 1.5 x 1 triangle leaves room for one grid point at step 1. An existing sample 0.999 away
// lets it in (2 samples), one 0.99 away blocks it (1 sample). The radii, 0.1 and 0.5, sum to only
// 0.6, so the limit follows the step and not that sum.
TEST(MeshPointSampler, GridRejectionIsStrict)
{
    xgm::VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0)), b = mesh.AppendVertex(Vector3f(1.5f, 0, 0));
    const unsigned c = mesh.AppendVertex(Vector3f(1.5f, 1, 0));
    mesh.AppendTriangle(a, b, c);
    for (float fOffset : {0.999f, 0.99f}) {
        MeshPointSampler sampler;
        sampler.SetMesh(&mesh);
        sampler.SetTriangles(std::vector<unsigned>{0});
        // One existing sample fOffset away from the single grid point (0, 0, 0).
        sampler.AddSample(MeshPointSampler::Sample{0.1f, Vector3f(0.0f, 0.0f, fOffset), xgm::IMesh::InvalidID,
                                                   xgm::IMesh::InvalidID});
        sampler.AppendGridSamples(1.0f, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), true);
        EXPECT_EQ(sampler.GetSamples().size(), fOffset == 0.999f ? 2u : 1u) << fOffset;
    }
}

TEST(MeshPointSampler, LocalMinimaWithLevelNeighbours)
{
    // A flat 2 x 2 grid: the centre vertex has four level neighbours and no lower one.
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 1.0f, 2);
    const unsigned vCenter = 4;
    xgm::Frame3f frame;
    struct Case
    {
        bool bStrict;
        bool bCenterIsMinimum;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        MeshPointSampler sampler;
        sampler.SetMesh(&mesh);
        // With proximity rejection off, whether the centre appears depends on the minimum test
        // alone and not on samples accepted earlier.
        sampler.SetRejectNearby(false);
        sampler.AppendLocalMinimumVertices(0.1f, frame, c.bStrict, true);
        bool bFound = false;
        for (const auto& s : sampler.GetSamples()) {
            bFound = bFound || s.nVertexID == vCenter;
        }
        EXPECT_EQ(bFound, c.bCenterIsMinimum) << "strict " << c.bStrict;
    }
    // Lower the centre: it is a minimum even in strict mode, and its
    // neighbours (which now have a lower neighbour) are not.
    Vector3f p;
    mesh.GetVertex(vCenter, p);
    // The default frame leaves z as the height, so subtracting 0.5 in z makes the centre strictly
    // lowest.
    mesh.SetVertex(vCenter, p - Vector3f(0, 0, 0.5f));
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);
    sampler.AppendLocalMinimumVertices(0.1f, frame, true, true);
    bool bCenter = false;
    for (const auto& s : sampler.GetSamples()) {
        bCenter = bCenter || s.nVertexID == vCenter;
    }
    EXPECT_TRUE(bCenter);
    std::vector<unsigned> vRing;
    // The ring must not contain vCenter itself, because the loop below would then fail on the
    // sample just required there.
    mesh.GetVertexOneRing(vCenter, vRing, false);
    for (const auto& s : sampler.GetSamples()) {
        EXPECT_EQ(std::find(vRing.begin(), vRing.end(), s.nVertexID), vRing.end()) << s.nVertexID;
    }
}

TEST_F(MeshPointSamplerTest, HeightWatershedDoesNotDependOnTheJobManager)
{
    xgm::Frame3f frame;
    const float fAngle = 1.2f;
    MeshPointSampler one;
    Prepare(one, true, 0.05f);
    MeshPointSampler four;
    Prepare(four, true, 0.05f);
    xgm::TrivialParallelJobManager trivial;
    samplingtest::ThreadedJobManager threaded(4);
    // FLT_MAX puts no effective limit on the height. The last call of this test passes -5, below
    // the sphere's lowest point at z = -1, and so must yield nothing.
    one.Append_Uniform_HeightWatershed(0.1f, frame, fAngle, &trivial, FLT_MAX);
    four.Append_Uniform_HeightWatershed(0.1f, frame, fAngle, &threaded, FLT_MAX);
    ASSERT_GT(one.GetSamples().size(), 10u);
    ASSERT_EQ(one.GetSamples().size(), four.GetSamples().size());
    for (size_t i = 0; i < one.GetSamples().size(); ++i) {
        const auto& a = one.GetSamples()[i];
        const auto& b = four.GetSamples()[i];
        // Compares whole samples byte by byte, so radius and IDs must match as well as positions,
        // at the same index whatever the thread timing.
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof(a))) << i;
        // Only the lower half faces down.
        EXPECT_LT(a.vPosition[2], 0.5f);
        if (i > 0) {
            // Samples come out in ascending height, equal heights allowed.
            EXPECT_GE(a.vPosition[2], one.GetSamples()[i - 1].vPosition[2]);
        }
    }
    MeshPointSampler none;
    Prepare(none, true, 0.05f);
    none.Append_Uniform_HeightWatershed(0.1f, frame, fAngle, nullptr, -5.0f);
    EXPECT_TRUE(none.GetSamples().empty());
}

// The legs are 0.1 against a radius of 1, so the triangle is far smaller than one sample. Three
// corners plus the centroid make 4, and they all survive only because nearby rejection is off.
// Both the winding and the vertex normals point down, as the watershed samples downward-facing
// surface.
TEST(MeshPointSampler, SmallTriangleGivesCornersAndCentroidAtMost)
{
    xgm::VFTriangleMesh mesh;
    const Vector3f vDown(0, 0, -1);
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0), &vDown);
    const unsigned b = mesh.AppendVertex(Vector3f(0, 0.1f, 0), &vDown);
    const unsigned c = mesh.AppendVertex(Vector3f(0.1f, 0, 0), &vDown);
    mesh.AppendTriangle(a, b, c);
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);
    sampler.SetTriangles(std::vector<unsigned>{0});
    sampler.SetRejectNearby(false);
    sampler.Append_Uniform_HeightWatershed(1.0f, xgm::Frame3f(), 0.5f, nullptr, FLT_MAX);
    EXPECT_EQ(sampler.GetSamples().size(), 4u);
}

}  // namespace
