// Loaded into a program started by a test (LD_PRELOAD): the program is
// killed (SIGKILL, as a user's kill -9 or a power cut would end it) at the
// moment it asks for its N-th rename or removal, before the call is made, N
// being the value of KILL_AT_RENAME; without it, or with 0, the calls are
// passed on. Each process counts its own calls: rename, renameat and
// renameat2, and unlink, unlinkat, rmdir and remove alike (remove is one
// call, though it may try unlink and then rmdir). The killed program's last
// line on its standard error names the call and its path.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_steps{0};

void count_step(const char* call, const char* path)
{
    static const long kill_at = [] {
        const char* value = std::getenv("KILL_AT_RENAME");
        return value ? std::strtol(value, nullptr, 10) : 0L;
    }();
    if (kill_at <= 0 || ++g_steps != kill_at) return;
    // Written straight to the descriptor: nothing is buffered at a kill.
    const char* parts[] = {"\nkilled before ", call, "(", path ? path : "", ")\n"};
    for (const char* part : parts) {
        const ssize_t ignored = ::write(STDERR_FILENO, part, std::strlen(part));
        (void)ignored;
    }
    ::kill(::getpid(), SIGKILL);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    count_step("rename", from);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

__attribute__((visibility("default"))) int renameat(int from_folder, const char* from, int to_folder, const char* to)
{
    count_step("renameat", from);
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, 0));
}

__attribute__((visibility("default"))) int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                                                     unsigned int flags)
{
    count_step("renameat2", from);
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, flags));
}

__attribute__((visibility("default"))) int unlink(const char* path)
{
    count_step("unlink", path);
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

__attribute__((visibility("default"))) int unlinkat(int folder, const char* path, int flags)
{
    count_step("unlinkat", path);
    return static_cast<int>(::syscall(SYS_unlinkat, folder, path, flags));
}

__attribute__((visibility("default"))) int rmdir(const char* path)
{
    count_step("rmdir", path);
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}

// As the C library's: a file, or else a folder.
__attribute__((visibility("default"))) int remove(const char* path)
{
    count_step("remove", path);
    if (::syscall(SYS_unlinkat, AT_FDCWD, path, 0) == 0) return 0;
    if (errno != EISDIR) return -1;
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}

}  // extern "C"
