// The region remesher: the edge length range per goal and density, linear
// subdivision, the transition band weights and their distances across region
// recomputation, painted alpha kept, the fairing rounds and cancellation, and
// random regions of coarse closed models remeshed closed and manifold.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MeasuresTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/SurfaceRemesher.h"

namespace {

using namespace mrtest;

TEST(SurfaceRemesher, EdgeLengthRangePerGoal)
{
    struct Case
    {
        int nGoal;
        float fDensity;
        float fMin, fMax;  // for average 2 and target length 3
    };
    const Case cases[] = {
        {0, 0.0f, 4.0f, 8.0f},  {0, 0.5f, 1.5f, 3.0f}, {0, 1.0f, 0.5f, 1.0f}, {1, 0.5f, 1.5f, 3.0f},
        {3, 1.0f, 0.5f, 1.0f},  {2, 0.0f, 2.4f, 4.0f}, {2, 1.0f, 2.4f, 4.0f}, {4, 0.5f, 2.4f, 4.0f},
        {-1, 0.5f, 2.4f, 4.0f},
    };
    for (const Case& c : cases) {
        float fMin = 0.0f, fMax = 0.0f;
        xgm::SurfaceRemesher::EdgeLengthRange(c.nGoal, c.fDensity, 3.0f, 2.0f, fMin, fMax);
        EXPECT_NEAR(fMin, c.fMin, 1e-5f) << c.nGoal << " " << c.fDensity;
        EXPECT_NEAR(fMax, c.fMax, 1e-5f) << c.nGoal << " " << c.fDensity;
    }
    float fMin = 0.0f, fMax = 0.0f;
    xgm::SurfaceRemesher::EdgeLengthRange(2, 0.5f, 3.0f, 2.0f, fMin, fMax);
    EXPECT_EQ(fMax, 1.3333334f * 3.0f);
}

TEST(SurfaceRemesher, BandWeights)
{
    const struct
    {
        float s, w, fWeight;
    } cases[] = {{0.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 1.0f - 0.5625f}, {2.0f, 2.0f, 1.0f}, {5.0f, 2.0f, 1.0f},
                 {FLT_MAX, 2.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(xgm::SurfaceRemesher::BandWeight(c.s, c.w), c.fWeight) << c.s;
    }
    EXPECT_TRUE(xgm::SurfaceRemesher::IsLinearSubdivision(3, 0.25f));
    EXPECT_TRUE(xgm::SurfaceRemesher::IsLinearSubdivision(0, 0.0f));
    EXPECT_FALSE(xgm::SurfaceRemesher::IsLinearSubdivision(0, 0.25f));
}

// A remesher on the wavy 8 x 8 grid over the given cells, tool defaults.
struct RemeshFixture
{
    explicit RemeshFixture(const std::set<unsigned>& sel, float fWave = 0.3f)
    {
        AddGrid(*surface.GetMesh(), 8, fWave);
        op.Initialize(&surface);
        EXPECT_TRUE(op.SetEditTriangles(sel));
        op.ResetParameters();
    }
    xgm::GSurface surface;
    xgm::SurfaceRemesher op;
};

TEST(SurfaceRemesher, NoSmoothingRemeshesLikeLinearSubdivision)
{
    RemeshFixture linear(Block(8, 2, 5, 2, 5));
    linear.op.SetGoalType(xgm::SurfaceRemesher::GoalLinearSubdivision);
    linear.op.SetDensity(1.0f);
    ASSERT_TRUE(linear.op.Validate(false));
    RemeshFixture plain(Block(8, 2, 5, 2, 5));
    plain.op.SetDensity(1.0f);
    plain.op.SetSmooth(0.0f);
    ASSERT_TRUE(plain.op.Validate(false));
    const xgm::VFTriangleMesh& a = linear.op.GetEditedROIs()[0].EditMesh;
    EXPECT_GT(a.GetTriangleCount(), 32u);
    EXPECT_EQ(GeometryOf(a), GeometryOf(plain.op.GetEditedROIs()[0].EditMesh));
}

TEST(SurfaceRemesher, ZeroIterationsStillFairs)
{
    // No remesh rounds: the fairing rounds smooth without splits or collapses.
    RemeshFixture fixture(Block(8, 2, 5, 2, 5), 0.0f);
    xgm::VFTriangleMesh& mesh = *fixture.surface.GetMesh();
    mesh.SetVertex(GridVertex(8, 4, 4), Wm4::Vector3f(4.3f, 4.2f, 0.0f));
    ASSERT_TRUE(fixture.op.SetEditTriangles(Block(8, 2, 5, 2, 5)));
    fixture.op.SetIterations(0);
    ASSERT_TRUE(fixture.op.Validate(false));
    const auto& roi = fixture.op.GetROIs()[0];
    const xgm::VFTriangleMesh& edit = fixture.op.GetEditedROIs()[0].EditMesh;
    EXPECT_EQ(edit.GetTriangleCount(), 32u);
    int nMoved = 0;
    for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
        const Wm4::Vector3f d = edit.GetVertexRef(*it) - roi.ROIMesh.GetVertexRef(*it);
        nMoved += d.Length() > 1e-3f ? 1 : 0;
        EXPECT_NEAR(edit.GetVertexRef(*it).Z(), 0.0f, 1e-5f);
    }
    EXPECT_GT(nMoved, 0);
}

TEST(SurfaceRemesher, TransitionBandSurvivesRegionRecomputation)
{
    RemeshFixture fixture(Block(8, 1, 6, 1, 6));
    fixture.op.SetTransitionWidth(1.0f);
    ASSERT_TRUE(fixture.op.Validate(false));
    EXPECT_FLOAT_EQ(fixture.op.GetComputedTransitionBand(), 2.0f);
    ASSERT_FALSE(fixture.op.GetRegionInfo()[0].vBandDistances.empty());
    // A new selection rebuilds the regions; the computed band stays 2.
    ASSERT_TRUE(fixture.op.SetEditTriangles(Block(8, 2, 6, 2, 6)));
    const auto& region = fixture.op.GetRegionInfo()[0];
    const auto& roi = fixture.op.GetROIs()[0];
    ASSERT_GE(region.vBandDistances.size(), roi.ROIMesh.GetMaxVertexID());
    const unsigned vBorder = roi.ROIVertexMap.GetNew(GridVertex(8, 2, 4));
    const unsigned vInner = roi.ROIVertexMap.GetNew(GridVertex(8, 4, 4));
    EXPECT_EQ(region.vBandDistances[vBorder].fDistance, 0.0f);
    EXPECT_GE(region.vBandDistances[vInner].fDistance, 1.0f);
    // Within the computed band only the edit re-runs.
    fixture.op.SetTransitionWidth(1.7f);
    EXPECT_FLOAT_EQ(fixture.op.GetComputedTransitionBand(), 2.0f);
    ASSERT_TRUE(fixture.op.Validate(false));
}

TEST(SurfaceRemesher, BandKeepsPaintedAlphaAndResetsPlainAlpha)
{
    for (float fAlpha : {1.0f, 0.5f}) {
        RemeshFixture fixture(Block(8, 1, 6, 1, 6));
        xgm::VFTriangleMesh& mesh = *fixture.surface.GetMesh();
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            mesh.SetVertexColor(*it, Wm4::Vector4f(0.2f, 0.4f, 0.6f, fAlpha));
        }
        fixture.op.SetEditTriangles(Block(8, 1, 6, 1, 6));
        fixture.op.SetTransitionWidth(1.5f);
        ASSERT_TRUE(fixture.op.Validate(false));
        const xgm::VFTriangleMesh& edit = fixture.op.GetEditedROIs()[0].EditMesh;
        for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
            Wm4::Vector4f c;
            edit.GetVertexColor(*it, c);
            ASSERT_NEAR(c[3], fAlpha, 1e-4f) << *it;
        }
    }
}

class CancelledMonitor : public NullMonitor
{
public:
    CancelledMonitor() { Cancel(); }
};

TEST(SurfaceRemesher, CancelStopsAtNextCheck)
{
    RemeshFixture fixture(Block(8, 1, 6, 1, 6));
    fixture.op.SetTransitionWidth(1.0f);
    fixture.op.Validate(false);  // regions and band ready
    fixture.op.SetDensity(1.0f);
    CancelledMonitor monitor;
    EXPECT_FALSE(fixture.op.ComputeEdits(&monitor));
    EXPECT_EQ(fixture.op.GetCancelState(), 1);
    // The refinement is handed the monitor: no pass runs after the Cancel, so
    // the region is as it was copied, and the band weights are gone again.
    const xgm::VFTriangleMesh& edit = fixture.op.GetEditedROIs()[0].EditMesh;
    EXPECT_EQ(edit.GetTriangleCount(), fixture.op.GetROIs()[0].ROIMesh.GetTriangleCount());
    EXPECT_EQ(edit.GetVertexCount(), fixture.op.GetROIs()[0].ROIMesh.GetVertexCount());
    for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
        Wm4::Vector4f c;
        edit.GetVertexColor(*it, c);
        ASSERT_EQ(c[3], 1.0f);
    }
    ASSERT_NE(fixture.op.GetRefinementWatcher(0), nullptr);
}

// Distance from p to the surface of the axis-aligned box [lo, hi].
float BoxSurfaceDistance(const Wm4::Vector3f& p, const Wm4::Vector3f& lo, const Wm4::Vector3f& hi)
{
    float fOutside = 0.0f, fInside = FLT_MAX;
    for (int a = 0; a < 3; ++a) {
        const float d = std::max(lo[a] - p[a], p[a] - hi[a]);
        fOutside += d > 0.0f ? d * d : 0.0f;
        fInside = std::min(fInside, std::min(p[a] - lo[a], hi[a] - p[a]));
    }
    return fOutside > 0.0f ? std::sqrt(fOutside) : std::max(fInside, 0.0f);
}

TEST(SurfaceRemesher, RegionOfACoarseBoxStaysOnTheBoxAndKeepsItsBorder)
{
    // The top and the +y side of a 12-triangle box, remeshed across the edge
    // between them: vertices near that edge are as near to one side as to the
    // other. The long box's sides are pairs of 40:1 triangles.
    const struct
    {
        const char* szName;
        Wm4::Vector3f vSize;
        float fLength;
    } cases[] = {{"cube", Wm4::Vector3f(1, 1, 1), 0.2f}, {"long thin sides", Wm4::Vector3f(20, 0.5f, 0.5f), 0.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        measuretest::AddBox(mesh, Wm4::Vector3f(0, 0, 0), c.vSize);
        const std::set<unsigned> sRegion = {2, 3, 6, 7};  // top (z max) and the y-max side
        std::set<std::array<float, 3>> border;
        for (unsigned vID : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
            border.insert({p.X(), p.Y(), p.Z()});
        }
        xgm::SurfaceRemesher op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sRegion));
        op.ResetParameters();
        op.SetGoalType(xgm::SurfaceRemesher::GoalTargetEdgeLength);
        op.SetEdgeLength(c.fLength);
        ASSERT_TRUE(op.Validate(false));
        const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
        EXPECT_GT(edit.GetTriangleCount(), 40u);
        EXPECT_TRUE(MeshIsSound(edit));
        size_t nOnBorder = 0;
        for (auto it = edit.VerticesBegin(); it != edit.VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = edit.GetVertexRef(*it);
            EXPECT_LE(BoxSurfaceDistance(p, Wm4::Vector3f(0, 0, 0), c.vSize), 1e-5f) << *it;
            // On the top or on the side, nowhere else.
            EXPECT_TRUE(std::fabs(p.Z() - c.vSize.Z()) <= 1e-5f || std::fabs(p.Y() - c.vSize.Y()) <= 1e-5f) << *it;
            nOnBorder += border.count({p.X(), p.Y(), p.Z()});
        }
        // The region's six corners stay where they were.
        EXPECT_EQ(nOnBorder, 6u);
        ASSERT_TRUE(op.ApplyToSurface(surface));
        EXPECT_EQ(mesh.CountOpenEdges(), 0u);
        EXPECT_TRUE(MeshIsSound(mesh));
    }
}

TEST(SurfaceRemesher, ParameterClampsAndDefaults)
{
    RemeshFixture fixture(Block(8, 2, 5, 2, 5), 0.0f);
    xgm::SurfaceRemesher& op = fixture.op;
    EXPECT_FLOAT_EQ(op.GetEdgeLength(), op.GetMeanEdgeLength());
    EXPECT_TRUE(op.GetSmoothAcrossGroups());
    const struct
    {
        float fIn, fDensity, fLength;
    } cases[] = {{-1.0f, 0.0f, 1e-4f}, {0.25f, 0.25f, 0.25f}, {2.0f, 1.0f, 2.0f}, {5000.0f, 1.0f, 1000.0f}};
    for (const auto& c : cases) {
        op.SetDensity(c.fIn);
        op.SetEdgeLength(c.fIn);
        EXPECT_EQ(op.GetDensity(), c.fDensity) << c.fIn;
        EXPECT_EQ(op.GetEdgeLength(), c.fLength) << c.fIn;
    }
}

// A coarse closed model of 12-triangle boxes (the second, when given, glued
// to the first along their shared face x = 0: a box mirrored about its own
// face, as Mirror leaves a CAD part), outward.
void AddGluedBoxes(xgm::VFTriangleMesh& mesh, bool bMirrored)
{
    std::map<std::array<float, 3>, unsigned> vertices;
    auto Vertex = [&](float x, float y, float z) {
        const auto found = vertices.find({x, y, z});
        if (found != vertices.end()) {
            return found->second;
        }
        const unsigned v = mesh.AppendVertex(Wm4::Vector3f(x, y, z));
        vertices[{x, y, z}] = v;
        return v;
    };
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int nBox = 0; nBox < (bMirrored ? 2 : 1); ++nBox) {
        const float x0 = nBox == 0 ? 0.0f : -2.0f, x1 = nBox == 0 ? 2.0f : 0.0f;
        unsigned v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = Vertex((i & 1) ? x1 : x0, (i & 2) ? 1.0f : 0.0f, (i & 4) ? 0.5f : 0.0f);
        }
        for (int f = 0; f < 6; ++f) {
            // The shared face x = 0 is left out of both.
            if (bMirrored && f == (nBox == 0 ? 4 : 5)) {
                continue;
            }
            mesh.AppendTriangle(v[q[f][0]], v[q[f][1]], v[q[f][2]]);
            mesh.AppendTriangle(v[q[f][0]], v[q[f][2]], v[q[f][3]]);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// Edges on other than two triangles, edges run the same way by both, and
// vertices whose triangles make more than one fan.
int CountClosedManifoldFaults(const xgm::VFTriangleMesh& mesh)
{
    int nFaults = 0;
    std::map<std::pair<unsigned, unsigned>, int> directed;
    std::map<unsigned, std::vector<std::pair<unsigned, unsigned>>> links;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            ++directed[{t[j], t[(j + 1) % 3]}];
            links[t[j]].emplace_back(t[(j + 1) % 3], t[(j + 2) % 3]);
        }
    }
    for (const auto& edge : directed) {
        const auto back = directed.find({edge.first.second, edge.first.first});
        nFaults += edge.second != 1 || back == directed.end() || back->second != 1 ? 1 : 0;
    }
    for (const auto& vertex : links) {
        std::set<unsigned> reached{vertex.second[0].first};
        for (bool bGrew = true; bGrew;) {
            bGrew = false;
            for (const auto& link : vertex.second) {
                if ((reached.count(link.first) != 0) != (reached.count(link.second) != 0)) {
                    reached.insert(link.first);
                    reached.insert(link.second);
                    bGrew = true;
                }
            }
        }
        nFaults += reached.size() != vertex.second.size() ? 1 : 0;
    }
    return nFaults;
}

// Random regions of a 12-triangle box and of a box mirrored about its face
// (20 triangles), remeshed with the panel's defaults and at coarse and fine
// edge lengths: the model stays closed and manifold. (The tool fuzzer's
// kept remesh cases show the edge the remesh once made between two border
// vertices that a mirrored box already had beside the region.)
TEST(SurfaceRemesher, RandomRegionsOfCoarseClosedModelsStayClosedAndManifold)
{
    std::mt19937 random(20261230u);
    int nRemeshed = 0;
    for (int k = 0; k < 60; ++k) {
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        AddGluedBoxes(mesh, k % 2 == 1);
        std::vector<unsigned> vTris;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            vTris.push_back(*it);
        }
        // A region grown from a random triangle.
        const size_t nSize = 1 + random() % (vTris.size() - 1);
        std::set<unsigned> sRegion{vTris[random() % vTris.size()]};
        std::vector<unsigned> vFront(sRegion.begin(), sRegion.end());
        for (size_t i = 0; i < vFront.size() && sRegion.size() < nSize; ++i) {
            unsigned nbrs[3];
            mesh.GetTriNeighbourTris(vFront[i], nbrs);
            for (unsigned n : nbrs) {
                if (n != IMesh::InvalidID && sRegion.size() < nSize && sRegion.insert(n).second) {
                    vFront.push_back(n);
                }
            }
        }
        SCOPED_TRACE("case " + std::to_string(k) + ": " + std::to_string(sRegion.size()) + " of " +
                     std::to_string(vTris.size()) + " triangles");
        ASSERT_EQ(CountClosedManifoldFaults(mesh), 0) << "the model";
        xgm::SurfaceRemesher op;
        op.Initialize(&surface);
        if (!op.SetEditTriangles(sRegion) || !op.IsROIValid()) {
            continue;
        }
        op.ResetParameters();
        if (k % 3 != 0) {
            op.SetGoalType(xgm::SurfaceRemesher::GoalTargetEdgeLength);
            op.SetEdgeLength(k % 3 == 1 ? 0.6f : 0.2f);
        }
        if (!op.Validate(false)) {
            continue;
        }
        ASSERT_TRUE(op.ApplyToSurface(surface));
        ++nRemeshed;
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_EQ(CountClosedManifoldFaults(mesh), 0);
    }
    EXPECT_GT(nRemeshed, 40);
}

}  // namespace
