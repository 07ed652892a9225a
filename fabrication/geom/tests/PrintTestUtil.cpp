/*
 * Gives the print tests their surroundings: a locale with decimal commas, a temporary home folder,
 * programs run as child processes, and small disks mounted for one process. Program runs go
 * through start, which spawns without a shell; where output is wanted, read_stream joins a pipe to
 * it, read_all drains the pipe and exit_status then reaps the process. run_in_child follows the
 * same order for a forked copy of the test itself. The mount helpers change the calling process
 * for good, so they belong in a process that ends afterwards, such as that copy. Helpers that can
 * be refused by the system return the reason as text, empty on success.
 */
#include "PrintTestUtil.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <clocale>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <system_error>

// Handed to each spawned program, so variables set by TempFolderTest reach it.
extern char** environ;

namespace printtest {

namespace fs = std::filesystem;

// The stream keeps the addresses of m_buffer and m_size and updates both on a flush, so the object
// must stay where it was built.
CapturedStream::CapturedStream() : m_file(open_memstream(&m_buffer, &m_size)) {}

// Closing may still write to the buffer or move it, so it has to come before the free.
CapturedStream::~CapturedStream()
{
    if (m_file) std::fclose(m_file);
    std::free(m_buffer);
}

// Buffer and size are only up to date after a flush. Taking the text by its size keeps zero bytes
// in it.
std::string CapturedStream::text()
{
    std::fflush(m_file);
    return std::string(m_buffer, m_size);
}

void GermanNumbersTest::SetUp()
{
    // A null locale only asks for the current name. The answer may be overwritten by the next
    // setlocale, hence the copy into m_previous.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    m_previous = current ? current : "C";
    // Systems spell the same locale in two ways. Where neither is installed, setlocale changes
    // nothing and the test runs in the locale it found.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8")) {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the German locale is set but printf does not use it";
    }
}

void GermanNumbersTest::TearDown()
{
    std::setlocale(LC_NUMERIC, m_previous.c_str());
}

void TempFolderTest::SetUp()
{
    GermanNumbersTest::SetUp();
    // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
    // folder's real name.
    std::string pattern = (fs::temp_directory_path() / "quillfab-print-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "_HLVD_ROOT"}) {
        const char* value = std::getenv(name);
        // The text "\x01" marks a variable that was not set, which an empty string could not tell
        // from one set to nothing. TearDown removes such a variable instead of restoring it.
        m_saved_environment.emplace_back(name, value ? value : std::string("\x01"));
        ::setenv(name, m_root.c_str(), 1);
    }
}

void TempFolderTest::TearDown()
{
    for (const auto& saved : m_saved_environment) {
        if (saved.second == "\x01") ::unsetenv(saved.first.c_str());
        else ::setenv(saved.first.c_str(), saved.second.c_str(), 1);
    }
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
    GermanNumbersTest::TearDown();
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Follows links and accepts folders too; a link whose target is gone counts as missing.
bool file_exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // The folder is listed in no particular order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Counts whole lines only: in "a\nab\na" the line "a" occurs twice. A last line without a newline
// counts too.
int count_lines(const std::string& text, const std::string& line)
{
    std::istringstream in(text);
    int count = 0;
    for (std::string l; std::getline(in, l);)
        if (l == line) ++count;
    return count;
}

namespace {

// Where start sends a standard stream: a descriptor, or these.
constexpr int kInherited = -1, kDiscarded = -2;

// Starts the program (no shell) with its standard output and error sent as
// given, the descriptor unused closed in it (when not -1); its process id,
// or -1 when it could not start.
pid_t start(const std::vector<std::string>& argv, int output, int errors, int unused = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added, so its streams are in place
    // before the unused descriptor is closed.
    for (const std::pair<int, int>& stream : {std::make_pair(1, output), std::make_pair(2, errors)}) {
        if (stream.second == kDiscarded)
            posix_spawn_file_actions_addopen(&actions, stream.first, "/dev/null", O_WRONLY, 0);
        else if (stream.second != kInherited)
            posix_spawn_file_actions_adddup2(&actions, stream.second, stream.first);
    }
    // A child that kept the pipe's read end would itself hold the pipe open for reading and would
    // not notice the parent closing it.
    if (unused >= 0) posix_spawn_file_actions_addclose(&actions, unused);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // Looks the name up in PATH and returns the error number itself rather than setting errno.
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// All a descriptor gives until its end. With a bound (seconds, above 0)
// the process is killed once the bound has passed without the end.
std::string read_all(int fd, pid_t pid = -1, int bound_seconds = 0)
{
    std::string text;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(bound_seconds);
    bool waiting = bound_seconds > 0;
    for (;;) {
        if (waiting) {
            // The time left is worked out anew in each round, so neither output nor an interrupted
            // poll extends the bound.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{fd, POLLIN, 0};
            // A negative timeout would make poll wait without end, so a passed deadline becomes 0.
            const int polled = ::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (polled < 0 && errno == EINTR) continue;
            if (polled == 0) {
                ::kill(pid, SIGKILL);
                // After the kill it reads on without a bound, to collect what was written before;
                // the end comes once every holder of the write end is gone.
                waiting = false;
                continue;
            }
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// What a program started with its stream (1 or 2) to a pipe, the other
// sent as given, writes there; its exit status, as exit_status gives it, in
// status.
std::string read_stream(const std::vector<std::string>& argv, int stream, int other, int& status,
                        int bound_seconds = 0)
{
    // Stays -1 when the pipe or the program cannot be started.
    status = -1;
    int fds[2];
    if (::pipe(fds) != 0) return std::string();
    // The parent closes its own copy of the write end straight after; while that is open, read_all
    // would never see the end.
    const pid_t pid = stream == 1 ? start(argv, fds[1], other, fds[0]) : start(argv, other, fds[1], fds[0]);
    ::close(fds[1]);
    std::string text;
    if (pid > 0) {
        // Reading comes before waiting: a program that fills the pipe blocks until someone reads,
        // and waiting first would leave both stuck.
        text = read_all(fds[0], pid, bound_seconds);
        status = exit_status(pid);
    }
    ::close(fds[0]);
    return text;
}

}  // namespace

int exit_status(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A signal is reported the way shells do it: SIGKILL, number 9, gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::string program_output(const std::vector<std::string>& argv, int stream)
{
    int status;
    return read_stream(argv, stream, kInherited, status);
}

int program_exit_code(const std::vector<std::string>& argv)
{
    const pid_t pid = start(argv, kDiscarded, kDiscarded);
    if (pid < 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Unlike exit_status, this gives -1 for a program ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun run_program(const std::vector<std::string>& argv)
{
    ProgramRun run;
    run.errors = read_stream(argv, 2, kDiscarded, run.status);
    return run;
}

// A program killed at the bound comes back with status 137 and the errors it had written by then.
ProgramRun run_program(const std::vector<std::string>& argv, int bound_seconds)
{
    ProgramRun run;
    run.errors = read_stream(argv, 2, kDiscarded, run.status, bound_seconds);
    return run;
}

// Does not wait. The caller has to pass the id to exit_status, or the ended process stays in the
// process table.
pid_t start_program(const std::vector<std::string>& argv)
{
    return start(argv, kDiscarded, kDiscarded);
}

std::string closed_to_others(const std::string& path, bool run)
{
    std::error_code error;
    // Resolves links first, so the folders checked are those really passed through.
    const fs::path real = fs::canonical(path, error);
    if (error) return "'" + path + "': " + error.message();
    fs::path reached = real.root_path();
    struct stat st;
    // For /usr/bin/ldd this looks at /, /usr, /usr/bin and the file itself. It stops at the file
    // before the folder test, leaving the file's own mode in st for the check below.
    for (auto part = real.begin(); part != real.end(); ++part) {
        if (part != real.begin()) reached /= *part;
        if (::stat(reached.c_str(), &st) != 0) return "'" + reached.string() + "': " + std::strerror(errno);
        if (reached == real) break;
        if (!(st.st_mode & S_IXOTH)) return "'" + reached.string() + "' lets no other user through";
    }
    if (!(st.st_mode & S_IROTH) || (run && !(st.st_mode & S_IXOTH)))
        return "'" + real.string() + "' is closed to other users";
    return std::string();
}

ProgramForOthers program_for_others(const std::string& program, const std::string& folder)
{
    ProgramForOthers result;
    // What the program loads, as the system's loader finds it: "name =>
    // /path (address)" lines, and the loader itself as "/path (address)".
    // A path may hold spaces: it runs from the arrow (or the line's start) to
    // the address.
    std::vector<std::string> closed;
    std::istringstream listing(program_output({"ldd", program}));
    for (std::string line; std::getline(listing, line);) {
        const size_t arrow = line.find(" => ");
        std::string library = arrow == std::string::npos ? line : line.substr(arrow + 4);
        // The loader's line starts with a tab. For a blank line the search finds nothing and the
        // erase empties the string.
        library.erase(0, library.find_first_not_of(" \t"));
        const size_t address = library.rfind(" (0x");
        if (address != std::string::npos) library.erase(address);
        // Drops entries without a path, such as "linux-vdso.so.1" or "not found". A line
        // "libm.so.6 => /lib/libm.so.6 (0x7f00)" has become "/lib/libm.so.6" by now.
        if (library.empty() || library[0] != '/') continue;
        if (!closed_to_others(library).empty()) closed.push_back(library);
    }
    // Everything can be reached where it is, so nothing is copied and library_path stays unset.
    if (closed_to_others(program, true).empty() && closed.empty()) {
        result.program = program;
        return result;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || ::chmod(folder.c_str(), 0755) != 0) {
        result.why_not = "cannot make '" + folder + "' for a copy of the program";
        return result;
    }
    // The folder's own mode is right now, but a closed folder above it would still shut others
    // out.
    const std::string why = closed_to_others(folder, true);
    if (!why.empty()) {
        result.why_not = "no folder of the test that other users can reach: " + why;
        return result;
    }
    // A temporary folder mounted noexec, as hardened systems mount it.
    struct statvfs mounted;
    if (::statvfs(folder.c_str(), &mounted) == 0 && (mounted.f_flag & ST_NOEXEC)) {
        result.why_not = "'" + folder + "' is on a file system mounted noexec: a copy there cannot be started";
        return result;
    }
    closed.insert(closed.begin(), program);
    for (const std::string& file : closed) {
        const fs::path copy = fs::path(folder) / fs::path(file).filename();
        // A copy left by an earlier call is used again.
        if (fs::exists(copy, error)) continue;
        // A link shares the file's own permissions: only an open file is linked.
        struct stat st;
        if (::stat(file.c_str(), &st) == 0 && (st.st_mode & S_IROTH) && (st.st_mode & S_IXOTH))
            fs::create_hard_link(file, copy, error);
        else
            error = std::make_error_code(std::errc::permission_denied);
        if (error) {
            // Linking also fails across file systems, so any failure falls back to a copy. The
            // copy takes over the closed mode of its source, hence the chmod.
            error.clear();
            fs::copy_file(file, copy, error);
            if (!error && ::chmod(copy.c_str(), 0755) != 0) error.assign(errno, std::generic_category());
        }
        if (error) {
            result.why_not = "cannot copy '" + file + "' into '" + folder + "': " + error.message();
            return result;
        }
    }
    result.program = (fs::path(folder) / fs::path(program).filename()).string();
    result.library_path = folder;
    return result;
}

std::string own_mount_namespace()
{
    if (::geteuid() != 0) {
        // Read before unshare: in a new user namespace the ids have no mapping yet and would read
        // as the overflow id.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // With both flags in one call the user namespace comes first and owns the new mount
        // namespace, which is what allows an ordinary user to mount there.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("a user namespace: ") + std::strerror(errno);
        const auto put = [](const char* file, const std::string& text) {
            std::ofstream out(file);
            out << text;
            // The kernel judges the text when it is written, which happens at the flush, so a
            // refusal shows only there.
            return static_cast<bool>(out.flush());
        };
        // Without privileges the kernel accepts a gid_map only after setgroups is denied, so the
        // order matters. A map line such as "1000 1000 1" gives the id inside, the id outside and
        // the count.
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
            !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
            return "mapping the user namespace's ids";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("a mount namespace: ") + std::strerror(errno);
    }
    // Shared mounts would pass new mounts on to the system outside; making the whole tree private
    // keeps them here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making the mounts private: ") + std::strerror(errno);
    return std::string();
}

std::string mount_nearly_full_disk(const std::string& disk, int kilobytes, int free_kilobytes)
{
    const std::string why = own_mount_namespace();
    if (!why.empty()) return why;
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, size.c_str()) != 0)
        return std::string("mounting a tmpfs: ") + std::strerror(errno);
    ::mkdir((disk + "/out").c_str(), 0755);
    write_file(disk + "/out/notes.txt", "mine");
    std::ofstream filler(disk + "/filler", std::ios::binary);
    // With 1024 and 100 kilobytes the filler is 920 KiB. free_kilobytes must be at most kilobytes
    // - 4, as a negative difference would turn into a huge size.
    filler << std::string(size_t(kilobytes - 4 - free_kilobytes) * 1024, 'x');
    return std::string();
}

ChildRun run_in_child(const std::function<int()>& body)
{
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0) return run;
    // Text still buffered at the fork would exist in both processes and be written twice.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    if (child == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[1]);
        const int status = body();
        // _exit runs no destructors or exit handlers, which keeps the child out of the test
        // runner's own ending but also means that buffers must be flushed by hand.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    ::close(fds[1]);
    run.text = read_all(fds[0]);
    ::close(fds[0]);
    run.status = exit_status(child);
    return run;
}

std::string sample_eps(int width, int height)
{
    std::ostringstream eps;
    // Draws the two diagonals, 10 in from each edge: for 100 x 50 they run from (10, 10) to (90,
    // 40) and from (10, 40) to (90, 10).
    eps << "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 " << width << " " << height << "\n"
        << "0 setlinewidth\nnewpath 10 10 moveto " << width - 10 << " " << height - 10 << " lineto stroke\n"
        << "newpath 10 " << height - 10 << " moveto " << width - 10 << " 10 lineto stroke\nshowpage\n%%EOF\n";
    return eps.str();
}

std::vector<PagePart> page_parts(const std::string& page)
{
    std::vector<PagePart> parts;
    std::istringstream in(page);
    // Pages write numbers with a point, so parsing must not depend on the global locale.
    in.imbue(std::locale::classic());
    std::string line;
    Vec2 at(0, 0);
    bool blue = false, inside = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words.imbue(std::locale::classic());
        double a = 0, b = 0, c = 0;
        std::string op;
        // Each translate replaces the last one and is not added to it. The lines "5 7 translate",
        // "0 0 1 setrgbcolor", "newpath", "1 2 moveto", "3 4 lineto", "stroke" give one part at
        // (5, 7) whose outline is (1, 2), (3, 4), not shifted by the translation.
        if (line.find(" translate") != std::string::npos && (words >> a >> b)) {
            at = Vec2(a, b);
        } else if (line.find(" setrgbcolor") != std::string::npos && (words >> a >> b >> c)) {
            blue = a == 0 && b == 0 && c == 1;
        } else if (line == "newpath" && blue) {
            // Only paths begun while the colour is pure blue become parts; points of other paths
            // are passed over because inside is false.
            parts.push_back(PagePart{at, {}});
            inside = true;
        } else if (line == "stroke") {
            inside = false;
        } else if (inside && (words >> a >> b >> op) && (op == "moveto" || op == "lineto")) {
            parts.back().outline.push_back(Vec2(a, b));
        }
    }
    return parts;
}

}  // namespace printtest
