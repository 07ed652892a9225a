// The polygon table of a mesh: building and editing, the queries, the bulk
// operations of undo, copies and compaction, and the stored block with its
// refusal of damaged input.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CorpusCheck.h"
#include "MeshPolygonsTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::IDMap;
using xgm::IMesh;
using xgm::MeshPolygons;
using Polygon = xgm::MeshPolygons::Polygon;
using IDs = std::vector<unsigned>;

// The stored bytes serve the tests as a fingerprint of the whole table: equal bytes before and
// after a call mean that no polygon, list or id has changed.
std::vector<unsigned char> StoredBytes(const MeshPolygons& polygons)
{
    xgm::BinarySerializer s;
    EXPECT_TRUE(polygons.Store(s));
    return s.GetBuffer();
}

// Hands back the result of Restore instead of expecting success, since many tests want a refusal.
// The serializer is new for each call, so a cursor of 0 afterwards means that the reading position
// was put back to the start of the block.
bool RestoreBytes(MeshPolygons& polygons, const std::vector<unsigned char>& bytes,
                  const xgm::VFTriangleMesh* pMesh = nullptr, uint32_t* pCursor = nullptr)
{
    xgm::BinarySerializer s;
    EXPECT_TRUE(s.SetBuffer(bytes));
    const bool bRestored = polygons.Restore(s, pMesh);
    if (pCursor != nullptr) {
        *pCursor = s.GetCursor();
    }
    return bRestored;
}

// Polygon p holds exactly these triangles, each indexed back to p.
::testing::AssertionResult Holds(const MeshPolygons& polygons, int pid, const IDs& vTriangles)
{
    // Without this check an absent polygon would pass for one with an empty list, because the
    // getter gives an empty list for both.
    if (!polygons.HasPolygon(pid)) {
        return ::testing::AssertionFailure() << "no polygon " << pid;
    }
    // The vectors are compared element by element, so the order of the triangles counts too.
    if (polygons.GetPolygonTriangles(pid) != vTriangles) {
        return ::testing::AssertionFailure() << "polygon " << pid << " holds other triangles";
    }
    for (unsigned tID : vTriangles) {
        // The list and the index from triangle to polygon are separate views of the table, and an
        // edit that updates just one of them shows up here.
        if (polygons.GetPolygonID(tID) != pid) {
            return ::testing::AssertionFailure() << "triangle " << tID << " indexed to " << polygons.GetPolygonID(tID);
        }
    }
    return ::testing::AssertionSuccess();
}

// Polygons 1 (triangles 0, 1; a quad), 2 (triangle 2 with UVs) and 3 (triangles 3, 5).
class MeshPolygonsTest : public ::testing::Test
{
protected:
    // Sets up a table without any mesh, which the edits in these tests don't need. Triangle 4 and
    // those from 6 up stay free for tests that need a triangle without a polygon. The fatal
    // assertions stop a test early when the ids are not 1, 2 and 3, since the tests name polygons
    // by these numbers.
    void SetUp() override
    {
        const unsigned quad[] = {0, 1};
        ASSERT_EQ(polygons.AddPolygon(quad, 2), 1);
        ASSERT_TRUE(polygons.SetPolygon(1, {0, 1, 5, 4}));
        ASSERT_EQ(polygons.AddPolygon(), 2);
        ASSERT_TRUE(polygons.AddTriangle(2, 2));
        const IDs uvs = {10, 11, 12};
        ASSERT_TRUE(polygons.SetPolygon(2, {1, 2, 6}, &uvs));
        const unsigned other[] = {3, 5};
        ASSERT_EQ(polygons.AddPolygon(other, 2), 3);
        ASSERT_TRUE(polygons.SetPolygon(3, {1, 2, 7, 6}));
    }

    MeshPolygons polygons;
};

// ---- Building and editing -------------------------------------------------------------

TEST_F(MeshPolygonsTest, ClearRestartsIDsAtOne)
{
    // The fixture has handed out ids 1 to 3, so a Clear that emptied the table but kept the
    // counter would give 4 next.
    polygons.Clear();
    EXPECT_EQ(polygons.GetPolygonCount(), 0u);
    EXPECT_EQ(polygons.GetPolygonID(0), MeshPolygons::InvalidID);
    EXPECT_EQ(polygons.AddPolygon(), 1);
    EXPECT_EQ(polygons.AddPolygon(), 2);
    EXPECT_EQ(polygons.AddPolygon(), 3);
}

TEST_F(MeshPolygonsTest, ATriangleBelongsToOnePolygonOnly)
{
    // After a refusal both the index and the list are read, so an insertion that was done halfway
    // would be noticed.
    EXPECT_FALSE(polygons.AddTriangle(2, 0));  // 0 is in polygon 1
    EXPECT_EQ(polygons.GetPolygonID(0), 1);
    EXPECT_EQ(polygons.GetPolygonTriangles(2), IDs{2});
    EXPECT_FALSE(polygons.AddTriangle(1, 0));  // not even twice in its own polygon
    EXPECT_EQ(polygons.GetPolygonTriangles(1), (IDs{0, 1}));
    // A refused call must leave no index entry for 9, or the valid call two steps further down
    // would be refused as well.
    EXPECT_FALSE(polygons.AddTriangle(8, 9));  // absent polygon
    EXPECT_EQ(polygons.GetPolygonID(9), MeshPolygons::InvalidID);
    EXPECT_TRUE(polygons.AddTriangle(2, 9));
    EXPECT_TRUE(Holds(polygons, 2, {2, 9}));
}

TEST_F(MeshPolygonsTest, SetPolygonReplacesUVsOnlyWithOneUVPerCorner)
{
    const IDs threeUVs = {20, 21, 22};
    // Four corners with three UVs: the call still succeeds and takes the new corners, but leaves
    // the old UVs alone. Polygon 2 then has four vertices and three UVs, so the two lists may
    // differ in length.
    EXPECT_TRUE(polygons.SetPolygon(2, {1, 2, 6, 5}, &threeUVs));
    EXPECT_EQ(polygons.GetPolygonVertices(2), (IDs{1, 2, 6, 5}));
    EXPECT_EQ(polygons.GetPolygonUVs(2), (IDs{10, 11, 12}));
    const IDs fourUVs = {20, 21, 22, 23};
    EXPECT_TRUE(polygons.SetPolygon(2, {1, 2, 6, 5}, &fourUVs));
    EXPECT_EQ(polygons.GetPolygonUVs(2), fourUVs);
    // A null UV list means "keep the UVs", not "remove them".
    EXPECT_TRUE(polygons.SetPolygon(2, {1, 2, 6, 5}, nullptr));
    EXPECT_EQ(polygons.GetPolygonUVs(2), fourUVs);
    // SetPolygon edits existing polygons and does not create one for an unknown id.
    EXPECT_FALSE(polygons.SetPolygon(7, {1, 2, 3}, &threeUVs));
    EXPECT_FALSE(polygons.HasPolygon(7));
}

TEST_F(MeshPolygonsTest, AbsentPolygonsGiveTheSharedEmptyLists)
{
    EXPECT_FALSE(polygons.HasPolygon(4));
    EXPECT_FALSE(polygons.HasPolygon(MeshPolygons::InvalidID));
    EXPECT_TRUE(polygons.GetPolygonTriangles(4).empty());
    EXPECT_TRUE(polygons.GetPolygonVertices(4).empty());
    EXPECT_TRUE(polygons.GetPolygonUVs(-7).empty());
    // The getters return references, so an absent polygon needs a list that outlives the call.
    // Equal addresses from two different getters and two different ids show that one list serves
    // them both.
    EXPECT_EQ(&polygons.GetPolygonTriangles(4), &polygons.GetPolygonUVs(99));
    EXPECT_FALSE(polygons.RemovePolygon(4));
    EXPECT_EQ(polygons.GetPolygonCount(), 3u);
}

TEST_F(MeshPolygonsTest, RemovePolygonTakesItsTrianglesOutOfTheIndex)
{
    EXPECT_TRUE(polygons.RemovePolygon(1));
    EXPECT_FALSE(polygons.HasPolygon(1));
    EXPECT_EQ(polygons.GetPolygonID(0), MeshPolygons::InvalidID);
    EXPECT_EQ(polygons.GetPolygonID(1), MeshPolygons::InvalidID);
    // Triangle 0 can join polygon 2 because removing polygon 1 freed it; with a stale index entry
    // this would be refused.
    EXPECT_TRUE(polygons.AddTriangle(2, 0));
    // Triangle 2 takes polygon 2 with it, 7 has no polygon and is passed over, and 5 takes polygon
    // 3. Triangle 3 was not named, but loses its entry together with its polygon.
    polygons.RemovePolygonsOfTriangles({2, 7, 5});
    EXPECT_EQ(polygons.GetPolygonCount(), 0u);
    EXPECT_EQ(polygons.GetPolygonID(3), MeshPolygons::InvalidID);
}

// After a Remap two polygons may name one triangle; only the first keeps the
// index entry. Removing either must not take the entry of the other.
TEST_F(MeshPolygonsTest, RemovePolygonSkipsTrianglesIndexedElsewhereOrNowhere)
{
    IDMap triangleMap(IDMap::Sparse);
    triangleMap.Initialize(6, 10);
    triangleMap.SetMapping(1, 8);
    triangleMap.SetMapping(3, 8);  // polygons 1 and 3 both end up naming 8
    IDMap vertexMap(IDMap::Sparse);
    // The vertex map is not initialized and maps nothing, so the corners stay as they are. The
    // triangle lists become {0, 8} for polygon 1 and {8, 5} for polygon 3.
    polygons.Remap(vertexMap, triangleMap);
    EXPECT_EQ(polygons.GetPolygonID(8), 1);

    // The copy allows both orders of removal to be tried from the same state: first the polygon
    // without the index entry, then, on the original, the one that owns it.
    MeshPolygons second(polygons);
    EXPECT_TRUE(second.RemovePolygon(3));
    EXPECT_EQ(second.GetPolygonID(8), 1);  // still polygon 1's
    EXPECT_EQ(second.GetPolygonID(5), MeshPolygons::InvalidID);

    EXPECT_TRUE(polygons.RemovePolygon(1));
    EXPECT_EQ(polygons.GetPolygonID(8), MeshPolygons::InvalidID);
    // Polygon 3's triangle 8 has no entry now; the others still go.
    EXPECT_TRUE(polygons.RemovePolygon(3));
    EXPECT_EQ(polygons.GetPolygonID(5), MeshPolygons::InvalidID);
    EXPECT_FALSE(polygons.HasPolygon(3));
    // Polygon 2 shares no triangle with the others and is the one that remains.
    EXPECT_EQ(polygons.GetPolygonCount(), 1u);
}

TEST(MeshPolygonsMeshTest, BuildsSingleTrianglePolygonsFromAMesh)
{
    xgm::VFTriangleMesh mesh;
    polytest::BuildFixedMesh(mesh);
    const MeshPolygons fromMesh(mesh);
    EXPECT_EQ(fromMesh.GetPolygonCount(), mesh.GetTriangleCount());
    // The loop runs to the id bound and not to the triangle count, because a removed triangle
    // leaves a gap in the ids.
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            EXPECT_EQ(fromMesh.GetPolygonID(tID), MeshPolygons::InvalidID);
            continue;
        }
        const int pid = fromMesh.GetPolygonID(tID);
        EXPECT_TRUE(Holds(fromMesh, pid, {tID}));
        const unsigned* pTri = mesh.GetTriangle(tID);
        EXPECT_EQ(fromMesh.GetPolygonVertices(pid), IDs(pTri, pTri + 3));
        EXPECT_TRUE(fromMesh.GetPolygonUVs(pid).empty());
    }

    // Unassigned triangles fill up a table that has some polygons already.
    MeshPolygons partial;
    // Passing false puts the records into the table under their own ids. Cells 0 and 3 cover
    // triangles 0, 1, 6 and 7.
    partial.RestorePolygons({polytest::CellQuad(4, 0), polytest::CellQuad(6, 3)}, false);
    partial.AddUnassignedTriangles(mesh);
    // The two quads stay, and each mesh triangle gets a polygon of its own except the four that
    // the quads already hold.
    EXPECT_EQ(partial.GetPolygonCount(), 2 + mesh.GetTriangleCount() - 4);
    EXPECT_EQ(partial.GetPolygonID(0), 4);
    EXPECT_EQ(partial.GetPolygonID(7), 6);
    EXPECT_TRUE(Holds(partial, partial.GetPolygonID(11), {11}));
    // New ids are counted up from the start and must step over 4 and 6, which the table already
    // uses.
    EXPECT_NE(partial.GetPolygonID(11), 4);
    EXPECT_NE(partial.GetPolygonID(11), 6);
}

TEST(MeshPolygonsMeshTest, AddTrianglePolygonsTakesCornersFromTheTarget)
{
    xgm::VFTriangleMesh source;
    polytest::BuildFixedMesh(source);
    xgm::VFTriangleMesh target;
    polytest::BuildFixedMesh(target);
    IDMap triangleMap(IDMap::Shift);
    triangleMap.SetShift(1);  // triangle t of the source is t + 1 in the target
    MeshPolygons polygons;
    // The capture has to exist before the call, since the message checked below is written during
    // it.
    xgm::DebugOutputCapture capture;
    polygons.AddTrianglePolygons(target, source, triangleMap);
    // Source triangle 3 maps to the missing 4 and source 11 to 12, beyond the target.
    EXPECT_NE(capture.Text().find("bMapsToFreeTriangle"), std::string::npos);
    // Two source triangles have no live counterpart in the target and are skipped, while the rest
    // are still added.
    EXPECT_EQ(polygons.GetPolygonCount(), source.GetTriangleCount() - 2);
    for (unsigned tSource = 0; tSource < 11; ++tSource) {
        const unsigned tID = tSource + 1;
        // With the shift of 1, target 4 is missing itself and target 5 would come from the missing
        // source 4, so neither gets a polygon.
        if (!source.IsTriangle(tSource) || !target.IsTriangle(tID)) {
            EXPECT_EQ(polygons.GetPolygonID(tID), MeshPolygons::InvalidID) << tID;
            continue;
        }
        const int pid = polygons.GetPolygonID(tID);
        ASSERT_NE(pid, MeshPolygons::InvalidID) << tID;
        const unsigned* pTri = target.GetTriangle(tID);
        // Triangles t and t + 1 have different corners, so taking them from the source would fail
        // this comparison.
        EXPECT_EQ(polygons.GetPolygonVertices(pid), IDs(pTri, pTri + 3));
    }
}

// ---- Queries ------------------------------------------------------------------------------

TEST_F(MeshPolygonsTest, ExpandToPolygonsGrowsTrianglesToWholePolygons)
{
    struct Case
    {
        std::set<unsigned> in;
        std::set<unsigned> expected;
    };
    const Case cases[] = {
        {{7}, {7}},                // no polygon: the triangle alone
        {{1}, {0, 1}},             // one triangle of a quad: the quad
        {{0, 1, 5}, {0, 1, 3, 5}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The 42 is in the output beforehand to show that results are added to what the caller
        // already has.
        std::set<unsigned> out = {42};
        polygons.ExpandToPolygons(c.in, out);
        std::set<unsigned> expected = c.expected;
        expected.insert(42);  // out is not cleared
        EXPECT_EQ(out, expected);
    }
}

TEST_F(MeshPolygonsTest, GetPolygonsOfTrianglesCopiesEachPolygonOnce)
{
    // The record 77 stands for earlier contents of the output, which must stay in front of the new
    // records.
    std::vector<Polygon> out(1);
    out[0].nID = 77;
    // Triangles 1 and 0 share polygon 1, which is copied once, and 9 has no polygon and adds
    // nothing.
    polygons.GetPolygonsOfTriangles({1, 0, 9}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].nID, 77);
    EXPECT_EQ(out[1].nID, 1);
    EXPECT_EQ(out[1].vTriangles, (IDs{0, 1}));
    EXPECT_EQ(out[1].vVertices, (IDs{0, 1, 5, 4}));

    out.clear();
    // The records come out in the order 1, 2, 3, although triangle 5 of polygon 3 is named first.
    polygons.GetPolygonsOfTriangles({5, 2, 1, 3}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].nID, 1);
    EXPECT_EQ(out[1].nID, 2);
    EXPECT_EQ(out[1].vUVs, (IDs{10, 11, 12}));
    EXPECT_EQ(out[2].nID, 3);
}

// ---- Undo records and maps ------------------------------------------------------------------

TEST_F(MeshPolygonsTest, RestorePolygonsUndoesAndRedoesUnderTheSavedIDs)
{
    const std::vector<unsigned char> before = StoredBytes(polygons);
    std::vector<Polygon> saved;
    polygons.GetPolygonsOfTriangles({0, 2}, saved);
    // Passing true takes the recorded polygons out of the table and false puts them back, so one
    // saved list serves both directions.
    EXPECT_EQ(polygons.RestorePolygons(saved, true), 2u);
    EXPECT_FALSE(polygons.HasPolygon(1));
    EXPECT_FALSE(polygons.HasPolygon(2));
    EXPECT_EQ(polygons.GetPolygonID(2), MeshPolygons::InvalidID);
    EXPECT_EQ(polygons.RestorePolygons(saved, false), 2u);
    // Equal bytes mean that ids, corners, UVs and the order in the block have come back, not just
    // the number of polygons.
    EXPECT_EQ(StoredBytes(polygons), before);
    EXPECT_TRUE(Holds(polygons, 1, {0, 1}));
    EXPECT_EQ(polygons.AddPolygon(), 4);  // the saved ids did not move the counter
}

// Ids put back above the last one handed out are skipped, never shared.
TEST(MeshPolygonsIDTest, AddPolygonSkipsIDsPutBackByRestorePolygons)
{
    MeshPolygons polygons;
    polygons.RestorePolygons({polytest::CellQuad(1, 0), polytest::CellQuad(2, 1), polytest::CellQuad(4, 3)}, false);
    // The counter starts at 1 and passes over 1 and 2, which gives 3. The next call finds 4 taken
    // and moves on to 5.
    EXPECT_EQ(polygons.AddPolygon(), 3);
    EXPECT_EQ(polygons.AddPolygon(), 5);
    EXPECT_TRUE(Holds(polygons, 4, {6, 7}));
    EXPECT_TRUE(polygons.GetPolygonTriangles(5).empty());
}

TEST(MeshPolygonsIDTest, CopyWithMapsRenumbersFromOneAndDropsPartlyUnmappedPolygons)
{
    MeshPolygons from;
    Polygon five = polytest::CellQuad(5, 0);
    five.vUVs = {1, 2, 3, 4};
    Polygon nine = polytest::CellQuad(9, 3);
    nine.vUVs = {5, 6, 7, 8};
    from.RestorePolygons({five, nine}, false);

    IDMap triangleMap(IDMap::Sparse);
    triangleMap.Initialize(12, 12);
    // One unmapped triangle is enough to drop the whole of polygon 5. Triangle 0 does map to 20,
    // but must leave no index entry there, which is checked below.
    triangleMap.SetMapping(0, 20);  // triangle 1 of polygon 5 stays unmapped
    triangleMap.SetMapping(6, 26);
    triangleMap.SetMapping(7, 27);
    IDMap vertexMap(IDMap::Shift);
    vertexMap.SetShift(100);

    // Polygon 9 is the one that survives and becomes number 1. Its corners 4, 5, 9, 8 move by 100,
    // while its UVs are copied unchanged.
    MeshPolygons copy(from, triangleMap, &vertexMap);
    EXPECT_EQ(copy.GetPolygonCount(), 1u);
    EXPECT_TRUE(Holds(copy, 1, {26, 27}));
    EXPECT_EQ(copy.GetPolygonVertices(1), (IDs{104, 105, 109, 108}));
    EXPECT_EQ(copy.GetPolygonUVs(1), (IDs{5, 6, 7, 8}));
    EXPECT_EQ(copy.GetPolygonID(20), MeshPolygons::InvalidID);
    EXPECT_EQ(copy.AddPolygon(), 2);

    // Without a vertex map the copies have triangles only; a copy replaces what was there.
    copy.CopyWithMaps(from, triangleMap, nullptr);
    EXPECT_EQ(copy.GetPolygonCount(), 1u);
    EXPECT_TRUE(Holds(copy, 1, {26, 27}));
    EXPECT_TRUE(copy.GetPolygonVertices(1).empty());
    EXPECT_TRUE(copy.GetPolygonUVs(1).empty());

    // Copying a table onto itself works on a snapshot.
    copy.CopyWithMaps(copy, triangleMap, nullptr);
    EXPECT_EQ(copy.GetPolygonCount(), 0u);  // 26 and 27 do not map again
}

TEST_F(MeshPolygonsTest, AppendWithMapsAddsEveryPolygonUnderNewIDs)
{
    MeshPolygons from;
    Polygon withUVs = polytest::CellQuad(3, 1);
    withUVs.vUVs = {0, 1, 2, 3};
    // A polygon without triangles must survive the append, and takes the next number like the
    // others.
    Polygon empty;
    empty.nID = 8;
    from.RestorePolygons({withUVs, empty}, false);

    IDMap vertexMap(IDMap::Shift);
    vertexMap.SetShift(50);
    IDMap triangleMap(IDMap::Sparse);
    triangleMap.Initialize(12, 40);
    triangleMap.SetMapping(2, 32);  // 3 stays unmapped
    IDMap uvMap(IDMap::Shift);
    uvMap.SetShift(7);

    // The vector type is spelled out because a plain braced list of nullptr and a pointer has no
    // common type to deduce.
    for (const IDMap* pUVMap : std::vector<const IDMap*>{nullptr, &uvMap}) {
        // A new copy of the fixture's table for each pass keeps the appended ids at 4 and 5 in
        // both.
        MeshPolygons target(polygons);
        target.AppendWithMaps(from, vertexMap, triangleMap, pUVMap);
        EXPECT_EQ(target.GetPolygonCount(), 5u);
        // Unlike CopyWithMaps, an append keeps a partly unmapped polygon and leaves out just the
        // unmapped triangle. Source triangle 2 becomes 32 and triangle 3 disappears.
        EXPECT_TRUE(Holds(target, 4, {32}));  // an unmapped triangle is no triangle
        // If the unmapped triangle had been stored under the invalid id, it would have an index
        // entry here.
        EXPECT_EQ(target.GetPolygonID(IMesh::InvalidID), MeshPolygons::InvalidID);
        EXPECT_EQ(target.GetPolygonVertices(4), (IDs{51, 52, 56, 55}));
        // Without a UV map the UVs are appended as they are; with it each is moved by 7, so 0
        // becomes 7.
        EXPECT_EQ(target.GetPolygonUVs(4), pUVMap != nullptr ? (IDs{7, 8, 9, 10}) : (IDs{0, 1, 2, 3}));
        EXPECT_TRUE(target.HasPolygon(5));
        EXPECT_TRUE(target.GetPolygonTriangles(5).empty());
        EXPECT_TRUE(Holds(target, 1, {0, 1}));
    }
}

TEST_F(MeshPolygonsTest, RemapKeepsUnmappedIDsAndRebuildsTheIndex)
{
    IDMap triangleMap(IDMap::Sparse);
    triangleMap.Initialize(6, 6);
    // The new ids overlap the old ones: 2 becomes 1 while 1 becomes 0. Index entries changed in
    // place could overwrite some that are still needed, so the checks below cover the whole index,
    // including the abandoned id 5.
    triangleMap.SetMapping(1, 0);
    triangleMap.SetMapping(2, 1);
    triangleMap.SetMapping(3, 2);
    triangleMap.SetMapping(5, 3);  // 0 is unmapped
    IDMap vertexMap(IDMap::Sparse);
    vertexMap.Initialize(8, 8);
    vertexMap.SetMapping(5, 3);  // the other corners are unmapped
    polygons.Remap(vertexMap, triangleMap);

    // Triangle 0 keeps its id and 1 moves onto it, so the list names 0 twice. Remap does not
    // remove such duplicates.
    EXPECT_EQ(polygons.GetPolygonTriangles(1), (IDs{0, 0}));
    EXPECT_EQ(polygons.GetPolygonID(0), 1);
    EXPECT_TRUE(Holds(polygons, 2, {1}));
    EXPECT_TRUE(Holds(polygons, 3, {2, 3}));
    EXPECT_EQ(polygons.GetPolygonVertices(1), (IDs{0, 1, 3, 4}));
    // Remap has no map for UVs and leaves them alone.
    EXPECT_EQ(polygons.GetPolygonUVs(2), (IDs{10, 11, 12}));
    EXPECT_EQ(polygons.GetPolygonID(5), MeshPolygons::InvalidID);

    vertexMap.SetMapping(1, 9);
    // Corner 1 of polygon 2 moves to 9, and the triangle list must stay as the earlier Remap left
    // it.
    polygons.RemapVertices(vertexMap);
    EXPECT_EQ(polygons.GetPolygonVertices(2), (IDs{9, 2, 6}));
    EXPECT_EQ(polygons.GetPolygonTriangles(2), IDs{1});
    polygons.OffsetUVs(-10);
    EXPECT_EQ(polygons.GetPolygonUVs(2), (IDs{0, 1, 2}));
    // The argument is a count, so each index must lie below it. The largest index is now 2, which
    // fits a count of 3 but not one of 2.
    EXPECT_TRUE(polygons.CheckUVIndices(3));
    EXPECT_FALSE(polygons.CheckUVIndices(2));
}

TEST(MeshPolygonsMeshTest, ValidateBreaksOnlyForPolygonsTheMeshLacks)
{
    xgm::VFTriangleMesh mesh;
    polytest::BuildFixedMesh(mesh);
    MeshPolygons polygons;
    // The record is accepted although the mesh lacks one of its triangles, because RestorePolygons
    // is given no mesh to check against.
    polygons.RestorePolygons({polytest::CellQuad(1, 0), polytest::CellQuad(2, 2)}, false);
    xgm::DebugOutputCapture capture;
    polygons.Validate(mesh);  // polygon 2 names the removed triangle 4: a debugger break only
    EXPECT_EQ(capture.Text(), "");
    EXPECT_EQ(polygons.GetPolygonCount(), 2u);
}

// ---- Stored block ---------------------------------------------------------------------------

class MeshPolygonsStoreTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // The break mode is global state, so each test sets its own value and TearDown puts 0 back
        // for the tests that follow.
        lgSetBreakMode(GetParam());
        polytest::BuildFixedMesh(mesh);
    }
    void TearDown() override { lgSetBreakMode(0); }

    xgm::VFTriangleMesh mesh;
};

TEST_P(MeshPolygonsStoreTest, EmptyTableIs25Bytes)
{
    const MeshPolygons empty;
    const std::vector<unsigned char> bytes = StoredBytes(empty);
    // The tag takes 4 + 17 bytes and four more follow it, which makes 25.
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes, polytest::BlockWriter().Bytes());
    MeshPolygons restored;
    // The polygon added here must vanish, since a restore replaces the contents even when the
    // block is empty.
    restored.AddPolygon();
    uint32_t nCursor = 0;
    EXPECT_TRUE(RestoreBytes(restored, bytes, &mesh, &nCursor));
    EXPECT_EQ(nCursor, 25u);
    EXPECT_EQ(restored.GetPolygonCount(), 0u);
    EXPECT_EQ(restored.AddPolygon(), 1);
}

TEST_P(MeshPolygonsStoreTest, RoundTripKeepsIDsAndTheNextIDFollowsTheLargest)
{
    MeshPolygons polygons;
    Polygon three = polytest::CellQuad(3, 0);
    three.vUVs = {4, 5, 6, 7};
    polygons.RestorePolygons({three, polytest::CellQuad(7, 5)}, false);
    const std::vector<unsigned char> bytes = StoredBytes(polygons);
    // Each polygon takes 16 bytes plus 4 for each id in its lists. The first has 2 triangles, 4
    // corners and 4 UVs, the second 2 triangles and 4 corners: 25 + 32 + 64 = 121 bytes.
    EXPECT_EQ(bytes.size(), 25u + 2 * 16 + 4 * (2 + 4 + 4 + 2 + 4));

    MeshPolygons restored;
    ASSERT_TRUE(RestoreBytes(restored, bytes, &mesh));
    EXPECT_EQ(StoredBytes(restored), bytes);
    EXPECT_TRUE(Holds(restored, 3, {0, 1}));
    EXPECT_TRUE(Holds(restored, 7, {10, 11}));
    EXPECT_EQ(restored.GetPolygonUVs(3), (IDs{4, 5, 6, 7}));
    // After a restore the counter goes on from the largest id, 7, and the free ids 1 and 2 are not
    // filled. RestorePolygons differs here, as it does not move the counter.
    EXPECT_EQ(restored.AddPolygon(), 8);
}

TEST_P(MeshPolygonsStoreTest, TagDifferingInAnyByteIsRefused)
{
    const std::vector<unsigned char> good = polytest::BlockWriter().Bytes();
    for (size_t nByte = 0; nByte < 4 + 17; ++nByte) {
        // The three masks flip the lowest bit, the bit that separates upper from lower case in
        // ASCII letters, and the highest bit. A comparison that ignored case would be caught by
        // the second.
        for (unsigned char nXor : {0x01, 0x20, 0x80}) {
            std::vector<unsigned char> bytes = good;
            bytes[nByte] ^= nXor;
            MeshPolygons polygons;
            polygons.RestorePolygons({polytest::CellQuad(2, 1)}, false);
            const std::vector<unsigned char> before = StoredBytes(polygons);
            // The start value 99 cannot be mistaken for a result: the cursor has to be read back
            // as 0.
            uint32_t nCursor = 99;
            EXPECT_FALSE(RestoreBytes(polygons, bytes, &mesh, &nCursor)) << "byte " << nByte;
            EXPECT_EQ(nCursor, 0u);
            EXPECT_EQ(StoredBytes(polygons), before);
        }
    }
}

// Every seed that is not "valid_" is refused without touching the table, in
// both break modes; so is every prefix of every valid seed.
TEST_P(MeshPolygonsStoreTest, DamagedBlocksAreRefusedAndTheTableKept)
{
    for (const auto& seed : polytest::SeedTables()) {
        // rfind with position 0 can match at the very start only, so this tests for a prefix.
        const bool bValid = seed.first.rfind("valid_", 0) == 0;
        std::vector<std::vector<unsigned char>> inputs = {seed.second};
        if (bValid) {
            // The prefixes run from the empty input up to one byte short of the full seed, so each
            // possible cut is tried.
            for (size_t n = 0; n < seed.second.size(); ++n) {
                inputs.emplace_back(seed.second.begin(), seed.second.begin() + static_cast<long>(n));
            }
        }
        for (size_t k = 0; k < inputs.size(); ++k) {
            // Input 0 is the complete seed and the others are its prefixes, so success is expected
            // for that one alone.
            const bool bExpected = bValid && k == 0;
            MeshPolygons polygons;
            // The starting table comes from a block and not from RestorePolygons, because a
            // restored block sets the counter. It is 7 here, and the check at the end of the loop
            // can show that a refusal leaves the counter alone too.
            ASSERT_TRUE(RestoreBytes(polygons, polytest::BlockWriter("MeshPolygons 1.0", 1).Add(polytest::CellQuad(6, 5)).Bytes()));
            const std::vector<unsigned char> before = StoredBytes(polygons);
            uint32_t nCursor = 99;
            xgm::DebugOutputCapture capture;
            EXPECT_EQ(RestoreBytes(polygons, inputs[k], &mesh, &nCursor), bExpected) << seed.first << " " << k;
            if (bExpected) {
                EXPECT_EQ(nCursor, inputs[k].size()) << seed.first;
                // A valid seed must also be written back byte for byte, so there is one stored
                // form for its contents.
                EXPECT_EQ(StoredBytes(polygons), inputs[k]) << seed.first;
            } else {
                EXPECT_EQ(nCursor, 0u) << seed.first << " " << k;
                EXPECT_EQ(StoredBytes(polygons), before) << seed.first << " " << k;
                EXPECT_NE(capture.Text().find("MeshPolygons::Restore: block refused"), std::string::npos)
                    << seed.first;
                EXPECT_EQ(polygons.AddPolygon(), 7) << seed.first;
            }
        }
    }
}

// A corner on a vertex no triangle uses would name another vertex, or none,
// once the surface is compacted: such a block is refused with the table kept.
TEST_P(MeshPolygonsStoreTest, ACornerOnAVertexNoTriangleUsesIsRefused)
{
    // The vertex exists in the mesh, so a check for existence alone would let it pass; the refusal
    // depends on its having no triangle.
    const unsigned nLone = mesh.AppendVertex(Wm4::Vector3f(9.0f, 9.0f, 0.0f));
    Polygon lone = polytest::CellQuad(1, 0);
    lone.vVertices.push_back(nLone);
    const std::vector<unsigned char> bytes = polytest::BlockWriter("MeshPolygons 1.0", 1).Add(lone).Bytes();
    MeshPolygons polygons;
    polygons.RestorePolygons({polytest::CellQuad(2, 1)}, false);
    const std::vector<unsigned char> before = StoredBytes(polygons);
    xgm::DebugOutputCapture capture;
    uint32_t nCursor = 99;
    EXPECT_FALSE(RestoreBytes(polygons, bytes, &mesh, &nCursor));
    EXPECT_EQ(nCursor, 0u);
    EXPECT_EQ(StoredBytes(polygons), before);
    EXPECT_NE(capture.Text().find("a polygon names a vertex that no triangle uses"), std::string::npos);
    // The same corner on a used vertex restores.
    lone.vVertices.back() = 2;
    EXPECT_TRUE(RestoreBytes(polygons, polytest::BlockWriter("MeshPolygons 1.0", 1).Add(lone).Bytes(), &mesh));
}

TEST_P(MeshPolygonsStoreTest, IDsAreCheckedAgainstTheMeshOnlyWhenOneIsGiven)
{
    struct Case
    {
        const char* pName;
        bool bWithoutMesh;
    };
    // Dead triangles and vertices can be told from live ones only with a mesh, so without one
    // these blocks restore. A triangle in two polygons, a repeated id and the id 0 contradict the
    // table's own rules and are refused in any case.
    for (const Case& c : {Case{"dead_triangle", true}, Case{"dead_vertex", true}, Case{"shared_triangle", false},
                          Case{"repeated_id", false}, Case{"id_zero", false}}) {
        for (const auto& seed : polytest::SeedTables()) {
            if (seed.first == c.pName) {
                MeshPolygons polygons;
                EXPECT_EQ(RestoreBytes(polygons, seed.second, nullptr), c.bWithoutMesh) << c.pName;
            }
        }
    }
}

TEST_P(MeshPolygonsStoreTest, PolygonIDsOutOfRangeAreRefused)
{
    auto Block = [](int nID) {
        return polytest::BlockWriter("MeshPolygons 1.0", 1).Add(polytest::CellQuad(nID, 0)).Bytes();
    };
    for (int nID : {0, -1, INT_MIN}) {
        MeshPolygons polygons;
        EXPECT_FALSE(RestoreBytes(polygons, Block(nID))) << nID;
    }
    // The ids run up to the largest int32; after that AddPolygon has none left.
    MeshPolygons polygons;
    // The largest id in the block is one below the limit, so the counter has exactly one id left
    // to give.
    ASSERT_TRUE(RestoreBytes(polygons, Block(INT_MAX - 1)));
    EXPECT_EQ(polygons.AddPolygon(), INT_MAX);
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(polygons.AddPolygon(), MeshPolygons::InvalidID);
    // A failed AddPolygon must not leave a polygon behind: the two are the restored one and
    // INT_MAX.
    EXPECT_EQ(polygons.GetPolygonCount(), 2u);
    MeshPolygons full;
    ASSERT_TRUE(RestoreBytes(full, StoredBytes(polygons)));
    // The counter has no number after INT_MAX and does not turn back to the many free ids below.
    EXPECT_EQ(full.AddPolygon(), MeshPolygons::InvalidID);
    // Saved records outside the range are not put back.
    Polygon zero = polytest::CellQuad(0, 1);
    // The result is 1 although the record is not put back, so it must not be read as the number of
    // polygons added.
    EXPECT_EQ(full.RestorePolygons({zero}, false), 1u);
    EXPECT_FALSE(full.HasPolygon(0));
    EXPECT_EQ(full.GetPolygonID(2), MeshPolygons::InvalidID);
}

TEST_P(MeshPolygonsStoreTest, ABlockAmongOthersLeavesTheCursorAfterIt)
{
    MeshPolygons polygons;
    polygons.RestorePolygons({polytest::CellQuad(2, 1)}, false);
    xgm::BinarySerializer s;
    s.WriteInt(12345);
    ASSERT_TRUE(polygons.Store(s));
    const uint32_t nEnd = s.GetSize();
    s.WriteInt(678);
    // The block starts after the first integer, at byte 4, and Restore reads from the current
    // cursor, not from the start of the buffer.
    ASSERT_TRUE(s.SetCursor(4));
    MeshPolygons restored;
    ASSERT_TRUE(restored.Restore(s, &mesh));
    EXPECT_EQ(s.GetCursor(), nEnd);
    int32_t nNext = 0;
    EXPECT_TRUE(s.ReadInt(nNext));
    EXPECT_EQ(nNext, 678);
}

// Runs each of the stored block tests twice, once for each break mode, because refusals must
// behave the same in both.
INSTANTIATE_TEST_SUITE_P(MeshPolygonsBreakModes, MeshPolygonsStoreTest, ::testing::Values(0, 1));

// With FENNIC_WRITE_MESH_POLYGONS_CORPUS=1 the seeds are (re)written into the
// fuzz target's corpus folder.
TEST(MeshPolygonsCorpusTest, SeedCorpusMatchesTheGenerator)
{
#ifdef MESH_POLYGONS_CORPUS_DIR
    // The folder comes from the build; without the macro the test is skipped and not failed.
    const std::string dir = MESH_POLYGONS_CORPUS_DIR;
#else
    const std::string dir;
#endif
    if (dir.empty()) {
        GTEST_SKIP() << "no corpus folder configured";
    }
    for (const auto& seed : polytest::SeedTables()) {
        // Keeps each seed below 1024 bytes. The assertion is fatal, so an oversized seed ends the
        // test before it is compared or written.
        ASSERT_LT(seed.second.size(), 1024u) << seed.first;
        ASSERT_TRUE(testsupport::SeedFileMatches(dir, "FENNIC_WRITE_MESH_POLYGONS_CORPUS", seed));
    }
}

}  // namespace
