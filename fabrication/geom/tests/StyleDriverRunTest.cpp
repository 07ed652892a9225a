// The style driver on the meshes makers bring: a coarse CAD box of 100 x 60
// x 40 in millimetres, a download cut short, a box turned inside out, two
// boxes crossing, a coarse cylinder. A run that writes nothing usable ends
// with a non-zero status and a message saying why, settings no style can use
// are refused before any work, the output folder ends up holding only
// the last run's files of the mesh, and every page of every style, in every
// page format, lies on the sheet its settings name. A PLY file is read
// whatever the length of its header.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <set>
#include <sstream>

#include "MeshTestUtil.h"
#include "PrintTestUtil.h"
#include "ProgramFolder.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/io/mesh_io.h"
#include "fab/print/page_files.h"
#include "fab/styles/style_driver.h"

namespace {

using Vec3 = quill::Vector<double, 3>;

// A cylinder as CAD programs export it: a ring of long thin side
// triangles and two fans of caps about their centres.
void add_coarse_cylinder(quill::TriMesh& mesh, int segments, double radius, double height)
{
    std::vector<quill::TriMesh::VertexHandle> bottom, top;
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * M_PI * i / segments;
        bottom.push_back(mesh.add_vertex(quill::TriMesh::Point(radius * std::cos(a), radius * std::sin(a), 0)));
        top.push_back(mesh.add_vertex(quill::TriMesh::Point(radius * std::cos(a), radius * std::sin(a), height)));
    }
    const auto low = mesh.add_vertex(quill::TriMesh::Point(0, 0, 0));
    const auto high = mesh.add_vertex(quill::TriMesh::Point(0, 0, height));
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        mesh.add_face(bottom[i], bottom[j], top[j]);
        mesh.add_face(bottom[i], top[j], top[i]);
        mesh.add_face(low, bottom[j], bottom[i]);
        mesh.add_face(high, top[i], top[j]);
    }
}

// A binary STL whose header counts more triangles than follow.
void write_cut_short_stl(const std::string& file, const quill::TriMesh& mesh, uint32_t claimed, size_t kept)
{
    std::ofstream out(file, std::ios::binary);
    out << std::string(80, ' ');
    out.write(reinterpret_cast<const char*>(&claimed), 4);
    size_t n = 0;
    for (auto f : mesh.faces()) {
        if (n++ == kept) break;
        float record[12] = {0, 0, 0};
        int k = 3;
        for (auto v : mesh.fv_range(f))
            for (int a = 0; a < 3; ++a) record[k++] = static_cast<float>(mesh.point(v)[a]);
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        out.write("\0\0", 2);
    }
}

class StyleDriverRunTest : public printtest::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ::mkdir(path("out").c_str(), 0755);
        quill::TriMesh box, inverted, crossing, tiny, cylinder, slab;
        geomtest::add_cad_box(box, Vec3(0, 0, 0), Vec3(100, 60, 40));
        quillfab::write_mesh(path("box100.stl"), box);
        geomtest::add_cad_box(inverted, Vec3(0, 0, 0), Vec3(100, 60, 40), true);
        quillfab::write_mesh(path("inside_out.stl"), inverted);
        geomtest::add_cad_box(crossing, Vec3(0, 0, 0), Vec3(10, 6, 4));
        geomtest::add_cad_box(crossing, Vec3(5, 3, 2), Vec3(15, 9, 6));
        quillfab::write_mesh(path("two_boxes.stl"), crossing);
        geomtest::add_cad_box(tiny, Vec3(0.2, 0.2, 0.2), Vec3(0.21, 0.21, 0.21));  // between the nodes
        quillfab::write_mesh(path("tiny.stl"), tiny);
        add_coarse_cylinder(cylinder, 32, 5, 20);
        quillfab::write_mesh(path("cylinder.stl"), cylinder);
        geomtest::add_sphere(slab, 6, 12, 3);
        quillfab::write_mesh(path("ball.stl"), slab);
        write_cut_short_stl(path("download.stl"), box, 1000, 5);
        quill::TriMesh dense;
        geomtest::add_sphere(dense, 120, 120, 30);  // 28,560 triangles
        quillfab::write_mesh(path("dense.stl"), dense);
    }

    struct Result
    {
        int status;
        std::string output, errors;
    };
    Result run(std::vector<std::string> args)
    {
        for (size_t i = 1; i < 3 && i < args.size(); ++i) args[i] = path(args[i]);
        std::ostringstream errors;
        testing::internal::CaptureStdout();
        const int status = quillfab::run_style_driver(args, errors);
        return {status, testing::internal::GetCapturedStdout(), errors.str()};
    }
    void clear_output()
    {
        for (const std::string& f : printtest::folder_entries(path("out"))) ::unlink(path("out/" + f).c_str());
    }
};

TEST_F(StyleDriverRunTest, ARunThatWritesNothingUsableFailsAndSaysWhy)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string error;   // standard error holds this
        std::string output;  // standard output holds this
    };
    const Case cases[] = {
        {"panels larger than the page",
         {"panels", "box100.stl", "out"},
         3,
         "the panels style failed",
         "panels are not on the pages"},
        {"panels of a dense mesh",
         {"panels", "dense.stl", "out"},
         1,
         "the panels style failed",
         "triangles; the panels style unfolds at most 25000"},
        {"a download cut short",
         {"crystal", "download.stl", "out"},
         1,
         "is cut short: its header counts 1000 triangles, the file holds 5",
         ""},
        {"a model too small for one node",
         {"crystal", "tiny.stl", "out"},
         1,
         "the crystal style failed",
         "crystal: no node fits inside the mesh; its box is 0.0"},
        {"no slabs to find", {"plates", "ball.stl", "out"}, 1, "the plates style failed", "plates: no plate found"},
        {"a page format no writer has",
         {"crystal", "box100.stl", "out", "format=svg"},
         2,
         "the page format 'svg' is not one of eps, pdf, dxf or none",
         ""},
        {"a page without width",
         {"crystal", "box100.stl", "out", "page_width=0"},
         2,
         "'page_width' must be above 0, not 0",
         ""},
        {"margins that fill the page",
         {"crystal", "box100.stl", "out", "page_margins=5"},
         2,
         "leave nothing to draw",
         ""},
        {"a negative page size",
         {"panels", "box100.stl", "out", "page_width=-2"},
         2,
         "'page_width' must be above 0, not -2",
         ""},
        {"a negative stock", {"plates", "box100.stl", "out", "stock_width=-1"}, 2, "'stock_width' must be above 0", ""},
        {"a negative count",
         {"cores", "box100.stl", "out", "n_strings=-3"},
         2,
         "the value '-3' of 'n_strings' is below its least value 1",
         ""},
        // The test runs under a comma-decimal locale; the bound is still checked.
        {"a negative decimal width",
         {"plates", "box100.stl", "out", "finger_width=-0.5"},
         2,
         "the value '-0.5' of 'finger_width' is below its least value 0",
         ""},
        {"more cores than fit in memory",
         {"cores", "box100.stl", "out", "n_strings=100000"},
         2,
         "'n_strings' of 100000 is more than the 1000",
         ""},
        {"a number that is not finite", {"crystal", "box100.stl", "out", "size=inf"}, 2, "must be a finite number", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result r = run(c.args);
        EXPECT_EQ(c.status, r.status) << r.output << r.errors;
        EXPECT_NE(std::string::npos, r.errors.find(c.error)) << r.errors;
        EXPECT_NE(std::string::npos, r.output.find(c.output)) << r.output;
        if (c.status == 2) EXPECT_EQ(std::string::npos, r.output.find("nodes")) << "work started: " << r.output;
        EXPECT_EQ(std::vector<std::string>{}, printtest::folder_entries(path("out")));
        clear_output();
    }
}

// A sheet whose file cannot be opened fails the run, naming the sheet's file
// and the cause, although the style's other files were written. Here the
// mesh's name is so long that its report can be written but not its sheet
// (the name of the sheet's file while it is written is past the system's
// limit on a name), which works as root too.
TEST_F(StyleDriverRunTest, ASheetThatCannotBeOpenedFailsTheRun)
{
    quill::TriMesh cube;
    geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(3, 3, 3));
    const std::string stem(240, 'm');
    quillfab::write_mesh(path(stem + ".stl"), cube);
    printtest::write_file(path("out/notes.txt"), "mine");
    const Result r = run({"ball", stem + ".stl", "out"});
    EXPECT_EQ(1, r.status) << r.output << r.errors;
    EXPECT_NE(std::string::npos, r.output.find("ERROR: Failed to open")) << r.output;
    EXPECT_NE(std::string::npos, r.errors.find("the sheet file '" + stem + "-helpers-0.eps' could not be opened")) << r.errors;
    EXPECT_NE(std::string::npos, r.errors.find(std::strerror(ENAMETOOLONG))) << r.errors;
    EXPECT_NE(std::string::npos, r.errors.find("no file of the run is kept")) << r.errors;
    EXPECT_EQ(std::vector<std::string>{"notes.txt"}, printtest::folder_entries(path("out")));
}

// A run onto a nearly full disk (a 64 kB tmpfs filled to a few kB) in every
// page format, from a few bytes too few for the first page to nearly enough
// for all: each run either leaves its complete files or fails, and a failed
// run's messages name only files that exist (no path into the run's removed
// folder, no page "kept" that is not) and say that no file of the run is
// kept, the output folder left as it was. The disk is mounted in a child
// process, in a mount namespace of its own; without the right to make one
// (neither root nor user namespaces) the test is skipped.
TEST_F(StyleDriverRunTest, ARunOntoANearlyFullDiskNamesOnlyFilesThatExist)
{
    quill::TriMesh cube;
    geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(3, 3, 3));
    quillfab::write_mesh(path("cube3.stl"), cube);
    const std::string disk = path("disk");
    ASSERT_EQ(0, ::mkdir(disk.c_str(), 0755));
    const std::vector<std::vector<std::string>> styles = {
        {"panels", "format=pdf"}, {"panels", "format=dxf"}, {"ball", "format=pdf"},
        {"crystal", "format=pdf"}, {"puzzle", "count=4", "format=pdf"}, {"plates"}};
    const int kDiskKilobytes = 64;
    int failed_runs = 0;
    for (const std::vector<std::string>& style : styles)
        for (const int free_kilobytes : {2, 8, 20, 40}) {
            SCOPED_TRACE(style[0] + " " + style.back() + ", " + std::to_string(free_kilobytes) + " kB free");
            const printtest::ChildRun child = printtest::run_in_child([&] {
                const std::string why = printtest::mount_nearly_full_disk(disk, kDiskKilobytes, free_kilobytes);
                if (!why.empty()) {
                    std::printf("@cannot %s\n", why.c_str());
                    return 77;
                }
                std::vector<std::string> args = {style[0], path("cube3.stl"), disk + "/out"};
                args.insert(args.end(), style.begin() + 1, style.end());
                std::ostringstream errors;
                const int status = quillfab::run_style_driver(args, errors);
                std::cout.flush();
                std::fflush(nullptr);
                std::printf("%s", errors.str().c_str());
                // What the disk holds after the run, and which pages are cut short.
                for (const auto& entry : std::filesystem::recursive_directory_iterator(disk)) {
                    const std::string name = entry.path().string();
                    std::printf("@entry %s\n", name.c_str());
                    const std::string extension = entry.path().extension().string();
                    if (extension == ".eps" || extension == ".pdf" || extension == ".dxf") {
                        const std::string problem = quillfab::page_file_end_problem(name, extension.substr(1));
                        if (!problem.empty()) std::printf("@incomplete %s (%s)\n", name.c_str(), problem.c_str());
                    }
                }
                return status;
            });
            const std::string& text = child.text;
            ASSERT_TRUE(child.status >= 0 && child.status < 128) << text;
            if (child.status == 77 && text.rfind("@cannot ", 0) == 0) {
                if (::geteuid() == 0) FAIL() << "as root: " << text;
                GTEST_SKIP() << "a disk of its own needs root or user namespaces: " << text;
            }
            // The messages apart from the listing.
            std::string messages;
            std::set<std::string> entries;
            std::vector<std::string> incomplete;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("@entry ", 0) == 0)
                    entries.insert(line.substr(7));
                else if (line.rfind("@incomplete ", 0) == 0)
                    incomplete.push_back(line.substr(12));
                else
                    messages += line + "\n";
            }
            EXPECT_EQ(std::vector<std::string>{}, incomplete) << messages;
            EXPECT_EQ(std::string::npos, messages.find(".fabstyle-run")) << messages;
            // Every path the messages name on the disk is there.
            for (size_t at = messages.find(disk); at != std::string::npos; at = messages.find(disk, at + 1)) {
                const size_t end = messages.find_first_of(" '\"():;,\n", at);
                std::string named = messages.substr(at, end == std::string::npos ? std::string::npos : end - at);
                while (!named.empty() && (named.back() == '.' || named.back() == '/')) named.pop_back();
                if (named == disk) continue;
                EXPECT_TRUE(entries.count(named)) << "names " << named << ", which does not exist\n" << messages;
            }
            const size_t kept_claims = [&] {
                size_t n = 0;
                for (size_t at = messages.find(" kept"); at != std::string::npos; at = messages.find(" kept", at + 1)) ++n;
                return n;
            }();
            if (child.status != 0) {
                ++failed_runs;
                EXPECT_EQ(1u, kept_claims) << "only the driver's last line speaks of what is kept\n" << messages;
                EXPECT_NE(std::string::npos, messages.find("no file of the run is kept")) << messages;
                std::set<std::string> left;
                for (const std::string& e : entries)
                    if (e.rfind(disk + "/out/", 0) == 0) left.insert(e.substr(disk.size() + 5));
                EXPECT_EQ(std::set<std::string>{"notes.txt"}, left) << messages;
            } else {
                EXPECT_EQ(0u, kept_claims) << messages;
                EXPECT_EQ(std::string::npos, messages.find(std::strerror(ENOSPC))) << messages;
                EXPECT_TRUE(entries.size() > 3) << "the run's files are there\n" << messages;
            }
        }
    EXPECT_GT(failed_runs, 0) << "the disk was full enough to fail some runs";
}

TEST_F(StyleDriverRunTest, WarnsOfOpenInsideOutAndSelfCrossingMeshes)
{
    struct Case
    {
        const char* mesh;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"box100.stl", {}},
        {"inside_out.stl", {"the mesh is inside out (its faces enclose a volume of -240000)"}},
        {"two_boxes.stl", {"the mesh crosses itself"}},
        {"download.stl", {}},  // refused before it is looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        const Result r = run({"crystal", c.mesh, "out", "size=10", "format=none"});
        const std::vector<std::string> lines = [&] {
            std::vector<std::string> found;
            std::istringstream in(r.errors);
            for (std::string line; std::getline(in, line);)
                if (line.rfind("fabstyle: warning: ", 0) == 0) found.push_back(line);
            return found;
        }();
        ASSERT_EQ(c.warnings.size(), lines.size()) << r.errors;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(std::string::npos, lines[i].find(c.warnings[i]));
        clear_output();
    }
    // An open surface is named as such, whatever the style makes of it.
    quill::TriMesh open;
    geomtest::add_cad_box(open, Vec3(0, 0, 0), Vec3(10, 6, 4));
    open.delete_face(*open.faces_begin(), false);
    open.garbage_collection();
    quillfab::write_mesh(path("open.stl"), open);
    const Result r = run({"crystal", "open.stl", "out"});
    EXPECT_NE(std::string::npos, r.errors.find("fabstyle: warning: the mesh is open: 3 edges border a hole"))
        << r.errors;
}

// A converter that fails, or that exits 0 after a full disk cut its output
// short (pstoedit does), fails the run: the cause is named and the output
// folder keeps only what it held before.
TEST_F(StyleDriverRunTest, AConverterThatFailsOrCutsItsOutputShortFailsTheRun)
{
    quill::TriMesh cube;
    geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(3, 3, 3));
    quillfab::write_mesh(path("cube3.stl"), cube);
    printtest::write_file(path("out/cube3-panels-0.dxf"), "an earlier run's page");
    const char* saved = std::getenv("PATH");
    const std::string old_path = saved ? saved : "";
    // The stand-ins' folder, where they can be started: one that cannot be
    // started would let the real converter further down PATH run instead.
    testsupport::ProgramFolder programs("StyleDriverRunTest");
    ASSERT_TRUE(programs.IsValid()) << programs.Error();
    const std::string why = testsupport::WhyNotOnSearchPath(programs.Path());
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string ran = path("stand-in ran");
    // The first 12,288 bytes of a DXF of many LINE entities: cut mid-entity.
    const std::string cut_dxf =
        "{ printf '  0\\nSECTION\\n  2\\nENTITIES\\n'; i=0; while [ $i -lt 2000 ]; do "
        "printf '  0\\nLINE\\n  8\\n0\\n 10\\n1.0\\n 20\\n2.0\\n 11\\n3.0\\n 21\\n4.0\\n'; i=$((i+1)); done; } "
        "| head -c 12288 > \"$4\"; exit 0";
    struct Case
    {
        const char* label;
        const char* program;
        std::string body;
        const char* format;
        const char* cause;
    };
    const Case cases[] = {
        {"pstoedit cut short on a full disk", "pstoedit", cut_dxf, "dxf",
         "does not end in the DXF end-of-file group"},
        {"pstoedit failing", "pstoedit", "echo 'pstoedit: write error' >&2; exit 1", "dxf", "exit status 1"},
        {"Ghostscript cut short", "gs",
         "for a; do case \"$a\" in -sOutputFile=*) printf '%%PDF-1.4\\n1 0 obj\\n' > \"${a#-sOutputFile=}\";; "
         "esac; done; exit 0",
         "pdf", "does not end in %%EOF"},
    };
    // Styles whose pages go through the converters in both formats.
    const std::vector<std::vector<std::string>> styles = {{"panels"}, {"puzzle", "count=4"}};
    for (const Case& c : cases)
        for (const std::vector<std::string>& style : styles) {
            SCOPED_TRACE(std::string(c.label) + ", " + style[0]);
            const std::string script =
                programs.WriteProgram(c.program, "#!/bin/sh\n: > " + testsupport::ShellQuoted(ran) + "\n" + c.body + "\n");
            ASSERT_FALSE(script.empty()) << programs.Error();
            ::unlink(ran.c_str());
            ::setenv("PATH", (programs.Path() + ":" + old_path).c_str(), 1);
            std::vector<std::string> args = {style[0], "cube3.stl", "out", std::string("format=") + c.format};
            args.insert(args.end(), style.begin() + 1, style.end());
            const Result r = run(args);
            ::setenv("PATH", old_path.c_str(), 1);
            ::unlink(script.c_str());
            EXPECT_TRUE(printtest::file_exists(ran)) << "the stand-in " << c.program << " never ran";
            EXPECT_NE(0, r.status) << r.output << r.errors;
            EXPECT_NE(std::string::npos, (r.output + r.errors).find(c.cause)) << r.output << r.errors;
            EXPECT_EQ(std::vector<std::string>{"cube3-panels-0.dxf"}, printtest::folder_entries(path("out")));
            EXPECT_EQ("an earlier run's page", printtest::read_file(path("out/cube3-panels-0.dxf")));
        }
}

// A page writer that runs out of room (here the file size limit, which
// fails a write past it with EFBIG as a full disk fails it with ENOSPC)
// fails the run, naming the cause, and the output folder keeps only what it
// held before. The run is made in a child process, whose limit the test
// process does not share.
TEST_F(StyleDriverRunTest, APageWriterThatRunsOutOfRoomFailsTheRun)
{
    quill::TriMesh cube;
    geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(3, 3, 3));
    quillfab::write_mesh(path("cube3.stl"), cube);
    printtest::write_file(path("out/notes.txt"), "mine");
    const rlim_t limit = 1000;  // bytes: less than any style's first page
    const std::vector<std::vector<std::string>> cases = {
        {"crystal"}, {"panels"}, {"miter"}, {"ball"}, {"puzzle", "count=4"}, {"cores", "n_strings=6"},
        {"plates", "joinery=finger"}};
    quill::TriMesh slabs;
    geomtest::add_cad_box(slabs, Vec3(0, 0, 0), Vec3(4, 3, 0.5));
    geomtest::add_cad_box(slabs, Vec3(0, 0, 0.5), Vec3(0.5, 3, 3));
    quillfab::write_mesh(path("ell.stl"), slabs);
    for (const std::vector<std::string>& c : cases) {
        SCOPED_TRACE(c[0]);
        std::vector<std::string> args = {c[0], path(c[0] == "plates" ? "ell.stl" : "cube3.stl"), path("out")};
        args.insert(args.end(), c.begin() + 1, c.end());
        int pipe_fds[2];
        ASSERT_EQ(0, ::pipe(pipe_fds));
        std::fflush(nullptr);
        std::cout.flush();
        const pid_t child = ::fork();
        ASSERT_LE(0, child);
        if (child == 0) {
            ::close(pipe_fds[0]);
            ::dup2(pipe_fds[1], 1);
            ::dup2(pipe_fds[1], 2);
            ::signal(SIGXFSZ, SIG_IGN);
            const struct rlimit r = {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &r);
            std::ostringstream errors;
            const int status = quillfab::run_style_driver(args, errors);
            std::cout.flush();
            std::fflush(nullptr);
            const std::string text = errors.str();
            if (::write(1, text.data(), text.size()) < 0) ::_exit(100);
            ::_exit(status);
        }
        ::close(pipe_fds[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        ::close(pipe_fds[0]);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << text;
        EXPECT_NE(0, WEXITSTATUS(status)) << text;
        EXPECT_NE(std::string::npos, text.find(std::strerror(EFBIG))) << text;
        EXPECT_EQ(std::vector<std::string>{"notes.txt"}, printtest::folder_entries(path("out")));
    }
}

TEST_F(StyleDriverRunTest, TheOutputFolderHoldsOnlyTheLastRunsFiles)
{
    printtest::write_file(path("out/notes.txt"), "mine");
    printtest::write_file(path("out/box100-notes.txt"), "mine too");
    quill::TriMesh box;
    geomtest::add_cad_box(box, Vec3(0, 0, 0), Vec3(100, 60, 40));
    quillfab::write_mesh(path("out/box100.stl"), box);

    const auto pages = [&] {
        std::vector<std::string> names;
        for (const std::string& f : printtest::folder_entries(path("out")))
            if (f.rfind("box100-", 0) == 0 && f.find(".eps") != std::string::npos) names.push_back(f);
        return names;
    };
    // Nodes of 10 fill the 40 high box in 4 or more layers, nodes of 20 in
    // 2 or 3: the second run writes fewer pages than the first.
    ASSERT_EQ(0, run({"crystal", "out/box100.stl", "out", "size=10"}).status);
    const size_t first = pages().size();
    ASSERT_EQ(0, run({"crystal", "out/box100.stl", "out", "size=20", "auto_size=false"}).status);
    const std::vector<std::string> second = pages();
    EXPECT_LT(second.size(), first);
    for (size_t k = 0; k < second.size(); ++k) EXPECT_EQ("box100-" + std::to_string(k) + ".eps", second[k]) << k;

    // A failed run leaves the last good one as it was.
    EXPECT_EQ(2, run({"crystal", "out/box100.stl", "out", "format=svg"}).status);
    EXPECT_EQ(1, run({"crystal", "out/box100.stl", "out", "node_mesh=" + path("gone.obj")}).status);
    EXPECT_EQ(second, pages());

    // Nothing else in the folder is touched, and nothing of the run's own
    // making is left beside the pages.
    const std::vector<std::string> all = printtest::folder_entries(path("out"));
    for (const char* kept : {"notes.txt", "box100-notes.txt", "box100.stl"})
        EXPECT_NE(all.end(), std::find(all.begin(), all.end(), kept)) << kept;
    EXPECT_EQ(second.size() + 3, all.size());
}

// The EPS page's bounding box in points.
std::pair<double, double> bounding_box(const std::string& eps)
{
    std::istringstream in(eps);
    for (std::string line; std::getline(in, line);) {
        double x0, y0, x1, y1;
        if (std::sscanf(line.c_str(), "%%%%BoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1) == 4)
            return {x1 - x0, y1 - y0};
    }
    return {0, 0};
}

// What Ghostscript draws of a page: the box of its marks in points, and
// the page's own box (BoundingBox of an EPS page, MediaBox of a PDF one).
struct PageBoxes
{
    double page[4] = {0, 0, 0, 0};
    double drawn[4] = {0, 0, 0, 0};
    std::string problem;
};

PageBoxes page_boxes(const std::string& file, bool pdf)
{
    PageBoxes boxes;
    const std::string text = printtest::read_file(file);
    const size_t declared = text.find(pdf ? "/MediaBox [" : "%%BoundingBox:");
    if (declared == std::string::npos) {
        boxes.problem = "no page box";
        return boxes;
    }
    std::istringstream page(text.substr(declared + (pdf ? 11 : 14)));
    page.imbue(std::locale::classic());
    for (double& v : boxes.page) page >> v;
    std::vector<std::string> gs = {"sh", "-c",
                                   "exec 2>&1; gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox \"$0\"" +
                                       std::string(pdf ? "" : " -c 'systemdict /showpage get exec'"),
                                   file};
    const std::string report = printtest::program_output(gs);
    const size_t at = report.find("%%HiResBoundingBox:");
    if (report.find("Error") != std::string::npos || at == std::string::npos) {
        boxes.problem = report;
        return boxes;
    }
    std::istringstream drawn(report.substr(at + 19));
    drawn.imbue(std::locale::classic());
    for (double& v : boxes.drawn) drawn >> v;
    return boxes;
}

// The extent of a DXF page's drawn points, x0, y0, x1, y1, in its unit.
std::vector<double> dxf_extent(const std::string& text);

TEST_F(StyleDriverRunTest, EveryPageOfEveryStyleLiesOnItsSheetInEveryFormat)
{
    // Each style on a 3 inch CAD cube with its default sheets, in inches:
    // paper pages are the drawable page and its margins, stock sheets the
    // stock and the frame round it. The cores' lengths come on pages, and
    // the box of 100 x 60 x 40 mm run in millimetres gets letter pages and
    // its grid on the 24 x 12 inch stock.
    quill::TriMesh cube, slabs;
    geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(3, 3, 3));
    quillfab::write_mesh(path("cube3.stl"), cube);
    geomtest::add_cad_box(slabs, Vec3(0, 0, 0), Vec3(4, 3, 0.5));
    geomtest::add_cad_box(slabs, Vec3(0, 0, 0.5), Vec3(0.5, 3, 3));
    quillfab::write_mesh(path("ell.stl"), slabs);
    struct Sheet
    {
        const char* kind;  // the page files' name part
        double width, height;  // inches
        bool content_sized;  // at most that large (the grid template)
    };
    struct Case
    {
        const char* style;
        const char* mesh;
        std::vector<std::string> settings;
        std::vector<Sheet> sheets;
    };
    const std::vector<std::string> mm = {"units=mm", "unit_conversion=2.8346456693", "page_width=165.1",
                                         "page_height=228.6", "page_margins=25.4", "stock_width=609.6",
                                         "stock_height=304.8"};
    std::vector<std::string> cores_mm = mm;
    cores_mm.push_back("n_strings=5");
    const Case cases[] = {
        {"crystal", "cube3.stl", {}, {{"cube3-", 10.5, 13, false}}},
        {"crystal", "cylinder.stl", {}, {{"cylinder-", 10.5, 13, false}}},
        {"ball", "cube3.stl", {}, {{"-helpers-", 33, 25, false}}},
        {"octopus", "cube3.stl", {}, {{"-spiders-", 33, 25, false}}},
        {"spider", "cube3.stl", {}, {{"-spiders-", 33, 25, false}}},
        {"miter", "cube3.stl", {}, {{"-boards-", 8.5, 11, false}}},
        {"cores", "cube3.stl", {"n_strings=6"}, {{"-grid-", 24, 12, true}, {"-lengths-", 10.5, 13, false}}},
        {"cores", "box100.stl", cores_mm, {{"-grid-", 24, 12, true}, {"-lengths-", 8.5, 11, false}}},
        {"plates", "ell.stl", {"joinery=finger"}, {{"-sheets-", 24, 12, false}}},
        {"puzzle", "cube3.stl", {"count=4"}, {{"-parts-", 49, 25, false}}},
        {"panels", "cube3.stl", {}, {{"-panels-", 49, 25, false}}},
    };
    for (const Case& c : cases)
        for (const char* format : {"eps", "pdf", "dxf"}) {
            SCOPED_TRACE(std::string(c.style) + " " + c.mesh + " " + format);
            std::vector<std::string> args = {c.style, c.mesh, "out", std::string("format=") + format};
            args.insert(args.end(), c.settings.begin(), c.settings.end());
            const Result r = run(args);
            ASSERT_EQ(0, r.status) << r.output << r.errors;
            std::map<std::string, int> pages;
            for (const std::string& file : printtest::folder_entries(path("out"))) {
                const std::string extension = file.substr(file.rfind('.') + 1);
                if (extension == "txt") continue;
                SCOPED_TRACE(file);
                EXPECT_EQ(format, extension);
                const Sheet* sheet = nullptr;
                for (const Sheet& s : c.sheets)
                    if (file.find(s.kind) != std::string::npos) sheet = &s;
                ASSERT_NE(nullptr, sheet);
                ++pages[sheet->kind];
                if (extension == "dxf") {
                    // Inches: from the page's corner for a converted page,
                    // from the drawable area's corner (labels in the inch of
                    // margin below and left of it) for a page the drawing
                    // writes itself; either way on the sheet.
                    const std::vector<double> e = dxf_extent(printtest::read_file(path("out/" + file)));
                    ASSERT_EQ(4u, e.size());
                    EXPECT_GE(e[0], -1 - 1e-6);
                    EXPECT_GE(e[1], -1 - 1e-6);
                    EXPECT_LE(e[2] - std::min(e[0], 0.0), sheet->width + 1e-6);
                    EXPECT_LE(e[3] - std::min(e[1], 0.0), sheet->height + 1e-6);
                    continue;
                }
                const PageBoxes b = page_boxes(path("out/" + file), extension == "pdf");
                ASSERT_EQ("", b.problem);
                EXPECT_EQ(0, b.page[0]);
                EXPECT_EQ(0, b.page[1]);
                if (sheet->content_sized) {
                    EXPECT_LE(b.page[2], 72 * sheet->width + 72 + 1);
                    EXPECT_LE(b.page[3], 72 * sheet->height + 72 + 1);
                } else {
                    EXPECT_NEAR(72 * sheet->width, b.page[2], 1);
                    EXPECT_NEAR(72 * sheet->height, b.page[3], 1);
                }
                for (int i : {0, 1}) EXPECT_GE(b.drawn[i], b.page[i] - 1) << i;
                for (int i : {2, 3}) EXPECT_LE(b.drawn[i], b.page[i] + 1) << i;
            }
            for (const Sheet& s : c.sheets) EXPECT_LT(0, pages[s.kind]) << s.kind;
            clear_output();
        }
}

TEST_F(StyleDriverRunTest, AStylesHelpListsItsSettingsAndHowToRunMillimetres)
{
    testing::internal::CaptureStdout();
    std::ostringstream errors;
    EXPECT_EQ(0, quillfab::run_style_driver({"crystal", "--help"}, errors));
    const std::string help = testing::internal::GetCapturedStdout();
    for (const char* text : {"usage: fabstyle crystal MESH FOLDER", "inches unless you say otherwise",
                             "units=mm unit_conversion=2.8346456693", "  size = 1\n", "  page_width = 8.5  [in]\n",
                             "  format = eps\n", "(one of: BCC FCC HCP cubic porous_BCC porous_FCC)"})
        EXPECT_NE(std::string::npos, help.find(text)) << text << "\n" << help;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, quillfab::run_style_driver({"cores", "--help"}, errors));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("  n_strings = 20\n"));
    // The miter's pages are the page settings themselves, margins inside.
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, quillfab::run_style_driver({"miter", "--help"}, errors));
    const std::string miter = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, miter.find("page_width=215.9 page_height=279.4 page_margins=25.4")) << miter;
    const Result letter = run({"miter", "box100.stl", "out", "units=mm", "unit_conversion=2.8346456693",
                               "page_width=215.9", "page_height=279.4", "page_margins=25.4"});
    ASSERT_EQ(0, letter.status) << letter.output << letter.errors;
    size_t boards = 0;
    for (const std::string& page : printtest::folder_entries(path("out"))) {
        if (page.find(".eps") == std::string::npos) continue;
        SCOPED_TRACE(page);
        ++boards;
        const std::pair<double, double> box = bounding_box(printtest::read_file(path("out/" + page)));
        EXPECT_NEAR(612, box.first, 0.01);
        EXPECT_NEAR(792, box.second, 0.01);
    }
    EXPECT_LT(0u, boards);
    clear_output();
    testing::internal::CaptureStdout();
    EXPECT_EQ(2, quillfab::run_style_driver({"weave", "--help"}, errors));
    testing::internal::GetCapturedStdout();

    // The 100 x 60 x 40 mm box run as the help says: 10 mm nodes, a letter
    // page of 8.5 x 11 in, 612 x 792 points, with an inch of margin.
    const Result r = run({"crystal", "box100.stl", "out", "units=mm", "unit_conversion=2.8346456693",
                          "page_width=165.1", "page_height=228.6", "page_margins=25.4", "size=10"});
    ASSERT_EQ(0, r.status) << r.output << r.errors;
    const std::vector<std::string> pages = printtest::folder_entries(path("out"));
    ASSERT_FALSE(pages.empty());
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const std::pair<double, double> box = bounding_box(printtest::read_file(path("out/" + page)));
        EXPECT_NEAR(612, box.first, 0.01);
        EXPECT_NEAR(792, box.second, 0.01);
    }
}

// The recipes of a style's help: the indented key=value lines of its note
// on units, before its settings list.
std::vector<std::string> help_recipe(const std::string& help)
{
    std::vector<std::string> settings;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("settings (", 0) == 0) break;
        if (line.rfind("  ", 0) != 0 || line.find('=') == std::string::npos) continue;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            if (word.find('=') != std::string::npos) settings.push_back(word);
    }
    return settings;
}

TEST_F(StyleDriverRunTest, EveryStylesHelpRecipeRunsAsWritten)
{
    // A 24 x 16 x 8 mm CAD block, run as each style's help says to run a
    // mesh drawn in millimetres.
    quill::TriMesh block;
    geomtest::add_cad_box(block, Vec3(0, 0, 0), Vec3(24, 16, 8));
    quillfab::write_mesh(path("block_mm.stl"), block);
    std::vector<std::string> styles;
    std::istringstream usage(quillfab::style_driver_usage());
    bool listed = false;
    for (std::string line; std::getline(usage, line);) {
        if (line == "styles:") listed = true;
        else if (listed && line.rfind("  ", 0) == 0) styles.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    ASSERT_LE(12u, styles.size());
    for (const std::string& style : styles) {
        SCOPED_TRACE(style);
        testing::internal::CaptureStdout();
        std::ostringstream errors;
        ASSERT_EQ(0, quillfab::run_style_driver({style, "--help"}, errors));
        const std::vector<std::string> recipe = help_recipe(testing::internal::GetCapturedStdout());
        EXPECT_FALSE(recipe.empty());
        std::vector<std::string> args = {style, "block_mm.stl", "out"};
        args.insert(args.end(), recipe.begin(), recipe.end());
        const Result r = run(args);
        EXPECT_EQ(0, r.status) << r.output << r.errors;
        EXPECT_FALSE(printtest::folder_entries(path("out")).empty());
        clear_output();
    }
}

// A DXF file read back by its group codes: every LINE entity's layer,
// colour number and end points, and whether the file is framed as one
// ENTITIES section.
struct DxfLines
{
    struct Line
    {
        std::string layer;
        int color = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<Line> lines;
    bool framed = false;
};

DxfLines read_dxf(const std::string& text)
{
    std::vector<std::pair<int, std::string>> pairs;
    std::istringstream in(text);
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);)
        pairs.emplace_back(std::stoi(code), value);
    DxfLines dxf;
    dxf.framed = pairs.size() >= 6 && pairs[0] == std::make_pair(0, std::string("SECTION")) &&
                 pairs[1] == std::make_pair(2, std::string("ENTITIES")) &&
                 pairs[pairs.size() - 2] == std::make_pair(0, std::string("ENDSEC")) &&
                 pairs.back() == std::make_pair(0, std::string("EOF"));
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i] != std::make_pair(0, std::string("LINE"))) continue;
        DxfLines::Line line;
        for (size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k) {
            const std::string& v = pairs[k].second;
            switch (pairs[k].first) {
            case 8: line.layer = v; break;
            case 62: line.color = std::stoi(v); break;
            case 10: line.x0 = std::stod(v); break;
            case 20: line.y0 = std::stod(v); break;
            case 11: line.x1 = std::stod(v); break;
            case 21: line.y1 = std::stod(v); break;
            }
        }
        dxf.lines.push_back(line);
    }
    return dxf;
}

// The box of every point of the drawn entities: LINE ends, and the
// vertices of polylines (POLYLINE's VERTEX entities, LWPOLYLINE's points);
// empty when nothing is drawn.
std::vector<double> dxf_extent(const std::string& text)
{
    std::vector<std::pair<int, std::string>> pairs;
    std::istringstream in(text);
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        const size_t start = value.find_first_not_of(' ');
        pairs.emplace_back(std::stoi(code), start == std::string::npos ? std::string() : value.substr(start));
    }
    std::vector<double> e = {1e300, 1e300, -1e300, -1e300};
    bool any = false;
    std::string entity;
    for (const auto& pair : pairs) {
        if (pair.first == 0) {
            entity = pair.second;
            continue;
        }
        if (entity != "LINE" && entity != "VERTEX" && entity != "LWPOLYLINE") continue;
        const int code = pair.first;
        if (code != 10 && code != 11 && code != 20 && code != 21) continue;
        std::istringstream number(pair.second);
        number.imbue(std::locale::classic());  // the test runs under a German number locale
        double v = 0;
        if (!(number >> v)) continue;
        const int axis = code >= 20 ? 1 : 0;
        e[axis] = std::min(e[axis], v);
        e[axis + 2] = std::max(e[axis + 2], v);
        any = true;
    }
    if (!any) return {};
    return e;
}

TEST_F(StyleDriverRunTest, TheCoresGridSheetPutsItsCutLinesOnTheCutLayers)
{
    // A 3 inch CAD cube on a mounting plane below it: the grid sheet is the
    // cube's square outline and a cross+circle mark per core, its circle the
    // hole a core goes into.
    quill::TriMesh cube;
    geomtest::add_cad_box(cube, Vec3(0, 0, 0), Vec3(3, 3, 3));
    quillfab::write_mesh(path("cube3.stl"), cube);
    const Result r = run({"cores", "cube3.stl", "out", "format=dxf"});
    ASSERT_EQ(0, r.status) << r.output << r.errors;
    const DxfLines grid = read_dxf(printtest::read_file(path("out/cube3-grid-0.dxf")));
    EXPECT_TRUE(grid.framed);
    size_t cores = 0;
    std::istringstream out(r.output);
    for (std::string line; std::getline(out, line);)
        if (line.rfind("core ", 0) == 0) ++cores;
    ASSERT_GT(cores, 0u);
    std::map<std::string, size_t> per_layer;
    double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
    for (const DxfLines::Line& line : grid.lines) {
        ++per_layer[line.layer];
        EXPECT_EQ(line.layer == "annotation" ? 1 : 5, line.color) << line.layer;
        if (line.layer != "boundary") continue;
        lo_x = std::min({lo_x, line.x0, line.x1});
        hi_x = std::max({hi_x, line.x0, line.x1});
        lo_y = std::min({lo_y, line.y0, line.y1});
        hi_y = std::max({hi_y, line.y0, line.y1});
    }
    EXPECT_EQ((std::set<std::string>{"annotation", "boundary", "hole"}),
              [&] {
                  std::set<std::string> names;
                  for (const auto& entry : per_layer) names.insert(entry.first);
                  return names;
              }());
    // Each mark's circle is 24 lines; the outline is a closed loop.
    EXPECT_EQ(24 * cores, per_layer["hole"]);
    EXPECT_GE(per_layer["boundary"], 4u);
    // The outline holds the cube's 3 x 3 inch square, widened by at most
    // half a mark.
    for (double extent : {hi_x - lo_x, hi_y - lo_y}) {
        EXPECT_GE(extent, 3 - 1e-3);
        EXPECT_LE(extent, 3.25 + 1e-3);
    }
}

TEST(CrystalLayers, AnAxisAlignedBoxAtRoundCoordinatesGivesIdenticalLayers)
{
    // The nodes on the box's faces count as inside, every one of them: the
    // 100 x 60 x 40 box on a lattice of 10 holds 11 x 7 x 5 nodes, in layers
    // that are all alike, and off the lattice 10 x 6 x 4.
    struct Case
    {
        const char* label;
        Vec3 lo, hi;
        double spacing;
        int nx, ny, nz;
    };
    const Case cases[] = {
        {"at the origin", Vec3(0, 0, 0), Vec3(100, 60, 40), 10, 11, 7, 5},
        {"centred", Vec3(-50, -30, -20), Vec3(50, 30, 20), 10, 11, 7, 5},
        {"shifted off the lattice", Vec3(0.37, 0.37, 0.37), Vec3(100.37, 60.37, 40.37), 10, 10, 6, 4},
        {"a tenth of the lattice", Vec3(0, 0, 0), Vec3(1, 0.6, 0.4), 0.1, 11, 7, 5},
        {"a thin plate", Vec3(-2, -2, -0.25), Vec3(2, 2, 0.75), 0.5, 9, 9, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quill::TriMesh box;
        geomtest::add_cad_box(box, c.lo, c.hi);
        std::vector<quillfab::triangle_t<3>> triangles;
        for (auto f : box.faces()) {
            std::vector<Vec3> corners;
            for (auto v : box.fv_range(f)) corners.push_back(Vec3(box.point(v)[0], box.point(v)[1], box.point(v)[2]));
            quillfab::triangle_t<3> t;
            t.p0 = corners[0];
            t.p1 = corners[1];
            t.p2 = corners[2];
            triangles.push_back(t);
        }
        const quillfab::cell_set_t cells = quillfab::cubic_crystal_t(c.spacing, Vec3(0, 0, 0)).rasterize(triangles);
        EXPECT_EQ(size_t(c.nx * c.ny * c.nz), cells.size());
        std::map<int, std::set<std::pair<int, int>>> layers;
        for (const quillfab::cell_t& cell : cells) layers[cell[2]].insert({cell[0], cell[1]});
        ASSERT_EQ(size_t(c.nz), layers.size());
        for (const auto& layer : layers) {
            EXPECT_EQ(layers.begin()->second, layer.second) << "layer " << layer.first;
            EXPECT_EQ(size_t(c.nx * c.ny), layer.second.size()) << "layer " << layer.first;
        }
    }
}

// A binary STL of the triangles as given, corner order kept.
void write_triangles_stl(const std::string& file, const std::vector<std::array<Vec3, 3>>& triangles)
{
    std::ofstream out(file, std::ios::binary);
    out << std::string(80, ' ');
    const uint32_t n = static_cast<uint32_t>(triangles.size());
    out.write(reinterpret_cast<const char*>(&n), 4);
    for (const auto& t : triangles) {
        float record[12] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) record[3 + 3 * c + a] = static_cast<float>(t[c][a]);
        out.write(reinterpret_cast<const char*>(record), sizeof record);
        out.write("\0\0", 2);
    }
}

TEST_F(StyleDriverRunTest, SpiderSheetsOfACoarseCylinder)
{
    // The cap's 32 edges around its centre give a spider of 32 arms. The
    // cylinder as a CAD program exports it, side and cap triangles in turn,
    // gives the octopus a spider 26.8 long that fits the 32 x 24 stock only
    // turned a quarter: it is turned, not refused.
    std::vector<std::array<Vec3, 3>> cad;
    const auto ring = [](int k, double z) {
        const double a = 2 * M_PI * (k % 32) / 32;
        return Vec3(5 * std::cos(a), 5 * std::sin(a), z);
    };
    for (int k = 0; k < 32; ++k) {
        cad.push_back({ring(k, 0), ring(k + 1, 0), ring(k + 1, 20)});
        cad.push_back({ring(k, 0), ring(k + 1, 20), ring(k, 20)});
        cad.push_back({Vec3(0, 0, 0), ring(k + 1, 0), ring(k, 0)});
        cad.push_back({Vec3(0, 0, 20), ring(k, 20), ring(k + 1, 20)});
    }
    write_triangles_stl(path("cad_cylinder.stl"), cad);
    for (const char* mesh : {"cylinder.stl", "cad_cylinder.stl"})
        for (const char* style : {"octopus", "spider"}) {
            SCOPED_TRACE(std::string(style) + " " + mesh);
            const Result r = run({style, mesh, "out"});
            EXPECT_EQ(0, r.status) << r.output << r.errors;
            EXPECT_EQ(std::string::npos, r.errors.find("assertion")) << r.errors;
            const std::string base = std::string(mesh).substr(0, std::string(mesh).find('.'));
            const std::vector<std::string> files = printtest::folder_entries(path("out"));
            EXPECT_NE(files.end(), std::find(files.begin(), files.end(), base + "-spiders-0.eps"));
            for (const std::string& file : files) {
                if (file.find("-spiders-") == std::string::npos) continue;
                SCOPED_TRACE(file);
                const PageBoxes b = page_boxes(path("out/" + file), false);
                ASSERT_EQ("", b.problem);
                // The 32 x 24 stock and half an inch round it.
                EXPECT_NEAR(33 * 72, b.page[2], 1);
                EXPECT_NEAR(25 * 72, b.page[3], 1);
                for (int i : {0, 1}) EXPECT_GE(b.drawn[i], -1) << i;
                for (int i : {2, 3}) EXPECT_LE(b.drawn[i], b.page[i] + 1) << i;
            }
            clear_output();
        }
}

// A PLY file's header is read to its end_header line however many lines it
// has (comments count): under a header of 99,997, 100,000 or 250,000
// comments, ASCII or binary, a tetrahedron gives the reports it gives under
// a short header. A file whose header never ends is refused as such.
TEST_F(StyleDriverRunTest, APlyHeaderIsReadToItsEndWhateverItsLength)
{
    const auto write_ply = [&](int comments, bool ends, bool binary) {
        std::ostringstream text;
        text << "ply\nformat " << (binary ? "binary_little_endian" : "ascii") << " 1.0\n";
        for (int i = 0; i < comments; ++i) text << "comment " << i << "\n";
        text << "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
             << "element face 4\nproperty list uchar int vertex_indices\n";
        if (ends) {
            text << "end_header\n";
            const float vertices[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
            const int32_t faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
            for (const auto& v : vertices) {
                if (binary) text.write(reinterpret_cast<const char*>(v), sizeof v);
                else text << v[0] << " " << v[1] << " " << v[2] << "\n";
            }
            for (const auto& f : faces) {
                if (binary) text.put(3).write(reinterpret_cast<const char*>(f), sizeof f);
                else text << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
            }
        }
        printtest::write_file(path("tetrahedron.ply"), text.str());
    };
    const auto reports = [&] {
        std::map<std::string, std::string> files;
        for (const std::string& file : printtest::folder_entries(path("out")))
            files[file] = printtest::read_file(path("out/" + file));
        return files;
    };
    write_ply(0, true, false);
    const Result reference = run({"balloon", "tetrahedron.ply", "out"});
    ASSERT_EQ(0, reference.status) << reference.errors;
    const std::map<std::string, std::string> expected = reports();
    ASSERT_EQ(2u, expected.size());
    clear_output();

    struct Case
    {
        const char* label;
        int comments;
        bool ends, binary;
        const char* refusal;  // empty: read
    };
    const Case cases[] = {
        {"99,997 comments", 99997, true, false, ""},
        {"100,000 comments", 100000, true, false, ""},
        {"250,000 comments", 250000, true, false, ""},
        {"100,000 comments, binary", 100000, true, true, ""},
        {"250,000 comments and no end_header", 250000, false, false, "its PLY header has no end_header line"},
        {"no end_header", 0, false, false, "its PLY header has no end_header line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_ply(c.comments, c.ends, c.binary);
        const Result r = run({"balloon", "tetrahedron.ply", "out"});
        if (*c.refusal) {
            EXPECT_EQ(1, r.status) << r.errors;
            EXPECT_NE(std::string::npos, r.errors.find(path("tetrahedron.ply") + ": " + c.refusal)) << r.errors;
            EXPECT_EQ(std::vector<std::string>{}, printtest::folder_entries(path("out")));
        } else {
            EXPECT_EQ(0, r.status) << r.errors;
            EXPECT_EQ(expected, reports());
        }
        clear_output();
    }
}

}  // namespace
