// The Laplacian smoother: fixed boundaries, Jacobi order of the moves,
// regions, and Taubin's volume-keeping form against plain passes.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/LegacyRandom.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/selection/MeshSelection.h"
#include "mesh_processing/LaplacianSmoother.h"
#include "mesh_processing/MeshGenerators.h"
#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::LaplacianSmoother;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;
using measuretest::SignedVolume;
using measuretest::VectorsNear;
using meshtest::AddGrid;

// A grid whose interior vertices are lifted and shifted by a fixed pattern,
// so that every pass has something to move.
void AddBumpyGrid(VFTriangleMesh& mesh, unsigned n)
{
    AddGrid(mesh, n, n);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (!mesh.IsBoundaryVertex(*it)) {
            const float f = static_cast<float>(*it);
            // The shift depends only on the vertex id, so the surface is uneven but the same in
            // every run. The boundary keeps its flat grid positions.
            mesh.GetVertexRef(*it) += Vector3f(0.2f * std::sin(f), 0.15f * std::cos(3.0f * f), std::sin(1.7f * f));
        }
    }
}

// Copies the positions, keyed by vertex id, so that they stay valid while the mesh is smoothed and
// can be looked up for any neighbour.
std::map<unsigned, Vector3f> Positions(const VFTriangleMesh& mesh)
{
    std::map<unsigned, Vector3f> positions;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        positions[*it] = mesh.GetVertexRef(*it);
    }
    return positions;
}

void AddSphere(VFTriangleMesh& mesh, int nStacks, int nSlices)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(mesh);
}

struct WeightCase
{
    int nWeightMode;
    // Becomes the ending of the test's name, so it may hold only letters, digits and underscores.
    const char* pName;
};

class SmootherWeightsTest : public ::testing::TestWithParam<WeightCase>
{
};

TEST_P(SmootherWeightsTest, BoundaryVerticesNeverMove)
{
    VFTriangleMesh mesh;
    AddBumpyGrid(mesh, 6);
    const auto before = Positions(mesh);
    LaplacianSmoother smoother;
    smoother.SetMesh(&mesh);
    smoother.m_nWeightMode = GetParam().nWeightMode;
    // The three kinds of smoothing run one after another on the same mesh, so a boundary vertex
    // moved by any of them would show in the exact comparison below.
    smoother.Smooth(5, 0.8f);
    smoother.SmoothTaubin(3, 0.1f, 0.6307f);
    smoother.SmoothScaled(2, 0.5f);
    bool bInteriorMoved = false;
    for (const auto& entry : before) {
        const Vector3f& vNow = mesh.GetVertexRef(entry.first);
        if (mesh.IsBoundaryVertex(entry.first)) {
            EXPECT_EQ(entry.second, vNow) << "boundary vertex " << entry.first;
        } else if ((vNow - entry.second).Length() > 1e-3f) {
            bInteriorMoved = true;
        }
    }
    // Without this check, a smoother that moves nothing at all would pass.
    EXPECT_TRUE(bInteriorMoved);
}

INSTANTIATE_TEST_SUITE_P(Weights, SmootherWeightsTest,
                         ::testing::Values(WeightCase{LaplacianSmoother::UniformWeights, "uniform"},
                                           WeightCase{LaplacianSmoother::CotangentWeights, "cotangent"}),
                         [](const ::testing::TestParamInfo<WeightCase>& info) { return info.param.pName; });

TEST(LaplacianSmootherTest, OneUniformPassWithAlphaOneMovesToTheCentroidOfTheOldNeighbours)
{
    VFTriangleMesh mesh;
    AddBumpyGrid(mesh, 5);
    const auto before = Positions(mesh);
    LaplacianSmoother smoother;
    smoother.SetMesh(&mesh);
    // With a factor of 1 a vertex goes the whole way to the mean of its neighbours, so the result
    // of one pass can be worked out by hand.
    smoother.Smooth(1, 1.0f);
    for (const auto& entry : before) {
        if (mesh.IsBoundaryVertex(entry.first)) {
            continue;
        }
        std::vector<unsigned> ring;
        ASSERT_TRUE(mesh.GetVertexOneRing(entry.first, ring, false));
        Vector3f vCentroid = Vector3f::ZERO;
        for (unsigned j : ring) {
            // Takes the neighbours from before the pass, not from the mesh. If vertices were
            // updated one by one in place, later ones would see neighbours already moved and miss
            // this centroid.
            vCentroid += before.at(j);
        }
        vCentroid /= static_cast<float>(ring.size());
        EXPECT_TRUE(VectorsNear(vCentroid, mesh.GetVertexRef(entry.first), 1e-5f)) << "vertex " << entry.first;
    }
}

TEST(LaplacianSmootherTest, RegionLimitsTheMovesToItsVertices)
{
    VFTriangleMesh mesh;
    AddBumpyGrid(mesh, 6);
    const auto before = Positions(mesh);

    // A region of ids the mesh does not have changes nothing.
    LaplacianSmoother outside;
    outside.SetMesh(&mesh);
    // A region that matches no vertex must not be taken for no region at all, which would smooth
    // the whole grid.
    outside.SetRegion({}, {100000, 100001});
    outside.Smooth(4, 1.0f);
    EXPECT_EQ(before, Positions(mesh));

    // A selection of two triangles smooths their interior corners only.
    xgm::MeshSelection selection(&mesh);
    // Two triangles per cell and six cells per row: row 3, column 3 gives 2 * 21 = 42, and 43 is
    // the other half of the same cell. Its corners are all inside the grid, so none is held as
    // boundary.
    const unsigned tA = 2 * (6 * 3 + 3);
    selection.SelectTriangle(tA);
    selection.SelectTriangle(tA + 1);
    LaplacianSmoother smoother;
    smoother.SetMesh(&mesh);
    smoother.SetRegion(selection);
    smoother.Smooth(3, 0.5f);
    const unsigned* pA = mesh.GetTriangle(tA);
    const unsigned* pB = mesh.GetTriangle(tA + 1);
    // A set, because the two triangles share an edge: six corner entries leave four vertices.
    std::set<unsigned> corners(pA, pA + 3);
    corners.insert(pB, pB + 3);
    EXPECT_EQ(corners, selection.m_SelectedVertices);
    for (const auto& entry : before) {
        const bool bMoved = !(mesh.GetVertexRef(entry.first) == entry.second);
        // Tests both directions: each corner must have moved, and every other vertex must be
        // exactly where it was.
        EXPECT_EQ(corners.count(entry.first) != 0, bMoved) << "vertex " << entry.first;
    }
}

// Dense scans bring millions of vertices: the records must stay small. A
// record and its share of the neighbour lists take about 72 bytes a vertex
// of a closed mesh; one heap list per record and value kind took 250.
TEST(LaplacianSmootherTest, RecordsOfAClosedMeshTakeUnderAHundredBytesAVertex)
{
    VFTriangleMesh mesh;
    AddSphere(mesh, 120, 120);
    LaplacianSmoother smoother;
    smoother.SetMesh(&mesh);
    // One record per vertex. On a closed triangle mesh a vertex has just under six neighbours on
    // average, which bounds its share of the neighbour lists.
    ASSERT_EQ(smoother.GetRecords().size(), mesh.GetVertexCount());
    EXPECT_LT(smoother.GetMemorySize(), 100u * mesh.GetVertexCount());
    // Smoothing leaves the size alone: the lists are read once.
    const size_t nBytes = smoother.GetMemorySize();
    smoother.Smooth(2, 1.0f);
    EXPECT_EQ(smoother.GetMemorySize(), nBytes);
}

TEST(LaplacianSmootherTest, TaubinKeepsTheVolumeThatPlainPassesLose)
{
    // 50 x 49 + 2 = 2452 vertices, slightly roughened.
    VFTriangleMesh plain;
    AddSphere(plain, 50, 50);
    xgm::LegacyRandom random(7);
    for (auto it = plain.VerticesBegin(); it != plain.VerticesEnd(); ++it) {
        // The remainder runs from 0 to 999, so the scale runs from 0.99 to just under 1.01: a
        // roughness of about one percent of the radius.
        const float fScale = 1.0f + 0.01f * (static_cast<float>(random.Next() % 1000) / 500.0f - 1.0f);
        plain.GetVertexRef(*it) *= fScale;
    }
    // Copied after the roughening, so both smoothers start from the same surface and one starting
    // volume serves both.
    VFTriangleMesh taubin(plain);
    ASSERT_EQ(2452u, plain.GetVertexCount());
    const double dVolume = SignedVolume(plain);

    LaplacianSmoother plainSmoother;
    plainSmoother.SetMesh(&plain);
    // The factor equals the last argument of the Taubin call below, so the two runs smooth with
    // comparable strength.
    plainSmoother.Smooth(10, 0.6307f);
    LaplacianSmoother taubinSmoother;
    taubinSmoother.SetMesh(&taubin);
    // Taubin's method follows each shrinking pass with a slightly stronger one outwards, which
    // gives back the volume that the first one took.
    taubinSmoother.SmoothTaubin(10, 0.1f, 0.6307f);

    // The change is relative to the starting volume; the absolute values make it independent of
    // the direction in which the triangles are wound.
    const double dPlainChange = std::fabs(SignedVolume(plain) - dVolume) / std::fabs(dVolume);
    const double dTaubinChange = std::fabs(SignedVolume(taubin) - dVolume) / std::fabs(dVolume);
    EXPECT_LT(dTaubinChange, 0.01);
    // Shows that the comparison means something: on this surface plain passes do lose volume, at
    // least twice what Taubin's form is allowed.
    EXPECT_GT(dPlainChange, 0.02);
}

}  // namespace
