// Files are replaced only after a complete write: the old file survives a
// failed, abandoned or discarded write, and no temporary file is left behind;
// the temporary files of writers whose process ended are found by their
// exact names and removed.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/FileSizeLimit.h"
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

}  // namespace
