// The brush-texture library: built-in entries, folder order, imports under
// free names, failures, row order of images and icons.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>
#include <vector>

#include <sys/stat.h>

#include "LibraryTestUtil.h"
#include "image/Image.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryLoader.h"

namespace fc {
namespace test {
namespace {

// Runs the library against real folders and picture files and compares the entry names in library
// order. Files in a folder arrive either through the library's own loader, while the test pumps
// the UI-thread queue, or on the test's thread through InitializeAndLoad. Imports need neither:
// their results are there when the call returns. Rows records what ItemAdded announces from the
// moment it is connected, so the place where it is constructed decides which entries it sees.
QStringList Names(const BrushTextureLibrary& library)
{
    return LibraryNames<&BrushTextureLibrary::GetTexture>(library);
}

using Rows = AddedRows<BrushTextureLibrary, &BrushTextureLibrary::GetTexture>;

TEST(BrushTextureLibraryTest, EmptyFolderGivesTheTwoBuiltInEntries)
{
    BrushTextureLibrary library;
    ASSERT_TRUE(library.Initialize(FreshFolder("brush_empty")));
    EXPECT_EQ(Names(library), QStringList({"//DUMMY", "//SOLID"}));
    const auto pSolid = library.GetTexture(library.FindTexture("//SOLID"));
    ASSERT_NE(pSolid, nullptr);
    EXPECT_EQ(pSolid->GetImage()->Width(), 512u);
    EXPECT_TRUE(pSolid->GetPath().endsWith("/this_is_an_invalid_filename.png"));
    const auto pIcon = library.GetIcon(library.FindTexture("//DUMMY"));
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->Width(), 64u);
    EXPECT_EQ(pIcon->GetPixel(10, 10)[0], 255);
}

TEST(BrushTextureLibraryTest, MissingFolderGivesNothing)
{
    RecordingBoxes boxes;
    BrushTextureLibrary library;
    // The subfolder does not exist; the failure shows in the return value alone, with no built-ins
    // and no box.
    EXPECT_FALSE(library.Initialize(FreshFolder("brush_missing") + "/nothing"));
    EXPECT_TRUE(library.GetHandles().empty());
    EXPECT_TRUE(boxes.vBoxes.empty());
    library.ImportTexture(FreshFolder("brush_src") + "/none.png");
    EXPECT_TRUE(library.GetHandles().empty());
}

TEST(BrushTextureLibraryTest, FilesLoadInDescendingNameOrderAfterTheBuiltIns)
{
    const QString sFolder = FreshFolder("brush_order");
    for (const char* pName : {"b.png", "A.png", "c.png"}) {
        WritePicture(sFolder + "/" + pName);
    }
    // Neither an entry nor a box comes of it: the five announcements are two built-ins and three
    // pictures.
    WriteTextFile(sFolder + "/notes.txt", "not an image");
    RecordingBoxes boxes;
    BrushTextureLibrary library;
    // Connected before Initialize, or the rows of the built-ins would be missed.
    Rows rows(library);
    ASSERT_TRUE(library.Initialize(sFolder));
    ASSERT_TRUE(PumpUntil([&rows]() { return rows.vNames.size() == 5; }));
    EXPECT_EQ(Names(library), QStringList({"//DUMMY", "//SOLID", "c", "b", "A"}));
    // Both built-ins announce row 1; the pictures follow with 2, 3 and 4, the zero-based places of
    // c, b and A in the list above.
    EXPECT_EQ(rows.vRows, std::vector<int>({1, 1, 2, 3, 4}));
    EXPECT_TRUE(boxes.vBoxes.empty());
}

TEST(BrushTextureLibraryTest, ImagesAreBottomUpAndIconsTopDown)
{
    const QString sFolder = FreshFolder("brush_rows");
    WritePicture(sFolder + "/pic.png");
    BrushTexture entry;
    ASSERT_TRUE(BrushTextureLibrary::LoadBrushTexture(sFolder + "/pic.png", entry));
    EXPECT_EQ(entry.GetName(), "pic");
    const unsigned char* pBottom = entry.GetImage()->GetPixel(0, 0);
    // The picture is red on top and blue at the bottom, so blue at row 0, read as RGBA, means the
    // bottom row is stored first.
    EXPECT_EQ(std::vector<int>(pBottom, pBottom + 4), std::vector<int>({0, 0, 255, 255}));
    ASSERT_EQ(entry.GetIcon()->Width(), 64u);
    const unsigned char* pTop = entry.GetIcon()->GetPixel(0, 0);
    EXPECT_EQ(std::vector<int>(pTop, pTop + 4), std::vector<int>({255, 0, 0, 255}));
    // The entry is passed in already filled, to show that a failed load leaves its name as it was.
    EXPECT_FALSE(BrushTextureLibrary::LoadBrushTexture(sFolder + "/none.png", entry));
    EXPECT_EQ(entry.GetName(), "pic");
}

TEST(BrushTextureLibraryTest, ImportTakesTheNextFreeNameAndRowOne)
{
    const QString sFolder = FreshFolder("brush_import");
    WritePicture(sFolder + "/leaf.png");
    WritePicture(sFolder + "/leaf_1.png");
    const QString sSource = FreshFolder("brush_source");
    WritePicture(sSource + "/leaf.png");

    BrushTextureLibrary library;
    ASSERT_TRUE(library.Initialize(sFolder));
    // Keeps the two pictures already in the folder from being announced, so the import is the one
    // row recorded.
    library.GetLoader().Stop();
    Rows rows(library);
    library.ImportTexture(sSource + "/leaf.png");
    // leaf and leaf_1 are taken, so the number counts on to 2.
    EXPECT_TRUE(QFileInfo(sFolder + "/leaf_2.png").isFile());
    ASSERT_EQ(rows.vRows, std::vector<int>({1}));
    EXPECT_EQ(rows.vNames, QStringList({"leaf_2"}));
    EXPECT_EQ(Names(library).first(), "leaf_2");

    // A pipe is not imported (its copy would block).
    ASSERT_EQ(mkfifo((sSource + "/pipe.png").toUtf8().constData(), 0600), 0);
    library.ImportTexture(sSource + "/pipe.png");
    EXPECT_EQ(rows.vRows.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(sFolder + "/pipe.png"));
}

TEST(BrushTextureLibraryTest, NonImageImportFailsVisiblyAndKeepsTheCopy)
{
    const QString sFolder = FreshFolder("brush_bad");
    const QString sSource = FreshFolder("brush_bad_source");
    // The name passes for a picture; the content is what fails.
    WriteTextFile(sSource + "/fake.png", "this is text");
    RecordingBoxes boxes;
    BrushTextureLibrary library;
    ASSERT_TRUE(library.Initialize(sFolder));
    library.ImportTexture(sSource + "/fake.png");
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Import Failed");
    EXPECT_EQ(boxes.vBoxes[0].sText,
              "Sorry, this file could not be imported. Perhaps it is not the right format? Try opening and re-saving "
              "in an image editor");
    EXPECT_TRUE(QFileInfo(sFolder + "/fake.png").isFile());
    EXPECT_EQ(Names(library), QStringList({"//DUMMY", "//SOLID"}));
}

TEST(BrushTextureLibraryTest, FindDiscardAndFindAndLoad)
{
    const QString sFolder = FreshFolder("brush_find");
    WritePicture(sFolder + "/stone.png");
    WritePicture(sFolder + "/stone.jpg");
    BrushTextureLibrary library;
    // The helper's own ASSERT returns from the helper alone; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(InitializeAndLoad(library, sFolder));
    EXPECT_EQ(Names(library), QStringList({"//DUMMY", "//SOLID", "stone", "stone"}));
    // Two entries share the name; the first in list order wins, and descending file names put
    // stone.png before stone.jpg.
    const auto hStone = library.FindTexture("stone");
    EXPECT_EQ(library.GetTexture(hStone)->GetPath(), sFolder + "/stone.png");
    // Lookup by name respects case, unlike CompareNamesNoCase, and a miss gives an invalid handle.
    EXPECT_FALSE(library.IsValidTexture(library.FindTexture("Stone")));

    library.DiscardTexture(hStone);
    EXPECT_FALSE(QFileInfo::exists(sFolder + "/stone.png"));
    library.DiscardTexture(library.FindTexture("//SOLID"));
    EXPECT_EQ(Names(library), QStringList({"//DUMMY", "stone"}));

    // Matches part of the path: one.j sits inside stone.jpg but not in the entry name stone.
    const auto pFound = library.FindAndLoadTexture("one.j");
    ASSERT_NE(pFound, nullptr);
    EXPECT_EQ(pFound->GetPath(), sFolder + "/stone.jpg");
    EXPECT_EQ(library.FindAndLoadTexture("marble"), nullptr);
}

TEST(BrushTextureLibraryTest, NamesCompareIgnoringCaseWithPrefixesFirst)
{
    // A comparison by character code would say no, as B (66) comes before a (97).
    EXPECT_TRUE(BrushTextureLibrary::CompareNamesNoCase("a", "B"));
    EXPECT_TRUE(BrushTextureLibrary::CompareNamesNoCase("B", "c"));
    EXPECT_TRUE(BrushTextureLibrary::CompareNamesNoCase("ab", "abc"));
    EXPECT_FALSE(BrushTextureLibrary::CompareNamesNoCase("abc", "ab"));
    // The two are equal apart from case, and a strict order, as sorting needs, answers false for
    // equals.
    EXPECT_FALSE(BrushTextureLibrary::CompareNamesNoCase("Ab", "aB"));
}

}  // namespace
}  // namespace test
}  // namespace fc
