#pragma once
// A disk that is full, for tests of what writers leave when the disk is: a
// small tmpfs mounted over a folder, seen by the calling thread alone (it
// moves to a mount namespace of its own, once per process; the mount goes
// with the object). Making one needs root, or a user namespace in a process
// of one thread; Why() says what was missing, and the test skips.
//
//   testsupport::FullDisk disk(folder.File("disk"));
//   if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
//   ... write the file's earlier contents ...
//   disk.Fill(0);                       // or a few kilobytes free
//   ... the write under test fails with ENOSPC ...

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace testsupport {

class FullDisk
{
public:
    explicit FullDisk(const std::string& sFolder, int nKilobytes = 256) : m_sFolder(sFolder)
    {
        ::mkdir(m_sFolder.c_str(), 0700);
        m_sWhy = OwnMountNamespace();
        if (!m_sWhy.empty()) {
            return;
        }
        const std::string sSize = "size=" + std::to_string(nKilobytes) + "k,mode=0700";
        if (::mount("tmpfs", m_sFolder.c_str(), "tmpfs", 0, sSize.c_str()) != 0) {
            m_sWhy = std::string("mounting a tmpfs: ") + std::strerror(errno);
            return;
        }
        m_bMounted = true;
    }
    ~FullDisk()
    {
        if (m_bMounted) {
            ::umount2(m_sFolder.c_str(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool Mounted() const { return m_bMounted; }
    const std::string& Why() const { return m_sWhy; }
    const std::string& Folder() const { return m_sFolder; }

    // Fills the disk up, then frees nFreeKilobytes of it again; true when the
    // disk was full before.
    bool Fill(int nFreeKilobytes)
    {
        const std::string sFiller = m_sFolder + "/.filler";
        const int fd = ::open(sFiller.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        const std::string sBlock(4096, 'f');
        bool bFull = false;
        while (!bFull) {
            const ssize_t n = ::write(fd, sBlock.data(), sBlock.size());
            bFull = n < 0 && errno == ENOSPC;
            if (n < 0 && !bFull) {
                break;
            }
        }
        struct stat st;
        if (bFull && nFreeKilobytes > 0 && ::fstat(fd, &st) == 0) {
            const off_t nFree = off_t(nFreeKilobytes) * 1024;
            bFull = ::ftruncate(fd, st.st_size > nFree ? st.st_size - nFree : 0) == 0;
        }
        ::close(fd);
        return bFull;
    }
    // Removes the filler: the disk has room again.
    void Empty() { ::unlink((m_sFolder + "/.filler").c_str()); }

private:
    static std::string OwnMountNamespace()
    {
        static const std::string s_sWhy = [] {
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (uid != 0) {
                if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                    return std::string("a user namespace: ") + std::strerror(errno);
                }
                std::ofstream("/proc/self/setgroups") << "deny";
                std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1\n";
                std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1\n";
            } else if (::unshare(CLONE_NEWNS) != 0) {
                return std::string("a mount namespace: ") + std::strerror(errno);
            }
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                return std::string("making the mounts private: ") + std::strerror(errno);
            }
            return std::string();
        }();
        return s_sWhy;
    }

    std::string m_sFolder;
    std::string m_sWhy;
    bool m_bMounted = false;
};

}  // namespace testsupport
