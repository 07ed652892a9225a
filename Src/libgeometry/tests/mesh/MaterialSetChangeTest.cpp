/*
 * Drives a MaterialSet through edits between BeginChange and EndChange, then replays the returned
 * list: Apply with false undoes the edits and with true redoes them. Small helpers reduce a set to
 * its stored bytes or names and a list to a string of record kinds, so a test can compare a whole
 * state in one expectation. A DebugOutputCapture shows either that a replay ran without a report
 * or that a wrong call or a failed record was reported. Each test builds its own sets, so no state
 * passes between tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "base/BinarySerializer.h"
#include "image/Image.h"
#include "image/ImageChange.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::Image;
using xgm::Material;
using xgm::MaterialAddedChange;
using xgm::MaterialDiffuseMapChange;
using xgm::MaterialRemovedChange;
using xgm::MaterialSet;
using xgm::MaterialSetChangeList;

std::vector<unsigned char> StoredBytes(const MaterialSet& set)
{
    xgm::BinarySerializer s;
    EXPECT_TRUE(set.Store(s, nullptr));
    return s.GetBuffer();
}

// Keeps the order of the set's list, so comparing two results also checks where each material
// stands, not just that it is there.
std::vector<std::string> Names(const MaterialSet& set)
{
    std::vector<std::string> vNames;
    for (const auto& pMaterial : set.GetMaterials()) {
        vNames.push_back(pMaterial->GetName());
    }
    return vNames;
}

// What kind of record each entry of a list is.
std::string Kinds(const MaterialSetChangeList& list)
{
    // Each kind ends in a space, the last one too, so expected strings need the trailing blank:
    // one added record gives "added ". An empty list gives "".
    std::string s;
    for (const auto& pChange : list.GetChanges()) {
        if (dynamic_cast<MaterialAddedChange*>(pChange.get())) {
            s += "added ";
        } else if (dynamic_cast<MaterialRemovedChange*>(pChange.get())) {
            s += "removed ";
        } else if (dynamic_cast<MaterialDiffuseMapChange*>(pChange.get())) {
            s += "map ";
        } else {
            s += "? ";
        }
    }
    return s;
}

// A four-channel image with the same value in every byte. Giving each block its own value lets a
// test tell from one pixel which image lies there.
std::shared_ptr<Image> Block(uint32_t w, uint32_t h, unsigned nValue)
{
    return std::make_shared<Image>(imgtest::MakeImage(w, h, 4, [=](uint32_t, uint32_t, uint32_t) { return nValue; }));
}

// Every edit that records, each as a scenario on a set with materials "a"
// (id 0) and "b" (id 1): the records it leaves, and that undo restores the
// set and redo the edited one, byte for byte.
struct RecordCase
{
    const char* pName;
    // Runs with a change already open, so an edit must not call BeginChange or EndChange itself.
    std::function<void(MaterialSet&)> edit;
    std::string sKinds;
};

TEST(MaterialSetChangeTest, EditsRecordWhatUndoAndRedoReplay)
{
    const RecordCase cases[] = {
        {"create two", [](MaterialSet& set) { set.CreateMaterial("A"); set.CreateMaterial("B"); }, "added added "},
        {"create existing records nothing", [](MaterialSet& set) { set.CreateMaterial("a"); set.FindOrCreateMaterial("b"); }, ""},
        {"find or create", [](MaterialSet& set) { set.FindOrCreateMaterial("c"); }, "added "},
        {"remove", [](MaterialSet& set) { set.RemoveMaterial(1); }, "removed "},
        {"remove missing records nothing", [](MaterialSet& set) { set.RemoveMaterial(7); }, ""},
        {"append", [](MaterialSet& set) {
             // The other set numbers its materials 0 and 1 as well, ids that "a" and "b" already
             // hold, so this append depends on the new ids that the true argument asks for.
             MaterialSet other;
             other.CreateMaterial("x");
             other.CreateMaterial("y");
             set.AppendMaterials(other, true);
         }, "added added "},
        {"append names the set has", [](MaterialSet& set) {
             // Unlike CreateMaterial, which adds nothing for a name that is taken, appending
             // accepts repeated names, hence two added records here.
             MaterialSet other;
             other.CreateMaterial("b");
             other.CreateMaterial("a");
             set.AppendMaterials(other, true);
         }, "added added "},
        {"generated", [](MaterialSet& set) { set.AddGeneratedMaterial(true, 4, true); }, "added "},
        {"pack two images", [](MaterialSet& set) {
             // With a texture size of 8, the 4 x 4 and the 2 x 4 image share one atlas: the first
             // call adds the atlas material and a map record, the second only a map record.
             set.FindOrAddMaterialForImage(*Block(4, 4, 9));
             set.FindOrAddMaterialForImage(*Block(2, 4, 8));
         }, "added map map "},
        {"unplaceable image", [](MaterialSet& set) { set.FindOrAddMaterialForImage(*Block(64, 1, 9)); }, "added "},
        {"remove then create", [](MaterialSet& set) { set.RemoveMaterial(1); set.CreateMaterial("b2"); }, "removed added "},
    };
    for (const RecordCase& c : cases) {
        MaterialSet set;
        // The packing cases depend on this size: their small blocks fit into 8 x 8, while the 64
        // pixel wide one can't and leaves an added record with no map record.
        set.SetDefaultTextureSize(8);
        set.CreateMaterial("a");
        set.CreateMaterial("b");
        const std::vector<unsigned char> before = StoredBytes(set);
        set.BeginChange();
        c.edit(set);
        std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
        ASSERT_NE(pList, nullptr) << c.pName;
        EXPECT_EQ(Kinds(*pList), c.sKinds) << c.pName;
        const std::vector<unsigned char> after = StoredBytes(set);

        // Starts after the edit, so the text checked at the end comes from the replay alone.
        xgm::DebugOutputCapture capture;
        pList->Apply(set, false);
        EXPECT_EQ(StoredBytes(set), before) << c.pName;
        pList->Apply(set, true);
        EXPECT_EQ(StoredBytes(set), after) << c.pName;
        // A second undo shows that redo leaves the set in a state the same records can be applied
        // to again.
        pList->Apply(set, false);
        EXPECT_EQ(StoredBytes(set), before) << c.pName;
        EXPECT_EQ(capture.Text(), "") << c.pName;
    }
}

// Undoing an image placed into an atlas puts back the atlas pixels it
// covered, whatever they were (clear, or painted before the placement), and
// redo puts the image back; the atlas material existed before the change.
TEST(MaterialSetChangeTest, UndoingAPlacedImageRestoresTheAtlasPixelsExactly)
{
    for (bool bPainted : {false, true}) {
        SCOPED_TRACE(bPainted ? "painted atlas" : "clear atlas");
        MaterialSet set;
        set.SetDefaultTextureSize(8);
        const std::shared_ptr<Material> pAtlas = set.AddGeneratedMaterial(true, 8, true);
        ASSERT_TRUE(pAtlas && pAtlas->DiffuseMap());
        ASSERT_TRUE(set.FindOrAddMaterialForImage(*Block(2, 2, 7)).pMaterial);  // packed before the change
        if (bPainted) {
            std::vector<unsigned char>& vBytes = pAtlas->DiffuseMap()->Bytes();
            for (size_t i = 0; i < vBytes.size(); ++i) {
                // Neighbouring bytes get different values (11, 48, 85, ...), and as 37 is odd a
                // value comes back only after 256 bytes. Pixels restored to a wrong row or channel
                // would therefore show.
                vBytes[i] = static_cast<unsigned char>(i * 37 + 11);
            }
        }
        // A copy, not a reference: the atlas buffer changes in place, and a reference would
        // compare it with itself.
        const std::vector<unsigned char> vBefore = pAtlas->DiffuseMap()->Bytes();
        set.BeginChange();
        const xgm::MaterialImagePlacement placed = set.FindOrAddMaterialForImage(*Block(4, 3, 200));
        std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
        // The image must land in the existing atlas. A new material would put an added record in
        // the list and leave these pixels untouched.
        ASSERT_EQ(placed.pMaterial, pAtlas);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(Kinds(*pList), "map ");
        const std::vector<unsigned char> vAfter = pAtlas->DiffuseMap()->Bytes();
        // Without a visible change, the undo check below would pass even if Apply did nothing.
        ASSERT_NE(vAfter, vBefore);

        pList->Apply(set, false);
        EXPECT_EQ(pAtlas->DiffuseMap()->Bytes(), vBefore);
        pList->Apply(set, true);
        EXPECT_EQ(pAtlas->DiffuseMap()->Bytes(), vAfter);
        pList->Apply(set, false);
        EXPECT_EQ(pAtlas->DiffuseMap()->Bytes(), vBefore);
    }
}

TEST(MaterialSetChangeTest, ListsUndoInReverseOrder)
{
    MaterialSet set;
    set.BeginChange();
    set.CreateMaterial("A");
    set.CreateMaterial("B");
    std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
    ASSERT_EQ(pList->GetCount(), 2u);
    EXPECT_EQ(std::static_pointer_cast<MaterialAddedChange>(pList->GetChanges()[0])->GetMaterial()->GetName(), "A");
    pList->Apply(set, false);
    EXPECT_TRUE(Names(set).empty());
    // The next id falls back too, so a material created after the undo would start again from id
    // 0.
    EXPECT_EQ(set.GetNextID(), 0u);
    pList->Apply(set, true);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"A", "B"}));

    // Removed materials come back last removed first, which shows in the list.
    MaterialSet other;
    for (const char* pName : {"a", "b", "c"}) {
        other.CreateMaterial(pName);
    }
    other.BeginChange();
    other.RemoveMaterial(0);
    other.RemoveMaterial(1);
    pList = other.EndChange();
    // After the removals the list is just "c". Undo puts "b" at the end, then "a", giving c, b, a:
    // a material returns with its id but not to its old place. The byte comparison in the first
    // test holds because "b" was last in its list.
    pList->Apply(other, false);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"c", "b", "a"}));
    pList->Apply(other, true);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"c"}));
}

TEST(MaterialSetChangeTest, RevertChangeUndoesTheOpenChange)
{
    MaterialSet set;
    set.CreateMaterial("a");
    set.CreateMaterial("b");
    set.CreateMaterial("c");
    set.BeginChange();
    ASSERT_TRUE(set.RemoveMaterial(2));
    // Removing the highest id lowers the next id from 3 to 2, so the revert has to raise it again.
    EXPECT_EQ(set.GetNextID(), 2u);
    std::shared_ptr<Material> pBefore = set.GetMaterial(1);
    xgm::DebugOutputCapture capture;
    set.RevertChange();
    EXPECT_EQ(capture.Text(), "");
    EXPECT_FALSE(set.IsInChange());
    ASSERT_NE(set.GetMaterial(2), nullptr);
    EXPECT_EQ(set.GetMaterial(2)->GetName(), "c");
    EXPECT_EQ(set.GetNextID(), 3u);
    // Materials the change didn't touch stay the same objects, so pointers held to them remain
    // valid.
    EXPECT_EQ(set.GetMaterial(1), pBefore);

    // Nothing open: nothing happens.
    set.RevertChange();
    EXPECT_EQ(set.GetMaterialCount(), 3u);
    EXPECT_EQ(capture.Text(), "");
}

TEST(MaterialSetChangeTest, OpeningAndClosingOutOfTurnIsReported)
{
    MaterialSet set;
    xgm::DebugOutputCapture capture;
    EXPECT_EQ(set.EndChange(), nullptr);
    // A report ends with the text of the condition that failed, so renaming that member in the set
    // breaks these searches.
    EXPECT_NE(capture.Text().find("] - m_bInChange\n"), std::string::npos) << capture.Text();

    capture.Clear();
    set.BeginChange();
    set.CreateMaterial("dropped");
    set.BeginChange();  // starts a fresh list
    EXPECT_NE(capture.Text().find("] - !m_bInChange\n"), std::string::npos) << capture.Text();
    set.CreateMaterial("kept");
    std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
    ASSERT_NE(pList, nullptr);
    // Only "kept" is counted: the record of "dropped" went with the list that the second
    // BeginChange replaced.
    EXPECT_EQ(pList->GetCount(), 1u);

    // An empty change is an empty list, not a null pointer.
    set.BeginChange();
    pList = set.EndChange();
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->GetCount(), 0u);
    EXPECT_EQ(pList->GetMemorySize(), 0u);
}

TEST(MaterialSetChangeTest, AddedRecordsHoldACopy)
{
    MaterialSet set;
    set.BeginChange();
    std::shared_ptr<Material> pMaterial = set.CreateMaterial("first");
    std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
    // Renames the object the set still holds, after the record was made. A record that shared the
    // object would bring back "renamed".
    pMaterial->SetName("renamed");

    pList->Apply(set, false);
    EXPECT_EQ(set.GetMaterialCount(), 0u);
    pList->Apply(set, true);
    ASSERT_EQ(set.GetMaterialCount(), 1u);
    EXPECT_EQ(set.GetMaterial(0)->GetName(), "first");
    // Redo puts in a different object, so a pointer taken before the undo no longer refers to the
    // set's material.
    EXPECT_NE(set.GetMaterial(0), pMaterial);
}

TEST(MaterialSetChangeTest, PackingRecordsMapChangesAndSignalsThem)
{
    MaterialSet set;
    set.SetDefaultTextureSize(16);
    std::vector<std::shared_ptr<MaterialDiffuseMapChange>> vSignalled;
    set.GetDiffuseMapChangedSignal().Connect(
        [&](std::shared_ptr<MaterialDiffuseMapChange> pChange) { vSignalled.push_back(pChange); });
    set.BeginChange();
    const xgm::MaterialImagePlacement first = set.FindOrAddMaterialForImage(*Block(4, 4, 9));
    const xgm::MaterialImagePlacement second = set.FindOrAddMaterialForImage(*Block(2, 2, 8));
    std::shared_ptr<MaterialSetChangeList> pList = set.EndChange();
    ASSERT_EQ(Kinds(*pList), "added map map ");
    ASSERT_EQ(vSignalled.size(), 2u);
    // The signal passes on the very record that the list holds. The added record at index 0 isn't
    // signalled here, so the two map records sit at 1 and 2.
    EXPECT_EQ(vSignalled[0], pList->GetChanges()[1]);
    EXPECT_EQ(vSignalled[1], pList->GetChanges()[2]);
    EXPECT_EQ(std::static_pointer_cast<MaterialAddedChange>(pList->GetChanges()[0])->GetMaterial()->GetName(),
              "GeneratedMat0");
    const xgm::ImageChange& imageChange = *vSignalled[1]->GetImageChange();
    EXPECT_EQ(vSignalled[1]->GetMaterialID(), 0);
    EXPECT_EQ(imageChange.GetInsertedRect().Min[0], second.x);
    // Max lies one past the last row: an image 2 high placed at y = 4 would give Min 4 and Max 6.
    EXPECT_EQ(imageChange.GetInsertedRect().Max[1], second.y + 2);
    // The record swaps pixels: the 2 x 2 x 4 atlas pixels the image covered
    // (removed) and the image's (inserted), at the same rectangle.
    EXPECT_TRUE(imageChange.IsReplace());
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(imageChange.GetRemovedRect().Min[k], imageChange.GetInsertedRect().Min[k]);
        EXPECT_EQ(imageChange.GetRemovedRect().Max[k], imageChange.GetInsertedRect().Max[k]);
    }
    // The replaced area is 2 x 2 pixels of 4 bytes, 16 bytes each for the removed and the inserted
    // pixels. The final 32 is what a record without an image change reports in the MemorySizes
    // test.
    EXPECT_EQ(vSignalled[1]->GetMemorySize(), (16u + 16u) + (16u + 16u) + 147u + 32u);

    // Undoing only the second packing puts back the clear atlas pixels it
    // covered (not opaque black); redoing it brings the image back.
    Image& atlas = *first.pMaterial->DiffuseMap();
    // A record can be applied without its list. This one is the latest, so no later record depends
    // on the pixels it puts back.
    vSignalled[1]->Apply(set, false);
    EXPECT_EQ(imgtest::PixelBytes(atlas, uint32_t(second.x), uint32_t(second.y)), (std::vector<unsigned>{0, 0, 0, 0}));
    // The first image keeps its value, so undo writes only inside the second one's rectangle.
    EXPECT_EQ(atlas.GetPixel(uint32_t(first.x), uint32_t(first.y))[0], 9u);
    vSignalled[1]->Apply(set, true);
    EXPECT_EQ(atlas.GetPixel(uint32_t(second.x), uint32_t(second.y))[0], 8u);

    // Packing outside a change records and signals nothing.
    set.FindOrAddMaterialForImage(*Block(2, 2, 7));
    EXPECT_EQ(vSignalled.size(), 2u);
}

TEST(MaterialSetChangeTest, FailedApplicationsAreReportedAndTheRestRuns)
{
    MaterialSet set;
    set.CreateMaterial("a");
    auto pMissing = std::make_shared<MaterialDiffuseMapChange>();
    // No material has id 5, so applying this record finds nothing to change.
    pMissing->Set(5, std::make_shared<xgm::ImageChange>());
    MaterialSetChangeList list;
    list.Append(std::make_shared<MaterialAddedChange>(set.GetMaterial(0)));  // id 0 is taken: add fails
    list.Append(pMissing);
    // Placed last on purpose of the check: it succeeds only if Apply goes on after the two
    // failures before it.
    list.Append(std::make_shared<MaterialRemovedChange>(set.GetMaterial(0)));
    xgm::DebugOutputCapture capture;
    list.Apply(set, true);
    const std::string sText = capture.Text();
    EXPECT_NE(sText.find("] - bOK\n"), std::string::npos) << sText;
    EXPECT_NE(sText.find("] - pMat && pMat->DiffuseMap()\n"), std::string::npos) << sText;
    EXPECT_EQ(set.GetMaterialCount(), 0u);  // the last record still ran

    capture.Clear();
    MaterialDiffuseMapChange empty;
    // A record that was never set carries id -1, and applying it gives the same report as a
    // missing material.
    EXPECT_EQ(empty.GetMaterialID(), -1);
    empty.Apply(set, true);
    EXPECT_NE(capture.Text().find("pMat && pMat->DiffuseMap()"), std::string::npos);
}

TEST(MaterialSetChangeTest, MemorySizes)
{
    auto pMaterial = std::make_shared<Material>();
    pMaterial->SetName("m");
    pMaterial->SetDiffuseMap(std::make_shared<Image>(4, 4, 4));
    MaterialSetChangeList list;
    list.Append(std::make_shared<MaterialAddedChange>(pMaterial));
    EXPECT_EQ(list.GetMemorySize(), 81u);
    pMaterial->SetTexturePath("abc");
    list.Append(std::make_shared<MaterialRemovedChange>(pMaterial));
    // The three letters of the path raise the second record from 81 to 84. The first still counts
    // 81, as it holds a copy made before the path was set.
    EXPECT_EQ(list.GetMemorySize(), 81u + 84u);
    auto pMap = std::make_shared<MaterialDiffuseMapChange>();
    EXPECT_EQ(pMap->GetMemorySize(), 32u);
}

}  // namespace
