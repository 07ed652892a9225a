// Auto-save with an injected clock and process id: file names, pruning, the
// clean-shutdown check, complete writes, recovery, deletion at start (never a
// file being written, nor the work of a run that ended without closing before
// it was offered), the writer thread, the runs' locks (held by other
// processes here) that tell a running run from one that ended, and several
// ended runs, each offered in turn.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "FennicTestUtil.h"
#include "SceneGraph/SceneArchive.h"
#include "base/AtomicFileWriter.h"
#include "sys/AbstractUI.h"
#include "sys/AutoSaveManager.h"
#include "sys/AutoSaveRunLock.h"
#include "sys/Config.h"
#include "sys/FCCompressor.h"
#include "sys/MainThreadQueue.h"
#include "sys/ModalBoxes.h"
#include "sys/SettingsLock.h"

namespace {

using xgm::AbstractUI;

const QDateTime FirstSave(QDate(2021, 3, 3), QTime(9, 5, 7));

// A manager with its own root folder (development mode) and settings file,
// pid 4312 and a clock that advances one second per read.
class AutoSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int s_nCount = 0;
        m_sDevelRoot = fc::test::TemporaryRoot() + QStringLiteral("/autosave_%1").arg(++s_nCount);
        QDir().mkpath(m_sDevelRoot);
        m_pRoot = std::make_unique<fc::test::ScopedEnvironment>("_HLVD_ROOT", m_sDevelRoot.toUtf8().constData());
        fc::test::UseFreshSettingsFile();
        m_Manager.SetProcessID([] { return 4312u; });
        m_Manager.SetClock([this] { return FirstSave.addSecs(m_nTicks++); });
        m_Manager.SetProcessRunning([](uint32_t) { return false; });
        m_sFolder = AbstractUI::GetAutoSavePath(true);
    }

    void TearDown() override { m_Manager.StopWriter(); }

    static QVariant Key(const char* pKey)
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        return pSettings->value(QLatin1String(pKey));
    }

    static void SetKey(const char* pKey, const QVariant& value)
    {
        const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
        if (value.isValid()) {
            pSettings->setValue(QLatin1String(pKey), value);
        } else {
            pSettings->remove(QLatin1String(pKey));
        }
    }

    QStringList Files() const
    {
        QStringList vFiles;
        AbstractUI::ListFolderContents(m_sFolder, vFiles);
        return vFiles;
    }

    void Touch(const QString& sName) const { fc::test::WriteTextFile(m_sFolder + sName, "x"); }

    QString m_sDevelRoot;
    std::unique_ptr<fc::test::ScopedEnvironment> m_pRoot;
    AutoSaveManager m_Manager;
    QString m_sFolder;
    int m_nTicks = 0;
};

TEST_F(AutoSaveTest, FileNamesCarryThePidAndTheLocalTime)
{
    EXPECT_EQ(AutoSaveManager::FormatFileName(4312, FirstSave).toStdString(), "autosave_4312_2021-03-03_09_05_07.fnx");
    EXPECT_EQ(AutoSaveManager::FormatFileName(4000000000u, QDateTime(QDate(1999, 12, 31), QTime(23, 0, 0)))
                  .toStdString(),
              "autosave_-294967296_1999-12-31_23_00_00.fnx");
}

TEST_F(AutoSaveTest, AGoodWriteIsRecordedAndReadBack)
{
    std::shared_ptr<fc::SceneArchive> pArchive = CreateSceneArchive();
    pArchive->NewDataBlock()->GetSerializer().WriteInt(77);
    ASSERT_TRUE(m_Manager.AutoSaveFile(pArchive));
    EXPECT_EQ(Files(), QStringList{"autosave_4312_2021-03-03_09_05_07.fnx"});
    EXPECT_EQ(Key("AutoSave/MostRecent").toString(), QStringLiteral("autosave_4312_2021-03-03_09_05_07.fnx"));

    std::shared_ptr<fc::SceneArchive> pRead = m_Manager.LoadMostRecentAutoSave();
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetDataBlock(1), nullptr);
    int32_t nValue = 0;
    EXPECT_TRUE(pRead->GetDataBlock(1)->GetSerializer().ReadInt(nValue));
    EXPECT_EQ(nValue, 77);
    EXPECT_NE(pRead->GetCompressor(), nullptr);
}

TEST_F(AutoSaveTest, AFailedWriteLeavesNoFileAndKeepsTheLastGoodName)
{
    ASSERT_TRUE(m_Manager.AutoSaveFile(CreateSceneArchive()));
    // A folder in the way of the file's name makes the rename fail.
    QDir(m_sFolder).mkdir(QStringLiteral("autosave_4312_2021-03-03_09_05_08.fnx"));
    EXPECT_FALSE(m_Manager.AutoSaveFile(CreateSceneArchive()));
    EXPECT_FALSE(m_Manager.AutoSaveFile(nullptr));
    EXPECT_EQ(Key("AutoSave/MostRecent").toString(), QStringLiteral("autosave_4312_2021-03-03_09_05_07.fnx"));
    EXPECT_EQ(Files(), QStringList{"autosave_4312_2021-03-03_09_05_07.fnx"});
}

TEST_F(AutoSaveTest, RecoveryFallsBackToTheNewestReadableFile)
{
    ASSERT_TRUE(m_Manager.AutoSaveFile(CreateSceneArchive()));
    const QString sGood = Key("AutoSave/MostRecent").toString();
    // The recorded file is damaged, another name points nowhere.
    fc::test::WriteTextFile(m_sFolder + QStringLiteral("autosave_4312_2021-03-03_09_06_00.fnx"), "not an archive");
    SetKey("AutoSave/MostRecent", QStringLiteral("autosave_4312_2021-03-03_09_06_00.fnx"));
    EXPECT_NE(m_Manager.LoadMostRecentAutoSave(), nullptr);
    SetKey("AutoSave/MostRecent", QStringLiteral("../../escape.fnx"));
    EXPECT_NE(m_Manager.LoadMostRecentAutoSave(), nullptr);
    QFile::remove(m_sFolder + sGood);
    EXPECT_EQ(m_Manager.LoadMostRecentAutoSave(), nullptr);
}

TEST_F(AutoSaveTest, PruningKeepsTheTenNewestOfThisProcessOnly)
{
    for (int i = 0; i < 12; ++i) {
        Touch(AutoSaveManager::FormatFileName(4312, FirstSave.addSecs(i * 61)));
    }
    Touch(QStringLiteral("autosave_99_2020-01-01_00_00_00.fnx"));
    Touch(QStringLiteral("autosave_43120_2020-01-01_00_00_00.fnx"));
    m_Manager.PruneAutoSaves(10);
    const QStringList vFiles = Files();
    EXPECT_EQ(vFiles.size(), 12);
    EXPECT_FALSE(vFiles.contains(AutoSaveManager::FormatFileName(4312, FirstSave)));
    EXPECT_FALSE(vFiles.contains(AutoSaveManager::FormatFileName(4312, FirstSave.addSecs(61))));
    EXPECT_TRUE(vFiles.contains(AutoSaveManager::FormatFileName(4312, FirstSave.addSecs(2 * 61))));
    EXPECT_TRUE(vFiles.contains(QStringLiteral("autosave_99_2020-01-01_00_00_00.fnx")));
    EXPECT_TRUE(vFiles.contains(QStringLiteral("autosave_43120_2020-01-01_00_00_00.fnx")));
}

TEST_F(AutoSaveTest, CleanShutdownCases)
{
    struct Case
    {
        const char* pLabel;
        bool bDevel;
        bool bFiles;
        QVariant startup;
        QVariant shutdown;
        bool bClean;
    };
    const Case cases[] = {
        {"first run", false, false, QVariant(), QVariant(), true},
        {"closed normally", false, true, QVariant(17u), QVariant(17u), true},
        {"crashed, no shutdown key", false, true, QVariant(17u), QVariant(), false},
        {"crashed, older shutdown", false, true, QVariant(17u), QVariant(16u), false},
        {"crashed before any auto-save", false, false, QVariant(17u), QVariant(16u), true},
        {"no startup key", false, true, QVariant(), QVariant(16u), true},
        {"development mode", true, true, QVariant(17u), QVariant(), true},
    };
    const QString sHome = fc::test::TemporaryRoot() + QStringLiteral("/clean_home");
    QDir().mkpath(sHome + QStringLiteral("/Documents/fennic"));
    fc::test::ScopedEnvironment home("HOME", sHome.toUtf8().constData());
    Config::GetInstance()->SetOverrideBasePath(QString());
    for (const Case& c : cases) {
        fc::test::ScopedEnvironment devel("_HLVD_ROOT", c.bDevel ? m_sDevelRoot.toUtf8().constData() : nullptr);
        const QString sFolder = AbstractUI::GetAutoSavePath(true);
        QDir(sFolder).removeRecursively();
        QDir().mkpath(sFolder);
        if (c.bFiles) {
            fc::test::WriteTextFile(sFolder + QStringLiteral("autosave_17_2021-01-01_00_00_00.fnx"), "x");
        }
        SetKey("AutoSave/Startup", c.startup);
        SetKey("AutoSave/Shutdown", c.shutdown);
        EXPECT_EQ(m_Manager.LastWasCleanShutdown(), c.bClean) << c.pLabel;
    }
}

TEST_F(AutoSaveTest, StartingDeletesOnlyFilesOfRunsThatAreNotRunning)
{
    m_Manager.SetProcessRunning([](uint32_t nPid) { return nPid == 777; });
    m_Manager.SetWriterTimings(60000, 1000);
    Touch(QStringLiteral("autosave_777_2021-01-01_00_00_00.fnx"));
    Touch(QStringLiteral("autosave_555_2021-01-01_00_00_00.fnx"));
    Touch(QStringLiteral("notes.txt"));
    m_Manager.WriteStartupKey(false);
    EXPECT_EQ(Files().size(), 3);
    m_Manager.WriteStartupKey();
    EXPECT_EQ(Files(), QStringList{"autosave_777_2021-01-01_00_00_00.fnx"});
    EXPECT_EQ(Key("AutoSave/Startup").toUInt(), 4312u);
    EXPECT_TRUE(m_Manager.IsActive());
    m_Manager.WriteShutdownKey();
    EXPECT_EQ(Key("AutoSave/Shutdown").toUInt(), 4312u);
}

// A start that opened a file keeps the work of the last run that ended
// without closing ("MostRecent"'s run, else that of the newest auto-save)
// and no older run's: the temporary files of ended writers go, one still
// being written stays (whatever can be seen of its process), and so do a
// running run's auto-saves and files of other kinds. A start that deletes
// leaves the file being written too.
TEST_F(AutoSaveTest, AStartWithAFileKeepsOnlyTheLastEndedRunsWork)
{
    m_Manager.SetProcessRunning([](uint32_t nPid) { return nPid == 777; });
    m_Manager.SetWriterTimings(60000, 1000);
    const struct
    {
        const char* pName;
        bool bKeptByAStartWithAFile;
        bool bKeptByAStartWithout;
    } files[] = {
        {"autosave_555_2021-01-01_00_00_00.fnx", false, false},
        {"autosave_555_2021-01-01_00_01_00.fnx", false, false},
        {"autosave_556_2021-01-02_00_00_00.fnx", true, false},
        {"autosave_556_2021-01-02_00_01_00.fnx", true, false},
        {"autosave_777_2021-01-01_00_00_00.fnx", true, true},
        {"notes.txt", true, false},
        {".autosave_556_2021-01-02_00_02_00.fnx.556.3.1a.tmp", false, false},
        {".~writing_555.tmp.555.0.9f.tmp", false, false},
        {"~writing_555.tmp", false, false},
    };
    for (const bool bMostRecent : {true, false}) {
        SCOPED_TRACE(bMostRecent ? "the last run named by MostRecent" : "the last run by its newest file");
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        for (const auto& file : files) {
            Touch(QLatin1String(file.pName));
            // Run 556 wrote last.
            const QDateTime written(QDate(2021, 1, QLatin1String(file.pName).contains(QStringLiteral("556")) ? 2 : 1),
                                    QTime(0, 0));
            QFile touched(m_sFolder + QLatin1String(file.pName));
            ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
            ASSERT_TRUE(touched.setFileTime(written, QFileDevice::FileModificationTime));
        }
        SetKey("AutoSave/MostRecent",
               bMostRecent ? QVariant(QStringLiteral("autosave_556_2021-01-02_00_01_00.fnx")) : QVariant());
        xgm::AtomicFileWriter going(AbstractUI::ToUtf8String(m_sFolder + "autosave_9_2021-01-03_00_00_00.fnx"));
        ASSERT_TRUE(going.Create());
        const QString sGoing = QFileInfo(QString::fromStdString(going.TemporaryPath())).fileName();

        m_Manager.WriteStartupKey(false);
        for (const auto& file : files) {
            EXPECT_EQ(QFileInfo::exists(m_sFolder + QLatin1String(file.pName)), file.bKeptByAStartWithAFile)
                << "with a file: " << file.pName;
        }
        EXPECT_TRUE(QFileInfo::exists(m_sFolder + sGoing)) << "the file being written";
        m_Manager.WriteStartupKey();
        for (const auto& file : files) {
            EXPECT_EQ(QFileInfo::exists(m_sFolder + QLatin1String(file.pName)), file.bKeptByAStartWithout)
                << "without: " << file.pName;
        }
        EXPECT_TRUE(QFileInfo::exists(m_sFolder + sGoing)) << "the file being written";
        EXPECT_TRUE(going.Commit());
    }
}

TEST_F(AutoSaveTest, TheShutdownKeyNeedsAStartedRun)
{
    SetKey("AutoSave/Shutdown", QVariant(1u));
    m_Manager.WriteShutdownKey();
    EXPECT_EQ(Key("AutoSave/Shutdown").toUInt(), 1u);
}

TEST_F(AutoSaveTest, TheWriterWritesQueuedArchivesInOrderOnePerPeriod)
{
    m_Manager.SetWriterTimings(0, 10);
    for (int i = 0; i < 3; ++i) {
        m_Manager.EnqueueArchive(CreateSceneArchive());
    }
    m_Manager.WriteStartupKey();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Files().size() < 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    m_Manager.StopWriter();
    EXPECT_EQ(Files(), (QStringList{"autosave_4312_2021-03-03_09_05_07.fnx", "autosave_4312_2021-03-03_09_05_08.fnx",
                                    "autosave_4312_2021-03-03_09_05_09.fnx"}));
    EXPECT_EQ(m_Manager.GetQueueLength(), 0u);
}

// A worker must never build a widget: the failure of the auto-save folder is
// logged there and its box runs later on the UI thread.
class RecordingPresenter : public fc::IModalBoxPresenter
{
public:
    int Run(const fc::ModalBoxRequest& request) override
    {
        vHeadings.push_back(request.sHeading);
        return 0;
    }
    QStringList vHeadings;
};

TEST_F(AutoSaveTest, AFolderFailureOnTheWriterIsPostedToTheUIThread)
{
    const QString sRoot = AbstractUI::GetRootFolderPath(false);
    QDir(sRoot + QStringLiteral("autosave")).removeRecursively();
    fc::test::WriteTextFile(sRoot + QStringLiteral("autosave"), "a file in the folder's place");
    RecordingPresenter presenter;
    fc::IModalBoxPresenter* pPrevious = fc::SetModalBoxPresenter(&presenter);
    bool bWritten = true;
    std::thread writer([&] { bWritten = m_Manager.AutoSaveFile(CreateSceneArchive()); });
    writer.join();
    EXPECT_FALSE(bWritten);
    EXPECT_TRUE(presenter.vHeadings.isEmpty());
    MainThreadQueue::GetInstance()->ExecutePending(0);
    EXPECT_EQ(presenter.vHeadings, QStringList{"Folder Setup Failed"});
    fc::SetModalBoxPresenter(pPrevious);
    QFile::remove(sRoot + QStringLiteral("autosave"));
}

TEST_F(AutoSaveTest, SettingsWrittenFromTwoThreadsAtOnceAreAllKept)
{
    const int nCount = 100;
    std::thread writer([&] {
        for (int i = 0; i < nCount; ++i) {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("Stress/Key%1").arg(i), i);
        }
    });
    for (int i = 0; i < nCount; ++i) {
        Config::GetInstance()->SetDrawGrid(i % 2 == 0);
    }
    writer.join();
    const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
    pSettings->sync();
    for (int i = 0; i < nCount; ++i) {
        EXPECT_EQ(pSettings->value(QStringLiteral("Stress/Key%1").arg(i)).toInt(), i) << i;
    }
    EXPECT_EQ(pSettings->value(QStringLiteral("Options/ShowGroundPlaneGrid")).toString(), QStringLiteral("false"));
}

// ---- Runs told by their locks -------------------------------------------------------

// Another process holding a run's lock, as a running program does, until it
// is killed.
class OtherRunHoldingALock
{
public:
    explicit OtherRunHoldingALock(const QString& sPath)
    {
        int vTaken[2] = {-1, -1};
        if (::pipe(vTaken) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        m_nPid = ::fork();
        if (m_nPid == 0) {
            ::close(vTaken[0]);
            AutoSaveRunLock lock;
            const char c = lock.Take(AbstractUI::ToUtf8String(sPath)) ? 'y' : 'n';
            (void)!::write(vTaken[1], &c, 1);
            for (;;) {
                ::pause();
            }
        }
        ::close(vTaken[1]);
        char c = 0;
        EXPECT_TRUE(m_nPid > 0 && ::read(vTaken[0], &c, 1) == 1 && c == 'y') << "the other run takes its lock";
        ::close(vTaken[0]);
    }
    ~OtherRunHoldingALock()
    {
        Kill();
        if (m_nPid > 0) {
            ::waitpid(m_nPid, nullptr, 0);
        }
    }
    OtherRunHoldingALock(const OtherRunHoldingALock&) = delete;
    OtherRunHoldingALock& operator=(const OtherRunHoldingALock&) = delete;

    // kill -9; the process stays a zombie until the destructor reaps it.
    void Kill()
    {
        if (m_nPid > 0 && !m_bKilled) {
            m_bKilled = true;
            ::kill(m_nPid, SIGKILL);
            siginfo_t info{};
            EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(m_nPid), &info, WEXITED | WNOWAIT), 0);
        }
    }
    pid_t Pid() const { return m_nPid; }

private:
    pid_t m_nPid = -1;
    bool m_bKilled = false;
};

// A user's start (no development root, so that the crash check looks) with
// a home of its own while the object lives.
class UserMode
{
public:
    explicit UserMode(const char* pName)
        : m_sHome(fc::test::TemporaryRoot() + QLatin1Char('/') + QLatin1String(pName)),
          m_Home("HOME", m_sHome.toUtf8().constData()),
          m_NormalMode("_HLVD_ROOT", nullptr)
    {
        QDir().mkpath(m_sHome + QStringLiteral("/Documents/fennic"));
        Config::GetInstance()->SetOverrideBasePath(QString());
    }

private:
    QString m_sHome;
    fc::test::ScopedEnvironment m_Home;
    fc::test::ScopedEnvironment m_NormalMode;
};

TEST(AutoSaveRunLockTest, ARunIsRunningWhileItHoldsItsLockAndEndedOnceKilledThoughNotYetReaped)
{
    const QString sFolder = fc::test::TemporaryRoot() + QStringLiteral("/run_locks/");
    QDir().mkpath(sFolder);
    const std::string sPath = AbstractUI::ToUtf8String(sFolder + QStringLiteral("runs/7.lock"));
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Missing);
    OtherRunHoldingALock other(QString::fromStdString(sPath));
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Held);
    // A second run of the same id (another PID namespace) cannot have it.
    AutoSaveRunLock mine;
    EXPECT_FALSE(mine.Take(sPath));
    other.Kill();
    // The process still exists (kill(pid, 0) succeeds) but can write no more.
    EXPECT_EQ(::kill(other.Pid(), 0), 0) << "a zombie";
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Free);
    EXPECT_TRUE(mine.Take(sPath));
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Held);
    // A lock file removed under the run (by hand) is made again.
    ASSERT_EQ(::unlink(sPath.c_str()), 0);
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Missing);
    EXPECT_TRUE(mine.Take(sPath));
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Held);
    // A clean-up cannot remove a held lock; a released one goes with its file.
    EXPECT_FALSE(xgm::AtomicFileWriter::RemoveUnlessHeld(sPath));
    mine.Release(true);
    EXPECT_EQ(AutoSaveRunLock::Probe(sPath), AutoSaveRunLock::State::Missing);
}

// Run 555 left an auto-save, and run 777, which runs, one too (the newest,
// and "MostRecent"), whatever the keys say. 777's work is never offered;
// 555's is when its lock is there and free (it ended without closing, also
// where the process id 555 is in use here), else as the keys tell when it
// left no lock.
TEST_F(AutoSaveTest, TheCrashCheckAndTheRecoveryGoByEachRunsLockBeforeTheKeys)
{
    enum class Lock
    {
        Held,
        Free,
        None
    };
    const struct
    {
        const char* pLabel;
        Lock lock555;
        QVariant startup;
        QVariant shutdown;
        bool bCrash;
    } cases[] = {
        {"555 killed; 777 started and another run closed since", Lock::Free, QVariant(778u), QVariant(778u), true},
        {"555 killed; 777 started since", Lock::Free, QVariant(777u), QVariant(), true},
        {"555 killed, no keys", Lock::Free, QVariant(), QVariant(), true},
        {"555 runs, the keys say a crash", Lock::Held, QVariant(555u), QVariant(), false},
        {"555 left no lock and closed", Lock::None, QVariant(555u), QVariant(555u), false},
        {"555 left no lock and crashed", Lock::None, QVariant(555u), QVariant(16u), true},
    };
    std::shared_ptr<fc::SceneArchive> pWork = CreateSceneArchive();
    pWork->NewDataBlock()->GetSerializer().WriteInt(555);
    std::shared_ptr<fc::SceneArchive> pRunning = CreateSceneArchive();
    pRunning->NewDataBlock()->GetSerializer().WriteInt(777);
    const QString sWork = QStringLiteral("autosave_555_2021-01-01_00_00_00.fnx");
    const QString sRunning = QStringLiteral("autosave_777_2021-01-02_00_00_00.fnx");
    const UserMode user("locks_home");
    m_sFolder = AbstractUI::GetAutoSavePath(true);
    m_Manager.SetProcessRunning([](uint32_t) { return true; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLabel);
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        ASSERT_TRUE(pWork->WriteSingleFile(AbstractUI::ToUtf8String(m_sFolder + sWork)));
        ASSERT_TRUE(pRunning->WriteSingleFile(AbstractUI::ToUtf8String(m_sFolder + sRunning)));
        QFile work(m_sFolder + sWork);
        ASSERT_TRUE(work.open(QIODevice::ReadWrite));
        ASSERT_TRUE(work.setFileTime(QDateTime(QDate(2021, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        SetKey("AutoSave/MostRecent", sRunning);
        SetKey("AutoSave/Startup", c.startup);
        SetKey("AutoSave/Shutdown", c.shutdown);
        const OtherRunHoldingALock running(AutoSaveManager::RunLockPath(m_sFolder, 777));
        std::unique_ptr<OtherRunHoldingALock> p555;
        if (c.lock555 != Lock::None) {
            p555 = std::make_unique<OtherRunHoldingALock>(AutoSaveManager::RunLockPath(m_sFolder, 555));
            if (c.lock555 == Lock::Free) {
                p555->Kill();
            }
        }
        EXPECT_EQ(m_Manager.LastWasCleanShutdown(), !c.bCrash);
        const std::shared_ptr<fc::SceneArchive> pRead = m_Manager.LoadMostRecentAutoSave();
        if (c.lock555 == Lock::Held) {
            EXPECT_EQ(pRead, nullptr) << "both runs run: nothing to recover";
            continue;
        }
        ASSERT_NE(pRead, nullptr);
        ASSERT_NE(pRead->GetDataBlock(1), nullptr);
        int32_t nValue = 0;
        EXPECT_TRUE(pRead->GetDataBlock(1)->GetSerializer().ReadInt(nValue));
        EXPECT_EQ(nValue, 555) << "555's work, not the running 777's";
    }
}

// Runs killed a moment ago (zombies, whose process ids still answer) hold no
// lock and count as ended: no start deletes their work or their locks before
// it has been offered, with a file or without; a running run's stays too.
TEST_F(AutoSaveTest, RunsJustKilledCountAsEndedAndNoStartDeletesTheirWorkUnoffered)
{
    m_Manager.SetProcessRunning([](uint32_t) { return true; });
    m_Manager.SetWriterTimings(60000, 1000);
    const OtherRunHoldingALock running(AutoSaveManager::RunLockPath(m_sFolder, 777));
    OtherRunHoldingALock older(AutoSaveManager::RunLockPath(m_sFolder, 555));
    OtherRunHoldingALock last(AutoSaveManager::RunLockPath(m_sFolder, 556));
    older.Kill();
    last.Kill();
    const char* const files[] = {
        "autosave_555_2021-01-01_00_00_00.fnx",
        "autosave_556_2021-01-02_00_00_00.fnx",
        "autosave_777_2021-01-01_00_00_00.fnx",
    };
    for (const char* pName : files) {
        Touch(QLatin1String(pName));
    }
    SetKey("AutoSave/MostRecent", QStringLiteral("autosave_556_2021-01-02_00_00_00.fnx"));
    auto LockExists = [this](uint32_t nProcessID) {
        return QFileInfo::exists(AutoSaveManager::RunLockPath(m_sFolder, nProcessID));
    };
    for (const bool bWithAFile : {true, false}) {
        SCOPED_TRACE(bWithAFile ? "a start with a file" : "a start without one");
        m_Manager.WriteStartupKey(!bWithAFile);
        for (const char* pName : files) {
            EXPECT_TRUE(QFileInfo::exists(m_sFolder + QLatin1String(pName))) << pName;
        }
        EXPECT_TRUE(LockExists(555) && LockExists(556)) << "the ended runs still read as ended without closing";
        EXPECT_TRUE(LockExists(777));
        EXPECT_TRUE(LockExists(4312)) << "this run's own";
    }
}

// ---- Several runs ended ---------------------------------------------------------------

// The runs of the cases below, each a process of its own that auto-saved
// (complete archives holding its process id) and then ran on, was killed, or
// closed (leaving nothing), or an older program's run that left no lock.
// Written as "<name><end><auto-saves>@<minute of the newest>" separated by
// blanks, the end one of r (running: it holds its lock), k (killed: its lock
// left free), u (killed before its first auto-save: a free lock only), c
// (closed: nothing left but the keys) and n (no lock); "Ak2@10 Bc". The names
// stand for fixed process ids, O for the id of the start.
class RunsInOneFolder
{
public:
    static uint32_t ProcessID(char cName)
    {
        const std::string sNames = "ABCUVO";
        const uint32_t vIDs[] = {601, 602, 603, 701, 702, 4312};
        const size_t n = sNames.find(cName);
        return n == std::string::npos ? 0 : vIDs[n];
    }

    RunsInOneFolder(const QString& sFolder, const std::string& sRuns) : m_sFolder(sFolder)
    {
        std::istringstream runs(sRuns);
        for (std::string sRun; runs >> sRun;) {
            Run run{sRun[0], sRun.size() > 1 ? sRun[1] : 'c', 0};
            int nMinute = 0;
            if (sRun.size() > 2) {
                std::sscanf(sRun.c_str() + 2, "%d@%d", &run.nSaves, &nMinute);
            }
            m_vRuns.push_back(run);
            const uint32_t nProcessID = ProcessID(run.cName);
            if (run.cEnd == 'r' || run.cEnd == 'k' || run.cEnd == 'u') {
                m_vProcesses.push_back(
                    std::make_unique<OtherRunHoldingALock>(AutoSaveManager::RunLockPath(sFolder, nProcessID)));
                if (run.cEnd != 'r') {
                    m_vProcesses.back()->Kill();
                }
            }
            std::shared_ptr<fc::SceneArchive> pArchive = CreateSceneArchive();
            pArchive->NewDataBlock()->GetSerializer().WriteInt(static_cast<int32_t>(nProcessID));
            for (int i = 0; i < run.nSaves; ++i) {
                const QDateTime written = FirstSave.addSecs(60 * nMinute - 10 * (run.nSaves - 1 - i));
                const QString sPath = m_sFolder + AutoSaveManager::FormatFileName(nProcessID, written);
                EXPECT_TRUE(pArchive->WriteSingleFile(AbstractUI::ToUtf8String(sPath)));
                QFile file(sPath);
                EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                            file.setFileTime(written, QFileDevice::FileModificationTime));
            }
        }
    }

    std::string Names(const std::vector<AutoSaveManager::CrashedRun>& vCrashed) const
    {
        std::string sNames;
        for (const AutoSaveManager::CrashedRun& crashed : vCrashed) {
            sNames += Name(crashed.nProcessID);
        }
        return sNames;
    }
    char Name(uint32_t nProcessID) const
    {
        for (const Run& run : m_vRuns) {
            if (ProcessID(run.cName) == nProcessID) {
                return run.cName;
            }
        }
        return '?';
    }
    // What is left, as "<offered> | <runs whose auto-saves are all there> |
    // <runs that auto-saved and have none left> | <runs whose lock is there>".
    std::string Left() const
    {
        std::string sAll, sNone, sLocks;
        for (const Run& run : m_vRuns) {
            const int nLeft =
                QDir(m_sFolder)
                    .entryList(
                        QStringList{QStringLiteral("autosave_%1_*.fnx").arg(static_cast<int>(ProcessID(run.cName)))},
                        QDir::Files)
                    .size();
            if (run.nSaves > 0 && nLeft == run.nSaves) {
                sAll += run.cName;
            }
            if (run.nSaves > 0 && nLeft == 0) {
                sNone += run.cName;
            }
            if (QFileInfo::exists(AutoSaveManager::RunLockPath(m_sFolder, ProcessID(run.cName)))) {
                sLocks += run.cName;
            }
        }
        return sAll + "|" + sNone + "|" + sLocks;
    }

private:
    struct Run
    {
        char cName;
        char cEnd;
        int nSaves;
    };

    QString m_sFolder;
    std::vector<Run> m_vRuns;
    std::vector<std::unique_ptr<OtherRunHoldingALock>> m_vProcesses;
};

// A start as the main window makes one: the crash check, then each run
// offered in turn and answered from sAnswers ('R' Restore, else Don't
// Restore) until one is restored, then the start's clean-up. Answers the
// names of the runs offered; a restored run's work must read back.
std::string AStart(AutoSaveManager& manager, const RunsInOneFolder& runs, const std::string& sAnswers, bool bWithAFile)
{
    std::string sOffered;
    if (!manager.LastWasCleanShutdown()) {
        for (const AutoSaveManager::CrashedRun& run : manager.FindCrashedRuns()) {
            if (!manager.ClaimRun(run)) {
                continue;
            }
            const size_t nAnswer = sOffered.size();
            sOffered += runs.Name(run.nProcessID);
            if (nAnswer >= sAnswers.size() || sAnswers[nAnswer] != 'R') {
                manager.LetRunGo(run);
                continue;
            }
            const AutoSaveManager::ReadAutoSave read = manager.ReadNewestAutoSave(run);
            int32_t nValue = 0;
            EXPECT_TRUE(read.pArchive != nullptr && read.pArchive->GetDataBlock(1) != nullptr &&
                        read.pArchive->GetDataBlock(1)->GetSerializer().ReadInt(nValue) &&
                        static_cast<uint32_t>(nValue) == run.nProcessID)
                << "the restored run's own work";
            manager.KeepRecoveredAutoSaves(run, read.sName, read.pArchive != nullptr);
            break;
        }
    }
    manager.WriteStartupKey(!bWithAFile && !manager.HasRecoveredAutoSaves());
    return sOffered;
}

// Runs that ended without closing, closed or still run, in several orders:
// which a start offers, newest first (an earlier run of the start's own
// process id before all), what is left after its answers, and what the next
// start offers meanwhile. The work of a run not yet offered stays; a run let
// go goes with its lock; a restored run's work stays (and is not offered
// elsewhere) until let go; a running run's is never offered nor deleted; a
// lock with no work goes. Runs without locks are told by the keys, as one.
TEST_F(AutoSaveTest, EachRunThatEndedWithoutClosingIsOfferedAndNothingUnofferedIsDeleted)
{
    const struct
    {
        const char* pLabel;
        const char* pRuns;         // RunsInOneFolder
        char cStartup, cShutdown;  // the keys' runs, '-' for none
        bool bWithAFile;
        const char* pAnswers;  // R Restore, D Don't Restore (the rest too)
        // Offered | runs with all their work | runs with none | locks | the next start offers.
        const char* pOutcome;
    } cases[] = {
        {"A and C killed, B closed; C restored", "Ak2@10 Bc Ck3@20", 'C', 'B', false, "R", "C|AC||AC|A"},
        {"A and C killed, B closed; both let go", "Ak2@10 Bc Ck3@20", 'C', 'B', false, "DD", "CA||AC||"},
        {"A and C killed, B closed; C let go, A restored", "Ak2@10 Bc Ck3@20", 'C', 'B', false, "DR", "CA|A|C|A|"},
        {"with a file: A let go, C restored", "Ak2@30 Ck1@20", 'C', '-', true, "DR", "AC|C|A|C|"},
        {"with a file: the newest restored", "Ak2@30 Ck1@20", 'C', '-', true, "R", "A|AC||AC|C"},
        {"A killed, B running, C killed before saving", "Ak1@5 Br2@30 Cu", 'C', '-', false, "D", "A|B|A|B|"},
        {"B closed after A was killed", "Ak1@10 Bc", 'B', 'B', false, "", "A||A||"},
        {"an earlier run of this id and a later one", "Ok1@5 Ak1@50", 'A', '-', false, "R", "O|OA||OA|A"},
        {"an earlier run of this id let go", "Ok2@5 Ak1@50", 'A', '-', false, "DR", "OA|A|O|OA|"},
        {"older program's runs after a crash", "Un2@10 Vn1@20", 'V', '-', false, "", "V||UV||"},
        {"older program's runs, a start with a file", "Un2@10 Vn1@20", 'V', '-', true, "", "V|V|U||V"},
        {"an older program's run closed, A killed", "Un1@30 Ak1@10", 'U', 'U', false, "", "A||UA||"},
        {"an older program's run crashed, A killed", "Un1@30 Ak1@10", 'U', '-', false, "R", "U|UA||A|UA"},
    };
    const UserMode user("several_runs_home");
    m_sFolder = AbstractUI::GetAutoSavePath(true);
    auto Key = [](char cRun) { return cRun == '-' ? QVariant() : QVariant(RunsInOneFolder::ProcessID(cRun)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pLabel);
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        SetKey("AutoSave/Startup", Key(c.cStartup));
        SetKey("AutoSave/Shutdown", Key(c.cShutdown));
        SetKey("AutoSave/MostRecent", QVariant());
        const RunsInOneFolder runs(m_sFolder, c.pRuns);
        AutoSaveManager start;
        start.SetProcessID([] { return 4312u; });
        start.SetProcessRunning([](uint32_t) { return false; });
        start.SetWriterTimings(60000, 1000);
        const std::string sOffered = AStart(start, runs, c.pAnswers, c.bWithAFile);
        AutoSaveManager next;
        next.SetProcessID([] { return 4313u; });
        next.SetProcessRunning([](uint32_t) { return false; });
        EXPECT_EQ(sOffered + "|" + runs.Left() + "|" + runs.Names(next.FindCrashedRuns()), c.pOutcome);
        // The restored work goes when saved or let go, and with it its run's
        // lock (unless it is the start's own).
        if (start.HasRecoveredAutoSaves()) {
            start.ReleaseRecoveredAutoSaves();
            const char cRestored = sOffered.back();
            const std::string sLeft = runs.Left();
            const size_t nNone = sLeft.find('|') + 1, nLocks = sLeft.find('|', nNone) + 1;
            EXPECT_NE(sLeft.substr(nNone, nLocks - nNone).find(cRestored), std::string::npos) << "released";
            EXPECT_EQ(sLeft.substr(nLocks).find(cRestored) == std::string::npos, cRestored != 'O') << sLeft;
        }
        start.WriteShutdownKey();
    }
}

// Two starts at once after A and C were killed: the run one start offers
// (it holds the run's lock meanwhile) the other neither offers nor deletes,
// whatever it answers; each run is offered once.
TEST_F(AutoSaveTest, TwoStartsAtOnceNeverOfferOrDeleteTheSameRun)
{
    const UserMode user("two_starts_home");
    m_sFolder = AbstractUI::GetAutoSavePath(true);
    const RunsInOneFolder runs(m_sFolder, "Ak1@10 Ck2@20");
    AutoSaveManager first, second;
    first.SetProcessID([] { return 4312u; });
    second.SetProcessID([] { return 4313u; });
    for (AutoSaveManager* pStart : {&first, &second}) {
        pStart->SetProcessRunning([](uint32_t) { return false; });
        pStart->SetWriterTimings(60000, 1000);
    }
    // The first start's box shows C's work.
    const std::vector<AutoSaveManager::CrashedRun> vFirst = first.FindCrashedRuns();
    ASSERT_EQ(runs.Names(vFirst), "CA");
    ASSERT_TRUE(first.ClaimRun(vFirst[0]));
    // The second start offers only A, lets it go and cleans up.
    const std::vector<AutoSaveManager::CrashedRun> vSecond = second.FindCrashedRuns();
    ASSERT_EQ(runs.Names(vSecond), "A");
    EXPECT_FALSE(second.ClaimRun(vFirst[0])) << "C is the first start's";
    ASSERT_TRUE(second.ClaimRun(vSecond[0]));
    second.LetRunGo(vSecond[0]);
    second.WriteStartupKey(true);
    EXPECT_EQ(runs.Left(), "C|A|C");
    // The first restores C; A, let go meanwhile, cannot be had there.
    const AutoSaveManager::ReadAutoSave read = first.ReadNewestAutoSave(vFirst[0]);
    ASSERT_NE(read.pArchive, nullptr);
    first.KeepRecoveredAutoSaves(vFirst[0], read.sName, true);
    EXPECT_FALSE(first.ClaimRun(vFirst[1])) << "A was let go";
    first.WriteStartupKey(false);
    EXPECT_EQ(runs.Left(), "C|A|C");
    first.ReleaseRecoveredAutoSaves();
    EXPECT_EQ(runs.Left(), "|AC|");
}

// A restored run's work stays until the restoring run has auto-saved the
// scene (then that is a copy of it, and the restored run goes), and when its
// restore failed it is neither replaced nor deleted: after the restoring
// run's clean close the next start offers it again.
TEST_F(AutoSaveTest, RestoredWorkGoesOnceTheRestoringRunAutoSavesItAndAFailedRestoreIsOfferedAgain)
{
    const UserMode user("restored_home");
    m_sFolder = AbstractUI::GetAutoSavePath(true);
    for (const bool bReadable : {true, false}) {
        SCOPED_TRACE(bReadable ? "restored" : "its auto-save cannot be read");
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        const RunsInOneFolder runs(m_sFolder, "Ak2@10");
        if (!bReadable) {
            for (const QString& sName : QDir(m_sFolder).entryList(QStringList{QStringLiteral("autosave_601_*")})) {
                fc::test::WriteTextFile(m_sFolder + sName, "damaged");
            }
        }
        AutoSaveManager start;
        start.SetProcessID([] { return 4312u; });
        start.SetProcessRunning([](uint32_t) { return false; });
        start.SetWriterTimings(0, 10);
        const std::vector<AutoSaveManager::CrashedRun> vRuns = start.FindCrashedRuns();
        ASSERT_EQ(runs.Names(vRuns), "A");
        ASSERT_TRUE(start.ClaimRun(vRuns[0]));
        const AutoSaveManager::ReadAutoSave read = start.ReadNewestAutoSave(vRuns[0]);
        EXPECT_EQ(read.pArchive != nullptr, bReadable);
        start.KeepRecoveredAutoSaves(vRuns[0], read.sName, read.pArchive != nullptr);
        // The writer auto-saves the restored scene.
        start.EnqueueArchive(CreateSceneArchive());
        start.WriteStartupKey(false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (start.GetQueueLength() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        start.StopWriter();
        EXPECT_EQ(Files().filter(QStringLiteral("autosave_4312_")).size(), 1);
        EXPECT_EQ(runs.Left(), bReadable ? "|A|" : "A||A");
        start.WriteShutdownKey();
        AutoSaveManager next;
        next.SetProcessID([] { return 4313u; });
        EXPECT_EQ(runs.Names(next.FindCrashedRuns()), bReadable ? "" : "A");
    }
}

// A clean close removes the auto-saves the run wrote and its lock, so the
// next start sees no crash of it; another run's work that ended without
// closing is left for that start to offer, although the keys now name the
// run that closed in both. Recovered auto-saves still kept stay.
TEST_F(AutoSaveTest, ACleanCloseRemovesTheRunsOwnAutoSavesAndLockAndNoOtherRunsWork)
{
    m_Manager.SetWriterTimings(60000, 1000);
    const UserMode user("clean_close_home");
    m_sFolder = AbstractUI::GetAutoSavePath(true);
    for (const bool bRecoveredKept : {false, true}) {
        SCOPED_TRACE(bRecoveredKept ? "recovered auto-saves kept" : "nothing recovered");
        QDir(m_sFolder).removeRecursively();
        QDir().mkpath(m_sFolder);
        m_Manager.WriteStartupKey();
        ASSERT_TRUE(m_Manager.AutoSaveFile(CreateSceneArchive()));
        ASSERT_TRUE(m_Manager.AutoSaveFile(CreateSceneArchive()));
        const QStringList vMine = Files();
        ASSERT_EQ(vMine.size(), 2);
        {
            OtherRunHoldingALock killed(AutoSaveManager::RunLockPath(m_sFolder, 555));
            killed.Kill();
        }
        Touch(QStringLiteral("autosave_555_2021-01-01_00_00_00.fnx"));
        if (bRecoveredKept) {
            m_Manager.KeepRecoveredAutoSaves();
        }
        m_Manager.WriteShutdownKey();
        EXPECT_EQ(Key("AutoSave/Startup").toUInt(), 4312u);
        EXPECT_EQ(Key("AutoSave/Shutdown").toUInt(), 4312u);
        for (const QString& sName : vMine) {
            EXPECT_EQ(QFileInfo::exists(m_sFolder + sName), bRecoveredKept) << sName.toStdString();
        }
        EXPECT_TRUE(QFileInfo::exists(m_sFolder + QStringLiteral("autosave_555_2021-01-01_00_00_00.fnx")));
        EXPECT_EQ(AutoSaveRunLock::Probe(AbstractUI::ToUtf8String(AutoSaveManager::RunLockPath(m_sFolder, 4312))),
                  AutoSaveRunLock::State::Missing);
        // The next start (another process) offers 555's work.
        AutoSaveManager next;
        next.SetProcessID([] { return 4313u; });
        EXPECT_FALSE(next.LastWasCleanShutdown());
        m_Manager.ReleaseRecoveredAutoSaves();
    }
}

}  // namespace
