#pragma once
// What the cut-file tests share: a stream whose text can be read back, a
// German number locale for the whole test (so that a writer that prints with
// the process locale shows up as "1,000000"), a temporary folder, and the
// files and programs the tests look at.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "quill/Vector.h"

namespace printtest {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using Polyline = std::vector<Vec2>;

/// An in-memory FILE*; text() gives all written so far.
class CapturedStream
{
public:
    CapturedStream();
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    FILE* file() const { return m_file; }
    std::string text();

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_file = nullptr;
};

/// Runs every case with LC_NUMERIC set to German where that locale exists.
class GermanNumbersTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_previous;
};

/// A fresh temporary folder per case, removed afterwards; HOME and
/// XDG_CONFIG_HOME point into it while the case runs.
class TempFolderTest : public GermanNumbersTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return m_root + "/" + name; }

    std::string m_root;

private:
    std::vector<std::pair<std::string, std::string>> m_saved_environment;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
/// The names in a folder, sorted.
std::vector<std::string> folder_entries(const std::string& folder);
/// Occurrences of the line in the text (whole lines only).
int count_lines(const std::string& text, const std::string& line);
/// What a program started with the arguments (no shell) writes to the stream
/// (1: its standard output, 2: its standard error).
std::string program_output(const std::vector<std::string>& argv, int stream = 1);
/// The exit code of a program started with the arguments (no shell), its
/// output discarded; -1 when it could not start or did not exit.
int program_exit_code(const std::vector<std::string>& argv);

/// A program's exit status (128 + the signal's number when a signal ended
/// it, -1 when it could not start) and what it wrote to its standard error;
/// its standard output is discarded.
struct ProgramRun
{
    int status = -1;
    std::string errors;
};
ProgramRun run_program(const std::vector<std::string>& argv);
/// The same, the program killed (status 128 + SIGKILL) when it has not ended
/// within the bound: for a run that must not wait for ever.
ProgramRun run_program(const std::vector<std::string>& argv, int bound_seconds);
/// Starts a program (no shell), its output discarded; its process id, or
/// -1 when it could not start.
pid_t start_program(const std::vector<std::string>& argv);
/// Waits for the process to end: its exit status, 128 + the signal's
/// number when a signal ended it, -1 when it cannot be waited for.
int exit_status(pid_t pid);

/// How another user than this one (one without privileges, who is neither
/// the files' owner nor in their group) can run a program: the program itself
/// when it and the project libraries it loads are open to every user; else
/// links to them (copies where no link can be made) in the folder, which is
/// made, open to every user, below the test's temporary root. `library_path`
/// is then the value LD_LIBRARY_PATH takes for the run. `why_not` says why
/// no such run is possible (the folder cannot be reached by others either).
struct ProgramForOthers
{
    std::string program;
    std::string library_path;
    std::string why_not;
};
ProgramForOthers program_for_others(const std::string& program, const std::string& folder);

/// Empty when every user can reach the path (each folder above it lets
/// others through) and read it (and run it, with `run`); else the first
/// place that stops them.
std::string closed_to_others(const std::string& path, bool run = false);

/// Gives this process a mount namespace of its own: directly as root, else
/// in a user namespace of its own, as `unshare -rm` does. For a forked,
/// single-threaded child. Returns an empty text, or why it could not.
std::string own_mount_namespace();

/// For a forked child: mounts, in a mount namespace of its own, a tmpfs of
/// the size at disk, holding the folder "out" with a file of the user's in
/// it (notes.txt, "mine", a page of the disk) and a filler that leaves
/// free_kilobytes free. Returns an empty text, or why it could not.
std::string mount_nearly_full_disk(const std::string& disk, int kilobytes, int free_kilobytes);

/// What a forked child wrote to its standard output and error (one pipe,
/// in order), and its exit status (128 + the signal's number when a
/// signal ended it, -1 when it could not start).
struct ChildRun
{
    int status = -1;
    std::string text;
};
/// Runs body in a forked child, which exits with body's result.
ChildRun run_in_child(const std::function<int()>& body);

/// A small EPS page of the given size in points with two strokes on it.
std::string sample_eps(int width, int height);

/// A part's blue outline on an EPS page of the page printer: where its box
/// minimum was moved to and the outline's points, both in points.
struct PagePart
{
    Vec2 at;
    Polyline outline;
};
/// The parts drawn on the page, in page order: every "X Y translate"
/// followed by a blue "newpath ... stroke" outline of moveto and lineto
/// points.
std::vector<PagePart> page_parts(const std::string& page);

}  // namespace printtest
