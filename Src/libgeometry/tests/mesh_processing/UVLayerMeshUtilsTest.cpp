// UV layer utilities: UV look-ups of 3-D points, UVs of moved vertices,
// separating and copying triangle sets, and the whole-mesh helpers (area and
// loop scales, face groups, unit-square normalisation).

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <string>
#include <vector>

#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::BitSet;
using xgm::IDMap;
using xgm::IMesh;
using xgm::UVLayerMesh;
using xgm::UVLayerMeshUtils;
using xgm::VFTriangleMesh;
using Wm4::Vector2f;
using Wm4::Vector3f;
using Wm4::Vector4f;

std::vector<unsigned> TriangleIDs(const VFTriangleMesh& mesh)
{
    // A copy of the ids in ascending order, which some tests compare against directly. Being a
    // copy, it stays valid while a caller changes the mesh.
    return std::vector<unsigned>(mesh.TrianglesBegin(), mesh.TrianglesEnd());
}

// Grid vertex (i, j) of meshtest::AddGrid on an empty mesh.
unsigned GridVertex(unsigned nx, unsigned i, unsigned j)
{
    // Rows have nx + 1 vertices for nx cells. On a grid three cells wide, (1, 2) is 2 * 4 + 1 = 9.
    return j * (nx + 1) + i;
}

// The layer vertex at base vertex vID's corner of triangle tID.
unsigned LayerVertexOf(const VFTriangleMesh& base, const UVLayerMesh& layer, unsigned tID, unsigned vID)
{
    // Relies on a layer triangle having the id and the corner order of its base triangle, so the
    // corner index k found in the base serves for the layer as well. A vertex that is not a corner
    // of tID gives InvalidID.
    const unsigned* pTri = base.GetTriangle(tID);
    for (unsigned k = 0; k < 3; ++k) {
        if (pTri[k] == vID) {
            return layer.GetUVVertex(tID, k);
        }
    }
    return IMesh::InvalidID;
}

// A layer is itself a mesh whose vertex positions hold the UV in X and Y; Z is dropped.
Vector2f LayerUV(const UVLayerMesh& layer, unsigned wID)
{
    const Vector3f& p = layer.GetVertexRef(wID);
    return Vector2f(p.X(), p.Y());
}

// ---- GetAreaScale ----------------------------------------------------------------------------

struct AreaScaleCase
{
    const char* pName;
    float fScaleB;     // B is A scaled by this about the origin
    bool bEmptySet;
    float fExpected;
};

// Lets the test framework print the case name in its messages instead of the raw bytes of the
// struct. It has to stay in the namespace of the struct to be found.
std::ostream& operator<<(std::ostream& out, const AreaScaleCase& c)
{
    return out << c.pName;
}

class AreaScaleTest : public ::testing::TestWithParam<AreaScaleCase>
{
};

// Scaling lengths by s scales areas by s * s, so the root gives s back: doubled B has four times
// the area and the result is 2. The ratio is B over A; swapping the meshes would give 0.5.
TEST_P(AreaScaleTest, IsTheSquareRootOfTheAreaRatio)
{
    VFTriangleMesh meshA;
    meshtest::AddGrid(meshA, 3, 2);
    VFTriangleMesh meshB(meshA);
    for (unsigned vID : std::vector<unsigned>(meshB.VerticesBegin(), meshB.VerticesEnd())) {
        meshB.SetVertex(vID, meshB.GetVertexRef(vID) * GetParam().fScaleB);
    }
    std::set<unsigned> triangles;
    if (!GetParam().bEmptySet) {
        const std::vector<unsigned> vAll = TriangleIDs(meshA);
        triangles.insert(vAll.begin(), vAll.end());
    }
    EXPECT_FLOAT_EQ(UVLayerMeshUtils::GetAreaScale(meshA, meshB, triangles), GetParam().fExpected);
}

// The last two rows have no usable ratio: an empty set has no area to compare, and a B scaled by 0
// has area 0. Both must answer with the neutral scale 1, not with 0 or a division by zero.
INSTANTIATE_TEST_SUITE_P(UVLayerMeshUtils, AreaScaleTest,
                         ::testing::Values(AreaScaleCase{"Identical", 1.0f, false, 1.0f},
                                           AreaScaleCase{"Doubled", 2.0f, false, 2.0f},
                                           AreaScaleCase{"Halved", 0.5f, false, 0.5f},
                                           AreaScaleCase{"EmptySet", 2.0f, true, 1.0f},
                                           AreaScaleCase{"FlattenedB", 0.0f, false, 1.0f}),
                         [](const ::testing::TestParamInfo<AreaScaleCase>& info) { return info.param.pName; });

TEST(UVLayerMeshUtilsAreaScale, CountsOnlyTrianglesBothMeshesHave)
{
    VFTriangleMesh meshA;
    meshtest::AddGrid(meshA, 2, 1);
    VFTriangleMesh meshB(meshA);
    // Triangle 2 (the only one on vertex 2) of A is blown up; B lacks it, so
    // it must not count.
    meshA.SetVertex(2, Vector3f(100.0f, -100.0f, 0.0f));
    meshB.RemoveTriangle(2);
    // The set still names triangle 2, so the function itself has to leave it out of both sums.
    // Triangles 0, 1 and 3 are the same in both meshes, which gives 1; counting A's huge triangle
    // would pull the ratio far below that.
    const std::set<unsigned> triangles = {0, 1, 2, 3};
    EXPECT_FLOAT_EQ(UVLayerMeshUtils::GetAreaScale(meshA, meshB, triangles), 1.0f);
}

// ---- Whole-mesh helpers of the mesh class ----------------------------------------------------

struct NormalizeCase
{
    const char* pName;
    Vector3f vCenter;
    bool bToOrigin;
    // Expected corners of the bounding box in X and Y; Z is expected to be 0 in all cases.
    Vector2f vMin, vMax;
};

std::ostream& operator<<(std::ostream& out, const NormalizeCase& c)
{
    return out << c.pName;
}

class NormalizeToUnitSquareTest : public ::testing::TestWithParam<NormalizeCase>
{
};

// The longer side sets one scale for both axes: 4 x 2 becomes 1 x 0.5. Centred in the unit square,
// the short side spans 0.25 to 0.75; moved to the origin, it spans 0 to 0.5.
TEST_P(NormalizeToUnitSquareTest, FitsAFourByTwoRectangle)
{
    const NormalizeCase& c = GetParam();
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(c.vCenter + Vector3f(-2.0f, -1.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(c.vCenter + Vector3f(2.0f, -1.0f, 0.0f));
    const unsigned d = mesh.AppendVertex(c.vCenter + Vector3f(2.0f, 1.0f, 0.0f));
    const unsigned e = mesh.AppendVertex(c.vCenter + Vector3f(-2.0f, 1.0f, 0.0f));
    mesh.AppendTriangle(a, b, d);
    mesh.AppendTriangle(a, d, e);

    mesh.NormalizeToUnitSquare(c.bToOrigin);

    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    EXPECT_NEAR(box.Min[0], c.vMin.X(), 1e-5f);
    EXPECT_NEAR(box.Min[1], c.vMin.Y(), 1e-5f);
    EXPECT_NEAR(box.Max[0], c.vMax.X(), 1e-5f);
    EXPECT_NEAR(box.Max[1], c.vMax.Y(), 1e-5f);
    // The rectangle is flat, so both bounds show its one height. The cases centred at Z = 5 check
    // that it is brought to 0 as well.
    EXPECT_NEAR(box.Min[2], 0.0f, 1e-5f);
    EXPECT_NEAR(box.Max[2], 0.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    VFTriangleMesh, NormalizeToUnitSquareTest,
    ::testing::Values(
        NormalizeCase{"AtOrigin", Vector3f(0.0f, 0.0f, 0.0f), false, Vector2f(0.0f, 0.25f), Vector2f(1.0f, 0.75f)},
        NormalizeCase{"Elsewhere", Vector3f(10.0f, -3.0f, 5.0f), false, Vector2f(0.0f, 0.25f), Vector2f(1.0f, 0.75f)},
        NormalizeCase{"ElsewhereToOrigin", Vector3f(10.0f, -3.0f, 5.0f), true, Vector2f(0.0f, 0.0f),
                      Vector2f(1.0f, 0.5f)}),
    [](const ::testing::TestParamInfo<NormalizeCase>& info) { return info.param.pName; });

TEST(VFTriangleMeshGroups, SetAllTriangleGroupsRaisesButNeverLowersTheNextGroup)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    // Starts from mixed groups, so that the call below has to overwrite assigned and unassigned
    // triangles alike.
    mesh.SetTriangleGroup(std::vector<unsigned>{0, 3}, 4);

    mesh.SetAllTriangleGroups(7);
    for (unsigned tID : TriangleIDs(mesh)) {
        EXPECT_EQ(mesh.GetTriangleGroup(tID), 7u) << tID;
    }
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);

    mesh.SetAllTriangleGroups(2);
    for (unsigned tID : TriangleIDs(mesh)) {
        EXPECT_EQ(mesh.GetTriangleGroup(tID), 2u) << tID;
    }
    // Group 7 raised the next id to 8. Assigning the lower group 2 must leave it there, not pull
    // it back to 3.
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
}

TEST(UVLayerMeshUtilsGroups, ListsTheDistinctGroupsAscending)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    const unsigned groups[] = {4, 2, 4, 9};
    for (unsigned tID = 0; tID < 4; ++tID) {
        mesh.SetTriangleGroup(tID, groups[tID]);
    }
    // Triangle 2 is one of two in group 4. Triangle 0 still carries that group, so 4 stays in the
    // expected list.
    mesh.RemoveTriangle(2);
    std::vector<unsigned> vGroups = {77, 78};
    // The list is unsorted and holds a repeated id (1), a removed one (2) and one past the end
    // (40). The output starts with two stale entries, which must be replaced and not added to.
    UVLayerMeshUtils::GetTriangleGroups(mesh, {3, 0, 1, 2, 40, 1}, vGroups);
    EXPECT_EQ(vGroups, (std::vector<unsigned>{2, 4, 9}));
}

// ---- SeparateTriangles --------------------------------------------------------------------------

TEST(UVLayerMeshUtilsSeparate, AWholeComponentStaysAsItIs)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 5, true);
    // Taken between the two fans: the id bound after the first is the id of the second's first
    // triangle.
    const unsigned nFirstOfSecond = mesh.GetMaxTriangleID();
    meshtest::AddFan(mesh, 4, false, nullptr, Vector3f(5.0f, 0.0f, 0.0f));
    std::vector<unsigned> vSecond;
    for (unsigned tID = nFirstOfSecond; tID < mesh.GetMaxTriangleID(); ++tID) {
        vSecond.push_back(tID);
    }
    // One whole component, the whole mesh, and nothing. In none of them does a listed triangle
    // share a vertex with an unlisted one, so there is nothing to split, and the call must succeed
    // without changing a stored byte.
    const std::vector<std::vector<unsigned>> lists = {vSecond, TriangleIDs(mesh), {}};
    for (const std::vector<unsigned>& vList : lists) {
        const std::vector<unsigned char> before = uvtest::StoredBytes(mesh);
        EXPECT_TRUE(UVLayerMeshUtils::SeparateTriangles(mesh, vList));
        EXPECT_EQ(uvtest::StoredBytes(mesh), before) << vList.size() << " triangles";
    }
}

TEST(UVLayerMeshUtilsSeparate, GivesTheListedTrianglesVerticesOfTheirOwn)
{
    meshtest::InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    // The left column of cells; the vertices at x = 1 are shared with the rest.
    std::vector<unsigned> vLeft;
    for (unsigned tID : TriangleIDs(mesh)) {
        // Cells are one unit wide, so the centroids of the left column lie at x = 1/3 or 2/3 and
        // those of the next column start at 4/3.
        if (mesh.GetTriCentroid(tID).X() < 1.0f) {
            vLeft.push_back(tID);
        }
    }
    const unsigned nShared = GridVertex(3, 1, 2);
    // Gives vertex 9 a colour and a normal of its own, so that its copy can be told from one with
    // default attributes.
    mesh.SetVertexColor(nShared, Vector4f(0.25f, 0.5f, 0.75f, 0.5f));
    mesh.SetNormal(nShared, Vector3f(0.0f, 1.0f, 0.0f));
    // Corner positions are noted before the split, in corner order. The split may change vertex
    // ids but neither where a triangle lies nor which way round it runs.
    std::vector<std::vector<Vector3f>> corners;
    for (unsigned tID : vLeft) {
        Vector3f v[3];
        mesh.GetTriVertices(tID, v);
        corners.push_back({v[0], v[1], v[2]});
    }
    const unsigned nVertices = mesh.GetVertexCount();

    ASSERT_TRUE(UVLayerMeshUtils::SeparateTriangles(mesh, vLeft));

    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    // A grid three cells high has four vertices on the line x = 1, and each is doubled once,
    // however many listed triangles use it.
    EXPECT_EQ(mesh.GetVertexCount(), nVertices + 4);
    std::set<unsigned> leftVertices, otherVertices;
    for (unsigned tID : TriangleIDs(mesh)) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        const bool bLeft = std::find(vLeft.begin(), vLeft.end(), tID) != vLeft.end();
        (bLeft ? leftVertices : otherVertices).insert(pTri, pTri + 3);
    }
    for (unsigned vID : leftVertices) {
        EXPECT_EQ(otherVertices.count(vID), 0u) << "vertex " << vID << " still shared";
    }
    for (size_t i = 0; i < vLeft.size(); ++i) {
        Vector3f v[3];
        mesh.GetTriVertices(vLeft[i], v);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(v[k], corners[i][k]) << "triangle " << vLeft[i];
        }
    }
    // The copy of the shared vertex carries its attributes.
    const unsigned nCopy = mesh.GetMaxVertexID() - 4 + 2;  // copies are made in ascending id order
    // The grid had 16 vertices, so the copies have ids 16 to 19. The shared vertices are 1, 5, 9
    // and 13; 9 is the third, and its copy is 20 - 4 + 2 = 18.
    Vector4f vColor;
    mesh.GetVertexColor(nCopy, vColor);
    EXPECT_EQ(mesh.GetVertexRef(nCopy), mesh.GetVertexRef(nShared));
    EXPECT_EQ(vColor, Vector4f(0.25f, 0.5f, 0.75f, 0.5f));
    Vector3f vNormal;
    mesh.GetNormal(nCopy, vNormal);
    EXPECT_EQ(vNormal, Vector3f(0.0f, 1.0f, 0.0f));
}

// ---- AppendVertexCopies and CopyTrianglesToMesh ---------------------------------------------------

TEST(UVLayerMeshUtilsCopies, VertexCopiesRunParallelToTheList)
{
    VFTriangleMesh source;
    for (int i = 0; i < 3; ++i) {
        const Vector3f vNormal(0.0f, 0.0f, i == 2 ? -1.0f : 1.0f);
        const unsigned vID = source.AppendVertex(Vector3f(1.0f * i, 2.0f, 3.0f), &vNormal);
        source.SetVertexColor(vID, Vector4f(0.1f * i, 0.2f, 0.3f, 0.4f));
        source.SetVertexAux(vID, Vector2f(5.0f, 1.0f * i));
    }
    VFTriangleMesh target;
    // One vertex is there beforehand, so that copies get ids 1 and 2 and a source id returned by
    // mistake would show.
    target.AppendVertex(Vector3f(9.0f, 9.0f, 9.0f));

    std::vector<unsigned> vNew = {42};
    // Vertex 99 does not exist: its slot gets InvalidID, so the output still lines up with the
    // list, and the call succeeds because others were copied. The stale 42 must be gone.
    EXPECT_TRUE(UVLayerMeshUtils::AppendVertexCopies(source, target, {2, 99, 0}, vNew));
    ASSERT_EQ(vNew, (std::vector<unsigned>{1, IMesh::InvalidID, 2}));
    const unsigned sources[] = {2, 0};
    for (int i = 0; i < 2; ++i) {
        // Slots 0 and 2 hold the real copies; slot 1 belongs to the missing vertex.
        const unsigned sID = sources[i], tID = vNew[i == 0 ? 0 : 2];
        Vector3f vNormal, vSourceNormal;
        Vector4f vColor, vSourceColor;
        target.GetNormal(tID, vNormal);
        source.GetNormal(sID, vSourceNormal);
        target.GetVertexColor(tID, vColor);
        source.GetVertexColor(sID, vSourceColor);
        EXPECT_EQ(target.GetVertexRef(tID), source.GetVertexRef(sID));
        EXPECT_EQ(vNormal, vSourceNormal);
        EXPECT_EQ(vColor, vSourceColor);
        EXPECT_EQ(target.GetVertexAux(tID), source.GetVertexAux(sID));
    }

    // With no valid vertex at all the call reports failure. The output is still as long as the
    // list, and the target keeps its three vertices.
    EXPECT_FALSE(UVLayerMeshUtils::AppendVertexCopies(source, target, {7, 8}, vNew));
    EXPECT_EQ(vNew, (std::vector<unsigned>{IMesh::InvalidID, IMesh::InvalidID}));
    EXPECT_EQ(target.GetVertexCount(), 3u);
}

// A 2 x 1 grid whose triangles 0 to 3 have groups 3 to 6. All differ from 0, the group expected on
// copies made without keeping groups.
class CopyTrianglesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_Source, 2, 1);
        for (unsigned tID = 0; tID < 4; ++tID) {
            m_Source.SetTriangleGroup(tID, 3 + tID);
        }
    }
    VFTriangleMesh m_Source;
};

// Adds the bool parameter to the plain fixture, so the same source mesh serves the parameterised
// test and the refusal test, which takes no parameter.
class CopyTrianglesTest : public CopyTrianglesFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CopyTrianglesTest, PlacesTrianglesAtTheGivenIDs)
{
    const bool bKeepGroups = GetParam();
    VFTriangleMesh target;
    target.AppendVertex(Vector3f(7.0f, 7.0f, 7.0f));
    IDMap vertexMap;
    // Source triangle 1 goes to id 10 and triangle 3 to id 4, so the ids are neither ascending nor
    // contiguous. The triangles are (0, 4, 3) and (1, 5, 4); vertex 4 is common to both and must
    // be copied once, giving five new vertices and not six.
    ASSERT_TRUE(
        UVLayerMeshUtils::CopyTrianglesToMesh(m_Source, target, {1, 3}, {10, 4}, &vertexMap, bKeepGroups));

    EXPECT_EQ(TriangleIDs(target), (std::vector<unsigned>{4, 10}));
    const std::pair<unsigned, unsigned> pairs[] = {{1, 10}, {3, 4}};
    for (const auto& pair : pairs) {
        const unsigned* pSource = m_Source.GetTriangle(pair.first);
        const unsigned* pTarget = target.GetTriangle(pair.second);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(vertexMap.GetNew(pSource[k]), pTarget[k]);
            EXPECT_EQ(target.GetVertexRef(pTarget[k]), m_Source.GetVertexRef(pSource[k]));
        }
        EXPECT_EQ(target.GetTriangleGroup(pair.second), bKeepGroups ? m_Source.GetTriangleGroup(pair.first) : 0u);
    }
    // The five vertices of the two triangles, beside the one already there.
    EXPECT_EQ(target.GetVertexCount(), 1u + 5u);
    // The highest copied group is 3 + 3 = 6. If groups are kept, the target's next id has to lie
    // above it, or a new group could collide with a copied one; if not, it must not be raised.
    EXPECT_EQ(target.GetNextGroupID() > 6u, bKeepGroups);
}

INSTANTIATE_TEST_SUITE_P(UVLayerMeshUtils, CopyTrianglesTest, ::testing::Bool());

TEST_F(CopyTrianglesFixture, RefusesWhatItCannotCopy)
{
    struct Case
    {
        const char* pName;
        std::vector<unsigned> vTriangles, vTargetIDs;
    };
    const Case cases[] = {
        {"LengthsDiffer", {0, 1}, {5}},
        {"NoSourceTriangle", {8, 9}, {0, 1}},
        {"TargetIDsTaken", {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        VFTriangleMesh target;
        meshtest::AddGrid(target, 1, 1);  // triangles 0 and 1 exist
        EXPECT_FALSE(UVLayerMeshUtils::CopyTrianglesToMesh(m_Source, target, c.vTriangles, c.vTargetIDs, nullptr, true))
            << c.pName;
        // A refused copy adds no triangle: the target still has just the two of its own grid.
        EXPECT_EQ(target.GetTriangleCount(), 2u) << c.pName;
    }
}

// ---- GetLoopUVScale ----------------------------------------------------------------------------

class LoopUVScaleTest : public ::testing::Test
{
protected:
    // Can be called repeatedly: the base is cleared first, so the grid's ids start at 0 again and
    // the fixed boundary list stays right. All eight triangles go into one chart, whose UVs are
    // the positions times fScale.
    void Build(float fScale)
    {
        m_Base.Clear(false);
        meshtest::AddGrid(m_Base, 2, 2);
        uvtest::BuildChartLayer(m_Base, m_Layer, std::vector<int>(8, 0),
                                [fScale](int, const Vector3f& p) { return Vector2f(p.X(), p.Y()) * fScale; });
    }
    // The grid's boundary, counter-clockwise.
    const std::vector<unsigned> m_vBoundary = {0, 1, 2, 5, 8, 7, 6, 3};
    VFTriangleMesh m_Base;
    UVLayerMesh m_Layer;
};

TEST_F(LoopUVScaleTest, IsTheRatioOfMeanEdgeLengths)
{
    // UVs are a uniformly scaled copy of the positions, so each edge, diagonals included, has the
    // ratio fScale, and the mean has to give it back whatever the loop.
    for (float fScale : {2.0f, 0.5f, 1.0f}) {
        Build(fScale);
        EXPECT_FLOAT_EQ(UVLayerMeshUtils::GetLoopUVScale(m_Base, m_Layer, m_vBoundary), fScale);
        // An interior loop samples both triangles of each edge.
        EXPECT_FLOAT_EQ(UVLayerMeshUtils::GetLoopUVScale(m_Base, m_Layer, {0, 1, 4}), fScale);
    }
}

TEST_F(LoopUVScaleTest, ReportsMissingEdgesAndLoopsWithoutSamples)
{
    struct Case
    {
        const char* pName;
        bool bEmptyLayer;
        std::vector<unsigned> vLoop;
        // Text looked for in the debug output. It is the asserted expression itself, so rewording
        // that expression in the tested code means changing this table too.
        const char* pAssertion;
        float fExpected;
    };
    // In {0, 1, 5} the pairs 0-1 and 1-5 are edges, but the closing pair 5-0 is not. It is
    // reported and skipped, and the other two still give 2. With no samples left the answer falls
    // back to 1, which is why the layer is built with scale 2: the two outcomes can be told apart.
    const Case cases[] = {
        {"PairWithoutEdge", false, {0, 1, 5}, "ValidE(eID)", 2.0f},
        {"LayerWithoutTriangles", true, {0, 1, 4}, "nSum > 0", 1.0f},
        {"EmptyLoop", false, {}, "nSum > 0", 1.0f},
    };
    for (const Case& c : cases) {
        // Builds anew for each row, since a row may have emptied the layer.
        Build(2.0f);
        if (c.bEmptyLayer) {
            m_Layer.Clear(false);
        }
        // One capture for each row, set up before the call, so that a message from an earlier row
        // cannot satisfy this one.
        xgm::DebugOutputCapture capture;
        EXPECT_FLOAT_EQ(UVLayerMeshUtils::GetLoopUVScale(m_Base, m_Layer, c.vLoop), c.fExpected) << c.pName;
        EXPECT_NE(capture.Text().find(c.pAssertion), std::string::npos) << c.pName << ": " << capture.Text();
    }
}

// ---- ClosestPointUVCoordinates ------------------------------------------------------------------

struct ClosestUVCase
{
    const char* pName;
    // Leaves the triangle under the query point out of the layer while the base keeps it, so the
    // search has to pass over the nearest base triangle.
    bool bDropNearestTriangle;
    bool bPrebuiltOctree;
    Vector2f vExpected;
};

std::ostream& operator<<(std::ostream& out, const ClosestUVCase& c)
{
    return out << c.pName;
}

class ClosestPointUVTest : public ::testing::TestWithParam<ClosestUVCase>
{
};

TEST_P(ClosestPointUVTest, AnswersFromTrianglesPresentInBoth)
{
    VFTriangleMesh base;
    meshtest::AddGrid(base, 4, 4);
    // Cell (1, 1) has triangles (a, b, d) and (a, d, c); the query point sits
    // above the centroid (5/3, 4/3) of the first one.
    const unsigned tNearest = 2 * (1 * 4 + 1);
    std::vector<int> vCharts(32, 1);
    if (GetParam().bDropNearestTriangle) {
        // Chart -1 keeps the triangle out of the layer. Cell (1, 1) of the 4 x 4 grid starts at
        // triangle 2 * (1 * 4 + 1) = 10.
        vCharts[tNearest] = -1;
    }
    UVLayerMesh layer;
    uvtest::BuildChartLayer(base, layer, vCharts);  // UV (x + 10, y)
    // The octree is handed over without a Rebuild in two of the cases; the look-up has to work
    // with it in either state.
    xgm::IMeshOctree octree(&base);
    if (GetParam().bPrebuiltOctree) {
        octree.Rebuild();
    }

    Vector2f uv(-1.0f, -1.0f);
    // With the nearest triangle present, the point drops straight down to (5/3, 4/3). Without it,
    // the closest point on the diagonal from (1, 1) to (2, 2) is (1.5, 1.5). Chart 1 adds 10 to
    // the first coordinate, hence 11.5 and 1.5.
    ASSERT_TRUE(UVLayerMeshUtils::ClosestPointUVCoordinates(layer, base, octree,
                                                            Vector3f(5.0f / 3.0f, 4.0f / 3.0f, 0.3f), uv));
    EXPECT_NEAR(uv.X(), GetParam().vExpected.X(), 1e-5f);
    EXPECT_NEAR(uv.Y(), GetParam().vExpected.Y(), 1e-5f);
    // The octree belongs to the caller. A triangle filter left on it would silently narrow later
    // queries, so none may remain after the call.
    EXPECT_EQ(octree.GetTriangleFilter(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    UVLayerMeshUtils, ClosestPointUVTest,
    ::testing::Values(ClosestUVCase{"Present", false, false, Vector2f(10.0f + 5.0f / 3.0f, 4.0f / 3.0f)},
                      // Nearest then: the diagonal shared with the cell's other triangle.
                      ClosestUVCase{"MissingFromLayer", true, false, Vector2f(11.5f, 1.5f)},
                      ClosestUVCase{"MissingFromLayerBuiltTree", true, true, Vector2f(11.5f, 1.5f)}),
    [](const ::testing::TestParamInfo<ClosestUVCase>& info) { return info.param.pName; });

TEST(UVLayerMeshUtilsClosestPoint, FailsWithoutASharedTriangle)
{
    VFTriangleMesh base;
    meshtest::AddGrid(base, 1, 1);
    UVLayerMesh layer;
    xgm::IMeshOctree octree(&base);
    Vector2f uv(-1.0f, -1.0f);
    // The layer is empty, so no triangle exists in both meshes. Failure must leave the output at
    // its starting value and the octree without a filter.
    EXPECT_FALSE(UVLayerMeshUtils::ClosestPointUVCoordinates(layer, base, octree, Vector3f(0.5f, 0.5f, 0.0f), uv));
    EXPECT_EQ(uv, Vector2f(-1.0f, -1.0f));
    EXPECT_EQ(octree.GetTriangleFilter(), nullptr);
}

// ---- ClosestPointUVNearVertex --------------------------------------------------------------------

TEST(UVLayerMeshUtilsNearVertex, MeasuresAgainstDisplacedPositionsWhenGiven)
{
    VFTriangleMesh base;
    std::vector<unsigned> vRim;
    const unsigned nCenter = meshtest::AddFan(base, 6, true, &vRim);
    UVLayerMesh layer;
    uvtest::BuildChartLayer(base, layer, std::vector<int>(6, 0));  // UV (x, y)
    xgm::MeshDisplacement displace(&base);
    base.AddVertexAttribute(&displace);
    const Vector3f vShift(5.0f, 0.0f, 0.0f);
    for (unsigned vID : std::vector<unsigned>(base.VerticesBegin(), base.VerticesEnd())) {
        // Every vertex is displaced by the same shift, and the base positions stay put. The two
        // sets of positions lie far enough apart to show which one was measured against.
        displace.SetDisplacedPosition(vID, base.GetVertexRef(vID) + vShift);
    }
    const unsigned wCenter = LayerVertexOf(base, layer, 0, nCenter);
    const Vector3f vQuery = Vector3f(0.2f, -0.3f, 0.4f) + vShift;

    Vector2f uv;
    // The query has the same shift, so against displaced positions it lies above (0.2, -0.3) of
    // the fan. Its height of 0.4 is lost in the projection, and the UVs equal the positions.
    ASSERT_TRUE(UVLayerMeshUtils::ClosestPointUVNearVertex(layer, 0, wCenter, base, &displace, vQuery, uv));
    EXPECT_NEAR(uv.X(), 0.2f, 1e-5f);
    EXPECT_NEAR(uv.Y(), -0.3f, 1e-5f);

    // Against the mesh positions the point lies beyond the fan's rim.
    ASSERT_TRUE(UVLayerMeshUtils::ClosestPointUVNearVertex(layer, 0, wCenter, base, nullptr, vQuery, uv));
    EXPECT_GT(uv.X(), 0.8f);
    // The displacement was declared after the mesh and is destroyed before it, so it must be taken
    // off first, or the mesh would be left with a pointer to a dead attribute.
    base.RemoveVertexAttribute(&displace);
}

// ---- UpdateUVsForMovedVertices -----------------------------------------------------------------

TEST(UVLayerMeshUtilsMovedVertices, SeamCopiesFollowTheirVertex)
{
    VFTriangleMesh base;
    meshtest::AddGrid(base, 4, 2);
    std::vector<int> vCharts;
    for (unsigned tID = 0; tID < base.GetMaxTriangleID(); ++tID) {
        // Splits the grid at x = 2. The two charts lie 10 apart in U, so a vertex on the split
        // needs one layer vertex for each side.
        vCharts.push_back(base.GetTriCentroid(tID).X() < 2.0f ? 0 : 1);
    }
    UVLayerMesh layerA, layerB;
    uvtest::BuildChartLayer(base, layerA, vCharts);  // a seam at x = 2
    // A second layer in a single chart with another mapping (doubled and mirrored), passed in the
    // same call, so that UVs computed for one layer and written to the other would show.
    uvtest::BuildChartLayer(base, layerB, std::vector<int>(vCharts.size(), 0),
                            [](int, const Vector3f& p) { return Vector2f(2.0f * p.X(), -p.Y()); });
    const unsigned nSeam = GridVertex(4, 2, 1);
    const unsigned nOther = GridVertex(4, 1, 1);
    const std::vector<unsigned> vMoved = {nOther, nSeam};
    // The seam vertex moves along the seam: both of its copies can follow.
    const std::vector<Vector3f> vNew = {Vector3f(1.2f, 0.9f, 0.0f), Vector3f(2.0f, 1.2f, 0.0f)};

    // The base still has the old positions, and the new ones come in a list parallel to vMoved.
    // The UVs are looked up on the old triangles, so the call belongs before the base vertices are
    // moved. The bit set has one bit for each moved vertex; none is set.
    UVLayerMeshUtils::UpdateUVsForMovedVertices(vMoved, TriangleIDs(base), BitSet(2), base, vNew, nullptr,
                                                {&layerA, &layerB});

    std::set<unsigned> seamCopies;
    for (unsigned tID : TriangleIDs(base)) {
        const unsigned* pTri = base.GetTriangle(tID);
        for (unsigned i = 0; i < vMoved.size(); ++i) {
            if (std::find(pTri, pTri + 3, vMoved[i]) == pTri + 3) {
                continue;
            }
            const Vector3f& p = vNew[i];
            const unsigned wA = LayerVertexOf(base, layerA, tID, vMoved[i]);
            const Vector2f uvA = LayerUV(layerA, wA);
            // The expected U depends on the triangle's own chart: the seam vertex, now at x = 2,
            // must have U = 2 seen from the left and 12 seen from the right.
            EXPECT_NEAR(uvA.X(), p.X() + 10.0f * vCharts[tID], 1e-5f) << "triangle " << tID;
            EXPECT_NEAR(uvA.Y(), p.Y(), 1e-5f) << "triangle " << tID;
            const Vector2f uvB = LayerUV(layerB, LayerVertexOf(base, layerB, tID, vMoved[i]));
            EXPECT_NEAR(uvB.X(), 2.0f * p.X(), 1e-5f) << "triangle " << tID;
            EXPECT_NEAR(uvB.Y(), -p.Y(), 1e-5f) << "triangle " << tID;
            if (vMoved[i] == nSeam) {
                seamCopies.insert(wA);
            }
        }
    }
    // Makes sure that both copies were really visited; had the layer no seam here, the set would
    // hold one id.
    EXPECT_EQ(seamCopies.size(), 2u);
    // The base mesh is not touched.
    EXPECT_EQ(base.GetVertexRef(nSeam), Vector3f(2.0f, 1.0f, 0.0f));
}

TEST(UVLayerMeshUtilsMovedVertices, PinnedVerticesLeaveTheLayersAlone)
{
    VFTriangleMesh base;
    meshtest::AddGrid(base, 3, 3);
    UVLayerMesh layer;
    uvtest::BuildChartLayer(base, layer, std::vector<int>(18, 0));
    const std::vector<unsigned> vMoved = {GridVertex(3, 1, 1), GridVertex(3, 2, 2)};
    const std::vector<Vector3f> vNew = {Vector3f(1.3f, 1.2f, 0.0f), Vector3f(1.8f, 2.1f, 0.0f)};
    // Bits go by position in vMoved, not by vertex id: bits 0 and 1 pin vertices 5 and 10.
    BitSet pinned(2);
    pinned.Set(0);
    pinned.Set(1);
    // The new positions differ from the old ones, so without the pins the layer would change.
    // Comparing the stored bytes covers connectivity as well as UVs.
    const std::vector<unsigned char> before = uvtest::StoredBytes(layer);

    UVLayerMeshUtils::UpdateUVsForMovedVertices(vMoved, TriangleIDs(base), pinned, base, vNew, nullptr, {&layer});

    EXPECT_EQ(uvtest::StoredBytes(layer), before);
}

// Two triangles meeting only at vertex 0 (a bowtie), one UV vertex there. A
// new position at equal distance from both gives different nearest points;
// the layer vertex takes the UV found from the first listed triangle.
TEST(UVLayerMeshUtilsMovedVertices, ASharedLayerVertexTakesTheFirstListedTriangle)
{
    VFTriangleMesh base;
    const unsigned o = base.AppendVertex(Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned a = base.AppendVertex(Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned b = base.AppendVertex(Vector3f(0.0f, 1.0f, 0.0f));
    const unsigned c = base.AppendVertex(Vector3f(-1.0f, 0.0f, 0.0f));
    const unsigned d = base.AppendVertex(Vector3f(0.0f, -1.0f, 0.0f));
    const unsigned t0 = base.AppendTriangle(o, a, b);
    const unsigned t1 = base.AppendTriangle(o, c, d);
    struct Case
    {
        std::vector<unsigned> vTriangles;
        Vector2f vExpected;
    };
    // Both nearest points are 0.5 away from (0.5, -0.5): (0.5, 0) on the first triangle and (0,
    // -0.5) on the second. Distance cannot decide, so only the order of the list can, and
    // reversing it must change the answer.
    const Case cases[] = {
        {{t0, t1}, Vector2f(0.5f, 0.0f)},
        {{t1, t0}, Vector2f(0.0f, -0.5f)},
    };
    for (const Case& tc : cases) {
        UVLayerMesh layer;
        uvtest::BuildChartLayer(base, layer, {0, 0});
        // Five layer vertices mean that both triangles use one vertex at the centre. With six,
        // each would have its own, and there would be no conflict to settle.
        ASSERT_EQ(layer.GetVertexCount(), 5u);
        UVLayerMeshUtils::UpdateUVsForMovedVertices({o}, tc.vTriangles, BitSet(1), base,
                                                    {Vector3f(0.5f, -0.5f, 0.0f)}, nullptr, {&layer});
        // Vertex o is corner 0 of t0, so this reads the shared layer vertex, whichever triangle
        // was listed first.
        const Vector2f uv = LayerUV(layer, layer.GetUVVertex(t0, 0));
        EXPECT_NEAR(uv.X(), tc.vExpected.X(), 1e-6f) << tc.vTriangles[0];
        EXPECT_NEAR(uv.Y(), tc.vExpected.Y(), 1e-6f) << tc.vTriangles[0];
    }
}

}  // namespace
