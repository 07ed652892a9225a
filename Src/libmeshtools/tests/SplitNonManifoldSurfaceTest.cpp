// The non-manifold surface splitter: closed face groups become pieces in
// group order (back-group triangles reversed into them), whatever is left
// becomes one piece per edge-connected component, and the input stays as it
// was.

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "Operators/SplitNonManifoldSurface.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace {

using xgm::GSurface;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// Marks a triangle without a back group when it goes in, and is the value expected back from
// GetTriangleSecondaryGroup on the finished pieces.
constexpr unsigned kNoGroup = IMesh::InvalidID;

// A surface built from corner lists; every triangle carries (group, back group).
struct Tri
{
    // a, b and c index the point list. They also serve as vertex IDs because MakeSurface appends
    // the points in list order to an empty mesh.
    unsigned a, b, c, nGroup, nBack;
};

std::shared_ptr<GSurface> MakeSurface(const std::vector<Wm4::Vector3f>& vPoints, const std::vector<Tri>& vTris)
{
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Vertices go in before triangles, since each triangle names its corners by the IDs these
    // calls hand out.
    for (const Wm4::Vector3f& v : vPoints) {
        mesh.AppendVertex(v);
    }
    for (const Tri& t : vTris) {
        mesh.AppendTriangleInGroup(t.a, t.b, t.c, t.nGroup, t.nBack);
    }
    return pSurface;
}

// A tetrahedron on corners base..base+3, outward facing.
void AddTetrahedron(std::vector<Wm4::Vector3f>& vPoints, std::vector<Tri>& vTris, float fOffset, unsigned nGroup)
{
    // Taken before the four points are added, so the corners refer to this shape alone. A second
    // call after one tetrahedron gets n = 4 and corners 4 to 7, so two shells never share a vertex
    // or an edge.
    const unsigned n = static_cast<unsigned>(vPoints.size());
    vPoints.push_back(Wm4::Vector3f(fOffset, 0, 0));
    vPoints.push_back(Wm4::Vector3f(fOffset + 1, 0, 0));
    vPoints.push_back(Wm4::Vector3f(fOffset, 1, 0));
    vPoints.push_back(Wm4::Vector3f(fOffset, 0, 1));
    // The winding makes the normals point outward: for the base, (0,1,0) x (1,0,0) = (0,0,-1),
    // away from the apex. Each of the six edges is used by two triangles in opposite directions,
    // which is what makes the group closed.
    vTris.push_back({n, n + 2, n + 1, nGroup, kNoGroup});
    vTris.push_back({n, n + 1, n + 3, nGroup, kNoGroup});
    vTris.push_back({n, n + 3, n + 2, nGroup, kNoGroup});
    vTris.push_back({n + 1, n + 2, n + 3, nGroup, kNoGroup});
}

// A flat strip of two triangles (open), in the group.
void AddStrip(std::vector<Wm4::Vector3f>& vPoints, std::vector<Tri>& vTris, float fOffset, unsigned nGroup)
{
    // The two triangles share the diagonal n to n + 2, so they form one edge-connected component.
    // The four outer edges have one triangle each, so the group can't count as closed.
    const unsigned n = static_cast<unsigned>(vPoints.size());
    vPoints.push_back(Wm4::Vector3f(fOffset, 0, 5));
    vPoints.push_back(Wm4::Vector3f(fOffset + 1, 0, 5));
    vPoints.push_back(Wm4::Vector3f(fOffset + 1, 1, 5));
    vPoints.push_back(Wm4::Vector3f(fOffset, 1, 5));
    vTris.push_back({n, n + 1, n + 2, nGroup, kNoGroup});
    vTris.push_back({n, n + 2, n + 3, nGroup, kNoGroup});
}

unsigned TriangleCount(const GSurface& surface)
{
    return surface.GetMesh()->GetTriangleCount();
}

// Every directed edge of a closed, consistently oriented mesh is matched by
// its reverse exactly once.
bool IsConsistentlyOriented(const VFTriangleMesh& mesh)
{
    // Keyed by (from, to), so an edge between 3 and 7 is counted under (3, 7) and (7, 3)
    // separately.
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        // IDs below the maximum may be unused, so each one is tested before its corners are read.
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned v[3];
        mesh.GetTriangle(tID, v);
        for (int i = 0; i < 3; ++i) {
            ++directed[{v[i], v[(i + 1) % 3]}];
        }
    }
    for (const auto& [edge, nCount] : directed) {
        const auto it = directed.find({edge.second, edge.first});
        // A count of two means two triangles run along the edge the same way, and a missing
        // reverse means an open border; either one fails the mesh.
        if (nCount != 1 || it == directed.end() || it->second != 1) {
            return false;
        }
    }
    // An empty mesh gets here too, so a caller has to check the triangle count separately.
    return true;
}

std::vector<unsigned> Groups(const GSurface& surface)
{
    std::vector<unsigned> vGroups;
    const VFTriangleMesh& mesh = *surface.GetMesh();
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            vGroups.push_back(mesh.GetTriangleGroup(tID));
        }
    }
    return vGroups;
}

// A table of inputs: the piece sizes in the order made.
struct SplitCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*build)(std::vector<Wm4::Vector3f>&, std::vector<Tri>&);
    // The length of this list is the expected number of pieces, and each entry is the triangle
    // count of the piece at that position.
    std::vector<unsigned> vPieceTriangles;
};

const SplitCase kCases[] = {
    {"two closed shells in groups 2 and 1 come in group order",
     [](auto& p, auto& t) {
         // Both shells have 4 triangles, so sizes alone can't show the order; the next test reads
         // the groups for that.
         AddTetrahedron(p, t, 0, 2);
         AddTetrahedron(p, t, 5, 1);
     },
     {4, 4}},
    {"an open plane of one group gives one leftover piece per component",
     [](auto& p, auto& t) {
         AddStrip(p, t, 0, 3);
         AddStrip(p, t, 5, 3);
     },
     {2, 2}},
    {"closed groups come first, leftovers follow in triangle order",
     [](auto& p, auto& t) {
         // The triangles get IDs 0-1, 2-5 and 6-7. The closed shell still comes out first, then
         // the strips by their lowest triangle ID.
         AddStrip(p, t, 0, 1);
         AddTetrahedron(p, t, 5, 4);
         AddStrip(p, t, 9, 2);
     },
     {4, 2, 2}},
    {"a shell split over two groups closes in neither and stays one piece",
     [](auto& p, auto& t) {
         AddTetrahedron(p, t, 0, 1);
         // The first two faces share one edge and so do the other two, which leaves four edges
         // where the groups meet. Neither group is closed, but across those edges all four
         // triangles stay connected.
         t[0].nGroup = 2;
         t[1].nGroup = 2;
     },
     {4}},
    {"an empty mesh gives no piece", [](auto&, auto&) {}, {}},
};

TEST(SplitNonManifoldSurface, PiecesFollowTheClosedGroupsThenTheConnectedLeftovers)
{
    for (const SplitCase& c : kCases) {
        std::vector<Wm4::Vector3f> vPoints;
        std::vector<Tri> vTris;
        c.build(vPoints, vTris);
        const std::shared_ptr<GSurface> pInput = MakeSurface(vPoints, vTris);
        xgm::SplitNonManifoldSurface split;
        // The splitter is given a raw pointer, so pInput has to outlive it.
        split.SetSurface(pInput.get());
        const auto& vPieces = split.GetPieces();
        // Stops the test on a wrong count, because the loop below uses one index for both lists.
        ASSERT_EQ(vPieces.size(), c.vPieceTriangles.size()) << c.name;
        for (size_t i = 0; i < vPieces.size(); ++i) {
            EXPECT_EQ(TriangleCount(*vPieces[i]), c.vPieceTriangles[i]) << c.name << " piece " << i;
            EXPECT_NE(vPieces[i]->GetMesh(), pInput->GetMesh()) << c.name;
        }
        EXPECT_EQ(TriangleCount(*pInput), vTris.size()) << c.name;
    }
}

TEST(SplitNonManifoldSurface, ClosedGroupPiecesAreInGroupOrderAndCarryTheirGroup)
{
    std::vector<Wm4::Vector3f> vPoints;
    std::vector<Tri> vTris;
    AddTetrahedron(vPoints, vTris, 0, 7);
    AddTetrahedron(vPoints, vTris, 5, 3);
    xgm::SplitNonManifoldSurface split;
    const auto pInput = MakeSurface(vPoints, vTris);
    split.SetSurface(pInput.get());
    const auto& vPieces = split.GetPieces();
    ASSERT_EQ(vPieces.size(), 2u);
    EXPECT_EQ(Groups(*vPieces[0]), std::vector<unsigned>(4, 3u));
    EXPECT_EQ(Groups(*vPieces[1]), std::vector<unsigned>(4, 7u));
    // At least one past group 3, which the piece already uses.
    EXPECT_GE(vPieces[0]->GetMesh()->GetNextGroupID(), 4u);
    // The piece of group 3 is the tetrahedron at x = 5.
    Wm4::Vector3f vFirst;
    // Three corners of that tetrahedron have x = 5, while the other one's corners have x = 0 or 1,
    // so this value tells them apart.
    vPieces[0]->GetMesh()->GetVertex(0, vFirst);
    EXPECT_FLOAT_EQ(vFirst.X(), 5.0f);
}

TEST(SplitNonManifoldSurface, SharedWallGoesReversedIntoItsBackGroupsPiece)
{
    // Two cells on either side of the wall (0, 1, 2): apex 3 above (group 1,
    // the wall's front), apex 4 below (group 2, the wall's back group).
    const std::vector<Wm4::Vector3f> vPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    const std::vector<Tri> vTris = {
        {0, 2, 1, 1, 2},  // the wall, facing down: outward for the upper cell
        {0, 1, 3, 1, kNoGroup}, {0, 3, 2, 1, kNoGroup}, {1, 2, 3, 1, kNoGroup},
        // the lower cell's outward faces, given the wall reversed
        {0, 4, 1, 2, kNoGroup}, {0, 2, 4, 2, kNoGroup}, {1, 4, 2, 2, kNoGroup},
    };
    const auto pInput = MakeSurface(vPoints, vTris);

    xgm::SplitNonManifoldSurface split;
    split.SetSurface(pInput.get());
    const auto& vPieces = split.GetPieces();
    ASSERT_EQ(vPieces.size(), 2u);
    // Seven input triangles give eight in the pieces, because the wall is in both.
    EXPECT_EQ(TriangleCount(*vPieces[0]), 4u);
    EXPECT_EQ(TriangleCount(*vPieces[1]), 4u);
    EXPECT_TRUE(IsConsistentlyOriented(*vPieces[0]->GetMesh()));
    // Fails if the wall is copied unreversed: it would then run 0 to 2 just like the lower face
    // (0, 2, 4), and that directed edge would count twice.
    EXPECT_TRUE(IsConsistentlyOriented(*vPieces[1]->GetMesh()));
    EXPECT_EQ(Groups(*vPieces[1]), std::vector<unsigned>(4, 2u));
    for (unsigned tID = 0; tID < 4; ++tID) {
        // In the piece the wall belongs to group 2 outright, so no triangle may keep a back group.
        EXPECT_EQ(vPieces[1]->GetMesh()->GetTriangleSecondaryGroup(tID), kNoGroup);
    }
    // The input keeps its wall as it was.
    EXPECT_EQ(pInput->GetMesh()->GetTriangleSecondaryGroup(0), 2u);
}

TEST(SplitNonManifoldSurface, ComputeRunsOnceEvenForAnotherInput)
{
    std::vector<Wm4::Vector3f> vPoints;
    std::vector<Tri> vTris;
    AddTetrahedron(vPoints, vTris, 0, 1);
    const auto pFirst = MakeSurface(vPoints, vTris);
    // Extends the same lists; pFirst isn't affected, as its mesh was filled before. The second
    // surface has two closed groups, so computing again would show as two pieces.
    AddTetrahedron(vPoints, vTris, 5, 2);
    const auto pSecond = MakeSurface(vPoints, vTris);

    xgm::SplitNonManifoldSurface split;
    split.SetSurface(pFirst.get());
    EXPECT_TRUE(split.Compute());
    // Holding the piece keeps its address taken, so the pointer comparison at the end can't match
    // a newly made piece by chance.
    const std::shared_ptr<GSurface> pPiece = split.GetPieces().at(0);
    split.SetSurface(pSecond.get());
    EXPECT_TRUE(split.Compute());
    ASSERT_EQ(split.GetPieces().size(), 1u);
    EXPECT_EQ(split.GetPieces()[0], pPiece);
}

}  // namespace
