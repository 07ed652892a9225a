#include "fab/print/convert_eps.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <filesystem>

#include "fab/common/console.h"
#include "fab/print/page_files.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

extern char** environ;

namespace quillfab {

namespace {

constexpr std::chrono::seconds ConverterTimeLimit(120);

struct converter_t
{
    const char* program;
    const char* label;  // as the "could not find ... executable" line names it
};

const converter_t Ghostscript = {"gs", "Ghostscript"};
const converter_t Pstoedit = {"pstoedit", "pstoedit"};

// The first executable regular file of that name in a PATH folder; empty
// entries (the current folder) are not searched.
std::string find_on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    const std::string folders(path);
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        if (end > start) {
            const std::string candidate = folders.substr(start, end - start) + "/" + program;
            struct stat st;
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::string locate(const converter_t& converter, const std::string& filename)
{
    const std::string found = find_on_path(converter.program);
    if (found.empty()) {
        post("could not find %s executable (%s).\n", converter.label, converter.program);
        throw quill::IOError(quill::format_helper("convert_eps: could not find %s executable (%s) to convert %s",
                                                  converter.label, converter.program, filename.c_str()));
    }
    return found;
}

std::string joined(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& a : args)
        line += " " + a;
    return line;
}

int page_points(double scale, double length)
{
    const double points = std::trunc(scale * length);
    if (!(points > -2147483648.0 && points < 2147483648.0))
        throw quill::ValueError(quill::format_helper("convert_eps: page length %g at scale %g is out of range",
                                                     length, scale));
    return static_cast<int>(points);
}

// An empty file in the output's folder for the converter to write, so that
// the output is replaced only by a complete conversion. Its name is plain
// (pstoedit reads "%d" in an output name as the page number, Ghostscript any
// '%' as a format), and the converter runs in that folder to reach it.
class pending_output
{
public:
    explicit pending_output(const std::string& target) : m_target(target)
    {
        const std::filesystem::path parent = std::filesystem::path(target).parent_path();
        m_folder = parent.empty() ? std::string(".") : parent.string();
        std::string pattern = m_folder + "/.eps-conversion-XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0)
            throw quill::IOError(quill::format_helper("convert_eps: cannot create a file beside %s: %s",
                                                      target.c_str(), std::strerror(errno)));
        ::fchmod(fd, 0644);
        ::close(fd);
        m_path = pattern;
        m_argument = "./" + std::filesystem::path(pattern).filename().string();
    }
    ~pending_output()
    {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    pending_output(const pending_output&) = delete;
    pending_output& operator=(const pending_output&) = delete;

    /// The folder the converter runs in.
    const std::string& folder() const { return m_folder; }
    /// The file itself.
    const std::string& path() const { return m_path; }
    /// The file's name for the converter, relative to that folder.
    const std::string& argument() const { return m_argument; }

    bool written() const
    {
        struct stat st;
        return ::stat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    }

    void commit()
    {
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0)
            throw quill::IOError(quill::format_helper("convert_eps: cannot replace %s: %s", m_target.c_str(),
                                                      std::strerror(errno)));
        m_path.clear();
    }

private:
    std::string m_target;
    std::string m_folder;
    std::string m_path;
    std::string m_argument;
};

// Starts the program with the arguments (no shell) in the folder, standard
// input from /dev/null; returns its process id or reports the failure and
// throws.
pid_t start(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
            const std::string& filename)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        post("BAD SYSTEM CALL: %s %s -> %d\n", program.c_str(), joined(args).c_str(), error);
        throw quill::IOError(quill::format_helper("convert_eps: cannot start %s to convert %s: %s", program.c_str(),
                                                  filename.c_str(), std::strerror(error)));
    }
    return pid;
}

// Waits for the converter within the time limit (stopping it after that);
// returns an empty text when it exited with status 0, else what went wrong.
std::string wait_for(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + ConverterTimeLimit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return quill::format_helper("lost track of it (%s)", std::strerror(errno));
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return quill::format_helper("stopped after %d seconds", int(ConverterTimeLimit.count()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? std::string()
                                        : quill::format_helper("exit status %d", WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return quill::format_helper("ended by signal %d", WTERMSIG(status));
    return "ended abnormally";
}

}  // namespace

void convert_eps(const std::string& filename, const std::string& format, const quill::Vector<double, 2>& page_size,
                 double scale, bool remove)
{
    QUILL_ASSERT("quillfab::convert_eps", boost::ends_with(filename, ".eps"));
    const std::string output = filename.substr(0, filename.size() - 3) + format;
    if (format == "eps") return;
    if (format != "pdf" && format != "dxf")
        throw std::runtime_error(quill::format_helper("convert_eps: unknown format \"%s\"", format.c_str()));

    // A page cut short (its writer ran out of room) would convert into a
    // complete-looking file of part of the page.
    const std::string short_input = page_file_end_problem(filename, "eps");
    if (!short_input.empty())
        throw quill::IOError(quill::format_helper("convert_eps: %s is not a complete EPS page (%s)",
                                                  filename.c_str(), short_input.c_str()));

    const bool pdf = format == "pdf";
    const std::string program = locate(pdf ? Ghostscript : Pstoedit, filename);
    pending_output pending(output);
    // The converter runs in the output's folder.
    const std::string input = std::filesystem::absolute(filename).string();
    std::vector<std::string> args;
    if (pdf) {
        // Ghostscript 10 no longer has .setpdfwrite (it fails with
        // /undefined); pdfwrite needs no such setup any more.
        args = {"-q",
                "-dSAFER",
                "-dCompatibilityLevel=1.4",
                "-q",
                "-dNOPAUSE",
                "-dBATCH",
                "-sDEVICE=pdfwrite",
                quill::format_helper("-dDEVICEWIDTHPOINTS=%d", page_points(scale, page_size.x())),
                quill::format_helper("-dDEVICEHEIGHTPOINTS=%d", page_points(scale, page_size.y())),
                "-sOutputFile=" + pending.argument(),
                "-f",
                input};
    } else {
        // Closed paths become closed polylines.
        args = {"-f", "dxf:-ctl", input, pending.argument()};
    }

    debug("converting %s to %s\n", filename.c_str(), output.c_str());
    const std::string failure = wait_for(start(program, args, pending.folder(), filename));
    if (!failure.empty())
        throw quill::IOError(quill::format_helper("convert_eps: %s failed converting %s to %s (%s)",
                                                  program.c_str(), filename.c_str(), output.c_str(), failure.c_str()));
    if (!pending.written())
        throw quill::IOError(quill::format_helper("convert_eps: %s wrote nothing converting %s to %s",
                                                  program.c_str(), filename.c_str(), output.c_str()));
    // A converter can exit 0 after its output was cut short (a full disk).
    const std::string short_output = page_file_end_problem(pending.path(), format);
    if (!short_output.empty())
        throw quill::IOError(quill::format_helper("convert_eps: %s wrote an incomplete %s converting %s (%s)",
                                                  program.c_str(), output.c_str(), filename.c_str(),
                                                  short_output.c_str()));
    pending.commit();
    if (remove) std::filesystem::remove(filename);
}

}  // namespace quillfab
