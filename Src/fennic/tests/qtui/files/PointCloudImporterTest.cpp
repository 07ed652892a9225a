// Point-cloud and parts-folder import. The converter is a stand-in script
// named "Tesselin" that records its arguments and writes STL files, exits
// non-zero, or is missing; its output replaces or appends to the scene as the
// prompt decided. Parts folders are searched in the folder, then in its
// sub-folders in descending case-insensitive order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <map>

#include "FennicTestUtil.h"
#include "FileCommandTestUtil.h"
#include "ProgramFolder.h"
#include "SceneGraph/Scene.h"
#include "qtui/files/PartsFolderImporter.h"
#include "qtui/files/PointCloudImporter.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"

namespace {

using namespace fc;
using namespace fc::test;

// Records the busy dialog and the start-up dialog.
class ConverterHost : public FakeFileHost
{
public:
    void ShowBusyDialog(const QString& sText) override
    {
        // The text is kept after the dialog closes, so that a test can check it once the
        // conversion is over.
        sBusyText = sText;
        bBusy = true;
    }
    void CloseBusyDialog() override { bBusy = false; }
    // Only counts the calls; a test that runs several cases resets the count itself.
    void ShowStartupOpenDialog() override { ++nStartupShown; }

    QString sBusyText;
    bool bBusy = false;
    int nStartupShown = 0;
};

// Answers the multi-file and folder dialogs.
class ChooserDialogs : public IFileDialogPresenter
{
public:
    // SetFileDialogPresenter returns the presenter it replaces. That one is kept for the
    // destructor, so the object answers dialogs exactly as long as it lives.
    ChooserDialogs() : m_pPrevious(SetFileDialogPresenter(this)) {}
    ~ChooserDialogs() override { SetFileDialogPresenter(m_pPrevious); }
    // The single-file dialogs have no scripted answer and return an empty name, as Qt's own do
    // when cancelled.
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QStringList GetOpenFileNames(QWidget*, const QString& sTitle, const QString&, const QString& sFilter) override
    {
        sTitleAsked = sTitle;
        sFilterAsked = sFilter;
        return vFiles;
    }
    QString GetExistingFolder(QWidget*, const QString& sTitle) override
    {
        sTitleAsked = sTitle;
        return sFolder;
    }

    QStringList vFiles;
    // Left empty, it plays a cancelled folder dialog.
    QString sFolder;
    QString sTitleAsked;
    QString sFilterAsked;

private:
    IFileDialogPresenter* m_pPrevious;
};

// A failed ASSERT leaves only this helper, not the calling test, and needs a void function. The
// temporary QTextStream is flushed at the end of its statement, before the file closes, so the
// text is complete on return.
void WriteText(const QString& sPath, const QString& sText)
{
    QFile file(sPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream(&file) << sText;
}

// The stand-in converter: writes its arguments one per line to args.txt
// beside itself, then, as told by the file "mode" there, writes N small STL
// files named after its -o argument ("stl N") or exits with 3 ("fail").
const char* const kConverterScript = R"(#!/bin/sh
here=$(dirname "$0")
: > "$here/args.txt"
for a in "$@"; do printf '%s\n' "$a" >> "$here/args.txt"; done
out=""
while [ $# -gt 0 ]; do
  if [ "$1" = "-o" ]; then out="$2"; fi
  shift
done
read mode count < "$here/mode"
if [ "$mode" = "fail" ]; then exit 3; fi
i=1
while [ $i -le $count ]; do
  x=$i
  cat > "${out}_$i.stl" <<STL
solid t
facet normal 0 0 -1
outer loop
vertex $x 0 0
vertex $x 1 0
vertex $((x + 1)) 0 0
endloop
endfacet
facet normal 0 -1 0
outer loop
vertex $x 0 0
vertex $((x + 1)) 0 0
vertex $x 0 1
endloop
endfacet
facet normal -1 0 0
outer loop
vertex $x 0 0
vertex $x 0 1
vertex $x 1 0
endloop
endfacet
facet normal 1 1 1
outer loop
vertex $((x + 1)) 0 0
vertex $x 1 0
vertex $x 0 1
endloop
endfacet
endsolid t
STL
  i=$((i + 1))
done
exit 0
)";

// The dialogs are a member, so they are installed before SetUp runs and taken out after TearDown.
// A test has to call SetMode before it runs a command, because the script reads its "mode" file on
// each start.
class PointCloudImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        Config::GetInstance()->SetUpDirection(0);
        Config::GetInstance()->SetDialogActiveOption(1, QStringLiteral("Ask"));
        Config::GetInstance()->SetDialogActiveOption(3, QStringLiteral("Ask"));
        // The converter's folder, where it can be started.
        ASSERT_TRUE(m_Programs.IsValid()) << m_Programs.Error();
        m_sConverterFolder = QString::fromStdString(m_Programs.Path());
        qputenv("_Tesselin", m_sConverterFolder.toUtf8());
        ASSERT_FALSE(m_Programs.WriteProgram("Tesselin", kConverterScript).empty()) << m_Programs.Error();
        // The input files are only named, never created: the script records its arguments without
        // opening them.
        m_sInputs = NewTestFolder();
        // A file name with quotes must not add arguments.
        m_Dialogs.vFiles = QStringList{m_sInputs + QLatin1String("/scan.part.asc"),
                                       m_sInputs + QLatin1String("/b\" -o \"elsewhere.asc"),
                                       m_sInputs + QLatin1String("/c d.asc")};
    }

    // The variable belongs to the whole process and would otherwise lead later tests to this
    // test's folder.
    void TearDown() override { qunsetenv("_Tesselin"); }

    // The script splits the line into a word and a count. "stl 2" makes it write two files, the -o
    // argument followed by _1.stl and _2.stl.
    void SetMode(const QString& sMode) { WriteText(m_sConverterFolder + QStringLiteral("/mode"), sMode + '\n'); }

    // Runs the command and waits (bounded) for the converter's end.
    bool RunCommand(PointCloudImporter& importer)
    {
        QEventLoop loop;
        bool bEnded = false;
        // Connected before the command starts, since the conversion may end inside the call, for
        // example when the converter can't be started. The loop is the context object, so the
        // connection ends with it and a second run of the same importer never reaches these dead
        // locals.
        QObject::connect(&importer, &PointCloudImporter::ConversionEnded, &loop, [&] {
            bEnded = true;
            loop.quit();
        });
        // The upper limit for the wait, so a converter that hangs fails the test instead of
        // blocking the program.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        importer.ImportPointCloudFilesCommand();
        // A quit() sent before exec() has no effect. Entering the loop after the conversion has
        // ended would wait out the full 20 seconds.
        if (importer.IsConverting() && !bEnded) {
            loop.exec();
        }
        // False means that the time ran out or that no conversion took place, as after Cancel in
        // the prompt.
        return bEnded;
    }

    QStringList ConverterArguments() const
    {
        QFile file(m_sConverterFolder + QStringLiteral("/args.txt"));
        // If the script never ran there is no file, and the empty list fails the comparison with
        // the expected arguments.
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        // The script ends each argument with a newline, and the split would leave an empty last
        // part without SkipEmptyParts.
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList Messages() const
    {
        QStringList vTexts;
        for (const auto& asked : m_Boxes.vAsked) {
            vTexts << asked.sText;
        }
        return vTexts;
    }

    Scene& GetScene() { return *m_Host.pContext->GetScene(); }

    ConverterHost m_Host;
    ScriptedBoxes m_Boxes;
    ChooserDialogs m_Dialogs;
    testsupport::ProgramFolder m_Programs{"PointCloudImport"};
    QString m_sConverterFolder;
    QString m_sInputs;
};

TEST_F(PointCloudImport, ConverterGetsOneArgumentPerPathAndItsMeshesStartTheScene)
{
    SetMode(QStringLiteral("stl 2"));
    PointCloudImporter importer(m_Host, nullptr);
    ASSERT_TRUE(RunCommand(importer));

    EXPECT_EQ(m_Dialogs.sTitleAsked, QStringLiteral("Open Point-Cloud files"));
    EXPECT_EQ(m_Dialogs.sFilterAsked, QStringLiteral("Point-Cloud File (*.asc)"));
    // The output name is the first input's name up to its first dot: "scan.part.asc" gives "scan".
    const QString sOutput = PointCloudImporter::ExchangeFolder() + QStringLiteral("/scan");
    QStringList vExpected{QStringLiteral("-i")};
    vExpected << m_Dialogs.vFiles << QStringLiteral("-o") << sOutput << QStringLiteral("-d")
              << QString::number(Config::GetInstance()->GetMeshResolution());
    // Compares the whole list, so a path split at its space or quotes would show up as extra
    // entries.
    EXPECT_EQ(ConverterArguments(), vExpected);
    EXPECT_TRUE(sOutput.startsWith(SceneFileCommands::PrivateTemporaryFolder()));

    EXPECT_EQ(GetScene().GetObjects().size(), 2u);  // a new scene from the first, the second appended
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(m_Host.sBusyText, QStringLiteral("Processing point cloud data..."));
    EXPECT_FALSE(m_Host.bBusy);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The folder the user chose is remembered, not the exchange folder from which the converted
    // meshes were read.
    EXPECT_EQ(m_Host.GetLastImportFolder(), m_sInputs);
}

// Each round starts with one object and converts two meshes: Append gives 1 + 2 = 3, Replace
// leaves the 2 new ones, Cancel keeps the 1.
TEST_F(PointCloudImport, ThePromptDecidesWhetherTheFirstMeshReplacesOrAppends)
{
    struct Case
    {
        int nAnswer;  // 0 Append, 1 Replace, 2 Cancel
        size_t nObjectsAfter;
    };
    for (const Case& c : {Case{0, 3u}, Case{1, 2u}, Case{2, 1u}}) {
        SetMode(QStringLiteral("stl 1"));
        PointCloudImporter importer(m_Host, nullptr);
        // The scene is empty at this point, so the run needs no prompt and no answer is queued for
        // it.
        ASSERT_TRUE(RunCommand(importer));  // a scene of one object
        ASSERT_EQ(GetScene().GetObjects().size(), 1u);

        SetMode(QStringLiteral("stl 2"));
        m_Boxes.qAnswers.push_back(c.nAnswer);
        const bool bEnded = RunCommand(importer);
        // After Cancel no conversion runs, so the end signal never comes and RunCommand returns
        // false at once.
        EXPECT_EQ(bEnded, c.nAnswer != 2) << c.nAnswer;
        EXPECT_EQ(GetScene().GetObjects().size(), c.nObjectsAfter) << c.nAnswer;
        // The rounds share one fixture. Without this the next first run would find objects and
        // ask.
        GetScene().Clear();
    }
}

TEST_F(PointCloudImport, ConverterFailuresShowTheirMessages)
{
    struct Case
    {
        const char* pMode;  // null: no converter
        const char* pMessage;
    };
    // "fail 0" exits with 3, while "stl 0" exits normally but writes no file; both lead to the
    // same message. The case without a converter must stay last, because it deletes the script the
    // others need.
    const Case kCases[] = {
        {"fail 0", "Error: Output stl file for Point-Cloud is incorrect !!!"},
        {"stl 0", "Error: Output stl file for Point-Cloud is incorrect !!!"},
        {nullptr, "Error: Unable to process point cloud data."},
    };
    for (const Case& c : kCases) {
        m_Boxes.vAsked.clear();
        m_Host.nStartupShown = 0;
        if (c.pMode != nullptr) {
            SetMode(QLatin1String(c.pMode));
        } else {
            QFile::remove(m_sConverterFolder + QStringLiteral("/Tesselin"));
        }
        PointCloudImporter importer(m_Host, nullptr);
        // The end is signalled even if the converter could not be started, so true is expected in
        // all three cases.
        ASSERT_TRUE(RunCommand(importer)) << c.pMessage;
        EXPECT_EQ(Messages(), QStringList{QLatin1String(c.pMessage)});
        EXPECT_TRUE(GetScene().GetObjects().empty());
        EXPECT_EQ(m_Host.nStartupShown, 1);  // the empty scene keeps the start-up dialog
        EXPECT_FALSE(m_Host.bBusy);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(PointCloudImport, StaleOutputOfAnEarlierRunIsNotImported)
{
    // The failing converter writes nothing, so a mesh found in the exchange folder could only be
    // the old one.
    SetMode(QStringLiteral("fail 0"));
    // The folder need not exist before a first conversion; mkpath also succeeds when it does.
    ASSERT_TRUE(QDir().mkpath(PointCloudImporter::ExchangeFolder()));
    WriteText(PointCloudImporter::ExchangeFolder() + QStringLiteral("/old.stl"), QStringLiteral("solid x\nendsolid x\n"));
    PointCloudImporter importer(m_Host, nullptr);
    ASSERT_TRUE(RunCommand(importer));
    EXPECT_FALSE(QFile::exists(PointCloudImporter::ExchangeFolder() + QStringLiteral("/old.stl")));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Error: Output stl file for Point-Cloud is incorrect !!!")});
}

// ---- Parts folders -----------------------------------------------------------------------------

// Records the parts imported; a part is valid when its mesh file is not empty.
class RecordingPartLibraries : public PartLibraryServices, public IPartLibrary,
                               public std::enable_shared_from_this<RecordingPartLibraries>
{
public:
    // shared_from_this needs an object already owned by a shared_ptr, hence the make_shared in the
    // fixture below.
    std::shared_ptr<IPartLibrary> GetCurrentPartLibrary() override { return shared_from_this(); }
    void ImportPart(const QString& sMeshPath) override
    {
        // Recorded before validity is known, so a part that turns out broken is listed too.
        vImported << sMeshPath;
        bValid = QFileInfo(sMeshPath).size() > 0;
    }
    // Speaks of the last imported part only, so it has to be asked after each ImportPart.
    bool IsValidPart() const override { return bValid; }

    QStringList vImported;
    bool bValid = false;
};

class PartsFolderImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileTestApplication();
        m_sFolder = NewTestFolder();
        // Install takes a plain pointer and returns the one before it. The fixture keeps
        // ownership, and TearDown puts the old one back while m_pLibraries is still alive.
        m_pPrevious = PartLibraryServices::Install(m_pLibraries.get());
    }
    void TearDown() override { PartLibraryServices::Install(m_pPrevious); }

    // A part: the mesh file (empty unless bValid), its icon and settings; or
    // only the settings file.
    void AddPart(const QString& sSubfolder, const QString& sMesh, bool bValid, bool bWithMesh = true)
    {
        // An empty sub-folder name places the part in the chosen folder itself.
        const QString sDir = sSubfolder.isEmpty() ? m_sFolder : m_sFolder + QLatin1Char('/') + sSubfolder;
        QDir().mkpath(sDir);
        if (bWithMesh) {
            WriteText(sDir + QLatin1Char('/') + sMesh, bValid ? QStringLiteral("solid x\nendsolid x\n") : QString());
            WriteText(sDir + QLatin1Char('/') + sMesh + QStringLiteral(".png"), QString());
        }
        // The settings file carries the full mesh name, as in "a.obj.prt". It is written in either
        // case, so bWithMesh false leaves settings without a mesh.
        WriteText(sDir + QLatin1Char('/') + sMesh + QStringLiteral(".prt"), QStringLiteral("settings"));
    }

    // The heading is included because the two failure reports of the parts import are told apart
    // by it as well.
    QStringList Messages() const
    {
        QStringList vTexts;
        for (const auto& asked : m_Boxes.vAsked) {
            vTexts << asked.sHeading + QStringLiteral(": ") + asked.sText;
        }
        return vTexts;
    }

    ConverterHost m_Host;
    ScriptedBoxes m_Boxes;
    ChooserDialogs m_Dialogs;
    QString m_sFolder;
    std::shared_ptr<RecordingPartLibraries> m_pLibraries = std::make_shared<RecordingPartLibraries>();
    PartLibraryServices* m_pPrevious = nullptr;
};

TEST_F(PartsFolderImport, FolderFirstThenSubfoldersInDescendingCaseInsensitiveOrder)
{
    // The names separate the possible orders: ignoring case, descending gives Zeta, zet, Beta,
    // alpha, while a case-sensitive sort would put zet and alpha before Zeta.
    AddPart(QStringLiteral("alpha"), QStringLiteral("a.obj"), true);
    AddPart(QStringLiteral("Zeta"), QStringLiteral("z.stl"), true);
    AddPart(QStringLiteral("zet"), QStringLiteral("y.stl"), true);
    AddPart(QString(), QStringLiteral("top.obj"), true);
    // Settings without a mesh: the part is passed over, and no message appears because others were
    // imported.
    AddPart(QStringLiteral("Beta"), QStringLiteral("missing.obj"), true, false);
    m_Dialogs.sFolder = m_sFolder;
    // Set only so that the check at the end can show that the import cleared it.
    m_Host.SetCurrentAssetID(QStringLiteral("asset"));
    PartsFolderImporter(m_Host).ImportPartsFolderCommand();

    EXPECT_EQ(m_Dialogs.sTitleAsked, QStringLiteral("Select Parts Folder"));
    EXPECT_EQ(m_pLibraries->vImported,
              (QStringList{m_sFolder + QStringLiteral("/top.obj"), m_sFolder + QStringLiteral("/Zeta/z.stl"),
                           m_sFolder + QStringLiteral("/zet/y.stl"), m_sFolder + QStringLiteral("/alpha/a.obj")}));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(m_Host.GetCurrentAssetID().isEmpty());
}

TEST_F(PartsFolderImport, EmptyOrUnimportableFoldersAreReported)
{
    const QString kNoParts = QStringLiteral("No Parts!: This folder does not contain any Fennic parts.");
    const QString kNoValid = QStringLiteral(
        "No Valid Parts!: This folder appears to contain some parts, but none could be successfully imported.");
    m_Dialogs.sFolder = m_sFolder;
    // A mesh without a settings file does not count as a part, so the folder is reported as having
    // none.
    WriteText(m_sFolder + QStringLiteral("/loose.obj"), QStringLiteral("x"));
    PartsFolderImporter(m_Host).ImportPartsFolderCommand();
    EXPECT_EQ(Messages(), QStringList{kNoParts});

    m_Boxes.vAsked.clear();
    AddPart(QStringLiteral("only"), QStringLiteral("gone.obj"), true, false);  // settings without mesh
    // Its mesh file is empty, so it reaches the library and is found invalid. The part in "only"
    // has no mesh and never gets that far, which is why broken.obj alone is recorded.
    AddPart(QString(), QStringLiteral("broken.obj"), false);
    PartsFolderImporter(m_Host).ImportPartsFolderCommand();
    EXPECT_EQ(Messages(), QStringList{kNoValid});
    EXPECT_EQ(m_pLibraries->vImported, QStringList{m_sFolder + QStringLiteral("/broken.obj")});

    // Without part libraries nothing is imported.
    m_Boxes.vAsked.clear();
    PartLibraryServices::Install(nullptr);
    // This part would be valid, so the failure can only come from the libraries being gone.
    AddPart(QString(), QStringLiteral("good.obj"), true);
    PartsFolderImporter(m_Host).ImportPartsFolderCommand();
    EXPECT_EQ(Messages(), QStringList{kNoValid});

    // A cancelled dialog does nothing.
    m_Boxes.vAsked.clear();
    // The folder still holds parts, so the silence comes from the cancelled dialog and not from an
    // empty search.
    m_Dialogs.sFolder.clear();
    PartsFolderImporter(m_Host).ImportPartsFolderCommand();
    EXPECT_TRUE(Messages().isEmpty());
}

}  // namespace
