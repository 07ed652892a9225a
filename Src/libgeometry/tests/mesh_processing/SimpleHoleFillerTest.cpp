// The simple hole filler on holes cut from spheres and tori: closed,
// manifold, consistently oriented results that keep every old vertex where it
// was, and the added-triangle list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "platform/LegacyRandom.h"
#include "SamplingTestUtil.h"

namespace {

using xgm::SimpleHoleFiller;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;

void AddSphere(VFTriangleMesh& mesh)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(mesh);
}

void AddTorus(VFTriangleMesh& mesh)
{
    const unsigned nu = 48, nv = 20;
    const float R = 2.0f, r = 0.7f, fTwoPi = 6.2831853f;
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < nu; ++i) {
        for (unsigned j = 0; j < nv; ++j) {
            const float u = fTwoPi * i / nu, v = fTwoPi * j / nv;
            ids.push_back(mesh.AppendVertex(
                Vector3f((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v))));
        }
    }
    auto id = [&](unsigned i, unsigned j) { return ids[(i % nu) * nv + (j % nv)]; };
    for (unsigned i = 0; i < nu; ++i) {
        for (unsigned j = 0; j < nv; ++j) {
            mesh.AppendTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            mesh.AppendTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    }
}

void RemoveTriangles(VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    for (unsigned t : triangles) {
        mesh.RemoveTriangle(t);
    }
}

// A random region of nSize triangles grown from a seed, in random order (so
// that most are concave), kept clear of the holes already cut.
std::set<unsigned> RandomRegion(const VFTriangleMesh& mesh, xgm::LegacyRandom& random, unsigned nSize)
{
    auto touchesBoundary = [&](unsigned t) {
        const unsigned* v = mesh.GetTriangle(t);
        return mesh.IsBoundaryVertex(v[0]) || mesh.IsBoundaryVertex(v[1]) || mesh.IsBoundaryVertex(v[2]);
    };
    for (int nTry = 0; nTry < 100; ++nTry) {
        const unsigned tSeed = static_cast<unsigned>(random.Next()) % mesh.GetMaxTriangleID();
        if (!mesh.IsTriangle(tSeed) || touchesBoundary(tSeed)) {
            continue;
        }
        std::set<unsigned> region = {tSeed};
        std::vector<unsigned> front = {tSeed};
        while (region.size() < nSize && !front.empty()) {
            const size_t k = static_cast<size_t>(random.Next()) % front.size();
            unsigned nbrs[3];
            mesh.GetTriNeighbourTris(front[k], nbrs);
            const unsigned nNext = nbrs[random.Next() % 3];
            if (nNext == VFTriangleMesh::InvalidID || region.count(nNext) != 0 || touchesBoundary(nNext)) {
                if (random.Next() % 4 == 0) {
                    front.erase(front.begin() + static_cast<long>(k));
                }
                continue;
            }
            region.insert(nNext);
            front.push_back(nNext);
        }
        // Only regions that open one new hole with a simple loop (no island
        // left inside, no triangle left hanging by a corner).
        VFTriangleMesh trial(mesh);
        std::vector<std::vector<unsigned>> loopsBefore, loopsAfter;
        MeshUtils::FindBoundaryLoops(trial, loopsBefore);
        bool bSimpleBefore = true;
        for (const std::vector<unsigned>& loop : loopsBefore) {
            bSimpleBefore = bSimpleBefore && std::set<unsigned>(loop.begin(), loop.end()).size() == loop.size();
        }
        for (unsigned t : region) {
            trial.RemoveTriangle(t);
        }
        MeshUtils::FindBoundaryLoops(trial, loopsAfter);
        bool bSimple = true;
        for (const std::vector<unsigned>& loop : loopsAfter) {
            bSimple = bSimple && std::set<unsigned>(loop.begin(), loop.end()).size() == loop.size();
        }
        if (loopsAfter.size() == loopsBefore.size() + 1 && (bSimple || !bSimpleBefore)) {
            return region;
        }
    }
    return {};
}

// Two triangles of a vertex's fan on opposite sides, each with its neighbours
// away from the vertex: two holes that meet at that vertex only.
std::set<unsigned> FigureEight(const VFTriangleMesh& mesh, unsigned vCenter)
{
    std::vector<unsigned> fan, ring;
    mesh.GetVertexTriangles(vCenter, fan, false);
    mesh.GetVertexOneRing(vCenter, ring, true);
    auto fanTriangle = [&](unsigned a, unsigned b) {
        for (unsigned t : fan) {
            const unsigned* v = mesh.GetTriangle(t);
            if (std::count(v, v + 3, a) != 0 && std::count(v, v + 3, b) != 0) {
                return t;
            }
        }
        return VFTriangleMesh::InvalidID;
    };
    const size_t k = ring.size() / 2;
    std::set<unsigned> region;
    for (unsigned t : {fanTriangle(ring[0], ring[1]), fanTriangle(ring[k], ring[(k + 1) % ring.size()])}) {
        region.insert(t);
        unsigned nbrs[3];
        mesh.GetTriNeighbourTris(t, nbrs);
        for (unsigned nb : nbrs) {
            const unsigned* v = mesh.GetTriangle(nb);
            if (v[0] != vCenter && v[1] != vCenter && v[2] != vCenter) {
                region.insert(nb);
            }
        }
    }
    return region;
}

struct Snapshot
{
    std::map<unsigned, std::pair<Vector3f, Vector3f>> vertices;  // position, normal
    std::set<unsigned> triangles;
};

Snapshot Take(const VFTriangleMesh& mesh)
{
    Snapshot s;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Vector3f p, n;
        mesh.GetVertex(*it, p, &n);
        s.vertices[*it] = {p, n};
    }
    s.triangles.insert(mesh.TrianglesBegin(), mesh.TrianglesEnd());
    return s;
}

::testing::AssertionResult IsClosedAndOriented(const VFTriangleMesh& mesh)
{
    std::set<std::pair<unsigned, unsigned>> directed;
    std::set<std::vector<unsigned>> triangles;
    std::map<std::pair<unsigned, unsigned>, int> uses;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* v = mesh.GetTriangle(*it);
        std::vector<unsigned> key(v, v + 3);
        std::sort(key.begin(), key.end());
        if (!triangles.insert(key).second) {
            return ::testing::AssertionFailure() << "duplicate triangle " << *it << " (" << v[0] << " " << v[1] << " " << v[2] << ")";
        }
        for (int k = 0; k < 3; ++k) {
            if (!directed.insert({v[k], v[(k + 1) % 3]}).second) {
                return ::testing::AssertionFailure()
                       << "edge " << v[k] << "-" << v[(k + 1) % 3] << " runs the same way twice";
            }
            ++uses[std::minmax(v[k], v[(k + 1) % 3])];
        }
    }
    for (const auto& u : uses) {
        if (u.second != 2) {
            return ::testing::AssertionFailure()
                   << "edge " << u.first.first << "-" << u.first.second << " has " << u.second << " triangles";
        }
    }
    return ::testing::AssertionSuccess();
}

struct HoleCase
{
    const char* pName;
    bool bTorus;
    unsigned nSeed;
    bool bFigureEight;
    bool bRefine;
};

class HoleFillerCaseTest : public ::testing::TestWithParam<HoleCase>
{
};

TEST_P(HoleFillerCaseTest, ClosesEveryHoleWithoutTouchingTheOldVertices)
{
    const HoleCase& c = GetParam();
    VFTriangleMesh mesh;
    c.bTorus ? AddTorus(mesh) : AddSphere(mesh);
    ASSERT_TRUE(IsClosedAndOriented(mesh));
    xgm::LegacyRandom random(c.nSeed);
    if (c.bFigureEight) {
        RemoveTriangles(mesh, FigureEight(mesh, c.bTorus ? 205u : 150u));
        // Two holes that meet at one vertex.
        const unsigned vPinch = c.bTorus ? 205u : 150u;
        std::vector<unsigned> edges;
        mesh.GetVertexEdges(vPinch, edges, false);
        ASSERT_EQ(4, std::count_if(edges.begin(), edges.end(), [&](unsigned e) { return mesh.IsBoundaryEdge(e); }))
            << "the two holes share a vertex";
    }
    for (int k = 0; k < 5; ++k) {
        RemoveTriangles(mesh, RandomRegion(mesh, random, 3 + static_cast<unsigned>(random.Next()) % 40));
    }
    std::vector<std::vector<unsigned>> loops;
    MeshUtils::FindBoundaryLoops(mesh, loops);
    ASSERT_GE(loops.size(), 5u);
    const Snapshot before = Take(mesh);

    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    options.bRefine = c.bRefine;
    options.bProjectToInitialFill = c.bRefine;
    options.fSmoothAlpha = c.bRefine ? 0.3f : 0.0f;
    EXPECT_TRUE(filler.FillAllHoles(options));

    EXPECT_TRUE(IsClosedAndOriented(mesh));
    const Snapshot after = Take(mesh);
    for (const auto& v : before.vertices) {
        ASSERT_EQ(1u, after.vertices.count(v.first));
        EXPECT_EQ(v.second.first, after.vertices.at(v.first).first) << "vertex " << v.first << " moved";
        EXPECT_EQ(v.second.second, after.vertices.at(v.first).second) << "normal of " << v.first << " changed";
    }

    std::vector<unsigned> added = {12345u};
    filler.GetAddedTriangles(added, true);
    EXPECT_EQ(12345u, added.front());
    added.erase(added.begin());
    std::set<unsigned> newTriangles;
    std::set_difference(after.triangles.begin(), after.triangles.end(), before.triangles.begin(),
                        before.triangles.end(), std::inserter(newTriangles, newTriangles.end()));
    EXPECT_EQ(newTriangles.size(), added.size());
    EXPECT_EQ(newTriangles, std::set<unsigned>(added.begin(), added.end()));
    std::vector<unsigned> again;
    filler.GetAddedTriangles(again, true);
    EXPECT_TRUE(again.empty());

}

INSTANTIATE_TEST_SUITE_P(
    Holes, HoleFillerCaseTest,
    ::testing::Values(HoleCase{"SphereRandom", false, 3, false, false}, HoleCase{"SphereRandom2", false, 11, false, false},
                      HoleCase{"TorusRandom", true, 5, false, false}, HoleCase{"TorusRandom2", true, 17, false, false},
                      HoleCase{"SphereFigureEight", false, 7, true, false},
                      HoleCase{"TorusFigureEight", true, 9, true, false},
                      HoleCase{"SphereRefined", false, 3, false, true}, HoleCase{"TorusRefined", true, 5, true, true}),
    [](const ::testing::TestParamInfo<HoleCase>& info) { return info.param.pName; });

TEST(SimpleHoleFillerTest, RefinedPatchKeepsToTheStoredEdgeRange)
{
    struct Case
    {
        bool bProject;
        float fSmoothAlpha;
        float fScale;
    };
    for (const Case& c : {Case{false, 0.0f, 1.0f}, Case{true, 0.3f, 1.0f}, Case{true, 0.0f, 0.6f}}) {
        VFTriangleMesh mesh;
        AddTorus(mesh);
        xgm::LegacyRandom random(21);
        std::set<unsigned> region;
        while (region.size() < 40) {
            region = RandomRegion(mesh, random, 60);
        }
        RemoveTriangles(mesh, region);
        const Snapshot before = Take(mesh);
        std::vector<std::vector<unsigned>> loops;
        MeshUtils::FindBoundaryLoops(mesh, loops);
        ASSERT_EQ(1u, loops.size());
        float fPerimeter = 0.0f;
        for (size_t i = 0; i < loops[0].size(); ++i) {
            fPerimeter += (mesh.GetVertexRef(loops[0][i]) - mesh.GetVertexRef(loops[0][(i + 1) % loops[0].size()]))
                              .Length();
        }
        const float e = c.fScale * 0.5f * fPerimeter / static_cast<float>(loops[0].size());

        SimpleHoleFiller filler;
        filler.SetMesh(&mesh);
        SimpleHoleFiller::FillOptions options;
        options.bRefine = true;
        options.bProjectToInitialFill = c.bProject;
        options.fSmoothAlpha = c.fSmoothAlpha;
        options.fEdgeLengthScale = c.fScale;
        filler.FillHole(loops[0], options);
        EXPECT_TRUE(IsClosedAndOriented(mesh));
        EXPECT_FLOAT_EQ(1.2f * e, filler.GetLastMinEdgeLength());
        EXPECT_FLOAT_EQ(2.0f * e, filler.GetLastMaxEdgeLength());

        std::vector<unsigned> added;
        filler.GetAddedTriangles(added, true);
        unsigned nInterior = 0, nOutside = 0;
        for (unsigned t : added) {
            const unsigned* v = mesh.GetTriangle(t);
            for (int k = 0; k < 3; ++k) {
                const unsigned a = v[k], b = v[(k + 1) % 3];
                if (before.vertices.count(a) != 0 || before.vertices.count(b) != 0 || a > b) {
                    continue;
                }
                ++nInterior;
                const float fLength = (mesh.GetVertexRef(a) - mesh.GetVertexRef(b)).Length();
                nOutside += (fLength < 0.7f * 1.2f * e || fLength > 1.3f * 2.0f * e) ? 1 : 0;
            }
        }
        EXPECT_GT(nInterior, 10u);
        EXPECT_LE(nOutside * 10, nInterior) << nOutside << " of " << nInterior << " interior edges out of range";
    }
}

TEST(SimpleHoleFillerTest, LoopThroughAVertexTwiceIsFilledAsTwoSimpleLoops)
{
    VFTriangleMesh mesh;
    AddTorus(mesh);
    const unsigned vPinch = 205;
    RemoveTriangles(mesh, FigureEight(mesh, vPinch));
    std::vector<std::vector<unsigned>> loops;
    MeshUtils::FindBoundaryLoops(mesh, loops);
    // One loop through the pinch twice, whether or not the walk already
    // gave it as two.
    std::vector<unsigned> pinched;
    for (std::vector<unsigned> loop : loops) {
        ASSERT_NE(loop.end(), std::find(loop.begin(), loop.end(), vPinch));
        std::rotate(loop.begin(), std::find(loop.begin(), loop.end(), vPinch), loop.end());
        pinched.insert(pinched.end(), loop.begin(), loop.end());
    }
    ASSERT_EQ(2, std::count(pinched.begin(), pinched.end(), vPinch));
    const Snapshot before = Take(mesh);

    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    EXPECT_TRUE(filler.FillHole(pinched, SimpleHoleFiller::FillOptions()));
    EXPECT_TRUE(IsClosedAndOriented(mesh));
    std::vector<unsigned> added;
    filler.GetAddedTriangles(added, true);
    // Each hole is a quad of two triangles, filled by two.
    EXPECT_EQ(4u, added.size());
    EXPECT_EQ(before.vertices.size(), Take(mesh).vertices.size());
}

TEST(SimpleHoleFillerTest, LoopsThatAreNoHolesAreLeftAlone)
{
    VFTriangleMesh mesh;
    AddSphere(mesh);
    const Snapshot before = Take(mesh);
    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    // Three vertices of a closed mesh, and a loop of two.
    EXPECT_TRUE(filler.FillHole({0, 1, 2}, SimpleHoleFiller::FillOptions()));
    EXPECT_TRUE(filler.FillHole({5, 6}, SimpleHoleFiller::FillOptions()));
    EXPECT_TRUE(filler.FillAllHoles(SimpleHoleFiller::FillOptions()));
    EXPECT_EQ(before.triangles, Take(mesh).triangles);
    std::vector<unsigned> added;
    filler.GetAddedTriangles(added, false);
    EXPECT_TRUE(added.empty());
}

// Two squares side by side with a unit gap: the polygon along their facing
// sides and across the gap is filled only when missing sides are allowed.
TEST(SimpleHoleFillerTest, PolygonAcrossAGapNeedsMissingSidesAllowed)
{
    VFTriangleMesh mesh;
    const unsigned a0 = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0)), a1 = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned a2 = mesh.AppendVertex(Wm4::Vector3f(1, 1, 0)), a3 = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned b0 = mesh.AppendVertex(Wm4::Vector3f(2, 0, 0)), b1 = mesh.AppendVertex(Wm4::Vector3f(3, 0, 0));
    const unsigned b2 = mesh.AppendVertex(Wm4::Vector3f(3, 1, 0)), b3 = mesh.AppendVertex(Wm4::Vector3f(2, 1, 0));
    mesh.AppendTriangle(a0, a1, a2);
    mesh.AppendTriangle(a0, a2, a3);
    mesh.AppendTriangle(b0, b1, b2);
    mesh.AppendTriangle(b0, b2, b3);
    const std::vector<unsigned> vPolygon = {a2, a1, b0, b3};
    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    filler.FillHole(vPolygon, options);
    std::vector<unsigned> added;
    filler.GetAddedTriangles(added, false);
    EXPECT_TRUE(added.empty());

    options.bAllowMissingSides = true;
    filler.FillHole(vPolygon, options);
    filler.GetAddedTriangles(added, false);
    ASSERT_FALSE(added.empty());
    // The facing sides gain their second triangle; the gap sides are open.
    EXPECT_FALSE(mesh.IsBoundaryEdge(a1, a2));
    EXPECT_FALSE(mesh.IsBoundaryEdge(b0, b3));
    EXPECT_TRUE(mesh.IsBoundaryEdge(a1, b0));
    EXPECT_TRUE(mesh.IsBoundaryEdge(a2, b3));
    // Consistent orientation: every interior edge is run once each way.
    std::set<std::pair<unsigned, unsigned>> directed;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            EXPECT_TRUE(directed.insert({t[j], t[(j + 1) % 3]}).second);
        }
    }
    // An existing side that is not open refuses the polygon.
    VFTriangleMesh closed;
    AddSphere(closed);
    SimpleHoleFiller other;
    other.SetMesh(&closed);
    other.FillHole({0, 1, 2}, options);
    std::vector<unsigned> none;
    other.GetAddedTriangles(none, false);
    EXPECT_TRUE(none.empty());
}

// A loop over interior edges (the equator of a closed sphere) is no hole;
// with interior loops allowed it gets a membrane, every loop edge a third
// triangle, and no mesh vertex moves.
TEST(SimpleHoleFillerTest, InteriorLoopIsSpannedOnlyWhenAllowed)
{
    VFTriangleMesh mesh;
    AddSphere(mesh);
    std::set<unsigned> upper;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (mesh.GetTriCentroid(*it).Z() > 0.0f) {
            upper.insert(*it);
        }
    }
    std::vector<std::vector<unsigned>> vLoops;
    ASSERT_TRUE(MeshUtils::FindROIBoundaryLoops(mesh, upper, vLoops));
    ASSERT_EQ(1u, vLoops.size());
    const std::vector<unsigned>& vEquator = vLoops[0];
    const Snapshot before = Take(mesh);

    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    filler.FillHole(vEquator, options);
    std::vector<unsigned> added;
    filler.GetAddedTriangles(added, true);
    EXPECT_TRUE(added.empty());

    options.bAllowInteriorLoop = true;
    filler.FillHole(vEquator, options);
    filler.GetAddedTriangles(added, true);
    ASSERT_FALSE(added.empty());
    for (size_t i = 0; i < vEquator.size(); ++i) {
        std::vector<unsigned> vTris;
        mesh.GetEdgeTriangles(mesh.FindEdge(vEquator[i], vEquator[(i + 1) % vEquator.size()]), vTris);
        EXPECT_EQ(3u, vTris.size());
    }
    const Snapshot after = Take(mesh);
    for (const auto& entry : before.vertices) {
        EXPECT_EQ(entry.second.first, after.vertices.at(entry.first).first);
    }
    // A loop whose sides are not all edges is still refused.
    std::vector<unsigned> vSkipping(vEquator.begin(), vEquator.end());
    vSkipping.erase(vSkipping.begin() + 1);
    const size_t nBefore = mesh.GetTriangleCount();
    filler.FillHole(vSkipping, options);
    EXPECT_EQ(nBefore, mesh.GetTriangleCount());
}

}  // namespace

namespace {

// A piece of a fine latitude-longitude sphere (500 segments a row, as a dense
// scan or a fine CAD export has) with a square hole of nSide x nSide quads cut
// from its middle. Each side of the hole's loop is a run of nearly collinear
// vertices along a row or a column of the grid.
struct GridHole
{
    VFTriangleMesh mesh;
    std::vector<unsigned> loop;
};

GridHole CutSquareHole(int nSide, int r0, int s0)
{
    const int nSegments = 500, nMargin = 3, nCount = nSide + 2 * nMargin + 1;
    const double fPi = 3.14159265358979323846;
    GridHole g;
    std::vector<unsigned> ids;
    for (int i = 0; i < nCount; ++i) {
        for (int j = 0; j < nCount; ++j) {
            const double th = fPi * (r0 + i) / nSegments, ph = 2 * fPi * (s0 + j) / nSegments;
            const double x = std::sin(th) * std::cos(ph), y = std::sin(th) * std::sin(ph), z = std::cos(th);
            const double R = 1 + 0.05 * std::sin(5 * x + 1) * std::sin(4 * y + 2) * std::sin(3 * z + 0.5);
            ids.push_back(g.mesh.AppendVertex(Vector3f(float(R * x), float(R * y), float(R * z))));
        }
    }
    auto id = [&](int i, int j) { return ids[static_cast<size_t>(i * nCount + j)]; };
    for (int i = 0; i + 1 < nCount; ++i) {
        for (int j = 0; j + 1 < nCount; ++j) {
            if (i >= nMargin && i < nMargin + nSide && j >= nMargin && j < nMargin + nSide) {
                continue;
            }
            g.mesh.AppendTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            g.mesh.AppendTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
    }
    std::vector<std::vector<unsigned>> loops;
    MeshUtils::FindBoundaryLoops(g.mesh, loops);
    for (const std::vector<unsigned>& loop : loops) {
        if (g.loop.empty() || loop.size() < g.loop.size()) {
            g.loop = loop;
        }
    }
    return g;
}

double SmallestAngleDegrees(const VFTriangleMesh& mesh, const std::vector<unsigned>& triangles)
{
    double fMin = 180.0;
    for (unsigned t : triangles) {
        const unsigned* v = mesh.GetTriangle(t);
        for (int k = 0; k < 3; ++k) {
            const Vector3f p = mesh.GetVertexRef(v[k]);
            Vector3f u = mesh.GetVertexRef(v[(k + 1) % 3]) - p, w = mesh.GetVertexRef(v[(k + 2) % 3]) - p;
            const double fLengths = double(u.Length()) * double(w.Length());
            const double fCos = fLengths > 0 ? std::max(-1.0, std::min(1.0, double(u.Dot(w)) / fLengths)) : 1.0;
            fMin = std::min(fMin, std::acos(fCos) * 180.0 / 3.14159265358979323846);
        }
    }
    return fMin;
}

}  // namespace

// The second refinement must not leave a sliver of three successive, nearly
// collinear loop vertices (an interior vertex collapsed onto the middle one):
// the loop is fixed, its two sides there can be neither split nor collapsed,
// and the flip pass keeps the third. Near the poles the grid's rows are short,
// so the loop runs along bent rows of short edges that no split reaches; the
// bend of 0.72 degrees a vertex made slivers of 0.36 degrees.
TEST(SimpleHoleFillerTest, RefinedFillOfAStraightSidedHoleLeavesNoSliverOnItsLoop)
{
    struct Case
    {
        int nSide, r0, s0;
    };
    for (const Case& c : {Case{3, 8, 0}, Case{4, 480, 0}, Case{6, 8, 0}, Case{7, 480, 333}, Case{8, 8, 0},
                          Case{5, 150, 40}}) {
        GridHole g = CutSquareHole(c.nSide, c.r0, c.s0);
        ASSERT_EQ(static_cast<size_t>(4 * c.nSide), g.loop.size());
        SimpleHoleFiller filler;
        filler.SetMesh(&g.mesh);
        SimpleHoleFiller::FillOptions options;
        options.bRefine = true;
        options.bProjectToInitialFill = true;
        filler.FillHole(g.loop, options);
        std::vector<unsigned> added;
        filler.GetAddedTriangles(added, true);
        ASSERT_FALSE(added.empty()) << "side " << c.nSide << " at row " << c.r0;
        std::vector<std::vector<unsigned>> loops;
        MeshUtils::FindBoundaryLoops(g.mesh, loops);
        EXPECT_EQ(1u, loops.size()) << "only the piece's outer border stays open";
        EXPECT_GE(SmallestAngleDegrees(g.mesh, added), 4.0) << "side " << c.nSide << " at row " << c.r0;
    }
}

// Nor a sliver of an interior vertex that the refinement's smoothing pulled
// onto a straight run of the loop: its triangle with two successive loop
// vertices narrowed below half a degree in the fill of a square of five quads
// near the pole (its quads from row 8 and column 32 on; the piece starts three
// rows and columns before), where the loop's rows are short and nearly
// straight. Which vertex ends up there depends on where the loop starts, so
// every start is tried.
TEST(SimpleHoleFillerTest, RefinedFillKeepsInteriorVerticesOffStraightRunsOfItsLoop)
{
    struct Case
    {
        int nSide, r0, s0;
    };
    for (const Case& c : {Case{5, 5, 29}, Case{3, 5, 0}}) {
        const size_t n = static_cast<size_t>(4 * c.nSide);
        for (size_t nStart = 0; nStart < n; ++nStart) {
            GridHole g = CutSquareHole(c.nSide, c.r0, c.s0);
            ASSERT_EQ(n, g.loop.size());
            std::rotate(g.loop.begin(), g.loop.begin() + static_cast<std::ptrdiff_t>(nStart), g.loop.end());
            SimpleHoleFiller filler;
            filler.SetMesh(&g.mesh);
            SimpleHoleFiller::FillOptions options;
            options.bRefine = true;
            options.bProjectToInitialFill = true;
            filler.FillHole(g.loop, options);
            std::vector<unsigned> added;
            filler.GetAddedTriangles(added, true);
            ASSERT_FALSE(added.empty()) << "side " << c.nSide << ", start " << nStart;
            std::vector<std::vector<unsigned>> loops;
            MeshUtils::FindBoundaryLoops(g.mesh, loops);
            EXPECT_EQ(1u, loops.size()) << "only the piece's outer border stays open";
            EXPECT_GE(SmallestAngleDegrees(g.mesh, added), 5.0) << "side " << c.nSide << ", start " << nStart;
        }
    }
}

// ---- Filling with a job manager ---------------------------------------------------

namespace {

// A manager whose jobs never run (a cancelled or failed job).
class RefusingJobManager : public xgm::IParallelJobManager
{
public:
    bool RunJob(xgm::ISimpleBlockJob*, const xgm::JobProgressFunction*) override { return false; }
};

// An axis-aligned box of 12 triangles, as a CAD export writes it, without the
// faces named (0 -z, 1 +z, 2 -y, 3 +y, 4 -x, 5 +x).
void AddOpenBox(VFTriangleMesh& mesh, const std::set<int>& openFaces)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f(i & 1 ? 40.0f : 0.0f, i & 2 ? 25.0f : 0.0f, i & 4 ? 10.0f : 0.0f));
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        if (openFaces.count(f) == 0) {
            const int* q = quads[f];
            mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
            mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
        }
    }
}

// The side of a long thin cylinder, open at both ends: every triangle is a
// sliver 0.13 wide and 12 long.
void AddOpenTube(VFTriangleMesh& mesh)
{
    const unsigned n = 24;
    std::vector<unsigned> bottom, top;
    for (unsigned i = 0; i < n; ++i) {
        const float a = 6.2831853f * i / n;
        bottom.push_back(mesh.AppendVertex(Vector3f(0.5f * std::cos(a), 0.5f * std::sin(a), 0.0f)));
        top.push_back(mesh.AppendVertex(Vector3f(0.5f * std::cos(a), 0.5f * std::sin(a), 12.0f)));
    }
    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = (i + 1) % n;
        mesh.AppendTriangle(bottom[i], bottom[j], top[j]);
        mesh.AppendTriangle(bottom[i], top[j], top[i]);
    }
}

// An octahedron squeezed along x, without two pairs of triangles: two flat
// sheets of two triangles whose quad loops have the same two opposite
// corners (+x and -x), which no edge joins. Each loop's fill is likeliest to
// join them; only one fill may, or the edge gets four triangles.
void AddTwoHolesSharingTwoCorners(VFTriangleMesh& mesh)
{
    const unsigned px = mesh.AppendVertex(Vector3f(0.3f, 0.0f, 0.0f));
    const unsigned nx = mesh.AppendVertex(Vector3f(-0.3f, 0.0f, 0.0f));
    const unsigned py = mesh.AppendVertex(Vector3f(0.0f, 1.0f, 0.0f));
    const unsigned ny = mesh.AppendVertex(Vector3f(0.0f, -1.0f, 0.0f));
    const unsigned pz = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 1.0f));
    const unsigned nz = mesh.AppendVertex(Vector3f(0.0f, 0.0f, -1.0f));
    mesh.AppendTriangle(pz, nx, ny);
    mesh.AppendTriangle(pz, ny, px);
    mesh.AppendTriangle(nz, py, px);
    mesh.AppendTriangle(nz, nx, py);
}

::testing::AssertionResult SameMesh(const VFTriangleMesh& a, const VFTriangleMesh& b)
{
    if (a.GetMaxVertexID() != b.GetMaxVertexID() || a.GetMaxTriangleID() != b.GetMaxTriangleID()) {
        return ::testing::AssertionFailure() << "id bounds " << a.GetMaxVertexID() << "/" << a.GetMaxTriangleID()
                                             << " against " << b.GetMaxVertexID() << "/" << b.GetMaxTriangleID();
    }
    for (unsigned v = 0; v < a.GetMaxVertexID(); ++v) {
        if (a.IsVertex(v) != b.IsVertex(v)) {
            return ::testing::AssertionFailure() << "vertex " << v << " is in one mesh only";
        }
        if (!a.IsVertex(v)) {
            continue;
        }
        Vector3f pa, na, pb, nb;
        a.GetVertex(v, pa, &na);
        b.GetVertex(v, pb, &nb);
        if (pa != pb || na != nb) {
            return ::testing::AssertionFailure() << "vertex " << v << " differs";
        }
    }
    for (unsigned t = 0; t < a.GetMaxTriangleID(); ++t) {
        if (a.IsTriangle(t) != b.IsTriangle(t)) {
            return ::testing::AssertionFailure() << "triangle " << t << " is in one mesh only";
        }
        if (a.IsTriangle(t) && !std::equal(a.GetTriangle(t), a.GetTriangle(t) + 3, b.GetTriangle(t))) {
            return ::testing::AssertionFailure() << "triangle " << t << " has other corners";
        }
    }
    return ::testing::AssertionSuccess();
}

// A triangle whose three neighbours are gone hangs on by its corners; its
// sides can make a loop of their own when the pinched hole around it is
// split, and on a 12-triangle box what is left around it are flat sheets of
// one or two triangles. No such loop is a hole: a fill would give a triangle
// a twin or an edge a third triangle, so it stays open.
TEST(SimpleHoleFillerTest, TriangleHangingByItsCornersGetsNoTwin)
{
    struct Case
    {
        const char* pName;
        bool bTorus;  // else a 12-triangle box
        unsigned tHanging;
        bool bRefine;
    };
    for (const Case& c : {Case{"box", false, 0, false}, Case{"box refined", false, 5, true},
                          Case{"torus", true, 300, false}, Case{"torus refined", true, 301, true}}) {
        VFTriangleMesh mesh;
        c.bTorus ? AddTorus(mesh) : AddOpenBox(mesh, {});
        unsigned nbrs[3];
        mesh.GetTriNeighbourTris(c.tHanging, nbrs);
        for (unsigned t : nbrs) {
            mesh.RemoveTriangle(t);
        }
        ASSERT_TRUE(mesh.IsTriangle(c.tHanging)) << c.pName;
        unsigned v[3];
        mesh.GetTriangle(c.tHanging, v);

        SimpleHoleFiller filler;
        filler.SetMesh(&mesh);
        SimpleHoleFiller::FillOptions options;
        options.bRefine = c.bRefine;
        options.bProjectToInitialFill = c.bRefine;
        EXPECT_TRUE(filler.FillAllHoles(options)) << c.pName;
        EXPECT_EQ(c.tHanging, mesh.FindTriangle(v[0], v[1], v[2])) << c.pName << ": the hanging triangle got a twin";
        std::set<std::vector<unsigned>> seen;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            std::vector<unsigned> key(mesh.GetTriangle(*it), mesh.GetTriangle(*it) + 3);
            std::sort(key.begin(), key.end());
            EXPECT_TRUE(seen.insert(key).second) << c.pName << ": triangle " << *it << " twice";
        }
        std::map<std::pair<unsigned, unsigned>, int> uses;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            const unsigned* t = mesh.GetTriangle(*it);
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(2, ++uses[std::minmax(t[k], t[(k + 1) % 3])])
                    << c.pName << ": edge " << t[k] << "-" << t[(k + 1) % 3] << " has a third triangle";
            }
        }
    }
}

struct JobFillCase
{
    const char* pName;
    // 0 box open at top and bottom, 1 open tube, 2 sphere with holes and a
    // pinch, 3 torus with 300 holes, 4 two holes with two common corners
    int nInput;
    bool bRefine;
    size_t nMinLoops;
    bool bCloses;  // no open edge left
};

class HoleFillerJobsTest : public ::testing::TestWithParam<JobFillCase>
{
};

// The patches of loops that share no vertex are built by the workers, the
// rest in turn; whatever the workers do, the mesh, its ids, the added list and
// the stored edge range come out as without them.
TEST_P(HoleFillerJobsTest, FillsAsWithoutAManager)
{
    const JobFillCase& c = GetParam();
    VFTriangleMesh input;
    if (c.nInput == 0) {
        AddOpenBox(input, {0, 1});
    } else if (c.nInput == 1) {
        AddOpenTube(input);
    } else if (c.nInput == 4) {
        AddTwoHolesSharingTwoCorners(input);
    } else if (c.nInput == 2) {
        AddSphere(input);
        RemoveTriangles(input, FigureEight(input, 150u));
        xgm::LegacyRandom random(13);
        for (int k = 0; k < 6; ++k) {
            RemoveTriangles(input, RandomRegion(input, random, 3 + static_cast<unsigned>(random.Next()) % 30));
        }
    } else {
        // Single-triangle holes in every other cell of every other ring
        // (apart), and in every eighth ring one more beside each, touching
        // it at a corner: 300 loops, more than one window of them.
        AddTorus(input);
        const unsigned nu = 48, nv = 20;
        auto firstOfCell = [&](unsigned i, unsigned j) { return 2 * (i * nv + j); };
        for (unsigned i = 0; i < nu; i += 2) {
            for (unsigned j = 0; j < nv; j += 2) {
                input.RemoveTriangle(firstOfCell(i, j));
                if (i % 8 == 0) {
                    input.RemoveTriangle(firstOfCell(i + 1, j + 1));
                }
            }
        }
    }
    std::vector<std::vector<unsigned>> loops;
    MeshUtils::FindBoundaryLoops(input, loops);
    ASSERT_GE(loops.size(), c.nMinLoops);

    SimpleHoleFiller::FillOptions options;
    options.bRefine = c.bRefine;
    options.bProjectToInitialFill = c.bRefine;

    VFTriangleMesh expected(input);
    SimpleHoleFiller serial;
    serial.SetMesh(&expected);
    EXPECT_TRUE(serial.FillAllHoles(options));
    std::vector<unsigned> expectedAdded;
    serial.GetAddedTriangles(expectedAdded, true);
    ASSERT_FALSE(expectedAdded.empty());
    if (c.bCloses) {
        EXPECT_EQ(0u, expected.CountOpenEdges());
    }
    // Whatever stays open, no edge gets a third triangle and no triangle a twin.
    std::map<std::pair<unsigned, unsigned>, int> uses;
    std::set<std::vector<unsigned>> seen;
    for (auto it = expected.TrianglesBegin(); it != expected.TrianglesEnd(); ++it) {
        const unsigned* t = expected.GetTriangle(*it);
        std::vector<unsigned> key(t, t + 3);
        std::sort(key.begin(), key.end());
        EXPECT_TRUE(seen.insert(key).second) << "triangle " << *it << " twice";
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(2, ++uses[std::minmax(t[k], t[(k + 1) % 3])]) << "edge " << t[k] << "-" << t[(k + 1) % 3];
        }
    }
    if (c.bCloses) {
        EXPECT_TRUE(IsClosedAndOriented(expected));
    }

    samplingtest::ThreadedJobManager threads(4);
    RefusingJobManager refusing;
    for (xgm::IParallelJobManager* pManager : std::vector<xgm::IParallelJobManager*>{&threads, &refusing}) {
        VFTriangleMesh mesh(input);
        SimpleHoleFiller filler;
        filler.SetMesh(&mesh);
        filler.SetJobManager(pManager);
        EXPECT_TRUE(filler.FillAllHoles(options));
        EXPECT_TRUE(SameMesh(expected, mesh)) << (pManager == &threads ? "threads" : "refused");
        std::vector<unsigned> added;
        filler.GetAddedTriangles(added, true);
        EXPECT_EQ(expectedAdded, added);
        EXPECT_EQ(serial.GetLastMinEdgeLength(), filler.GetLastMinEdgeLength());
        EXPECT_EQ(serial.GetLastMaxEdgeLength(), filler.GetLastMaxEdgeLength());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HoleFillerJobsTest,
    // On the sphere a triangle left hanging by its corners keeps its open sides; of the two flat sheets that
    // share two corners only the first is closed (the second fill would join those corners again).
    ::testing::Values(JobFillCase{"CadBoxOpenTopAndBottom", 0, true, 2, true},
                      JobFillCase{"ThinTubeOpenEnds", 1, true, 2, true},
                      JobFillCase{"SphereHolesAndPinch", 2, true, 6, false},
                      JobFillCase{"SphereHolesAndPinchUnrefined", 2, false, 6, false},
                      JobFillCase{"TorusManyTouchingHoles", 3, true, 257, false},
                      JobFillCase{"TwoHolesSharingTwoCorners", 4, true, 1, false},
                      JobFillCase{"TwoHolesSharingTwoCornersUnrefined", 4, false, 1, false}),
    [](const ::testing::TestParamInfo<JobFillCase>& info) { return info.param.pName; });

}  // namespace

namespace {

// A grid over [-1, 1]^2 of n x n quads lifted to z = fSaddle (x^2 - y^2),
// without the middle nHole x nHole quads.
void AddGridWithHole(VFTriangleMesh& mesh, int n, int nHole, float fSaddle, std::vector<unsigned>& ids)
{
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const float x = -1.0f + 2.0f * i / n, y = -1.0f + 2.0f * j / n;
            ids.push_back(mesh.AppendVertex(Vector3f(x, y, fSaddle * (x * x - y * y))));
        }
    }
    const int h0 = (n - nHole) / 2;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i >= h0 && i < h0 + nHole && j >= h0 && j < h0 + nHole) {
                continue;
            }
            const unsigned a = ids[i * (n + 1) + j], b = ids[(i + 1) * (n + 1) + j];
            const unsigned c = ids[(i + 1) * (n + 1) + j + 1], d = ids[i * (n + 1) + j + 1];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
}

// Awkward loops: 0 a long thin CAD box (100 x 1 x 0.2, 12 triangles) without
// one triangle of a long side (a sliver hole of three vertices), 1 the same
// box without that whole side (a sliver quad), 2 a saddle with a square hole,
// 3 a flat grid hole with a thin triangle dangling into it from one rim edge
// (its tip almost across the hole, its base a sixth of its length), 4 a
// sphere with a figure-eight hole and random concave holes, 5 a coarse
// 12-triangle cube (side 10) without its top, 6 a strip grid of long thin
// triangles (cells 4 x 0.05) with a hole bounded by them, 7 a grid with two
// square holes that meet at one corner vertex.
void AddAwkwardHoles(int nInput, VFTriangleMesh& mesh)
{
    if (nInput == 5) {
        unsigned v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = mesh.AppendVertex(Vector3f(i & 1 ? 10.0f : 0.0f, i & 2 ? 10.0f : 0.0f, i & 4 ? 10.0f : 0.0f));
        }
        const int quads[5][4] = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (const int* q : quads) {
            mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
            mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
        }
        return;
    }
    if (nInput >= 6) {
        const int n = 12;
        std::vector<unsigned> ids;
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                const float x = nInput == 6 ? 4.0f * i : float(i), y = nInput == 6 ? 0.05f * j : float(j);
                ids.push_back(mesh.AppendVertex(Vector3f(x, y, 0.02f * float((i * 7 + j * 3) % 5))));
            }
        }
        auto IsHole = [&](int i, int j) {
            if (nInput == 6) {
                return i >= 4 && i < 7 && j >= 3 && j < 9;
            }
            return (i >= 3 && i < 6 && j >= 3 && j < 6) || (i >= 6 && i < 9 && j >= 6 && j < 9);
        };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (IsHole(i, j)) {
                    continue;
                }
                const unsigned a = ids[i * (n + 1) + j], b = ids[(i + 1) * (n + 1) + j];
                const unsigned c = ids[(i + 1) * (n + 1) + j + 1], d = ids[i * (n + 1) + j + 1];
                mesh.AppendTriangle(a, b, c);
                mesh.AppendTriangle(a, c, d);
            }
        }
        return;
    }
    if (nInput <= 1) {
        unsigned v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = mesh.AppendVertex(Vector3f(i & 1 ? 100.0f : 0.0f, i & 2 ? 1.0f : 0.0f, i & 4 ? 0.2f : 0.0f));
        }
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f) {
            const int* q = quads[f];
            if (f != 1 || nInput == 0) {
                mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
            }
            if (f != 1) {
                mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
            }
        }
    } else if (nInput <= 3) {
        std::vector<unsigned> ids;
        AddGridWithHole(mesh, 16, 6, nInput == 2 ? 0.4f : 0.0f, ids);
        if (nInput == 3) {
            // Rim edge (5, 8)-(5, 9) on the hole's side; the tip near the far side.
            const unsigned a = ids[5 * 17 + 8], b = ids[5 * 17 + 9];
            const unsigned tip = mesh.AppendVertex(Vector3f(-1.0f + 2.0f * 10.9f / 16, -1.0f + 2.0f * 8.5f / 16, 0.0f));
            mesh.AppendTriangle(b, a, tip);
        }
    } else {
        AddSphere(mesh);
        RemoveTriangles(mesh, FigureEight(mesh, 150u));
        xgm::LegacyRandom random(29);
        for (int k = 0; k < 4; ++k) {
            RemoveTriangles(mesh, RandomRegion(mesh, random, 3 + static_cast<unsigned>(random.Next()) % 30));
        }
    }
}

struct FlatPatchCase
{
    const char* pName;
    int nInput;  // see AddAwkwardHoles
    bool bRefine;
};

class FlatPatchMeshTest : public ::testing::TestWithParam<FlatPatchCase>
{
};

// The patches built in the flat patch mesh are the patches the general mesh
// and remesher build: the same vertices (positions and normals to the bit),
// triangles, ids, added list and stored edge range.
TEST_P(FlatPatchMeshTest, FillsAsTheGeneralMesh)
{
    const FlatPatchCase& c = GetParam();
    VFTriangleMesh input;
    AddAwkwardHoles(c.nInput, input);
    ASSERT_GT(input.CountOpenEdges(), 0u);
    SimpleHoleFiller::FillOptions options;
    options.bRefine = c.bRefine;
    options.bProjectToInitialFill = c.bRefine;

    VFTriangleMesh expected(input), mesh(input);
    SimpleHoleFiller general, flat;
    general.SetMesh(&expected);
    general.SetBuildInGeneralMesh(true);
    flat.SetMesh(&mesh);
    EXPECT_TRUE(general.FillAllHoles(options));
    EXPECT_TRUE(flat.FillAllHoles(options));
    std::vector<unsigned> expectedAdded, added;
    general.GetAddedTriangles(expectedAdded, true);
    flat.GetAddedTriangles(added, true);
    EXPECT_FALSE(added.empty());
    EXPECT_EQ(expectedAdded, added);
    EXPECT_TRUE(SameMesh(expected, mesh));
    EXPECT_EQ(general.GetLastMinEdgeLength(), flat.GetLastMinEdgeLength());
    EXPECT_EQ(general.GetLastMaxEdgeLength(), flat.GetLastMaxEdgeLength());
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardLoops, FlatPatchMeshTest,
    ::testing::Values(FlatPatchCase{"SliverTriangleOfLongBox", 0, false},
                      FlatPatchCase{"SliverTriangleOfLongBoxRefined", 0, true},
                      FlatPatchCase{"SliverQuadOfLongBox", 1, false},
                      FlatPatchCase{"SliverQuadOfLongBoxRefined", 1, true},
                      FlatPatchCase{"SaddleHole", 2, false}, FlatPatchCase{"SaddleHoleRefined", 2, true},
                      FlatPatchCase{"DanglingThinTriangle", 3, false},
                      FlatPatchCase{"DanglingThinTriangleRefined", 3, true},
                      FlatPatchCase{"SphereFigureEightAndConcaveHoles", 4, false},
                      FlatPatchCase{"SphereFigureEightAndConcaveHolesRefined", 4, true},
                      FlatPatchCase{"OpenTopOfCoarseCube", 5, false}, FlatPatchCase{"OpenTopOfCoarseCubeRefined", 5, true},
                      FlatPatchCase{"HoleAmongLongThinTriangles", 6, false},
                      FlatPatchCase{"HoleAmongLongThinTrianglesRefined", 6, true},
                      FlatPatchCase{"TwoHolesSharingAVertex", 7, false},
                      FlatPatchCase{"TwoHolesSharingAVertexRefined", 7, true}),
    [](const ::testing::TestParamInfo<FlatPatchCase>& info) { return info.param.pName; });

}  // namespace
