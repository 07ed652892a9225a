/*
 * Checks how a material set keeps ids, names and the active material consistent while materials
 * are added, removed, cloned, merged, remapped, packed into atlases, stored and restored. Two
 * views of a set carry most of the checks: its ids in list order, and the bytes that Store writes
 * without a compressor. Equal bytes stand for equal content, so the same comparison shows that a
 * copy is complete and that a refused call changed nothing. Merge, remap and store variants run
 * from tables whose rows hold the input and the expected result. The store tests share a fixture
 * that runs each of them once per break mode, so refusals must not depend on that mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "image/ImagePacker.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::BinarySerializer;
using xgm::Image;
using xgm::ImagePacker;
using xgm::Material;
using xgm::MaterialSet;
using Box = Wm4::AxisAlignedBox2i;

// Boxes in these tests are built as x min, x max, y min, y max with the maximum one past the last
// pixel, so a 5 x 3 map is Box(0, 5, 0, 3).
bool SameBox(const Box& a, const Box& b)
{
    return a.Min[0] == b.Min[0] && a.Min[1] == b.Min[1] && a.Max[0] == b.Max[0] && a.Max[1] == b.Max[1];
}

// Ids in list order.
std::vector<int32_t> IDs(const MaterialSet& set)
{
    std::vector<int32_t> vIDs;
    for (const auto& pMaterial : set.GetMaterials()) {
        vIDs.push_back(pMaterial->GetID());
    }
    return vIDs;
}

// A set holding materials with the given ids, named "<prefix><id>".
std::shared_ptr<MaterialSet> SetWithIDs(const std::vector<int32_t>& vIDs, const std::string& sPrefix)
{
    // The result of AddMaterial is not checked here. A repeated id would give a repeated name,
    // which AddMaterial refuses, so callers must pass distinct ids or they get a shorter set.
    auto pSet = std::make_shared<MaterialSet>();
    for (int32_t nID : vIDs) {
        auto pMaterial = std::make_shared<Material>();
        pMaterial->SetID(nID);
        pMaterial->SetName(sPrefix + std::to_string(nID));
        pSet->AddMaterial(pMaterial);
    }
    return pSet;
}

// The value goes into every channel, alpha included, so a single byte is enough to recognize a
// block inside an atlas. Use a value other than zero, because the pixels of a fresh atlas are
// zero.
std::shared_ptr<Image> Block(uint32_t w, uint32_t h, uint32_t nChannels, unsigned nValue)
{
    return std::make_shared<Image>(
        imgtest::MakeImage(w, h, nChannels, [=](uint32_t, uint32_t, uint32_t) { return nValue; }));
}

// Storing without a compressor keeps the pixels of the maps raw, which lets two sets be compared
// byte for byte. The check is an EXPECT because the fatal ASSERT macros only work in functions
// that return void.
std::vector<unsigned char> StoredBytes(const MaterialSet& set)
{
    BinarySerializer s;
    EXPECT_TRUE(set.Store(s, nullptr));
    return s.GetBuffer();
}

TEST(MaterialSetTest, NewMaterialsAndSetsHaveTheirDefaults)
{
    Material material;
    // The id -1 marks a material that has no id yet. It cannot be mistaken for one the set gave
    // out, since those start at 0.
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
    // The refused call must not use up an id. If it did, "b" below would get 2 and not 1.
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
    // The next id is one above the highest id present, whatever gaps lie below: 9 alone gives 10.
    EXPECT_EQ(set.GetNextID(), 10u);
    auto pSameName = std::make_shared<Material>();
    pSameName->SetID(3);
    pSameName->SetName("nine");
    // Id 3 is free, so the repeated name is the reason for this refusal. The same object goes in
    // through InsertMaterial further down.
    EXPECT_FALSE(set.AddMaterial(pSameName));
    // Insertion takes a repeated name but never a taken id.
    auto pSameID = std::make_shared<Material>();
    pSameID->SetID(9);
    pSameID->SetName("other");
    EXPECT_FALSE(set.InsertMaterial(pSameID));
    EXPECT_TRUE(set.InsertMaterial(pSameName));
    EXPECT_EQ(set.GetMaterial(3), pSameName);
    EXPECT_TRUE(set.RemoveMaterial(3));
    set.SetActiveMaterial(pMaterial);
    EXPECT_TRUE(set.RemoveMaterial(9));
    // The next id can fall as well as rise. With 3 and then 9 removed the set is empty, so it
    // drops from 10 back to 0. Removing the active material must also clear the active pointer, or
    // the set would still hand out a material it no longer has.
    EXPECT_EQ(set.GetNextID(), 0u);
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
    // Id 2 was the highest, so its removal lowers the next id from 3 to 2 and the material created
    // next takes 2.
    set.RemoveMaterial(2);
    set.CreateMaterial("d");  // id 2 again

    std::shared_ptr<MaterialSet> pAll = set.Clone();
    EXPECT_EQ(StoredBytes(*pAll), StoredBytes(set));
    // Equal bytes with different pointers show a deep copy. The active material has to be looked
    // up again in the clone, as the source's pointer would tie the two sets together.
    EXPECT_NE(pAll->GetMaterial(1), set.GetMaterial(1));
    EXPECT_EQ(pAll->GetActiveMaterial(), pAll->GetMaterial(1));

    // The list selects and orders: id 7 is unknown and is skipped, and "b" with id 1 comes first
    // although it is second in the source. The next id follows the copied ids, so the highest, 1,
    // gives 2 where the source has 3.
    const std::vector<int32_t> vIDs = {1, 7, 0};
    std::shared_ptr<MaterialSet> pSome = set.Clone(&vIDs);
    ASSERT_EQ(pSome->GetMaterialCount(), 2u);
    EXPECT_EQ(pSome->GetMaterials().front()->GetName(), "b");
    EXPECT_EQ(pSome->GetNextID(), 2u);
    EXPECT_EQ(pSome->GetDefaultTextureSize(), 1024u);
}

TEST(MaterialSetTest, ACloneKeepsTheActiveMaterialWhenNamesRepeat)
{
    // Names are not unique in a restored set; the active material is the one
    // with the active id, also in the clone.
    MaterialSet set;
    set.CreateMaterial("a");
    set.CreateMaterial("b");
    set.GetMaterial(0)->SetName("b");
    // Renaming through the material itself bypasses the set's check for taken names, so ids 0 and
    // 1 are now both called "b". A clone that looked for the active material by name could pick id
    // 0.
    set.SetActiveMaterial(set.GetMaterial(1));

    std::shared_ptr<MaterialSet> pAll = set.Clone();
    EXPECT_EQ(pAll->GetActiveMaterial(), pAll->GetMaterial(1));
    EXPECT_EQ(StoredBytes(*pAll), StoredBytes(set));
    const std::vector<int32_t> vIDs = {1};
    EXPECT_EQ(set.Clone(&vIDs)->GetActiveMaterial()->GetID(), 1);
}

TEST(MaterialTest, CloneCopiesTheMapAndRebindsThePacker)
{
    MaterialSet set;
    set.SetDefaultTextureSize(16);
    // A size of 0 means the set's default, here 16, which keeps the map at 16 x 16 x 4 = 1024
    // bytes.
    std::shared_ptr<Material> pAtlas = set.AddGeneratedMaterial(true, 0, true);
    ASSERT_NE(pAtlas, nullptr);
    ASSERT_TRUE(set.FindOrAddMaterialForImage(*Block(4, 4, 4, 9)).pMaterial);
    pAtlas->SetTexturePath("atlas.png");

    std::shared_ptr<Material> pClone = pAtlas->Clone();
    ASSERT_NE(pClone->DiffuseMap(), nullptr);
    EXPECT_NE(pClone->DiffuseMap(), pAtlas->DiffuseMap());
    EXPECT_EQ(pClone->DiffuseMap()->Bytes(), pAtlas->DiffuseMap()->Bytes());
    ASSERT_NE(pClone->GetImagePacker(), nullptr);
    // The packer draws into the image it holds. A clone whose packer still held the original map
    // would pass the byte comparison above and yet write into the original on its next Insert.
    EXPECT_EQ(pClone->GetImagePacker()->GetImage(), pClone->DiffuseMap());
    EXPECT_TRUE(SameBox(pClone->GetPackedRegion(), pAtlas->GetPackedRegion()));
    // The atlas still has the changed region from the image packed above, as nothing cleared it.
    // The clone takes over the packed region but starts with no pending changes.
    EXPECT_TRUE(SameBox(pClone->GetChangedRegion(), ImagePacker::EmptyRect()));
    EXPECT_EQ(pClone->GetTexturePath(), "atlas.png");
    // Name "GeneratedMat0", path "atlas.png", a 16 x 16 x 4 map.
    EXPECT_EQ(pClone->GetMemorySize(), 13u + 9u + 1024u + 16u);

    // Packing into the clone leaves the original's pixels alone.
    const std::vector<unsigned char> before = pAtlas->DiffuseMap()->Bytes();
    xgm::PackedRect rect;
    const auto pMore = Block(4, 4, 4, 5);
    ASSERT_TRUE(pClone->GetImagePacker()->Insert(4, 4, pMore->Bytes(), 4, rect));
    EXPECT_EQ(pAtlas->DiffuseMap()->Bytes(), before);
}

TEST(MaterialTest, PackedAndChangedRegions)
{
    Material plain;
    EXPECT_TRUE(SameBox(plain.GetPackedRegion(), ImagePacker::EmptyRect()));
    EXPECT_TRUE(SameBox(plain.GetChangedRegion(), ImagePacker::EmptyRect()));
    // Clearing is allowed on a material that has neither a map nor a packer.
    plain.ClearChangedRegion();

    Material mapped;
    mapped.SetDiffuseMap(std::make_shared<Image>(5, 3, 4));
    // Without a packer the whole map counts as packed, while nothing counts as changed.
    EXPECT_TRUE(SameBox(mapped.GetPackedRegion(), Box(0, 5, 0, 3)));
    EXPECT_TRUE(SameBox(mapped.GetChangedRegion(), ImagePacker::EmptyRect()));

    MaterialSet set;
    set.SetDefaultTextureSize(16);
    const xgm::MaterialImagePlacement first = set.FindOrAddMaterialForImage(*Block(4, 2, 4, 1));
    ASSERT_NE(first.pMaterial, nullptr);
    const Box vFirst(first.x, first.x + 4, first.y, first.y + 2);
    EXPECT_TRUE(SameBox(first.pMaterial->GetPackedRegion(), vFirst));
    EXPECT_TRUE(SameBox(first.pMaterial->GetChangedRegion(), vFirst));
    first.pMaterial->ClearChangedRegion();
    EXPECT_TRUE(SameBox(first.pMaterial->GetChangedRegion(), ImagePacker::EmptyRect()));
    const xgm::MaterialImagePlacement second = set.FindOrAddMaterialForImage(*Block(2, 2, 4, 1));
    ASSERT_EQ(second.pMaterial, first.pMaterial);
    // After the clear the changed region grows again from empty, so it covers the second image
    // alone and not the first one with it.
    EXPECT_TRUE(SameBox(first.pMaterial->GetChangedRegion(), Box(second.x, second.x + 2, second.y, second.y + 2)));
}

// One row of the append table. The idMap leads from an id in the other set to the id its material
// gets in the target. In a refused row it is left empty and not compared, while the ids and the
// next id are still checked.
struct AppendCase
{
    const char* pName;
    std::vector<int32_t> target;
    std::vector<int32_t> other;
    bool bAllowRemap;
    bool bResult;
    std::vector<int32_t> after;  // ids in list order
    std::map<int32_t, int32_t> idMap;
    uint32_t nNextID;
};

TEST(MaterialSetTest, AppendMaterialsMapsTakenIDs)
{
    // In the first row 0 and 1 are taken and move to 2 and 3. The other set's own id 2 is now
    // taken by the first of them, so it moves to 4 and the next id is 5. In the third row 2 is
    // free and stays, which raises the next id to 3, so the clashing 0 becomes 3. The last row
    // shows that the order of the other list is kept and not sorted.
    const AppendCase cases[] = {
        {"taken ids move up, skipping ids given", {0, 1}, {0, 1, 2}, true, true, {0, 1, 2, 3, 4},
         {{0, 2}, {1, 3}, {2, 4}}, 5},
        {"without remap nothing is appended", {0, 1}, {0, 1, 2}, false, false, {0, 1}, {}, 2},
        {"free ids are kept, later clashes skip them", {0, 1}, {2, 0}, true, true, {0, 1, 2, 3}, {{2, 2}, {0, 3}}, 4},
        {"no clash", {0}, {5, 3}, false, true, {0, 5, 3}, {{5, 5}, {3, 3}}, 6},
        {"into an empty set", {}, {1, 0}, false, true, {1, 0}, {{1, 1}, {0, 0}}, 2},
    };
    for (const AppendCase& c : cases) {
        std::shared_ptr<MaterialSet> pTarget = SetWithIDs(c.target, "t");
        std::shared_ptr<MaterialSet> pOther = SetWithIDs(c.other, "o");
        // The plan gives the ids the append then uses, and changes neither set.
        MaterialSet::IDMap plan;
        // The next id is read before the plan is made, because a plan that reserved ids in the
        // target would shift the ids of the append that follows.
        const uint32_t nNextBefore = pTarget->GetNextID();
        EXPECT_EQ(pTarget->PlanMergeIds(*pOther, c.bAllowRemap, plan), c.bResult) << c.pName;
        EXPECT_EQ(IDs(*pTarget), c.target) << c.pName;
        EXPECT_EQ(pTarget->GetNextID(), nNextBefore) << c.pName;
        MaterialSet::IDMap idMap;
        EXPECT_EQ(pTarget->AppendMaterials(*pOther, c.bAllowRemap, &idMap), c.bResult) << c.pName;
        EXPECT_EQ(IDs(*pTarget), c.after) << c.pName;
        if (c.bResult) {
            EXPECT_EQ(idMap, c.idMap) << c.pName;
            EXPECT_EQ(plan, c.idMap) << c.pName;
        }
        EXPECT_EQ(pTarget->GetNextID(), c.nNextID) << c.pName;
        // Appended materials are copies unless shared; the other set keeps its ids.
        EXPECT_EQ(IDs(*pOther), c.other) << c.pName;
        for (const auto& pMaterial : pOther->GetMaterials()) {
            // Target names begin with "t" and the other set's with "o", so a lookup by name
            // reaches the appended material, which must be another object. In the refused row no
            // such name is in the target, and the comparison is false as well.
            EXPECT_EQ(pTarget->FindMaterial(pMaterial->GetName()) == pMaterial, false) << c.pName;
        }
    }
}

TEST(MaterialSetTest, AppendMaterialsCanShareTheObjects)
{
    std::shared_ptr<MaterialSet> pTarget = SetWithIDs({0}, "t");
    std::shared_ptr<MaterialSet> pOther = SetWithIDs({0, 4}, "o");
    EXPECT_TRUE(pTarget->AppendMaterials(*pOther, true, nullptr, true));
    // The shared object took its new id, as the other set sees it too.
    EXPECT_EQ(pTarget->FindMaterial("o0"), pOther->FindMaterial("o0"));
    // Id 0 is taken in the target and becomes 1, while 4 is free and stays. Sharing therefore
    // changes ids in the other set too, so a caller that still holds old ids of that set must map
    // them.
    EXPECT_EQ(pOther->FindMaterial("o0")->GetID(), 1);
    EXPECT_EQ(IDs(*pTarget), (std::vector<int32_t>{0, 1, 4}));

    // A set appended to itself is copied once, under new ids.
    EXPECT_TRUE(pTarget->AppendMaterials(*pTarget, true));
    // The next id is 5 at this point, so 0, 1 and 4 are copied as 5, 6 and 7. The list being read
    // is also the one that grows, so an append that kept following it would never reach its end.
    EXPECT_EQ(IDs(*pTarget), (std::vector<int32_t>{0, 1, 4, 5, 6, 7}));
}

TEST(MaterialSetTest, RemapMaterialIDs)
{
    // The ids in after are given by list position: a remap renumbers the materials but leaves
    // their order alone.
    struct Case
    {
        const char* pName;
        MaterialSet::IDMap idMap;
        bool bResult;
        std::vector<int32_t> after;
        uint32_t nNextID;
    };
    // A map is judged by the ids it ends with, not step by step. In the swap, 0 becomes 2 while 2
    // is still in use, which is fine because that one becomes 0. In "two onto one" nothing moves 1
    // away, so the whole map is refused and no id changes. Keys that match no material are
    // ignored, and the next id follows the new highest id, so moving 1 to 9 gives 10.
    const Case cases[] = {
        {"swap", {{0, 2}, {2, 0}}, true, {2, 1, 0}, 3},
        {"move up", {{1, 9}}, true, {0, 9, 2}, 10},
        {"move down", {{2, 0}, {0, 1}, {1, 2}}, true, {1, 2, 0}, 3},
        {"two onto one", {{0, 1}}, false, {0, 1, 2}, 3},
        {"unknown keys only", {{7, 8}}, true, {0, 1, 2}, 3},
    };
    for (const Case& c : cases) {
        std::shared_ptr<MaterialSet> pSet = SetWithIDs({0, 1, 2}, "m");
        EXPECT_EQ(pSet->RemapMaterialIDs(c.idMap), c.bResult) << c.pName;
        EXPECT_EQ(IDs(*pSet), c.after) << c.pName;
        EXPECT_EQ(pSet->GetNextID(), c.nNextID) << c.pName;
    }
}

TEST(MaterialSetTest, AddAndRemapReportAnOpenChange)
{
    MaterialSet set;
    set.BeginChange();
    // The capture starts after BeginChange, so it holds only what the two calls below write. Both
    // still succeed while a change is open, and each writes one line, hence the two line ends.
    xgm::DebugOutputCapture capture;
    auto pMaterial = std::make_shared<Material>();
    pMaterial->SetID(3);
    pMaterial->SetName("x");
    EXPECT_TRUE(set.AddMaterial(pMaterial));
    EXPECT_TRUE(set.RemapMaterialIDs({{3, 4}}));
    const std::string sText = capture.Text();
    EXPECT_EQ(std::count(sText.begin(), sText.end(), '\n'), 2) << sText;
    EXPECT_NE(sText.find("] - !m_bInChange\n"), std::string::npos) << sText;
    // Neither call records anything in the open change, so closing it returns an empty one.
    EXPECT_EQ(set.EndChange()->GetCount(), 0u);
}

TEST(MaterialSetTest, GeneratedMaterialsAreNamedAfterTheirIDs)
{
    MaterialSet set;
    // Size 0 takes the default of 4096, and a four-channel map of that side holds 64 MiB. The
    // later cases use small sizes to keep the test light.
    std::shared_ptr<Material> pFirst = set.AddGeneratedMaterial(true, 0, true);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetName(), "GeneratedMat0");
    ASSERT_NE(pFirst->DiffuseMap(), nullptr);
    EXPECT_EQ(pFirst->DiffuseMap()->Width(), 4096u);
    EXPECT_EQ(pFirst->DiffuseMap()->Height(), 4096u);
    EXPECT_EQ(pFirst->DiffuseMap()->Channels(), 4u);
    EXPECT_EQ(imgtest::CountNonZeroPixels(*pFirst->DiffuseMap()), 0u);
    ASSERT_NE(pFirst->GetImagePacker(), nullptr);
    EXPECT_EQ(pFirst->GetImagePacker()->GetImage(), pFirst->DiffuseMap());
    // A fit for the full side shows that the packer starts with nothing placed.
    EXPECT_TRUE(pFirst->GetImagePacker()->CanFit(4096, 4096));

    struct Case
    {
        bool bWithImage;
        uint32_t nSize;
        bool bWithPacker;
        uint32_t nMapSide;  // 0: no map
        bool bPacker;
    };
    // A packer needs a map to draw into, so the second row asks for one without an image and gets
    // neither. The ids go on from the first material, 1 to 3.
    const Case cases[] = {{true, 8, false, 8, false}, {false, 8, true, 0, false}, {true, 2, true, 2, true}};
    int32_t nID = 1;
    for (const Case& c : cases) {
        std::shared_ptr<Material> pMaterial = set.AddGeneratedMaterial(c.bWithImage, c.nSize, c.bWithPacker);
        ASSERT_NE(pMaterial, nullptr);
        EXPECT_EQ(pMaterial->GetName(), "GeneratedMat" + std::to_string(nID));
        EXPECT_EQ(pMaterial->GetID(), nID);
        ++nID;
        EXPECT_EQ(pMaterial->DiffuseMap() ? pMaterial->DiffuseMap()->Width() : 0u, c.nMapSide);
        EXPECT_EQ(pMaterial->GetImagePacker() != nullptr, c.bPacker);
    }

    // A material already carrying the generated name: the new one takes a suffix.
    set.CreateMaterial("GeneratedMat5");
    // Ids 0 to 3 are in use, so the material just created got id 4 although it is named for 5. The
    // next generated material gets id 5 and finds its own name taken.
    std::shared_ptr<Material> pSuffixed = set.AddGeneratedMaterial(false, 0, false);
    ASSERT_NE(pSuffixed, nullptr);
    EXPECT_EQ(pSuffixed->GetID(), 5);
    EXPECT_EQ(pSuffixed->GetName(), "GeneratedMat5_2");

    // The placeholder name in use refuses the call.
    set.CreateMaterial("INTERNAL_STRING_I_HOPE_NOBODY_USES_THIS");
    // Count and next id are noted first, since a refused call must leave no half-made material
    // behind and use up no id.
    const size_t nCount = set.GetMaterialCount();
    const uint32_t nNext = set.GetNextID();
    EXPECT_EQ(set.AddGeneratedMaterial(true, 4, true), nullptr);
    EXPECT_EQ(set.GetMaterialCount(), nCount);
    EXPECT_EQ(set.GetNextID(), nNext);

    // So does a texture size above the bound, before anything is allocated.
    MaterialSet other;
    other.SetDefaultTextureSize(MaterialSet::MaxTextureSize + 1);
    // The bound applies both to the default, used here through size 0, and to a size passed
    // directly, as in the next call.
    EXPECT_EQ(other.AddGeneratedMaterial(true, 0, true), nullptr);
    EXPECT_EQ(other.AddGeneratedMaterial(true, 0xFFFFFFFFu, false), nullptr);
    EXPECT_EQ(other.GetMaterialCount(), 0u);
    // Without an image no size is needed, so the default that is too large does not matter here.
    EXPECT_NE(other.AddGeneratedMaterial(false, 0, false), nullptr);
}

TEST(MaterialSetTest, ImagesArePackedIntoGeneratedAtlases)
{
    MaterialSet set;
    set.SetDefaultTextureSize(32);
    const xgm::MaterialImagePlacement first = set.FindOrAddMaterialForImage(*Block(16, 8, 4, 3));
    ASSERT_NE(first.pMaterial, nullptr);
    EXPECT_EQ(first.pMaterial->GetName(), "GeneratedMat0");
    EXPECT_EQ(first.nWidth, 16);
    EXPECT_EQ(first.nHeight, 8);
    const xgm::MaterialImagePlacement second = set.FindOrAddMaterialForImage(*Block(16, 16, 4, 4));
    EXPECT_EQ(second.pMaterial, first.pMaterial);
    EXPECT_EQ(set.GetMaterialCount(), 1u);
    const Image& atlas = *first.pMaterial->DiffuseMap();
    // The first block is checked at its first pixel and the second at its last, 15 pixels further
    // both ways, so a wrong offset or a block cut short would show.
    EXPECT_EQ(atlas.GetPixel(uint32_t(first.x), uint32_t(first.y))[0], 3u);
    EXPECT_EQ(atlas.GetPixel(uint32_t(second.x + 15), uint32_t(second.y + 15))[0], 4u);

    // Too large for any atlas: a new, empty generated material stays behind.
    const xgm::MaterialImagePlacement large = set.FindOrAddMaterialForImage(*Block(33, 1, 4, 5));
    // The image is 33 pixels wide and the atlas 32, so even the fresh atlas made for it cannot
    // take it. Callers must test the placement for null and not rely on the material count.
    EXPECT_EQ(large.pMaterial, nullptr);
    ASSERT_EQ(set.GetMaterialCount(), 2u);
    EXPECT_EQ(set.GetMaterial(1)->GetName(), "GeneratedMat1");
    EXPECT_EQ(imgtest::CountNonZeroPixels(*set.GetMaterial(1)->DiffuseMap()), 0u);

    // Three channels never fit a four-channel atlas: every call adds one.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(set.FindOrAddMaterialForImage(*Block(2, 2, 3, 6)).pMaterial, nullptr);
        // Two materials exist before the loop, so the counts are 3 and then 4.
        EXPECT_EQ(set.GetMaterialCount(), 3u + i);
    }

    // Once the first atlas is full, the next image goes to the first that has room.
    const xgm::MaterialImagePlacement third = set.FindOrAddMaterialForImage(*Block(32, 16, 4, 7));
    // The image needs the full width of an atlas. GeneratedMat1 has been empty since the 33 x 1
    // image failed, and it comes before the two atlases left by the three-channel images.
    EXPECT_EQ(third.pMaterial, set.GetMaterial(1));
}

// Runs the store tests under the break mode given as the parameter. The mode is global, so
// TearDown sets it back to 0, also after a failed ASSERT; otherwise it would carry over into the
// tests that follow.
class MaterialSetStoreTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { lgSetBreakMode(GetParam()); }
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
    // The cursor at the end shows that Restore read exactly what Store wrote. The byte comparison
    // below also covers the fields this test does not set by name.
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    EXPECT_EQ(StoredBytes(restored), StoredBytes(set));
    EXPECT_EQ(restored.GetActiveMaterial(), restored.GetMaterial(0));
}

TEST_P(MaterialSetStoreTest, OlderVersionsReadTheFieldsTheyHave)
{
    BinarySerializer s;
    // A version 1 block by hand: tag, next id, default texture size, number of materials, then the
    // materials. The material has its tag, id, name, texture path and two flags, the first of
    // which says whether a diffuse map follows. It holds no colours and no values, so those must
    // keep the defaults of a new material.
    s.WriteString("MaterialSet 01.00");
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
    // Every cut from zero bytes up to one byte short of the full block is tried, so each field is
    // once the one that ends too early.
    for (size_t n = 0; n < good.size(); ++n) {
        bad.emplace_back(good.begin(), good.begin() + n);
    }
    {
        // Two materials with one id.
        BinarySerializer s;
        s.WriteString("MaterialSet 02.00");
        s.WriteUInt(2);
        s.WriteUInt(4096);
        s.WriteInt(2);
        Material m;
        m.SetName("x");
        m.SetID(0);
        m.Store(s, nullptr);
        // The same object is stored again with only its name changed, so both entries carry id 0
        // and the names cannot be the reason for the refusal.
        m.SetName("y");
        m.Store(s, nullptr);
        s.WriteInt(-1);
        bad.push_back(s.GetBuffer());
    }
    {
        // A negative count, and a material whose diffuse map is damaged (its
        // pixel block is one byte short).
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
        t.WriteBool(true);
        t.WriteString("Image 01.10");
        t.WriteUInt(2);
        t.WriteUInt(2);
        t.WriteUInt(4);
        t.WriteInt(0);
        t.WriteBool(false);
        // Two by two pixels with four channels need 16 bytes, and 15 are given.
        t.WriteVector(std::vector<unsigned char>(15, 1));
        t.WriteBool(false);
        t.WriteInt(-1);
        bad.push_back(t.GetBuffer());
    }
    {
        // A default texture size that no texture may have (the next generated
        // atlas would take 64 GiB).
        BinarySerializer s;
        s.WriteString("MaterialSet 02.00");
        s.WriteUInt(0);
        // SetDefaultTextureSize accepts a size above the bound and a later AddGeneratedMaterial
        // refuses it. For a stored block the refusal comes earlier, from Restore itself.
        s.WriteUInt(MaterialSet::MaxTextureSize * 8);
        s.WriteInt(0);
        s.WriteInt(-1);
        bad.push_back(s.GetBuffer());
    }

    // A case number below good.size() is the length of the cut block. The four numbers after that
    // are the blocks written by hand, in the order above.
    for (size_t i = 0; i < bad.size(); ++i) {
        MaterialSet target;
        target.CreateMaterial("kept");
        // The target is not empty, so a Restore that cleared the set before it had read the whole
        // block would show up in the bytes.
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
    target.CreateMaterial("other");  // id 0 as well
    // The names differ, so the shared id 0 alone causes the refusal. Restore adds to what the set
    // holds and does not replace it.
    EXPECT_FALSE(target.Restore(s, nullptr));
    EXPECT_EQ(target.GetMaterialCount(), 1u);
}

TEST_P(MaterialSetStoreTest, DiffuseMapsRoundTripRawAndCompressed)
{
    MaterialSet set;
    set.CreateMaterial("mapped")->SetDiffuseMap(Block(3, 2, 4, 77));
    set.CreateMaterial("plain");
    set.SetActiveMaterial(set.GetMaterial(1));

    imgtest::ReversingCompressor compressor;
    struct Case
    {
        const char* pName;
        xgm::ICompressor* pStoreWith;
        xgm::ICompressor* pRestoreWith;
        unsigned nFirstByte;  // of the restored map
    };
    const Case cases[] = {
        {"raw", nullptr, nullptr, 77},
        {"compressed", &compressor, &compressor, 77},
        // Undecodable here: the material keeps an opaque red map of the stored size.
        {"compressed, restored without compressor", &compressor, nullptr, 255},
    };
    for (const Case& c : cases) {
        BinarySerializer s;
        ASSERT_TRUE(set.Store(s, c.pStoreWith));
        MaterialSet restored;
        ASSERT_TRUE(restored.Restore(s, c.pRestoreWith)) << c.pName;
        // The cursor must reach the end even when the map cannot be decoded. The second material
        // and the active id lie behind the map, so a reader that stopped inside it would misread
        // both.
        EXPECT_EQ(s.GetCursor(), s.GetSize()) << c.pName;
        ASSERT_EQ(restored.GetMaterialCount(), 2u);
        const std::shared_ptr<Image> pMap = restored.GetMaterial(0)->DiffuseMap();
        ASSERT_NE(pMap, nullptr) << c.pName;
        EXPECT_EQ(pMap->Width(), 3u);
        EXPECT_EQ(pMap->Height(), 2u);
        EXPECT_EQ(pMap->Bytes()[0], c.nFirstByte) << c.pName;
        EXPECT_EQ(restored.GetMaterial(1)->DiffuseMap(), nullptr);
        EXPECT_EQ(restored.GetActiveMaterial(), restored.GetMaterial(1)) << c.pName;
        if (c.nFirstByte == 77) {
            EXPECT_EQ(StoredBytes(restored), StoredBytes(set)) << c.pName;
        }
    }
}

TEST_P(MaterialSetStoreTest, RepeatedNamesAreAcceptedAndMissingActiveIDsIgnored)
{
    // AppendMaterials may leave two materials of one name in a set; such a set
    // must read back.
    std::shared_ptr<MaterialSet> pSet = SetWithIDs({0}, "m");
    std::shared_ptr<MaterialSet> pOther = SetWithIDs({0}, "m");
    // Both sets hold a material "m0" with id 0. The appended copy moves to id 1 but keeps its
    // name, so a Restore that refused taken names as AddMaterial does could not read this set
    // back.
    ASSERT_TRUE(pSet->AppendMaterials(*pOther, true));
    BinarySerializer s;
    ASSERT_TRUE(pSet->Store(s, nullptr));
    MaterialSet restored;
    ASSERT_TRUE(restored.Restore(s, nullptr));
    EXPECT_EQ(IDs(restored), (std::vector<int32_t>{0, 1}));

    BinarySerializer t;
    t.WriteString("MaterialSet 02.00");
    t.WriteUInt(1);
    t.WriteUInt(64);
    t.WriteInt(1);
    Material m;
    m.SetID(0);
    m.SetName("a");
    m.Store(t, nullptr);
    // No material has id 42. The block is still accepted, and the set just has no active material.
    t.WriteInt(42);
    MaterialSet withoutActive;
    ASSERT_TRUE(withoutActive.Restore(t, nullptr));
    EXPECT_EQ(withoutActive.GetActiveMaterial(), nullptr);
    EXPECT_EQ(withoutActive.GetDefaultTextureSize(), 64u);
}

INSTANTIATE_TEST_SUITE_P(MaterialSetBreakModes, MaterialSetStoreTest, ::testing::Values(0, 1));

}  // namespace
