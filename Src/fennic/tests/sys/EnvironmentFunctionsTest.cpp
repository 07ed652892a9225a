// The environment functions: the application-data folder and finding a
// running process by its executable's name.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "FennicTestUtil.h"
#include "ProgramFolder.h"
#include "sys/AbstractUI.h"
#include "sys/VeltoDesignLink.h"

namespace {

// Checks two environment helpers against the real system, using a temporary folder and a real
// child process. The folder test points XDG_DATA_HOME at a path that does not exist yet, and
// confirms that Qt follows it and that the folder is absent before the call that should make it.
// The process test names its program after the test's own process id, then asks for that name
// before, during and after the child's life.
TEST(EnvironmentFunctionsTest, TheApplicationDataFolderIsMadeWhenMissing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString sFolder = root.filePath(QStringLiteral("data/not yet"));
    fc::test::ScopedEnvironment data("XDG_DATA_HOME", sFolder.toUtf8().constData());
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), sFolder);
    ASSERT_FALSE(QDir(sFolder).exists());
    const std::wstring sAnswer = xgm::GetAppDataFolder();
    EXPECT_EQ(QString::fromStdWString(sAnswer), QDir::toNativeSeparators(sFolder));
    EXPECT_TRUE(QDir(sFolder).exists());
}

TEST(EnvironmentFunctionsTest, AChildProcessIsFoundByItsExecutablesNameInAnyCase)
{
    // A copy of sleep under a name no other process has, where it can be
    // started.
    testsupport::ProgramFolder folder("FindProcess");
    ASSERT_TRUE(folder.IsValid()) << folder.Error();
    const QString sName = QStringLiteral("FennicProbe%1").arg(QCoreApplication::applicationPid());
    const QString sPath = QString::fromStdString(folder.CopyProgram("/bin/sleep", sName.toStdString()));
    ASSERT_FALSE(sPath.isEmpty()) << folder.Error();
    EXPECT_EQ(fc::FindProcessByModuleName(sName.toStdWString()), 0);

    QProcess child;
    // The copy sleeps for 30 seconds, so it is still running during the lookups below.
    child.start(sPath, {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(10000));
    for (const QString& sAsked : {sName, sName.toLower(), sName.toUpper()}) {
        EXPECT_EQ(fc::FindProcessByModuleName(sAsked.toStdWString()), child.processId()) << sAsked.toStdString();
    }
    EXPECT_EQ(fc::FindProcessByModuleName(std::wstring()), 0);
    // One extra letter must not match: the whole name counts, not a shared beginning.
    EXPECT_EQ(fc::FindProcessByModuleName((sName + QStringLiteral("x")).toStdWString()), 0);
    child.kill();
    // A killed child stays in the process table until it is waited for, so the last lookup has to
    // come after this.
    child.waitForFinished(10000);
    EXPECT_EQ(fc::FindProcessByModuleName(sName.toStdWString()), 0);
}

}  // namespace
