#pragma once

// A Unix socket bound in a folder of its own under /tmp, so that its path
// stays short (a socket's path has room for about a hundred bytes), for tests
// that give the program a socket where it expects a file. Closed and removed
// with the object.

#include <gtest/gtest.h>

#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fc {
namespace test {

class BoundSocket
{
public:
    explicit BoundSocket(const char* pName)
    {
        char folder[] = "/tmp/fennic_socket_XXXXXX";
        EXPECT_NE(::mkdtemp(folder), nullptr) << std::strerror(errno);
        m_sFolder = folder;
        m_sPath = m_sFolder + "/" + pName;
        m_nSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(m_sPath.size(), sizeof(address.sun_path));
        m_sPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0)
            << m_sPath << ": " << std::strerror(errno);
    }
    ~BoundSocket()
    {
        ::close(m_nSocket);
        ::unlink(m_sPath.c_str());
        ::rmdir(m_sFolder.c_str());
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

    QString Path() const { return QString::fromStdString(m_sPath); }

private:
    std::string m_sFolder, m_sPath;
    int m_nSocket = -1;
};

}  // namespace test
}  // namespace fc
