// Packed mesh arrays: id-preserving and dense packing, validity bits, and the
// values that must survive a pack, in both precisions.

#include <gtest/gtest.h>

#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/PackedMeshArrays.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using xgm::IMesh;
using xgm::VFTriangleMesh;

// Typed fixture: each test below runs once with Real as float and once as double. The source mesh
// stores floats either way, so the double run checks that values are widened on packing and not
// recomputed.
template <class Real>
class PackedMeshArraysTest : public ::testing::Test
{
protected:
    // A 3 x 2 grid with coloured vertices and grouped triangles, then
    // triangle 3 and corner vertex 3 (with its only triangle, 4) removed, so
    // both tables have free ids in the middle.
    void SetUp() override
    {
        meshtest::AddGrid(m_mesh, 3, 2);
        for (auto it = m_mesh.VerticesBegin(); it != m_mesh.VerticesEnd(); ++it) {
            const float f = static_cast<float>(*it);
            // The channels are sums of binary fractions and so exact in float. The first two
            // differ for every vertex: vertex 11 gets (0.6875, 0.3125, 0.25, 0.84375), so a colour
            // packed at the wrong entry shows up.
            m_mesh.SetVertexColor(*it, Wm4::Vector4f(f / 16, 1 - f / 16, 0.25f, 0.5f + f / 32));
            const Wm4::Vector3f vNormal(0.6f, 0.0f, 0.8f);
            // Scaling by 0.1f moves the grid off whole numbers. Most of the products are not exact
            // in binary, so a double pack that did its own arithmetic instead of converting the
            // stored float would differ.
            m_mesh.SetVertex(*it, m_mesh.GetVertexRef(*it) * 0.1f, &vNormal);
        }
        for (auto it = m_mesh.TrianglesBegin(); it != m_mesh.TrianglesEnd(); ++it) {
            m_mesh.SetTriangleGroup(*it, 10 + *it);
            // Triangles 0, 3, 6 and 9 get a secondary group. The others keep whatever the mesh
            // reports for an unset one, and ExpectPacked compares that too.
            if (*it % 3 == 0) {
                m_mesh.SetTriangleSecondaryGroup(*it, 100 + *it);
            }
        }
        m_mesh.RemoveTriangle(3);
        m_mesh.RemoveVertex(3);
        // The tests use the sizes 12, 11 and 10 as literals, so these checks guard them. A fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_FALSE(m_mesh.IsTriangle(4));
        ASSERT_EQ(12u, m_mesh.GetMaxTriangleID());
        ASSERT_EQ(10u, m_mesh.GetTriangleCount());
        ASSERT_EQ(12u, m_mesh.GetMaxVertexID());
        ASSERT_EQ(11u, m_mesh.GetVertexCount());
    }

    // Every live element of the mesh at its entry (vertex v at vertexEntry[v],
    // triangle t at triangleEntry[t]) with all its values.
    void ExpectPacked(const xgm::PackedMeshArrays<Real>& packed, const std::vector<unsigned>& vVertexEntry,
                      const std::vector<unsigned>& vTriangleEntry)
    {
        for (auto it = m_mesh.VerticesBegin(); it != m_mesh.VerticesEnd(); ++it) {
            const unsigned i = vVertexEntry[*it];
            // A fatal failure here leaves this helper but not the calling test, so the lines after
            // the call still run.
            ASSERT_TRUE(packed.IsVertex(i));
            Wm4::Vector3<Real> p, n;
            packed.GetVertex(i, p, &n);
            Wm4::Vector3f mp, mn;
            m_mesh.GetVertex(*it, mp, &mn);
            Wm4::Vector4f mc;
            m_mesh.GetVertexColor(*it, mc);
            for (int k = 0; k < 3; ++k) {
                // Exact comparison is right in both precisions, because every float converts to
                // double without loss.
                EXPECT_EQ(Real(mp[k]), p[k]);
                EXPECT_EQ(Real(mn[k]), n[k]);
            }
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(Real(mc[k]), packed.GetVertexColor(i)[k]);
            }
        }
        for (auto it = m_mesh.TrianglesBegin(); it != m_mesh.TrianglesEnd(); ++it) {
            const unsigned i = vTriangleEntry[*it];
            ASSERT_TRUE(packed.IsTriangle(i));
            const auto& t = packed.GetTriangle(i);
            const unsigned* c = m_mesh.GetTriangle(*it);
            for (int k = 0; k < 3; ++k) {
                // Corners are compared through the vertex table, since a packed corner is an entry
                // and not a mesh id. With dense vertices, mesh vertex 7 has to appear as 6 because
                // id 3 is free.
                EXPECT_EQ(vVertexEntry[c[k]], t.nVertices[k]);
            }
            EXPECT_EQ(m_mesh.GetTriangleGroup(*it), packed.GetTriangleGroup(i));
            EXPECT_EQ(m_mesh.GetTriangleSecondaryGroup(*it), packed.GetTriangleGroup2(i));
        }
    }

    // Identity for the id-preserving form; ascending rank of the live ids for the dense one.
    static std::vector<unsigned> Entries(unsigned nBound, bool bCompact, bool (VFTriangleMesh::*pIsLive)(unsigned) const,
                                         const VFTriangleMesh& mesh)
    {
        // Free ids keep InvalidID. Dense vertices give 0, 1, 2, InvalidID, 3 up to 10, so vertex
        // 11 maps to 10. Dense triangles skip ids 3 and 4, so triangle 5 maps to 3.
        std::vector<unsigned> v(nBound, IMesh::InvalidID);
        unsigned nNext = 0;
        for (unsigned id = 0; id < nBound; ++id) {
            if ((mesh.*pIsLive)(id)) {
                v[id] = bCompact ? nNext++ : id;
            }
        }
        return v;
    }

    VFTriangleMesh m_mesh;
};

using RealTypes = ::testing::Types<float, double>;
// The fixture is a dependent base inside each typed test, which is why its members are reached
// through this->.
TYPED_TEST_SUITE(PackedMeshArraysTest, RealTypes);

TYPED_TEST(PackedMeshArraysTest, EmptyMeshGivesEmptyArrays)
{
    VFTriangleMesh empty;
    for (bool bCompact : {false, true}) {
        xgm::PackedMeshArrays<TypeParam> packed;
        packed.Set(this->m_mesh, bCompact, bCompact);  // something first, then emptied
        packed.Set(empty, bCompact, bCompact);
        EXPECT_TRUE(packed.vVertices.empty());
        EXPECT_TRUE(packed.vNormals.empty());
        EXPECT_TRUE(packed.vColors.empty());
        EXPECT_TRUE(packed.vTriangles.empty());
        EXPECT_EQ(0u, packed.vVertexValid.size());
        EXPECT_EQ(0u, packed.vTriangleValid.size());
        // The size must drop to 0 even after the filled Set before it, so storage a vector may
        // still hold does not count.
        EXPECT_EQ(0u, packed.GetMemorySize());
    }
}

TYPED_TEST(PackedMeshArraysTest, IdPreservingFormKeepsFreeIdsWithClearBits)
{
    xgm::PackedMeshArrays<TypeParam> packed;
    // The first flag makes the vertices dense and the second the triangles, as the mixed test
    // shows with 11 and 12 entries for (true, false).
    packed.Set(this->m_mesh, false, false);
    ASSERT_EQ(12u, packed.GetVertexCount());
    ASSERT_EQ(12u, packed.GetTriangleCount());
    EXPECT_EQ(12u, packed.vNormals.size());
    EXPECT_EQ(12u, packed.vColors.size());
    EXPECT_EQ(12u, packed.vVertexValid.size());
    EXPECT_EQ(12u, packed.vTriangleValid.size());
    for (unsigned id = 0; id < 12; ++id) {
        EXPECT_EQ(this->m_mesh.IsVertex(id), packed.IsVertex(id)) << "vertex " << id;
        EXPECT_EQ(this->m_mesh.IsTriangle(id), packed.IsTriangle(id)) << "triangle " << id;
    }
    // Entry 12 is one past the end, and the query has to answer false for it.
    EXPECT_FALSE(packed.IsVertex(12));
    this->ExpectPacked(packed, this->Entries(12, false, &VFTriangleMesh::IsVertex, this->m_mesh),
                       this->Entries(12, false, &VFTriangleMesh::IsTriangle, this->m_mesh));
    const size_t nReal = sizeof(TypeParam);
    // Ten reals per vertex entry and 20 bytes per triangle entry, free entries included: 480 + 240
    // = 720 bytes for float and 960 + 240 = 1200 for double. The validity bits are not part of the
    // sum.
    EXPECT_EQ(12 * (3 + 3 + 4) * nReal + 12 * 20, packed.GetMemorySize());
}

TYPED_TEST(PackedMeshArraysTest, DenseFormRenumbersVerticesAndTriangles)
{
    xgm::PackedMeshArrays<TypeParam> packed;
    packed.Set(this->m_mesh, true, true);
    ASSERT_EQ(11u, packed.GetVertexCount());
    ASSERT_EQ(10u, packed.GetTriangleCount());
    EXPECT_EQ(11u, packed.vVertexValid.CountSet());
    EXPECT_EQ(10u, packed.vTriangleValid.CountSet());
    EXPECT_EQ(11u, packed.vVertexValid.size());
    this->ExpectPacked(packed, this->Entries(12, true, &VFTriangleMesh::IsVertex, this->m_mesh),
                       this->Entries(12, true, &VFTriangleMesh::IsTriangle, this->m_mesh));
}

TYPED_TEST(PackedMeshArraysTest, MixedSettingsKeepCornersIndexingTheVertexArrays)
{
    const auto vVertexIDs = this->Entries(12, false, &VFTriangleMesh::IsVertex, this->m_mesh);
    const auto vVertexDense = this->Entries(12, true, &VFTriangleMesh::IsVertex, this->m_mesh);
    const auto vTriangleIDs = this->Entries(12, false, &VFTriangleMesh::IsTriangle, this->m_mesh);
    const auto vTriangleDense = this->Entries(12, true, &VFTriangleMesh::IsTriangle, this->m_mesh);

    xgm::PackedMeshArrays<TypeParam> packed;
    // Triangle 5 stays at entry 5 here, yet its corner 7 must read 6: corners follow the vertex
    // setting, whatever the triangle setting is.
    packed.Set(this->m_mesh, true, false);
    EXPECT_EQ(11u, packed.GetVertexCount());
    EXPECT_EQ(12u, packed.GetTriangleCount());
    this->ExpectPacked(packed, vVertexDense, vTriangleIDs);

    packed.Set(this->m_mesh, false, true);
    EXPECT_EQ(12u, packed.GetVertexCount());
    EXPECT_EQ(10u, packed.GetTriangleCount());
    this->ExpectPacked(packed, vVertexIDs, vTriangleDense);
}

TYPED_TEST(PackedMeshArraysTest, SetAgainRewritesBitsForTheNewMesh)
{
    xgm::PackedMeshArrays<TypeParam> packed;
    packed.Set(this->m_mesh, true, true);
    // The same arrays over a smaller mesh whose only live ids are high.
    VFTriangleMesh other;
    meshtest::AddGrid(other, 1, 1);
    // Vertex 1 belongs to no other triangle and goes with triangle 0, which leaves vertices 0, 2
    // and 3 and triangle 1.
    other.RemoveTriangle(0);
    packed.Set(other, false, false);
    EXPECT_EQ(4u, packed.GetVertexCount());
    EXPECT_EQ(2u, packed.GetTriangleCount());
    // The first Set marked entry 1 as valid, so a bit left over from it would show here and at
    // triangle 0 below.
    EXPECT_FALSE(packed.IsVertex(1));
    EXPECT_TRUE(packed.IsVertex(0) && packed.IsVertex(2) && packed.IsVertex(3));
    EXPECT_FALSE(packed.IsTriangle(0));
    EXPECT_TRUE(packed.IsTriangle(1));
    EXPECT_EQ(1u, packed.vTriangleValid.CountSet());
}

}  // namespace
