// Opening outside files: only regular files are opened, and opening never
// blocks on a pipe or touches a device.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../support/ScratchFolder.h"
#include "base/RegularFile.h"

namespace {

// A Unix socket bound at sPath; closed (the name stays) when the object goes.
class BoundSocket
{
public:
    explicit BoundSocket(const std::string& sPath) : m_nSocket(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(sPath.size(), sizeof(address.sun_path));
        sPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << sPath;
    }
    ~BoundSocket() { ::close(m_nSocket); }

private:
    int m_nSocket;
};

void WriteText(const std::string& sPath, const std::string& sText)
{
    std::FILE* pFile = std::fopen(sPath.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    std::fwrite(sText.data(), 1, sText.size(), pFile);
    std::fclose(pFile);
}

TEST(RegularFileTest, OnlyRegularFilesOpen)
{
    const testsupport::ScratchFolder folder("xgm_regularfile");
    WriteText(folder.File("plain.txt"), "abc");
    ASSERT_EQ(::mkdir(folder.File("folder").c_str(), 0700), 0);
    // A pipe without a writer: a plain open for reading would wait forever.
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(folder.File("plain.txt").c_str(), folder.File("link_to_plain").c_str()), 0);
    ASSERT_EQ(::symlink(folder.File("pipe").c_str(), folder.File("link_to_pipe").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.File("link_to_zero").c_str()), 0);
    const BoundSocket socket(folder.File("sock"));
    struct Case
    {
        std::string sPath;
        bool bOpens;
        const char* pKind;  // what a message calls it when it is no file
    };
    const Case cases[] = {
        {folder.File("plain.txt"), true, ""},
        {folder.File("link_to_plain"), true, ""},
        {folder.File("folder"), false, "a folder"},
        {folder.File("pipe"), false, "a named pipe"},
        {folder.File("link_to_pipe"), false, "a named pipe"},
        {folder.File("link_to_zero"), false, "a device"},
        {folder.File("sock"), false, "a socket"},
        {"/dev/zero", false, "a device"},
        {"/dev/null", false, "a device"},
        {folder.File("missing"), false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sPath);
        const xgm::FilePtr pFile = xgm::OpenRegularFile(c.sPath);
        EXPECT_EQ(pFile != nullptr, c.bOpens);
        EXPECT_EQ(xgm::IsRegularFile(c.sPath), c.bOpens);
        EXPECT_EQ(xgm::NonRegularFileKind(c.sPath), c.pKind);
        std::string sBytes = "old";
        EXPECT_EQ(xgm::ReadRegularFile(c.sPath, sBytes), c.bOpens);
        EXPECT_EQ(sBytes, c.bOpens ? "abc" : "");
        if (pFile) {
            char buffer[8] = {};
            EXPECT_EQ(std::fread(buffer, 1, sizeof(buffer), pFile.get()), 3u);
            EXPECT_EQ(std::string(buffer), "abc");
        }
    }
}

TEST(RegularFileTest, ReadingStopsAtTheSizeLimit)
{
    const testsupport::ScratchFolder folder("xgm_regularfile");
    WriteText(folder.File("ten"), "0123456789");
    std::string sBytes;
    EXPECT_TRUE(xgm::ReadRegularFile(folder.File("ten"), sBytes, 10));
    EXPECT_EQ(sBytes, "0123456789");
    EXPECT_FALSE(xgm::ReadRegularFile(folder.File("ten"), sBytes, 9));
    EXPECT_TRUE(sBytes.empty());
}

}  // namespace
