// The mesh mirror operator: its initial state; an icosphere across the plane
// mirrored into one closed, symmetric surface with its seam in the plane and
// the mirrored half's groups shifted; an open sheet whose boundary crosses
// the plane; nothing or everything below the plane; a plane set after the
// last computation or never computed; a surface that lies within the bands;
// exact undo and redo with two UV layers; seeded random blobs cut at
// random angles; and a table of the models users bring (12-triangle CAD
// boxes, a coarse cylinder, a bar of slivers, a box with a hole, several
// shells, an open scan, a dense sphere), each mirrored into the right solid
// without twin triangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "ChangeTestUtil.h"
#include "MirrorTestMeshes.h"
#include "UserModelMeshes.h"
#include "VolumeTestUtil.h"
#include "Operators/MeshMirror.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

namespace xgm {
namespace {

using Wm4::Vector3f;
using mirrortest::MakeIcosphere;

// The image is found by stepping back along the normal twice the signed distance to the plane,
// which needs a normal of length 1. With the plane x = 0.3, the point (1, 2, 3) lies 0.7 above it
// and goes to 1 - 1.4 = -0.4, so (-0.4, 2, 3). A point in the plane stays where it is.
Vector3f Reflect(const Vector3f& p, const Frame3f& plane)
{
    const Vector3f n = plane.GetZAxis();
    return p - 2.0f * n.Dot(p - plane.GetOrigin()) * n;
}

// Zero stands for a closed surface, but an empty mesh gives zero too, so several tests also demand
// a triangle count above zero. An edge with three triangles is not seen here;
// CountNonManifoldEdges finds those.
size_t CountBoundaryEdges(const VFTriangleMesh& mesh)
{
    size_t n = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        n += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return n;
}

// How many vertices have no vertex within fTolerance of their mirror image
// (a spatial hash of cell fTolerance).
size_t CountUnpairedVertices(const VFTriangleMesh& mesh, const Frame3f& plane, float fTolerance)
{
    typedef std::tuple<long, long, long> Cell;
    auto cellOf = [fTolerance](const Vector3f& p) {
        // floor already gives a whole number and lround just turns it into a long. The floor
        // matters for negative coordinates: at a tolerance of 1e-4, x = -0.00005 belongs to cell
        // -1, while plain truncation would put it in cell 0 together with +0.00005 and make that
        // cell twice as wide.
        return Cell(std::lround(std::floor(p.X() / fTolerance)), std::lround(std::floor(p.Y() / fTolerance)),
                    std::lround(std::floor(p.Z() / fTolerance)));
    };
    // A multimap, since several vertices can share a cell and the search must see all of them.
    std::multimap<Cell, Vector3f> grid;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        grid.emplace(cellOf(mesh.GetVertexRef(*it)), mesh.GetVertexRef(*it));
    }
    size_t nUnpaired = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f q = Reflect(mesh.GetVertexRef(*it), plane);
        const Cell c = cellOf(q);
        bool bFound = false;
        // Two points within fTolerance differ by at most fTolerance on every axis, so their cells
        // differ by at most one step per axis. The 27 cells round the image are therefore enough,
        // and the loops stop at the first partner found.
        for (long dx = -1; dx <= 1 && !bFound; ++dx) {
            for (long dy = -1; dy <= 1 && !bFound; ++dy) {
                for (long dz = -1; dz <= 1 && !bFound; ++dz) {
                    const auto range = grid.equal_range(
                        Cell(std::get<0>(c) + dx, std::get<1>(c) + dy, std::get<2>(c) + dz));
                    for (auto g = range.first; g != range.second && !bFound; ++g) {
                        // A vertex in the plane is its own image and finds itself, so seam
                        // vertices count as paired. The match is not one to one: two vertices may
                        // find the same partner, so twins or doubled vertices have to be caught by
                        // the other counts.
                        bFound = (g->second - q).Length() <= fTolerance;
                    }
                }
            }
        }
        nUnpaired += bFound ? 0 : 1;

    }
    return nUnpaired;
}

// GetChange leaves the surface already mirrored and records the step in the set: the tests look at
// the mesh right after this call, and call Apply on the set just to go back or forward. The check
// is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
std::shared_ptr<MeshChangeSet> Mirror(MeshMirror& mirror)
{
    auto pSet = std::make_shared<MeshChangeSet>();
    EXPECT_TRUE(mirror.GetChange(pSet));
    return pSet;
}

TEST(MeshMirrorTest, StartsWithThePlaneXEqualsZeroAndAttachOn)
{
    MeshMirror mirror;
    EXPECT_EQ(mirror.GetPlaneFrame().GetOrigin(), Vector3f(0, 0, 0));
    EXPECT_NEAR(mirror.GetPlaneFrame().GetZAxis().X(), 1.0f, 1e-6f);
    EXPECT_TRUE(mirror.GetAttachMode());
    EXPECT_FALSE(mirror.GetQuickAttach());
    EXPECT_FALSE(mirror.IsValid());
    EXPECT_FALSE(mirror.Validate()) << "nothing to mirror without a surface";
    // The plane moves to the box centre with X = 0, wherever the surface lies.
    mirror.SetSurface(MakeIcosphere(Vector3f(7, 2, -3), 1.0f, 1));
    // A tolerance of zero asks for exactly 0 here: X is not taken from the sphere's centre at 7,
    // whereas Y and Z come from the bounds and may carry rounding.
    EXPECT_NEAR(mirror.GetPlaneFrame().GetOrigin().X(), 0.0f, 0.0f);
    EXPECT_NEAR(mirror.GetPlaneFrame().GetOrigin().Y(), 2.0f, 1e-5f);
    EXPECT_NEAR(mirror.GetPlaneFrame().GetOrigin().Z(), -3.0f, 1e-5f);
}

TEST(MeshMirrorTest, AnIcosphereAcrossThePlaneBecomesOneClosedSymmetricSurface)
{
    // The sphere reaches from x = -0.7 to 1.3, so the plane x = 0 cuts it in one circle and the
    // larger part is kept.
    auto pSurface = MakeIcosphere(Vector3f(0.3f, 0, 0), 1.0f, 3);
    // The mirror works on the surface in place, so this reference shows the source before the call
    // to Mirror and the result after it.
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Groups by quadrant of (y, z).
    std::set<unsigned> keptGroups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f c[3];
        mesh.GetTriVertices(*it, c);
        const Vector3f m = (c[0] + c[1] + c[2]) / 3.0f;
        // Gives groups 1 to 4: with y > 0 and z <= 0 the group is 2, with both above zero it is 4.
        // All four quadrants reach across x = 0, so each group has triangles on the kept side.
        mesh.SetTriangleGroup(*it, 1 + (m.Y() > 0 ? 1 : 0) + (m.Z() > 0 ? 2 : 0));
    }
    MeshMirror mirror;
    mirror.SetSurface(pSurface);
    ASSERT_TRUE(mirror.Validate());
    EXPECT_EQ(mirror.GetSeamLoops().size(), 1u) << "one closed seam loop";
    // Read before mirroring, because the mirrored half brings new groups and moves this number on.
    // The expected offset is this value, so shifted groups cannot meet the ones in use.
    const unsigned nNextGroup = mesh.GetNextGroupID();
    Mirror(mirror);
    EXPECT_EQ(mirror.GetLastGroupOffset(), nNextGroup);

    EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "closed";
    EXPECT_EQ(CountUnpairedVertices(mesh, mirror.GetPlaneFrame(), 1e-4f), 0u) << "symmetric";
    size_t nSeam = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const float x = mesh.GetVertexRef(*it).X();
        // Fails for x from -1e-3 to -1e-5, a vertex that is neither in the plane nor clearly on
        // the mirrored side: -0.0005 fails, -0.000001 passes as a seam vertex. Small positive
        // values are allowed, so a leftover just above the plane is not reported by this line.
        EXPECT_TRUE(x >= 0.0f || x < -1e-3f || std::fabs(x) < 1e-5f) << "a seam vertex lies in the plane: " << x;
        nSeam += std::fabs(x) < 1e-5f ? 1 : 0;
    }
    // Without this the loop above would also pass on a result that has no vertex in the plane at
    // all.
    EXPECT_GT(nSeam, 10u);
    const unsigned g = mirror.GetLastGroupOffset();
    std::set<unsigned> kept, mirrored;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f c[3];
        mesh.GetTriVertices(*it, c);
        (c[0].X() + c[1].X() + c[2].X() > 0.0f ? kept : mirrored).insert(mesh.GetTriangleGroup(*it));
    }
    // The mirrored half must hold the kept groups moved by the offset and nothing else. Comparing
    // whole sets finds a group that was left unshifted as well as one that was lost.
    std::set<unsigned> shifted;
    for (unsigned k : kept) {
        shifted.insert(k + g);
    }
    EXPECT_EQ(kept, (std::set<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(mirrored, shifted);
}

TEST(MeshMirrorTest, AnOpenSheetKeepsTheSeamEndsOnItsBoundary)
{
    // A wavy sheet over x in [-0.6, 1.4], y in [-1, 1]: its boundary crosses the plane twice.
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    const int n = 20;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // The columns are 0.1 apart, so column 6 falls on x = -0.6 + 0.6 = 0: the plane meets
            // a line of existing vertices here instead of passing between them.
            const float x = -0.6f + 2.0f * i / n, y = -1.0f + 2.0f * j / n;
            mesh.AppendVertex(Vector3f(x, y, 0.1f * std::sin(3.0f * x + 2.0f * y)));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Relies on the vertex IDs running from 0 in the order appended, row by row with n + 1
            // = 21 to a row. For j = 2 and i = 3 the corners are a = 45, b = 46, c = 66 and d =
            // 67. The two triangles share the diagonal from a to d and wind the same way.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    MeshMirror mirror;
    mirror.SetSurface(pSurface);
    Frame3f plane(Vector3f(0, 0, 0));
    plane.SetFromNormal(Vector3f(1, 0, 0));
    // Set after SetSurface, which moves the plane to the centre of the surface's box.
    mirror.SetPlaneFrame(plane);
    ASSERT_TRUE(mirror.Validate());
    // A sheet is cut along an open line, from one border to the other, and that span is counted in
    // the seam loops like a closed one.
    ASSERT_EQ(mirror.GetSeamLoops().size(), 1u) << "one span";
    Mirror(mirror);

    EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u);
    size_t nEnds = 0;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Vector3f& p = mesh.GetVertexRef(*it);
        // Only the two ends of the span may be border vertices in the plane. A seam vertex that
        // was not welded would also be on a border and raise the count above 2.
        if (std::fabs(p.X()) < 1e-5f && mesh.IsBoundaryVertex(*it)) {
            ++nEnds;
            EXPECT_NEAR(std::fabs(p.Y()), 1.0f, 1e-4f) << "a span end stays on the sheet's boundary";
        }
    }
    EXPECT_EQ(nEnds, 2u);
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            unsigned e[2];
            mesh.GetEdgeV(*it, e);
            const Vector3f a = mesh.GetVertexRef(e[0]), b = mesh.GetVertexRef(e[1]);
            // The sheet's own border lies at y = -1 and 1 and, once mirrored, at x = -1.4 and 1.4.
            // All of it is outside the window |x| < 0.5, |y| < 0.9, so a border edge with both
            // ends inside can only be a gap between the halves.
            EXPECT_FALSE(std::fabs(a.X()) < 0.5f && std::fabs(b.X()) < 0.5f && std::fabs(a.Y()) < 0.9f &&
                         std::fabs(b.Y()) < 0.9f)
                << "no crack along the seam";
        }
    }
}

TEST(MeshMirrorTest, NothingBelowAddsAnUnconnectedCopyAndEverythingBelowRemovesAll)
{
    struct Case
    {
        const char* pName;
        Vector3f vCentre;
        size_t nTrianglesFactor;  // result triangles / source triangles
    };
    // The spheres have radius 1: at x = 5 the whole of it is kept and doubled, at -5 all of it
    // goes and the count is 0, and at 1 it reaches down to x = 0 and is kept whole. GetChange must
    // succeed in all three cases, even where the result is empty.
    for (const Case& c : {Case{"nothing below", Vector3f(5, 0, 0), 2}, Case{"everything below", Vector3f(-5, 0, 0), 0},
                          Case{"touching the plane from above", Vector3f(1, 0, 0), 2}}) {
        SCOPED_TRACE(c.pName);
        auto pSurface = MakeIcosphere(c.vCentre, 1.0f, 2);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        const size_t nTriangles = mesh.GetTriangleCount(), nVertices = mesh.GetVertexCount();
        const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        auto pSet = Mirror(mirror);
        EXPECT_EQ(mesh.GetTriangleCount(), c.nTrianglesFactor * nTriangles);
        if (c.nTrianglesFactor == 2) {
            // The copy has as many vertices as the source, less one if the touching vertex serves
            // both halves. Both outcomes are accepted, so this does not settle whether the halves
            // hang together there.
            EXPECT_LE(mesh.GetVertexCount(), 2 * nVertices);
            EXPECT_GE(mesh.GetVertexCount(), 2 * nVertices - 1) << "at most the touching vertex is shared";
            EXPECT_EQ(CountUnpairedVertices(mesh, mirror.GetPlaneFrame(), 1e-4f), 0u);
        }
        // Undo, since the second argument is false. In the case with everything below it has to
        // rebuild the mesh from nothing, as no triangle is left.
        pSet->Apply(*pSurface, false, false, false);
        EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before);
    }
}

TEST(MeshMirrorTest, TheChangeMirrorsThePlaneAsItIsNowComputedOrNot)
{
    // A plane edited after the last computation, and a plane never computed
    // (an accept without a drawn preview): the current plane is mirrored.
    for (bool bValidateFirst : {true, false}) {
        SCOPED_TRACE(bValidateFirst ? "plane set after Validate" : "never validated");
        auto pSurface = MakeIcosphere(Vector3f(0, 0, 0), 1.0f, 3);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        if (bValidateFirst) {
            // Computes a result for the plane x = 0. Moving the plane afterwards makes that result
            // stale, and GetChange must not hand it out.
            ASSERT_TRUE(mirror.Validate());
        }
        Frame3f plane(Vector3f(0.2f, 0.1f, 0));
        // Already of length 1, as 0.36 + 0.64 = 1, so Reflect can use the same plane in the check
        // below.
        plane.SetFromNormal(Vector3f(0.6f, 0.8f, 0));
        mirror.SetPlaneFrame(plane);
        Mirror(mirror);
        const VFTriangleMesh& mesh = *pSurface->GetMesh();
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u);
        EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u);
    }
}

TEST(MeshMirrorTest, AKeptPartWithinTheBandsIsStillWeldedAtTheSeam)
{
    // A coarse sphere barely across the plane: every kept triangle would lie
    // in the bands, so the crossing triangles are cut exactly instead. With a
    // second sphere clear above the plane, that one is mirrored as well.
    for (bool bSecond : {false, true}) {
        SCOPED_TRACE(bSecond ? "and a sphere clear of the plane" : "alone");
        // The sphere reaches from x = -0.8 to 1.2, with triangles large beside the part that is
        // kept.
        auto pSurface = MakeIcosphere(Vector3f(0.2f, 0, 0), 1.0f, 1);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        const size_t nOne = mesh.GetTriangleCount();
        if (bSecond) {
            auto pOther = MakeIcosphere(Vector3f(5, 0, 0), 1.0f, 1);
            IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
            // The second sphere's groups are shifted on insertion, and its triangles get IDs of
            // their own, so the two spheres stay separate shells in one mesh. At x = 4 to 6 it has
            // no triangle near the plane.
            IDMap groups(IDMap::Shift);
            mesh.InsertMeshAtIDs(*pOther->GetMesh(), vertexMap, &triangleMap, nullptr, &groups, nullptr, false);
        }
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        Frame3f plane(Vector3f(0, 0, 0));
        plane.SetFromNormal(Vector3f(1, 0, 0));
        mirror.SetPlaneFrame(plane);
        mirror.SetAttachMode(false);
        ASSERT_TRUE(mirror.Validate());
        EXPECT_TRUE(mirror.UsesExactCut()) << "the band would be the whole kept part";
        Mirror(mirror);
        // Both spheres start with nOne triangles. The clear one and its image alone make 2 * nOne,
        // so a count above that shows that the part at the plane was kept too and did not vanish.
        EXPECT_GT(mesh.GetTriangleCount(), bSecond ? 2 * nOne : 0u);
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "no crack along the seam";
        EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u);
    }
}

TEST(MeshMirrorTest, UndoAndRedoOfTheChangeAreExactWithTwoUVLayers)
{
    for (bool bAttach : {true, false}) {
        SCOPED_TRACE(bAttach ? "attach" : "projection");
        auto pSurface = MakeIcosphere(Vector3f(0.25f, 0, 0), 1.0f, 3);
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        std::vector<int> vHalves, vQuarters;
        // Walks the raw IDs without asking whether they are in use, which holds for a freshly
        // built mesh with no gaps. The label vectors are indexed by triangle ID, so an ID left out
        // would shift all later labels.
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            Vector3f c[3];
            mesh.GetTriVertices(t, c);
            vHalves.push_back(c[0].Y() + c[1].Y() + c[2].Y() > 0 ? 1 : 0);
            // Labels 0 to 3 from two yes or no questions: z > 0 adds 1, x beyond the sphere's
            // centre at 0.25 adds 2, so both give 3. The charts differ from those of the first
            // layer, so the two layers have their UV seams in different places.
            vQuarters.push_back((c[0].Z() > 0 ? 1 : 0) + (c[0].X() > 0.25f ? 2 : 0));
        }
        changetest::BuildChartLayer(mesh, *pSurface->GetUVLayer(0, true), vHalves, 0);
        changetest::BuildChartLayer(mesh, *pSurface->GetUVLayer(1, true), vQuarters, 1);
        // Taken once both layers are built, as this is the state undo has to return to.
        const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        mirror.SetAttachMode(bAttach);
        auto pSet = Mirror(mirror);
        EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u);
        for (unsigned k = 0; k < 2; ++k) {
            // Both layers must have one UV triangle for every mesh triangle, those made at the
            // seam and in the mirrored half included.
            EXPECT_EQ(pSurface->GetUVLayer(k, false)->GetTriangleCount(), mesh.GetTriangleCount()) << "layer " << k;
        }
        const changetest::Snapshot after = changetest::TakeSnapshot(*pSurface);
        // One round shows that undo and redo work from the state GetChange left. The later rounds
        // start from a state that redo itself made, so a difference that builds up from round to
        // round comes out as well.
        for (int round = 0; round < 3; ++round) {
            pSet->Apply(*pSurface, false, false, false);
            EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before) << "undo " << round;
            pSet->Apply(*pSurface, true, false, false);
            EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == after) << "redo " << round;
        }
    }
}

TEST(MeshMirrorTest, SeededRandomBlobsCrossingThePlaneAtRandomAnglesComeOutClosedAndSymmetric)
{
    // A fixed seed repeats the same blobs from run to run. All values come from this one stream,
    // so adding, removing or moving a draw changes every blob after it.
    std::mt19937 random(20261219u);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE("blob " + std::to_string(k));
        const float a1 = 0.15f * unit(random), a2 = 0.15f * unit(random), a3 = 0.1f * unit(random);
        const float f1 = 2.0f + unit(random), f2 = 3.0f + unit(random);
        auto radius = [=](const Vector3f& d) {
            // For a unit direction the product of two coordinates is at most 0.5, so the radius
            // stays between 1 - 0.15 - 0.15 - 0.05 = 0.65 and 1.35. It never comes near zero, and
            // the blob does not fold over itself.
            return 1.0f + a1 * std::sin(f1 * d.X() + 1.0f) + a2 * std::cos(f2 * d.Y()) + a3 * d.Z() * d.X();
        };
        const Vector3f vCentre(0.4f * unit(random), 0.4f * unit(random), 0.4f * unit(random));
        auto pSurface = MakeIcosphere(vCentre, 1.0f, 3, radius);
        Vector3f n(unit(random), unit(random), unit(random));
        // Normalize returns the length the vector had. A draw close to zero has no usable
        // direction, so the x axis takes its place.
        if (n.Normalize() < 1e-3f) {
            n = Vector3f(1, 0, 0);
        }
        Frame3f plane(Vector3f(0.2f * unit(random), 0.2f * unit(random), 0.2f * unit(random)));
        plane.SetFromNormal(n);
        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        mirror.SetPlaneFrame(plane);
        Mirror(mirror);
        const VFTriangleMesh& mesh = *pSurface->GetMesh();
        EXPECT_GT(mesh.GetTriangleCount(), 0u);
        EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "closed";
        EXPECT_EQ(CountUnpairedVertices(mesh, plane, 1e-4f), 0u) << "symmetric";
    }
}

// ---- the models users bring ---------------------------------------------------------------

// A box of 12 triangles, as CAD programs export it (outward winding).
void AddBox(VFTriangleMesh& mesh, const Vector3f& a, const Vector3f& b)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. For i = 5 that
        // is (b.x, a.y, b.z). The returned IDs are kept in v, so a box can be added to a mesh that
        // already has vertices. The winding is outward only while a is below b on every axis.
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]));
    }
    // The faces come in the order z low, z high, y low, y high, x low, x high. In an empty mesh
    // face f gets the triangles 2f and 2f + 1. Other code here depends on that: the box with a
    // hole removes 6 and 7 for y high, and the UV test finds a triangle's face by t / 2. Changing
    // the order breaks both.
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

// A cylinder along x of nSides sides, each side two triangles the whole
// length, its caps fans from one rim vertex (long thin triangles).
void AddCoarseCylinder(VFTriangleMesh& mesh, float x0, float x1, float r, int nSides)
{
    std::vector<unsigned> lo, hi;
    for (int i = 0; i < nSides; ++i) {
        const float a = 2.0f * static_cast<float>(M_PI) * i / nSides;
        lo.push_back(mesh.AppendVertex(Vector3f(x0, r * std::cos(a), r * std::sin(a))));
        hi.push_back(mesh.AppendVertex(Vector3f(x1, r * std::cos(a), r * std::sin(a))));
    }
    for (int i = 0; i < nSides; ++i) {
        // The last side wraps round to the first vertices, so the tube closes without doubled
        // points.
        const int k = (i + 1) % nSides;
        mesh.AppendTriangle(lo[i], lo[k], hi[k]);
        mesh.AppendTriangle(lo[i], hi[k], hi[i]);
    }
    // A cap of nSides corners takes nSides - 2 triangles; with 16 sides that is 14 per cap and 32
    // + 28 = 60 in all. The fan at x0 runs the other way round, because that cap faces -x.
    for (int i = 1; i + 1 < nSides; ++i) {
        mesh.AppendTriangle(lo[0], lo[i + 1], lo[i]);
        mesh.AppendTriangle(hi[0], hi[i], hi[i + 1]);
    }
}

// A latitude-longitude sphere of nRings x nSegments about z; with bOpen the
// triangles at its three rings round +z are left out (an open scan).
void AddUVSphere(VFTriangleMesh& mesh, const Vector3f& c, float r, int nRings, int nSegments, bool bOpen)
{
    // Notes the triangles already there, so that opening this sphere does not cut pieces out of
    // shells added earlier.
    std::set<unsigned> before;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        before.insert(*it);
    }
    usermodels::AddLatLongSphere(mesh, static_cast<unsigned>(nRings), static_cast<unsigned>(nSegments), r, c);
    if (!bOpen) {
        return;
    }
    // The cap: the sphere's triangles above the middle of its third and
    // fourth rings from the pole.
    const float fCut = c.Z() + r * static_cast<float>(std::cos(2.5 * M_PI / nRings));
    // The triangles are collected first and removed afterwards, so the mesh does not change while
    // it is being walked.
    std::vector<unsigned> vCap;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        if (before.count(*it) == 0 &&
            std::max({mesh.GetVertexRef(t[0]).Z(), mesh.GetVertexRef(t[1]).Z(), mesh.GetVertexRef(t[2]).Z()}) > fCut) {
            vCap.push_back(*it);
        }
    }
    // The cap's vertices go with its triangles.
    for (unsigned tID : vCap) {
        mesh.RemoveTriangle(tID);
    }
}

// Twins are triangles on the same three vertices, whichever way they wind. Two of them back to
// back leave no border edge and enclose no volume, so the border and volume checks alone could
// miss them.
size_t CountTwinTriangles(const VFTriangleMesh& mesh)
{
    std::set<std::array<unsigned, 3>> seen;
    size_t nTwins = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        std::array<unsigned, 3> key = {t[0], t[1], t[2]};
        // Sorting makes the key independent of start corner and winding: (5, 2, 9) and (9, 5, 2)
        // both become (2, 5, 9). The first triangle with a key is not counted, so three on the
        // same vertices add 2.
        std::sort(key.begin(), key.end());
        nTwins += seen.insert(key).second ? 0 : 1;
    }
    return nTwins;
}

// Counts edges with three or more triangles. Together with no border edges, a zero here means that
// the edges have exactly two triangles.
size_t CountNonManifoldEdges(const VFTriangleMesh& mesh)
{
    size_t n = 0;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        vTris.clear();
        mesh.GetEdgeTriangles(*it, vTris);
        n += vTris.size() > 2 ? 1 : 0;
    }
    return n;
}

// Declared ahead because the table test uses it before its definition further down.
size_t CountSplitFanVertices(const VFTriangleMesh& mesh);

// Takes the normal by value so that it can be scaled to length 1 here. Callers may pass whole
// numbers such as (1, 1, 1), while the distances measured along the plane's Z axis need a unit
// vector.
Frame3f PlaneThrough(const Vector3f& vOrigin, Vector3f vNormal)
{
    vNormal.Normalize();
    Frame3f plane(vOrigin);
    plane.SetFromNormal(vNormal);
    return plane;
}

// One row of the table. The rows are filled by position, so a new or moved field means going
// through all of them; the bools next to each other would swap without an error.
struct UserModel
{
    const char* pName;
    std::function<void(VFTriangleMesh&)> build;
    Frame3f plane;
    // Chooses the check: a closed model is compared by volume, an open one by where its border
    // vertices lie. An open model's volume tolerance is not used.
    bool bClosed;
    bool bExactCut;          // coarse at the plane: the crossing triangles are cut
    double dVolumeTolerance;  // relative, against twice the volume above the plane
    bool bSameBounds;         // the model is symmetric about the plane already
};

std::vector<UserModel> UserModels()
{
    const Vector3f x(1, 0, 0);
    // For the 2 x 1 x 0.6 box cut at x = 0.3, the kept part is 0.7 x 1 x 0.6 = 0.42, so the
    // expected volume is 0.84. Cut through the middle it is 2 * 0.6 = 1.2, the volume it had
    // before, which is why that row also compares the bounds.
    return {
        {"12-triangle box, plane through its middle",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(-1, -0.5f, -0.3f), Vector3f(1, 0.5f, 0.3f)); },
         PlaneThrough(Vector3f(0, 0, 0), x), true, true, 1e-4, true},
        {"12-triangle box, plane off-centre",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(-1, -0.5f, -0.3f), Vector3f(1, 0.5f, 0.3f)); },
         PlaneThrough(Vector3f(0.3f, 0, 0), x), true, true, 1e-4, false},
        {"12-triangle box, tilted plane",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(-1, -0.5f, -0.3f), Vector3f(1, 0.5f, 0.3f)); },
         PlaneThrough(Vector3f(0.1f, 0.05f, 0), Vector3f(1, 0.4f, 0.25f)), true, true, 1e-4, false},
        {"12-triangle box, plane through a face",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(-1, -0.5f, -0.3f), Vector3f(1, 0.5f, 0.3f)); },
         PlaneThrough(Vector3f(0, 0, -0.3f), Vector3f(0, 0, 1)), true, true, 1e-4, false},
        // Touching the plane only, the box is mirrored into two boxes; they
        // once hung together by the touching corner or edge.
        {"12-triangle box touching the plane at a corner",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(0, 0, 0), Vector3f(2.0f, 1.0f, 0.5f)); },
         PlaneThrough(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), true, false, 1e-4, false},
        {"12-triangle box touching the plane along an edge",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(0, 0, 0), Vector3f(2.0f, 1.0f, 0.5f)); },
         PlaneThrough(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), true, true, 1e-4, false},
        {"coarse cylinder, plane across its axis",
         [](VFTriangleMesh& m) { AddCoarseCylinder(m, -1.0f, 3.0f, 1.0f, 16); },
         PlaneThrough(Vector3f(0.5f, 0, 0), x), true, true, 1e-4, false},
        {"coarse cylinder, plane along its axis",
         [](VFTriangleMesh& m) { AddCoarseCylinder(m, -1.0f, 3.0f, 1.0f, 16); },
         PlaneThrough(Vector3f(0, 0.2f, 0), Vector3f(0, 1, 0)), true, true, 1e-4, false},
        {"long thin bar of slivers",
         [](VFTriangleMesh& m) { AddBox(m, Vector3f(0, 0, 0), Vector3f(10, 0.2f, 0.2f)); },
         PlaneThrough(Vector3f(3, 0, 0), x), true, true, 1e-4, false},
        {"12-triangle box with a hole in a face the plane crosses",
         [](VFTriangleMesh& m) {
             AddBox(m, Vector3f(-1, -0.5f, -0.3f), Vector3f(1, 0.5f, 0.3f));
             m.RemoveTriangle(6);  // the y = 0.5 face
             m.RemoveTriangle(7);
         },
         PlaneThrough(Vector3f(0.2f, 0, 0), x), false, true, 0.0, false},
        {"several shells: two boxes across the plane, a sphere clear of it",
         [](VFTriangleMesh& m) {
             // The shells must stay apart: the first box ends at y = 1 and the second starts at y
             // = 2, which in turn ends at x = 2 while the sphere starts at 2.5. Touching shells
             // would upset the fan and edge counts whatever the mirror does.
             AddBox(m, Vector3f(-1, 0, 0), Vector3f(1, 1, 1));
             AddBox(m, Vector3f(-0.5f, 2, 0), Vector3f(2, 2.5f, 0.5f));
             AddUVSphere(m, Vector3f(3, 0, 0), 0.5f, 8, 10, false);
         },
         PlaneThrough(Vector3f(0, 0, 0), x), true, true, 1e-4, false},
        {"open scan, its border crossing the plane",
         [](VFTriangleMesh& m) { AddUVSphere(m, Vector3f(0.3f, 0, 0), 1.0f, 48, 64, true); },
         PlaneThrough(Vector3f(0, 0, 0), x), false, false, 0.0, false},
        // Its border smoothed, an open sphere mirrored through its centre once
        // left twin triangles at the border (a saved scene then reopened
        // without it).
        {"open sphere with a smoothed border, plane through its centre",
         [](VFTriangleMesh& m) {
             std::ifstream in(std::string(MIRROR_TEST_DATA_DIR) + "/mirror_open_smoothed_sphere.obj");
             std::string sError;
             EXPECT_TRUE(m.ReadOBJ(in, &sError)) << sError;
         },
         PlaneThrough(Vector3f(0, -0.0373004675f, 0.0126384497f), x), false, true, 0.0, false},
        {"dense sphere",
         [](VFTriangleMesh& m) { m = *mirrortest::MakeIcosphere(Vector3f(0.3f, 0, 0), 1.0f, 5)->GetMesh(); },
         PlaneThrough(Vector3f(0, 0, 0), x), true, false, 2e-3, false},
    };
}

TEST(MeshMirrorTest, TheModelsUsersBringMirrorIntoTheRightSolidWithoutTwinTriangles)
{
    DebugOutputCapture quiet;
    for (const UserModel& model : UserModels()) {
        SCOPED_TRACE(model.pName);
        auto pSurface = std::make_shared<GSurface>();
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        model.build(mesh);
        MeshUtils::EstimateNormals(mesh, 1, false);
        Wm4::AxisAlignedBox3f before;
        mesh.GetBounds(before);
        // The sum of the three extents gives a length to scale the tolerances by. For the 2 x 1 x
        // 0.6 box it is 3.6, so a mirrored pair may be 3.6e-5 apart; the bar of length 10 is
        // allowed 1.04e-4.
        const float fSize = (before.Max[0] - before.Min[0]) + (before.Max[1] - before.Min[1]) +
                            (before.Max[2] - before.Min[2]);
        double dExpected = 0.0;
        if (model.bClosed) {
            // An inward model would have a negative volume and spoil the expected value, so the
            // test ends here instead of blaming the mirror.
            ASSERT_GT(volumetest::EnclosedVolume(mesh), 0.0) << "the fixture is wound outward";
            // Measured before mirroring, as the mesh is changed in place and the source is gone
            // afterwards.
            dExpected = 2.0 * volumetest::VolumeAbove(mesh, model.plane);
        }
        const changetest::Snapshot original = changetest::TakeSnapshot(*pSurface);

        MeshMirror mirror;
        mirror.SetSurface(pSurface);
        mirror.SetPlaneFrame(model.plane);
        ASSERT_TRUE(mirror.Validate());
        // Asked after Validate, which has by then computed the result for this plane. The table
        // states which way each model must take, so a change to the rule that picks the exact cut
        // shows up here even if the solid still comes out right.
        EXPECT_EQ(mirror.UsesExactCut(), model.bExactCut);
        EXPECT_TRUE(mirror.LeavesTriangles());
        auto pSet = Mirror(mirror);

        EXPECT_GT(mesh.GetTriangleCount(), 0u);
        EXPECT_EQ(CountTwinTriangles(mesh), 0u);
        EXPECT_EQ(CountNonManifoldEdges(mesh), 0u);
        EXPECT_EQ(CountSplitFanVertices(mesh), 0u);
        EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
        EXPECT_EQ(CountUnpairedVertices(mesh, model.plane, 1e-5f * fSize), 0u) << "symmetric about the plane";
        if (model.bClosed) {
            EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "closed";
            EXPECT_NEAR(volumetest::EnclosedVolume(mesh), dExpected, model.dVolumeTolerance * dExpected);
        } else {
            // No crack along the seam: every border vertex of the result lies
            // where the model had a border, or on its mirror image.
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                if (mesh.IsBoundaryVertex(*it) && std::fabs(model.plane.GetZAxis().Dot(mesh.GetVertexRef(*it) -
                                                                                         model.plane.GetOrigin())) <
                                                      1e-6f * fSize) {
                    // A border vertex on the plane is where the model's border crosses it.
                    const Vector3f& p = mesh.GetVertexRef(*it);
                    // Two kinds of border are covered. The hole in the box is its y = 0.5 face,
                    // the model's largest y, so its border crosses the plane at that y. The open
                    // spheres have their border near the top: for heights from -1 to 0.98 a border
                    // vertex must be above about 0.98 - 0.4 = 0.58.
                    EXPECT_TRUE(std::fabs(p.Y() - before.Max[1]) < 1e-5f * fSize ||
                                p.Z() > before.Max[2] - 0.2f * (before.Max[2] - before.Min[2]))
                        << "a border vertex on the plane away from the model's border: " << p.X() << " " << p.Y()
                        << " " << p.Z();
                }
            }
        }
        if (model.bSameBounds) {
            Wm4::AxisAlignedBox3f after;
            mesh.GetBounds(after);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(after.Min[k], before.Min[k], 1e-6f * fSize) << "axis " << k;
                EXPECT_NEAR(after.Max[k], before.Max[k], 1e-6f * fSize) << "axis " << k;
            }
        }

        // Undo comes last, after all checks on the result, because it takes the result away again.
        pSet->Apply(*pSurface, false, false, false);
        EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == original) << "undo gives the model back";
    }
}

TEST(MeshMirrorTest, TheExactCutOfACoarseBoxCarriesItsUVLayerOntoTheCut)
{
    // One chart per face; a chart's UV is the vertex's (x + 10 chart, y), so
    // a corner made on the cut has the UV of its place in its face's chart.
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    AddBox(mesh, Vector3f(-1, -0.5f, -0.3f), Vector3f(1, 0.5f, 0.3f));
    MeshUtils::EstimateNormals(mesh, 1, false);
    std::vector<int> vFaces;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // AddBox makes two triangles per face in a row, so the halved ID is the face: triangles 6
        // and 7 are both in chart 3.
        vFaces.push_back(static_cast<int>(t / 2));
    }
    changetest::BuildChartLayer(mesh, *pSurface->GetUVLayer(0, true), vFaces, 0);
    const changetest::Snapshot before = changetest::TakeSnapshot(*pSurface);
    const Frame3f plane = PlaneThrough(Vector3f(0.2f, 0, 0), Vector3f(1, 0.3f, 0.2f));
    DebugOutputCapture quiet;
    MeshMirror mirror;
    mirror.SetSurface(pSurface);
    mirror.SetPlaneFrame(plane);
    auto pSet = Mirror(mirror);
    // Without this the test could pass by way of the band and say nothing about UVs on the exact
    // cut.
    ASSERT_TRUE(mirror.UsesExactCut());
    EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
    const UVLayerMesh& layer = *pSurface->GetUVLayer(0, false);
    EXPECT_EQ(layer.GetTriangleCount(), mesh.GetTriangleCount());
    size_t nKeptCorners = 0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        if (plane.GetZAxis().Dot((p[0] + p[1] + p[2]) / 3.0f - plane.GetOrigin()) < 0.0f) {
            continue;  // the mirror image keeps the UVs of what it mirrors
        }
        Wm4::Vector2f uv[3];
        ASSERT_TRUE(layer.GetTriangleUVs(*it, uv));
        for (int j = 0; j < 3; ++j) {
            // Takes x off the U and divides by 10, which must leave the chart's whole number: at x
            // = 0.2 in chart 3, U is 30.2 and the result 3. A corner whose UV was blended wrongly
            // by 0.01 gives 3.001 and fails. The division also makes this tolerance 1e-4 in U,
            // against 1e-5 for V below.
            const float fChart = (uv[j].X() - p[j].X()) / 10.0f;
            EXPECT_NEAR(fChart, std::round(fChart), 1e-5f) << "triangle " << *it << " corner " << j;
            EXPECT_NEAR(uv[j].Y(), p[j].Y(), 1e-5f) << "triangle " << *it << " corner " << j;
            ++nKeptCorners;
        }
    }
    // Makes sure that the loop did look at corners and did not skip every triangle as mirrored.
    EXPECT_GT(nKeptCorners, 0u);
    const changetest::Snapshot after = changetest::TakeSnapshot(*pSurface);
    for (int round = 0; round < 2; ++round) {
        pSet->Apply(*pSurface, false, false, false);
        EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == before) << "undo " << round;
        pSet->Apply(*pSurface, true, false, false);
        EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == after) << "redo " << round;
    }
}

// A dense scan of a million triangles is fine at the plane: it keeps the
// band and its attach (the exact cut is for coarse meshes), and comes out
// closed, without twins, with twice the volume above the plane.
TEST(MeshMirrorTest, AMillionTriangleScanStillMirrorsAlongTheBand)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // With one vertex at each pole, 708 rings of 708 segments make 2 * 708 * 707 = 1,001,112
    // triangles, just above the million asserted next.
    AddUVSphere(mesh, Vector3f(0.35f, 0.1f, 0), 1.0f, 708, 708, false);
    ASSERT_GT(mesh.GetTriangleCount(), 1000000u);
    MeshUtils::EstimateNormals(mesh, 1, false);
    const Frame3f plane = PlaneThrough(Vector3f(0, 0, 0), Vector3f(1, 0.2f, 0.1f));
    const double dExpected = 2.0 * volumetest::VolumeAbove(mesh, plane);
    DebugOutputCapture quiet;
    MeshMirror mirror;
    mirror.SetSurface(pSurface);
    mirror.SetPlaneFrame(plane);
    const auto start = std::chrono::steady_clock::now();
    // Validate is not called first, so the time covers the computation as well as the change. It
    // is printed and not compared with a limit, since it depends on the machine.
    auto pSet = Mirror(mirror);
    std::printf("a million-triangle mirror: %.2f s (not a speed check)\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_FALSE(mirror.UsesExactCut());
    // The sphere's centre is about 0.36 above the plane, so more than half of it is kept, and
    // doubling that gives over a million triangles again.
    EXPECT_GT(mesh.GetTriangleCount(), 1000000u);
    EXPECT_EQ(CountBoundaryEdges(mesh), 0u);
    EXPECT_EQ(CountTwinTriangles(mesh), 0u);
    EXPECT_NEAR(volumetest::EnclosedVolume(mesh), dExpected, 1e-3 * dExpected);
}

// The vertices whose triangles do not form one fan (joined through shared edges).
size_t CountSplitFanVertices(const VFTriangleMesh& mesh)
{
    // A vertex where two cones meet at their tips has no border edge and no edge with three
    // triangles, so the edge counts pass it. Here the triangles round a vertex are joined into
    // sets whenever they share an edge at it, and more than one set left over means a split.
    size_t nSplit = 0;
    std::vector<unsigned> vTris;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned v = *it;
        vTris.clear();
        mesh.GetVertexTriangles(v, vTris, false);
        // Parents are positions in vTris, not triangle IDs. At first each triangle is a set of its
        // own.
        std::vector<size_t> vParent(vTris.size());
        for (size_t k = 0; k < vParent.size(); ++k) {
            vParent[k] = k;
        }
        // Follows the parents to the root and points everything on the way straight at it. It is a
        // std::function because the lambda calls itself by name.
        std::function<size_t(size_t)> find = [&](size_t k) { return vParent[k] == k ? k : vParent[k] = find(vParent[k]); };
        std::map<unsigned, size_t> mapOther;
        for (size_t k = 0; k < vTris.size(); ++k) {
            const unsigned* t = mesh.GetTriangle(vTris[k]);
            for (int j = 0; j < 3; ++j) {
                // Maps the far end of an edge at v to the first triangle that has it. emplace
                // leaves an existing entry alone and returns it, so a second triangle with the
                // same far end finds the first and is joined to it. With (v, a, b), (v, b, c) and
                // (v, d, e), the first two join through b, the third stays alone, and v is split.
                const auto found = t[j] == v ? mapOther.end() : mapOther.emplace(t[j], k).first;
                if (found != mapOther.end() && found->second != k) {
                    vParent[find(k)] = find(found->second);
                }
            }
        }
        std::set<size_t> roots;
        for (size_t k = 0; k < vTris.size(); ++k) {
            roots.insert(find(k));
        }
        // A vertex without triangles has no roots and is not counted.
        nSplit += roots.size() > 1 ? 1 : 0;
    }
    return nSplit;
}

// A 12-triangle box mirrored about random planes, twice in a row, as a user
// mirrors a CAD part and then its result: random planes, planes through its
// corners, face centres and faces (the tool's first plane lies in a face of
// a box at the origin), along its axes and its faces' diagonals. Each result
// is closed and manifold (every edge on two triangles, one fan at every
// vertex), without twins, and holds twice the volume on the kept side.
TEST(MeshMirrorTest, ACoarseBoxMirroredTwiceAtRandomPlanesStaysClosedManifoldAndExact)
{
    std::mt19937 random(20261230u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Not of length 1; PlaneThrough scales them. They hold the three axes, three slanted
    // directions with one zero component, and one oblique to all axes.
    const Vector3f vNormals[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 1, 0}, {0, 1, 2}, {2, 0, 1}, {1, 1, 1}};
    DebugOutputCapture quiet;
    int nChecked = 0;
    for (int k = 0; k < 120; ++k) {
        auto pSurface = std::make_shared<GSurface>();
        VFTriangleMesh& mesh = *pSurface->GetMesh();
        AddBox(mesh, Vector3f(0, 0, 0), Vector3f(2.0f, 1.0f, 0.5f));
        MeshUtils::EstimateNormals(mesh, 1, false);
        // The second round mirrors the result of the first, so its input already has cut triangles
        // and a seam. The bounds are read anew, because the planes are placed relative to the
        // current shape.
        for (int nRound = 0; nRound < 2; ++nRound) {
            Wm4::AxisAlignedBox3f box;
            mesh.GetBounds(box);
            const Vector3f a(box.Min[0], box.Min[1], box.Min[2]), b(box.Max[0], box.Max[1], box.Max[2]);
            Vector3f o(a[0] + unit(random) * (b[0] - a[0]), a[1] + unit(random) * (b[1] - a[1]),
                       a[2] + unit(random) * (b[2] - a[2]));
            Vector3f n(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
            // 0, 1 and 2 choose the special planes below; 3 keeps the random point and normal.
            // Should a draw round up to 1, the 4 it gives is treated like 3, and the % 7 further
            // down keeps the index in range for the same reason.
            const int nKind = static_cast<int>(unit(random) * 4.0f);
            if (nKind == 0) {
                // The tool's first plane: x = 0 through the box's centre.
                o = Vector3f(0.0f, 0.5f * (a[1] + b[1]), 0.5f * (a[2] + b[2]));
                n = Vector3f(1, 0, 0);
            } else if (nKind == 1) {
                // Picks low, high or middle separately on each axis, 27 points in all: corners,
                // middles of edges and faces, and the box's centre. These make planes run exactly
                // through vertices or along edges, which random numbers hardly ever do.
                for (int j = 0; j < 3; ++j) {
                    const int c = static_cast<int>(unit(random) * 3.0f);
                    o[j] = c == 0 ? a[j] : (c == 1 ? b[j] : 0.5f * (a[j] + b[j]));
                }
                n = vNormals[static_cast<size_t>(unit(random) * 7.0f) % 7];
            } else if (nKind == 2) {
                o = 0.5f * (a + b);
                n = vNormals[static_cast<size_t>(unit(random) * 7.0f) % 7];
            }
            if (n.Length() < 1e-3f) {
                n = Vector3f(1, 0, 0);
            }
            if (unit(random) < 0.3f) {
                // Turns the plane over so that the other side is kept. For the first box, x from 0
                // to 2, and the plane x = 0, this leaves nothing above.
                n = -n;
            }
            const Frame3f plane = PlaneThrough(o, n);
            std::ostringstream name;
            name << "case " << k << ", round " << nRound << ": plane at " << o.X() << " " << o.Y() << " " << o.Z()
                 << " normal " << n.X() << " " << n.Y() << " " << n.Z();
            SCOPED_TRACE(name.str());
            const double dExpected = 2.0 * volumetest::VolumeAbove(mesh, plane);
            // The starting box has volume 2 * 1 * 0.5 = 1, so this drops just the cases with
            // practically nothing to keep. The break ends the rounds for this box; the next one
            // starts fresh.
            if (dExpected < 1e-6) {
                break;  // nothing above: the tool refuses it
            }
            const changetest::Snapshot original = changetest::TakeSnapshot(*pSurface);
            MeshMirror mirror;
            mirror.SetSurface(pSurface);
            mirror.SetPlaneFrame(plane);
            ASSERT_TRUE(mirror.Validate());
            auto pSet = Mirror(mirror);
            ++nChecked;
            EXPECT_EQ(CountTwinTriangles(mesh), 0u);
            EXPECT_EQ(CountBoundaryEdges(mesh), 0u) << "closed";
            EXPECT_EQ(CountNonManifoldEdges(mesh), 0u);
            EXPECT_EQ(CountSplitFanVertices(mesh), 0u);
            EXPECT_TRUE(changetest::SurfaceIsConsistent(*pSurface));
            EXPECT_NEAR(volumetest::EnclosedVolume(mesh), dExpected, 1e-4 * dExpected);
            // HasFailure looks at the whole test, so the first failing plane is the last one tried
            // and its message is not buried. Undo is checked only then; after a pass the result
            // has to stay, as the next round mirrors it.
            if (::testing::Test::HasFailure()) {
                pSet->Apply(*pSurface, false, false, false);
                EXPECT_TRUE(changetest::TakeSnapshot(*pSurface) == original) << "undo gives the box back";
                break;
            }
        }
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    // At most 120 * 2 = 240 mirrors can run. The limit shows that not too many were skipped for
    // having nothing above the plane.
    EXPECT_GT(nChecked, 150);
}

}  // namespace
}  // namespace xgm
