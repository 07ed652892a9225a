// The vertex change tracker: writes go through to the mesh, each touched
// vertex keeps its values before the first write and after the last, and the
// resulting change undoes and redoes the whole edit.

#include <gtest/gtest.h>

#include <vector>

#include "mesh/changes/VertexChange.h"
#include "mesh/changes/VertexChangeTracker.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using xgm::VertexChangeTracker;
using Wm4::Vector3f;
using Wm4::Vector4f;

// Holds the three attributes the tracker records. Comparison is exact, since the tests expect
// stored values to come back as copies and not as results of arithmetic.
struct VertexValues
{
    Vector3f vPosition;
    Vector3f vNormal;
    Vector4f vColor;
    bool operator==(const VertexValues& o) const
    {
        return vPosition == o.vPosition && vNormal == o.vNormal && vColor == o.vColor;
    }
};

VertexValues Read(const xgm::VFTriangleMesh& mesh, unsigned vID)
{
    VertexValues v;
    mesh.GetVertex(vID, v.vPosition, &v.vNormal);
    mesh.GetVertexColor(vID, v.vColor);
    return v;
}

// The order is that of the mesh's vertex iteration, so two results can be compared element by
// element as long as no vertex was added or removed in between.
std::vector<VertexValues> ReadAll(const xgm::VFTriangleMesh& mesh)
{
    std::vector<VertexValues> v;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        v.push_back(Read(mesh, *it));
    }
    return v;
}

class VertexChangeTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_Mesh, 2, 2);
        for (auto it = m_Mesh.VerticesBegin(); it != m_Mesh.VerticesEnd(); ++it) {
            // The grid has nine vertices, ids 0 to 8. The red value depends on the id, about 0.4
            // for vertex 4, so a record that took its colour from another vertex would not compare
            // equal.
            m_Mesh.SetVertexColor(*it, Vector4f(0.1f * *it, 0.2f, 0.3f, 1.0f));
        }
        m_Tracker.SetMesh(&m_Mesh);
    }

    xgm::VFTriangleMesh m_Mesh;
    VertexChangeTracker m_Tracker;
};

TEST_F(VertexChangeTrackerTest, RecordsKeepTheFirstOldAndTheLastNewValues)
{
    // Read before the first write, because the tracker writes straight into the mesh and the old
    // values would be gone.
    const VertexValues original = Read(m_Mesh, 4);
    const Vector3f vNormalA(1, 0, 0);
    m_Tracker.SetVertex(4, Vector3f(1, 1, 1), &vNormalA);
    m_Tracker.SetVertexColor(4, Vector4f(1, 0, 0, 1));
    // The new position replaces (1, 1, 1) in the record, while the old position must stay the one
    // from before the first call.
    m_Tracker.SetVertex(4, Vector3f(2, 2, 2));
    m_Tracker.SetVertexNormal(4, Vector3f(0, 1, 0));

    // Every write reached the mesh.
    const VertexValues written = {Vector3f(2, 2, 2), Vector3f(0, 1, 0), Vector4f(1, 0, 0, 1)};
    EXPECT_TRUE(written == Read(m_Mesh, 4));

    ASSERT_EQ(1u, m_Tracker.GetRecords().size());
    const auto& r = m_Tracker.GetRecords().at(4);
    EXPECT_TRUE((VertexValues{r.vOldPosition, r.vOldNormal, r.vOldColor}) == original);
    EXPECT_TRUE((VertexValues{r.vNewPosition, r.vNewNormal, r.vNewColor}) == written);
}

TEST_F(VertexChangeTrackerTest, ANewRecordStartsFromTheMeshForTheAttributesNotWritten)
{
    struct Case
    {
        const char* szName;
        // Plain function pointers accept only lambdas without captures, so the tracker, the id and
        // the original values come in as parameters.
        void (*write)(VertexChangeTracker&, unsigned);
        VertexValues (*expectedNew)(const VertexValues&);
    };
    const Case kCases[] = {
        {"position only", [](VertexChangeTracker& t, unsigned v) { t.SetVertex(v, Vector3f(5, 6, 7)); },
         [](const VertexValues& o) { return VertexValues{Vector3f(5, 6, 7), o.vNormal, o.vColor}; }},
        {"normal only", [](VertexChangeTracker& t, unsigned v) { t.SetVertexNormal(v, Vector3f(0, 0, -1)); },
         [](const VertexValues& o) { return VertexValues{o.vPosition, Vector3f(0, 0, -1), o.vColor}; }},
        {"colour only", [](VertexChangeTracker& t, unsigned v) { t.SetVertexColor(v, Vector4f(0, 0, 0, 0)); },
         [](const VertexValues& o) { return VertexValues{o.vPosition, o.vNormal, Vector4f(0, 0, 0, 0)}; }},
        {"the value the vertex already had",
         [](VertexChangeTracker& t, unsigned v) { t.SetVertex(v, t.GetMesh()->GetVertexRef(v)); },
         [](const VertexValues& o) { return o; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szName);
        // Drops the records but leaves the mesh as the previous case wrote it: the second case
        // starts at position (5, 6, 7), which is why the original is read again in each pass. The
        // last case calls GetMesh afterwards, so the tracker must still be bound.
        m_Tracker.Reset();
        const VertexValues original = Read(m_Mesh, 2);
        c.write(m_Tracker, 2);
        // Holds for the last case too: writing an unchanged value still creates a record.
        ASSERT_EQ(1u, m_Tracker.GetRecords().size());
        const auto& r = m_Tracker.GetRecords().at(2);
        EXPECT_TRUE((VertexValues{r.vOldPosition, r.vOldNormal, r.vOldColor}) == original);
        EXPECT_TRUE((VertexValues{r.vNewPosition, r.vNewNormal, r.vNewColor}) == c.expectedNew(original));
        EXPECT_TRUE(Read(m_Mesh, 2) == c.expectedNew(original));
    }
}

TEST_F(VertexChangeTrackerTest, TheChangeUndoesAndRedoesTheEdit)
{
    const std::vector<VertexValues> before = ReadAll(m_Mesh);
    m_Tracker.SetVertex(7, Vector3f(0.5f, 0.5f, 1.0f));
    m_Tracker.SetVertexColor(1, Vector4f(0, 1, 0, 1));
    m_Tracker.SetVertex(7, Vector3f(0.5f, 0.5f, 2.0f));
    const Vector3f vNormal(0, 1, 0);
    m_Tracker.SetVertex(3, Vector3f(-1, 0, 0), &vNormal);
    const std::vector<VertexValues> after = ReadAll(m_Mesh);

    xgm::VertexChange change;
    m_Tracker.GetChange(change);
    // The writes came in the order 7, 1, 7, 3; the ids are expected once each and ascending.
    EXPECT_EQ((std::vector<unsigned>{1, 3, 7}), change.GetVertexIDs());
    // False puts back the old values and true the new ones. Vertex 7 returns to its position
    // before the first of its two writes, not to the intermediate height 1.
    change.Apply(m_Mesh, false, nullptr);
    EXPECT_TRUE(before == ReadAll(m_Mesh));
    change.Apply(m_Mesh, true, nullptr);
    EXPECT_TRUE(after == ReadAll(m_Mesh));

    // The records stay: a second change holds the same entries.
    xgm::VertexChange second;
    m_Tracker.GetChange(second);
    EXPECT_EQ(change.GetVertexIDs(), second.GetVertexIDs());
}

TEST_F(VertexChangeTrackerTest, NoRecordsAddNothingAndANewMeshDropsThem)
{
    xgm::VertexChange change;
    m_Tracker.GetChange(change);
    EXPECT_EQ(0u, change.GetVertexCount());

    m_Tracker.SetVertexColor(0, Vector4f(1, 1, 0, 1));
    xgm::VFTriangleMesh other;
    meshtest::AddGrid(other, 1, 1);
    // Vertex 0 exists in both meshes, so a record kept from the first would be taken for one of
    // the second.
    m_Tracker.SetMesh(&other);
    EXPECT_TRUE(m_Tracker.GetRecords().empty());
    m_Tracker.SetVertex(0, Vector3f(4, 4, 4));
    EXPECT_EQ(Vector3f(4, 4, 4), other.GetVertexRef(0));
    EXPECT_NE(Vector3f(4, 4, 4), m_Mesh.GetVertexRef(0));
}

}  // namespace
