// get_props_as_string, and the round trip through a real POSIX shell back into
// parse_args.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "PropTestUtil.h"
#include "fab/common/prop_manager.h"

namespace {

using quillfab::prop_manager;
using quillfab_test::StdoutCapture;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using Pairs = std::vector<std::pair<std::string, double>>;

// One manager and the exact line it should list. With all set, properties at their defaults are
// listed too; otherwise only changed ones are.
struct ListingCase
{
    const char* label;
    std::function<void(prop_manager&)> declare;
    bool all;
    std::string line;
};

void ProgramName(prop_manager& m)
{
    // The value of this property becomes the first word of the line, where a shell expects the
    // command. It is also an ordinary property, so a full listing repeats it as an item.
    m.add_prop<std::string>("program_name", "fab", false);
}

TEST(PropListingTest, Lines)
{
    const ListingCase cases[] = {
        {"program name only", ProgramName, false, "'fab'"},
        {"program name, all", ProgramName, true, "'fab' -program_name 'fab'"},
        {"changed numbers in name order",
         [](prop_manager& m) {
             ProgramName(m);
             // Declared in the order t, n, same, but listed by name. "same" keeps its default and
             // is left out.
             m.add_prop<double>("t", 0, false);
             m.add_prop<int>("n", 1, false);
             m.add_prop<int>("same", 1, false);
             m.set_prop<double>("t", 0.5);
             m.set_prop<int>("n", 3);
         },
         false, "'fab' -n 3 -t 0.5"},
        {"seventeen digits",
         [](prop_manager& m) {
             ProgramName(m);
             m.add_prop<double>("t", 0, false);
             // Seventeen significant digits are enough to bring back any finite double exactly.
             // The price is that 0.1 is written as 0.10000000000000001, while 0.5 stays short.
             m.set_prop<double>("t", 0.1);
         },
         false, "'fab' -t 0.10000000000000001"},
        {"bool", [](prop_manager& m) {
             ProgramName(m);
             m.add_prop<bool>("b", false, false);
             // The value is written out as 1, although the parser would also accept the bare
             // switch.
             m.set_prop<bool>("b", true);
         },
         false, "'fab' -b 1"},
        {"quote inside a text",
         [](prop_manager& m) {
             ProgramName(m);
             // A single quote cannot stand inside single quotes, so the text is closed, the quote
             // is added in double quotes, and the text is opened again: 'it' then "'" then 's',
             // which the shell joins into one word.
             m.add_prop<std::string>("s", "it's", false);
         },
         true, "'fab' -program_name 'fab' -s 'it'\"'\"'s'"},
        {"vectors and lists",
         [](prop_manager& m) {
             ProgramName(m);
             m.add_prop<Vec2>("a", Vec2(1, -2), false);
             m.add_prop<Vec3>("b", Vec3(0.5, 0, 3), false);
             // Nested vectors are flattened into one comma list, 0,0,1,2 here, and parse_args
             // pairs the numbers up again. Number lists need no quotes; the choice below is text
             // and gets them.
             m.add_prop<std::vector<Vec2>>("c", {Vec2(0, 0), Vec2(1, 2)}, false);
             m.add_prop<std::vector<int>>("d", {4, -5}, false);
             m.add_prop<std::vector<double>>("e", {0.25, 8}, false);
             m.add_enum_prop("f", {"x y"}, "x y", false);
         },
         true, "'fab' -a 1,-2 -b 0.5,0,3 -c 0,0,1,2 -d 4,-5 -e 0.25,8 -f 'x y' -program_name 'fab'"},
        // The pair list is one shell word: its texts may hold blanks or shell syntax.
        {"pairs, quoted whole",
         [](prop_manager& m) {
             ProgramName(m);
             m.add_prop<Pairs>("pl", {{"a", 1}, {"b c;$(x)", 2}}, false);
         },
         true, "'fab' -pl 'a,1,b c;$(x),2' -program_name 'fab'"},
        // An empty list is an explicit empty word, so the next item is not
        // taken for its value.
        {"empty lists",
         [](prop_manager& m) {
             ProgramName(m);
             m.add_prop<std::vector<double>>("e", {1}, false);
             // This list becomes empty by assignment, the other three are empty from the start;
             // both have to be written as an empty word.
             m.set_prop<std::vector<double>>("e", {});
             m.add_prop<Pairs>("f", {}, false);
             m.add_prop<std::vector<int>>("g", {}, false);
             m.add_prop<std::vector<Vec2>>("h", {}, false);
         },
         true, "'fab' -e '' -f '' -g '' -h '' -program_name 'fab'"},
        {"a list of texts at its default is skipped",
         [](prop_manager& m) {
             ProgramName(m);
             // This type cannot be listed at all, but a property at its default is passed over
             // before that matters. The failure test below asks for a full listing and gets the
             // error.
             m.add_prop<std::vector<std::string>>("sl", {"x"}, false);
         },
         false, "'fab'"},
        {"special numbers",
         [](prop_manager& m) {
             ProgramName(m);
             // The sign of negative zero has to survive, and the infinities are written as words.
             m.add_prop<Vec3>("v", Vec3(-0.0, std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity()),
                              false);
         },
         true, "'fab' -program_name 'fab' -v -0,inf,-inf"},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.label);
        prop_manager m;
        c.declare(m);
        // Opened after the declarations, so the check that nothing was printed covers the listing
        // alone.
        StdoutCapture out;
        EXPECT_EQ(c.line, m.get_props_as_string(c.all));
        EXPECT_EQ("", out.Take());
    }
}

TEST(PropListingTest, Failures)
{
    prop_manager m;
    ProgramName(m);
    m.add_prop<std::vector<std::string>>("sl", {"x"}, false);
    try {
        m.get_props_as_string(true);
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test,
        // so the catch block does not see it.
        FAIL() << "listed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("prop_manager::get_props_as_string: unknown prop type vector<string>", e.what());
    }

    prop_manager pairs;
    // Pairs are written as text,number,text,number. With a comma in the text this one would become
    // a,b,1 and the parser would take b for the number, so the listing refuses it.
    pairs.add_prop<Pairs>("pl", {{"a,b", 1}}, false);
    // This manager has no program_name, and looking that up can print a message. The output is
    // collected here but not compared.
    StdoutCapture ignored;
    try {
        pairs.get_props_as_string(true);
        FAIL() << "listed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("prop_manager::get_props_as_string: text 'a,b' of property 'pl' holds a comma and cannot be listed",
                     e.what());
    }
    ignored.Take();

    // A missing program name is not an error for the caller: the line starts with an empty quoted
    // word, and the message of the failed lookup goes to standard output.
    prop_manager unnamed;
    unnamed.add_prop<int>("n", 2, false);
    StdoutCapture out;
    EXPECT_EQ("'' -n 2", unnamed.get_props_as_string(true));
    EXPECT_EQ("Exception caught in prop_manager::get_value_of(program_name): prop_manager::get_prop: property "
              "'program_name' not found\n",
              out.Take());
}

// --- Round trip through /bin/sh ---------------------------------------------

/// The words a POSIX shell makes of the line (it prints each one followed by a
/// NUL byte).
std::vector<std::string> ShellWords(const std::string& line)
{
    // The shell's printf repeats its format for each argument, so one format serves any number of
    // words. NUL is the separator because a word may hold blanks and newlines but never a NUL.
    const std::string command = "printf '%s\\0' " + line;
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(nullptr, pipe);
    std::vector<std::string> words;
    // The expectation above cannot end a function that returns a value, so the null pipe has to be
    // handled here.
    if (!pipe) return words;
    std::string all;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
    // A line that the shell cannot parse shows up as a nonzero status.
    EXPECT_EQ(0, pclose(pipe)) << command;
    size_t start = 0;
    // Cuts at each NUL, so the bytes "fab", NUL, NUL give the words "fab" and "". Empty words must
    // be kept, since they stand for empty lists and texts.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == '\0') {
            words.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    return words;
}

/// Compares numbers bit for bit (so -0 differs from 0 and NaN equals its own bits).
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const Vec2& a, const Vec2& b)
{
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]);
}

bool SameBits(const Vec3& a, const Vec3& b)
{
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}

bool SameBits(const std::pair<std::string, double>& a, const std::pair<std::string, double>& b)
{
    return a.first == b.first && SameBits(a.second, b.second);
}

bool SameBits(int a, int b) { return a == b; }
bool SameBits(bool a, bool b) { return a == b; }
bool SameBits(const std::string& a, const std::string& b) { return a == b; }

// Compares element by element with the overloads above. They have to be declared before this
// template, because the lookup for a type such as double sees only what is visible at this point.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i], b[i])) return false;
    return true;
}

class RandomValues
{
public:
    explicit RandomValues(unsigned seed) : m_rng(seed) {}

    // The distribution includes both ends, so the result runs from 0 to n - 1 and n must be at
    // least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    double Double()
    {
        const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   -0.0,
                                   0.0,
                                   0.1,
                                   std::numeric_limits<double>::denorm_min(),
                                   -std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::max()};
        // About one value in three is a special one. The 10 has to match the length of the array
        // above.
        if (Below(3) == 0) return specials[Below(10)];
        // Any finite bit pattern.
        for (;;) {
            // The other values come from 64 random bits, which spreads them over all exponents.
            // Patterns for infinity and NaN are drawn again; they are about 1 in 2048, so the loop
            // ends quickly.
            const uint64_t bits = std::uniform_int_distribution<uint64_t>()(m_rng);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            if (std::isfinite(v)) return v;
        }
    }

    int Int()
    {
        // About one value in four is a limit of int, where reading could clamp or overflow. The
        // default range of the distribution below starts at 0, so INT_MIN is the one negative
        // value produced.
        if (Below(4) == 0) return Below(2) ? INT_MAX : INT_MIN;
        return std::uniform_int_distribution<int>()(m_rng);
    }

    /// Texts with the characters a shell treats specially.
    std::string Text(bool allow_comma)
    {
        static const std::vector<std::string> pieces = {
            "a", "Z", "0", " ", "  ", "'", "\"", ";", "$(touch PWNED)", "`id`", "$HOME", "\\", "\n", "\t", "*",
            "?", "~", "#", "&", "|", "<", ">", "!", "{", "}", "-", "--x", "\xc3\xa9", "'\"'\"'", "%s", "%n", ",",
        };
        std::string text;
        // Zero to five pieces, so empty texts occur as well.
        const int n = Below(6);
        for (int i = 0; i < n; ++i) {
            const std::string& piece = pieces[Below(static_cast<int>(pieces.size()))];
            // Texts inside pairs must be free of commas, because the listing throws on them.
            if (!allow_comma && piece == ",") continue;
            text += piece;
        }
        return text;
    }

    template <class Make>
    auto List(Make make)
    {
        std::vector<decltype(make())> list;
        // Zero to four elements; about one list in five is empty and tests the explicit empty
        // word.
        const int n = Below(5);
        for (int i = 0; i < n; ++i) list.push_back(make());
        return list;
    }

private:
    std::mt19937_64 m_rng;
};

/// A property of a random type with a random default (in `written`) and a
/// random value, declared under the same name and type with another default in
/// `read`, and a check that both hold the same value afterwards.
std::function<void()> DeclareRandom(RandomValues& r, const std::string& name, prop_manager& written,
                                    prop_manager& read)
{
    const char* n = name.c_str();
    // Works for all types: make yields a new random value at each call, and T is taken from its
    // result.
    auto both = [&](auto make) {
        using T = decltype(make());
        written.add_prop<T>(n, make(), false);
        written.set_prop<T>(n, make());
        // A separate draw gives the reading manager its own default, so equality afterwards
        // normally means that the value came through the line.
        read.add_prop<T>(n, make(), false);
        // The managers are captured by reference and must still exist when the check runs; the
        // name is copied because the caller's string is gone by then.
        return [&written, &read, name] {
            const T& a = written.get_value_of<T>(name.c_str());
            const T& b = read.get_value_of<T>(name.c_str());
            EXPECT_TRUE(SameBits(a, b)) << name;
        };
    };
    switch (r.Below(10)) {
    case 0: return both([&] { return r.Int(); });
    case 1: return both([&] { return r.Below(2) == 1; });
    case 2: return both([&] { return r.Double(); });
    // A single text is quoted as one word and read back whole, so commas are allowed here, unlike
    // in the pairs of the last case.
    case 3: return both([&] { return r.Text(true); });
    case 4: return both([&] { return Vec2(r.Double(), r.Double()); });
    case 5: return both([&] { return Vec3(r.Double(), r.Double(), r.Double()); });
    case 6: return both([&] { return r.List([&] { return r.Double(); }); });
    case 7: return both([&] { return r.List([&] { return Vec2(r.Double(), r.Double()); }); });
    case 8: return both([&] { return r.List([&] { return r.Int(); }); });
    default:
        return both([&] { return r.List([&] { return std::make_pair(r.Text(false), r.Double()); }); });
    }
}

/// A fresh temporary folder made the working folder for the scope.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
        char folder[] = "/tmp/quillfab_listing_XXXXXX";
        if (!mkdtemp(folder) || !getcwd(m_previous, sizeof m_previous)) return;
        m_folder = folder;
        m_entered = chdir(folder) == 0;
    }
    ~ScratchFolder()
    {
        // The working folder is changed back before the removal, so the process is not left in a
        // deleted folder. A destructor cannot return a result, so trouble is recorded as a test
        // failure.
        if (m_entered && chdir(m_previous) != 0) ADD_FAILURE() << "cannot return to " << m_previous;
        // With an error code the removal reports its errors without throwing, which matters inside
        // a destructor.
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    bool Entered() const { return m_entered; }

private:
    char m_previous[4096] = {};
    std::string m_folder;
    bool m_entered = false;
};

TEST(PropListingTest, RandomManagersComeBackBitForBitThroughAShell)
{
    // Run where a stray command substitution would leave a file behind.
    const ScratchFolder scratch;
    // Has to hold before the first shell runs, since the final check looks for a file in the
    // working folder.
    ASSERT_TRUE(scratch.Entered());

    // A fixed seed repeats the same sequence on each run, so the round number in a failure message
    // is enough to find the case again.
    RandomValues r(20240611);
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        prop_manager written, read;
        const std::string program = r.Text(true);
        written.add_prop<std::string>("program_name", program, false);
        // Differs from the written name so that equality later shows that the -program_name item
        // was parsed.
        read.add_prop<std::string>("program_name", "other", false);
        std::vector<std::function<void()>> checks;
        const int count = 1 + r.Below(12);
        // The index at the end keeps names distinct, for example c_0 and c_1, while the random
        // first letter varies the order of the listing.
        for (int i = 0; i < count; ++i) {
            // Names as installers write them: letters, digits and underscores.
            const std::string name = std::string(1, static_cast<char>('a' + r.Below(26))) + "_" + std::to_string(i);
            checks.push_back(DeclareRandom(r, name, written, read));
        }

        // A full listing is needed: the reading manager has other defaults, so a value left out as
        // unchanged would not come back.
        const std::string line = written.get_props_as_string(true);
        const std::vector<std::string> words = ShellWords(line);
        // Guards the access to words[0] below.
        ASSERT_FALSE(words.empty()) << line;
        EXPECT_EQ(program, words[0]);

        std::vector<const char*> args;
        // Starts at 1 because the first word is the program name, as in argv. The pointers refer
        // to the strings in words, which must stay unchanged until parsing is done.
        for (size_t i = 1; i < words.size(); ++i) args.push_back(words[i].c_str());
        auto begin = args.begin();
        StdoutCapture out;
        int parsed = -1;
        try {
            parsed = read.parse_args(begin, args.end());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\nline: " << line;
        }
        // The parser prints a message when it skips an argument or refuses a choice, so silence
        // shows that each word was understood.
        EXPECT_EQ("", out.Take());
        // One more than the random properties, because program_name is listed as an item too.
        EXPECT_EQ(count + 1, parsed) << line;
        EXPECT_EQ(program, read.get_value_of<std::string>("program_name"));
        // Run inside the round, while the two managers that the checks refer to still exist.
        for (const auto& check : checks) check();
    }

    // One of the text pieces is a command that would create this file if the quoting let the shell
    // run it. The relative name works because the scratch folder is still the working folder.
    EXPECT_NE(0, access("PWNED", F_OK)) << "a command in a listed text ran";
}

}  // namespace
