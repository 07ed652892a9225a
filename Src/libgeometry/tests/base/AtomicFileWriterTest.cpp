// Files are replaced only after a complete write: the old file survives a
// failed, abandoned or discarded write, and no temporary file is left behind;
// the temporary files of writers whose process ended are found by their
// exact names and removed, and those of writers still writing are kept, even
// where the clean-up cannot see the writer as a process (another PID
// namespace, or a child writing on after the process that named the file
// ended).

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/FileSizeLimit.h"
#include "../support/FullDisk.h"
#include "../support/ScratchFolder.h"
#include "base/AtomicFileWriter.h"

namespace {

using xgm::AtomicFileWriter;

std::string ReadText(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& sPath, const std::string& sText)
{
    std::ofstream(sPath, std::ios::binary) << sText;
}

size_t FilesIn(const std::string& sFolder)
{
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(sFolder); it != std::filesystem::directory_iterator(); ++it) {
        ++n;
    }
    return n;
}

unsigned ModeOf(const std::string& sPath)
{
    struct stat st;
    return ::stat(sPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

TEST(AtomicFileWriterTest, CommitReplacesTheTarget)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sNew = folder.File("new.txt");
    const std::string sOld = folder.File("old.txt");
    WriteText(sOld, "old contents");
    ASSERT_EQ(::chmod(sOld.c_str(), 0640), 0);
    const mode_t nUmask = ::umask(022);
    for (const std::string& sPath : {sNew, sOld}) {
        AtomicFileWriter writer(sPath);
        std::FILE* pFile = writer.Open();
        ASSERT_NE(pFile, nullptr);
        EXPECT_EQ(writer.TargetPath(), sPath);
        EXPECT_EQ(writer.TemporaryPath().rfind(folder.Path() + "/", 0), 0u);  // beside the target
        std::fputs("fresh", pFile);
        EXPECT_EQ(ReadText(sOld), "old contents");  // nothing changes before the commit
        EXPECT_TRUE(writer.Commit());
        EXPECT_EQ(ReadText(sPath), "fresh");
    }
    ::umask(nUmask);
    EXPECT_EQ(ModeOf(sNew), 0644u);  // as a plain create under umask 022
    EXPECT_EQ(ModeOf(sOld), 0640u);  // a replaced file keeps its permissions
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

TEST(AtomicFileWriterTest, TheOldFileSurvivesEveryFailure)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sPath = folder.File("model.txt");
    WriteText(sPath, "the user's file");
    const std::string sBig(1 << 20, 'x');
    {
        SCOPED_TRACE("abandoned");
        AtomicFileWriter writer(sPath);
        std::fputs("half", writer.Open());
    }
    {
        SCOPED_TRACE("discarded");
        AtomicFileWriter writer(sPath);
        std::fputs("half", writer.Open());
        writer.Discard();
        EXPECT_FALSE(writer.Commit());
    }
    {
        SCOPED_TRACE("lost bytes");
        AtomicFileWriter writer(sPath);
        std::FILE* pFile = writer.Open();
        ASSERT_NE(pFile, nullptr);
        const testsupport::FileSizeLimit limit(4096);
        std::fwrite(sBig.data(), 1, sBig.size(), pFile);
        EXPECT_FALSE(writer.Commit());
    }
    {
        SCOPED_TRACE("written by path, bytes lost");
        AtomicFileWriter writer(sPath);
        ASSERT_TRUE(writer.Create());
        const testsupport::FileSizeLimit limit(4096);
        std::ofstream out(writer.TemporaryPath(), std::ios::binary | std::ios::trunc);
        out << sBig;
        out.close();
        EXPECT_TRUE(out.fail());
    }
    EXPECT_EQ(ReadText(sPath), "the user's file");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(AtomicFileWriterTest, WritingByPath)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sPath = folder.File("store.bin");
    AtomicFileWriter writer(sPath);
    ASSERT_TRUE(writer.Create());
    {
        std::ofstream out(writer.TemporaryPath(), std::ios::binary | std::ios::trunc);
        out << "by path";
    }
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(ReadText(sPath), "by path");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// A writer of two files finishes both before it puts either in place: a
// loss found by Finish leaves both old files.
TEST(AtomicFileWriterTest, FinishBeforeCommit)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sFirst = folder.File("first.txt");
    const std::string sSecond = folder.File("second.txt");
    WriteText(sFirst, "old first");
    WriteText(sSecond, "old second");
    {
        AtomicFileWriter first(sFirst);
        AtomicFileWriter second(sSecond);
        std::fputs("new first", first.Open());
        std::FILE* pSecond = second.Open();
        ASSERT_NE(pSecond, nullptr);
        const std::string sBig(1 << 20, 'x');
        {
            const testsupport::FileSizeLimit limit(4096);
            std::fwrite(sBig.data(), 1, sBig.size(), pSecond);
            EXPECT_TRUE(first.Finish());
            EXPECT_FALSE(second.Finish());
        }
        EXPECT_FALSE(second.Commit());
    }
    EXPECT_EQ(ReadText(sFirst), "old first");
    EXPECT_EQ(ReadText(sSecond), "old second");
    EXPECT_EQ(FilesIn(folder.Path()), 2u);

    AtomicFileWriter first(sFirst);
    AtomicFileWriter second(sSecond);
    std::fputs("new first", first.Open());
    std::fputs("new second", second.Open());
    ASSERT_TRUE(first.Finish());
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(ReadText(sFirst), "old first");
    EXPECT_TRUE(first.Commit());
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ(ReadText(sFirst), "new first");
    EXPECT_EQ(ReadText(sSecond), "new second");
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

// A failed write keeps the system's reason, for the message that tells the
// user why the file could not be written; a good one has none.
TEST(AtomicFileWriterTest, AFailureKeepsItsReason)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    ASSERT_EQ(::mkdir(folder.File("folder").c_str(), 0700), 0);
    const std::string sBig(1 << 20, 'x');
    struct Case
    {
        const char* pName;
        std::string sPath;
        size_t nBytes;
        rlim_t nLimit;  // 0: none
        int nError;
    };
    const Case cases[] = {
        {"written", folder.File("fine.bin"), sBig.size(), 0, 0},
        {"bytes lost past the size limit", folder.File("big.bin"), sBig.size(), 4096, EFBIG},
        {"small write lost at the flush", folder.File("small.bin"), 100, 10, EFBIG},
        {"a folder", folder.File("folder"), 0, 0, EISDIR},
        {"no such folder", folder.File("missing/file.bin"), 0, 0, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        AtomicFileWriter writer(c.sPath);
        bool bCommitted = false;
        {
            const testsupport::FileSizeLimit limit(c.nLimit != 0 ? c.nLimit : RLIM_INFINITY);
            // Either step may fail first: a large write at once, a small one
            // when the buffer is flushed.
            const bool bWritten = writer.Write(sBig.data(), c.nBytes);
            bCommitted = writer.Commit();
            EXPECT_EQ(bWritten && bCommitted, bCommitted);
        }
        EXPECT_EQ(bCommitted, c.nError == 0);
        EXPECT_EQ(writer.GetErrorNumber(), c.nError) << std::strerror(writer.GetErrorNumber());
    }
}

// On a full disk, or one with a few kilobytes left, a write larger than the
// room fails with ENOSPC, and the earlier file is there byte for byte, with
// no temporary file beside it.
TEST(AtomicFileWriterTest, AFullDiskKeepsTheEarlierFile)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    testsupport::FullDisk disk(folder.File("disk"));
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string sPath = disk.Folder() + "/settings.ini";
    const std::string sEarlier = "[General]\nkept=1\n" + std::string(1500, 'k');
    const std::string sNew(20000, 'n');
    for (const int nFree : {0, 4, 8}) {
        SCOPED_TRACE(std::to_string(nFree) + " kB free");
        disk.Empty();
        ASSERT_TRUE(AtomicFileWriter::WriteWholeFile(sPath, sEarlier.data(), sEarlier.size()));
        ASSERT_TRUE(disk.Fill(nFree));
        int nError = 0;
        EXPECT_FALSE(AtomicFileWriter::WriteWholeFile(sPath, sNew.data(), sNew.size(), &nError));
        EXPECT_EQ(nError, ENOSPC) << std::strerror(nError);
        // The writer's stream form too; on a full disk the bytes fit the
        // stream's buffer and the flush fails.
        AtomicFileWriter writer(sPath);
        std::FILE* pFile = writer.Open();
        if (pFile != nullptr) {
            std::fwrite(sNew.data(), 1, nFree == 0 ? 2000 : sNew.size(), pFile);
            EXPECT_FALSE(writer.Commit());
        }
        EXPECT_TRUE(ReadText(sPath) == sEarlier) << ReadText(sPath).size() << " bytes";
        EXPECT_EQ(FilesIn(disk.Folder()), 2u) << "the file and the filler";
    }
}

TEST(AtomicFileWriterTest, TargetsThatAreNotFilesAreRefused)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    ASSERT_EQ(::mkdir(folder.File("folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    for (const std::string& sPath :
         {folder.File("folder"), folder.File("pipe"), folder.File("missing/file.txt"), std::string("/dev/null"),
          folder.File("folder") + "/", std::string()}) {
        SCOPED_TRACE(sPath);
        AtomicFileWriter writer(sPath);
        EXPECT_EQ(writer.Open(), nullptr);
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

// The id of a process that has ended (and been waited for).
pid_t EndedProcess()
{
    const pid_t nChild = ::fork();
    if (nChild == 0) {
        ::_exit(0);
    }
    int nStatus = 0;
    ::waitpid(nChild, &nStatus, 0);
    return nChild;
}

TEST(AtomicFileWriterTest, OnlyTheTemporariesOfEndedWritersOfTheTargetAreRemoved)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sTarget = folder.File("part.fnx");
    WriteText(sTarget, "the part");
    const std::string sEnded = std::to_string(EndedProcess());
    ASSERT_NE(sEnded, "-1");
    const std::string sOwn = std::to_string(::getpid());
    const struct
    {
        std::string sName;
        bool bRemoved;
    } files[] = {
        {".part.fnx." + sEnded + ".0.3a7f09c1e2.tmp", true},
        {".part.fnx." + sEnded + ".0.0.tmp", true},
        {".part.fnx." + sEnded + ".4294967295.ffffffffff.tmp", true},
        // A writer of a process that runs (this one).
        {".part.fnx." + sOwn + ".3.1a.tmp", false},
        // Not the exact name a writer of the target gives.
        {".part.fnx." + sEnded + ".1.1A.tmp", false},
        {".part.fnx." + sEnded + ".1.1g.tmp", false},
        {".part.fnx." + sEnded + ".01.1a.tmp", false},
        {".part.fnx.0" + sEnded + ".1.1a.tmp", false},
        {".part.fnx.-" + sEnded + ".1.1a.tmp", false},
        {".part.fnx.0.1.1a.tmp", false},
        {".part.fnx." + sEnded + ".4294967296.1a.tmp", false},
        {".part.fnx." + sEnded + ".1.10000000000.tmp", false},
        {".part.fnx." + sEnded + ".1.tmp", false},
        {".part.fnx." + sEnded + "..1a.tmp", false},
        {".part.fnx." + sEnded + ".1.1a.2.tmp", false},
        {".part.fnx." + sEnded + ".1.1a.tmp~", false},
        {".part.fnx." + sEnded + ".1.1a.TMP", false},
        {"part.fnx." + sEnded + ".1.1a.tmp", false},
        {".art.fnx." + sEnded + ".1.1a.tmp", false},
        {".part.fnx.x." + sEnded + ".1.1a.tmp", false},
    };
    for (const auto& file : files) {
        WriteText(folder.File(file.sName), "a part of the part");
    }
    // A folder and a link of a removable name are no temporary files.
    const std::string sFolderNamed = folder.File(".part.fnx." + sEnded + ".2.b.tmp");
    ASSERT_EQ(::mkdir(sFolderNamed.c_str(), 0700), 0);
    const std::string sLinkNamed = folder.File(".part.fnx." + sEnded + ".3.c.tmp");
    ASSERT_EQ(::symlink(sTarget.c_str(), sLinkNamed.c_str()), 0);
    // A write of this process still going.
    AtomicFileWriter going(sTarget);
    ASSERT_NE(going.Open(), nullptr);

    std::vector<std::string> vRemoved = AtomicFileWriter::RemoveTemporariesOfEndedProcesses(sTarget);
    std::sort(vRemoved.begin(), vRemoved.end());
    std::vector<std::string> vExpected;
    for (const auto& file : files) {
        SCOPED_TRACE(file.sName);
        EXPECT_EQ(::access(folder.File(file.sName).c_str(), F_OK) == 0, !file.bRemoved);
        if (file.bRemoved) {
            vExpected.push_back(folder.File(file.sName));
        }
    }
    std::sort(vExpected.begin(), vExpected.end());
    EXPECT_EQ(vRemoved, vExpected);
    struct stat st;
    EXPECT_EQ(::stat(sFolderNamed.c_str(), &st), 0);
    EXPECT_EQ(::lstat(sLinkNamed.c_str(), &st), 0);
    EXPECT_EQ(ReadText(sTarget), "the part");
    ASSERT_TRUE(going.Write("new part", 8));
    EXPECT_TRUE(going.Commit());
    EXPECT_EQ(ReadText(sTarget), "new part");
}

// The writer's lock lasts from the temporary file's creation to its rename
// or removal, through Finish and the caller's own stream; a file no one
// holds goes, and neither a folder nor a pipe of the name is touched (nor
// waited on).
TEST(AtomicFileWriterTest, OnlyFilesThatNoWriterHoldsAreRemoved)
{
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sTarget = folder.File("part.fnx");
    for (const bool bByPath : {false, true}) {
        SCOPED_TRACE(bByPath ? "written by path" : "written through Open");
        AtomicFileWriter writer(sTarget);
        if (bByPath) {
            ASSERT_TRUE(writer.Create());
            WriteText(writer.TemporaryPath(), "new part");
        } else {
            ASSERT_TRUE(writer.Write("new part", 8));
        }
        EXPECT_FALSE(AtomicFileWriter::RemoveUnlessHeld(writer.TemporaryPath())) << "while it is written";
        ASSERT_TRUE(writer.Finish());
        EXPECT_FALSE(AtomicFileWriter::RemoveUnlessHeld(writer.TemporaryPath())) << "finished, not yet committed";
        EXPECT_TRUE(writer.Commit());
        EXPECT_EQ(ReadText(sTarget), "new part");
    }
    const std::string sLeftOver = folder.File(".part.fnx.1.0.a.tmp");
    WriteText(sLeftOver, "half a part");
    EXPECT_TRUE(AtomicFileWriter::RemoveUnlessHeld(sLeftOver));
    EXPECT_NE(::access(sLeftOver.c_str(), F_OK), 0);
    const std::string sFolder = folder.File(".part.fnx.1.1.a.tmp");
    ASSERT_EQ(::mkdir(sFolder.c_str(), 0700), 0);
    EXPECT_FALSE(AtomicFileWriter::RemoveUnlessHeld(sFolder));
    const std::string sPipe = folder.File(".part.fnx.1.2.a.tmp");
    ASSERT_EQ(::mkfifo(sPipe.c_str(), 0600), 0);
    EXPECT_FALSE(AtomicFileWriter::RemoveUnlessHeld(sPipe));
    EXPECT_EQ(FilesIn(folder.Path()), 3u);
}

TEST(AtomicFileWriterTest, TemporaryFileNamesOfAnyTarget)
{
    const struct
    {
        const char* pName;
        bool bTemporary;
    } names[] = {
        {".part.fnx.12.0.3a7f09c1e2.tmp", true},
        {".autosave_12_2021-03-03_09_05_07.fnx.12.4.ff.tmp", true},
        {".~writing_12.tmp.12.0.1.tmp", true},
        {".a.1.2.3.tmp", true},
        {"part.fnx.12.0.3a.tmp", false},
        {".12.0.3a.tmp", false},
        {"..12.0.3a.tmp", false},
        {".part.fnx.012.0.3a.tmp", false},
        {".part.fnx.0.0.3a.tmp", false},
        {".part.fnx.12.0.3A.tmp", false},
        {".part.fnx.12.0.tmp", false},
        {".part.fnx.12.0.3a.TMP", false},
        {".part.fnx.12.0.3a.tmp~", false},
        {"~writing_12.tmp", false},
        {".tmp", false},
        {"", false},
    };
    for (const auto& name : names) {
        EXPECT_EQ(AtomicFileWriter::IsTemporaryFileName(name.pName), name.bTemporary) << name.pName;
    }
}

// ---- writers the clean-up cannot see as processes --------------------------------------

void SendLine(int nFile, const std::string& sLine)
{
    const std::string sText = sLine + "\n";
    size_t nSent = 0;
    while (nSent < sText.size()) {
        const ssize_t n = ::write(nFile, sText.data() + nSent, sText.size() - nSent);
        if (n <= 0 && errno != EINTR) {
            return;
        }
        nSent += n > 0 ? static_cast<size_t>(n) : 0u;
    }
}

// The next line from the file; what there is at its end.
std::string ReadLine(int nFile)
{
    std::string sLine;
    char c = 0;
    for (;;) {
        const ssize_t n = ::read(nFile, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || c == '\n') {
            return sLine;
        }
        sLine += c;
    }
}

const std::string kNewScene(64 * 1024, 's');

// Writes the new scene for the target and tells the test its temporary
// file ("path ..."); then commits when told "commit" and says how that went
// ("done <1|0> <errno>"), or dies at once when told "kill". With bHandOn the
// process that named the file ends after forking, and its child writes on.
[[noreturn]] void RunWriter(const std::string& sTarget, int nReport, int nOrders, bool bHandOn)
{
    AtomicFileWriter writer(sTarget);
    if (!writer.Write(kNewScene.data(), kNewScene.size())) {
        SendLine(nReport, "done 0 " + std::to_string(writer.GetErrorNumber()));
        ::_exit(1);
    }
    if (bHandOn) {
        const pid_t nChild = ::fork();
        if (nChild != 0) {
            ::_exit(nChild > 0 ? 0 : 1);
        }
    }
    SendLine(nReport, "path " + writer.TemporaryPath());
    if (ReadLine(nOrders) == "kill") {
        ::kill(::getpid(), SIGKILL);
    }
    const bool bCommitted = writer.Commit();
    SendLine(nReport, std::string("done ") + (bCommitted ? "1 " : "0 ") + std::to_string(writer.GetErrorNumber()));
    ::_exit(0);
}

bool WriteSmallFile(const char* pPath, const std::string& sText)
{
    std::ofstream file(pPath);
    file << sText;
    file.close();
    return !file.fail();
}

// Makes the PID namespace the next child starts in; without the right to
// make one, a user namespace of its own (the same user and group mapped)
// may give that right. Empty on success, else why not.
std::string UnsharePidNamespace()
{
    if (::unshare(CLONE_NEWPID) == 0) {
        return std::string();
    }
    const std::string sFirst = std::strerror(errno);
    const uid_t nUser = ::getuid();
    const gid_t nGroup = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) {
        return "unshare(CLONE_NEWPID): " + sFirst + "; with a user namespace: " + std::strerror(errno);
    }
    if (!WriteSmallFile("/proc/self/setgroups", "deny") ||
        !WriteSmallFile("/proc/self/uid_map", std::to_string(nUser) + " " + std::to_string(nUser) + " 1") ||
        !WriteSmallFile("/proc/self/gid_map", std::to_string(nGroup) + " " + std::to_string(nGroup) + " 1")) {
        return "the user namespace's ids could not be mapped";
    }
    return std::string();
}

// RunWriter in a PID namespace of its own, under an id that no process has
// here (the namespace's first process is its 1, which is taken here too):
// its children are made until one finds its id free here.
[[noreturn]] void RunWriterInPidNamespace(const std::string& sTarget, int nReport, int nOrders)
{
    const std::string sRefused = UnsharePidNamespace();
    if (!sRefused.empty()) {
        SendLine(nReport, "skip this machine lets no PID namespace be made (" + sRefused + ")");
        ::_exit(0);
    }
    const pid_t nFirst = ::fork();
    if (nFirst != 0) {
        int nStatus = 0;
        if (nFirst > 0) {
            ::waitpid(nFirst, &nStatus, 0);
        }
        ::_exit(0);
    }
    for (int nTry = 0; nTry < 4096; ++nTry) {
        const pid_t nChild = ::fork();
        if (nChild == 0) {
            // /proc is still the one of the test's namespace.
            if (::access(("/proc/" + std::to_string(::getpid())).c_str(), F_OK) == 0) {
                ::_exit(3);
            }
            RunWriter(sTarget, nReport, nOrders, false);
        }
        int nStatus = 0;
        if (nChild < 0 || ::waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus) ||
            WEXITSTATUS(nStatus) != 3) {
            ::_exit(0);
        }
    }
    SendLine(nReport, "skip no id of the PID namespace was free here");
    ::_exit(0);
}

// The process id that a temporary file's name gives.
long ProcessInName(const std::string& sPath, const std::string& sTargetName)
{
    const std::string sName = sPath.substr(sPath.find_last_of('/') + 1);
    const std::string sPrefix = "." + sTargetName + ".";
    if (sName.compare(0, sPrefix.size(), sPrefix) != 0) {
        return 0;
    }
    return std::strtol(sName.c_str() + sPrefix.size(), nullptr, 10);
}

enum class Writer
{
    Here,
    HandedOn,
    InOtherPidNamespace,
};

struct UnseenCase
{
    const char* pName;
    Writer eWriter;
    bool bKilled;
};

void PrintTo(const UnseenCase& row, std::ostream* pOut) { *pOut << row.pName; }

class UnseenWriters : public ::testing::TestWithParam<UnseenCase>
{
};

// A save's clean-up while another writer of the same scene is part way: a
// writer it cannot see as a process keeps its temporary file and its save
// completes; once the writer has died, its file goes and the old scene stays.
TEST_P(UnseenWriters, AreLeftToFinishAndTheirFilesGoOnlyOnceTheyHaveDied)
{
    const UnseenCase& row = GetParam();
    const testsupport::ScratchFolder folder("xgm_atomicfile");
    const std::string sTarget = folder.File("scene.fnx");
    WriteText(sTarget, "the old scene");
    int vReport[2] = {-1, -1};
    int vOrders[2] = {-1, -1};
    ASSERT_EQ(::pipe(vReport), 0);
    ASSERT_EQ(::pipe(vOrders), 0);
    const pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        ::close(vReport[0]);
        ::close(vOrders[1]);
        if (row.eWriter == Writer::InOtherPidNamespace) {
            RunWriterInPidNamespace(sTarget, vReport[1], vOrders[0]);
        }
        RunWriter(sTarget, vReport[1], vOrders[0], row.eWriter == Writer::HandedOn);
    }
    ::close(vReport[1]);
    ::close(vOrders[0]);
    struct Ends
    {
        int nReport, nOrders;
        pid_t nChild;
        ~Ends()
        {
            ::close(nOrders);  // a writer still waiting for its order commits and ends
            ReadLine(nReport);
            ::close(nReport);
            int nStatus = 0;
            ::waitpid(nChild, &nStatus, 0);
        }
    } ends{vReport[0], vOrders[1], nChild};

    const std::string sFirst = ReadLine(vReport[0]);
    if (sFirst.compare(0, 5, "skip ") == 0) {
        GTEST_SKIP() << sFirst.substr(5);
    }
    ASSERT_EQ(sFirst.compare(0, 5, "path "), 0) << sFirst;
    const std::string sTemporary = sFirst.substr(5);
    const long nNamed = ProcessInName(sTemporary, "scene.fnx");
    ASSERT_GT(nNamed, 0) << sTemporary;
    if (row.eWriter == Writer::HandedOn) {
        int nStatus = 0;
        ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    }
    if (row.eWriter != Writer::Here) {
        errno = 0;
        ASSERT_TRUE(::kill(static_cast<pid_t>(nNamed), 0) != 0 && errno == ESRCH)
            << "the file names process " << nNamed << ", which the clean-up must not find running";
    }
    if (row.bKilled) {
        SendLine(vOrders[1], "kill");
        int nStatus = 0;
        ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
        EXPECT_EQ(AtomicFileWriter::RemoveTemporariesOfEndedProcesses(sTarget), std::vector<std::string>{sTemporary});
        EXPECT_NE(::access(sTemporary.c_str(), F_OK), 0);
        EXPECT_EQ(ReadText(sTarget), "the old scene");
        return;
    }
    EXPECT_EQ(AtomicFileWriter::RemoveTemporariesOfEndedProcesses(sTarget), std::vector<std::string>{});
    EXPECT_EQ(::access(sTemporary.c_str(), F_OK), 0) << "the writer's file is kept";
    SendLine(vOrders[1], "commit");
    const std::string sDone = ReadLine(vReport[0]);
    EXPECT_EQ(sDone.compare(0, 6, "done 1"), 0) << "the writer's commit: " << sDone;
    EXPECT_TRUE(ReadText(sTarget) == kNewScene) << "the writer's save completes";
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, UnseenWriters,
    ::testing::Values(UnseenCase{"HandedOnByTheProcessThatNamedIt", Writer::HandedOn, false},
                      UnseenCase{"InAnotherPidNamespace", Writer::InOtherPidNamespace, false},
                      UnseenCase{"KilledInAnotherPidNamespace", Writer::InOtherPidNamespace, true},
                      UnseenCase{"KilledHere", Writer::Here, true}),
    [](const ::testing::TestParamInfo<UnseenCase>& info) { return std::string(info.param.pName); });

}  // namespace
