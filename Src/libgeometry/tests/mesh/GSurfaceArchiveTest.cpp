/*
 * Checks how a GSurface is written to a byte block and read back, across block versions and with
 * damaged input. The tests build a sample surface, obtain a block either from StoredBytes or by
 * writing its fields by hand, restore it into another surface and compare ids, parts or whole byte
 * vectors. A good block has to be read up to its expected end; a refused one has to leave the
 * target's bytes unchanged and the read cursor at 0. The parameterised tests run once per break
 * mode, which is process-wide state that the fixture sets and resets. A last test ties the seed
 * archives to the files of a corpus folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CorpusCheck.h"
#include "GSurfaceTestUtil.h"
#include "base/DebugAssert.h"

namespace {

using xgm::BinarySerializer;
using xgm::GSurface;

// Collects the ids in iteration order, so comparing two results checks the order as well as the
// set, including the gaps left by free slots.
std::vector<unsigned> TriangleIDs(const xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vIDs.push_back(*it);
    }
    return vIDs;
}

// Restores the bytes into a fresh surface, checking that the whole block was read.
void RestoreAll(const std::vector<unsigned char>& bytes, GSurface& surface)
{
    // A failed ASSERT here returns from this helper only; the calling test goes on with whatever
    // the surface then holds.
    BinarySerializer s;
    ASSERT_TRUE(s.SetBuffer(bytes));
    ASSERT_TRUE(surface.Restore(s)) << surface.GetRestoreError();
    EXPECT_EQ(s.GetCursor(), s.GetSize());
}

// The parts of the sample written one by one, for blocks of older versions.
struct SampleParts
{
    SampleParts() { surftest::BuildSampleSurface(sample); }

    // Writes the bare field sequence without magic or version string, so a caller can put any
    // header, or none, in front. The order mesh, polygons, UVs, normals is the order in which
    // Restore reads them.
    void WriteVersion0Fields(BinarySerializer& s) const
    {
        sample.GetMesh()->Store(s);
        sample.GetPolygons()->Store(s);
        sample.GetUVList().Store(s);
        sample.GetNormalList().Store(s);
    }
    // Version 1 extends version 0: the same fields come first, then the layers and the materials.
    // A tag map is not written, so blocks with the 01.01 header need one added after this call.
    void WriteVersion1Fields(BinarySerializer& s) const
    {
        WriteVersion0Fields(s);
        // The layer count comes first, and each layer is then preceded by its own index. The
        // damage cases below rely on this by writing indices that do not fit the count.
        s.WriteUInt(2);
        for (unsigned i = 0; i < 2; ++i) {
            s.WriteUInt(i);
            // The cast is needed because sample is const inside this method. Passing false asks
            // for an existing layer, so the sample gains none while it is being written.
            const_cast<GSurface&>(sample).GetUVLayer(i, false)->Store(s);
        }
        // The flag says that a material set follows; a block without materials has false here and
        // nothing of a set after it.
        s.WriteBool(true);
        sample.GetMaterialSet()->Store(s, nullptr);
    }

    GSurface sample;
};

class GSurfaceArchiveTest : public ::testing::TestWithParam<int>
{
protected:
    // The break mode is global, so TearDown puts it back to 0; otherwise a mode of 1 would carry
    // over into whichever test runs next in this process.
    void SetUp() override { lgSetBreakMode(GetParam()); }
    void TearDown() override { lgSetBreakMode(0); }
};

TEST_P(GSurfaceArchiveTest, RoundTripKeepsIdsAndEveryPart)
{
    SampleParts parts;
    const std::vector<unsigned char> bytes = surftest::StoredBytes(parts.sample);
    GSurface restored;
    RestoreAll(bytes, restored);

    // Storing the restored surface again and comparing bytes covers every stored field at once.
    // The checks after it look at single parts, so that a failure shows which one differs, and at
    // links that the bytes do not show.
    EXPECT_EQ(surftest::StoredBytes(restored), bytes);
    EXPECT_EQ(TriangleIDs(*restored.GetMesh()), TriangleIDs(*parts.sample.GetMesh()));
    // The free slots 2 and 5 are free again.
    EXPECT_FALSE(restored.GetMesh()->IsTriangle(2));
    EXPECT_FALSE(restored.GetMesh()->IsTriangle(5));
    ASSERT_EQ(restored.GetUVLayerCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        // A layer has to be bound to the mesh of the surface that holds it. Equal bytes would not
        // reveal a layer still pointing at some other mesh.
        EXPECT_EQ(restored.GetUVLayer(i, false)->GetBaseMesh(), restored.GetMesh());
        EXPECT_TRUE(restored.GetUVLayer(i, false)->CheckConsistency());
    }
    ASSERT_NE(restored.GetMaterialSet(), nullptr);
    EXPECT_EQ(restored.GetMaterialSet()->GetMaterialCount(), 2u);
    EXPECT_EQ(restored.GetMaterialSet()->GetActiveMaterial()->GetName(), "Steel");
    EXPECT_EQ(restored.GetMaterialSet()->FindMaterial("Wood")->GetTexturePath(), "wood.png");
    EXPECT_EQ(restored.GetTagMap().GetTags(2), (std::set<uint32_t>{7, 9}));
    EXPECT_EQ(restored.GetPolygons()->GetPolygonUVs(1), (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_EQ(restored.GetUVList()[3], parts.sample.GetUVList()[3]);
    EXPECT_EQ(restored.GetNormalList()[1], parts.sample.GetNormalList()[1]);

    // The spatial indices work on the restored mesh.
    Wm4::Vector3f vNearest;
    // Starts invalid so that the IsTriangle check depends on an id delivered by the query, not on
    // a leftover valid one.
    unsigned tID = xgm::IMesh::InvalidID;
    EXPECT_TRUE(restored.GetOctree().FindNearestPoint(Wm4::Vector3f(2.8f, 0.2f, 1.0f), vNearest, tID));
    EXPECT_TRUE(restored.GetMesh()->IsTriangle(tID));
}

// Two faces of an OBJ file (or of a stamp) may name the same three texture
// corners: their UV layer holds two triangles on one three UV vertices, and
// the saved surface reads back with both.
TEST_P(GSurfaceArchiveTest, AUVLayerWhoseFacesShareTheirTextureCornersRoundTrips)
{
    SampleParts parts;
    // A reference into the sample, so the edits below change what StoredBytes writes.
    xgm::UVLayerMesh& layer = *parts.sample.GetUVLayer(0, false);
    const std::vector<unsigned> vIDs = TriangleIDs(layer);
    ASSERT_GE(vIDs.size(), 2u);
    const unsigned tFirst = vIDs[0], tTwin = vIDs[1];
    const unsigned* t = layer.GetTriangle(tFirst);
    // The corners are copied out before the layer is edited, because t points into the layer's own
    // storage and the following removal and insertion may change what it refers to.
    const unsigned a = t[0], b = t[1], c = t[2];
    // The id has to be free before it can be inserted again. Reusing tTwin keeps the layer's set
    // of triangle ids as it was, so it still matches the base mesh.
    layer.RemoveTriangle(tTwin);
    // The twin gets the same three vertices in the same order as tFirst, which makes it an exact
    // duplicate under a second id.
    ASSERT_TRUE(layer.InsertTriangleAllowingTwins(tTwin, a, b, c));

    const std::vector<unsigned char> bytes = surftest::StoredBytes(parts.sample);
    ASSERT_FALSE(bytes.empty());
    GSurface restored;
    RestoreAll(bytes, restored);
    ASSERT_EQ(restored.GetUVLayerCount(), 2u);
    const xgm::UVLayerMesh& back = *restored.GetUVLayer(0, false);
    ASSERT_TRUE(back.IsTriangle(tTwin));
    const unsigned* u = back.GetTriangle(tTwin);
    // The corner order matters too: a restore that rotated or flipped the twin would fail here.
    EXPECT_EQ((std::vector<unsigned>{u[0], u[1], u[2]}), (std::vector<unsigned>{a, b, c}));
    EXPECT_EQ(TriangleIDs(back), TriangleIDs(layer));
    EXPECT_EQ(surftest::StoredBytes(restored), bytes);
}

TEST_P(GSurfaceArchiveTest, EmptySurfaceWritesZeroCountsAndAnEmptyTagMap)
{
    GSurface empty;
    const std::vector<unsigned char> bytes = surftest::StoredBytes(empty);
    // magic 9 + version 16 + empty mesh 39 + empty polygon table 25 + UV count
    // + normal count + layer count + material byte + tag count.
    ASSERT_EQ(bytes.size(), 9u + 16u + 39u + 25u + 4u + 4u + 4u + 1u + 4u);
    // A string is stored as a little-endian 32-bit length that counts the closing zero, then the
    // characters and that zero. "FCGS" gives length 5 and 4 + 5 = 9 bytes; the 11 characters of
    // the version string give length 12 and 4 + 12 = 16 bytes. Only the length of the version is
    // compared here, not its text.
    const unsigned char header[] = {5, 0, 0, 0, 'F', 'C', 'G', 'S', 0, 12, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), header, sizeof(header)));
    // The last 17 bytes are the three counts, the material byte and the tag count: 4 + 4 + 4 + 1 +
    // 4. On an empty surface they are all zero.
    const std::vector<unsigned char> tail(bytes.end() - 17, bytes.end());
    EXPECT_EQ(tail, (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    GSurface restored;
    RestoreAll(bytes, restored);
}

TEST_P(GSurfaceArchiveTest, SurfaceWithoutPolygonTableSavesAndLoads)
{
    xgm::VFTriangleMesh mesh;
    surftest::BuildSampleMesh(mesh);
    // The surface wraps a mesh it does not own and has no polygon table. The restored one
    // nevertheless gets a table, an empty one, as the last two checks require.
    GSurface wrapping(&mesh, nullptr, false);
    GSurface restored;
    RestoreAll(surftest::StoredBytes(wrapping), restored);
    EXPECT_EQ(TriangleIDs(*restored.GetMesh()), TriangleIDs(mesh));
    ASSERT_NE(restored.GetPolygons(), nullptr);
    EXPECT_EQ(restored.GetPolygons()->GetPolygonCount(), 0u);
}

TEST_P(GSurfaceArchiveTest, Version0BlockRestoresMeshPolygonsAndListsOnly)
{
    SampleParts parts;
    BinarySerializer s;
    // The block starts directly with the mesh, so Restore has to recognise version 0 by the
    // absence of the magic string and still read from the very first byte.
    parts.WriteVersion0Fields(s);
    GSurface restored;
    RestoreAll(s.GetBuffer(), restored);
    EXPECT_EQ(TriangleIDs(*restored.GetMesh()), TriangleIDs(*parts.sample.GetMesh()));
    EXPECT_EQ(restored.GetPolygons()->GetPolygonCount(), parts.sample.GetPolygons()->GetPolygonCount());
    EXPECT_EQ(restored.GetUVList().size(), 4u);
    EXPECT_EQ(restored.GetNormalList().size(), 2u);
    EXPECT_EQ(restored.GetUVLayerCount(), 0u);
    EXPECT_EQ(restored.GetMaterialSet(), nullptr);
    EXPECT_TRUE(restored.GetTagMap().GetIndices(7).empty());
}

TEST_P(GSurfaceArchiveTest, UnknownVersionReadsVersion0FieldsAndLeavesTheRest)
{
    SampleParts parts;
    BinarySerializer s;
    s.WriteString("FCGS");
    s.WriteString("GSurf 09.99");
    parts.WriteVersion0Fields(s);
    // Taken before the extra number is written, so it marks the end of the version 0 fields.
    // RestoreAll cannot be used here, since it demands that the cursor reaches the end of the
    // block.
    const uint32_t nEnd = s.GetSize();
    s.WriteUInt(2);  // would be a layer count in a known version
    GSurface restored;
    ASSERT_TRUE(restored.Restore(s));
    EXPECT_EQ(s.GetCursor(), nEnd);
    EXPECT_EQ(restored.GetUVLayerCount(), 0u);
}

TEST_P(GSurfaceArchiveTest, Version1BlockRestoresLayersAndMaterialsWithoutTags)
{
    SampleParts parts;
    BinarySerializer s;
    s.WriteString("FCGS");
    // This version ends with the material set. The whole-block check in RestoreAll therefore also
    // shows that no tag count is expected after it.
    s.WriteString("GSurf 01.00");
    parts.WriteVersion1Fields(s);
    GSurface restored;
    RestoreAll(s.GetBuffer(), restored);
    EXPECT_EQ(restored.GetUVLayerCount(), 2u);
    ASSERT_NE(restored.GetMaterialSet(), nullptr);
    EXPECT_EQ(restored.GetMaterialSet()->GetMaterialCount(), 2u);
    EXPECT_TRUE(restored.GetTagMap().GetIndices(7).empty());
}

// Every prefix of a stored surface is refused, in both break modes, and the
// surface it was read into is exactly as before and still usable.
TEST_P(GSurfaceArchiveTest, TruncatedBlocksFailCleanly)
{
    SampleParts parts;
    const std::vector<unsigned char> bytes = surftest::StoredBytes(parts.sample);
    GSurface target;
    // The target gets a vertex and a tag of its own, so that a failed restore which cleared or
    // partly replaced it would change the bytes in before.
    target.GetMesh()->AppendVertex(Wm4::Vector3f(1, 2, 3));
    target.GetTagMap().AddTag(3, 4);
    const std::vector<unsigned char> before = surftest::StoredBytes(target);
    // Runs from the empty buffer to the block short of its last byte; the full length is left out
    // because it has to succeed. The same target serves for all prefixes, so even a small change
    // left by one of them shows up at once.
    for (size_t n = 0; n < bytes.size(); ++n) {
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(bytes.data(), n));
        ASSERT_FALSE(target.Restore(s)) << "prefix " << n;
        EXPECT_FALSE(target.GetRestoreError().empty());
        // A refused block puts the cursor back to where reading started, so a caller can still
        // examine the same data.
        EXPECT_EQ(s.GetCursor(), 0u) << "prefix " << n;
        ASSERT_EQ(surftest::StoredBytes(target), before) << "prefix " << n;
    }
    // Still usable: edits and a full restore work.
    const unsigned v = target.GetMesh()->AppendVertex(Wm4::Vector3f(0, 0, 0));
    EXPECT_TRUE(target.GetMesh()->IsVertex(v));
    RestoreAll(bytes, target);
    EXPECT_EQ(target.GetTagMap().GetIndices(3), (std::set<uint32_t>{4}));  // tags are added
}

// Damaged fields after a valid header; each is refused with the surface unchanged.
struct DamageCase
{
    // Appended to failure messages, since all cases run inside one test.
    const char* pName;
    std::function<void(const SampleParts&, BinarySerializer&)> write;
};

std::vector<DamageCase> DamageCases()
{
    // The writers below capture this lambda by value. They are returned inside std::function
    // objects and run after DamageCases has ended, when a captured reference would dangle.
    auto header = [](BinarySerializer& s, const char* pVersion) {
        s.WriteString("FCGS");
        s.WriteString(pVersion);
    };
    return {
        {"HugeUVCount",
         [=](const SampleParts& p, BinarySerializer& s) {
             // The count announces 2,147,483,647 UV entries, at 8 bytes each about 16 GiB, while
             // the block ends right after it.
             header(s, "GSurf 01.01");
             p.sample.GetMesh()->Store(s);
             p.sample.GetPolygons()->Store(s);
             s.WriteUInt(0x7FFFFFFF);
         }},
        {"PolygonUVBeyondList",
         [=](const SampleParts& p, BinarySerializer& s) {
             // With a single UV in the list only index 0 exists, so the polygon's references 1, 2
             // and 3 point past its end.
             header(s, "GSurf 01.01");
             p.sample.GetMesh()->Store(s);
             p.sample.GetPolygons()->Store(s);
             s.WriteUInt(1);  // the first polygon names UV entries 0 to 3
             s.WriteVector2f(Wm4::Vector2f(0, 0));
             s.WriteUInt(0);
         }},
        {"LayerIndexOutOfRange",
         [=](const SampleParts& p, BinarySerializer& s) {
             header(s, "GSurf 01.00");
             p.WriteVersion0Fields(s);
             s.WriteUInt(1);
             // With a layer count of 1 the only valid index is 0, so index 1 is already out of
             // range.
             s.WriteUInt(1);
             const_cast<GSurface&>(p.sample).GetUVLayer(0, false)->Store(s);
             s.WriteBool(false);
         }},
        {"LayerIndexRepeated",
         [=](const SampleParts& p, BinarySerializer& s) {
             header(s, "GSurf 01.00");
             p.WriteVersion0Fields(s);
             // Two layers are announced but both carry index 0, so slot 0 would be filled twice
             // and slot 1 not at all.
             s.WriteUInt(2);
             for (int i = 0; i < 2; ++i) {
                 s.WriteUInt(0);
                 const_cast<GSurface&>(p.sample).GetUVLayer(0, false)->Store(s);
             }
             s.WriteBool(false);
         }},
        {"LayerTriangleNotInMesh",
         [=](const SampleParts& p, BinarySerializer& s) {
             header(s, "GSurf 01.00");
             p.WriteVersion0Fields(s);
             s.WriteUInt(1);
             s.WriteUInt(0);
             xgm::UVLayerMesh layer;
             const unsigned a = layer.AppendVertex(Wm4::Vector3f(0, 0, 0));
             const unsigned b = layer.AppendVertex(Wm4::Vector3f(1, 0, 0));
             const unsigned c = layer.AppendVertex(Wm4::Vector3f(0, 1, 0));
             // The layer is well formed in itself; it is wrong only in relation to the surface's
             // mesh, which has no triangle with this id.
             layer.InsertTriangle(5, a, b, c);  // a free slot of the mesh
             layer.Store(s);
             s.WriteBool(false);
         }},
        {"MaterialSetTruncated",
         [=](const SampleParts& p, BinarySerializer& s) {
             header(s, "GSurf 01.00");
             p.WriteVersion0Fields(s);
             s.WriteUInt(0);
             s.WriteBool(true);
             // The set opens with its own version string, but the block ends a few numbers later.
             s.WriteString("MaterialSet 02.00");
             s.WriteUInt(1);
             s.WriteUInt(4096);
             s.WriteInt(3);
         }},
        {"TagMapDamaged",
         [=](const SampleParts& p, BinarySerializer& s) {
             header(s, "GSurf 01.01");
             p.WriteVersion1Fields(s);
             // The tag count promises 5 entries, and a single number is all that follows.
             s.WriteUInt(5);
             s.WriteUInt(1);
         }},
    };
}

TEST_P(GSurfaceArchiveTest, DamagedFieldsAreRefused)
{
    SampleParts parts;
    // Each case gets a new serializer and a new target, so one failure cannot influence the next.
    // The tag gives the target some content that a careless restore could lose.
    for (const DamageCase& c : DamageCases()) {
        BinarySerializer s;
        c.write(parts, s);
        GSurface target;
        target.GetTagMap().AddTag(1, 1);
        const std::vector<unsigned char> before = surftest::StoredBytes(target);
        EXPECT_FALSE(target.Restore(s)) << c.pName;
        EXPECT_EQ(s.GetCursor(), 0u) << c.pName;
        EXPECT_EQ(surftest::StoredBytes(target), before) << c.pName;
    }
}

// Runs every TEST_P above once with break mode 0 and once with 1, so a refusal has to work the
// same way in both.
INSTANTIATE_TEST_SUITE_P(GSurfaceArchiveBreakModes, GSurfaceArchiveTest, ::testing::Values(0, 1));

// With FENNIC_WRITE_SURFACE_CORPUS=1 the seeds are (re)written into the fuzz
// target's corpus folder.
TEST(GSurfaceArchiveCorpusTest, SeedCorpusMatchesTheGenerator)
{
#ifdef SURFACE_CORPUS_DIR
    const std::string dir = SURFACE_CORPUS_DIR;
#else
    // Without a configured folder the name stays empty and the test is skipped, not failed.
    const std::string dir;
#endif
    if (dir.empty()) {
        GTEST_SKIP() << "no corpus folder configured";
    }
    for (const auto& seed : surftest::SeedArchives()) {
        ASSERT_LT(seed.second.size(), 4096u) << seed.first;
        GSurface check;
        // Each seed is read back in full before its file is looked at, which ties the corpus to
        // blocks that Restore accepts.
        RestoreAll(seed.second, check);
        ASSERT_TRUE(testsupport::SeedFileMatches(dir, "FENNIC_WRITE_SURFACE_CORPUS", seed));
    }
}

}  // namespace
