// The per-user folder tree: where it is, what the check answers, the getters'
// creation, listing, and the environment switches.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FennicTestUtil.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"

namespace {

using xgm::AbstractUI;

// Runs AbstractUI's folder functions on real folders under the test's temporary root. NewFolder
// makes a fresh folder and MakeTree fills it with the folders of this list, leaving one out on
// request, so that checks and copies start from known contents. The root-path test instead depends
// on state shared by the whole process, the environment variables and the override path in Config,
// and sets these itself. The check, create, copy and listing tests pass their folders as
// arguments.
const char* const CheckedFolders[] = {"libraries", "libraries/default_shaders", "libraries/default_brushtex",
                                      "libraries/default_polygons", "libraries/parts", "printers", "models"};

// The counter keeps the paths apart even when a loop asks for the same name again:
// folders_1_check, then folders_2_check.
QString NewFolder(const char* pName)
{
    static int s_nCount = 0;
    const QString sFolder = fc::test::TemporaryRoot() + QStringLiteral("/folders_%1_%2").arg(++s_nCount).arg(pName);
    QDir().mkpath(sFolder);
    return sFolder;
}

// Leaving a folder out works only for one without sub-folders in the list. mkpath makes missing
// parents too, so a skipped "libraries" would come back with "libraries/parts". The default empty
// name equals no entry, so nothing is skipped.
void MakeTree(const QString& sRoot, const QString& sSkipped = QString())
{
    for (const char* pFolder : CheckedFolders) {
        if (sSkipped != QLatin1String(pFolder)) {
            QDir().mkpath(sRoot + QLatin1Char('/') + QLatin1String(pFolder));
        }
    }
}

TEST(FolderTreeTest, CheckAnswersMissingIncompleteOrOkWhateverTheAutoSaveFolder)
{
    struct Case
    {
        const char* pLabel;
        bool bRoot;
        bool bTree;
        const char* pSkipped;
        AbstractUI::FolderCheckResult expected;
    };
    const Case cases[] = {
        {"no root", false, false, "", AbstractUI::FCFOLDER_MISSING},
        {"empty root", true, false, "", AbstractUI::FCFOLDER_INCOMPLETE},
        {"whole tree without autosave", true, true, "", AbstractUI::FCFOLDER_OK},
        {"no models", true, true, "models", AbstractUI::FCFOLDER_INCOMPLETE},
        {"no parts", true, true, "libraries/parts", AbstractUI::FCFOLDER_INCOMPLETE},
        {"no printers", true, true, "printers", AbstractUI::FCFOLDER_INCOMPLETE},
    };
    for (const Case& c : cases) {
        // The base folder exists, but the root inside it does not until bRoot or bTree makes it,
        // which gives the first case its missing root.
        const QString sBase = NewFolder("check");
        const QString sRoot = sBase + QStringLiteral("/root");
        if (c.bRoot) {
            QDir().mkpath(sRoot);
        }
        if (c.bTree) {
            MakeTree(sRoot, QLatin1String(c.pSkipped));
        }
        EXPECT_EQ(AbstractUI::CheckFolderTree(sRoot), c.expected) << c.pLabel;
    }
}

TEST(FolderTreeTest, TheRootIsFennicInTheDocumentsUnlessRedirectedOrInDevelopmentMode)
{
    const QString sHome = NewFolder("home");
    fc::test::ScopedEnvironment home("HOME", sHome.toUtf8().constData());
    fc::test::UseFreshSettingsFile();
    Config::GetInstance()->SetOverrideBasePath(QString());
    {
        // An empty _HLVD_ROOT counts as development mode being off, so the paths below lie under
        // HOME whatever the variable held before. The block ends its scope before the variable is
        // set again for the development case.
        fc::test::ScopedEnvironment root("_HLVD_ROOT", "");
        EXPECT_EQ(AbstractUI::GetRootFolderPath(false), sHome + QStringLiteral("/Documents/fennic/"));
        EXPECT_EQ(AbstractUI::GetDocumentsFolderPath(), sHome + QStringLiteral("/Documents/fennic/"));
        EXPECT_EQ(AbstractUI::GetDefaultShadersPath(),
                  sHome + QStringLiteral("/Documents/fennic/libraries/default_shaders/"));

        const QString sRedirect = NewFolder("redirect");
        Config::GetInstance()->SetOverrideBasePath(sRedirect);
        // The redirect is given without a final slash, and the getter adds it. No "fennic" folder
        // is appended here, unlike under Documents.
        EXPECT_EQ(AbstractUI::GetRootFolderPath(false), sRedirect + QLatin1Char('/'));
        EXPECT_EQ(AbstractUI::GetModelsPath(false), sRedirect + QStringLiteral("/models/"));
        // The documents folder ignores the redirect.
        EXPECT_EQ(AbstractUI::GetDocumentsFolderPath(), sHome + QStringLiteral("/Documents/fennic/"));
        // Config is a single shared instance, so a redirect left in place would carry over into
        // the checks and tests that follow.
        Config::GetInstance()->SetOverrideBasePath(QString());
    }
    const QString sDevel = NewFolder("devel");
    fc::test::ScopedEnvironment root("_HLVD_ROOT", sDevel.toUtf8().constData());
    // In development mode the root is fennic_devel under the variable's folder, and it is made
    // even though the argument is false.
    EXPECT_EQ(AbstractUI::GetRootFolderPath(false), sDevel + QStringLiteral("/fennic_devel/"));
    EXPECT_TRUE(QDir(sDevel + QStringLiteral("/fennic_devel")).exists());
}

TEST(FolderTreeTest, GettersWithTheCreateFlagMakeTheirFolderOnce)
{
    const QString sRoot = NewFolder("create");
    // The answered path is the same with either flag; only the call with true makes the folder.
    EXPECT_EQ(AbstractUI::GetAutoSavePath(false, sRoot), sRoot + QStringLiteral("/autosave/"));
    EXPECT_FALSE(QDir(sRoot + QStringLiteral("/autosave")).exists());
    EXPECT_EQ(AbstractUI::GetAutoSavePath(true, sRoot), sRoot + QStringLiteral("/autosave/"));
    EXPECT_TRUE(QDir(sRoot + QStringLiteral("/autosave")).exists());
    // The libraries folder is requested with the create flag first, so that the parts getter is
    // tried with its parent already asked for.
    EXPECT_EQ(AbstractUI::GetLibrariesPath(true, sRoot), sRoot + QStringLiteral("/libraries/"));
    // Sub-folders of the libraries are never made by their getters.
    EXPECT_EQ(AbstractUI::GetPartsPath(sRoot), sRoot + QStringLiteral("/libraries/parts/"));
    EXPECT_FALSE(QDir(sRoot + QStringLiteral("/libraries/parts")).exists());
}

TEST(FolderTreeTest, CopyKeepsExistingFilesAndCopiesTheRest)
{
    const QString sSource = NewFolder("source");
    const QString sDest = NewFolder("dest") + QStringLiteral("/fennic");
    MakeTree(sSource);
    fc::test::WriteTextFile(sSource + QStringLiteral("/models/a.stl"), "template");
    fc::test::WriteTextFile(sSource + QStringLiteral("/libraries/parts/p.obj"), "part");
    // The same relative path has different text on each side, so the comparison tells which file
    // survived. The part exists only in the source and must arrive.
    fc::test::WriteTextFile(sDest + QStringLiteral("/models/a.stl"), "user's own");

    EXPECT_TRUE(AbstractUI::CopyFolderRecursive(sSource, sDest));
    EXPECT_EQ(fc::test::ReadTextFile(sDest + QStringLiteral("/models/a.stl")), "user's own");
    EXPECT_EQ(fc::test::ReadTextFile(sDest + QStringLiteral("/libraries/parts/p.obj")), "part");
    // Most folders of the source tree are empty, so an OK answer also shows that empty folders are
    // copied.
    EXPECT_EQ(AbstractUI::CheckFolderTree(sDest), AbstractUI::FCFOLDER_OK);
    EXPECT_FALSE(AbstractUI::CopyFolderRecursive(sSource + QStringLiteral("/missing"), sDest));
}

TEST(FolderTreeTest, ListingFiltersBySubstringInNameOrder)
{
    const QString sFolder = NewFolder("list");
    // The names are written out of order, with the searched text at the start of one and in the
    // middle of others; notes.txt lacks it.
    for (const char* pName : {"b_autosave_1.fnx", "autosave_2.fnx", "notes.txt", "c_autosave_3.fnx"}) {
        fc::test::WriteTextFile(sFolder + QLatin1Char('/') + QLatin1String(pName), "x");
    }
    // This folder's name contains the searched text too, yet it may appear only when folders are
    // asked for.
    QDir(sFolder).mkdir(QStringLiteral("autosave_dir"));

    QStringList vFiles;
    ASSERT_TRUE(AbstractUI::ListFolderContents(sFolder, vFiles, QStringLiteral("autosave_")));
    EXPECT_EQ(vFiles, (QStringList{"autosave_2.fnx", "b_autosave_1.fnx", "c_autosave_3.fnx"}));
    QStringList vFolders;
    ASSERT_TRUE(AbstractUI::ListFolderContents(sFolder, vFolders, QString(), true));
    EXPECT_EQ(vFolders, QStringList{"autosave_dir"});

    // A failed listing must leave the caller's list as it was, neither emptied nor added to.
    QStringList vUntouched{"kept"};
    EXPECT_FALSE(AbstractUI::ListFolderContents(sFolder + QStringLiteral("/missing"), vUntouched));
    EXPECT_EQ(vUntouched, QStringList{"kept"});
}

TEST(FolderTreeTest, EnvironmentSwitchesCompareExactly)
{
    struct Case
    {
        const char* pRoot;
        const char* pConfig;
        bool bDevel;
        bool bDebug;
    };
    // A null pointer leaves the variable unset, and an empty root also counts as no development
    // mode. "debug" and "Debug " fail because case and trailing spaces matter.
    const Case cases[] = {
        {nullptr, nullptr, false, false}, {"", "Debug", false, true},  {"/r", "debug", true, false},
        {"/r", "Debug ", true, false},    {"/r", "Debug", true, true},
    };
    for (const Case& c : cases) {
        fc::test::ScopedEnvironment root("_HLVD_ROOT", c.pRoot);
        fc::test::ScopedEnvironment config("_HLVD_CONFIG", c.pConfig);
        EXPECT_EQ(AbstractUI::IsDevelMode(), c.bDevel) << (c.pRoot ? c.pRoot : "(unset)");
        EXPECT_EQ(AbstractUI::IsDebugConfig(), c.bDebug) << (c.pConfig ? c.pConfig : "(unset)");
    }
    EXPECT_EQ(xgm::SetEnvString("FENNIC_TEST_VARIABLE", "value"), "value");
    // Setting an empty value removes the variable: getenv answers null afterwards, not an empty
    // string.
    EXPECT_EQ(xgm::SetEnvString("FENNIC_TEST_VARIABLE", ""), "");
    EXPECT_EQ(std::getenv("FENNIC_TEST_VARIABLE"), nullptr);
}

}  // namespace
