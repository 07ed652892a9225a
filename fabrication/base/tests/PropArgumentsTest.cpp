// parse_args: items of a dash, a property name and a value.

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <functional>
#include <string>
#include <vector>

#include "PropTestUtil.h"
#include "fab/common/prop_manager.h"

namespace {

using quillfab::prop_manager;
using quillfab_test::StdoutCapture;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using Pairs = std::vector<std::pair<std::string, double>>;

// One property of every parsable type, and a few more.
void Declare(prop_manager& m)
{
    m.add_prop<bool>("verbose", false, false);
    m.add_prop<bool>("flag", true, false);
    m.add_prop<int>("n", 1, false);
    // The leading underscore lets "--x" be tested: dashes after the first one are read as
    // underscores, so it names "_x" just as "-max-area" names "max_area".
    m.add_prop<int>("_x", 0, false);
    // Starts as automatic so that the cases can show that an accepted value clears the mark and a
    // refused one leaves it set.
    m.add_prop<double>("scale", 1, false)->is_auto = true;
    m.add_prop<double>("offset", 0, false);
    m.add_prop<double>("max_area", 0, false);
    m.add_prop<std::string>("name", "", false);
    // The nines here and below occur in no parsed value, so a property that was never assigned
    // cannot pass for a parsed one.
    m.add_prop<Vec2>("p", Vec2(9, 9), false);
    m.add_prop<Vec3>("v3", Vec3(9, 9, 9), false);
    m.add_prop<std::vector<double>>("dl", {9}, false);
    m.add_prop<std::vector<Vec2>>("vl", {Vec2(9, 9)}, false);
    m.add_prop<std::vector<int>>("il", {9}, false);
    m.add_prop<Pairs>("pl", {{"z", 9}}, false);
    // Declared although parse_args cannot read this type; it provokes the runtime error.
    m.add_prop<std::vector<std::string>>("sl", {}, false);
    m.add_enum_prop("choice", {"a", "b"}, "a", false);
}

// Tells apart bad input, reported as argument_error, from a property type the parser does not
// support, reported as a plain runtime_error.
enum class Error { none, argument, runtime };

struct ArgCase
{
    const char* label;
    std::vector<const char*> args;
    int count;               // result when nothing is thrown
    Error error;
    std::string text;        // error text, or the standard output when nothing is thrown
    size_t stop;             // where begin is left
    // Runs after failed parses too, to show what a refused item left behind.
    std::function<void(prop_manager&)> check;
};

// Stands in where a case has nothing more to check; calling an empty std::function would throw.
void Nothing(prop_manager&) {}

TEST(PropArgumentsTest, Items)
{
    // Common start of two messages. Messages are compared letter by letter, so this spelling has
    // to follow the parser's.
    const std::string vec2_error = "expected vector of 2D vectors for agument of '-vl', got ";
    // Integers follow the C prefixes, so "0x10" is 16 and "010" is 8, and values out of range stop
    // at the limits: "-0x80000001" is one below INT_MIN and yields INT_MIN. A single number must
    // use up its whole text, so "12abc" is refused.
    const ArgCase cases[] = {
        {"empty list", {}, 0, Error::none, "", 0, [](prop_manager& m) { EXPECT_TRUE(m.arg_values.empty()); }},
        {"switch at the end", {"-verbose"}, 1, Error::none, "", 1,
         [](prop_manager& m) {
             // A bool at the end of the list needs no value; it becomes true and is recorded as
             // the text "true".
             EXPECT_TRUE(m.get_value_of<bool>("verbose"));
             EXPECT_EQ("true", m.arg_values["verbose"]);
         }},
        {"switch before an item", {"-verbose", "-n", "3"}, 2, Error::none, "", 3,
         [](prop_manager& m) {
             // For a bool, a following "-n" is the next item and not a value. Other types do take
             // a text with a leading dash, as "-offset" "-0.5" shows.
             EXPECT_TRUE(m.get_value_of<bool>("verbose"));
             EXPECT_EQ(3, m.get_value_of<int>("n"));
         }},
        {"bool value", {"-flag", "0"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_FALSE(m.get_value_of<bool>("flag")); }},
        {"bool value true", {"-verbose", "true"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_TRUE(m.get_value_of<bool>("verbose")); }},
        {"bool value refused", {"-verbose", "yes"}, 0, Error::argument,
         "bool expected for argument of '-verbose', got 'yes'", 1, Nothing},
        {"missing value", {"-n"}, 0, Error::argument, "argument required for '-n'", 1, Nothing},
        {"negative int", {"-n", "-4"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(-4, m.get_value_of<int>("n")); }},
        {"hexadecimal", {"-n", "0x10"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(16, m.get_value_of<int>("n")); }},
        {"octal", {"-n", "010"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(8, m.get_value_of<int>("n")); }},
        {"leading blanks", {"-n", "  +7"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(7, m.get_value_of<int>("n")); }},
        {"past 32 bits", {"-n", "99999999999"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(INT_MAX, m.get_value_of<int>("n")); }},
        {"2^32 does not wrap to 0", {"-n", "4294967296"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(INT_MAX, m.get_value_of<int>("n")); }},
        {"below 32 bits", {"-n", "-0x80000001"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(INT_MIN, m.get_value_of<int>("n")); }},
        {"past 64 bits", {"-n", "-999999999999999999999999"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(INT_MIN, m.get_value_of<int>("n")); }},
        {"int with trailing text", {"-n", "12abc"}, 0, Error::argument,
         "int expected for argument of '-n', got '12abc'", 1,
         [](prop_manager& m) {
             // The refused text leaves the property at its default of 1.
             EXPECT_EQ(1, m.get_value_of<int>("n"));
             EXPECT_EQ("12abc", m.arg_values["n"]);  // kept although refused
         }},
        {"empty int", {"-n", ""}, 0, Error::argument, "int expected for argument of '-n', got ''", 1, Nothing},
        {"double", {"-scale", "1e-3"}, 1, Error::none, "", 2,
         [](prop_manager& m) {
             // The value 0.001 is compared exactly, so the text has to convert to the same double
             // as the literal.
             EXPECT_EQ(0.001, m.get_value_of<double>("scale"));
             EXPECT_FALSE(m.get_prop<double>("scale")->is_auto);
         }},
        {"double refused", {"-scale", "1.5x"}, 0, Error::argument, "float expected for argument of '-scale', got '1.5x'",
         1, [](prop_manager& m) { EXPECT_TRUE(m.get_prop<double>("scale")->is_auto); }},
        {"a value may start with a dash", {"-offset", "-0.5"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(-0.5, m.get_value_of<double>("offset")); }},
        {"text with commas", {"-name", "a,b c"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ("a,b c", m.get_value_of<std::string>("name")); }},
        {"2-D vector", {"-p", "1,2"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(Vec2(1, 2), m.get_value_of<Vec2>("p")); }},
        {"2-D vector, one part", {"-p", "1"}, 0, Error::argument, "2D vector expected for argument of '-p', got '1'", 1,
         Nothing},
        {"2-D vector, three parts", {"-p", "1,2,3"}, 0, Error::argument,
         "2D vector expected for argument of '-p', got '1,2,3'", 1, Nothing},
        {"2-D vector, empty part", {"-p", "1,"}, 0, Error::argument, "2D vector expected for argument of '-p', got '1,'",
         1, Nothing},
        {"3-D vector", {"-v3", "1,2,-3"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(Vec3(1, 2, -3), m.get_value_of<Vec3>("v3")); }},
        {"3-D vector, two parts", {"-v3", "1,2"}, 0, Error::argument,
         "3D vector expected for argument of '-v3', got '1,2'", 1, Nothing},
        {"list of doubles with an empty part", {"-dl", "1,,2"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ((std::vector<double>{1, 0, 2}), m.get_value_of<std::vector<double>>("dl")); }},
        {"list of doubles, empty", {"-dl", ""}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_TRUE(m.get_value_of<std::vector<double>>("dl").empty()); }},
        {"list of doubles refused", {"-dl", "1,x"}, 0, Error::argument,
         "list of doubles expected for argument of '-dl', got '1,x'", 1, Nothing},
        {"list of 2-D vectors", {"-vl", "0,0,1,1"}, 1, Error::none, "", 2,
         [](prop_manager& m) {
             // Components pair up in order, so four numbers make two vectors. An odd count such as
             // "0,0,1" is refused, while an empty text gives an empty list.
             EXPECT_EQ((std::vector<Vec2>{Vec2(0, 0), Vec2(1, 1)}), m.get_value_of<std::vector<Vec2>>("vl"));
         }},
        {"list of 2-D vectors, odd", {"-vl", "0,0,1"}, 0, Error::argument,
         vec2_error + "odd number of components (3)", 1, Nothing},
        {"list of 2-D vectors, not a number", {"-vl", "0,x"}, 0, Error::argument, vec2_error + "non-float component 'x'",
         1, Nothing},
        {"list of 2-D vectors, empty", {"-vl", ""}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_TRUE(m.get_value_of<std::vector<Vec2>>("vl").empty()); }},
        {"list of ints", {"-il", "1,2x,3"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ((std::vector<int>{1, 2, 3}), m.get_value_of<std::vector<int>>("il")); }},
        {"list of ints, empty part", {"-il", "1,,3"}, 0, Error::argument,
         "list of ints expected for argument of '-il', got '1,,3'", 1, Nothing},
        {"list of ints past 32 bits", {"-il", "99999999999,-99999999999"}, 1, Error::none, "", 2,
         [](prop_manager& m) {
             // List elements stop at the int limits just as a single int does. They are read more
             // loosely otherwise: "1,2x,3" gives 1, 2, 3, yet an empty part is refused.
             EXPECT_EQ((std::vector<int>{INT_MAX, INT_MIN}), m.get_value_of<std::vector<int>>("il"));
         }},
        {"pairs", {"-pl", "a,1,b,2"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ((Pairs{{"a", 1}, {"b", 2}}), m.get_value_of<Pairs>("pl")); }},
        {"pairs, lone last text", {"-pl", "a,1,b"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ((Pairs{{"a", 1}}), m.get_value_of<Pairs>("pl")); }},
        {"pairs, number refused", {"-pl", "a,x"}, 0, Error::argument,
         "numeric value expected for argument of '-pl', got 'a,x'", 1, Nothing},
        {"list of texts", {"-sl", "x"}, 0, Error::runtime, "don't know how to parse properties of type vector<string>",
         1, [](prop_manager& m) { EXPECT_EQ("x", m.arg_values["sl"]); }},
        {"dashes in the name", {"-max-area", "3"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(3, m.get_value_of<double>("max_area")); }},
        {"double dash", {"--x", "5"}, 1, Error::none, "", 2,
         [](prop_manager& m) { EXPECT_EQ(5, m.get_value_of<int>("_x")); }},
        {"process id", {"-psn_0_12345", "-n", "2"}, 1, Error::none,
         "process id received as argument from launch services; ignoring.\n", 3,
         [](prop_manager& m) { EXPECT_EQ(2, m.get_value_of<int>("n")); }},
        {"unknown name", {"-nosuch", "5"}, 0, Error::argument, "'-nosuch' does not name an installed property", 1,
         Nothing},
        {"stray argument", {"value", "-n", "2"}, 1, Error::none, "incorrect delimiter : 'v' ; use '-'\n", 3, Nothing},
        {"lone dash", {"-", "-n", "2"}, 1, Error::none, "no argument found\n", 3, Nothing},
        {"empty argument", {"-n", "2", ""}, 0, Error::argument, "empty (zero size) argument", 2,
         [](prop_manager& m) { EXPECT_EQ(2, m.get_value_of<int>("n")); }},
        {"refused choice", {"-choice", "c"}, 1, Error::none, "c is not a valid choice for choice\n", 2,
         [](prop_manager& m) {
             // A choice outside the list is no exception: the item still counts, a message goes to
             // standard output and the property keeps "a", while arg_values records the refused
             // "c".
             EXPECT_EQ("a", m.get_value_of<std::string>("choice"));
             EXPECT_EQ("c", m.arg_values["choice"]);
         }},
        {"earlier items stay set", {"-n", "5", "-p", "1"}, 0, Error::argument,
         "2D vector expected for argument of '-p', got '1'", 3,
         [](prop_manager& m) { EXPECT_EQ(5, m.get_value_of<int>("n")); }},
    };
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new manager for each case keeps values and arg_values of one case out of the next.
        prop_manager m;
        Declare(m);
        // The case is const, so the parser gets iterators into a copy. parse_args moves begin
        // itself, which is how the stopping place is checked below.
        std::vector<const char*> args = c.args;
        auto begin = args.begin();
        const auto end = args.end();
        StdoutCapture out;
        // No expected count is -1, so a call that returned nothing cannot look like a result.
        int count = -1;
        Error error = Error::none;
        std::string text;
        try {
            count = m.parse_args(begin, end);
        } catch (const quillfab::argument_error& e) {
            error = Error::argument;
            text = e.what();
        } catch (const std::runtime_error& e) {
            error = Error::runtime;
            text = e.what();
        }
        // Taken before the first expectation, so that a failure report cannot mix with the
        // parser's own output.
        const std::string written = out.Take();
        EXPECT_EQ(c.error, error);
        if (c.error == Error::none) {
            // The count is of items set and not of arguments: "-verbose" "-n" "3" gives 2. Skipped
            // arguments do not count, so "-psn_0_12345" "-n" "2" gives 1 although begin ends at 3.
            EXPECT_EQ(c.count, count);
            EXPECT_EQ(c.text, written);
        } else {
            // After an exception only the error text is compared; the count in such a row and the
            // standard output are not looked at.
            EXPECT_EQ(c.text, text);
        }
        // A refused or missing value leaves begin just behind the property name: "-n" "5" "-p" "1"
        // stops at 3, on the "1". An empty argument in place of a name leaves begin on that
        // argument, as in the case that stops at 2.
        EXPECT_EQ(c.stop, static_cast<size_t>(begin - args.begin()));
        c.check(m);
    }
}

TEST(PropArgumentsTest, NumbersAreReadInTheCLocale)
{
    // Copied into a string because the storage behind the returned pointer may be overwritten by
    // the next setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // Systems spell the locale name in two ways, so both are tried. German uses a decimal comma,
    // and a parser that followed the locale would stop at the point in "0.5".
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    prop_manager m;
    Declare(m);
    std::vector<const char*> args = {"-scale", "0.5", "-p", "1.5,2.25", "-pl", "a,0.75"};
    auto begin = args.begin();
    int count = 0;
    std::string error;
    // The exception is held back so that control always reaches the line that restores the locale;
    // otherwise later tests would run with German number formats.
    try {
        count = m.parse_args(begin, args.end());
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Must come before the expectations, so that even their failure output is formatted under the
    // earlier locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ("", error);
    // Three items were given. The commas in them separate components, although the active locale
    // reads a comma as the decimal sign.
    EXPECT_EQ(3, count);
    EXPECT_EQ(0.5, m.get_value_of<double>("scale"));
    EXPECT_EQ(Vec2(1.5, 2.25), m.get_value_of<Vec2>("p"));
    EXPECT_EQ((Pairs{{"a", 0.75}}), m.get_value_of<Pairs>("pl"));
}

}  // namespace
