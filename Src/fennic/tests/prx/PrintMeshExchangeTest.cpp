// Surfaces to the flat API's mesh records and back: the unit and axis change,
// compact numbering after deletions, and records without normals or with
// corners that name no vertex, as the back end's support meshes may be.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PrintMeshExchange.h"

namespace prx {
namespace {

// A coarse CAD export's box: ids 0-7 for the corners of [0,1]^3 shifted by
// the given origin, twelve outward triangles.
std::shared_ptr<xgm::GSurface> Box(const Wm4::Vector3f& o = Wm4::Vector3f(0, 0, 0))
{
    // Ids follow the order of appending, so the first vertex gets id 0 and the triangle table
    // below can name corners by number.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    for (unsigned i = 0; i < 8; ++i) {
        // Bit 0 of i picks x, bit 1 y and bit 2 z: i = 5 (binary 101) gives the corner (1, 0, 1)
        // plus the origin.
        m.AppendVertex(Wm4::Vector3f(o[0] + float(i & 1), o[1] + float((i >> 1) & 1), o[2] + float((i >> 2) & 1)));
    }
    // The winding carries the outward direction: for {0, 2, 1} the edges (0, 1, 0) and (1, 0, 0)
    // have the cross product (0, 0, -1), which points out of the z = 0 face. The normal check on
    // bad support records depends on it.
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        m.AppendTriangle(t[0], t[1], t[2]);
    }
    return pSurface;
}

// Lists the live vertices in id order and steps over deleted ids, so two meshes compare equal even
// if their ids have different gaps.
std::vector<std::array<float, 3>> Positions(const xgm::VFTriangleMesh& m)
{
    std::vector<std::array<float, 3>> v;
    Wm4::Vector3f p;
    for (unsigned vID = 0; vID < m.GetMaxVertexID(); ++vID) {
        if (m.IsVertex(vID)) {
            m.GetVertex(vID, p);
            v.push_back({p[0], p[1], p[2]});
        }
    }
    return v;
}

TEST(PrintMeshExchangeTest, ABoxGoesOutZUpInIdOrderAndComesBackExactly)
{
    const auto pBox = Box();
    Bwx::APIMesh record;
    // A leftover normal and a material are put in first, to tell what the export clears from what
    // it keeps.
    record.normals = {1.0f, 2.0f, 3.0f};
    record.material = "PLA";
    ToAPIMesh(pBox, record, 1.0f);
    ASSERT_EQ(record.vertices.size(), 24u);
    ASSERT_EQ(record.triangles.size(), 36u);
    EXPECT_TRUE(record.normals.empty());
    EXPECT_TRUE(record.uvs.empty());
    EXPECT_EQ(record.material, "PLA") << "the material is the caller's";
    const xgm::VFTriangleMesh& m = *pBox->GetMesh();
    Wm4::Vector3f p;
    // A scene point (x, y, z) goes out as (x, -z, y): corner 6 at (0, 1, 1) becomes (0, -1, 1).
    for (unsigned i = 0; i < 8; ++i) {
        m.GetVertex(i, p);
        EXPECT_EQ(record.vertices[3 * i], p[0]);
        EXPECT_EQ(record.vertices[3 * i + 1], -p[2]);
        EXPECT_EQ(record.vertices[3 * i + 2], p[1]);
    }
    unsigned t[3];
    for (unsigned tID = 0; tID < 12; ++tID) {
        m.GetTriangle(tID, t);
        for (unsigned j = 0; j < 3; ++j) {
            EXPECT_EQ(record.triangles[3 * tID + j], t[j]);
        }
    }
    // 24 floats make one normal for each of the 8 vertices. The return value checked below counts
    // skipped triangles.
    record.normals.assign(24, 0.0f);
    auto pBack = std::make_shared<xgm::GSurface>();
    EXPECT_EQ(FromAPIMesh(pBack, record, 1.0f, {0, 0, 0}), 0u);
    EXPECT_EQ(Positions(*pBack->GetMesh()), Positions(m));
    EXPECT_EQ(pBack->GetMesh()->GetTriangleCount(), 12u);
}

TEST(PrintMeshExchangeTest, DeletedVerticesAreNumberedCompactly)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& m = *pSurface->GetMesh();
    for (unsigned i = 0; i < 5; ++i) {
        m.AppendVertex(Wm4::Vector3f(float(i), float(i * i), 0.0f));
    }
    m.AppendTriangle(0, 1, 2);
    m.AppendTriangle(2, 3, 4);
    // Vertices 0 and 1 belonged to this triangle alone and go with it, while vertex 2 stays
    // because the second triangle still uses it.
    m.RemoveTriangle(0);
    ASSERT_FALSE(m.IsVertex(0));
    ASSERT_FALSE(m.IsVertex(1));
    Bwx::APIMesh record;
    ToAPIMesh(pSurface, record, 1.0f);
    // Ids 2, 3 and 4 become 0, 1 and 2, and the triangle's corners are renumbered to match. Vertex
    // 2 at (2, 4, 0) is written as (2, 0, 4); the negated zero compares equal to 0.
    EXPECT_EQ(record.vertices, (std::vector<double>{2, 0, 4, 3, 0, 9, 4, 0, 16}));
    EXPECT_EQ(record.triangles, (std::vector<uint64_t>{0, 1, 2}));
}

TEST(PrintMeshExchangeTest, CentimetreScenesAreSentInMillimetresAndReadBackAroundTheOffset)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    pSurface->GetMesh()->AppendVertex(Wm4::Vector3f(1, 2, 3));
    Bwx::APIMesh record;
    ToAPIMesh(pSurface, record, 10.0f);
    EXPECT_EQ(record.vertices, (std::vector<double>{10, -30, 20}));
    record.normals = {0.0f, 0.0f, 1.0f};
    auto pBack = std::make_shared<xgm::GSurface>();
    // Reading back undoes the scale and the axes first, giving (1, 2, 3), and then adds the offset
    // in scene units: (1 + 5, 2 + 0, 3 + 5) = (6, 2, 8).
    FromAPIMesh(pBack, record, 10.0f, {5, 0, 5});
    EXPECT_EQ(Positions(*pBack->GetMesh()), (std::vector<std::array<float, 3>>{{6, 2, 8}}));
    Wm4::Vector3f n;
    // The normal takes the axis change only; neither scale nor offset may touch it.
    pBack->GetMesh()->GetNormal(0, n);
    EXPECT_EQ(n, Wm4::Vector3f(0, 1, 0)) << "up in the back end is up in the scene";
}

TEST(PrintMeshExchangeTest, SupportRecordsWithoutNormalsOrWithBadCornersAreReadSafely)
{
    Bwx::APIMesh record;
    ToAPIMesh(Box(), record, 1.0f);
    // The extra corners are added after the box's own twelve triangles. Valid corners are 0 to 7,
    // so 8 is the first bad one. The high-bits corner would turn into a valid 2 if it were cut to
    // 32 bits before the range check.
    const struct
    {
        const char* pName;
        std::vector<float> normals;
        std::vector<uint64_t> extra;
        unsigned nSkipped;
    } cases[] = {
        {"no normals", {}, {}, 0},
        {"too few normals", {0.0f, 0.0f, 1.0f}, {}, 0},
        {"corner past the vertices", {}, {0, 1, 8}, 1},
        {"corner with high bits", {}, {0, 1, (uint64_t(1) << 32) | 2}, 1},
        {"repeated corner", {}, {3, 3, 5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        Bwx::APIMesh r = record;
        r.normals = c.normals;
        r.triangles.insert(r.triangles.end(), c.extra.begin(), c.extra.end());
        // The target already holds a box elsewhere, so a read that appended instead of replacing
        // would give 16 vertices.
        auto pBack = Box(Wm4::Vector3f(7, 7, 7));
        EXPECT_EQ(FromAPIMesh(pBack, r, 1.0f, {0, 0, 0}), c.nSkipped);
        const xgm::VFTriangleMesh& m = *pBack->GetMesh();
        EXPECT_EQ(m.GetVertexCount(), 8u) << "the earlier mesh is cleared";
        EXPECT_EQ(m.GetTriangleCount(), 12u);
        Wm4::Vector3f n;
        m.GetNormal(0, n);
        EXPECT_NEAR(n.Length(), 1.0f, 1e-5f) << "estimated from the triangles";
        // Vertex 0 is the box's lowest corner, so an outward normal there has a negative x.
        EXPECT_LT(n[0], 0.0f) << "the corner's normal points outwards";
    }
}

TEST(PrintMeshExchangeTest, AssembliesHoldOneRecordPerObjectAndBoundsJoinThem)
{
    auto pA = std::make_shared<fc::MeshSO>();
    pA->SetSurface(Box());
    auto pB = std::make_shared<fc::MeshSO>();
    pB->SetSurface(Box(Wm4::Vector3f(3, -2, 1)));
    Bwx::APIAssembly assembly;
    // More records than objects, so the export has to shrink the list as well as fill it.
    assembly.meshes.resize(5);
    ToAPIAssembly(std::vector<std::shared_ptr<fc::MeshSO>>{pA, pB}, assembly, 1.0f);
    ASSERT_EQ(assembly.meshes.size(), 2u);
    EXPECT_EQ(assembly.meshes[1].vertices[0], 3.0);
    const Wm4::AxisAlignedBox3f box = GetObjectsBounds({pA, pB});
    // The boxes span (0, 0, 0) to (1, 1, 1) and (3, -2, 1) to (4, -1, 2); the join takes the
    // smaller minimum and larger maximum per axis.
    EXPECT_EQ((std::array<float, 6>{box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]}),
              (std::array<float, 6>{0, -2, 0, 4, 1, 2}));
    // With no objects the box comes back inverted, minimum above maximum, which a caller can test
    // for.
    const Wm4::AxisAlignedBox3f none = GetObjectsBounds({});
    EXPECT_GT(none.Min[0], none.Max[0]);
}

}  // namespace
}  // namespace prx
