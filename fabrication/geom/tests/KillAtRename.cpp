// Loaded into a program started by a test (LD_PRELOAD): the program is
// killed (SIGKILL, as a user's kill -9 or a power cut would end it) at the
// moment it asks for its N-th rename, before the rename is made, N being
// the value of KILL_AT_RENAME; without it, or with 0, renames are passed on.
// Each process counts its own renames (rename, renameat and renameat2 alike).

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<long> g_renames{0};

void count_rename()
{
    static const long kill_at = [] {
        const char* value = std::getenv("KILL_AT_RENAME");
        return value ? std::strtol(value, nullptr, 10) : 0L;
    }();
    if (kill_at > 0 && ++g_renames == kill_at) ::kill(::getpid(), SIGKILL);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    count_rename();
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

__attribute__((visibility("default"))) int renameat(int from_folder, const char* from, int to_folder, const char* to)
{
    count_rename();
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, 0));
}

__attribute__((visibility("default"))) int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                                                     unsigned int flags)
{
    count_rename();
    return static_cast<int>(::syscall(SYS_renameat2, from_folder, from, to_folder, to, flags));
}

}  // extern "C"
