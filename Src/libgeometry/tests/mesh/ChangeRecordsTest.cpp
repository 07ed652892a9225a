// In-place change records (vertex values, face groups, orientation), the
// transform sequence, the mesh change set and the composite surface change:
// directions, order, bounds and memory sizes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/changes/FlipNormalsChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace {

using changetest::MeshBytes;
using xgm::IMesh;

// Both ends of each axis count as inside, so a point that itself set the box's extent passes. The
// empty change box has Min above Max, so an ordinary point fails on the first axis.
bool Contains(const Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& p)
{
    for (int i = 0; i < 3; ++i) {
        if (p[i] < box.Min[i] || p[i] > box.Max[i]) {
            return false;
        }
    }
    return true;
}

// ---- The change-bounds box -------------------------------------------------------------

TEST(ChangeBoxTest, EmptyBoxIsNeutralUnderGrowth)
{
    // The empty box is inverted, with Min at FLT_MAX and Max at -FLT_MAX. The first point grown
    // into it therefore replaces both ends: x = 1 gives Min = Max = 1. A box starting at zero
    // would wrongly keep the origin inside.
    Wm4::AxisAlignedBox3f box = xgm::MakeEmptyChangeBox();
    EXPECT_EQ(box.Min[0], FLT_MAX);
    EXPECT_EQ(box.Max[2], -FLT_MAX);
    xgm::GrowChangeBox(box, Wm4::Vector3f(1.0f, -2.0f, 3.0f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.Min[i], box.Max[i]);
    }
    const Wm4::AxisAlignedBox3f before = box;
    // Growing by an empty box must change nothing, or merging the bounds of a change without
    // extent would blow the result up to the whole float range.
    xgm::GrowChangeBox(box, xgm::MakeEmptyChangeBox());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.Min[i], before.Min[i]);
        EXPECT_EQ(box.Max[i], before.Max[i]);
    }
}

// ---- Records on a small grid surface ---------------------------------------------------------

class ChangeRecordsTest : public ::testing::Test
{
protected:
    // gtest creates a new fixture object for each test, so edits that one test leaves in the mesh
    // do not reach the next.
    void SetUp() override { changetest::BuildSampleSurface(m_Surface, 3); }
    xgm::VFTriangleMesh& Mesh() { return *m_Surface.GetMesh(); }

    // Moves vertex vID to p (normal and colour fixed) and records it.
    std::shared_ptr<xgm::VertexChange> MoveVertex(unsigned vID, const Wm4::Vector3f& p)
    {
        // Only reads the mesh; the caller has to Apply the record. The old values are those the
        // mesh holds at the time of the call, so a second record for the same vertex must be made
        // after the first one was applied if the two are to chain.
        auto pChange = std::make_shared<xgm::VertexChange>();
        Wm4::Vector3f q, n;
        Mesh().GetVertex(vID, q, &n);
        Wm4::Vector4f c;
        Mesh().GetVertexColor(vID, c);
        pChange->AddVertex(Mesh(), vID, q, n, c, p, Wm4::Vector3f(1, 0, 0), Wm4::Vector4f(1, 0, 0, 1));
        return pChange;
    }

    xgm::GSurface m_Surface;
};

TEST_F(ChangeRecordsTest, VertexChangeWritesNewOrOldValuesAndCoversTheNeighbours)
{
    // Vertex 5 = grid point (1, 1), neighbours among ids 0..10.
    const unsigned vID = 5;
    const Wm4::Vector3f p0 = Mesh().GetVertexRef(vID);
    Wm4::Vector4f c0;
    Mesh().GetVertexColor(vID, c0);
    auto pChange = MoveVertex(vID, Wm4::Vector3f(2.0f, 2.0f, 1.0f));

    // The octree argument is optional: this call passes the surface's octree, the undo below
    // passes nullptr, and the vertex values must come out right either way.
    pChange->Apply(Mesh(), true, &m_Surface.GetOctree());
    EXPECT_EQ(Mesh().GetVertexRef(vID), Wm4::Vector3f(2.0f, 2.0f, 1.0f));
    Wm4::Vector3f n;
    Mesh().GetNormal(vID, n);
    EXPECT_EQ(n, Wm4::Vector3f(1, 0, 0));
    pChange->Apply(Mesh(), false, nullptr);
    EXPECT_EQ(Mesh().GetVertexRef(vID), p0);
    Wm4::Vector4f c;
    Mesh().GetVertexColor(vID, c);
    EXPECT_EQ(c, c0);

    xgm::ChangeBounds bounds;
    // The triangles around a moved vertex stretch with it, so the region to refresh must reach the
    // neighbours as well as the old and new positions. No triangle is removed, hence the empty
    // RemovedBox.
    pChange->GetBounds(bounds);
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox));
    EXPECT_TRUE(Contains(bounds.ChangedBox, p0));
    EXPECT_TRUE(Contains(bounds.ChangedBox, Wm4::Vector3f(2.0f, 2.0f, 1.0f)));
    std::vector<unsigned> vRing;
    Mesh().GetVertexOneRing(vID, vRing, false);
    // Without this check an empty ring would let the loop below pass without testing anything.
    ASSERT_FALSE(vRing.empty());
    for (unsigned v : vRing) {
        EXPECT_TRUE(Contains(bounds.ChangedBox, Mesh().GetVertexRef(v))) << v;
    }
    // One vertex costs 4 bytes for its id plus 40 for the old and 40 for the new state. Each state
    // is ten floats: position 3, normal 3, colour 4.
    EXPECT_EQ(pChange->GetMemorySize(), 4u + 40u + 40u);
}

// The entries are a to b and then b to c. Forward ends at c, and backward ends at b, not at a,
// because the second entry's old value wins in that direction too. One record therefore restores
// the start only if it lists a vertex once; successive moves of a vertex belong in separate
// records inside a MeshChangeSet, which undoes them last to first.
TEST_F(ChangeRecordsTest, VertexChangeRecordedTwiceTakesTheLaterEntryBothWays)
{
    const Wm4::Vector3f a = Mesh().GetVertexRef(5);
    const Wm4::Vector3f b(3, 3, 3), c(4, 4, 4);
    xgm::VertexChange change;
    const Wm4::Vector3f n(0, 0, 1);
    const Wm4::Vector4f col(1, 1, 1, 1);
    change.AddVertex(Mesh(), 5, a, n, col, b, n, col);
    change.AddVertex(Mesh(), 5, b, n, col, c, n, col);
    change.Apply(Mesh(), true, nullptr);
    EXPECT_EQ(Mesh().GetVertexRef(5), c);
    change.Apply(Mesh(), false, nullptr);
    EXPECT_EQ(Mesh().GetVertexRef(5), b);
}

TEST_F(ChangeRecordsTest, VertexChangeFromAnEditedCopySizesItsArraysByTheIdBound)
{
    // A copy of the region with a hole in its vertex ids.
    xgm::VFTriangleMesh copy;
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    MeshUtils::GetSubMesh(Mesh(), copy, std::vector<unsigned>{0, 1, 2, 3}, &vertexMap, nullptr, false);
    // Appending a vertex and removing it again leaves an unused id in the copy, so code that
    // treats ids as a gapless range from zero to the vertex count is put to the test.
    const unsigned vExtra = copy.AppendVertex(Wm4::Vector3f(0, 0, 0));
    copy.RemoveVertex(vExtra);
    for (auto it = copy.VerticesBegin(); it != copy.VerticesEnd(); ++it) {
        copy.SetVertex(*it, copy.GetVertexRef(*it) + Wm4::Vector3f(0, 0, 1));
    }
    const auto before = MeshBytes(Mesh());
    xgm::VertexChange change;
    // The copy has its own vertex ids, and vertexMap links them to the ids in the full mesh. Old
    // values come from the mesh and new ones from the copy, so this has to run before the mesh
    // itself is changed.
    change.SetFromMesh(Mesh(), copy, vertexMap);
    EXPECT_EQ(change.GetVertexCount(), copy.GetVertexCount());
    // The id list takes 4 bytes per existing vertex, while the old and new states (40 + 40 bytes)
    // are sized by the copy's id bound, holes included. Sizing those by the vertex count would be
    // too small for the highest ids.
    EXPECT_EQ(change.GetMemorySize(), 4u * copy.GetVertexCount() + 80u * copy.GetMaxVertexID());
    change.Apply(Mesh(), true, nullptr);
    EXPECT_EQ(Mesh().GetVertexRef(0).Z(), 1.0f);
    change.Apply(Mesh(), false, nullptr);
    EXPECT_TRUE(MeshBytes(Mesh()) == before);
}

TEST_F(ChangeRecordsTest, FaceGroupChangeRecordsAscendingAndRestoresOldGroups)
{
    // A std::set iterates in ascending order, here 2, 7, 11, whatever order the initialiser has.
    // The old groups are collected in that order, and the loop after the undo walks the same set,
    // so vOld[k] matches its triangle.
    const std::set<unsigned> triangles = {7, 2, 11};
    std::vector<unsigned> vOld;
    for (unsigned t : triangles) {
        vOld.push_back(Mesh().GetTriangleGroup(t));
    }
    xgm::FaceGroupChange change;
    change.AddTriangles(Mesh(), triangles, 60);
    ASSERT_EQ(change.GetEntries().size(), 3u);
    EXPECT_EQ(change.GetEntries()[0].tID, 2u);
    EXPECT_EQ(change.GetEntries()[2].tID, 11u);

    change.Apply(Mesh(), true);
    // Assigning group 60 must push the next free id past 60; otherwise a later new group could
    // receive an id that is already in use.
    EXPECT_GT(Mesh().GetNextGroupID(), 60u);
    change.Apply(Mesh(), false);
    size_t k = 0;
    for (unsigned t : triangles) {
        EXPECT_EQ(Mesh().GetTriangleGroup(t), vOld[k++]);
    }
    // Three entries of 12 bytes: triangle id, old group and new group at 4 bytes each.
    EXPECT_EQ(change.GetMemorySize(), 36u);

    // A group id of -1 never raises the next group id.
    const unsigned nNext = Mesh().GetNextGroupID();
    xgm::FaceGroupChange none;
    none.AddTriangle(Mesh(), 4, int(Mesh().GetTriangleGroup(4)), -1);
    // Converted to unsigned, -1 is the largest value there is, so a plain maximum over the new
    // group ids would carry the next id to the end of its range. The value has to be left out of
    // that update.
    none.Apply(Mesh(), true);
    EXPECT_EQ(Mesh().GetTriangleGroup(4), IMesh::InvalidID);
    EXPECT_EQ(Mesh().GetNextGroupID(), nNext);
}

TEST_F(ChangeRecordsTest, FlipNormalsOfTheWholeMeshIsItsOwnInverse)
{
    const auto before = MeshBytes(Mesh());
    const auto layer = changetest::LayerSignature(*m_Surface.GetUVLayer(0, false));
    // No triangles are listed. Swapping two corners and negating the normals is undone by doing
    // the same again, so the record needs no stored data, which is why its memory size is 0 below.
    xgm::FlipNormalsChange change;
    change.Apply(m_Surface, true, true);
    Wm4::Vector3f n;
    Mesh().GetNormal(0, n);
    EXPECT_EQ(n, Wm4::Vector3f(0, 0, -1));
    EXPECT_EQ(Mesh().GetTriangle(0)[1], 5u);  // (0, 1, 5) became (0, 5, 1)
    EXPECT_TRUE(changetest::SurfaceIsConsistent(m_Surface));
    change.Apply(m_Surface, false, true);
    EXPECT_TRUE(MeshBytes(Mesh()) == before);
    EXPECT_EQ(changetest::LayerSignature(*m_Surface.GetUVLayer(0, false)), layer);

    xgm::ChangeBounds bounds;
    // Empty boxes do not mean that nothing happened: positions stay where they are, but winding
    // and normals change. A caller cannot rely on the bounds alone to notice this change.
    change.GetBounds(bounds);
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox));
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.ChangedBox));
    EXPECT_EQ(change.GetMemorySize(), 0u);
}

TEST_F(ChangeRecordsTest, FlipNormalsOfListedTrianglesRecomputesTheirNormals)
{
    xgm::FlipNormalsChange change;
    change.SetTriangles(Mesh(), std::set<unsigned>{0, 1});
    // Before the first Apply the record holds just the two triangle ids, 2 x 4 bytes. It grows
    // once normals are stored with it, as the next test shows.
    EXPECT_EQ(change.GetMemorySize(), 8u);
    change.Apply(m_Surface, true, false);
    // Vertex 0 lies on triangles 0 and 1 only: its normal now points down.
    Wm4::Vector3f n;
    Mesh().GetNormal(0, n);
    EXPECT_NEAR(n.Z(), -1.0f, 1e-6f);
    EXPECT_TRUE(changetest::SurfaceIsConsistent(m_Surface));
    change.Apply(m_Surface, false, false);
    Mesh().GetNormal(0, n);
    EXPECT_NEAR(n.Z(), 1.0f, 1e-6f);
    EXPECT_EQ(Mesh().GetTriangle(0)[1], 1u);
}

// Normals that another computation gave (here: set by hand, as a file or a
// tool leaves them) come back byte for byte when the flip is undone, and the
// flipped normals likewise on every redo.
TEST_F(ChangeRecordsTest, FlipNormalsOfListedTrianglesUndoesToTheExactNormals)
{
    // The x part depends on the id, for example 0 for vertex 0 and 0.6 for vertex 6 before
    // normalising. These normals do not follow from the flat grid, so recomputing them from the
    // triangles could not bring them back.
    for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
        Wm4::Vector3f n(0.1f * static_cast<float>(*it % 7), 0.3f, 1.0f);
        n.Normalize();
        Mesh().SetNormal(*it, n);
    }
    const auto before = MeshBytes(Mesh());
    xgm::FlipNormalsChange change;
    change.SetTriangles(Mesh(), std::set<unsigned>{0, 1, 4});
    change.Apply(m_Surface, true, false);
    const auto after = MeshBytes(Mesh());
    EXPECT_FALSE(after == before);
    // The three triangle ids alone take 12 bytes; what exceeds that is the data kept to restore
    // the normals exactly.
    EXPECT_GT(change.GetMemorySize(), 12u);
    // Two rounds, because an undo or redo that spoiled the stored normals would show up only on
    // the next pass.
    for (int k = 0; k < 2; ++k) {
        change.Apply(m_Surface, false, false);
        EXPECT_TRUE(MeshBytes(Mesh()) == before) << k;
        change.Apply(m_Surface, true, false);
        EXPECT_TRUE(MeshBytes(Mesh()) == after) << k;
    }
}

// ---- Transform sequences ------------------------------------------------------------------------

xgm::XForm3d MakeXForm(bool bTranslateFirst, const Wm4::Vector3<double>& vScale, double dAngle)
{
    // The axis has unit length (0.36 + 0.64 = 1), and the centre and translation are away from the
    // origin. With these values, mixing up the order of the steps moves the result visibly instead
    // of cancelling out.
    xgm::XForm3d x;
    x.SetCenter(Wm4::Vector3<double>(0.3, -0.2, 0.5));
    x.SetRotation(Wm4::Matrix3<double>(Wm4::Vector3<double>(0.0, 0.6, 0.8), dAngle));
    x.SetScale(vScale);
    x.SetTranslation(Wm4::Vector3<double>(1.5, -2.0, 0.25));
    x.SetTranslateFirst(bTranslateFirst);
    return x;
}

TEST(MeshTransformTest, SequenceAppliesInOrderAndInvertsInReverse)
{
    for (bool bTranslateFirst : {false, true}) {
        SCOPED_TRACE(bTranslateFirst);
        const xgm::XForm3d A = MakeXForm(bTranslateFirst, Wm4::Vector3<double>(2.0, 0.5, 1.5), 0.7);
        // B gets the opposite flag, so each pass of the loop mixes both translation orders in one
        // sequence.
        const xgm::XForm3d B = MakeXForm(!bTranslateFirst, Wm4::Vector3<double>(1.0, 3.0, 0.25), -1.1);
        xgm::MeshTransform transform;
        transform.Append(A);
        transform.Append(B);
        const Wm4::Vector3f p(0.4f, -1.2f, 2.0f);

        Wm4::Vector3f q = p;
        transform.TransformPoint(q, true);
        // The first appended transform acts first, so forward is B(A(p)). The reference is
        // computed in double precision while the sequence returns floats, hence the tolerance.
        const Wm4::Vector3<double> expected = B.TransformPoint(A.TransformPoint(Wm4::Vector3<double>(p[0], p[1], p[2])));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(q[i], expected[i], 1e-5);
        }
        // The inverse is checked on p itself and not only on q. A round trip alone would also
        // succeed if both directions used the same wrong order, since the errors would cancel.
        Wm4::Vector3f r = p;
        transform.TransformPoint(r, false);
        const Wm4::Vector3<double> expectedBack =
            A.GetInverse().TransformPoint(B.GetInverse().TransformPoint(Wm4::Vector3<double>(p[0], p[1], p[2])));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r[i], expectedBack[i], 1e-5);
        }
        transform.TransformPoint(q, false);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(q[i], p[i], 1e-5);
        }
    }
}

TEST(MeshTransformTest, MeshRoundTripsAndNormalsStayPerpendicularUnderNonUniformScale)
{
    for (bool bTranslateFirst : {false, true}) {
        SCOPED_TRACE(bTranslateFirst);
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        // A tilted triangle with its true normal at every corner.
        const Wm4::Vector3f a(0, 0, 0), b(1, 0, 1), c(0, 1, 0.5f);
        // The cross product of (1, 0, 1) and (0, 1, 0.5) is (-1, -0.5, 1), with length 1.5, so the
        // unit normal is (-2/3, -1/3, 2/3). It has a part along each axis and so reacts to a scale
        // that differs per axis.
        Wm4::Vector3f n = (b - a).Cross(c - a);
        n.Normalize();
        // C++ does not fix the order in which the three AppendVertex calls run, so the vertex ids
        // may differ between compilers. The corners are still a, b, c by position, and the checks
        // read them through triangle 0 instead of by vertex id.
        mesh.AppendTriangle(mesh.AppendVertex(a, &n), mesh.AppendVertex(b, &n), mesh.AppendVertex(c, &n));
        const auto before = MeshBytes(mesh);

        xgm::MeshTransform transform;
        transform.Set(MakeXForm(bTranslateFirst, Wm4::Vector3<double>(3.0, 0.5, 1.0), 0.9));
        transform.Apply(surface, true);
        Wm4::Vector3f p[3], normals[3];
        mesh.GetTriVertices(0, p, normals);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(normals[k].Length(), 1.0f, 1e-5f);
            // Normals must be scaled inversely to points. Leaving rotation aside, scale (3, 0.5,
            // 1) turns edge (1, 0, 1) into (3, 0, 1). Scaling the normal direction (-1, -0.5, 1)
            // the same way gives (-3, -0.25, 1), whose dot product with that edge is -8; dividing
            // instead gives (-1/3, -1, 1) and 0.
            EXPECT_NEAR(normals[k].Dot(p[1] - p[0]), 0.0f, 1e-4f);
            EXPECT_NEAR(normals[k].Dot(p[2] - p[0]), 0.0f, 1e-4f);
        }
        transform.Apply(surface, false);
        mesh.GetTriVertices(0, p, normals);
        const Wm4::Vector3f original[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR((p[k] - original[k]).Length(), 0.0f, 1e-5f);
            EXPECT_NEAR((normals[k] - n).Length(), 0.0f, 1e-5f);
        }
        (void)before;
    }
}

TEST(MeshTransformTest, EmptySequenceChangesNothingButClearsTheSpatialIndices)
{
    xgm::GSurface surface;
    changetest::BuildSampleSurface(surface, 2);
    Wm4::Vector3f vNearest;
    unsigned tNearest;
    // Querying both indices first proves that they hold triangles. Without that, the IsEmpty
    // checks below could pass on indices that were never filled.
    ASSERT_TRUE(surface.GetOctree().FindNearestPoint(Wm4::Vector3f(0.1f, 0.1f, 0.0f), vNearest, tNearest));
    ASSERT_TRUE(surface.GetBVTree().FindNearestPoint(Wm4::Vector3f(0.1f, 0.1f, 0.0f), vNearest, tNearest));
    const auto before = MeshBytes(*surface.GetMesh());
    xgm::MeshTransform transform;
    transform.Apply(surface, true);
    EXPECT_TRUE(MeshBytes(*surface.GetMesh()) == before);
    // GetOctree and GetBVTree hand the cleared index back as it is, so reading it through the
    // accessor does not refill it.
    EXPECT_TRUE(surface.GetOctree().IsEmpty());
    EXPECT_TRUE(surface.GetBVTree().IsEmpty());
    Wm4::Vector3f p(1, 2, 3);
    transform.TransformPoint(p, true);
    EXPECT_EQ(p, Wm4::Vector3f(1, 2, 3));
    EXPECT_EQ(transform.GetMemorySize(), 0u);
}

TEST(MeshTransformTest, FrameUnderNonUniformScaleHasUnitAxesAndUnitScale)
{
    xgm::MeshTransform transform;
    transform.Append(MakeXForm(false, Wm4::Vector3<double>(1.0, 1.0, 1.0), 0.0));
    // Set replaces the whole sequence, so the transform appended before it is gone and one entry
    // remains.
    transform.Set(MakeXForm(false, Wm4::Vector3<double>(4.0, 0.5, 2.0), 0.4));
    EXPECT_EQ(transform.GetTransforms().size(), 1u);
    EXPECT_EQ(transform.GetMemorySize(), sizeof(xgm::XForm3d));

    xgm::Frame3f frame(Wm4::Vector3f(1, 2, 3));
    // Starting from a scale of 5 makes the reset visible. The frame leaves with scale 1 and unit
    // axes, so neither its own scale nor that of the transform can be read back from it; the
    // origin moves like an ordinary point.
    frame.SetScale(Wm4::Vector3f(5, 5, 5));
    transform.TransformFrame(frame, true);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(frame.GetAxis(k).Length(), 1.0f, 1e-5f);
        EXPECT_EQ(frame.GetScale()[k], 1.0f);
    }
    Wm4::Vector3f origin(1, 2, 3);
    transform.TransformPoint(origin, true);
    EXPECT_NEAR((frame.GetOrigin() - origin).Length(), 0.0f, 1e-5f);
}

// ---- Composite changes ------------------------------------------------------------------------

// Notes every application in a shared log.
class LoggingRecord : public xgm::ISurfaceChangeRecord
{
public:
    // The log is held by reference, so it must outlive the record. The tests declare it before the
    // changes that use it.
    LoggingRecord(std::string sName, std::vector<std::string>& vLog) : m_sName(std::move(sName)), m_vLog(vLog) {}
    virtual ~LoggingRecord() = default;
    // A fixed size per record makes the sums of a composite easy to check: four logged records
    // give 20.
    uint64_t GetMemorySize() const override { return 5; }
    void Apply(xgm::GSurface&, bool bForward, bool) override { m_vLog.push_back((bForward ? "+" : "-") + m_sName); }
    void GetBounds(xgm::ChangeBounds& bounds) const override
    {
        // The caller may pass bounds still filled by an earlier query, so they are emptied before
        // growing.
        bounds.SetEmpty();
        xgm::GrowChangeBox(bounds.ChangedBox, Wm4::Vector3f(7, 7, 7));
    }

private:
    std::string m_sName;
    std::vector<std::string>& m_vLog;
};

class CountingMaterialChange : public xgm::MaterialSetChange
{
public:
    uint64_t GetMemorySize() const override { return 123; }
    void Apply(xgm::MaterialSet&, bool) override { ++m_nApplied; }
    // Counts calls in either direction. The test keeps its own pointer to the object and reads the
    // counter after the composite has run.
    int m_nApplied = 0;
};

std::shared_ptr<xgm::ISurfaceChangeRecord> Logged(const char* sName, std::vector<std::string>& vLog)
{
    return std::make_shared<LoggingRecord>(sName, vLog);
}

TEST_F(ChangeRecordsTest, SurfaceChangeUndoesInExactReverseOrderThroughNesting)
{
    std::vector<std::string> vLog;
    auto pInner = std::make_shared<xgm::SurfaceChange>();
    pInner->AddChange(Logged("B1", vLog));
    pInner->AddChange(Logged("B2", vLog));
    xgm::SurfaceChange change;
    change.AddChange(Logged("A", vLog));
    change.AddChange(pInner);
    change.AddChange(Logged("C", vLog));

    change.Apply(m_Surface, true, false);
    // Undo walks the list from last to first and hands the direction down, so the nested change
    // also runs backwards: C, then B2, B1, then A. Reversing only the outer list would give -B1
    // before -B2.
    change.Apply(m_Surface, false, false);
    const std::vector<std::string> expected = {"+A", "+B1", "+B2", "+C", "-C", "-B2", "-B1", "-A"};
    EXPECT_EQ(vLog, expected);
    // The list itself keeps its order.
    vLog.clear();
    // An undo that reversed the stored list in place would make this second forward pass start
    // with +C.
    change.Apply(m_Surface, true, false);
    EXPECT_EQ(vLog.front(), "+A");
    EXPECT_EQ(change.GetMemorySize(), 20u);
}

TEST_F(ChangeRecordsTest, SurfaceChangeBoundsAndMemoryPerEntryKind)
{
    xgm::SurfaceChange empty;
    const auto before = MeshBytes(Mesh());
    empty.Apply(m_Surface, false, true);
    EXPECT_TRUE(MeshBytes(Mesh()) == before);
    xgm::ChangeBounds bounds;
    empty.GetBounds(bounds);
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox) && xgm::IsEmptyChangeBox(bounds.ChangedBox));
    EXPECT_EQ(empty.GetMemorySize(), 0u);

    xgm::SurfaceChange moves;
    auto pMove = MoveVertex(5, Wm4::Vector3f(9, 9, 9));
    moves.AddChange(pMove);
    moves.GetBounds(bounds);
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox));
    EXPECT_TRUE(Contains(bounds.ChangedBox, Wm4::Vector3f(9, 9, 9)));

    // A material entry: no extent, its own memory size, applied even when
    // the surface has no material set.
    auto pMaterials = std::make_shared<CountingMaterialChange>();
    xgm::SurfaceChange materials;
    materials.AddChange(std::shared_ptr<xgm::MaterialSetChange>(pMaterials));
    // The bounds still hold the box around (9, 9, 9) from the previous query, so an empty result
    // also shows that GetBounds overwrites its argument instead of growing it.
    materials.GetBounds(bounds);
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox) && xgm::IsEmptyChangeBox(bounds.ChangedBox));
    EXPECT_EQ(materials.GetMemorySize(), 123u);
    materials.Apply(m_Surface, true, false);
    EXPECT_EQ(pMaterials->m_nApplied, 1);
}

TEST_F(ChangeRecordsTest, EntriesWithoutARecordAreReportedAndSkipped)
{
    std::vector<std::string> vLog;
    xgm::SurfaceChange change;
    // The list accepts a null pointer; it is noticed when the list is used. Apply and
    // GetMemorySize each report it and go on with the remaining entries.
    change.AddChange(std::shared_ptr<xgm::MeshChange>());
    change.AddChange(Logged("A", vLog));
    xgm::DebugOutputCapture capture;
    change.Apply(m_Surface, true, false);
    EXPECT_EQ(vLog.size(), 1u);
    EXPECT_NE(capture.Text().find("SurfaceChange"), std::string::npos);
    EXPECT_NE(capture.Text().find("false"), std::string::npos);
    // Clearing here makes sure that the next text check sees the report from GetMemorySize and not
    // the one left by Apply.
    capture.Clear();
    EXPECT_EQ(change.GetMemorySize(), 5u);
    EXPECT_NE(capture.Text().find("false"), std::string::npos);

    xgm::MeshChangeSet set;
    set.AddChange(std::shared_ptr<xgm::VertexChange>());
    capture.Clear();
    EXPECT_EQ(set.GetMemorySize(), 0u);
    EXPECT_NE(capture.Text().find("MeshChange"), std::string::npos);
}

TEST_F(ChangeRecordsTest, MeshChangeSetUndoesInReverseOrder)
{
    // Two moves of one vertex: only the reverse order gives back its start.
    const Wm4::Vector3f start = Mesh().GetVertexRef(5);
    auto pFirst = MoveVertex(5, Wm4::Vector3f(1, 1, 1));
    // The first move has to be applied before the second is recorded, so that the second stores
    // (1, 1, 1) as its old position.
    pFirst->Apply(Mesh(), true, nullptr);
    auto pSecond = MoveVertex(5, Wm4::Vector3f(2, 2, 2));
    pSecond->Apply(Mesh(), true, nullptr);
    auto pInner = std::make_shared<xgm::MeshChangeSet>();
    pInner->AddChange(pSecond);
    xgm::MeshChangeSet set;
    set.AddChange(pFirst);
    set.AddChange(pInner);

    // Both moves are already in the mesh, so the set starts with undo: the nested second move
    // returns to (1, 1, 1), then the first to the start. In list order the vertex would end at (1,
    // 1, 1).
    set.Apply(m_Surface, false, true, true);
    EXPECT_EQ(Mesh().GetVertexRef(5), start);
    set.Apply(m_Surface, true, true, true);
    EXPECT_EQ(Mesh().GetVertexRef(5), Wm4::Vector3f(2, 2, 2));
    // Two vertex records of 4 + 80 bytes give 168; the nested set adds nothing of its own.
    EXPECT_EQ(set.GetMemorySize(), 2u * (4 + 80));

    xgm::MeshChangeSet empty;
    xgm::ChangeBounds bounds;
    empty.GetBounds(bounds);
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox) && xgm::IsEmptyChangeBox(bounds.ChangedBox));
    EXPECT_EQ(empty.GetMemorySize(), 0u);
    EXPECT_FALSE(empty.HasSubMeshUV());
}

TEST_F(ChangeRecordsTest, MeshChangeSetCapturesUVPartsAtAnyDepth)
{
    auto pRegion = std::make_shared<xgm::MeshChange>();
    pRegion->SetRemovedTriangles(Mesh(), std::vector<unsigned>{0, 1}, nullptr);
    auto pCaptured = std::make_shared<xgm::MeshChange>();
    pCaptured->SetRemovedTriangles(Mesh(), std::vector<unsigned>{4}, nullptr);
    // This part has its UV data before the set is asked to capture, while pRegion, two sets down,
    // has none yet.
    pCaptured->CaptureUVLayer(m_Surface);
    auto pMiddle = std::make_shared<xgm::MeshChangeSet>();
    auto pDeep = std::make_shared<xgm::MeshChangeSet>();
    pDeep->AddChange(pRegion);
    pMiddle->AddChange(pDeep);
    xgm::MeshChangeSet set;
    set.AddChange(pMiddle);
    set.AddChange(pCaptured);
    EXPECT_FALSE(pDeep->HasSubMeshUV());

    xgm::DebugOutputCapture capture;
    // Must run while the triangles are still in the surface, since the UV data is read from it.
    // The call has to descend to pRegion and pass over pCaptured; the capture text is searched for
    // the flag's name to show that no report about a repeated capture came out.
    set.CaptureUVLayers(m_Surface);
    EXPECT_EQ(capture.Text().find("m_bHasSubMeshUV"), std::string::npos);
    EXPECT_TRUE(pRegion->HasSubMeshUV());
    EXPECT_TRUE(set.HasSubMeshUV());

    const changetest::Snapshot start = changetest::TakeSnapshot(m_Surface);
    set.Apply(m_Surface, true, false, true);
    // The removal reaches the UV layers as well as the mesh, so undo needs the captured UV parts
    // to get back to the snapshot.
    EXPECT_FALSE(m_Surface.GetUVLayer(1, false)->IsTriangle(0));
    set.Apply(m_Surface, false, false, true);
    EXPECT_TRUE(changetest::TakeSnapshot(m_Surface) == start);
}

}  // namespace
