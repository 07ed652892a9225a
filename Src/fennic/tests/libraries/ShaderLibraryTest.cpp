// The shader library: the built-in programs and light image in their order,
// the folder's light images after them, imports announced right after the
// placeholder row, discards that delete only light-image files, and the
// restore of a light image the loader has not delivered yet.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>
#include <vector>

#include <sys/stat.h>

#include "LibraryTestUtil.h"
#include "image/Image.h"
#include "libraries/LibraryLoader.h"
#include "libraries/ShaderLibrary.h"

namespace fc {
namespace test {
namespace {

QStringList Names(const ShaderLibrary& library)
{
    return LibraryNames<&ShaderLibrary::GetShader>(library);
}

std::vector<int> Pixel(const xgm::Image& image, uint32_t x, uint32_t y)
{
    const unsigned char* p = image.GetPixel(x, y);
    return std::vector<int>(p, p + 4);
}

using Rows = AddedRows<ShaderLibrary, &ShaderLibrary::GetShader>;

// "//OVERHANG" stands twice, at the front as the placeholder and again as the last entry.
// FindShader returns the earlier one, so the last is reached only through its handle.
const QStringList s_vBuiltIns = {"//OVERHANG",      "//KEL_GLOSSY", "//PHONG",     "//TEXTURED_UNLIT",
                                 "//TEXTURED",      "//XRAY",       "//UVCHECKER", "//OVERHANG"};

TEST(ShaderLibraryTest, AnEmptyFolderGivesTheEightBuiltInEntriesInOrder)
{
    const QString sFolder = FreshFolder("shader_empty");
    RecordingBoxes boxes;
    ShaderLibrary library;
    Rows rows(library);
    ASSERT_TRUE(library.Initialize(sFolder));
    library.GetLoader().Stop();
    EXPECT_EQ(Names(library), s_vBuiltIns);
    // With parentheses this means eight times the value 1. Each built-in is announced at row 1,
    // the placeholder included, so the rows do not tell the order; the name list does.
    EXPECT_EQ(rows.vRows, std::vector<int>(8, 1));
    EXPECT_TRUE(boxes.vBoxes.empty());

    // The first "//OVERHANG" is the white placeholder naming no file.
    const auto hFirst = library.FindShader("//OVERHANG");
    EXPECT_EQ(hFirst, library.GetHandles().front());
    const auto pPlaceholder = library.GetShader(hFirst);
    EXPECT_EQ(pPlaceholder->GetKind(), ShaderLibraryItem::Shader);
    EXPECT_EQ(pPlaceholder->GetPath(), sFolder + "/this_is_an_invalid_filename.vert");
    EXPECT_EQ(Pixel(*library.GetIcon(hFirst), 20, 20), std::vector<int>({255, 255, 255, 255}));

    // A program's path is built from the folder, but no such file has to exist: the folder is
    // empty here and the entry is still listed. The light image below comes from a Qt resource
    // instead, whose path starts with a colon.
    const auto pPhong = library.GetShader(library.FindShader("//PHONG"));
    EXPECT_EQ(pPhong->GetPath(), sFolder + "/phong.vert");
    EXPECT_EQ(pPhong->GetImage(), nullptr);
    const auto pGlossy = library.GetShader(library.FindShader("//KEL_GLOSSY"));
    EXPECT_EQ(pGlossy->GetKind(), ShaderLibraryItem::LightImage);
    EXPECT_EQ(pGlossy->GetPath(), ":/KEL_GLOSSY.png");
    ASSERT_NE(pGlossy->GetImage(), nullptr);
    EXPECT_EQ(pGlossy->GetImage()->Width(), 512u);

    // Every icon is 64 x 64; the programs' own icons were read (no blue stand-in).
    for (const auto& hItem : library.GetHandles()) {
        const auto pIcon = library.GetIcon(hItem);
        ASSERT_NE(pIcon, nullptr);
        EXPECT_EQ(pIcon->Width(), 64u);
        EXPECT_EQ(pIcon->Height(), 64u);
        EXPECT_NE(Pixel(*pIcon, 32, 32), std::vector<int>({0, 0, 255, 255})) << library.GetShader(hItem)->GetName().toStdString();
    }
}

TEST(ShaderLibraryTest, AMissingFolderGivesAnEmptyList)
{
    RecordingBoxes boxes;
    ShaderLibrary library;
    EXPECT_FALSE(library.Initialize(FreshFolder("shader_missing") + "/nothing"));
    EXPECT_TRUE(library.GetHandles().empty());
    EXPECT_FALSE(library.IsValidShader(library.FindShader("//PHONG")));
    EXPECT_EQ(library.GetShader(library.FindShader("//PHONG")), nullptr);
    EXPECT_EQ(library.FindAndLoadItem("p"), nullptr);
    EXPECT_TRUE(boxes.vBoxes.empty());
}

TEST(ShaderLibraryTest, TheFoldersLightImagesFollowTheBuiltInsAndOtherFilesAreDroppedSilently)
{
    const QString sFolder = FreshFolder("shader_folder");
    WritePicture(sFolder + "/b.png");
    WritePicture(sFolder + "/A.png");
    WriteTextFile(sFolder + "/readme.txt", "not an image");
    RecordingBoxes boxes;
    ShaderLibrary library;
    Rows rows(library);
    ASSERT_TRUE(library.Initialize(sFolder));
    // Eight built-ins and two images make ten rows.
    ASSERT_TRUE(PumpUntil([&rows]() { return rows.vNames.size() >= 10; }));
    // This second wait is needed because readme.txt gives no row. It could still be queued after
    // the tenth, and the check for message boxes would then come too early.
    ASSERT_TRUE(PumpUntil([&library]() { return library.GetLoader().PendingCount() == 0; }));
    EXPECT_EQ(Names(library), s_vBuiltIns + QStringList({"b", "A"}));
    // The first eight rows belong to the built-ins. The folder's images are appended, and their
    // rows 8 and 9 are their places in the list counted from 0.
    EXPECT_EQ(std::vector<int>(rows.vRows.begin() + 8, rows.vRows.end()), std::vector<int>({8, 9}));
    EXPECT_TRUE(boxes.vBoxes.empty());
}

TEST(ShaderLibraryTest, ALightImageIsStoredBottomUpAndItsIconTopDown)
{
    const QString sPath = FreshFolder("shader_rows") + "/pic.png";
    WritePicture(sPath);
    ShaderLibraryItem item;
    ASSERT_TRUE(ShaderLibrary::LoadLightImage(sPath, item));
    EXPECT_EQ(item.GetKind(), ShaderLibraryItem::LightImage);
    EXPECT_EQ(item.GetName(), "pic");
    EXPECT_EQ(item.GetPath(), sPath);
    // Row 0 of the stored image is the picture's bottom row, while row 0 of the icon is its top
    // row, so the same coordinates give blue here and red there. A missing or doubled flip would
    // change one of the two.
    EXPECT_EQ(Pixel(*item.GetImage(), 0, 0), std::vector<int>({0, 0, 255, 255}));
    ASSERT_EQ(item.GetIcon()->Width(), 64u);
    EXPECT_EQ(Pixel(*item.GetIcon(), 0, 0), std::vector<int>({255, 0, 0, 255}));

    ShaderLibraryItem untouched;
    EXPECT_FALSE(ShaderLibrary::LoadLightImage(sPath + ".none", untouched));
    EXPECT_TRUE(untouched.GetName().isEmpty());
    // A new item is of kind Shader, so this shows that the failed load did not already mark it as
    // a light image.
    EXPECT_EQ(untouched.GetKind(), ShaderLibraryItem::Shader);
}

TEST(ShaderLibraryTest, AnImportTakesTheNextFreeNameAndIsAnnouncedAtRowOne)
{
    const QString sFolder = FreshFolder("shader_import");
    WritePicture(sFolder + "/glossy.png");
    const QString sSource = FreshFolder("shader_import_source");
    WritePicture(sSource + "/glossy.png");
    RecordingBoxes boxes;
    ShaderLibrary library;
    InitializeAndLoad(library, sFolder);
    Rows rows(library);
    library.Import(sSource + "/glossy.png");
    EXPECT_TRUE(QFileInfo(sFolder + "/glossy_1.png").isFile());
    EXPECT_EQ(rows.vNames, QStringList({"glossy_1"}));
    // The announced row is 1 although the entry is first in the list: for imports, as for the
    // built-ins, the row is not the list position.
    EXPECT_EQ(rows.vRows, std::vector<int>({1}));
    EXPECT_EQ(Names(library).first(), "glossy_1");
    EXPECT_TRUE(boxes.vBoxes.empty());

    // Neither a missing source nor a pipe (its copy would block) is imported.
    library.Import(sSource + "/none.png");
    ASSERT_EQ(mkfifo((sSource + "/pipe.png").toUtf8().constData(), 0600), 0);
    library.Import(sSource + "/pipe.png");
    EXPECT_EQ(rows.vRows.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(sFolder + "/pipe.png"));
}

TEST(ShaderLibraryTest, AnImportThatIsNoImageFailsVisiblyAndKeepsTheCopy)
{
    const QString sFolder = FreshFolder("shader_bad");
    const QString sSource = FreshFolder("shader_bad_source");
    WriteTextFile(sSource + "/bad.png", "this is text");
    RecordingBoxes boxes;
    ShaderLibrary library;
    InitializeAndLoad(library, sFolder);
    library.Import(sSource + "/bad.png");
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Import Failed");
    EXPECT_EQ(boxes.vBoxes[0].sText,
              "Sorry, this file could not be imported. Perhaps it is not the right format? Try opening and re-saving "
              "in an image editor");
    EXPECT_EQ(boxes.vBoxes[0].nIcon, ModalIconCritical);
    // Unlike a refused polygon, the copy stays in the folder although no entry is made for it.
    EXPECT_TRUE(QFileInfo(sFolder + "/bad.png").isFile());
    EXPECT_EQ(Names(library), s_vBuiltIns);
}

TEST(ShaderLibraryTest, DiscardDeletesOnlyLightImageFiles)
{
    const QString sFolder = FreshFolder("shader_discard");
    WritePicture(sFolder + "/chrome.png");
    // A file named like a program's: discarding the program must leave it.
    WriteTextFile(sFolder + "/phong.vert", "void main() {}");
    ShaderLibrary library;
    InitializeAndLoad(library, sFolder);
    ASSERT_TRUE(library.IsValidShader(library.FindShader("chrome")));

    library.Discard(library.FindShader("//PHONG"));
    EXPECT_TRUE(QFileInfo(sFolder + "/phong.vert").isFile());
    EXPECT_FALSE(library.IsValidShader(library.FindShader("//PHONG")));
    // This entry is a light image, so its kind does not hold Discard back. Its path is a Qt
    // resource, though, which is read-only, so the picture stays while the entry goes.
    library.Discard(library.FindShader("//KEL_GLOSSY"));
    EXPECT_TRUE(QFileInfo(":/KEL_GLOSSY.png").exists());
    library.Discard(library.FindShader("chrome"));
    EXPECT_FALSE(QFileInfo::exists(sFolder + "/chrome.png"));
    // Nine entries less three leave six, both of the "//OVERHANG" ones among them.
    EXPECT_EQ(Names(library), QStringList({"//OVERHANG", "//TEXTURED_UNLIT", "//TEXTURED", "//XRAY", "//UVCHECKER",
                                           "//OVERHANG"}));
}

TEST(ShaderLibraryTest, FindAndLoadItemTakesTheFirstFileInNameOrderContainingTheText)
{
    const QString sFolder = FreshFolder("shader_find");
    WritePicture(sFolder + "/brushed_metal.png");
    WritePicture(sFolder + "/metal.png");
    // This name comes first in name order and contains the text, but the file is no image, so the
    // search has to go on to brushed_metal.png instead of giving up.
    WriteTextFile(sFolder + "/a_metal.png", "not an image");
    ShaderLibrary library;
    ASSERT_TRUE(library.Initialize(sFolder));
    // With the loader stopped and no events pumped, the folder's images stay out of the list, so
    // the item must come from the file itself.
    library.GetLoader().Stop();
    Rows rows(library);
    const auto pItem = library.FindAndLoadItem("metal");
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetName(), "brushed_metal");
    EXPECT_EQ(pItem->GetPath(), sFolder + "/brushed_metal.png");
    EXPECT_EQ(pItem->GetKind(), ShaderLibraryItem::LightImage);
    // The item is only handed back: it gets no entry and no row.
    EXPECT_FALSE(library.IsValidShader(library.FindShader("brushed_metal")));
    EXPECT_TRUE(rows.vRows.empty());
    // The text is matched with its case, so "Metal" finds none of the three files.
    EXPECT_EQ(library.FindAndLoadItem("Metal"), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
