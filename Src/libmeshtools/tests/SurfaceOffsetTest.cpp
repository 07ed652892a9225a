// The offset operator: setters and defaults, the iteration count, targets of
// vertices outside the region, the separate copy at the offset distance, the
// soft in-place move with its border held, the accuracy of the solve on a
// sphere, the same result on one and on four workers, and remeshing passes
// that settle over the rounds.

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <thread>

#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceOffset.h"
#include "mesh_processing/ParallelJobs.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using namespace mrtest;

// A unit-radius latitude/longitude sphere.
void AddUnitSphere(xgm::VFTriangleMesh& mesh)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 32;
    sphere.m_nSlices = 48;
    sphere.Generate(mesh);
    MeshUtils::EstimateNormals(mesh, 1, false);
}

std::set<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> s;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        s.insert(*it);
    }
    return s;
}

// A pool of real threads running the blocks in interleaved order.
class ThreadedJobManager : public xgm::IParallelJobManager
{
public:
    explicit ThreadedJobManager(unsigned nThreads) : m_nThreads(nThreads) {}
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction*) override
    {
        pJob->Begin();
        const unsigned nBlocks = pJob->NumBlocks();
        std::vector<std::shared_ptr<xgm::IBlockData>> vData(m_nThreads);
        std::vector<std::thread> vThreads;
        for (unsigned t = 0; t < m_nThreads; ++t) {
            pJob->MakeBlockData(vData[t]);
            vThreads.emplace_back([&, t]() {
                for (unsigned b = t; b < nBlocks; b += m_nThreads) {
                    pJob->ProcessBlock(vData[t].get(), b);
                }
            });
        }
        for (std::thread& thread : vThreads) {
            thread.join();
        }
        pJob->Finish(vData);
        return true;
    }

private:
    unsigned m_nThreads;
};

TEST(SurfaceOffset, SettersClampAndDefaultsFollowTheMeanEdge)
{
    xgm::SurfaceOffset op;
    op.SetDensity(1.7f);
    EXPECT_EQ(op.GetDensity(), 1.0f);
    op.SetDensity(-0.2f);
    EXPECT_EQ(op.GetDensity(), 0.0f);
    op.SetSoften(-2.0f);
    EXPECT_EQ(op.GetSoften(), 0.0f);
    op.SetOffset(0.2f);
    for (float fBad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        op.SetOffset(fBad);
        EXPECT_EQ(op.GetOffset(), 0.2f);
    }

    // No regions: the offset stays (no division by zero).
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 4, 0.0f);
    op.Initialize(&surface);
    op.SetEditTriangles({});
    op.SetOffset(0.3f);
    op.InitializeParameters();
    EXPECT_EQ(op.GetOffset(), 0.3f);
    EXPECT_EQ(op.GetDensity(), 0.5f);

    // Unit cells: edges of 1 and sqrt 2, mean (2 + sqrt 2) / 3 per triangle pair.
    ASSERT_TRUE(op.SetEditTriangles(Block(4, 1, 2, 1, 2)));
    op.SetPreserveGroups(true);
    op.InitializeParameters();
    const float fMean = op.GetOffsetROIs()[0].fMeanEdgeLength;
    EXPECT_GT(fMean, 1.0f);
    EXPECT_FLOAT_EQ(op.GetMeanEdgeLength(), fMean);
    EXPECT_NEAR(op.GetOffset(), std::ceil(2.0 * fMean * 1000.0 - 0.49) / 1000.0, 1e-6);
    EXPECT_TRUE(op.GetPreserveGroups());
    EXPECT_FALSE(op.GetConnected());
}

// A strip of equilateral triangles of side fSide: every edge has that length.
void AddEquilateralStrip(xgm::VFTriangleMesh& mesh, float fSide, unsigned nTriangles)
{
    const float h = fSide * std::sqrt(3.0f) / 2.0f;
    std::vector<unsigned> v;
    for (unsigned i = 0; i < nTriangles + 2; ++i) {
        v.push_back(mesh.AppendVertex(Wm4::Vector3f(0.5f * fSide * static_cast<float>(i), i % 2 ? h : 0.0f, 0.0f)));
    }
    for (unsigned i = 0; i < nTriangles; ++i) {
        if (i % 2 == 0) {
            mesh.AppendTriangle(v[i], v[i + 2], v[i + 1]);
        } else {
            mesh.AppendTriangle(v[i], v[i + 1], v[i + 2]);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

TEST(SurfaceOffset, DefaultOffsetRoundsToThreeDecimals)
{
    struct Row
    {
        float fEdge;
        float fOffset;
    };
    for (const Row& row : {Row{0.1234f, 0.247f}, Row{0.123f, 0.246f}, Row{0.25f, 0.5f}}) {
        SCOPED_TRACE(row.fEdge);
        xgm::GSurface surface;
        AddEquilateralStrip(*surface.GetMesh(), row.fEdge, 6);
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(AllTriangles(*surface.GetMesh())));
        op.InitializeParameters();
        EXPECT_NEAR(op.GetMeanEdgeLength(), row.fEdge, 1e-6f);
        EXPECT_FLOAT_EQ(op.GetOffset(), row.fOffset);
    }
}

TEST(SurfaceOffset, IterationsStayWithinFiveAndAHundred)
{
    struct Row
    {
        float fOffset, fStep;
        int nRounds;
    };
    const Row rows[] = {{0.0f, 1.0f, 5},   {0.1f, 1.0f, 5},     {-5.0f, 1.0f, 7},      {20.0f, 1.0f, 30},
                        {70.0f, 1.0f, 100}, {1e30f, 1e-30f, 100}, {1.0f, 0.0f, 5}};
    for (const Row& row : rows) {
        EXPECT_EQ(xgm::SurfaceOffset::IterationCount(row.fOffset, row.fStep), row.nRounds) << row.fOffset;
    }
}

TEST(SurfaceOffset, VerticesOutsideTheRegionKeepTheirPositionAsTarget)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 4, 0.0f);
    xgm::SurfaceOffset op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(4, 1, 2, 1, 2)));
    op.SetOffset(0.5f);
    const xgm::VFTriangleMesh& roiMesh = op.GetROIs()[0].ROIMesh;
    std::vector<Wm4::Vector3f> vTargets;
    op.ComputeOffsetTargets(roiMesh, 0, vTargets);
    const auto& sTris = op.GetOffsetROIs()[0].sTriangles;
    unsigned nOutside = 0;
    for (auto it = roiMesh.VerticesBegin(); it != roiMesh.VerticesEnd(); ++it) {
        bool bInRegion = false;
        for (unsigned tID : sTris) {
            const unsigned* t = roiMesh.GetTriangle(tID);
            bInRegion = bInRegion || t[0] == *it || t[1] == *it || t[2] == *it;
        }
        const Wm4::Vector3f vExpected = roiMesh.GetVertexRef(*it) + Wm4::Vector3f(0, 0, bInRegion ? 0.5f : 0.0f);
        EXPECT_LT((vTargets[*it] - vExpected).Length(), 1e-6f) << *it;
        nOutside += bInRegion ? 0 : 1;
    }
    EXPECT_GT(nOutside, 0u);
}

TEST(SurfaceOffset, SeparateCopyLiesAtTheOffsetBesideTheUnchangedRegion)
{
    for (float fOffset : {0.4f, -0.4f}) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        const auto before = GeometryOf(*surface.GetMesh());
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
        op.InitializeParameters();
        op.SetOffset(fOffset);
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const auto after = GeometryOf(mesh);
        EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()));
        ASSERT_FALSE(op.GetOutputTriangles().empty());
        EXPECT_EQ(after.size(), before.size() + op.GetOutputTriangles().size());
        for (unsigned tID : op.GetOutputTriangles()) {
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(mesh.GetVertexRef(t[j]).Z(), fOffset, 0.02f) << tID;
            }
            // Facing away from the surface for a positive offset, towards it otherwise.
            EXPECT_GT(mesh.GetTriNormal(tID).Z() * fOffset, 0.0f) << tID;
        }
        EXPECT_TRUE(MeshIsSound(mesh));
    }
}

// A distance of many edge lengths, as a dense scan gives (a few millimetres
// over edges of a twentieth of one): the copy still reaches it, not only as
// far as the solve's rounds of one mean edge each would carry it.
TEST(SurfaceOffset, ACopyFarMoreEdgesAwayThanTheSolveHasRoundsReachesTheOffset)
{
    for (float fOffset : {2.0f, 200.0f, -200.0f}) {
        SCOPED_TRACE(fOffset);
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 40, 0.0f);
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(40, 18, 21, 18, 21)));
        op.InitializeParameters();
        ASSERT_GT(std::fabs(fOffset) / op.GetMeanEdgeLength(), 1.0f);
        op.SetOffset(fOffset);
        ASSERT_EQ(op.GetOffset(), fOffset);
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        ASSERT_FALSE(op.GetOutputTriangles().empty());
        for (unsigned tID : op.GetOutputTriangles()) {
            const unsigned* t = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(mesh.GetVertexRef(t[j]).Z(), fOffset, 0.01f * std::fabs(fOffset)) << tID;
            }
            EXPECT_GT(mesh.GetTriNormal(tID).Z() * fOffset, 0.0f) << tID;
        }
        EXPECT_TRUE(MeshIsSound(mesh));
    }
}

TEST(SurfaceOffset, TexturedSeparateCopyKeepsItsUVs)
{
    for (float fOffset : {0.4f, -0.4f}) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        AddTexture(surface);
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 3, 1, 3)));
        op.InitializeParameters();
        op.SetOffset(fOffset);
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, false);
        EXPECT_TRUE(pLayer->CheckConsistency());
        ASSERT_FALSE(op.GetOutputTriangles().empty());
        for (unsigned tID : op.GetOutputTriangles()) {
            ASSERT_TRUE(pLayer->IsTriangle(tID)) << tID;
            // Chart 0 (x below 4): UVs near the xy position / 8, material 0.
            EXPECT_EQ(pLayer->GetTriangleGroup(tID), 0u);
            const unsigned* pTri = mesh.GetTriangle(tID);
            const unsigned* pUV = pLayer->GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                const Wm4::Vector3f& p = mesh.GetVertexRef(pTri[j]);
                const Wm4::Vector3f& uv = pLayer->GetVertexRef(pUV[j]);
                EXPECT_NEAR(uv.X(), p.X() / 8.0f, 0.02f);
                EXPECT_NEAR(uv.Y(), p.Y() / 8.0f, 0.02f);
            }
        }
    }
}

TEST(SurfaceOffset, SoftOffsetMovesTheRegionInPlaceWithItsBorderHeld)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const size_t nTriangles = mesh.GetTriangleCount();
    xgm::SurfaceOffset op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.InitializeParameters();
    op.SetOffset(0.5f);
    op.SetSoften(1.0f);
    ASSERT_TRUE(op.Validate(false));
    // The one-ring's outer border stays exactly in place.
    const auto& roi = op.GetROIs()[0];
    const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
    unsigned nBorder = 0;
    for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
        if (edit.IsBoundaryVertex(*it)) {
            const unsigned vSurface = roi.ROIVertexMap.GetOld(*it);
            ASSERT_NE(vSurface, IMesh::InvalidID);
            EXPECT_EQ((edit.GetVertexRef(*it) - mesh.GetVertexRef(vSurface)).Length(), 0.0f);
            ++nBorder;
        }
    }
    EXPECT_GT(nBorder, 0u);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    // No copy: the region itself rises (the centroid corrections of the
    // falloff slope lift the plateau somewhat past the offset), no sheet is
    // added and no border opens.
    float fTop = 0.0f;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        fTop = std::max(fTop, mesh.GetVertexRef(*it).Z());
    }
    EXPECT_GT(fTop, 0.4f);
    EXPECT_LT(fTop, 0.75f);
    EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, 32u);
    EXPECT_TRUE(MeshIsSound(mesh));
    EXPECT_GE(mesh.GetTriangleCount(), nTriangles / 2);
}

TEST(SurfaceOffset, SphereOffsetKeepsItsDistanceEverywhere)
{
    for (float fOffset : {0.1f, -0.1f}) {
        SCOPED_TRACE(fOffset);
        xgm::GSurface surface;
        AddUnitSphere(*surface.GetMesh());
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(AllTriangles(*surface.GetMesh())));
        op.InitializeParameters();
        op.SetOffset(fOffset);
        ASSERT_TRUE(op.Validate(false));
        const xgm::VFTriangleMesh& copy = op.GetOffsetROIs()[0].offsetMesh;
        ASSERT_GT(copy.GetTriangleCount(), 0u);
        xgm::IMeshOctree& octree = surface.GetOctree();
        octree.GetBounds();
        for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
            Wm4::Vector3f q;
            unsigned tID = IMesh::InvalidID;
            ASSERT_TRUE(octree.FindNearestPoint(copy.GetVertexRef(*it), q, tID));
            EXPECT_NEAR((copy.GetVertexRef(*it) - q).Length(), 0.1f, 0.01f) << *it;
            // The right side of the surface.
            EXPECT_GT((copy.GetVertexRef(*it).Length() - 1.0f) * fOffset, 0.0f) << *it;
        }
        // No inverted triangle: each faces outwards (inwards for the reversed copy).
        for (auto it = copy.TrianglesBegin(); it != copy.TrianglesEnd(); ++it) {
            Wm4::Vector3f v[3];
            copy.GetTriVertices(*it, v);
            const Wm4::Vector3f c = (v[0] + v[1] + v[2]) / 3.0f;
            EXPECT_GT(copy.GetTriNormal(*it).Dot(c) * fOffset, 0.0f) << *it;
        }
    }
}

TEST(SurfaceOffset, SameResultOnOneAndFourWorkers)
{
    std::vector<std::multiset<std::vector<long>>> vResults;
    std::vector<std::vector<float>> vPositions;
    for (unsigned nWorkers : {1u, 4u}) {
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.3f);
        ThreadedJobManager jobs(nWorkers);
        xgm::SurfaceOffset op;
        op.SetParallelJobManager(&jobs);
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 1, 6, 1, 6)));
        op.InitializeParameters();
        op.SetOffset(0.6f);
        ASSERT_TRUE(op.Validate(false));
        const xgm::VFTriangleMesh& copy = op.GetOffsetROIs()[0].offsetMesh;
        std::vector<float> vAll;
        for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = copy.GetVertexRef(*it);
            vAll.insert(vAll.end(), {p.X(), p.Y(), p.Z()});
        }
        vPositions.push_back(vAll);
    }
    EXPECT_EQ(vPositions[0], vPositions[1]);
}

// Runs each job on the calling thread and checks, around every job, that the
// surface octree is built when the job starts and not rebuilt while it runs.
class OctreeWatchingJobManager : public xgm::IParallelJobManager
{
public:
    explicit OctreeWatchingJobManager(xgm::IMeshOctree& octree) : m_octree(octree)
    {
        m_connection = m_octree.m_NodeReleasedSignal.Connect([this](const xgm::IMeshOctree::OctreeNode*) {
            if (m_bInJob) {
                ++m_nReleasedInJobs;
            }
        });
    }
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction*) override
    {
        ++m_nJobs;
        m_nUnbuiltAtStart += m_octree.IsEmpty() ? 1 : 0;
        const auto* pRoot = m_octree.GetRoot();
        m_bInJob = true;
        pJob->Begin();
        std::vector<std::shared_ptr<xgm::IBlockData>> vData(1);
        pJob->MakeBlockData(vData[0]);
        for (unsigned b = 0; b < pJob->NumBlocks(); ++b) {
            pJob->ProcessBlock(vData[0].get(), b);
        }
        pJob->Finish(vData);
        m_bInJob = false;
        m_nRootChanges += m_octree.GetRoot() != pRoot ? 1 : 0;
        return true;
    }

    int m_nJobs = 0;
    int m_nUnbuiltAtStart = 0;
    int m_nRootChanges = 0;
    int m_nReleasedInJobs = 0;

private:
    xgm::IMeshOctree& m_octree;
    xgm::ScopedSignalConnection m_connection;
    bool m_bInJob = false;
};

TEST(SurfaceOffset, NearestPointJobsNeverBuildTheOctree)
{
    // A fresh surface (no octree yet), and one whose octree went stale when
    // the mesh changed after it was built.
    for (bool bStale : {false, true}) {
        SCOPED_TRACE(bStale);
        xgm::GSurface surface;
        AddUnitSphere(*surface.GetMesh());
        if (bStale) {
            surface.GetOctree().GetBounds();
            surface.GetOctree().Clear();
        }
        OctreeWatchingJobManager jobs(surface.GetOctree());
        xgm::SurfaceOffset op;
        op.SetParallelJobManager(&jobs);
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(AllTriangles(*surface.GetMesh())));
        op.InitializeParameters();
        op.SetOffset(0.1f);
        ASSERT_TRUE(op.Validate(false));
        EXPECT_GT(jobs.m_nJobs, 0);
        EXPECT_EQ(jobs.m_nUnbuiltAtStart, 0);
        EXPECT_EQ(jobs.m_nRootChanges, 0);
        EXPECT_EQ(jobs.m_nReleasedInJobs, 0);
    }
}

TEST(SurfaceOffset, OffsetStaysWithinTenDiagonalsOfTheSurface)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 4, 0.0f);  // 4 x 4 x 0: diagonal 4 sqrt 2
    xgm::SurfaceOffset op;
    op.SetOffset(1e9f);  // no surface yet: kept as typed
    EXPECT_EQ(op.GetOffset(), 1e9f);
    op.Initialize(&surface);
    const float fLimit = 10.0f * 4.0f * std::sqrt(2.0f);
    const struct
    {
        float fIn, fStored;
    } rows[] = {{0.5f, 0.5f}, {-3.0f, -3.0f}, {1e9f, fLimit}, {-1e30f, -fLimit}, {fLimit, fLimit}};
    for (const auto& row : rows) {
        op.SetOffset(row.fIn);
        EXPECT_NEAR(op.GetOffset(), row.fStored, 1e-4f) << row.fIn;
    }
}

TEST(SurfaceOffset, CopyBorderKeepsTheRegionLoopEdges)
{
    // Without a fixed boundary the copy's border may move, but its loop edges
    // stay edges.
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    xgm::SurfaceOffset op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.InitializeParameters();
    op.SetDensity(0.0f);
    op.SetOffset(0.5f);
    ASSERT_TRUE(op.Validate(false));
    const xgm::SurfaceOffset::OffsetROI& oroi = op.GetOffsetROIs()[0];
    const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
    ASSERT_EQ(oroi.vOffsetLoops.size(), 1u);
    const std::vector<unsigned>& loop = oroi.vOffsetLoops[0];
    ASSERT_EQ(loop.size(), oroi.vLoops[0].vLoop.size());
    // Every loop edge but the one that closes the loop is held.
    for (size_t i = 0; i + 1 < loop.size(); ++i) {
        const unsigned a = loop[i], b = loop[i + 1];
        ASSERT_TRUE(edit.IsVertex(a) && edit.IsVertex(b)) << i;
        EXPECT_TRUE(edit.IsBoundaryEdge(edit.FindEdge(a, b))) << i;
    }
}

TEST(SurfaceOffset, WallRowsFollowTheOffsetAndAreCapped)
{
    struct Row
    {
        float fOffset, fEdge;
        int nRows;
    };
    const Row rows[] = {{0.75f, 0.25f, 4}, {-0.75f, 0.25f, 4}, {0.1f, 1.0f, 2}, {0.0f, 1.0f, 1},
                        {1e6f, 1e-3f, xgm::SurfaceOffset::MaxWallRows}, {1.0f, 0.0f, 1}};
    for (const Row& row : rows) {
        EXPECT_EQ(xgm::SurfaceOffset::WallRowCount(row.fOffset, row.fEdge, 1.0f), row.nRows) << row.fOffset;
    }
}

double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d v[3];
        mesh.GetTriVertices(*it, v);
        dVolume += v[0].Dot(v[1].Cross(v[2])) / 6.0;
    }
    return dVolume;
}

TEST(SurfaceOffset, ConnectedWholeSheetBecomesAClosedShell)
{
    for (float fOffset : {0.5f, -0.5f}) {
        SCOPED_TRACE(fOffset);
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 4, 0.0f);
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(AllTriangles(*surface.GetMesh())));
        op.InitializeParameters();
        ASSERT_TRUE(op.GetOffsetROIs()[0].bOpenPatch);
        op.SetOffset(fOffset);
        op.SetConnected(true);
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, 0u);
        EXPECT_TRUE(MeshIsSound(mesh));
        // Outward-facing: the slab of 4 x 4 x 0.5 has a positive volume.
        EXPECT_NEAR(SignedVolume(mesh), 8.0, 0.2);
        const int K = xgm::SurfaceOffset::WallRowCount(fOffset, op.GetOffsetROIs()[0].fMeanEdgeLength, 1.0f);
        EXPECT_EQ(op.GetWallTriangles().size(), static_cast<size_t>(2 * K * 16));
    }
}

TEST(SurfaceOffset, ConnectedInnerRegionIsReplacedWithWalls)
{
    for (float fOffset : {0.75f, -0.75f}) {
        SCOPED_TRACE(fOffset);
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
        op.InitializeParameters();
        op.SetOffset(fOffset);
        op.SetConnected(true);
        xgm::SurfaceChange change;
        ASSERT_TRUE(op.ComputeSurfaceChange(change));
        const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, 32u);
        EXPECT_TRUE(MeshIsSound(mesh));
        // The selected cells are gone from the plane: nothing flat inside the block.
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(*it, v);
            const Wm4::Vector3f c = (v[0] + v[1] + v[2]) / 3.0f;
            if (c.X() > 2.2f && c.X() < 5.8f && c.Y() > 2.2f && c.Y() < 5.8f) {
                EXPECT_GT(std::fabs(c.Z()), 0.05f) << *it;
            }
        }
        // Orientation consistent with the surface: the volume under the raised
        // (or sunk) block stays signed like the offset.
        EXPECT_GT(SignedVolume(mesh) * fOffset, 0.0);
        EXPECT_FALSE(op.GetWallTriangles().empty());
    }
}

TEST(SurfaceOffset, ReplacementLeavesLoopsOnTheOpenBoundaryWithoutWalls)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    xgm::SurfaceOffset op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 0, 3, 0, 3)));
    op.InitializeParameters();
    ASSERT_FALSE(op.GetOffsetROIs()[0].bOpenPatch);
    op.SetOffset(0.5f);
    op.SetConnected(true);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.GetWallTriangles().empty());
}

// A connected offset of a textured surface: the copy keeps the region's UVs,
// the walls get a strip of UVs of their own at the loop's texel density, the
// region reports no output triangles, the wall UVs go to the debug output
// (never to standard output), and undo restores the stored surface exactly.
TEST(SurfaceOffset, ConnectedOffsetOfATexturedSurfaceGivesTheWallsUVs)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    AddTexture(surface);
    const auto before = StoredBytes(surface);
    xgm::SurfaceOffset op;
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    op.InitializeParameters();
    op.SetConnected(true);
    op.SetOffset(0.5f);
    xgm::DebugOutputCapture capture;
    ::testing::internal::CaptureStdout();
    xgm::SurfaceChange change;
    const bool bOK = op.ComputeSurfaceChange(change);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(bOK) << op.GetError();
    EXPECT_TRUE(op.GetOutputTriangles().empty());
    EXPECT_NE(capture.Text().find("SurfaceOffset::FinalizeEdit uv: "), std::string::npos);

    // Every triangle has its UVs, and the walls' UVs span the wall: the
    // strip's v runs over the offset at the loop's texel density (1/8).
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, false);
    EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    unsigned nMissing = 0;
    float fMinV = FLT_MAX, fMaxV = -FLT_MAX;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (!layer.IsTriangle(*it)) {
            ++nMissing;
            continue;
        }
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(*it, v);
        if (std::fabs(v[0].Z() - v[1].Z()) > 1e-3f || std::fabs(v[0].Z() - v[2].Z()) > 1e-3f) {
            // A wall triangle (the sheets are flat).
            const unsigned* q = layer.GetTriangle(*it);
            for (int j = 0; j < 3; ++j) {
                fMinV = std::min(fMinV, layer.GetVertexRef(q[j]).Y());
                fMaxV = std::max(fMaxV, layer.GetVertexRef(q[j]).Y());
            }
        }
    }
    EXPECT_EQ(nMissing, 0u);
    EXPECT_NEAR(fMaxV - fMinV, 0.5f / 8.0f, 1e-4f);

    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
}

}  // namespace

TEST(SurfaceOffset, RemeshingEditsDieDownOverTheRounds)
{
    // A latitude/longitude sphere (long thin triangles at the poles) and a
    // coarse torus whose edges are shorter inside than outside, offset by the
    // tool's default of two mean edges (five rounds; the copy is at the
    // distance after the second). From then on a round's remeshing should
    // only touch what the correction moved, not split and collapse the same
    // edges again every round.
    for (bool bTorus : {false, true}) {
        SCOPED_TRACE(bTorus ? "torus" : "sphere");
        xgm::GSurface surface;
        if (bTorus) {
            AddTorus(*surface.GetMesh());
        } else {
            AddUnitSphere(*surface.GetMesh());
        }
        xgm::SurfaceOffset op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(AllTriangles(*surface.GetMesh())));
        op.InitializeParameters();
        ASSERT_TRUE(op.Validate(false));
        const std::vector<size_t>& vEdits = op.GetRoundEdits();
        ASSERT_EQ(vEdits.size(), 5u);
        const size_t nTriangles = op.GetOffsetROIs()[0].offsetMesh.GetTriangleCount();
        for (size_t r = 2; r < vEdits.size(); ++r) {
            EXPECT_LT(vEdits[r], nTriangles / 20) << "round " << r << " of " << nTriangles << " triangles";
        }
    }
}
