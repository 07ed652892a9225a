// Per-element data of VFTriangleMesh: UV and scalar sets, face groups,
// colours, lent flag bits, the boundary flag and per-vertex functions, and the
// tables of colours, auxiliary values and secondary groups beside the slots.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/BinarySerializer.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VertexFunction.h"
#include "platform/DebugOutput.h"

namespace {

using ::testing::HasSubstr;
using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// Gives the tail of a reported assertion, from the closing bracket to the line end, so the tests
// do not depend on what is printed before it. The leading "] - " also keeps two conditions apart:
// the tail for bSet does not occur in a report of !bSet.
std::string AssertionLine(const std::string& sCondition)
{
    return "] - " + sCondition + "\n";
}

// ---- UV and scalar sets ----------------------------------------------------------------

TEST(VFTriangleMeshAttributesTest, UVSetsAreSparseAndSizedByBuckets)
{
    VFTriangleMesh mesh;
    // The vertex count decides the bucket counts checked below. With counts rounded up, 3 buckets
    // for 3000 ids and 5 buckets for ids up to 5000 hold together only for bucket sizes from 1001
    // to 1250, so a change of the bucket size can break both checks.
    for (int i = 0; i < 3000; ++i) {
        mesh.AppendVertex(Wm4::Vector3f(float(i), 0, 0));
    }
    EXPECT_FALSE(mesh.HasUVSet(0));
    EXPECT_EQ(mesh.AppendUVSet(), 0u);
    EXPECT_EQ(mesh.AppendUVSet(), 1u);
    EXPECT_TRUE(mesh.HasUVSet(1));
    EXPECT_FALSE(mesh.HasUVSet(2));

    // (7, 7) is a marker: a failed GetUV has to leave the output argument as it was. The set
    // exists at this point but holds no entries, so ids at the start, middle and end all miss.
    Wm4::Vector2f uv(7, 7);
    for (unsigned vID : {0u, 1500u, 2999u}) {
        EXPECT_FALSE(mesh.GetUV(vID, 0, uv));
    }
    EXPECT_EQ(uv, Wm4::Vector2f(7, 7));

    // SetUV is used only after InitializeUVSet has sized the set for the mesh's vertices.
    // SetUVAndGrow below works on set 1 without that step.
    mesh.InitializeUVSet(0);
    EXPECT_EQ(mesh.GetUVSetPointer(0)->GetBucketCount(), 3u);
    mesh.SetUV(2999, 0, Wm4::Vector2f(0.5f, 0.25f));
    ASSERT_TRUE(mesh.GetUV(2999, 0, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(0.5f, 0.25f));

    // Id 5000 lies past the last vertex, 2999. The set grows to take it and does not ask whether
    // such a vertex exists.
    mesh.SetUVAndGrow(5000, 1, Wm4::Vector2f(1, 2));
    EXPECT_EQ(mesh.GetUVSetPointer(1)->GetBucketCount(), 5u);
    ASSERT_TRUE(mesh.GetUV(5000, 1, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(1, 2));
    mesh.SetUVAndGrow(5000, 1, Wm4::Vector2f(3, 4));  // overwrites, one entry
    EXPECT_EQ(mesh.GetUVSetPointer(1)->GetEntryCount(), 1u);

    // Clearing drops the entries but keeps the set itself, so the index of set 1 does not shift.
    mesh.ClearUVSet(0);
    EXPECT_TRUE(mesh.HasUVSet(0));
    EXPECT_FALSE(mesh.GetUV(2999, 0, uv));
}

TEST(VFTriangleMeshAttributesTest, TriangleUVsStopAtTheFirstMissingCorner)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 1, false);  // triangle (0, 1, 2)
    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    mesh.SetUV(0, 0, Wm4::Vector2f(0, 0));
    mesh.SetUV(1, 0, Wm4::Vector2f(1, 0));
    // The (9, 9) markers show which corners were written. GetTriUVs fills them in corner order and
    // returns false at corner 2, so after a failure the array holds two real values and one old
    // one; a caller must not take it as unchanged.
    Wm4::Vector2f uv[3] = {{9, 9}, {9, 9}, {9, 9}};
    EXPECT_FALSE(mesh.GetTriUVs(0, 0, uv));
    EXPECT_EQ(uv[0], Wm4::Vector2f(0, 0));
    EXPECT_EQ(uv[1], Wm4::Vector2f(1, 0));
    EXPECT_EQ(uv[2], Wm4::Vector2f(9, 9));
    mesh.SetUV(2, 0, Wm4::Vector2f(0, 1));
    EXPECT_TRUE(mesh.GetTriUVs(0, 0, uv));
    EXPECT_EQ(uv[2], Wm4::Vector2f(0, 1));
}

TEST(VFTriangleMeshAttributesTest, ScalarSetsSurviveClearButUVEntriesDoNot)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 1, false);
    EXPECT_EQ(mesh.AppendScalarSet(), 0u);
    EXPECT_TRUE(mesh.HasScalarSet(0));
    EXPECT_FALSE(mesh.HasScalarSet(1));
    mesh.InitializeScalarSet(0);
    // An initialized scalar set still has no values: a vertex reads as missing until SetScalar has
    // been called for it.
    float fValue = -1;
    EXPECT_FALSE(mesh.GetScalar(1, 0, fValue));
    mesh.SetScalar(0, 0, 0.5f);
    mesh.SetScalar(1, 0, 1.5f);
    float fValues[3] = {0, 0, 0};
    // Two of the three corners have values here, and one missing corner is enough to make the
    // whole triangle fail.
    EXPECT_FALSE(mesh.GetTriScalars(0, 0, fValues));
    mesh.SetScalar(2, 0, 2.5f);
    ASSERT_TRUE(mesh.GetTriScalars(0, 0, fValues));
    EXPECT_EQ(fValues[2], 2.5f);

    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    mesh.SetUV(1, 0, Wm4::Vector2f(1, 1));
    // Both sets outlive the mesh's elements, but with different contents: the UV entry of vertex 1
    // is gone while its scalar 1.5 can still be read. Code that refills a cleared mesh meets the
    // old scalars unless it calls ClearScalarSet first.
    mesh.Clear(true);
    EXPECT_TRUE(mesh.HasUVSet(0));
    EXPECT_TRUE(mesh.HasScalarSet(0));
    Wm4::Vector2f uv;
    EXPECT_FALSE(mesh.GetUV(1, 0, uv));
    ASSERT_TRUE(mesh.GetScalar(1, 0, fValue));  // scalar sets are left as they are
    EXPECT_EQ(fValue, 1.5f);

    mesh.ClearScalarSet(0);
    EXPECT_FALSE(mesh.GetScalar(1, 0, fValue));
}

// ---- Face groups ---------------------------------------------------------------------------

TEST(VFTriangleMeshAttributesTest, GroupIdsRaiseTheNextGroupId)
{
    InspectableMesh mesh;
    // Allocation starts at 1, which leaves 0 as the group that new triangles are in.
    EXPECT_EQ(mesh.AllocateGroupID(), 1u);
    EXPECT_EQ(mesh.AllocateGroupID(), 2u);
    EXPECT_EQ(mesh.GetNextGroupID(), 3u);

    meshtest::AddGrid(mesh, 2, 1);
    // The next id becomes the larger of its old value and the given id plus one: max(3, 7 + 1) = 8
    // here, and max(8, 2 + 1) = 8 for the next call, so it never drops back.
    mesh.SetTriangleGroup(0, 7);
    EXPECT_EQ(mesh.GetTriangleGroup(0), 7u);
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    mesh.SetTriangleGroup(1, 2);
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    // With the wrapped value the same rule gives max(8, 0) = 8, so marking a triangle as having no
    // group does not disturb the counter.
    mesh.SetTriangleGroup(2, IMesh::InvalidID);  // InvalidID + 1 wraps to 0
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    mesh.SetTriangleGroup(std::vector<unsigned>{1, 3}, 11);
    EXPECT_EQ(mesh.GetTriangleGroup(1), 11u);
    EXPECT_EQ(mesh.GetTriangleGroup(3), 11u);
    EXPECT_EQ(mesh.GetNextGroupID(), 12u);
    // With no triangles to change, the id 40 is not counted either; otherwise the next id would be
    // 41.
    mesh.SetTriangleGroup(std::vector<unsigned>{}, 40);
    EXPECT_EQ(mesh.GetNextGroupID(), 12u);

    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(0), IMesh::InvalidID);
    // Secondary groups are numbered apart from the primary ones: 99 does not move the counter.
    mesh.SetTriangleSecondaryGroup(0, 99);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(0), 99u);
    EXPECT_EQ(mesh.GetNextGroupID(), 12u);

    // Appending into a group stores the id as given.
    const unsigned tID = mesh.AppendTriangleInGroup(0, 2, 3, 50, 51);
    EXPECT_EQ(mesh.GetTriangleGroup(tID), 50u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(tID), 51u);
    // The counter stays at 12 although the new triangle is in group 50. Unlike SetTriangleGroup,
    // AppendTriangleInGroup does not raise it.
    EXPECT_EQ(mesh.GetNextGroupID(), 12u);
}

TEST(VFTriangleMeshAttributesTest, ClassifyVertexGroupsCountsDistinctGroups)
{
    struct
    {
        // One group id for each fan triangle, in order around the centre. In these rows the result
        // is the number of distinct groups less one: {2, 1, 1, 2} has two groups and gives 1, and
        // {1, 2, 1, 3} gives 2 because the 1 that comes back is not counted again.
        std::vector<unsigned> groups;
        int nExpected;
    } cases[] = {
        {{1, 1, 1}, 0}, {{1, 1, 2}, 1}, {{2, 1, 1, 2}, 1}, {{1, 2, 3}, 2}, {{1, 2, 1, 3}, 2},
    };
    for (const auto& c : cases) {
        VFTriangleMesh mesh;
        // A closed fan puts each triangle at the centre vertex, whose id is returned, so that
        // vertex sees exactly the groups of the row.
        const unsigned nCenter = meshtest::AddFan(mesh, static_cast<unsigned>(c.groups.size()), true);
        for (unsigned k = 0; k < c.groups.size(); ++k) {
            mesh.SetTriangleGroup(k, c.groups[k]);
        }
        EXPECT_EQ(mesh.ClassifyVertexGroups(nCenter), c.nExpected) << ::testing::PrintToString(c.groups);
    }
    // A vertex without triangles has no groups at all and gives 0, the same result as a vertex
    // with one group.
    VFTriangleMesh lone;
    EXPECT_EQ(lone.ClassifyVertexGroups(lone.AppendVertex(Wm4::Vector3f(0, 0, 0))), 0);
}

TEST(VFTriangleMeshAttributesTest, GroupBoundaries)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);  // (0,1,4) (0,4,3) (1,2,5) (1,5,4)
    // Triangles 0 and 1 stay in group 0, and 2 and 3 form group 1. The seam is edge (1, 4), shared
    // by triangles 0 and 3, so vertices 1 and 4 see both groups while 0 and 2 see one each.
    mesh.SetTriangleGroup(2, 1);
    mesh.SetTriangleGroup(3, 1);
    EXPECT_FALSE(mesh.IsGroupBoundaryEdge(0, 4));  // both in group 0
    EXPECT_TRUE(mesh.IsGroupBoundaryEdge(1, 4));   // group 0 against group 1
    EXPECT_FALSE(mesh.IsGroupBoundaryEdge(0, 1));  // boundary edge, one group
    EXPECT_FALSE(mesh.IsGroupBoundaryEdge(0, 5));  // no edge
    EXPECT_TRUE(mesh.IsGroupBoundaryVertex(1));
    EXPECT_TRUE(mesh.IsGroupBoundaryVertex(4));
    EXPECT_FALSE(mesh.IsGroupBoundaryVertex(0));
    EXPECT_FALSE(mesh.IsGroupBoundaryVertex(2));

    int nGroups[2];
    int nGroups2[2];
    mesh.SetTriangleSecondaryGroup(3, 6);
    // Index 0 and index 1 stand for the two triangles of the edge: triangle 0 with group 0 and no
    // secondary group, then triangle 3 with group 1 and secondary group 6. The ids come back as
    // int, so InvalidID reads as -1.
    mesh.GetEdgeTriangleGroups(mesh.FindEdge(1, 4), nGroups, nGroups2);
    EXPECT_EQ(nGroups[0], 0);
    EXPECT_EQ(nGroups[1], 1);
    EXPECT_EQ(nGroups2[0], -1);
    EXPECT_EQ(nGroups2[1], 6);
    // A boundary edge has one triangle, so the second entry is InvalidID. The secondary array can
    // be left out of the call.
    mesh.GetEdgeTriangleGroups(mesh.FindEdge(0, 1), nGroups);
    EXPECT_EQ(nGroups[1], static_cast<int>(IMesh::InvalidID));

    // (group, secondary group) pairs around vertices.
    EXPECT_TRUE(mesh.HaveSameGroupPairs(0, 3));   // {(0, -)} and {(0, -)}
    EXPECT_FALSE(mesh.HaveSameGroupPairs(0, 1));  // 1 also sees (1, -) and (1, 6)
    EXPECT_FALSE(mesh.HaveSameGroupPairs(2, 5));  // 5 also sees (1, 6)

    // A failed check writes its condition as debug output and the call still returns, here with
    // false. The capture is what lets the test read that text.
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(mesh.IsGroupBoundaryEdge(IMesh::InvalidID));
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vEdges.isValid(eID)")));
}

TEST(VFTriangleMeshAttributesTest, GroupBoundariesOfNonManifoldEdges)
{
    VFTriangleMesh mesh;
    for (int i = 0; i < 5; ++i) {
        mesh.AppendVertex(meshtest::CirclePoint(i, 5));
    }
    mesh.AppendTriangle(0, 1, 2);
    const unsigned tExtra = mesh.AppendTriangle(1, 0, 3);
    mesh.AppendTriangle(0, 1, 4);
    // The three triangles on edge (0, 1) now have groups 0, 5 and 0. Vertex 0 is a corner of all
    // three, yet the edge test and the vertex test give different answers.
    mesh.SetTriangleGroup(tExtra, 5);  // waits in the side list
    EXPECT_TRUE(mesh.IsGroupBoundaryEdge(0, 1));  // the side list counts here...
    EXPECT_FALSE(mesh.IsGroupBoundaryVertex(0));  // ...but not for the vertex test
}

TEST(VFTriangleMeshAttributesTest, GroupVertexNormal)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.5f, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0.5f, 0, 1));  // folded up by 90 degrees
    // The triangle (a, b, c) faces +z and (b, a, d) faces +y. They run along the shared edge in
    // opposite directions, so their orientations agree.
    const unsigned t0 = mesh.AppendTriangle(a, b, c);
    const unsigned t1 = mesh.AppendTriangle(b, a, d);
    // This unit vector matches neither face normal, so getting it back shows that the stored
    // normal was used and nothing was computed from the triangles.
    mesh.SetNormal(a, Wm4::Vector3f(0.6f, 0, 0.8f));

    // One group around the vertex: its stored normal.
    EXPECT_EQ(mesh.GroupVertexNormal(a, t0), Wm4::Vector3f(0.6f, 0, 0.8f));
    // Two groups: the unit normal of the group's triangles only.
    mesh.SetTriangleGroup(t1, 3);
    // A mean over both triangles would give about 0.707 in y and in z. The full 1.0 in one
    // component shows that the triangle of the other group was left out.
    Wm4::Vector3f n = mesh.GroupVertexNormal(a, t0);
    EXPECT_NEAR(n[2], 1.0f, 1e-5f);
    mesh.GetGroupVertexNormal(a, t1, n);
    EXPECT_NEAR(n[1], 1.0f, 1e-5f);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

// ---- Colours ---------------------------------------------------------------------------------

TEST(VFTriangleMeshAttributesTest, InterpolatedColourHasFullAlpha)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 1, false);
    const unsigned* pTri = mesh.GetTriangle(0);
    // The corners share an alpha of 0.2, so a plain interpolation would give 0.2 everywhere. The
    // alpha of 1 expected below is therefore set, not interpolated.
    mesh.SetVertexColor(pTri[0], Wm4::Vector4f(1, 0, 0, 0.2f));
    mesh.SetVertexColor(pTri[1], Wm4::Vector4f(0, 1, 0, 0.2f));
    mesh.SetVertexColor(pTri[2], Wm4::Vector4f(0, 0, 1, 0.2f));
    Wm4::Vector4f c;
    mesh.GetVertexColor(pTri[1], c);
    EXPECT_EQ(c, Wm4::Vector4f(0, 1, 0, 0.2f));

    // At corner 0 the weights are (1, 0, 0), which leaves pure red. At the centroid each corner
    // weighs one third, so red and blue both come to 1/3.
    mesh.GetTriInterpolatedColor(0, mesh.GetVertexRef(pTri[0]), c);
    EXPECT_NEAR(c[0], 1.0f, 1e-5f);
    EXPECT_NEAR(c[1], 0.0f, 1e-5f);
    EXPECT_EQ(c[3], 1.0f);
    const Wm4::Vector4f vMid = mesh.TriInterpolatedColor(0, mesh.GetTriCentroid(0));
    EXPECT_NEAR(vMid[0], 1.0f / 3, 1e-5f);
    EXPECT_NEAR(vMid[2], 1.0f / 3, 1e-5f);
    EXPECT_EQ(vMid[3], 1.0f);

    xgm::DebugOutputCapture capture;
    mesh.SetVertexColor(77, Wm4::Vector4f(1, 1, 1, 1));
    // Preloading c with a known colour shows that a read of an invalid vertex writes nothing to
    // its output.
    c = vMid;
    mesh.GetVertexColor(77, c);
    EXPECT_EQ(c, vMid);  // untouched
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vVertices.isValid(vID)")));
}

// ---- Flag bits ---------------------------------------------------------------------------------

TEST(VFTriangleMeshAttributesTest, FlagBitsAreLentOneAtATime)
{
    VFTriangleMesh mesh;
    xgm::DebugOutputCapture capture;
    // Lending is a reservation: a second request for a bit that is out returns false and reports,
    // and the bit can be had again after its release.
    EXPECT_TRUE(mesh.AcquireFlagBit(8));
    EXPECT_FALSE(mesh.AcquireFlagBit(8));
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("!bSet")));
    // 40 modulo 32 is 8, which is already lent.
    EXPECT_FALSE(mesh.AcquireFlagBit(40));  // bit numbers are taken modulo 32
    mesh.ReleaseFlagBit(8);
    EXPECT_TRUE(mesh.AcquireFlagBit(8));
    // The capture collects text until it is cleared, so each check clears it first to be sure that
    // the report comes from the call just before.
    capture.Clear();
    mesh.ReleaseFlagBit(9);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("bSet")));

    // The vertex bits are lent separately.
    EXPECT_TRUE(mesh.AcquireVertexFlagBit(8));
    capture.Clear();
    EXPECT_FALSE(mesh.AcquireVertexFlagBit(8));
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("!bSet")));
    mesh.ReleaseVertexFlagBit(8);
    capture.Clear();
    mesh.ReleaseVertexFlagBit(8);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("bSet")));
}

TEST(VFTriangleMeshAttributesTest, FlagsOnElements)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    xgm::DebugOutputCapture capture;
    // Acquiring bit 9 first is what keeps the later ClearTriangleFlagBit silent, as the empty
    // capture confirms.
    mesh.AcquireFlagBit(9);
    mesh.SetTriangleFlag(1, 9);
    // 41 modulo 32 is 9, so this sets the same bit as the line before, on another triangle.
    mesh.SetTriangleFlag(3, 41);
    EXPECT_TRUE(mesh.IsTriangleFlagSet(1, 9));
    EXPECT_TRUE(mesh.IsTriangleFlagSet(3, 9));
    EXPECT_FALSE(mesh.IsTriangleFlagSet(0, 9));
    mesh.ClearTriangleFlag(1, 9);
    EXPECT_FALSE(mesh.IsTriangleFlagSet(1, 9));
    // Clears the bit on the whole mesh. Triangle 3 still carries it here, because
    // ClearTriangleFlag touched triangle 1 only.
    mesh.ClearTriangleFlagBit(9);
    EXPECT_FALSE(mesh.IsTriangleFlagSet(3, 9));
    EXPECT_EQ(capture.Text(), "");

    // Clearing a bit that is not lent out is reported and done anyway.
    mesh.SetTriangleFlag(2, 18);
    mesh.ClearTriangleFlagBit(18);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("bAllocated")));
    EXPECT_FALSE(mesh.IsTriangleFlagSet(2, 18));

    // Setting a flag does not require the bit to be acquired; bit 21 is never lent in this test.
    mesh.SetVertexFlag(4, 21);
    EXPECT_TRUE(mesh.IsVertexFlagSet(4, 21));
    mesh.ClearVertexFlag(4, 21);
    EXPECT_FALSE(mesh.IsVertexFlagSet(4, 21));
    mesh.SetVertexFlag(0, 21);
    mesh.SetVertexFlag(5, 21);
    mesh.ClearVertexFlagBit(21);  // no lending check for vertices
    EXPECT_FALSE(mesh.IsVertexFlagSet(0, 21));
    EXPECT_FALSE(mesh.IsVertexFlagSet(5, 21));

    capture.Clear();
    // The mesh has 4 triangles and 6 vertices, so 50 is out of range for both setters, and each
    // reports its own index check.
    mesh.SetTriangleFlag(50, 2);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vTriangles.isValid(tID)")));
    capture.Clear();
    mesh.SetVertexFlag(50, 2);
    EXPECT_THAT(capture.Text(), HasSubstr(AssertionLine("m_vVertices.isValid(vID)")));
}

TEST(VFTriangleMeshAttributesTest, BoundaryFlagCachesIsBoundaryVertex)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    // Bit 1 holds the boundary flag. In this 3 by 3 block of vertices only vertex 4 is interior.
    for (unsigned vID = 0; vID < 9; ++vID) {
        EXPECT_FALSE(mesh.IsVertexFlagSet(vID, 1));  // cleared on creation
    }
    mesh.UpdateBoundaryFlags();
    for (unsigned vID = 0; vID < 9; ++vID) {
        EXPECT_EQ(mesh.IsVertexFlagSet(vID, 1), vID != 4) << vID;
    }
    mesh.RemoveTriangle(3);  // opens the centre
    // The flag is not kept up to date by edits: vertex 4 lies on a boundary now but still reads as
    // interior. After a topology change the flag has to be refreshed, for one vertex or for the
    // mesh, before it is relied on.
    EXPECT_FALSE(mesh.IsVertexFlagSet(4, 1));
    mesh.UpdateBoundaryFlag(4);
    EXPECT_TRUE(mesh.IsVertexFlagSet(4, 1));
}

// ---- Per-vertex functions ------------------------------------------------------------------------

template<class Real>
class SquareFunction : public xgm::VertexFunction<Real>
{
public:
    using xgm::VertexFunction<Real>::VertexFunction;
    // The this-> is needed because the base class depends on Real: an unqualified GetValue would
    // not be looked up there.
    void Evaluate(unsigned vID, Real* pValues) const override
    {
        pValues[0] = this->GetValue(vID) * this->GetValue(vID);
    }
    void EvaluateAt(unsigned vID, Real* pValues) const override { Evaluate(vID, pValues); }
};

TEST(VFTriangleMeshAttributesTest, VertexFunctionIsSizedToTheVertexBound)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 3, true);  // vertices 0..3
    mesh.RemoveVertex(3);             // a free slot still counts
    // The size is taken once, at construction, from the id bound and not from the number of live
    // vertices: 4 here, with three vertices left. The values start at zero.
    SquareFunction<float> function(&mesh);
    EXPECT_EQ(function.GetPointSet(), &mesh);
    EXPECT_EQ(function.GetDimension(), 1u);
    EXPECT_EQ(function.GetSize(), mesh.GetMaxVertexID());
    EXPECT_EQ(function.GetValue(2), 0.0f);
    function.SetValue(1, 3.0f);
    function.SetValue(2, 5.0f);
    // With one value per vertex both calls reach the entry of vertex 2: 1 * 1 + 1 and 2 * 1 + 0
    // are both 2.
    EXPECT_EQ(function.GetComponent(1, 1), 5.0f);
    EXPECT_EQ(function.GetComponentAt(2, 0), 5.0f);
    float fOut = 0;
    function.Evaluate(1, &fOut);
    EXPECT_EQ(fOut, 9.0f);

    // The first vertex takes the free slot 3 and the second gets id 4, which raises the bound from
    // 4 to 5. The existing function keeps 4 entries; one built afterwards has 5.
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_EQ(function.GetSize(), 4u);  // not resized afterwards
    SquareFunction<double> doubles(&mesh);
    EXPECT_EQ(doubles.GetSize(), 5u);
}

}  // namespace

// ---- Colours, auxiliary values and secondary groups beside the slots -----------------

namespace sidetables {

using meshtest::AddGrid;

// What an appended vertex reads as when no colour was set.
const Wm4::Vector4f kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// What a vertex from InsertVertex reads as. The two ways of adding a vertex differ in this
// default.
const Wm4::Vector4f kNoColour(0.0f, 0.0f, 0.0f, 0.0f);

// Every edit a mesh without colours, auxiliary values or groups other than 0
// goes through keeps it without their tables, and its vertices read white and
// (0, 0).
TEST(VFTriangleMeshSideTablesTest, AMeshThatNeverSetsThemHoldsNoTables)
{
    const struct
    {
        const char* pName;
        // A plain function pointer is enough, because none of the lambdas captures anything.
        void (*edit)(InspectableMesh& mesh);
    } cases[] = {
        {"built", [](InspectableMesh&) {}},
        {"split and collapsed",
         [](InspectableMesh& mesh) {
             // Edge (6, 7) lies inside the 6 by 6 block of vertices and edge (0, 1) on its rim, so
             // an interior split and a collapse at the boundary are both covered.
             mesh.SplitEdge(mesh.FindEdge(6, 7), nullptr, true, nullptr);
             mesh.CollapseEdge(mesh.FindEdge(0, 1), nullptr);
         }},
        {"holed and compacted",
         [](InspectableMesh& mesh) {
             // The removals leave free slots, so that Compact has elements to move.
             mesh.RemoveTriangle(3);
             mesh.RemoveVertex(12);
             xgm::IDMap vertexMap, triangleMap;
             mesh.Compact(vertexMap, triangleMap, true);
         }},
        {"copied", [](InspectableMesh& mesh) { mesh.Copy(VFTriangleMesh(mesh), false); }},
        {"copied compactly", [](InspectableMesh& mesh) { mesh.Copy(VFTriangleMesh(mesh), true); }},
        {"appended to itself",
         [](InspectableMesh& mesh) {
             std::vector<unsigned> vMap;
             // Source and target are the same object, so the mesh reads its elements while its own
             // storage grows.
             mesh.AppendMesh(mesh, vMap, 0);
         }},
        {"stored and restored",
         [](InspectableMesh& mesh) {
             xgm::BinarySerializer s;
             ASSERT_TRUE(mesh.Store(s));
             // Storing leaves the cursor behind the written data, and Restore reads from the
             // cursor on. A failed ASSERT leaves only this lambda, so the checks after the edit
             // still run.
             s.SetCursor(0);
             ASSERT_TRUE(mesh.Restore(s));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        InspectableMesh mesh;
        AddGrid(mesh, 5, 5);
        c.edit(mesh);
        // Default values alone would not prove that the tables are absent, since a table full of
        // defaults reads the same. These checks come before the reads below, so the reads cannot
        // influence them.
        EXPECT_FALSE(mesh.HoldsColours());
        EXPECT_FALSE(mesh.HoldsAuxValues());
        EXPECT_FALSE(mesh.HoldsGroups());
        EXPECT_FALSE(mesh.HoldsSecondaryGroups());
        EXPECT_FALSE(mesh.HoldsTriangleFlags());
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(*it, vColor);
            EXPECT_EQ(vColor, kWhite);
            EXPECT_EQ(mesh.GetVertexAux(*it), Wm4::Vector2f(0.0f, 0.0f));
        }
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            EXPECT_EQ(mesh.GetTriangleGroup(*it), 0u);
            EXPECT_EQ(mesh.GetTriangleSecondaryGroup(*it), IMesh::InvalidID);
        }
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
}

// A slot taken anew starts from the values a new element has, whatever the
// element that held it before carried.
TEST(VFTriangleMeshSideTablesTest, ReusedSlotsStartAfresh)
{
    InspectableMesh mesh;
    AddGrid(mesh, 4, 4);
    // This vertex belongs to no triangle, so removing it frees one vertex slot and changes nothing
    // else.
    const unsigned vLone = mesh.AppendVertex(Wm4::Vector3f(9.0f, 9.0f, 9.0f));
    mesh.SetVertexColor(vLone, Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    mesh.SetVertexAux(vLone, Wm4::Vector2f(4.0f, 5.0f));
    mesh.SetTriangleSecondaryGroup(2, 17);
    mesh.SetTriangleGroup(2, 5);
    mesh.SetTriangleFlag(2, 9);
    const unsigned* pTri = mesh.GetTriangle(2);
    // The corner ids are copied because pTri points into the mesh, and triangle 2 is removed
    // before they are needed.
    const unsigned nCorners[3] = {pTri[0], pTri[1], pTri[2]};

    mesh.RemoveVertex(vLone);
    // An ASSERT, because the checks after it mean something only if the freed slot is the one
    // handed out again.
    ASSERT_EQ(mesh.AppendVertex(Wm4::Vector3f(1.0f, 1.0f, 1.0f)), vLone);
    Wm4::Vector4f vColor;
    mesh.GetVertexColor(vLone, vColor);
    EXPECT_EQ(vColor, kWhite);
    EXPECT_EQ(mesh.GetVertexAux(vLone), Wm4::Vector2f(0.0f, 0.0f));

    mesh.RemoveVertex(vLone);
    ASSERT_TRUE(mesh.InsertVertex(vLone, Wm4::Vector3f(1.0f, 1.0f, 1.0f), Wm4::Vector3f(0.0f, 0.0f, 1.0f)));
    mesh.GetVertexColor(vLone, vColor);
    EXPECT_EQ(vColor, kNoColour);
    EXPECT_EQ(mesh.GetVertexAux(vLone), Wm4::Vector2f(0.0f, 0.0f));

    mesh.RemoveTriangle(2);
    ASSERT_EQ(mesh.AppendTriangle(nCorners[0], nCorners[1], nCorners[2]), 2u);
    EXPECT_FALSE(mesh.IsTriangleFlagSet(2, 9));
    EXPECT_EQ(mesh.GetTriangleGroup(2), 0u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(2), IMesh::InvalidID);
    // Appending has reset the slot, so it is given values once more. Without them InsertTriangle
    // would find defaults already in place and the checks would show nothing.
    mesh.SetTriangleSecondaryGroup(2, 18);
    mesh.SetTriangleGroup(2, 6);
    mesh.SetTriangleFlag(2, 9);
    mesh.RemoveTriangle(2);
    ASSERT_TRUE(mesh.InsertTriangle(2, nCorners[0], nCorners[1], nCorners[2]));
    EXPECT_FALSE(mesh.IsTriangleFlagSet(2, 9));
    EXPECT_EQ(mesh.GetTriangleGroup(2), 0u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(2), IMesh::InvalidID);
}

// InsertVertex gives (0, 0, 0, 0) also on a mesh that holds no colours yet,
// and only the inserted vertex changes.
TEST(VFTriangleMeshSideTablesTest, InsertedVerticesHaveNoColourBesideWhiteOnes)
{
    InspectableMesh mesh;
    AddGrid(mesh, 3, 3);
    const unsigned nMax = mesh.GetMaxVertexID();
    // The grid has 16 vertices, ids 0 to 15, so the new one gets id 20 and leaves a gap of unused
    // ids before it.
    ASSERT_TRUE(mesh.InsertVertex(nMax + 4, Wm4::Vector3f(0.0f, 0.0f, 1.0f), Wm4::Vector3f(0.0f, 0.0f, 1.0f)));
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector4f vColor;
        mesh.GetVertexColor(*it, vColor);
        EXPECT_EQ(vColor, *it == nMax + 4 ? kNoColour : kWhite) << *it;
    }
    // An appended vertex after it is white again.
    const unsigned vNext = mesh.AppendVertex(Wm4::Vector3f(2.0f, 0.0f, 0.0f));
    // The returned id is used as it comes, whether it fills the gap or follows id 20.
    Wm4::Vector4f vColor;
    mesh.GetVertexColor(vNext, vColor);
    EXPECT_EQ(vColor, kWhite);
}

// Compaction, copies and appends carry each element's values to its new id.
TEST(VFTriangleMeshSideTablesTest, ValuesFollowTheirElementsToNewIds)
{
    // The first channel differs for each id, so values that end up on the wrong vertex are
    // noticed. The -0.0f is there for the bytewise comparison in Same: it equals 0.0f under ==,
    // but its bits differ.
    auto ColourOf = [](unsigned k) { return Wm4::Vector4f(0.01f * float(k), 0.5f, -0.0f, 1.0f); };
    auto AuxOf = [](unsigned k) { return Wm4::Vector2f(float(k), -0.0f); };
    auto Build = [&](InspectableMesh& mesh) {
        AddGrid(mesh, 6, 6);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            // Only some elements get values, so defaults have to travel correctly too. Vertex 3 is
            // coloured and vertex 4 stays white; triangle 17 gets both a secondary group, 117, and
            // a group, 217.
            if (*it % 3 == 0) {
                mesh.SetVertexColor(*it, ColourOf(*it));
                mesh.SetVertexAux(*it, AuxOf(*it));
            }
        }
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            if (*it % 4 == 1) {
                mesh.SetTriangleSecondaryGroup(*it, 100 + *it);
            }
            if (*it % 5 == 2) {
                mesh.SetTriangleGroup(*it, 200 + *it);
            }
        }
        // The removals come after the values are set. Triangle 7 was in group 207, which must not
        // show up on the triangle that takes over its slot.
        mesh.RemoveTriangle(0);
        mesh.RemoveTriangle(7);
        mesh.RemoveVertex(20);
    };
    // Works out again what Build gave vertex vFrom and compares it with what vTo holds in the
    // result, byte by byte, so a changed sign of zero counts as a difference.
    auto Same = [&](const InspectableMesh& result, unsigned vFrom, unsigned vTo) {
        Wm4::Vector4f vColor;
        result.GetVertexColor(vTo, vColor);
        const Wm4::Vector4f vExpected = vFrom % 3 == 0 ? ColourOf(vFrom) : kWhite;
        const Wm4::Vector2f vAux = vFrom % 3 == 0 ? AuxOf(vFrom) : Wm4::Vector2f(0.0f, 0.0f);
        return std::memcmp(&vColor, &vExpected, sizeof(vColor)) == 0 &&
               std::memcmp(&result.GetVertexAux(vTo), &vAux, sizeof(vAux)) == 0;
    };
    {
        SCOPED_TRACE("compacted");
        InspectableMesh mesh;
        Build(mesh);
        const unsigned nMaxV = mesh.GetMaxVertexID();
        const unsigned nMaxT = mesh.GetMaxTriangleID();
        // Which ids are live has to be noted before Compact. Afterwards the old ids may name other
        // elements, and the maps are only asked about those that existed.
        std::vector<char> vLive(nMaxV), tLive(nMaxT);
        for (unsigned v = 0; v < nMaxV; ++v) {
            vLive[v] = mesh.IsVertex(v);
        }
        for (unsigned t = 0; t < nMaxT; ++t) {
            tLive[t] = mesh.IsTriangle(t);
        }
        xgm::IDMap vertexMap, triangleMap;
        mesh.Compact(vertexMap, triangleMap, false);
        for (unsigned v = 0; v < nMaxV; ++v) {
            if (vLive[v]) {
                EXPECT_TRUE(Same(mesh, v, vertexMap.GetNew(v))) << v;
            }
        }
        for (unsigned t = 0; t < nMaxT; ++t) {
            if (tLive[t]) {
                // The expected values follow from the old id t, the lookup uses the new one: old
                // triangle 17 must still have 117 and 217 wherever it went.
                EXPECT_EQ(mesh.GetTriangleSecondaryGroup(triangleMap.GetNew(t)), t % 4 == 1 ? 100 + t : IMesh::InvalidID)
                    << t;
                EXPECT_EQ(mesh.GetTriangleGroup(triangleMap.GetNew(t)), t % 5 == 2 ? 200 + t : 0u) << t;
            }
        }
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
    {
        SCOPED_TRACE("copied with and without compaction, appended");
        InspectableMesh source;
        Build(source);
        InspectableMesh same, compact, appended;
        same.Copy(source, false);
        xgm::IDMap vertexMap(xgm::IDMap::Dense);
        compact.CopyWithMaps(source, vertexMap, nullptr, true);
        std::vector<unsigned> vAppendMap;
        // One vertex beforehand occupies id 0, so the appended vertices cannot keep their source
        // ids and the check really goes through vAppendMap.
        appended.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
        appended.AppendMesh(source, vAppendMap, 0);
        for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
            EXPECT_TRUE(Same(same, *it, *it)) << *it;
            // A vertex for which the map gives InvalidID has no counterpart in the compact copy to
            // compare with.
            if (vertexMap.GetNew(*it) != IMesh::InvalidID) {
                EXPECT_TRUE(Same(compact, *it, vertexMap.GetNew(*it))) << *it;
            }
            EXPECT_TRUE(Same(appended, *it, vAppendMap[*it])) << *it;
        }
        // Triangles are compared only for the copy without compaction, where each one keeps its id
        // and no map is needed.
        for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
            EXPECT_EQ(same.GetTriangleSecondaryGroup(*it), source.GetTriangleSecondaryGroup(*it));
            EXPECT_EQ(same.GetTriangleGroup(*it), source.GetTriangleGroup(*it));
        }
    }
}

}  // namespace sidetables
