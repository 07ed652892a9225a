// Converting EPS pages with the real Ghostscript and pstoedit (and, to pin
// the argument vector and the failure paths, small stand-in converters put
// first on PATH): page sizes, awkward file names, and failures that keep the
// EPS and any earlier output.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <locale>
#include <set>
#include <cmath>
#include <sstream>
#include <system_error>

#include <boost/make_shared.hpp>

#include "PrintTestUtil.h"
#include "ProgramFolder.h"
#include "fab/common/prop_manager.h"
#include "fab/print/convert_eps.h"
#include "fab/print/drawing.h"
#include "quill/Debug.h"
#include "quill/Error.h"

namespace {

using namespace printtest;
using quillfab::convert_eps;

class ConvertEpsTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base goes first because m_root is needed below to name the converters' folder.
        TempFolderTest::SetUp();
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
        // What the converters put in the temporary folder (pstoedit keeps its
        // scratch file there when a page fails) goes with the test: a folder
        // beside the test's own, whose entries the cases count.
        const char* temp = std::getenv("TMPDIR");
        // An unset TMPDIR and an empty one are told apart, so that TearDown can unset the variable
        // again instead of leaving it empty.
        m_had_temp = temp != nullptr;
        m_temp = temp ? temp : "";
        m_converters_temp = m_root + "-temp";
        // A folder that cannot be made, or is already there, ends SetUp here with TMPDIR still
        // untouched; the test body is then not run, but TearDown is.
        ASSERT_EQ(0, ::mkdir(m_converters_temp.c_str(), 0700)) << m_converters_temp;
        ::setenv("TMPDIR", m_converters_temp.c_str(), 1);
        // The stand-ins are found through PATH.
        const std::string why = testsupport::WhyNotOnSearchPath(m_programs.Path());
        if (!why.empty()) GTEST_SKIP() << why;
    }
    // Runs after a failed or skipped SetUp too, so each step has to cope with a set-up that
    // stopped half way.
    void TearDown() override
    {
        ::setenv("PATH", m_path.c_str(), 1);
        if (m_had_temp) ::setenv("TMPDIR", m_temp.c_str(), 1);
        else ::unsetenv("TMPDIR");
        // The error_code overload keeps a failed clean-up from throwing out of TearDown, which
        // would leave the base's TearDown uncalled.
        std::error_code ignored;
        // The name is still empty if SetUp stopped before choosing it.
        if (!m_converters_temp.empty()) std::filesystem::remove_all(m_converters_temp, ignored);
        TempFolderTest::TearDown();
    }

    // Puts a folder holding a stand-in converter of that name and shell body
    // first on PATH. A stand-in that cannot be started fails the test: the
    // real converter further down PATH would run in its place.
    void use_stand_in(const std::string& program, const std::string& body)
    {
        // An ASSERT returns only from this helper, not from the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE. PATH is then built from the saved m_path, not from its current
        // value, so repeated calls in one case do not pile up entries.
        ASSERT_FALSE(m_programs.WriteProgram(program, "#!/bin/sh\n" + body + "\n").empty()) << m_programs.Error();
        ::setenv("PATH", (m_programs.Path() + ":" + m_path).c_str(), 1);
    }

    // Writes a page into the test's folder and returns its full path. Cases that loop call it
    // again each time round, because a conversion with the remove request has taken the previous
    // page away.
    std::string eps(const std::string& name, const std::string& content = sample_eps(612, 792))
    {
        write_file(path(name), content);
        return path(name);
    }

    bool have(const char* program) const
    {
        // For "/a:/b" the entries start at 0 and 3; the last one sets end to the size 5, so start
        // becomes 6 and the loop stops.
        for (size_t start = 0; start <= m_path.size();) {
            size_t end = m_path.find(':', start);
            if (end == std::string::npos) end = m_path.size();
            // Empty entries are passed over; joined with the slash they would look in the root
            // folder.
            if (end > start && ::access((m_path.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
                return true;
            start = end + 1;
        }
        return false;
    }

    // Cuts the "Page size:" line out of what pdfinfo prints. Without that label the whole output
    // is returned, so a failing expectation shows what pdfinfo said instead of an empty string.
    std::string page_size_of(const std::string& pdf) const
    {
        const std::string info = program_output({"pdfinfo", pdf});
        const size_t at = info.find("Page size:");
        return at == std::string::npos ? info : info.substr(at, info.find('\n', at) - at);
    }

    // The PATH from before the case: what TearDown restores, what have() searches and what
    // use_stand_in() extends.
    std::string m_path;
    bool m_had_temp = false;
    std::string m_temp, m_converters_temp;
    testsupport::ProgramFolder m_programs{"ConvertEpsTest"};
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself. The name must be a string literal, since it is joined to the message
// at compile time.
#define REQUIRE_PROGRAM(name) \
    if (!have(name)) GTEST_SKIP() << name " is not installed (scripts/setup.sh installs it)"

TEST_F(ConvertEpsTest, EpsFormatLeavesTheFileAlone)
{
    const std::string file = eps("page.eps");
    // The remove request is set, yet the page has to stay: for this format the EPS is itself the
    // result.
    convert_eps(file, "eps", Vec2(8.5, 11), 72, true);
    EXPECT_EQ(read_file(file), sample_eps(612, 792));
    EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"page.eps"}));
}

TEST_F(ConvertEpsTest, UnknownFormatThrowsAndSaysNothingElse)
{
    const std::string file = eps("page.eps");
    // Both streams are captured so that the exception is shown to be the only report; the captures
    // are read back after the catch, whether or not the call threw.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        convert_eps(file, "png", Vec2(8.5, 11), 72, true);
        ADD_FAILURE() << "png was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "convert_eps: unknown format \"png\"");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"page.eps"}));
}

TEST_F(ConvertEpsTest, ANameNotEndingInEpsIsRefused)
{
    // None of these files exists, so the refusal rests on the name alone. "page.EPS" shows that
    // case matters, and "eps" that the dot is needed.
    for (const std::string name : {"page.ps", "page.EPS", "eps", ""}) {
        try {
            convert_eps(path(name), "pdf", Vec2(1, 1), 72, false);
            ADD_FAILURE() << name << " was accepted";
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.function(), "quillfab::convert_eps");
            // The condition is compared as source text, so rewording the check inside convert_eps
            // means changing this string as well.
            EXPECT_EQ(e.condition(), "boost::ends_with(filename, \".eps\")");
        }
    }
}

TEST_F(ConvertEpsTest, PdfPageIsTheTruncatedSizeInPoints)
{
    REQUIRE_PROGRAM("gs");
    REQUIRE_PROGRAM("pdfinfo");
    struct Case
    {
        Vec2 size;
        double scale;
        const char* expected;
    };
    // The page is size times scale in points, with the fraction dropped: 2.999 * 100 = 299.9 gives
    // 299. The EPS is the same default page in all three cases, so 400 x 299 can only come from
    // the arguments.
    const Case cases[] = {
        {Vec2(8.5, 11), 72, "612 x 792 pts"},
        {Vec2(8.51, 11), 72, "612 x 792 pts"},      // 612.72 points: truncated, not rounded
        {Vec2(4, 2.999), 100, "400 x 299 pts"},
    };
    for (const Case& c : cases) {
        const std::string file = eps("page.eps");
        convert_eps(file, "pdf", c.size, c.scale, true);
        EXPECT_NE(page_size_of(path("page.pdf")).find(c.expected), std::string::npos)
            << page_size_of(path("page.pdf"));
        EXPECT_FALSE(file_exists(file)) << "the EPS is removed after a conversion";
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(read_file(path("page.pdf")).rfind("%PDF-", 0), 0u);
    }
}

TEST_F(ConvertEpsTest, DxfThroughPstoeditHoldsTheStrokes)
{
    REQUIRE_PROGRAM("pstoedit");
    const std::string file = eps("page.eps");
    convert_eps(file, "dxf", Vec2(8.5, 11), 72, false);
    // The sample page has to give two polylines; the count is taken from the text of the file,
    // without parsing its groups.
    EXPECT_EQ(count_lines(read_file(path("page.dxf")), "POLYLINE"), 2);
    EXPECT_TRUE(file_exists(file)) << "without the remove request the EPS stays";
}

TEST_F(ConvertEpsTest, AwkwardFileNamesConvert)
{
    REQUIRE_PROGRAM("gs");
    REQUIRE_PROGRAM("pstoedit");
    // Quotes, shell substitutions, printf directives and a name that reads as a Ghostscript
    // option: each breaks a converter call that goes through a shell, uses the name as a format or
    // passes it bare.
    const std::string names[] = {
        "a \"quoted\" name",
        "semi;colon $(touch injected) `touch injected` 'q'",
        "100%d %s page",
        "-dNOSAFER",
    };
    // The working folder belongs to the process, so it is remembered here and restored after the
    // loop for the cases that follow.
    char previous[4096];
    ASSERT_TRUE(::getcwd(previous, sizeof previous));
    ASSERT_EQ(::chdir(m_root.c_str()), 0);  // relative names too, one of them starting with '-'
    for (const std::string& base : names) {
        for (const char* format : {"pdf", "dxf"}) {
            write_file(base + ".eps", sample_eps(200, 100));
            // EXPECT_NO_THROW swallows the exception and goes on, so a failing name cannot skip
            // the chdir back.
            EXPECT_NO_THROW(convert_eps(base + ".eps", format, Vec2(200, 100), 1, true)) << base;
            const std::string output = read_file(base + "." + format);
            EXPECT_FALSE(output.empty()) << base << "." << format;
            EXPECT_FALSE(file_exists(base + ".eps"));
        }
    }
    EXPECT_EQ(::chdir(previous), 0);
    // The file would be there if a shell had run either substitution in the second name.
    EXPECT_FALSE(file_exists(path("injected")));
    // Four names in two formats leave eight outputs; any more would be an EPS not removed or a
    // scratch file left behind.
    EXPECT_EQ(folder_entries(m_root).size(), 2 * std::size(names));
}

TEST_F(ConvertEpsTest, AFailedConversionKeepsTheEpsAndTheEarlierOutput)
{
    REQUIRE_PROGRAM("gs");
    REQUIRE_PROGRAM("pstoedit");
    // The header and the closing %%EOF are in place, so the page is not cut short; it is the stray
    // bracket inside an unclosed brace that makes the interpreter stop. The stroke before it is
    // valid, so a converter may already have drawn something when it fails.
    const std::string broken = "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 100 100\n"
                               "newpath 10 10 moveto 90 90 lineto stroke\n{ this is ] broken\n%%EOF\n";
    for (const char* format : {"pdf", "dxf"}) {
        const std::string file = eps("page.eps", broken);
        // A recognisable text stands in for an earlier result, so overwriting, truncating or
        // deleting it would all show.
        write_file(path(std::string("page.") + format), "earlier");
        EXPECT_THROW(convert_eps(file, format, Vec2(100, 100), 1, true), quill::IOError) << format;
        EXPECT_EQ(read_file(file), broken);
        EXPECT_EQ(read_file(path(std::string("page.") + format)), "earlier");
    }
    // The PDF from the first round is still there after the second, and no scratch file has joined
    // the three.
    EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"page.dxf", "page.eps", "page.pdf"}));
}

TEST_F(ConvertEpsTest, StandInConvertersGetTheArgumentVectorAndFailuresAreReported)
{
    // The stand-in writes each argument on a line of args.txt.
    const std::string record = "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + path("args.txt") + "\"\n";
    struct Case
    {
        const char* name;
        const char* program;
        const char* format;
        std::string body;
        const char* error;  // part of the message, or null for success
    };
    // The gs bodies find the -sOutputFile= argument and strip that prefix to learn where to write;
    // the pstoedit bodies write to their fourth argument. Percent signs are doubled for the
    // shell's printf, so %%%%EOF comes out as %%EOF. The two successful bodies start their output
    // with the format's name, which is checked further down, and end it with the marker the format
    // needs.
    const Case cases[] = {
        {"pdf", "gs", "pdf",
         record + "for a in \"$@\"; do case \"$a\" in -sOutputFile=*) printf 'pdf\\n%%%%EOF\\n' > "
                  "\"${a#-sOutputFile=}\";; esac; done",
         nullptr},
        {"dxf", "pstoedit", "dxf", record + "printf 'dxf\\n0\\nEOF\\n' > \"$4\"", nullptr},
        {"exit status", "gs", "pdf", record + "exit 3", "exit status 3"},
        {"nothing written", "pstoedit", "dxf", record + "exit 0", "wrote nothing"},
        {"killed", "gs", "pdf", record + "kill -9 $$", "ended by signal 9"},
        // A full disk: the converter exits 0 and leaves its output cut short.
        {"dxf cut short", "pstoedit", "dxf",
         record + "printf '  0\\nSECTION\\n  2\\nENTITIES\\n  0\\nPOLYLINE\\n  8\\n0\\n 70\\n' > \"$4\"",
         "does not end in the DXF end-of-file group"},
        {"pdf cut short", "gs", "pdf",
         record + "for a in \"$@\"; do case \"$a\" in -sOutputFile=*) printf '%%PDF-1.4\\n1 0 obj\\n<<' > "
                  "\"${a#-sOutputFile=}\";; esac; done",
         "does not end in %%EOF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(use_stand_in(c.program, c.body));
        ::unlink(path("args.txt").c_str());
        // The space in the name shows that the path arrives as one argument. The argument record
        // and any output of the previous case are deleted around here, so neither can pass for
        // this case's own.
        const std::string file = eps("page 1.eps");
        const std::string output = path(std::string("page 1.") + c.format);
        ::unlink(output.c_str());
        if (c.error) {
            try {
                convert_eps(file, c.format, Vec2(8.51, 11), 72, true);
                ADD_FAILURE() << "the failure was not reported";
            } catch (const quill::IOError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
                // The page is named; whether it stays is the caller's to say.
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
                EXPECT_EQ(std::string(e.what()).find("is kept"), std::string::npos) << e.what();
            }
            // Shows that the error came from the converter's run and not from a check made before
            // it was started.
            EXPECT_TRUE(file_exists(path("args.txt"))) << "the stand-in " << c.program << " never ran";
            EXPECT_TRUE(file_exists(file));
            EXPECT_FALSE(file_exists(output));
            for (const std::string& name : folder_entries(m_root))
                EXPECT_EQ(name.find(".eps-conversion-"), std::string::npos) << "left behind: " << name;
            // The argument vector is compared only for the successful cases.
            continue;
        }
        convert_eps(file, c.format, Vec2(8.51, 11), 72, true);
        EXPECT_EQ(read_file(output).rfind(c.format, 0), 0u);
        EXPECT_FALSE(file_exists(file));

        std::vector<std::string> args;
        std::istringstream lines(read_file(path("args.txt")));
        for (std::string l; std::getline(lines, l);) args.push_back(l);
        std::vector<std::string> expected;
        if (std::string(c.format) == "pdf") {
            // The order counts as well as the content. The width is 8.51 * 72 = 612.72 cut to 612,
            // and -f stands directly before the page's path.
            expected = {"-q", "-dSAFER", "-dCompatibilityLevel=1.4", "-q", "-dNOPAUSE", "-dBATCH",
                        "-sDEVICE=pdfwrite", "-dDEVICEWIDTHPOINTS=612", "-dDEVICEHEIGHTPOINTS=792",
                        "-sOutputFile=./", "-f", file};
            // Fatal, because args[9] is read next and a shorter vector would be read past its end.
            ASSERT_EQ(args.size(), expected.size());
            // The converter writes a plain name in the output's folder first.
            EXPECT_EQ(args[9].rfind(expected[9] + ".eps-conversion-", 0), 0u) << args[9];
            // The rest of the scratch name is not fixed, so once its prefix is checked the
            // argument is replaced by the expected text and the whole vectors can be compared.
            args[9] = expected[9];
        } else {
            expected = {"-f", "dxf:-ctl", file, "./"};
            ASSERT_EQ(args.size(), expected.size());
            EXPECT_EQ(args[3].rfind("./.eps-conversion-", 0), 0u) << args[3];
            args[3] = expected[3];
        }
        EXPECT_EQ(args, expected);
    }
}

TEST_F(ConvertEpsTest, AnEpsPageCutShortIsNotConverted)
{
    // Converted, a page cut short would give a complete-looking file of part
    // of the page; the converter is not started at all.
    const std::string started = path("started.txt");
    const std::string whole = sample_eps(200, 100);
    // Three cuts: the last six characters gone, only the first 70 characters left, and an empty
    // file.
    const std::string cut_pages[] = {whole.substr(0, whole.size() - 6), whole.substr(0, 70), ""};
    for (const char* format : {"pdf", "dxf"}) {
        ASSERT_NO_FATAL_FAILURE(use_stand_in(std::string(format) == "pdf" ? "gs" : "pstoedit", "touch \"" + started + "\""));
        for (const std::string& cut : cut_pages) {
            SCOPED_TRACE(std::string(format) + ": " + cut);
            const std::string file = eps("page.eps", cut);
            try {
                convert_eps(file, format, Vec2(200, 100), 1, true);
                ADD_FAILURE() << "a page cut short was converted";
            } catch (const quill::IOError& e) {
                EXPECT_NE(std::string(e.what()).find("is not a complete EPS page"), std::string::npos) << e.what();
            }
            EXPECT_FALSE(file_exists(started));
            EXPECT_EQ(read_file(file), cut);
            // No output, no scratch file and no mark: the page is turned down before anything is
            // written.
            EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"page.eps"}));
        }
    }
}

// A DXF file read back as its group code / value pairs, grouped into
// entities: each entity's type and its groups in order.
struct DxfEntity
{
    std::string type;
    // Kept as an ordered list and not a map, because an LWPOLYLINE repeats codes 10 and 20 for
    // each vertex and the pairs belong together by position.
    std::vector<std::pair<int, std::string>> groups;

    // Gives the first group with that code, or an empty string if there is none, which atoi and
    // dxf_number both turn into 0.
    std::string value(int code) const
    {
        for (const auto& g : groups)
            if (g.first == code) return g.second;
        return std::string();
    }
};

// Group codes may be padded with blanks, and getline leaves the carriage return of a CRLF line
// end: "  0\r" becomes "0".
std::string trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    // Without this return a blank line would call substr with npos and throw.
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// A DXF number, read in the C locale whatever the test's locale is.
double dxf_number(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    return v;
}

std::vector<DxfEntity> dxf_entities(const std::string& text)
{
    std::vector<DxfEntity> entities;
    std::istringstream in(text);
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        // A code that is not a number makes stoi throw, which fails the test instead of letting
        // the pairs slip out of step.
        const int group = std::stoi(trimmed(code));
        // Code 0 opens a new entity and the other codes belong to the latest one; groups before
        // the first 0 have no owner and are left out.
        if (group == 0)
            entities.push_back({trimmed(value), {}});
        else if (!entities.empty())
            entities.back().groups.emplace_back(group, trimmed(value));
    }
    return entities;
}

TEST_F(ConvertEpsTest, AClosedPathBecomesAClosedPolylineInTheDxf)
{
    REQUIRE_PROGRAM("pstoedit");
    // A closed square of 100 points and an open two-point stroke beside it;
    // the square closed by closepath, or drawn back to its first point as
    // the page writers draw a closed cut.
    const char* const squares_drawn[] = {
        "newpath 10 10 moveto 110 10 lineto 110 110 lineto 10 110 lineto closepath stroke\n",
        "newpath\n10.000000 10.000000 moveto\n110.000000 10.000000 lineto\n110.000000 110.000000 lineto\n"
        "10.000000 110.000000 lineto\n10.000000 10.000000 lineto\nstroke\n",
    };
    for (const char* square_drawn : squares_drawn) {
        SCOPED_TRACE(square_drawn);
        const std::string page = std::string("%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: 0 0 200 200\n") + square_drawn +
                                 "newpath 150 150 moveto 190 190 lineto stroke\nshowpage\n%%EOF\n";
        const std::string file = eps("square.eps", page);
        convert_eps(file, "dxf", Vec2(200, 200), 1, false);
        const std::vector<DxfEntity> entities = dxf_entities(read_file(path("square.dxf")));
        ASSERT_FALSE(entities.empty());
        EXPECT_EQ(entities.back().type, "EOF");

        // The entities section: each polyline with its vertices.
        struct Polyline
        {
            bool closed = false;
            std::vector<std::pair<double, double>> points;
        };
        std::vector<Polyline> polylines;
        int lines = 0;
        bool in_entities = false;
        for (size_t i = 0; i < entities.size(); ++i) {
            const DxfEntity& e = entities[i];
            // Group 2 of a SECTION names it. The flag keeps geometry in other sections, such as
            // block definitions, out of the counts.
            if (e.type == "SECTION")
                in_entities = e.value(2) == "ENTITIES";
            if (!in_entities)
                continue;
            if (e.type == "LINE")
                ++lines;
            // The two forms store their points differently: an LWPOLYLINE in its own groups, a
            // POLYLINE in the VERTEX entities that follow it.
            if (e.type == "LWPOLYLINE" || e.type == "POLYLINE") {
                Polyline p;
                // Bit 1 of group 70 marks a closed polyline; a polyline without that group reads
                // as 0 and so as open.
                p.closed = (std::atoi(e.value(70).c_str()) & 1) != 0;
                if (e.type == "LWPOLYLINE") {
                    for (size_t g = 0; g < e.groups.size(); ++g)
                        if (e.groups[g].first == 10 && g + 1 < e.groups.size() && e.groups[g + 1].first == 20)
                            p.points.emplace_back(dxf_number(e.groups[g].second), dxf_number(e.groups[g + 1].second));
                } else {
                    // Stops at the first entity that is not a VERTEX. The outer loop then walks
                    // over the same vertices, but they match none of its types.
                    for (size_t k = i + 1; k < entities.size() && entities[k].type == "VERTEX"; ++k)
                        p.points.emplace_back(dxf_number(entities[k].value(10)), dxf_number(entities[k].value(20)));
                }
                polylines.push_back(p);
            }
        }
        EXPECT_EQ(lines, 0) << "the strokes came out as loose LINE segments";
        // The square: one closed polyline through its four corners.
        int squares = 0;
        for (const Polyline& p : polylines) {
            if (!p.closed)
                continue;
            // pstoedit writes inches: 72 points each.
            std::set<std::pair<long, long>> corners;
            for (const auto& q : p.points)
                corners.insert({std::lround(72 * q.first), std::lround(72 * q.second)});
            // Comparing sets of whole points ignores the starting corner, the direction and a
            // repeated first point: x = 1.527778 inches gives 72 * 1.527778 = 110.00002, rounded
            // to 110. The square drawn back to its start may therefore list (10, 10) twice and
            // still match.
            const std::set<std::pair<long, long>> square = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
            if (corners == square)
                ++squares;
        }
        EXPECT_EQ(squares, 1) << polylines.size() << " polylines";
        int open = 0;
        for (const Polyline& p : polylines)
            open += p.closed ? 0 : 1;
        EXPECT_EQ(open, 1) << "the open stroke stays open";
    }
}

TEST_F(ConvertEpsTest, AMissingConverterIsReportedAndTheEpsKept)
{
    ::setenv("PATH", path("nothing-here").c_str(), 1);
    // One page serves both rounds, since each failure has to leave it in place. The folder named
    // in PATH is never created, so it does not appear in the final count either.
    const std::string file = eps("page.eps");
    const struct
    {
        const char* format;
        const char* line;
    } cases[] = {{"pdf", "could not find Ghostscript executable (gs).\n"},
                 {"dxf", "could not find pstoedit executable (pstoedit).\n"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_THROW(convert_eps(file, c.format, Vec2(1, 1), 72, true), quill::IOError);
        // The message goes to standard output in addition to the exception, and is compared whole,
        // newline included.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_TRUE(file_exists(file));
    }
    EXPECT_EQ(folder_entries(m_root), (std::vector<std::string>{"page.eps"}));
}

TEST_F(ConvertEpsTest, DrawingWrittenAsPdfBecomesAPdfPage)
{
    REQUIRE_PROGRAM("gs");
    REQUIRE_PROGRAM("pdfinfo");
    auto props = boost::make_shared<quillfab::prop_manager>();
    props->add_prop<double>("unit_conversion", 72.0, false);
    quillfab::drawing_t drawing(props);
    // The margins count on both sides: 6.5 + 2 * 1 = 8.5 and 9 + 2 * 1 = 11, which at 72 units
    // give the 612 x 792 page expected below.
    drawing.size = Vec2(6.5, 9);
    drawing.margins = Vec2(1, 1);
    drawing.add_polyline({Vec2(0, 0), Vec2(6.5, 9)}, Vec3(0, 0, 1));
    // The name is passed without an extension. The drawing goes through an EPS of the same base
    // name, which has to be gone afterwards.
    drawing.write(path("sheet"), "pdf", Vec2(0, 0), false);
    EXPECT_NE(page_size_of(path("sheet.pdf")).find("612 x 792 pts"), std::string::npos)
        << page_size_of(path("sheet.pdf"));
    EXPECT_FALSE(file_exists(path("sheet.eps")));
}

}  // namespace
