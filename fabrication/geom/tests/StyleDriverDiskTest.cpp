// The fabstyle program where a run's files cannot all be written, and after
// a run that was killed part way. Every style that writes text reports runs
// on a 10 mm box onto a 64 kB disk with 2 kB or one page free and into a
// read-only folder: a run that cannot write every file ends with a non-zero
// status and a message that names the file (or the folder) and the system's
// reason, and leaves the output folder as it was; a run that could write all
// leaves the same files a run with room leaves. A later run into a folder
// removes the folder of a run that was killed there, but not the folder of
// a run that is still going (stopped, here), nor anything a run did not make;
// a run killed at any step, while it moves its files in or removes its
// folder too (or a dead run's), leaves once the next run has cleaned up
// either the earlier files or its own, whole.
// The disks are mounted in a child process, in a mount namespace of its own;
// without the right to make one (neither root nor user namespaces) those
// cases are skipped. A run whose files cannot all be moved into the folder
// (a folder bears a page's name, a report is a mount point, another user's
// report in a shared folder with the sticky bit) leaves the folder holding
// the earlier run's files as they were. A named pipe, a device or a folder
// named as a mesh, or as an OBJ's material or texture file, is refused at
// once, and a file the readers cannot read, or read only in part, is named
// with the reason.

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "ProgramFolder.h"
#include "fab/io/mesh_io.h"
#include "fab/print/page_files.h"

namespace {

namespace fs = std::filesystem;
using Vec3 = quill::Vector<double, 3>;

const std::string kRunFolderPrefix = ".fabstyle-run-";

class StyleDriverDiskTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        quill::TriMesh cube;
        geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(10, 10, 10));
        quillfab::write_mesh(path("cube10.stl"), cube);
    }

    // The regular files below a folder (hidden ones too) with their texts,
    // by their paths inside it.
    static std::map<std::string, std::string> files_below(const std::string& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).string()] = printtest::read_file(entry.path().string());
        return files;
    }
    // The paths whose files differ between two such listings (or that only
    // one of them holds): a short message where pages would fill pages.
    static std::vector<std::string> changed_files(const std::map<std::string, std::string>& before,
                                                  const std::map<std::string, std::string>& after)
    {
        std::vector<std::string> changed;
        for (const auto& file : before) {
            const auto now = after.find(file.first);
            if (now == after.end()) changed.push_back(file.first + " (gone)");
            else if (now->second != file.second) changed.push_back(file.first + " (changed)");
        }
        for (const auto& file : after)
            if (!before.count(file.first)) changed.push_back(file.first + " (new)");
        return changed;
    }
    // Every entry below a folder, folders too, by its path inside it.
    static std::vector<std::string> entries_below(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// A style that writes text reports, the settings that keep its run to them
// (no sheets or pages) and its reports in the order it writes them.
struct ReportStyle
{
    std::vector<std::string> args;
    std::vector<std::string> reports;
};

const ReportStyle kReportStyles[] = {
    {{"ball", "format=none"}, {"cube10-edges.txt"}},
    {{"balloon"}, {"cube10-incidence.txt", "cube10-path.txt"}},
    {{"fuller"}, {"cube10-incidence.txt", "cube10-edges.txt"}},
    {{"octopus", "format=none"}, {"cube10-edges.txt", "cube10-incidence.txt"}},
    {{"spider", "format=none"}, {"cube10-incidence.txt", "cube10-boards.txt"}},
    {{"miter", "format=none"}, {"cube10-incidence.txt"}},
    {{"plates"}, {"cube10-plates.txt"}},
    {{"strand", "spacing=4"}, {"cube10-strand.txt"}},
};

// Where the run writes: a 64 kB tmpfs holding the output folder with a file
// of the user's in it, and a filler leaving free_kilobytes free; or, with
// read_only, the disk mounted read-only once the folder is made.
struct DiskState
{
    const char* label;
    int free_kilobytes;
    bool read_only;
};

TEST_F(StyleDriverDiskTest, AReportThatDoesNotFitFailsTheRunNamingTheFileAndTheCause)
{
    const std::string disk = path("disk");
    ASSERT_EQ(0, ::mkdir(disk.c_str(), 0755));
    const DiskState states[] = {{"2 kB free", 2, false}, {"one page free", 6, false}, {"read-only", 60, true}};
    const int kDiskKilobytes = 64;
    for (const ReportStyle& style : kReportStyles) {
        const std::string name = style.args[0];
        // What the run writes where there is room.
        const std::string roomy = path("roomy-" + name);
        ASSERT_EQ(0, ::mkdir(roomy.c_str(), 0755));
        std::vector<std::string> args = {FABSTYLE_PROGRAM, name, path("cube10.stl"), roomy};
        args.insert(args.end(), style.args.begin() + 1, style.args.end());
        const printtest::ProgramRun reference = printtest::run_program(args);
        ASSERT_EQ(0, reference.status) << name << ": " << reference.errors;
        const std::map<std::string, std::string> written = files_below(roomy);
        ASSERT_EQ(style.reports.size(), written.size()) << name;
        for (const std::string& report : style.reports) {
            ASSERT_TRUE(written.count(report)) << report;
            ASSERT_GT(written.at(report).size(), 20u) << report;
        }

        for (const DiskState& state : states) {
            SCOPED_TRACE(name + ", " + state.label);
            const std::string kept = path("kept");
            fs::remove_all(kept);
            const printtest::ChildRun child = printtest::run_in_child([&] {
                const std::string why = printtest::mount_nearly_full_disk(disk, kDiskKilobytes, state.free_kilobytes);
                if (!why.empty()) {
                    std::printf("@cannot %s\n", why.c_str());
                    return 77;
                }
                if (state.read_only && ::mount("tmpfs", disk.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                                               ("size=" + std::to_string(kDiskKilobytes) + "k").c_str()) != 0) {
                    std::printf("@cannot remounting the tmpfs read-only: %s\n", std::strerror(errno));
                    return 77;
                }
                std::vector<std::string> run = args;
                run[3] = disk + "/out";
                const printtest::ProgramRun result = printtest::run_program(run);
                std::printf("%s", result.errors.c_str());
                // What the output folder holds afterwards, kept off the disk.
                std::error_code error;
                fs::copy(disk + "/out", kept, fs::copy_options::recursive, error);
                if (error) std::printf("@cannot keep the output folder: %s\n", error.message().c_str());
                return result.status;
            });
            if (child.status == 77 && child.text.rfind("@cannot ", 0) == 0) {
                if (::geteuid() == 0) FAIL() << "as root: " << child.text;
                GTEST_SKIP() << "a disk of its own needs root or user namespaces: " << child.text;
            }
            const std::string& messages = child.text;
            ASSERT_EQ(std::string::npos, messages.find("@cannot")) << messages;
            const std::map<std::string, std::string> left = files_below(kept);
            // Only a run whose every report fits succeeds: on one free page,
            // the one report of a style that writes one.
            const bool fits = !state.read_only && state.free_kilobytes >= 4 && style.reports.size() == 1;
            if (fits) {
                EXPECT_EQ(0, child.status) << messages;
                std::map<std::string, std::string> expected = written;
                expected["notes.txt"] = "mine";
                EXPECT_EQ(expected, left) << messages;
                EXPECT_EQ(std::vector<std::string>{"notes.txt"}, [&] {
                    std::vector<std::string> others;
                    for (const std::string& e : entries_below(kept))
                        if (!written.count(e)) others.push_back(e);
                    return others;
                }());
                continue;
            }
            EXPECT_EQ(1, child.status) << messages;
            if (state.read_only) {
                EXPECT_NE(std::string::npos, messages.find("'" + disk + "/out'")) << messages;
                EXPECT_NE(std::string::npos, messages.find(std::strerror(EROFS))) << messages;
            } else {
                // The first report that does not fit: the second on one page.
                const std::string& report = style.reports[state.free_kilobytes >= 4 ? 1 : 0];
                EXPECT_NE(std::string::npos, messages.find("'" + report + "'")) << messages;
                EXPECT_NE(std::string::npos, messages.find(std::strerror(ENOSPC))) << messages;
                EXPECT_NE(std::string::npos, messages.find("no file of the run is kept")) << messages;
            }
            EXPECT_EQ(std::string::npos, messages.find(kRunFolderPrefix)) << messages;
            EXPECT_EQ(std::vector<std::string>{"notes.txt"}, entries_below(kept)) << messages;
        }
    }
}

// A fabstyle run started in the background, its output discarded; killed
// and reaped when the test ends before it has been waited for.
class BackgroundRun
{
public:
    explicit BackgroundRun(const std::vector<std::string>& argv) : m_pid(printtest::start_program(argv)) {}
    ~BackgroundRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    bool started() const { return m_pid > 0; }
    void kill() const { ::kill(m_pid, SIGKILL); }
    // Stops it, returning once it has stopped.
    void stop() const
    {
        ::kill(m_pid, SIGSTOP);
        int status = 0;
        while (::waitpid(m_pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
    }
    void resume() const { ::kill(m_pid, SIGCONT); }
    // Its exit status, 128 + the signal's number when one ended it.
    int wait()
    {
        const int status = printtest::exit_status(m_pid);
        m_pid = -1;
        return status;
    }
    // Whether it has not ended yet.
    bool running() const
    {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

private:
    pid_t m_pid = -1;
};

// Waits, while the run has not ended, until a run folder in the folder other
// than the one named holds a page (being written or written); that folder's
// name, or empty when the run ended first.
std::string wait_for_a_page(const BackgroundRun& run, const std::string& folder, const std::string& other = "")
{
    while (run.running()) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kRunFolderPrefix, 0) != 0 || name == other || !entry.is_directory(error)) continue;
            for (const auto& inside : fs::directory_iterator(entry.path(), error))
                if (inside.path().filename().string().find(".eps") != std::string::npos) return name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::string();
}

TEST_F(StyleDriverDiskTest, ALaterRunRemovesTheFolderOfAKilledRunButNotOfOneStillGoing)
{
    // A crystal of 16 layers, a page each: long enough to be caught part way.
    quill::TriMesh large;
    geomtest::add_cad_box(large, Vec3(0, 0, 0), Vec3(30, 30, 30));
    quillfab::write_mesh(path("large.stl"), large);
    const std::string out = path("out");
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    printtest::write_file(out + "/notes.txt", "mine");
    // What no run made, named like a run's folder: a folder of the user's
    // with a file in it, and a file.
    const std::string users_folder = kRunFolderPrefix + "mine00", users_file = kRunFolderPrefix + "mine01";
    ASSERT_EQ(0, ::mkdir((out + "/" + users_folder).c_str(), 0755));
    printtest::write_file(out + "/" + users_folder + "/keep.txt", "mine too");
    printtest::write_file(out + "/" + users_file, "mine as well");
    const std::vector<std::string> crystal = {FABSTYLE_PROGRAM, "crystal", path("large.stl"), out, "size=2"};

    // A run still going: stopped while it writes its pages.
    BackgroundRun going(crystal);
    ASSERT_TRUE(going.started());
    const std::string live = wait_for_a_page(going, out);
    ASSERT_FALSE(live.empty()) << "the run ended before it was caught writing a page";
    going.stop();

    // A run killed while it writes its pages leaves its folder.
    std::string dead;
    {
        BackgroundRun killed(crystal);
        ASSERT_TRUE(killed.started());
        dead = wait_for_a_page(killed, out, live);
        ASSERT_FALSE(dead.empty()) << "the run ended before it was caught writing a page";
        killed.kill();
        ASSERT_EQ(128 + SIGKILL, killed.wait());
    }
    ASSERT_TRUE(fs::is_directory(out + "/" + dead));
    ASSERT_TRUE(fs::is_directory(out + "/" + live)) << "the folder of the run still going is removed";
    const std::map<std::string, std::string> live_files = files_below(out + "/" + live);

    // A later run into the folder.
    const printtest::ProgramRun later = printtest::run_program({FABSTYLE_PROGRAM, "balloon", path("cube10.stl"), out});
    EXPECT_EQ(0, later.status) << later.errors;
    EXPECT_FALSE(fs::exists(out + "/" + dead)) << "the killed run's folder is left";
    EXPECT_TRUE(fs::is_directory(out + "/" + live)) << "the folder of the run still going is removed";
    EXPECT_EQ(live_files, files_below(out + "/" + live)) << "the folder of the run still going is changed";

    // The run that was going goes on and leaves all its pages.
    going.resume();
    EXPECT_EQ(0, going.wait());
    std::vector<std::string> expected = {users_folder, users_file, "cube10-incidence.txt", "cube10-path.txt",
                                         "notes.txt"};
    for (int layer = 0; layer < 16; ++layer) {
        const std::string page = "large-" + std::to_string(layer) + ".eps";
        expected.push_back(page);
        EXPECT_EQ("", quillfab::page_file_end_problem(out + "/" + page, "eps")) << page;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, printtest::folder_entries(out));
    EXPECT_EQ("mine too", printtest::read_file(out + "/" + users_folder + "/keep.txt"));
    EXPECT_EQ("mine as well", printtest::read_file(out + "/" + users_file));
    EXPECT_EQ("mine", printtest::read_file(out + "/notes.txt"));
}

// Sets environment variables for the programs started while it lives, and
// puts back what they were.
class ProgramEnvironment
{
public:
    explicit ProgramEnvironment(const std::vector<std::pair<std::string, std::string>>& variables)
    {
        for (const auto& variable : variables) {
            const char* earlier = std::getenv(variable.first.c_str());
            m_earlier.push_back({variable.first, earlier != nullptr, earlier ? earlier : ""});
            ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
    }
    ~ProgramEnvironment()
    {
        for (auto it = m_earlier.rbegin(); it != m_earlier.rend(); ++it) {
            if (it->set)
                ::setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                ::unsetenv(it->name.c_str());
        }
    }
    ProgramEnvironment(const ProgramEnvironment&) = delete;
    ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;

private:
    struct Earlier
    {
        std::string name;
        bool set;
        std::string value;
    };
    std::vector<Earlier> m_earlier;
};

// Empty when preloading() can have the loader find the killing library
// (KillAtRename.cpp); else why not.
std::string killing_library_unreachable()
{
    const std::string library = KILL_AT_RENAME_LIBRARY;
    return testsupport::WhyNotOnSearchPath(library.substr(0, library.rfind('/')));
}

// The variables that have the system's loader load the library (by its
// absolute path) into the programs started: LD_PRELOAD is split at spaces and
// colons and knows no quoting, so it names the library without its folder
// (which may hold spaces), and the folder comes first in LD_LIBRARY_PATH,
// split at colons only, where the loader then looks for it.
std::vector<std::pair<std::string, std::string>> preloading(const std::string& library)
{
    const size_t slash = library.rfind('/');
    const char* earlier = std::getenv("LD_LIBRARY_PATH");
    std::string folders = library.substr(0, slash);
    if (earlier != nullptr && *earlier != '\0') folders += std::string(":") + earlier;
    return {{"LD_PRELOAD", library.substr(slash + 1)}, {"LD_LIBRARY_PATH", folders}};
}

// A run killed at any of its steps, from taking its lock through writing its
// pages and moving them into the folder to removing its own folder (killed
// as it asks for its N-th rename or removal, for every N, the call not
// made), leaves the folder, once the next run into it has cleaned up,
// holding either the earlier run's files as they were or the killed run's
// whole, and no run folder.
TEST_F(StyleDriverDiskTest, ARunKilledAtAnyStepLeavesTheEarlierFilesOrTheNewOnesWhole)
{
    if (const std::string why = killing_library_unreachable(); !why.empty()) GTEST_SKIP() << why;
    quill::TriMesh box;
    geomtest::add_cad_box(box, Vec3(0, 0, 0), Vec3(5, 5, 5));
    quillfab::write_mesh(path("box5.stl"), box);
    struct Case
    {
        const char* label;
        std::vector<std::string> earlier, killed;
    };
    const Case cases[] = {
        // 11 pages, 6 of them replaced and 5 removed.
        {"fewer pages than the earlier run", {"crystal", path("cube10.stl")}, {"crystal", path("cube10.stl"), "size=2"}},
        {"more pages than the earlier run", {"crystal", path("cube10.stl"), "size=2"}, {"crystal", path("cube10.stl")}},
        {"reports of another mesh of the same name",
         {"balloon", path("cube10.stl")},
         {"balloon", path("other/cube10.stl")}},
    };
    ASSERT_EQ(0, ::mkdir(path("other").c_str(), 0755));
    quill::TriMesh other;
    geomtest::add_sphere(other, 4, 6, 10);
    quillfab::write_mesh(path("other/cube10.stl"), other);
    const auto run_into = [](std::vector<std::string> args, const std::string& folder) {
        args.insert(args.begin() + 2, folder);
        args.insert(args.begin(), FABSTYLE_PROGRAM);
        return printtest::run_program(args);
    };
    // What the folder holds but the files the cleaning run wrote.
    const auto without_cleaning_run = [](std::map<std::string, std::string> files) {
        for (auto it = files.begin(); it != files.end();)
            it = it->first.rfind("box5-", 0) == 0 ? files.erase(it) : std::next(it);
        return files;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder as the earlier run left it, and as the new run leaves it.
        const std::string earlier = path("earlier"), whole = path("whole"), out = path("out");
        for (const std::string& folder : {earlier, whole}) fs::remove_all(folder);
        ASSERT_EQ(0, ::mkdir(earlier.c_str(), 0755));
        printtest::write_file(earlier + "/notes.txt", "mine");
        const printtest::ProgramRun first = run_into(c.earlier, earlier);
        ASSERT_EQ(0, first.status) << first.errors;
        const std::map<std::string, std::string> before = files_below(earlier);
        fs::copy(earlier, whole, fs::copy_options::recursive);
        const printtest::ProgramRun uninterrupted = run_into(c.killed, whole);
        ASSERT_EQ(0, uninterrupted.status) << uninterrupted.errors;
        const std::map<std::string, std::string> after = files_below(whole);
        ASSERT_NE(before, after);

        const std::string preloaded = KILL_AT_RENAME_LIBRARY;
        ASSERT_EQ(0u, preloaded.find('/')) << preloaded;
        int steps = 0;
        for (int rename = 1; rename < 1000 && !steps; ++rename) {
            SCOPED_TRACE("killed at its rename or removal " + std::to_string(rename));
            fs::remove_all(out);
            fs::copy(earlier, out, fs::copy_options::recursive);
            printtest::ProgramRun killed;
            {
                std::vector<std::pair<std::string, std::string>> variables = preloading(KILL_AT_RENAME_LIBRARY);
                variables.push_back({"KILL_AT_RENAME", std::to_string(rename)});
                const ProgramEnvironment kill(variables);
                killed = run_into(c.killed, out);
            }
            if (killed.status == 0) {
                steps = rename - 1;
                EXPECT_EQ(after, files_below(out));
                break;
            }
            ASSERT_EQ(128 + SIGKILL, killed.status) << killed.errors;
            const printtest::ProgramRun next = run_into({"balloon", path("box5.stl")}, out);
            EXPECT_EQ(0, next.status) << next.errors;
            const std::map<std::string, std::string> left = without_cleaning_run(files_below(out));
            EXPECT_TRUE(left == before || left == after)
                << killed.errors << "against the earlier files: "
                << ::testing::PrintToString(changed_files(before, left))
                << "; against the new ones: " << ::testing::PrintToString(changed_files(after, left));
            for (const std::string& entry : entries_below(out))
                EXPECT_EQ(std::string::npos, entry.find(kRunFolderPrefix)) << entry << killed.errors;
        }
        // The run took its lock, wrote and moved its files: more steps than files.
        EXPECT_GT(steps, static_cast<int>(after.size())) << "the run was never killed, or never ended";
    }
}

// A run killed while it clears the folder that a run killed before it left,
// at any of its steps until that folder is gone (taking back what the dead
// run had moved in, putting back what it had set aside, removing the
// folder), leaves the rest to the next run: once that one has cleaned up, the
// output folder holds what it would hold had the dead run's folder been
// cleared at once, and no run folder. The dead runs: one killed as it set the
// earlier reports aside, one killed as it removed its own folder after
// moving its reports in.
TEST_F(StyleDriverDiskTest, ARunKilledWhileItClearsADeadRunsFolderLeavesTheRestToTheNextRun)
{
    if (const std::string why = killing_library_unreachable(); !why.empty()) GTEST_SKIP() << why;
    quill::TriMesh box;
    geomtest::add_cad_box(box, Vec3(0, 0, 0), Vec3(5, 5, 5));
    quillfab::write_mesh(path("box5.stl"), box);
    ASSERT_EQ(0, ::mkdir(path("other").c_str(), 0755));
    quill::TriMesh other;
    geomtest::add_sphere(other, 4, 6, 10);
    quillfab::write_mesh(path("other/cube10.stl"), other);
    const auto run_into = [](const std::string& mesh, const std::string& folder, int kill_at) {
        std::vector<std::pair<std::string, std::string>> variables = preloading(KILL_AT_RENAME_LIBRARY);
        variables.push_back({"KILL_AT_RENAME", std::to_string(kill_at)});
        const ProgramEnvironment kill(variables);
        return printtest::run_program({FABSTYLE_PROGRAM, "balloon", mesh, folder});
    };
    // The files of a listing in the folder itself, not below it.
    const auto in_folder = [](std::map<std::string, std::string> files) {
        for (auto it = files.begin(); it != files.end();)
            it = it->first.find('/') != std::string::npos ? files.erase(it) : std::next(it);
        return files;
    };
    const auto run_folders = [](const std::string& folder) {
        std::vector<std::string> names;
        for (const std::string& name : printtest::folder_entries(folder))
            if (name.rfind(kRunFolderPrefix, 0) == 0) names.push_back(name);
        return names;
    };
    // The earlier reports, and the reports of another mesh of the same name
    // that the dead run writes.
    const std::string earlier = path("earlier"), whole = path("whole"), dead = path("dead"), out = path("out");
    ASSERT_EQ(0, ::mkdir(earlier.c_str(), 0755));
    printtest::write_file(earlier + "/notes.txt", "mine");
    ASSERT_EQ(0, run_into(path("cube10.stl"), earlier, 0).status);
    const std::map<std::string, std::string> before = files_below(earlier);
    fs::copy(earlier, whole, fs::copy_options::recursive);
    ASSERT_EQ(0, run_into(path("other/cube10.stl"), whole, 0).status);
    const std::map<std::string, std::string> after = files_below(whole);
    ASSERT_NE(before, after);

    struct DeadRun
    {
        const char* label;
        // Whether a kill (its messages) left the output folder so.
        std::function<bool(const std::string& folder, const std::string& messages)> caught;
        const std::map<std::string, std::string>& cleared;
    };
    const DeadRun dead_runs[] = {
        {"killed as it set the earlier reports aside",
         [&](const std::string& folder, const std::string&) {
             return in_folder(files_below(folder)).size() < before.size();
         },
         before},
        // Its reports all in, at its first removal.
        {"killed as it removed its own folder",
         [&](const std::string& folder, const std::string& messages) {
             return in_folder(files_below(folder)) == after && messages.find("killed before unlink") != std::string::npos;
         },
         after},
    };
    for (const DeadRun& d : dead_runs) {
        SCOPED_TRACE(d.label);
        // The first step at which a kill leaves the folder so.
        bool caught = false;
        for (int step = 1; step < 1000 && !caught; ++step) {
            fs::remove_all(dead);
            fs::copy(earlier, dead, fs::copy_options::recursive);
            const printtest::ProgramRun killed = run_into(path("other/cube10.stl"), dead, step);
            ASSERT_EQ(128 + SIGKILL, killed.status) << "never caught so: " << killed.errors;
            caught = d.caught(dead, killed.errors);
        }
        ASSERT_TRUE(caught);
        const std::vector<std::string> left = run_folders(dead);
        ASSERT_EQ(1u, left.size());

        int kills = 0;
        for (int step = 1; step < 1000; ++step) {
            SCOPED_TRACE("the next run killed at its rename or removal " + std::to_string(step));
            fs::remove_all(out);
            fs::copy(dead, out, fs::copy_options::recursive);
            const printtest::ProgramRun killed = run_into(path("box5.stl"), out, step);
            ASSERT_TRUE(killed.status == 0 || killed.status == 128 + SIGKILL) << killed.errors;
            const bool gone = !fs::exists(out + "/" + left[0]);
            if (killed.status != 0) {
                ++kills;
                const printtest::ProgramRun next = run_into(path("box5.stl"), out, 0);
                EXPECT_EQ(0, next.status) << next.errors;
            }
            std::map<std::string, std::string> files = files_below(out);
            for (auto it = files.begin(); it != files.end();)
                it = it->first.rfind("box5-", 0) == 0 ? files.erase(it) : std::next(it);
            EXPECT_TRUE(files == d.cleared)
                << killed.errors << "against what clearing leaves: "
                << ::testing::PrintToString(changed_files(d.cleared, files));
            EXPECT_EQ(std::vector<std::string>{}, run_folders(out)) << killed.errors;
            // The steps after are the run's own, killed at in the test above.
            if (gone) break;
        }
        EXPECT_GT(kills, 2) << "the dead run's folder was cleared at once";
    }
}

// A folder that an earlier fabstyle left when it was killed as it removed it
// (that one removed the lock file among the first) holds no lock file but
// still what only a run puts there: the files it had set aside, its record of
// moves put out of force. A later run removes it; a folder of that name
// without either, or holding a record still in force, was made by no run of
// ours that could leave it so, and stays.
TEST_F(StyleDriverDiskTest, AFolderAnEarlierFabstyleLeftWithoutItsLockIsRemoved)
{
    const std::string out = path("out");
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    printtest::write_file(out + "/notes.txt", "mine");
    const std::string run = out + "/" + kRunFolderPrefix;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"old001/.fabstyle-replaced/cube10-3.eps", "%!PS"},
        {"old001/.fabstyle-replaced/cube10-8.eps", "%!PS"},
        {"old002/cube10-0.eps", "%!PS"},
        {"old003/.fabstyle-moving-new/cube10-1.eps", ""},
        {"mine00/keep.txt", "mine too"},
        {"mine01/.fabstyle-moving/cube10-1.eps", ""},
        {"mine01/.fabstyle-replaced/cube10-1.eps", "%!PS"},
    };
    for (const auto& file : files) {
        fs::create_directories(fs::path(run + file.first).parent_path());
        printtest::write_file(run + file.first, file.second);
    }
    ASSERT_EQ(0, ::mkdir((run + "old002/.fabstyle-replaced").c_str(), 0755));
    const std::map<std::string, std::string> kept = {
        {kRunFolderPrefix + "mine00/keep.txt", "mine too"},
        {kRunFolderPrefix + "mine01/.fabstyle-moving/cube10-1.eps", ""},
        {kRunFolderPrefix + "mine01/.fabstyle-replaced/cube10-1.eps", "%!PS"},
        {"notes.txt", "mine"},
    };

    const printtest::ProgramRun later = printtest::run_program({FABSTYLE_PROGRAM, "balloon", path("cube10.stl"), out});
    EXPECT_EQ(0, later.status) << later.errors;
    std::map<std::string, std::string> left = files_below(out);
    for (const char* report : {"cube10-incidence.txt", "cube10-path.txt"}) EXPECT_EQ(1u, left.erase(report));
    EXPECT_EQ(kept, left);
    for (const char* gone : {"old001", "old002", "old003"}) EXPECT_FALSE(fs::exists(run + gone)) << gone;
}

// A pipe, a device or a folder given as the mesh (or as the crystal's node
// mesh), or named by an OBJ as its material file or by its material file as
// a texture, is refused at once with what it is: reading a pipe would wait
// for a writer for ever, a device would be read without end.
TEST_F(StyleDriverDiskTest, AMeshThatIsNoFileIsRefusedAtOnceSayingWhatItIs)
{
    const std::string out = path("out");
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    ASSERT_EQ(0, ::mkfifo(path("pipe.stl").c_str(), 0644));
    ASSERT_EQ(0, ::mkfifo(path("pipe.obj").c_str(), 0644));
    ASSERT_EQ(0, ::mkdir(path("folder.stl").c_str(), 0755));
    ASSERT_EQ(0, ::symlink("/dev/zero", path("zero.stl").c_str()));
    // OBJ files whose material files, named relative to the OBJ's folder,
    // are no files: a pipe, a link to a device, a folder; and a material
    // file whose texture is a pipe.
    const std::string objs = path("objs");
    ASSERT_EQ(0, ::mkdir(objs.c_str(), 0755));
    ASSERT_EQ(0, ::mkfifo((objs + "/fifo.mtl").c_str(), 0644));
    ASSERT_EQ(0, ::symlink("/dev/zero", (objs + "/zero.mtl").c_str()));
    ASSERT_EQ(0, ::mkdir((objs + "/folder.mtl").c_str(), 0755));
    ASSERT_EQ(0, ::mkfifo((objs + "/fifo.png").c_str(), 0644));
    printtest::write_file(objs + "/paint.mtl", "newmtl red\nKd 1 0 0\nmap_Kd fifo.png\n");
    const std::string tetrahedron =
        "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nusemtl red\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    for (const char* material : {"fifo", "zero", "folder", "paint"})
        printtest::write_file(objs + "/" + material + ".obj",
                              std::string("# a tetrahedron\nmtllib  ") + material + ".mtl \n" + tetrahedron);
    struct Case
    {
        const char* label;
        std::vector<std::string> args;
        std::string named;
        const char* kind;
    };
    const Case cases[] = {
        {"a named pipe", {"balloon", path("pipe.stl"), out}, path("pipe.stl"), "a named pipe"},
        {"a named pipe named as an OBJ", {"balloon", path("pipe.obj"), out}, path("pipe.obj"), "a named pipe"},
        {"a device", {"crystal", path("zero.stl"), out}, path("zero.stl"), "a device"},
        {"a folder", {"balloon", path("folder.stl"), out}, path("folder.stl"), "a folder"},
        {"a named pipe as the node mesh",
         {"crystal", path("cube10.stl"), out, "node_mesh=" + path("pipe.obj")},
         path("pipe.obj"),
         "a named pipe"},
        {"an OBJ whose material file is a named pipe", {"balloon", objs + "/fifo.obj", out}, objs + "/fifo.mtl",
         "a named pipe"},
        {"an OBJ whose material file is a link to a device", {"balloon", objs + "/zero.obj", out},
         objs + "/zero.mtl", "a device"},
        {"an OBJ whose material file is a folder", {"balloon", objs + "/folder.obj", out}, objs + "/folder.mtl",
         "a folder"},
        {"an OBJ whose texture is a named pipe", {"balloon", objs + "/paint.obj", out}, objs + "/fifo.png",
         "a named pipe"},
        {"a node mesh whose material file is a named pipe",
         {"crystal", path("cube10.stl"), out, "node_mesh=" + objs + "/fifo.obj"},
         objs + "/fifo.mtl",
         "a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> argv = {FABSTYLE_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // A run still waiting after a minute is ended (status 128 + SIGKILL).
        const printtest::ProgramRun run = printtest::run_program(argv, 60);
        EXPECT_EQ(1, run.status) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find(c.named)) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find(std::string("it is ") + c.kind + ", not a file")) << run.errors;
        EXPECT_EQ(std::vector<std::string>{}, entries_below(out));
    }
}

// The earlier run's files stay as they were when one of the new run's files
// cannot take its place: the run checks every destination before it moves
// its first file.
TEST_F(StyleDriverDiskTest, AFolderInTheWayOfAPageKeepsTheEarlierRunsFiles)
{
    const std::string out = path("out");
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    printtest::write_file(out + "/notes.txt", "mine");
    // The earlier run: larger nodes, fewer layers and pages.
    const printtest::ProgramRun earlier =
        printtest::run_program({FABSTYLE_PROGRAM, "crystal", path("cube10.stl"), out, "size=2"});
    ASSERT_EQ(0, earlier.status) << earlier.errors;
    const std::string blocked = "cube10-7.eps";
    ASSERT_FALSE(fs::exists(out + "/" + blocked));
    ASSERT_TRUE(fs::exists(out + "/cube10-0.eps"));
    ASSERT_EQ(0, ::mkdir((out + "/" + blocked).c_str(), 0755));
    printtest::write_file(out + "/" + blocked + "/keep.txt", "in the way");
    const std::map<std::string, std::string> before = files_below(out);

    // The new run writes pages 0 to 10.
    const printtest::ProgramRun run = printtest::run_program({FABSTYLE_PROGRAM, "crystal", path("cube10.stl"), out});
    EXPECT_EQ(1, run.status) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find("'" + blocked + "'")) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find("a folder of that name is in the way")) << run.errors;
    EXPECT_NE(std::string::npos, run.errors.find("no file of the run is kept")) << run.errors;
    EXPECT_EQ(std::vector<std::string>{}, changed_files(before, files_below(out)));
    for (const std::string& entry : entries_below(out)) EXPECT_EQ(std::string::npos, entry.find(kRunFolderPrefix));
}

// A move that fails once others were made (a report of the earlier run is a
// mount point; another user's report in a shared folder with the sticky
// bit, for a run of a user who may not replace it) leaves the folder as it
// was: what was replaced is put back, what was moved in is taken out.
TEST_F(StyleDriverDiskTest, AMoveThatFailsPartWayLeavesTheEarlierFiles)
{
    // The earlier run's reports are of another mesh of the same name.
    ASSERT_EQ(0, ::mkdir(path("other").c_str(), 0755));
    quill::TriMesh other;
    geomtest::add_sphere(other, 4, 6, 10);
    quillfab::write_mesh(path("other/cube10.stl"), other);
    struct Case
    {
        const char* label;
        // Prepares the child (in a mount namespace of its own) and may name
        // the program it runs; empty, or why it cannot ("@skip " and why,
        // where no such run can be made here).
        std::function<std::string(const std::string& out, std::string& program)> prepare;
        std::string reason;
    };
    const Case cases[] = {
        {"a report that is a mount point",
         [](const std::string& out, std::string&) {
             const std::string report = out + "/cube10-path.txt";
             if (::mount(report.c_str(), report.c_str(), nullptr, MS_BIND, nullptr) != 0)
                 return std::string("binding a file: ") + std::strerror(errno);
             return std::string();
         },
         std::strerror(EBUSY)},
        {"another user's report in a shared folder",
         [](const std::string& out, std::string& program) {
             if (::geteuid() != 0) return std::string("no other user to run as");
             // The report and the folder are root's; the run is nobody's,
             // of a fabstyle that user can reach (the build tree may lie in
             // a folder closed to others).
             const std::string root = fs::path(out).parent_path().string();
             if (::chmod(out.c_str(), 01777) != 0 || ::chmod(root.c_str(), 0755) != 0 ||
                 ::chmod((root + "/cube10.stl").c_str(), 0644) != 0)
                 return std::string("opening the folders: ") + std::strerror(errno);
             const printtest::ProgramForOthers runnable =
                 printtest::program_for_others(FABSTYLE_PROGRAM, root + "/programs");
             if (!runnable.why_not.empty()) return "@skip fabstyle cannot be run as another user: " + runnable.why_not;
             for (const std::string& path : {out, root + "/cube10.stl"}) {
                 const std::string closed = printtest::closed_to_others(path);
                 if (!closed.empty()) return "@skip the run of another user cannot reach its files: " + closed;
             }
             program = runnable.program;
             if (!runnable.library_path.empty()) ::setenv("LD_LIBRARY_PATH", runnable.library_path.c_str(), 1);
             if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                 return std::string("becoming another user: ") + std::strerror(errno);
             if (::access(program.c_str(), X_OK) != 0)
                 return "@skip fabstyle cannot be run as another user: '" + program + "': " + std::strerror(errno);
             return std::string();
         },
         "another user's"},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string out = path("out");
        fs::remove_all(out);
        ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
        const printtest::ProgramRun earlier =
            printtest::run_program({FABSTYLE_PROGRAM, "balloon", path("other/cube10.stl"), out});
        ASSERT_EQ(0, earlier.status) << earlier.errors;
        if (std::string(c.label).find("another user") != std::string::npos)
            fs::remove(out + "/cube10-incidence.txt");
        const std::map<std::string, std::string> before = files_below(out);
        ASSERT_FALSE(before.empty());

        const printtest::ChildRun child = printtest::run_in_child([&] {
            std::string program = FABSTYLE_PROGRAM;
            std::string why = printtest::own_mount_namespace();
            if (why.empty()) why = c.prepare(out, program);
            if (!why.empty()) {
                std::printf("%s\n", why.rfind("@skip ", 0) == 0 ? why.c_str() : ("@cannot " + why).c_str());
                return 77;
            }
            const printtest::ProgramRun run = printtest::run_program({program, "balloon", path("cube10.stl"), out});
            std::printf("%s", run.errors.c_str());
            return run.status;
        });
        if (child.status == 77 && child.text.rfind("@skip ", 0) == 0) {
            skipped.push_back(std::string(c.label) + ": " + child.text.substr(6));
            continue;
        }
        if (child.status == 77 && child.text.rfind("@cannot ", 0) == 0) {
            if (::geteuid() == 0) FAIL() << "as root: " << child.text;
            GTEST_SKIP() << child.text;
        }
        EXPECT_EQ(1, child.status) << child.text;
        EXPECT_NE(std::string::npos, child.text.find("'cube10-path.txt'")) << child.text;
        EXPECT_NE(std::string::npos, child.text.find(c.reason)) << child.text;
        EXPECT_NE(std::string::npos, child.text.find("no file of the run is kept")) << child.text;
        EXPECT_EQ(std::vector<std::string>{}, changed_files(before, files_below(out)));
        for (const std::string& entry : entries_below(out)) EXPECT_EQ(std::string::npos, entry.find(kRunFolderPrefix));
    }
    if (!skipped.empty()) GTEST_SKIP() << ::testing::PrintToString(skipped);
}

// A file the readers cannot read is refused with their reason, and faces a
// reader left out are warned of.
TEST_F(StyleDriverDiskTest, TheReadersReasonsAndWarningsReachTheMessages)
{
    const std::string out = path("out");
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    struct Case
    {
        const char* file;
        std::string text;
        int status;      // -1: any
        std::string said;
    };
    const std::string kNotRead = " are not read here (STL, OBJ, OFF, PLY and OM files are)";
    const Case cases[] = {
        {"part.amf", "<?xml version=\"1.0\"?>\n<amf unit=\"millimeter\"><object id=\"0\"></object></amf>\n", 1,
         "files named .amf" + kNotRead},
        {"outline.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L10 0\"/></svg>\n", 1,
         "files named .svg" + kNotRead},
        {"sheet.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", 1, "files named .dxf" + kNotRead},
        {"cube10", "solid\n", 1, "files without an extension" + kNotRead},
        {"huge.ply", "ply\nformat ascii 1.0\nelement vertex 99999999999\nproperty float x\nend_header\n", 1,
         "a PLY element count is more than the file can hold"},
        {"notes.ply", "plywood, 4 sheets\n", 1, "it does not begin with a PLY header"},
        {"words.off", "OFF\nthree 1 0\n", 1, "an OFF count is missing, is no count or is more than the file can hold"},
        // One good triangle of a tetrahedron; the others name vertex 0 and
        // the most negative index there is.
        {"bad_faces.obj", "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nf 1 3 2\nf 0 2 4\nf 1 -2147483648 4\nf 2 0 4\n", -1,
         "left out 3 of 4 OBJ faces that have fewer than three corners or name a vertex the file does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        printtest::write_file(path(c.file), c.text);
        const printtest::ProgramRun run = printtest::run_program({FABSTYLE_PROGRAM, "balloon", path(c.file), out});
        if (c.status >= 0) EXPECT_EQ(c.status, run.status) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find(path(c.file))) << run.errors;
        EXPECT_NE(std::string::npos, run.errors.find(c.said)) << run.errors;
        EXPECT_EQ(std::string::npos, run.errors.find("bad a ")) << run.errors;
    }
}

}  // namespace
