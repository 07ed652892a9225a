// Scene files: save, open and append round trips, the save usage report, the
// "Discard?" question, failed writes that keep the old file, and unreadable
// files that change nothing.

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

#include "Core/ActionHistory.h"
#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "core/IFrameBufferManager.h"
#include "SceneGraph/Scene.h"
#include "qtui/files/MeshImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AbstractUI.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"

namespace {

using namespace fc;
using namespace fc::test;

// One usage report as the signal delivered it. The fixture stores these in arrival order, so a
// test can check both how many there were and what they said.
struct SaveReport
{
    std::string sCommand;
    kelGA::CMD_PARAMS params;
};

// Gives each test a fresh host and folder. A test queues its answers in m_Boxes and m_Dialogs
// before it runs a command, and afterwards reads the questions, titles, filters and folders they
// recorded.
class SceneFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        // Config is one instance shared by the whole process, so the direction is set for each
        // test rather than inherited from an earlier one.
        Config::GetInstance()->SetUpDirection(0);
        m_sFolder = NewTestFolder();
        // The slot captures this and appends to m_vReports, so the connection must not outlive the
        // fixture; TearDown ends it while the vector still exists.
        m_Connection = kelGA::CommandWithParamsSignal().Connect(
            [this](std::string sCommand, kelGA::CMD_PARAMS params) { m_vReports.push_back({sCommand, params}); });
    }

    void TearDown() override { m_Connection.Disconnect(); }

    // A scene of one imported box (12 triangles, 8 vertices).
    void ImportBox(const QString& sName, bool bAppend)
    {
        const float vMin[3] = {0, 0, 0}, vMax[3] = {2, 1, 1};
        const QString sPath = m_sFolder + QLatin1Char('/') + sName;
        WriteBoxSTL(sPath, vMin, vMax);
        std::vector<std::shared_ptr<SceneObject>> vObjects;
        // A failed ASSERT returns from this helper only and the calling test runs on, so tests
        // that depend on the object count check it again themselves.
        ASSERT_TRUE(MeshImporter(m_Host).Import(sPath, false, false, bAppend, false, vObjects));
    }

    QString Path(const char* pName) const { return m_sFolder + QLatin1Char('/') + QLatin1String(pName); }
    Scene& GetScene() { return *m_Host.pContext->GetScene(); }
    ActionHistory& History() { return *m_Host.pContext->GetActionHistory(); }

    FakeFileHost m_Host;
    ScriptedBoxes m_Boxes;
    ScriptedFileDialogs m_Dialogs;
    QString m_sFolder;
    xgm::SignalConnection m_Connection;
    // Grows over the whole test. A test that counts the reports of a later save has to clear it
    // first.
    std::vector<SaveReport> m_vReports;
};

TEST_F(SceneFiles, SaveAsThenOpenRoundTrips)
{
    // The same file is imported twice to make the names collide; the reopened scene must still
    // tell them apart as "part.stl" and "part.stl (1)".
    ImportBox(QStringLiteral("part.stl"), false);
    ImportBox(QStringLiteral("part.stl"), true);
    ASSERT_EQ(GetScene().GetObjects().size(), 2u);
    // A scene made from a mesh has no file: Save asks for one.
    m_Dialogs.qPaths.push_back(Path("saved"));
    ASSERT_TRUE(SceneFileCommands(m_Host).SaveScene(false));
    EXPECT_EQ(m_Dialogs.vTitles, QStringList{QStringLiteral("Save As")});
    EXPECT_EQ(m_Dialogs.vFilters, QStringList{QStringLiteral("Fennic Format (*.fnx)")});
    // The dialog answered "saved" with no extension, so finding the file here shows that the
    // command added .fnx itself.
    const QString sFile = Path("saved.fnx");
    EXPECT_TRUE(QFileInfo(sFile).isFile());
    EXPECT_EQ(m_Host.GetSceneFileName(), sFile);
    EXPECT_EQ(m_Host.GetLastSaveFolder(), m_sFolder);
    EXPECT_EQ(m_Host.sTitle.toStdString(), "Halvard Fennic - saved.fnx");
    EXPECT_FALSE(GetScene().IsModified());
    ASSERT_EQ(m_vReports.size(), 1u);
    EXPECT_EQ(m_vReports[0].sCommand, "Fennic.File.Save");
    // Counts are summed over the scene: two boxes of 12 triangles and 8 vertices give 24 and 16.
    // They are sent as doubles.
    EXPECT_EQ(m_vReports[0].params, (kelGA::CMD_PARAMS{{"triangles", 24.0}, {"vertices", 16.0}}));

    // Save again writes silently to the same file.
    ASSERT_TRUE(SceneFileCommands(m_Host).SaveScene(false));
    // Still the one title from the first save: the host now has a file name, so no second dialog
    // was opened.
    EXPECT_EQ(m_Dialogs.vTitles.size(), 1);

    // Open it into a changed scene.
    ImportBox(QStringLiteral("other.stl"), false);
    // Emptied so that the title check below can pass only if opening sets the title again, not
    // because the save left it there.
    m_Host.sTitle.clear();
    ASSERT_TRUE(SceneFileCommands(m_Host).OpenSceneFile(sFile, true));
    ASSERT_EQ(GetScene().GetObjects().size(), 2u);
    EXPECT_EQ(GetScene().GetObjects()[0]->GetName(), L"part.stl");
    EXPECT_EQ(GetScene().GetObjects()[1]->GetName(), L"part.stl (1)");
    EXPECT_EQ(m_Host.GetSceneFileName(), sFile);
    EXPECT_EQ(m_Host.sTitle.toStdString(), "Halvard Fennic - saved.fnx");
    EXPECT_FALSE(GetScene().IsModified());
    EXPECT_FALSE(History().CanUndo());
    EXPECT_EQ(Config::GetInstance()->GetLastLoadedFile(), sFile);
    EXPECT_GE(m_Host.nObjectBrowserShown, 1);
}

TEST_F(SceneFiles, AppendGivesNewIdentitiesAndKeepsTheCurrentFile)
{
    ImportBox(QStringLiteral("part.stl"), false);
    // The saved object stays in the scene, so appending its file brings in a copy of an object
    // that is still live, the case where a stored identity would clash.
    ASSERT_TRUE(SceneFileCommands(m_Host).SaveSceneFile(Path("one.fnx")));
    // Named differently from the appended file; otherwise the later check could not tell a kept
    // name from one taken over by the append.
    m_Host.SetSceneFileName(Path("current.fnx"));
    GetScene().ClearModified();
    SceneFileCommands files(m_Host);
    ASSERT_TRUE(files.AppendSceneFile(Path("one.fnx")));
    ASSERT_TRUE(files.AppendSceneFile(Path("one.fnx")));
    ASSERT_EQ(GetScene().GetObjects().size(), 3u);
    // A set drops duplicates, so three objects give three entries only if no two share an
    // identity.
    std::set<int32_t> ids;
    for (const auto& pObject : GetScene().GetObjects()) {
        ids.insert(pObject->GetID());
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(m_Host.GetSceneFileName(), Path("current.fnx"));
    EXPECT_TRUE(History().CanUndo());
    // Appends are undone one at a time.
    History().Undo(false);
    // One undo takes three objects to two. Had both appends been recorded as one step, a single
    // object would be left.
    EXPECT_EQ(GetScene().GetObjects().size(), 2u);
}

// No path is queued in m_Dialogs, which stands for the user closing the dialog; the save must then
// return false.
TEST_F(SceneFiles, CancelledSaveAsChangesNothingAndReportsNothing)
{
    ImportBox(QStringLiteral("part.stl"), false);
    m_Host.sTitle = QStringLiteral("before");
    EXPECT_FALSE(SceneFileCommands(m_Host).SaveScene(true));
    EXPECT_FALSE(m_Host.HasSceneFile());
    EXPECT_EQ(m_Host.sTitle, QStringLiteral("before"));
    EXPECT_TRUE(m_vReports.empty());
}

TEST_F(SceneFiles, SaveAsStartsInTheLastSaveOrOpenFolderElseTheModelsFolder)
{
    // Never the folder the program happened to be started in.
    ImportBox(QStringLiteral("part.stl"), false);
    const QString sModels = xgm::AbstractUI::GetModelsPath(true);
    // The last save folder wins over the last import folder, and the models folder is used only
    // when both are empty.
    const struct
    {
        const char* pName;
        QString sImportFolder, sSaveFolder, sExpected;
    } vCases[] = {
        {"nothing remembered", QString(), QString(), sModels},
        {"files opened from a folder", Path("in"), QString(), Path("in")},
        {"saved before", Path("in"), Path("out"), Path("out")},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pName);
        // Both folders are set in every row, empty ones included, so nothing remembered from the
        // import or from the previous row decides the result.
        m_Host.SetLastImportFolder(c.sImportFolder);
        m_Host.SetLastSaveFolder(c.sSaveFolder);
        m_Dialogs.vFolders.clear();
        // An empty path cancels the dialog. Only the folder it started in matters here, and no
        // file gets written between rows.
        m_Dialogs.qPaths.push_back(QString());
        EXPECT_FALSE(SceneFileCommands(m_Host).SaveScene(true));
        ASSERT_EQ(m_Dialogs.vFolders.size(), 1);
        EXPECT_EQ(m_Dialogs.vFolders[0], c.sExpected);
    }
}

TEST_F(SceneFiles, NoUsageReportInThePrintContext)
{
    ImportBox(QStringLiteral("part.stl"), false);
    m_Host.bPrintContext = true;
    // With a file name set, the save needs no dialog and really writes, so the missing report
    // comes from the print context and not from a cancelled save.
    m_Host.SetSceneFileName(Path("prx.fnx"));
    EXPECT_TRUE(SceneFileCommands(m_Host).SaveScene(false));
    EXPECT_TRUE(m_vReports.empty());
}

// Limits the size of files this process may write while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t nBytes)
    {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, the write
        // fails with an error the code under test can handle, so this must come before the limit
        // is lowered.
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit limit = m_Old;
        // Only the soft limit changes. The hard limit stays as it was, because an unprivileged
        // process could not raise it again afterwards.
        limit.rlim_cur = nBytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit is lifted while the signal is still ignored, so no
        // write can hit the limit under the default handler.
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_pOldHandler);
    }

private:
    rlimit m_Old{};
    void (*m_pOldHandler)(int);
};

TEST_F(SceneFiles, AFailedSaveKeepsTheOldFileAndTheUnsavedChanges)
{
    ImportBox(QStringLiteral("part.stl"), false);
    const QString sFile = Path("kept.fnx");
    m_Host.SetSceneFileName(sFile);
    ASSERT_TRUE(SceneFileCommands(m_Host).SaveScene(false));
    const std::string sOld = ReadTextFile(sFile);
    ASSERT_FALSE(sOld.empty());

    // A much bigger scene, written where files may not grow past the old one.
    const QString sBig = Path("big.stl");
    WriteTextFile(sBig, BinarySTLBytes(6000));
    std::vector<std::shared_ptr<SceneObject>> vObjects;
    ASSERT_TRUE(MeshImporter(m_Host).Import(sBig, false, false, true, false, vObjects));
    // The first, successful save has already been reported; without this the count below would be
    // two.
    m_vReports.clear();
    // Starts as true so that the false expected below can only come from the save itself.
    bool bSaved = true;
    {
        // An old file of 1,500 bytes would give a limit of 5,596. The limit covers the whole
        // process, so the block ends right after the save and the checks run without it.
        FileSizeLimit limit(sOld.size() + 4096);
        bSaved = SceneFileCommands(m_Host).SaveScene(false);
    }
    EXPECT_FALSE(bSaved);
    EXPECT_EQ(ReadTextFile(sFile), sOld);
    EXPECT_TRUE(GetScene().IsModified());
    ASSERT_FALSE(m_Boxes.vAsked.empty());
    EXPECT_EQ(m_Boxes.vAsked.back().sHeading.toStdString(), "Fennic");
    // The box says why: the system's words for the write that failed.
    EXPECT_EQ(m_Boxes.vAsked.back().sText, QStringLiteral("Error writing file %1: File too large").arg(sFile));
    // The save is reported whether or not the write succeeded.
    ASSERT_EQ(m_vReports.size(), 1u);
    EXPECT_EQ(m_vReports[0].sCommand, "Fennic.File.Save");
}

// Records what the view was asked to grab.
class RecordingGrabber : public xgm::IFrameBufferManager
{
public:
    std::shared_ptr<xgm::Image> GrabImage(const Wm4::AxisAlignedBox2f&, int, bool) override { return nullptr; }
    // Answers true without writing anything, so the test can check the path and arguments but not
    // an image file.
    bool GrabToFile(const QString& sFileName, const Wm4::AxisAlignedBox2f& grabbed, int nMaxSize, bool bAlpha) override
    {
        sPath = sFileName;
        region = grabbed;
        bWithAlpha = bAlpha;
        nSize = nMaxSize;
        return true;
    }
    QImage GrabQImage(const Wm4::AxisAlignedBox2f&, bool) override { return QImage(); }

    QString sPath;
    Wm4::AxisAlignedBox2f region{0, 0, 0, 0};
    bool bWithAlpha = false;
    // Starts at a value the test does not expect, so the 0 it checks for must have been passed in.
    int nSize = -1;
};

TEST_F(SceneFiles, TheThumbnailGoesToAPrivateFolderCroppedToTheMeshes)
{
    ImportBox(QStringLiteral("thumb.stl"), false);
    auto pCamera = std::make_shared<xgm::Camera>();
    pCamera->SetViewport(0, 0, 400, 300);
    pCamera->SetPerspective(50, 400.0f / 300.0f, 0.5f, 500);
    pCamera->SetFrame(Wm4::Vector3f(0, 0, 10), Wm4::Vector3f(-1, 0, 0), Wm4::Vector3f(0, 1, 0), Wm4::Vector3f(0, 0, 0));
    auto pGrabber = std::make_shared<RecordingGrabber>();
    // The camera and the grabber have to be in place before the thumbnail is saved: one determines
    // the crop, the other receives it.
    m_Host.pContext->GetToolManager()->SetCamera(pCamera);
    m_Host.pContext->GetToolManager()->SetImageRenderer(pGrabber);

    const QString sPath = SceneFileCommands(m_Host).SaveSceneThumbnail();
    EXPECT_EQ(pGrabber->sPath, sPath);
    EXPECT_TRUE(pGrabber->bWithAlpha);
    EXPECT_EQ(pGrabber->nSize, 0);
    const QFileInfo info(sPath);
    EXPECT_EQ(info.fileName().toStdString(), "thumbnail.png");
    EXPECT_NE(info.absolutePath(), QDir::tempPath());
    // Masks out the owner's bits and requires the rest to be zero: no access for group or others
    // on the folder that holds the image.
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // The box (largest side 2) seen from 10 units away: a small rectangle
    // around the view's centre.
    const Wm4::AxisAlignedBox2f& region = pGrabber->region;
    EXPECT_LT(region.Min[0], 200.0f);
    EXPECT_GT(region.Max[0], 200.0f);
    EXPECT_LT(region.Min[1], 150.0f);
    EXPECT_GT(region.Max[1], 150.0f);
    // Taking 50 as a vertical angle in degrees, the 300 pixels span about 9.3 units at distance
    // 10, or 32 pixels a unit. A side of 2 then covers about 64 pixels, well inside the bounds of
    // 20 and 200.
    EXPECT_GT(region.Max[0] - region.Min[0], 20.0f);
    EXPECT_LT(region.Max[0] - region.Min[0], 200.0f);
}

// The first two flags and nAnswer set the case up; bAsked and bDialogShown are what must follow.
// nAnswer is the index of the button: 0 for Yes, 1 for No, -1 for a box closed without a choice.
struct DiscardCase
{
    const char* pName;
    bool bObjects;
    bool bModified;
    int nAnswer;
    bool bAsked;
    bool bDialogShown;
};

class SceneFilesDiscard : public SceneFiles, public ::testing::WithParamInterface<DiscardCase>
{
};

TEST_P(SceneFilesDiscard, OpenAsksBeforeDiscardingUnsavedChanges)
{
    const DiscardCase& c = GetParam();
    ImportBox(QStringLiteral("part.stl"), false);
    if (c.bModified) {
        // A plain import leaves the scene unmodified; the appended one makes it modified, which
        // the assertion below confirms before the command runs.
        ImportBox(QStringLiteral("more.stl"), true);
    }
    if (!c.bObjects) {
        // Removal comes after the imports, so the scene ends up empty yet still marked as
        // modified, the combination the last case needs.
        GetScene().RemoveAll();
    }
    ASSERT_EQ(GetScene().IsModified(), c.bModified);
    // Serves as a marker: it is cleared only when the command gets past the question, so it shows
    // how far the command went.
    m_Host.SetCurrentAssetID(QStringLiteral("asset"));
    m_Boxes.qAnswers.push_back(c.nAnswer);
    SceneFileCommands(m_Host).OpenFileCommand();
    EXPECT_EQ(!m_Boxes.vAsked.empty(), c.bAsked);
    if (c.bAsked) {
        EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), "Discard?");
        EXPECT_EQ(m_Boxes.vAsked[0].vCaptions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
    }
    EXPECT_EQ(m_Dialogs.vTitles.size(), c.bDialogShown ? 1 : 0);
    if (c.bDialogShown) {
        EXPECT_EQ(m_Dialogs.vTitles[0].toStdString(), "Open Scene");
        EXPECT_EQ(m_Dialogs.vFilters[0].toStdString(), "fnx Files (*.fnx)");
    }
    // Ending the command before the dialog keeps the asset too.
    EXPECT_EQ(m_Host.GetCurrentAssetID().isEmpty(), c.bDialogShown);
    // No path is queued, so even where the dialog opens nothing is loaded and the objects must be
    // as they were.
    EXPECT_EQ(GetScene().GetObjects().empty(), !c.bObjects);
}

// The generator uses pName as the test's suffix, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFilesDiscard,
    ::testing::Values(DiscardCase{"UnsavedYes", true, true, 0, true, true},
                      DiscardCase{"UnsavedNo", true, true, 1, true, false},
                      DiscardCase{"UnsavedClosedMeansNo", true, true, -1, true, false},
                      DiscardCase{"SavedSceneIsNotAsked", true, false, -1, false, true},
                      DiscardCase{"EmptySceneIsNotAsked", false, true, -1, false, true}),
    [](const ::testing::TestParamInfo<DiscardCase>& info) { return std::string(info.param.pName); });

struct BadSceneCase
{
    const char* pName;
    std::string sBytes;
};

class SceneFilesBad : public SceneFiles, public ::testing::WithParamInterface<BadSceneCase>
{
};

TEST_P(SceneFilesBad, UnreadableFilesLeaveSceneAndHistory)
{
    ImportBox(QStringLiteral("part.stl"), false);
    ASSERT_TRUE(SceneFileCommands(m_Host).SaveSceneFile(Path("good.fnx")));
    // Holding the pointer keeps the object alive, so its address cannot be reused and the later
    // comparison proves it is the same object, not an equal copy.
    const std::shared_ptr<SceneObject> pBefore = GetScene().GetObjects()[0];
    const uint32_t nHistory = History().GetSize();
    m_Host.SetSceneFileName(Path("current.fnx"));
    m_Host.sTitle = QStringLiteral("title");

    std::string sBytes = GetParam().sBytes;
    // This text is a marker, not file content: the valid file it is cut from exists only once the
    // test has saved it.
    if (sBytes == "<truncated>") {
        sBytes = ReadTextFile(Path("good.fnx"));
        // Multiplies before dividing, so 3,000 bytes become 2,000: the beginning is intact and the
        // data breaks off partway.
        sBytes.resize(sBytes.size() * 2 / 3);
    }
    const QString sPath = Path("bad.fnx");
    WriteTextFile(sPath, sBytes);
    const std::string sExpected =
        "File " + sPath.toStdString() + " could not be read. Possibly the file is corrupt, or dependencies are missing.";
    // Both ways of reading run on the same scene, so the first failure must also leave nothing
    // behind that would change the second.
    for (bool bAppend : {false, true}) {
        m_Boxes.vAsked.clear();
        SceneFileCommands files(m_Host);
        EXPECT_FALSE(bAppend ? files.AppendSceneFile(sPath) : files.OpenSceneFile(sPath, true));
        ASSERT_EQ(m_Boxes.vAsked.size(), 1u);
        EXPECT_EQ(m_Boxes.vAsked[0].sHeading.toStdString(), "Error");
        EXPECT_EQ(m_Boxes.vAsked[0].sText.toStdString(), sExpected);
        ASSERT_EQ(GetScene().GetObjects().size(), 1u);
        EXPECT_EQ(GetScene().GetObjects()[0], pBefore);
        EXPECT_EQ(History().GetSize(), nHistory);
        EXPECT_EQ(m_Host.GetSceneFileName(), Path("current.fnx"));
        EXPECT_EQ(m_Host.sTitle, QStringLiteral("title"));
    }
}

// The seed is fixed, so every run gets the same 5,000 bytes. Unsigned arithmetic wraps, and bits
// 16 to 23 are taken because the low bits of such a generator repeat quickly. The first step gives
// 99 * 214013 + 2531011 = 23718298; shifted by 16 that is 361, and its low byte is 105.
std::string NoiseBytes()
{
    std::string s;
    uint32_t x = 99;
    for (int i = 0; i < 5000; ++i) {
        x = x * 214013 + 2531011;
        s.push_back(static_cast<char>((x >> 16) & 0xFF));
    }
    return s;
}

// The first four bytes of HugeLength, read as a little-endian integer, are 2147483647, with just
// three bytes following. "abc" is a separate literal because a hex escape would otherwise swallow
// those letters as further digits.
INSTANTIATE_TEST_SUITE_P(Files, SceneFilesBad,
                         ::testing::Values(BadSceneCase{"Empty", ""}, BadSceneCase{"Truncated", "<truncated>"},
                                           BadSceneCase{"Random", NoiseBytes()},
                                           BadSceneCase{"HugeLength", std::string("\xff\xff\xff\x7f", 4) + "abc"}),
                         [](const ::testing::TestParamInfo<BadSceneCase>& info) { return std::string(info.param.pName); });

}  // namespace
