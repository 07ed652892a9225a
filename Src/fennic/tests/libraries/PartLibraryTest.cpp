// The part library: scan order, folders, the loader hand-over and its rows,
// names of added parts, icons, lookups and removal.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <string>
#include <vector>

#include "LibraryTestUtil.h"
#include "image/Image.h"
#include "libraries/LibraryLoader.h"
#include "libraries/PartLibrary.h"

namespace fc {
namespace test {
namespace {

// ASSERT needs a function returning void. A failure is recorded but only leaves this helper; the
// calling test goes on.
void WritePart(const QString& sPath, bool bWithIcon = false)
{
    PartLibrary::Part part;
    part.m_Part = MakeQuadPart();
    if (bWithIcon) {
        part.m_Part.m_pIcon = std::make_shared<xgm::Image>(40, 40, 4);
        part.m_Part.m_pIcon->Fill(Wm4::Vector4f(0, 0, 1, 1));
    }
    ASSERT_TRUE(PartLibrary::WritePartFiles(part, sPath));
}

QStringList FileNames(std::vector<PartLibrary::PartHandle>& vParts)
{
    // The names keep the order of the handles, so tests can compare scan order directly.
    QStringList vNames;
    for (const auto& hPart : vParts) {
        vNames.append(QFileInfo((*hPart)->m_sPath).fileName());
    }
    return vNames;
}

// Loads every queued request on the calling thread, after stopping the
// library's own loader, and hands the parts over as one batch.
void LoadQueuedAsOneBatch(PartLibrary& library)
{
    // Stopping comes first so that the background thread does not take requests while this thread
    // empties the queue. One test has already stopped the loader when it gets here, so a second
    // Stop must do no harm.
    library.GetLoader().Stop();
    // LoadNext handles one request per call and returns false once there is nothing left to load.
    while (library.GetLoader().LoadNext()) {
    }
    library.ProcessLoadedParts();
}

// The callback keeps a pointer to this object and is not disconnected here. The object must
// therefore not be copied or moved, and must live as long as parts may be announced.
struct Announcements
{
    explicit Announcements(PartLibrary& library)
    {
        library.m_PartAdded.connect([this](PartLibrary::PartHandle hPart, int nRow) {
            vNames.append(QFileInfo((*hPart)->m_sPath).fileName());
            vRows.push_back(nRow);
        });
    }
    // Runs parallel to vRows: entry i of both comes from the same signal.
    QStringList vNames;
    std::vector<int> vRows;
};

TEST(PartLibraryTest, ScansFilesDescendingThenSubfoldersInNameOrder)
{
    const QString sParts = FreshFolder("scan");
    const QString sLib = sParts + "/default";
    // The folders are created out of name order, so the expected order has to come from sorting.
    QDir().mkpath(sLib + "/beta");
    QDir().mkpath(sLib + "/Alpha");
    // The mixed case shows that names compare without regard to case: descending order gives c, B,
    // a, while comparing by character code would give c, a, B.
    for (const char* pName : {"a.obj", "B.obj", "c.obj"}) {
        WritePart(sLib + "/" + pName);
    }
    // The copy is a readable part, but it is missing from the expected list: the scan accepts only
    // the lower-case ".obj" ending.
    QFile::copy(sLib + "/a.obj", sLib + "/part.OBJ");
    WritePart(sLib + "/beta/in_beta.obj");
    WritePart(sLib + "/Alpha/in_alpha.obj");

    PartLibrary library;
    std::vector<QString> vFolderSignals;
    // Connected before Initialize so that no folder found by the scan goes unnoticed.
    library.m_FolderAdded.connect(
        [&vFolderSignals](PartLibrary::FolderHandle hFolder, int nRow) {
            // Each folder is inserted at the front. Signals in the order Alpha, beta therefore
            // leave the list as beta, Alpha, which is checked below.
            EXPECT_EQ(nRow, 0);
            vFolderSignals.push_back((*hFolder)->m_sName);
        });
    // The first argument picks the subfolder: 0 stands for "default" and 1 for "user".
    ASSERT_TRUE(library.Initialize(0, sParts));
    EXPECT_EQ(library.GetRootPath(), sLib + "/");
    LoadQueuedAsOneBatch(library);

    std::vector<PartLibrary::PartHandle> vParts;
    // False asks for the parts of all folders, true only for those of the current one.
    library.GetParts(vParts, false);
    EXPECT_EQ(FileNames(vParts),
              QStringList({"c.obj", "B.obj", "a.obj", "in_alpha.obj", "in_beta.obj"}));
    EXPECT_EQ(vFolderSignals, std::vector<QString>({"Alpha", "beta"}));
    std::vector<PartLibrary::FolderHandle> vFolders;
    library.GetFolders(vFolders);
    ASSERT_EQ(vFolders.size(), 2u);
    EXPECT_EQ((*vFolders[0])->m_sName, "beta");
    EXPECT_EQ((*vFolders[1])->m_sName, "Alpha");
    // A folder's path has no trailing slash, while the root path ends in one.
    EXPECT_EQ((*vFolders[1])->m_sPath, sLib + "/Alpha");
}

TEST(PartLibraryTest, LoadedPartsOfOneBatchShareTheRowAfterTheCurrentFolder)
{
    const QString sParts = FreshFolder("rows");
    PartLibrary library;
    ASSERT_TRUE(library.Initialize(1, sParts));
    library.SetCurrentFolder("My Parts");
    // These three fill rows 0 to 2 of the current folder, so the first free row for the loaded
    // batch is 3.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(library.IsValidPart(library.AddPart(MakeQuadPart(), "x")));
    }
    const QString sUser = sParts + "/user";
    // The folders and files are made after Initialize, so its scan cannot have queued them. They
    // reach the loader only through the requests below, in a known order.
    QDir().mkpath(sUser + "/My Parts");
    QDir().mkpath(sUser + "/my parts old");
    WritePart(sUser + "/My Parts/one.obj");
    WritePart(sUser + "/My Parts/two.obj");
    WritePart(sUser + "/top.obj");
    WritePart(sUser + "/my parts old/old.obj");

    Announcements announced(library);
    // Stopped before the requests are added, so that all four stay queued and end up in one batch.
    library.GetLoader().Stop();
    library.GetLoader().AddRequest({sUser + "/My Parts", sUser + "/My Parts/one.obj"});
    library.GetLoader().AddRequest({sUser, sUser + "/top.obj"});
    library.GetLoader().AddRequest({sUser + "/My Parts", sUser + "/My Parts/two.obj"});
    library.GetLoader().AddRequest({sUser + "/my parts old", sUser + "/my parts old/old.obj"});
    LoadQueuedAsOneBatch(library);

    EXPECT_EQ(announced.vNames, QStringList({"one.obj", "two.obj"}));
    // The row is the folder's part count before the batch and does not advance within it: both
    // parts get 3, not 3 and 4. Parts from the other two folders are not announced.
    EXPECT_EQ(announced.vRows, std::vector<int>({3, 3}));
    std::vector<PartLibrary::PartHandle> vCurrent;
    library.GetParts(vCurrent, true);
    // The count is 3 + 2 + 1: "my parts old" counts as well because it begins with "My Parts" when
    // case is ignored, even though its part was not announced.
    EXPECT_EQ(vCurrent.size(), 6u) << "three added, two announced, and the lower-case old folder";
    std::vector<PartLibrary::PartHandle> vAll;
    library.GetParts(vAll, false);
    EXPECT_EQ(vAll.size(), 7u);
}

TEST(PartLibraryTest, AddedPartsGetNumberedTimeStampedNames)
{
    const QString sParts = FreshFolder("names");
    PartLibrary library;
    ASSERT_TRUE(library.Initialize(1, sParts));
    // A fixed clock makes the time stamp in the file names predictable and puts both parts in the
    // same second.
    library.SetClock([]() { return 1700000000; });
    Announcements announced(library);

    xgm::MeshPart part = MakeQuadPart();
    part.m_pIcon = std::make_shared<xgm::Image>(8, 8, 4);
    const PartLibrary::PartHandle hFirst = library.AddPart(part, "a.b");
    // The folder and everything from the first dot on are dropped, so this name also becomes "a".
    // As 00001 is already taken for this second, the part gets 00002.
    const PartLibrary::PartHandle hSecond = library.AddPart(part, "dir/a.b");
    ASSERT_TRUE(library.IsValidPart(hFirst));
    ASSERT_TRUE(library.IsValidPart(hSecond));
    const QString sFolder = sParts + "/user/";
    EXPECT_EQ((*hFirst)->m_sPath, QDir::cleanPath(sFolder + "1700000000_00001_a.obj"));
    EXPECT_EQ((*hSecond)->m_sPath, QDir::cleanPath(sFolder + "1700000000_00002_a.obj"));
    // The empty suffix stands for the ".obj" file itself.
    for (const char* pSuffix : {"", ".prt", ".png"}) {
        EXPECT_TRUE(QFileInfo((*hFirst)->m_sPath + pSuffix).isFile()) << pSuffix;
    }
    // Parts added by hand are announced at row 0, unlike loaded ones, which go after the existing
    // parts.
    EXPECT_EQ(announced.vRows, std::vector<int>({0, 0}));
    std::vector<PartLibrary::PartHandle> vParts;
    library.GetParts(vParts, false);
    ASSERT_EQ(vParts.size(), 2u);
    EXPECT_EQ(vParts[0], hSecond) << "new parts go to the front";
    EXPECT_TRUE((*hFirst)->m_bBoundaryValid);
}

TEST(PartLibraryTest, AddPartWritesNothingWhenAllNamesOfTheSecondAreTaken)
{
    const QString sParts = FreshFolder("full");
    PartLibrary library;
    ASSERT_TRUE(library.Initialize(1, sParts));
    library.SetClock([]() { return 42; });
    const QString sFolder = sParts + "/user/";
    // Occupies 42_00001_x.obj to 42_00999_x.obj, all the names AddPart may try in this second.
    // Empty files suffice, as only the names matter.
    for (int i = 1; i <= 999; ++i) {
        WriteTextFile(sFolder + QString::asprintf("42_%05d_x.obj", i), "");
    }
    const int nBefore = QDir(sFolder).entryList(QDir::Files).size();
    int nSignals = 0;
    library.m_PartAdded.connect([&nSignals](PartLibrary::PartHandle, int) { ++nSignals; });
    EXPECT_FALSE(library.IsValidPart(library.AddPart(MakeQuadPart(), "x")));
    // All files are counted, so a stray description or icon left by the failed add would show too.
    EXPECT_EQ(QDir(sFolder).entryList(QDir::Files).size(), nBefore);
    EXPECT_EQ(nSignals, 0);
}

TEST(PartLibraryTest, IconsAreFittedAndCentred)
{
    struct IconCase
    {
        uint32_t nWidth, nHeight;
        int x0, y0, x1, y1;  // the opaque rectangle, inclusive
    };
    // 300 x 150 shrinks by a third to 100 x 50, leaving (100 - 50) / 2 = 25 empty rows above, so
    // rows 25 to 74 are filled. 40 x 40 is not enlarged and starts at (100 - 40) / 2 = 30.
    const IconCase vCases[] = {
        {300, 150, 0, 25, 99, 74},
        {40, 40, 30, 30, 69, 69},
        {100, 100, 0, 0, 99, 99},
    };
    for (const IconCase& c : vCases) {
        SCOPED_TRACE(testing::Message() << c.nWidth << " x " << c.nHeight);
        auto pImage = std::make_shared<xgm::Image>(c.nWidth, c.nHeight, 4);
        pImage->Fill(Wm4::Vector4f(1, 1, 1, 1));
        const std::shared_ptr<xgm::Image> pIcon = PartLibrary::MakeIcon(100, pImage);
        ASSERT_NE(pIcon, nullptr);
        ASSERT_EQ(pIcon->Width(), 100u);
        ASSERT_EQ(pIcon->Height(), 100u);
        for (int y = 0; y < 100; ++y) {
            // Steps of 3 save time and still hit the first and last filled columns of the cases:
            // 0, 30, 69 and 99.
            for (int x = 0; x < 100; x += 3) {
                const bool bInside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                // Alpha has to be exactly 0 or 255, so the scaling may not leave half-transparent
                // pixels at the border.
                ASSERT_EQ(pIcon->GetPixel(x, y)[3], bInside ? 255 : 0) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(PartLibrary::MakeIcon(100, nullptr), nullptr);
}

TEST(PartLibraryTest, IconsOfLoadedAndAddedParts)
{
    const QString sParts = FreshFolder("icons");
    QDir().mkpath(sParts + "/user");
    WritePart(sParts + "/user/plain.obj");
    WritePart(sParts + "/user/blue.obj", true);
    PartLibrary library;
    ASSERT_TRUE(library.Initialize(1, sParts));
    LoadQueuedAsOneBatch(library);

    const auto hPlain = library.FindPart(sParts + "/user/plain.obj");
    ASSERT_TRUE(library.IsValidPart(hPlain));
    // A loaded part without an icon file gets a red placeholder. The part's own icon stays null,
    // as checked below, so the placeholder does not become part of its data.
    const std::shared_ptr<xgm::Image> pRed = library.GetPartIcon(hPlain);
    ASSERT_NE(pRed, nullptr);
    EXPECT_EQ(pRed->Width(), 100u);
    const unsigned char* pPixel = pRed->GetPixel(50, 50);
    EXPECT_EQ(std::vector<int>(pPixel, pPixel + 4), std::vector<int>({255, 0, 0, 255}));
    EXPECT_EQ((*hPlain)->m_Part.m_pIcon, nullptr);

    const auto hBlue = library.FindPart(sParts + "/user/blue.obj");
    ASSERT_TRUE(library.IsValidPart(hBlue));
    const std::shared_ptr<xgm::Image> pBlue = library.GetPartIcon(hBlue);
    ASSERT_NE(pBlue, nullptr);
    // The 40 x 40 icon covers pixels 30 to 69, so (50, 50) is blue and (5, 5) lies in the
    // transparent margin.
    EXPECT_EQ(pBlue->GetPixel(50, 50)[2], 255);
    EXPECT_EQ(pBlue->GetPixel(5, 5)[3], 0);

    const auto hAdded = library.AddPart(MakeQuadPart(), "bare");
    // Only loaded parts get the placeholder; a part added without an icon has none.
    EXPECT_EQ(library.GetPartIcon(hAdded), nullptr);
}

TEST(PartLibraryTest, FindIsCaseSensitiveAndRemoveDeletesTheTriple)
{
    const QString sParts = FreshFolder("remove");
    PartLibrary library;
    ASSERT_TRUE(library.Initialize(1, sParts));
    library.SetCurrentFolder("Mine");
    xgm::MeshPart part = MakeQuadPart();
    part.m_pIcon = std::make_shared<xgm::Image>(8, 8, 4);
    const auto hPart = library.AddPart(part, "thing");
    ASSERT_TRUE(library.IsValidPart(hPart));
    // The path is copied because the handle must not be dereferenced once the part is removed.
    const QString sPath = (*hPart)->m_sPath;
    EXPECT_EQ(library.FindPart(sPath), hPart);
    EXPECT_FALSE(library.IsValidPart(library.FindPart(sPath.toUpper())));

    std::vector<PartLibrary::FolderHandle> vFolders;
    library.GetFolders(vFolders);
    ASSERT_EQ(vFolders.size(), 1u);
    EXPECT_EQ((*vFolders[0])->m_sName, "Mine");

    int nSignals = 0;
    library.m_PartAdded.connect([&nSignals](PartLibrary::PartHandle, int) { ++nSignals; });
    library.RemovePart(hPart);
    for (const char* pSuffix : {"", ".prt", ".png"}) {
        EXPECT_FALSE(QFileInfo::exists(sPath + pSuffix)) << pSuffix;
    }
    EXPECT_FALSE(library.IsValidPart(library.FindPart(sPath)));
    EXPECT_EQ(nSignals, 0);
    library.GetFolders(vFolders);
    EXPECT_EQ(vFolders.size(), 1u);
}

TEST(PartLibraryTest, MissingDefaultFolderShowsFolderReadError)
{
    // Has to exist before Initialize so that the message box raised there is recorded.
    RecordingBoxes boxes;
    const QString sParts = FreshFolder("missing");
    PartLibrary library;
    EXPECT_FALSE(library.Initialize(0, sParts));
    ASSERT_EQ(boxes.vBoxes.size(), 1u);
    EXPECT_EQ(boxes.vBoxes[0].sHeading, "Folder Read Error");
    EXPECT_EQ(boxes.vBoxes[0].sText, "Cannot read part library folder " + sParts + "/default");
    // A missing "default" folder is an error and must not be created on the way, whereas the
    // "user" folder may be missing in a fresh location.
    EXPECT_FALSE(QDir(sParts + "/default").exists());
}

TEST(PartLibraryTest, ImportCopiesAPartAndRefusesAnUnreadableOne)
{
    const QString sSource = FreshFolder("source");
    WritePart(sSource + "/chair.obj", true);
    // The face refers to vertices that the file does not define, so no mesh can be built from it.
    WriteTextFile(sSource + "/broken.obj", "f 1 2 3\n");
    const QString sParts = FreshFolder("import");
    PartLibrary library;
    ASSERT_TRUE(library.Initialize(1, sParts));
    const auto hPart = library.ImportPart(sSource + "/chair.obj");
    ASSERT_TRUE(library.IsValidPart(hPart));
    // Imported parts get a fixed base name; the source name "chair" is not carried over.
    EXPECT_TRUE((*hPart)->m_sPath.endsWith("_importedPart.obj"));
    EXPECT_TRUE(QFileInfo((*hPart)->m_sPath + ".png").isFile());
    EXPECT_FALSE(library.IsValidPart(library.ImportPart(sSource + "/broken.obj")));
    std::vector<PartLibrary::PartHandle> vParts;
    library.GetParts(vParts, false);
    // Only the chair is listed, so the refused import left no entry behind.
    EXPECT_EQ(vParts.size(), 1u);
}

TEST(PartLibraryTest, ThePartsOfOneRunAreLoadedByTheNextThroughTheLoaderThread)
{
    const QString sParts = FreshFolder("restart");
    {
        // The inner scope destroys this library before the next one starts, so the second can know
        // the parts only from the files on disk.
        PartLibrary library;
        ASSERT_TRUE(library.Initialize(1, sParts));
        library.AddPart(MakeQuadPart(), "one");
        library.AddPart(MakeQuadPart(), "two");
    }
    PartLibrary library;
    // Connected before Initialize because loading starts there and the announcements must not be
    // missed.
    Announcements announced(library);
    ASSERT_TRUE(library.Initialize(1, sParts));
    // The loader is not stopped here: its own thread does the loading, and pumping lets the
    // finished parts be handed over on this thread.
    ASSERT_TRUE(PumpUntil([&announced]() { return announced.vNames.size() == 2; }));
    std::vector<PartLibrary::PartHandle> vParts;
    library.GetParts(vParts, false);
    EXPECT_EQ(vParts.size(), 2u);
}

TEST(PartLibraryTest, DestroyingTheLibraryMidScanStopsItsLoader)
{
    const QString sParts = FreshFolder("midscan");
    QDir().mkpath(sParts + "/user");
    for (int i = 0; i < 40; ++i) {
        WritePart(sParts + QStringLiteral("/user/p%1.obj").arg(i));
    }
    {
        PartLibrary library;
        ASSERT_TRUE(library.Initialize(1, sParts));
        // Fewer than 35 of 40 pending means at least 6 requests have been taken. The library is
        // then destroyed at the end of the scope, normally with work still queued.
        PumpUntil([&library]() { return library.GetLoader().PendingCount() < 35; });
    }
    // Jobs the loader posted for the destroyed library do nothing.
    MainThreadQueue::GetInstance()->ExecutePending(0);
}

}  // namespace
}  // namespace test
}  // namespace fc
