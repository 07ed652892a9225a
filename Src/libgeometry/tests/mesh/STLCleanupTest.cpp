// Clean-up of welded STL meshes: which holes are filled, which loops are
// welded, and what is left alone.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mesh/io/STLCleanup.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"
#include "platform/DebugOutput.h"

namespace {

using Wm4::Vector3f;
using xgm::VFTriangleMesh;

// Corners index the point list of the shape being added, not the mesh; AddShape translates them to
// vertex ids. The order a, b, c is the winding, so swapping two of them turns the facet over.
struct Tri
{
    unsigned a, b, c;
};

// Appends the points and the triangles (indices into the points); returns the
// new vertex ids.
std::vector<unsigned> AddShape(VFTriangleMesh& mesh, const std::vector<Vector3f>& vPoints, const std::vector<Tri>& vTris)
{
    // Each call appends new vertices even where the mesh already has one at the same position. Two
    // shapes added at the same place therefore touch without sharing edges, which is how the tests
    // below make coincident open loops.
    std::vector<unsigned> ids;
    for (const Vector3f& p : vPoints) {
        ids.push_back(mesh.AppendVertex(p));
    }
    for (const Tri& t : vTris) {
        mesh.AppendTriangle(ids[t.a], ids[t.b], ids[t.c]);
    }
    return ids;
}

// Every interior edge is run in opposite directions by its two triangles.
bool IsConsistentlyOriented(const VFTriangleMesh& mesh)
{
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        std::vector<unsigned> vTris;
        mesh.GetEdgeTriangles(*it, vTris);
        // An edge with one triangle, reported either as a short list or as an invalid second slot,
        // lies on a boundary and has no neighbour to disagree with.
        if (vTris.size() != 2 || vTris[1] == VFTriangleMesh::InvalidID) {
            continue;
        }
        unsigned v[2];
        mesh.GetEdgeV(*it, v);
        int nForward = 0;
        for (unsigned t : vTris) {
            const unsigned* p = mesh.GetTriangle(t);
            for (int j = 0; j < 3; ++j) {
                // Counts the triangles that run the edge from v[0] to v[1]; the modulo also covers
                // the step from the last corner back to the first. A count of 1 means the other
                // triangle runs it backwards, while 0 or 2 means both run it the same way and one
                // of them is flipped.
                if (p[j] == v[0] && p[(j + 1) % 3] == v[1]) {
                    ++nForward;
                }
            }
        }
        if (nForward != 1) {
            return false;
        }
    }
    return true;
}

// A flat square ring in z = 0: outer diamond of radius R (box diagonal 1)
// around an inner loop of four points given counter-clockwise.
void AddRing(VFTriangleMesh& mesh, const std::vector<Vector3f>& vInner)
{
    // The diamond is 2R = 0.7071 wide and high, so its box diagonal is sqrt(0.5 + 0.5) = 1.
    // Tolerances scaled by the diagonal then equal plain lengths, provided the inner loop stays
    // inside the diamond.
    const float R = 0.35355339f;
    std::vector<Vector3f> vPoints = {Vector3f(-R, 0, 0), Vector3f(0, -R, 0), Vector3f(R, 0, 0), Vector3f(0, R, 0)};
    vPoints.insert(vPoints.end(), vInner.begin(), vInner.end());
    std::vector<Tri> vTris;
    for (unsigned k = 0; k < 4; ++k) {
        // Outer points get ids 0 to 3 and inner points 4 to 7, with inner point k facing outer
        // point k. Each quad is split along o0-i1; for k = 3 the indices wrap to o1 = 0 and i1 =
        // 4. The result is 8 vertices and 8 triangles with two open loops, the outer rim and the
        // hole.
        const unsigned o0 = k, o1 = (k + 1) % 4, i0 = 4 + k, i1 = 4 + (k + 1) % 4;
        vTris.push_back({o0, o1, i1});
        vTris.push_back({o0, i1, i0});
    }
    AddShape(mesh, vPoints, vTris);
}

// Half-width w in y and w * fStretchX in x, listed counter-clockwise from the left point as
// AddRing needs. A different starting point or direction would twist the ring's quads.
std::vector<Vector3f> Diamond(float w, float fStretchX = 1.0f)
{
    return {Vector3f(-w * fStretchX, 0, 0), Vector3f(0, -w, 0), Vector3f(w * fStretchX, 0, 0), Vector3f(0, w, 0)};
}

// Corners 0 to 3 run counter-clockwise around the bottom seen from above, and corner k + 4 lies
// directly above corner k.
const std::vector<Vector3f> kCubeCorners = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0),
                                            Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 1, 1), Vector3f(0, 1, 1)};
// Two outward-facing triangles per side, in the order bottom, top, then the four walls. The tests
// cut facets out by position: entry 0 is half of the bottom, entries 2 and 3 are the top.
const std::vector<Tri> kCubeTris = {{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                    {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};

// Leaving out {0, 3, 2} gives 11 triangles and a hole with three open edges. The fill has to reuse
// the three rim vertices, so the vertex count stays 8, and the orientation check catches a fill
// that was wound the wrong way round.
TEST(STLCleanupTest, MissingFacetIsClosedAgainstTheLoop)
{
    VFTriangleMesh mesh;
    std::vector<Tri> vTris(kCubeTris.begin() + 1, kCubeTris.end());
    AddShape(mesh, kCubeCorners, vTris);
    // The capture has to exist before the clean-up runs, since the test reads the messages written
    // meanwhile.
    xgm::DebugOutputCapture capture;
    xgm::CleanupSTL(mesh);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    EXPECT_TRUE(IsConsistentlyOriented(mesh));
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
    EXPECT_NE(capture.Text().find("filled trivial 3-vertex hole 0"), std::string::npos);
}

// The rim of a loose triangle is a three-vertex loop of the triangle's own
// vertices: it stays open (a fill would lay a second triangle on the first),
// also for triangles meeting only at corners, tiny ones, and beside a closed
// box or a box missing a facet, whose hole is still closed.
TEST(STLCleanupTest, TheRimOfALooseTriangleIsNoHole)
{
    // Three triangles that share vertex 0 and no edge, so each keeps a rim of its own although the
    // rims meet in one point.
    const std::vector<Vector3f> vFan = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(-1, 0, 0),
                                        Vector3f(-1, -1, 0), Vector3f(0, 1, 1), Vector3f(0, 2, 1)};
    const std::vector<Tri> vFanTris = {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}};
    std::vector<Tri> vOpenBox(kCubeTris.begin() + 1, kCubeTris.end());
    struct Case
    {
        const char* pName;
        std::vector<std::pair<std::vector<Vector3f>, std::vector<Tri>>> vShapes;
        unsigned nTriangles;  // after the clean-up
    };
    const Vector3f t0(5, 0, 0), t1(6, 0, 0), t2(5, 1, 0);
    // Floats near 5 are about 4.8e-7 apart, so 5 + 1e-6 is still a different x and the triangle
    // keeps three distinct corners.
    const float e = 1e-6f;
    // Both box cases end at 13 triangles by different sums: 12 + 1 loose for the closed box, and
    // 11 + 1 loose + 1 fill for the open one.
    const Case cases[] = {
        {"one loose triangle", {{{t0, t1, t2}, {{0, 1, 2}}}}, 1},
        {"fan touching at one vertex", {{vFan, vFanTris}}, 3},
        {"tiny loose triangle", {{{t0, t0 + Vector3f(e, 0, 0), t0 + Vector3f(0, e, 0)}, {{0, 1, 2}}}}, 1},
        {"beside a closed box", {{kCubeCorners, kCubeTris}, {{t0, t1, t2}, {{0, 1, 2}}}}, 13},
        {"beside a box missing a facet", {{kCubeCorners, vOpenBox}, {{t0, t1, t2}, {{0, 1, 2}}}}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        for (const auto& shape : c.vShapes) {
            AddShape(mesh, shape.first, shape.second);
        }
        xgm::CleanupSTL(mesh);
        EXPECT_EQ(mesh.GetTriangleCount(), c.nTriangles);
        // The count alone would not show where a triangle was added; a fill laid over the loose
        // triangle would appear here as a twin.
        EXPECT_FALSE(mesh.HasTwinTriangles());
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
    }
}

// A filled hole gains one middle vertex and four triangles, one per rim edge, going from 8 and 8
// to 9 and 12. The outer rim is also an open loop of four vertices, but it is neither small nor
// flat and stays open, so the totals include nothing for it.
TEST(STLCleanupTest, SmallAndFlatHolesAreFanned)
{
    struct Case
    {
        const char* pName;
        std::vector<Vector3f> vInner;
        bool bFilled;
        const char* pMessage;
    };
    // With a box diagonal of 1, the tiny hole is 5e-5 across and the one just too large is 2e-4.
    // The sliver is 1e-6 * 2e5 = 0.2 in half-length, so 0.4 long but only 2e-6 high: far from
    // tiny, yet flat enough to count as colinear.
    const Case cases[] = {
        {"tiny", Diamond(2.5e-5f), true, "filled tiny hole"},
        {"not tiny", Diamond(1e-4f), false, nullptr},
        {"sliver", Diamond(1e-6f, 2e5f), true, "filled colinear hole"},
        {"wide", Diamond(0.1f), false, nullptr},
    };
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        AddRing(mesh, c.vInner);
        xgm::DebugOutputCapture capture;
        xgm::CleanupSTL(mesh);
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false)) << c.pName;
        EXPECT_TRUE(IsConsistentlyOriented(mesh)) << c.pName;
        EXPECT_EQ(mesh.GetVertexCount(), c.bFilled ? 9u : 8u) << c.pName;
        EXPECT_EQ(mesh.GetTriangleCount(), c.bFilled ? 12u : 8u) << c.pName;
        if (c.pMessage != nullptr) {
            EXPECT_NE(capture.Text().find(c.pMessage), std::string::npos) << c.pName;
        }
        if (c.bFilled) {
            // The ring uses ids 0 to 7, so 8 is the vertex added by the fill. It must come out
            // opaque white.
            Wm4::Vector4f colour;
            mesh.GetVertexColor(8, colour);
            EXPECT_EQ(colour, Wm4::Vector4f(1, 1, 1, 1));
        }
    }
}

TEST(STLCleanupTest, LidWithItsOwnVerticesIsWelded)
{
    VFTriangleMesh mesh;
    std::vector<Tri> vBox(kCubeTris.begin(), kCubeTris.end());
    vBox.erase(vBox.begin() + 2, vBox.begin() + 4);  // no top
    AddShape(mesh, kCubeCorners, vBox);
    // The lid repeats the top corners as vertices 8 to 11, leaving two rims of four open edges at
    // the same place. Welding removes four of the 12 vertices and closes both rims without adding
    // a triangle.
    AddShape(mesh, {kCubeCorners[4], kCubeCorners[5], kCubeCorners[6], kCubeCorners[7]}, {{0, 1, 2}, {0, 2, 3}});
    xgm::CleanupSTL(mesh);
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false));
    EXPECT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    EXPECT_TRUE(IsConsistentlyOriented(mesh));
}

// A square pyramid on the unit square in z = 0, apex up or down, facing out
// or (bInward) in.
void AddPyramid(VFTriangleMesh& mesh, bool bUp, bool bInward)
{
    // The base gets no triangles, so its four edges form the open loop. Vertices are appended as
    // four base corners followed by the apex, five per pyramid.
    const std::vector<Vector3f> vPoints = {kCubeCorners[0], kCubeCorners[1], kCubeCorners[2], kCubeCorners[3],
                                           Vector3f(0.5f, 0.5f, bUp ? 1.0f : -1.0f)};
    std::vector<Tri> vTris;
    for (unsigned k = 0; k < 4; ++k) {
        // Running the base edges as k to k + 1 faces outward below an upper apex but inward above
        // a lower one. Up/outward and down/inward therefore share one direction, and the other two
        // combinations share the opposite one.
        const bool bForward = bUp != bInward;
        vTris.push_back(bForward ? Tri{k, (k + 1) % 4, 4} : Tri{(k + 1) % 4, k, 4});
    }
    AddShape(mesh, vPoints, vTris);
}

TEST(STLCleanupTest, CoincidentLoopGroups)
{
    struct Case
    {
        const char* pName;
        // (up, inward) per pyramid
        std::vector<std::pair<bool, bool>> vPyramids;
        unsigned nVertices;
        unsigned nOpenEdges;
        const char* pMessage;
    };
    // Each pyramid brings 5 vertices and 4 open edges, and each weld removes 4 vertices. Two give
    // 10 - 4 = 6, four give 20 - 8 = 12, and three are left at 15 vertices and 12 open edges
    // because an odd group has no unambiguous pairing.
    const Case cases[] = {
        {"two: welded", {{true, false}, {false, false}}, 6, 0, nullptr},
        {"three: left", {{true, false}, {false, false}, {true, false}}, 15, 12, "Found 3 coincident loops - now what?"},
        {"four: two pairs", {{true, false}, {false, false}, {false, true}, {true, true}}, 12, 0, "welding holes"},
    };
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        for (const auto& p : c.vPyramids) {
            AddPyramid(mesh, p.first, p.second);
        }
        xgm::DebugOutputCapture capture;
        xgm::CleanupSTL(mesh);
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false)) << c.pName;
        EXPECT_EQ(mesh.GetVertexCount(), c.nVertices) << c.pName;
        // Welding only joins vertices, so the triangle count stays at four per pyramid.
        EXPECT_EQ(mesh.GetTriangleCount(), 4 * c.vPyramids.size()) << c.pName;
        EXPECT_EQ(mesh.CountOpenEdges(), c.nOpenEdges) << c.pName;
        if (c.pMessage != nullptr) {
            EXPECT_NE(capture.Text().find(c.pMessage), std::string::npos) << c.pName << "\n" << capture.Text();
        }
    }
}

TEST(STLCleanupTest, FindWeldPairsSkipsBackToBackPartners)
{
    VFTriangleMesh mesh;
    // Together 0 and 2 close an octahedron, and so do 1 and 3 (inside out);
    // 0 and 3 (and 1 and 2) run opposite ways but face back to back.
    AddPyramid(mesh, true, false);   // 0
    AddPyramid(mesh, false, true);   // 1
    AddPyramid(mesh, false, false);  // 2
    AddPyramid(mesh, true, true);    // 3
    std::vector<std::vector<unsigned>> vHoles;
    for (unsigned p = 0; p < 4; ++p) {
        // Pyramid p owns ids 5p to 5p + 4; the last is the apex and does not belong to the loop.
        vHoles.push_back({5 * p, 5 * p + 1, 5 * p + 2, 5 * p + 3});
    }
    // Loops run along their triangles' winding.
    for (unsigned p : {2u, 3u}) {
        // Pyramids 2 and 3 run their base edges backwards. Swapping the second and fourth entries
        // turns 0, 1, 2, 3 into 0, 3, 2, 1, which reverses the loop but keeps its start.
        std::swap(vHoles[p][1], vHoles[p][3]);
    }
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    // The third argument lists indices into vHoles that form one coincident group. Direction alone
    // would also allow 0 with 3 and 1 with 2, so the expected result depends on the triangles next
    // to the loops.
    xgm::find_weld_pairs(mesh, vHoles, {0, 1, 2, 3}, vPairs);
    const std::vector<std::pair<unsigned, unsigned>> vExpected = {{0, 2}, {1, 3}};
    EXPECT_EQ(vPairs, vExpected);
}

TEST(STLCleanupTest, LoopsOffsetBeyondTheBoxToleranceStayOpen)
{
    for (float fShift : {2e-4f, 5e-5f}) {
        VFTriangleMesh mesh;
        AddPyramid(mesh, true, false);
        // Ids the second pyramid's base will get, since the first one takes 0 to 4. Its apex, 9,
        // is not shifted.
        const std::vector<unsigned> vDown = {5, 6, 7, 8};
        AddPyramid(mesh, false, false);
        for (unsigned v : vDown) {
            mesh.GetVertexRef(v)[0] += fShift;
        }
        const std::vector<unsigned> vA = {0, 1, 2, 3};
        EXPECT_FALSE(xgm::AreLoopsCoincident(mesh, vA, vDown)) << fShift;
        // A loop of three vertices cannot match one of four.
        EXPECT_FALSE(xgm::AreLoopsCoincident(mesh, vA, {5, 6, 7})) << fShift;
        xgm::CleanupSTL(mesh);
        // All 10 vertices and both rims of four open edges remain, so the loops were neither
        // welded nor filled.
        EXPECT_EQ(mesh.GetVertexCount(), 10u) << fShift;
        EXPECT_EQ(mesh.CountOpenEdges(), 8u) << fShift;
    }
}

TEST(STLCleanupTest, ClosedMeshIsUntouched)
{
    VFTriangleMesh mesh;
    AddShape(mesh, kCubeCorners, kCubeTris);
    xgm::DebugOutputCapture capture;
    xgm::CleanupSTL(mesh);
    EXPECT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_NE(capture.Text().find("[CleanupSTL] found 0 holes"), std::string::npos);
}

TEST(STLCleanupTest, LoopPredicates)
{
    VFTriangleMesh mesh;
    // Only corners 0, 3 and 5 carry a triangle. The other points are loose vertices, which is
    // enough for the loop predicates as they are given vertex ids to compare by position.
    const std::vector<unsigned> ids =
        AddShape(mesh, {Vector3f(0, 0, 0), Vector3f(1e-5f, 0, 0), Vector3f(2e-5f, 0, 0), Vector3f(1, 0, 0),
                        Vector3f(0.5f, 1e-5f, 0), Vector3f(0.5f, 0.5f, 0)},
                 {{0, 3, 5}});
    // Edges no longer than h: no line, so not colinear (and tiny).
    EXPECT_FALSE(xgm::IsColinearLoop(mesh, {ids[0], ids[1], ids[2]}, 1e-4));
    EXPECT_TRUE(xgm::IsTinyLoop(mesh, {ids[0], ids[1], ids[2]}, 1e-4));
    // Point 4 is 1e-5 off the line from 0 to 3, within the 1e-4 tolerance; point 5 in the next
    // check is 0.5 off it.
    EXPECT_TRUE(xgm::IsColinearLoop(mesh, {ids[0], ids[3], ids[4]}, 1e-4));
    EXPECT_FALSE(xgm::IsColinearLoop(mesh, {ids[0], ids[3], ids[5]}, 1e-4));
    EXPECT_FALSE(xgm::IsTinyLoop(mesh, {ids[0], ids[3]}, 1e-4));

    EXPECT_EQ(xgm::GetBoundaryEdgeTriNormal(mesh, ids[0], ids[3]), Vector3f(0, 0, 1));
    // No triangle has an edge between these vertices, and the call below names one vertex twice.
    // Both give the zero vector instead of a normal.
    EXPECT_EQ(xgm::GetBoundaryEdgeTriNormal(mesh, ids[0], ids[1]), Vector3f(0, 0, 0));
    EXPECT_EQ(xgm::GetBoundaryEdgeTriNormal(mesh, ids[0], ids[0]), Vector3f(0, 0, 0));
}

}  // namespace
