/*
 * Checks how a material set hands out ids, refuses clashes, clones itself and goes through a
 * binary stream. The plain tests work on sets in memory, while the parameterised ones run under
 * two break modes and feed Restore current, older, damaged and clashing blocks. Many comparisons
 * go through StoredBytes, which turns a set into its stored form so that two sets, or one set
 * before and after a call, can be compared as a whole.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/MaterialSet.h"

namespace {

using xgm::BinarySerializer;
using xgm::Material;
using xgm::MaterialSet;

// Equality by stored form: a difference in anything Store does not write goes unnoticed, so such
// properties need their own checks.
std::vector<unsigned char> StoredBytes(const MaterialSet& set)
{
    BinarySerializer s;
    EXPECT_TRUE(set.Store(s, nullptr));
    return s.GetBuffer();
}

TEST(MaterialSetTest, NewMaterialsAndSetsHaveTheirDefaults)
{
    Material material;
    EXPECT_EQ(material.GetID(), -1);
    EXPECT_EQ(material.m_vColor1, Wm4::Vector4f(1, 1, 1, 1));
    EXPECT_EQ(material.m_vColor3, Wm4::Vector4f(0, 0, 0, 1));
    EXPECT_EQ(material.m_fValue1, 0.5f);
    MaterialSet set;
    EXPECT_EQ(set.GetNextID(), 0u);
    EXPECT_EQ(set.GetDefaultTextureSize(), 4096u);
    EXPECT_FALSE(set.HasDiffuseMaps());
}

TEST(MaterialSetTest, CreateMaterialRefusesATakenName)
{
    MaterialSet set;
    ASSERT_NE(set.CreateMaterial("a"), nullptr);
    EXPECT_EQ(set.CreateMaterial("a"), nullptr);
    // The refused call used up no id: the next one is still 1, which "b" then receives.
    EXPECT_EQ(set.GetNextID(), 1u);
    EXPECT_EQ(set.FindOrCreateMaterial("a"), set.GetMaterial(0));
    EXPECT_EQ(set.FindOrCreateMaterial("b")->GetID(), 1);
}

TEST(MaterialSetTest, AddAndRemoveKeepTheNextIDAboveEveryID)
{
    MaterialSet set;
    auto pMaterial = std::make_shared<Material>();
    pMaterial->SetID(9);
    pMaterial->SetName("nine");
    EXPECT_TRUE(set.AddMaterial(pMaterial));
    // One above the highest id present, 9 + 1, not the number of materials.
    EXPECT_EQ(set.GetNextID(), 10u);
    auto pSameName = std::make_shared<Material>();
    pSameName->SetID(3);
    pSameName->SetName("nine");
    // Id 3 is free, so it is the repeated name that causes the refusal.
    EXPECT_FALSE(set.AddMaterial(pSameName));
    set.SetActiveMaterial(pMaterial);
    EXPECT_TRUE(set.RemoveMaterial(9));
    EXPECT_EQ(set.GetNextID(), 0u);
    // The test still holds pMaterial, so this null cannot come from the object having been
    // destroyed.
    EXPECT_EQ(set.GetActiveMaterial(), nullptr);
    EXPECT_FALSE(set.RemoveMaterial(9));
}

TEST(MaterialSetTest, CloneCopiesMaterialsIntoNewObjects)
{
    MaterialSet set;
    set.CreateMaterial("a");
    set.CreateMaterial("b")->SetTexturePath("b.png");
    set.CreateMaterial("c");
    set.SetDefaultTextureSize(1024);
    set.SetActiveMaterial(set.GetMaterial(1));
    // Removing the highest id lowers the next id from 3 to 2, so "d" below reuses it.
    set.RemoveMaterial(2);
    set.CreateMaterial("d");  // id 2 again

    std::shared_ptr<MaterialSet> pAll = set.Clone();
    EXPECT_EQ(StoredBytes(*pAll), StoredBytes(set));
    // Equal bytes alone would also hold for shared materials; this shows that the clone has its
    // own, and the next line that its active material is one of them.
    EXPECT_NE(pAll->GetMaterial(1), set.GetMaterial(1));
    EXPECT_EQ(pAll->GetActiveMaterial(), pAll->GetMaterial(1));

    // Covers three things at once: the unknown id 7 is skipped, leaving two materials; the list's
    // order decides, so "b" comes first; and the next id is 2, one above the highest copied id.
    const std::vector<int32_t> vIDs = {1, 7, 0};
    std::shared_ptr<MaterialSet> pSome = set.Clone(&vIDs);
    ASSERT_EQ(pSome->GetMaterialCount(), 2u);
    EXPECT_EQ(pSome->GetMaterials().front()->GetName(), "b");
    EXPECT_EQ(pSome->GetNextID(), 2u);
    EXPECT_EQ(pSome->GetDefaultTextureSize(), 1024u);
}

class MaterialSetStoreTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { lgSetBreakMode(GetParam()); }
    // Puts mode 0 back so that the setting does not carry over into tests that run later in the
    // same process.
    void TearDown() override { lgSetBreakMode(0); }
};

TEST_P(MaterialSetStoreTest, RoundTripKeepsEveryFieldAndTheActiveMaterial)
{
    MaterialSet set;
    std::shared_ptr<Material> pA = set.CreateMaterial("a");
    pA->m_vColor2 = Wm4::Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    pA->m_fValue2 = 7.0f;
    pA->SetTexturePath("tex/a.jpg");
    set.CreateMaterial("b");
    set.SetActiveMaterial(pA);

    BinarySerializer s;
    ASSERT_TRUE(s.SetBuffer(StoredBytes(set)));
    MaterialSet restored;
    ASSERT_TRUE(restored.Restore(s, nullptr));
    // The whole block must be consumed, or whatever follows it in a larger stream would be read
    // from the wrong place.
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    EXPECT_EQ(StoredBytes(restored), StoredBytes(set));
    // The active material must be the restored set's own object, found again by id, not merely one
    // with equal contents.
    EXPECT_EQ(restored.GetActiveMaterial(), restored.GetMaterial(0));
}

TEST_P(MaterialSetStoreTest, OlderVersionsReadTheFieldsTheyHave)
{
    BinarySerializer s;
    s.WriteString("MaterialSet 01.00");
    // Written by hand in stream order: next id, default texture size, material count, then the
    // material with its id, name, texture path and two flags.
    s.WriteUInt(6);
    s.WriteUInt(512);
    s.WriteInt(1);
    s.WriteString("Material 01.00");
    s.WriteInt(5);
    s.WriteString("old");
    s.WriteString("old.png");
    s.WriteBool(false);
    s.WriteBool(false);
    MaterialSet restored;
    ASSERT_TRUE(restored.Restore(s, nullptr));
    EXPECT_EQ(s.GetCursor(), s.GetSize());  // no active id in version 1
    EXPECT_EQ(restored.GetNextID(), 6u);
    EXPECT_EQ(restored.GetDefaultTextureSize(), 512u);
    std::shared_ptr<Material> pOld = restored.GetMaterial(5);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetTexturePath(), "old.png");
    // The old material block holds no colours or values, so these must keep the defaults of a new
    // Material.
    EXPECT_EQ(pOld->m_vColor1, Wm4::Vector4f(1, 1, 1, 1));
    EXPECT_EQ(pOld->m_fValue1, 0.5f);
    EXPECT_EQ(restored.GetActiveMaterial(), nullptr);
}

// Blocks that are refused leave the set and the cursor as they were.
TEST_P(MaterialSetStoreTest, DamagedBlocksAreRefusedWithoutTrace)
{
    MaterialSet source;
    source.CreateMaterial("a");
    source.CreateMaterial("b");
    const std::vector<unsigned char> good = StoredBytes(source);

    std::vector<std::vector<unsigned char>> bad;
    // Cuts the good block at every length from 0 to one byte short of complete, so each possible
    // truncation point is tried. In failure messages, case n below good.size() is the block cut to
    // n bytes; the three blocks built by hand follow in order.
    for (size_t n = 0; n < good.size(); ++n) {
        bad.emplace_back(good.begin(), good.begin() + n);
    }
    {
        // Two materials with one name.
        BinarySerializer s;
        s.WriteString("MaterialSet 02.00");
        s.WriteUInt(2);
        s.WriteUInt(4096);
        s.WriteInt(2);
        Material m;
        m.SetName("x");
        // The ids differ, so within this block only the name is repeated.
        m.SetID(0);
        m.Store(s, nullptr);
        m.SetID(1);
        m.Store(s, nullptr);
        s.WriteInt(-1);
        bad.push_back(s.GetBuffer());
    }
    {
        // A negative count, and a material carrying a diffuse map.
        BinarySerializer s;
        s.WriteString("MaterialSet 02.00");
        s.WriteUInt(0);
        s.WriteUInt(4096);
        s.WriteInt(-1);
        s.WriteInt(-1);
        bad.push_back(s.GetBuffer());
        BinarySerializer t;
        t.WriteString("MaterialSet 02.00");
        t.WriteUInt(1);
        t.WriteUInt(4096);
        t.WriteInt(1);
        t.WriteString("Material 01.00");
        t.WriteInt(0);
        t.WriteString("mapped");
        t.WriteString("");
        // This flag is what sets the block apart from an ordinary material, whose two flags are
        // both false.
        t.WriteBool(true);
        t.WriteBool(false);
        t.WriteInt(-1);
        bad.push_back(t.GetBuffer());
    }

    for (size_t i = 0; i < bad.size(); ++i) {
        MaterialSet target;
        // The target starts with a material so that a partly applied restore, or one that clears
        // the set first, would change its bytes.
        target.CreateMaterial("kept");
        const std::vector<unsigned char> before = StoredBytes(target);
        BinarySerializer s;
        ASSERT_TRUE(s.SetBuffer(bad[i]));
        EXPECT_FALSE(target.Restore(s, nullptr)) << "case " << i;
        EXPECT_EQ(s.GetCursor(), 0u) << "case " << i;
        EXPECT_EQ(StoredBytes(target), before) << "case " << i;
    }
}

TEST_P(MaterialSetStoreTest, RestoreIntoAFilledSetRefusesRepeatedIDs)
{
    MaterialSet source;
    source.CreateMaterial("a");
    BinarySerializer s;
    ASSERT_TRUE(s.SetBuffer(StoredBytes(source)));
    MaterialSet target;
    // The names differ, so the clash is between the ids alone. The count below shows that "other"
    // was neither replaced nor joined by "a".
    target.CreateMaterial("other");  // id 0 as well
    EXPECT_FALSE(target.Restore(s, nullptr));
    EXPECT_EQ(target.GetMaterialCount(), 1u);
}

// Every TEST_P above runs once per listed value, and its expectations must hold in both modes.
INSTANTIATE_TEST_SUITE_P(MaterialSetBreakModes, MaterialSetStoreTest, ::testing::Values(0, 1));

}  // namespace
