// The manager: declaring, looking up, reading and setting properties by name,
// the change record, automatic scaling and enumerated properties.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PropTestUtil.h"
#include "fab/common/prop_manager.h"

namespace {

using quillfab::prop_manager;
using quillfab_test::StdoutCapture;
using Vec2 = quill::Vector<double, 2>;

// NaN compares unequal even to itself, so declaring "nan" a second time with this same constant
// still counts as a different value.
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The manager every message case starts from.
void Declare(prop_manager& m)
{
    // The loop in the message test relies on this start: value and default 3, with a callback
    // installed because the last argument is true.
    m.add_prop<int>("n", 3, true);
    m.add_prop<double>("nan", kNan, false);
    m.add_prop<std::vector<double>>("list", {1, 2}, false);
    m.add_enum_prop("mode", {"a", "b"}, "a", false);
}

// One row of the message test. Output is compared exactly, so an action that should stay silent
// needs an empty out, and an action may both print and throw.
struct MessageCase
{
    const char* label;
    std::function<void(prop_manager&)> act;
    std::string out;        // exact standard output
    std::string error;      // text of the std::runtime_error thrown, or empty
};

// Each case runs on a manager of its own, so rows can be added or reordered freely. The table
// separates two ways of failing: typed lookups and get_type_of throw, while get_value_of and
// set_prop print a line and carry on.
TEST(PropManagerMessagesTest, EveryLineAndErrorText)
{
    // Stops just before the requested type, so a case completes it by appending the quoted name,
    // for example "'bool'".
    const std::string has_type = "prop_manager::get_prop: property 'n' has type'int', not ";
    // Declaring "n" again as 5 without emission yields two lines, value first and emitting state
    // second. Declaring it as double prints the type line and then throws as well, which is why
    // that row fills both text fields.
    const MessageCase cases[] = {
        {"same declaration again", [](prop_manager& m) { m.add_prop<int>("n", 3, true); }, "", ""},
        {"another default", [](prop_manager& m) { m.add_prop<int>("n", 4, true); },
         "while adding property n: value differs from existing value.\n", ""},
        {"NaN default again", [](prop_manager& m) { m.add_prop<double>("nan", kNan, false); },
         "while adding property nan: value differs from existing value.\n", ""},
        {"another type", [](prop_manager& m) { m.add_prop<double>("n", 3, true); },
         "while adding property n: type differs from existing type.\n", "prop_manager::get_prop: property 'n' has "
                                                                         "type'int', not 'double'"},
        {"another emitting state", [](prop_manager& m) { m.add_prop<int>("n", 3, false); },
         "while adding property n: changing emitting state.\n", ""},
        {"value and emitting state, in that order", [](prop_manager& m) { m.add_prop<int>("n", 5, false); },
         "while adding property n: value differs from existing value.\n"
         "while adding property n: changing emitting state.\n",
         ""},
        {"same elements in another order", [](prop_manager& m) { m.add_prop<std::vector<double>>("list", {2, 1}, false); },
         "while adding property list: value differs from existing value.\n", ""},
        {"a prefix of the list", [](prop_manager& m) { m.add_prop<std::vector<double>>("list", {1}, false); },
         "while adding property list: value differs from existing value.\n", ""},
        {"read a missing name", [](prop_manager& m) { EXPECT_EQ(0, m.get_value_of<int>("missing")); },
         "Exception caught in prop_manager::get_value_of(missing): prop_manager::get_prop: property 'missing' not "
         "found\n",
         ""},
        {"read another type", [](prop_manager& m) { EXPECT_EQ(0.0, m.get_value_of<double>("n")); },
         "Exception caught in prop_manager::get_value_of(n): " + has_type + "'double'\n", ""},
        {"read as a C text", [](prop_manager& m) { EXPECT_STREQ("", m.get_value_of<const char*>("n")); },
         "Exception caught in prop_manager::get_value_of<const char*>(n): " + has_type + "'const char*'\n", ""},
        {"set another type", [](prop_manager& m) { m.set_prop<double>("n", 1.0); },
         "Exception caught in prop_manager::set_prop(n): " + has_type + "'double'\n", ""},
        {"set a missing name", [](prop_manager& m) { m.set_prop<int>("missing", 1); },
         "Exception caught in prop_manager::set_prop(missing): prop_manager::get_prop: property 'missing' not "
         "found\n",
         ""},
        {"set with a null name", [](prop_manager& m) { m.set_prop<int>(nullptr, 1); }, "", ""},
        {"type of a missing name", [](prop_manager& m) { m.get_type_of("nosuch"); }, "",
         "prop_manager::get_type_of: prop nosuch not found"},
        {"typed lookup of a missing name", [](prop_manager& m) { m.get_prop<int>("nosuch"); }, "",
         "prop_manager::get_prop: property 'nosuch' not found"},
        {"typed lookup of another type", [](prop_manager& m) { m.get_prop<bool>("n"); }, "", has_type + "'bool'"},
        {"add_prop_ref with another type", [](prop_manager& m) { m.add_prop_ref<bool>("n", true, false); }, "",
         has_type + "'bool'"},
        {"a choice outside the enumeration", [](prop_manager& m) { m.set_prop<std::string>("mode", "c"); },
         "c is not a valid choice for mode\n", ""},
        {"an enumeration is a text property", [](prop_manager& m) { EXPECT_EQ("a", m.get_value_of<std::string>("mode")); },
         "", ""},
        {"reset a missing name", [](prop_manager& m) { m.reset("nosuch"); }, "", ""},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.label);
        prop_manager m;
        Declare(m);
        // Capture starts after Declare, so only what the action itself prints is compared with the
        // expected text.
        StdoutCapture out;
        std::string error;
        // Only std::runtime_error is turned into text here. A std::invalid_argument derives from
        // std::logic_error, so it would pass this handler and fail the test.
        try {
            c.act(m);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // Take also ends the capture, and it is reached whether or not the action threw.
        EXPECT_EQ(c.out, out.Take());
        EXPECT_EQ(c.error, error);
        // Whatever happened, the first declarations stand.
        EXPECT_EQ(3, m.get_prop<int>("n")->default_value);
        // The value is checked as well as the default: redeclaring with 4 or 5, or setting 1.0 as
        // a double, must leave 3 in place.
        EXPECT_EQ(3, m.get_prop<int>("n")->value);
        // Redeclaring with emission off reports the difference but does not remove the callback.
        EXPECT_TRUE(m.get_prop<int>("n")->on_set);
        // Reading or setting a name that was never declared must not create an entry for it.
        EXPECT_FALSE(m.has_prop("missing"));
    }
}

// A null name is a valid question for has_prop and gets the answer false, unlike in the declaring
// calls, which throw on it.
TEST(PropManagerTest, ANewManagerIsEmptyAndNamesAreExact)
{
    prop_manager m;
    EXPECT_FALSE(m.has_prop("tol"));
    EXPECT_FALSE(m.has_prop(""));
    EXPECT_FALSE(m.has_prop(nullptr));
    EXPECT_FALSE(m.changed);
    m.add_prop<double>("tol", 0.1, false);
    // The flag goes up on declaration even though this property is not emitting and its value was
    // never set.
    EXPECT_TRUE(m.changed);
    EXPECT_TRUE(m.has_prop("tol"));
    EXPECT_FALSE(m.has_prop("Tol"));
    EXPECT_FALSE(m.has_prop("tol "));
}

// Code that walks props depends on this order, which follows neither the order of declaration nor
// the alphabet without regard to case.
TEST(PropManagerTest, NamesAreOrderedByUnsignedBytes)
{
    prop_manager m;
    for (const char* name : {"ab", "\xc3\xa9", "a", "B", "_"}) m.add_prop<int>(name, 0, false);
    std::vector<std::string> order;
    for (const auto& entry : m.props) order.push_back(entry.first);
    // "B" is 0x42, "_" is 0x5F and "a" is 0x61, and a prefix such as "a" sorts before "ab". The
    // byte 0xC3 counts as 195 and comes last; compared as a signed char it would be -61 and come
    // first.
    EXPECT_EQ((std::vector<std::string>{"B", "_", "a", "ab", "\xc3\xa9"}), order);
}

TEST(PropManagerTest, RedeclaringReturnsTheSameProperty)
{
    prop_manager m;
    const auto first = m.add_prop<int>("n", 3, true);
    // The help text serves as a mark: it would be lost if the second declaration built a new
    // property instead of returning the existing one.
    first->set_help("count");
    StdoutCapture out;
    EXPECT_EQ(first, m.add_prop<int>("n", 3, true));
    EXPECT_EQ("", out.Take());
    EXPECT_EQ("count", m.get_prop<int>("n")->help);
}

TEST(PropManagerTest, AddPropRefFollowsTheLiveValue)
{
    prop_manager m;
    // The reference is bound to the value stored in the property, so later sets, resets and
    // automatic scaling show through it without another lookup.
    const double& x = m.add_prop_ref<double>("x", 1.0, false);
    EXPECT_FALSE(m.changed);  // only add_prop sets the flag
    EXPECT_EQ(1.0, x);
    m.set_prop<double>("x", 2.5);
    EXPECT_EQ(2.5, x);
    m.reset("x");
    EXPECT_EQ(1.0, x);
    m.get_prop<double>("x")->is_auto = true;
    // With the default factor of 0.01, a size of 300 gives 300 * 0.01 = 3.
    m.set_props_auto(300);
    EXPECT_EQ(3.0, x);

    StdoutCapture out;
    // Unlike add_prop, a repeated add_prop_ref prints nothing when the default or the emitting
    // state differs. The new 7.0 and true are ignored, and the same address comes back.
    const double& again = m.add_prop_ref<double>("x", 7.0, true);
    EXPECT_EQ("", out.Take());
    EXPECT_EQ(&x, &again);
    EXPECT_FALSE(m.get_prop<double>("x")->on_set);
}

TEST(PropManagerTest, EmittingPropertiesAreRecordedWhenTheirValueChanges)
{
    prop_manager m;
    const auto loud = m.add_prop<int>("loud", 1, true);
    m.add_prop<int>("quiet", 1, false);
    m.add_prop_ref<Vec2>("point", Vec2(0, 0), true);
    // The add_prop calls above raised the flag, so it must be lowered before the checks below can
    // tell what a set does.
    m.changed = false;

    m.set_prop<int>("quiet", 2);
    EXPECT_TRUE(m.changed_props.empty());
    EXPECT_FALSE(m.changed);

    m.set_prop<int>("loud", 1);  // same value: no callback
    EXPECT_TRUE(m.changed_props.empty());
    m.set_prop<int>("loud", 2);
    ASSERT_EQ(1u, m.changed_props.count("loud"));
    // The record maps the name to a plain pointer to the property itself, not to a copy of its
    // value.
    EXPECT_EQ(loud.get(), m.changed_props["loud"]);
    EXPECT_TRUE(m.changed);

    m.set_prop<Vec2>("point", Vec2(1, 0));
    m.reset("loud");  // back to 1 with notification
    // Two entries, "loud" and "point": the record is keyed by name, so the second change of "loud"
    // adds nothing to the count.
    EXPECT_EQ(2u, m.changed_props.size());
    // Entries stay until they are cleared. Without this step the next check could not show that a
    // reset at the default reports nothing.
    m.changed_props.clear();
    m.reset("loud");  // already at the default
    EXPECT_TRUE(m.changed_props.empty());
}

TEST(PropManagerTest, AddEnumPropReplacesSilently)
{
    prop_manager m;
    // This handle keeps the replaced property alive, so its value can still be read after the
    // manager has let go of it.
    const auto old = m.add_prop<int>("mode", 7, true);
    m.set_prop<int>("mode", 8);
    // Makes sure there is a record to drop; otherwise the final check on "mode" would pass without
    // proving anything.
    ASSERT_EQ(1u, m.changed_props.count("mode"));
    m.changed = false;

    StdoutCapture out;
    // Here int becomes text under the same name. add_prop would print a type message and throw,
    // while add_enum_prop swaps the property without a word and leaves the flag alone.
    const auto choice = m.add_enum_prop("mode", {"a", "b"}, "b", false);
    EXPECT_EQ("", out.Take());
    EXPECT_FALSE(m.changed);
    EXPECT_TRUE(m.get_type_of("mode") == typeid(std::string));
    EXPECT_EQ(8, old->value);
    EXPECT_EQ(choice, m.get_prop<std::string>("mode"));
    // The record of the replaced property went with it; it would otherwise
    // point at a property the registry no longer holds.
    EXPECT_EQ(0u, m.changed_props.count("mode"));

    const auto loud = m.add_enum_prop("loud", {"x", "y"}, "x", true);
    // "x" is already the value, and an ordinary property would skip the callback for an equal
    // value, as the int "loud" of the previous test does.
    m.set_prop<std::string>("loud", "x");  // an accepted text always reports
    EXPECT_EQ(loud.get(), m.changed_props["loud"]);
    EXPECT_TRUE(m.changed);

    // Even an emitting enumeration does not raise the flag when declared; in this manager nothing
    // has been set yet.
    prop_manager fresh;
    fresh.add_enum_prop("e", {"x"}, "x", true);
    EXPECT_FALSE(fresh.changed);
}

// One row of the scaling test: declare fills an empty manager, x is the size passed to
// set_props_auto, and check inspects the result.
struct AutoCase
{
    const char* label;
    std::function<void(prop_manager&)> declare;
    double x;
    std::function<void(const prop_manager&)> check;
};

// The default factor turns 2.0 into 0.02. The int and vector rows use 200, which would give 2 if
// they were scaled, so their unchanged 1 shows that they were skipped.
TEST(PropManagerTest, SetPropsAutoScalesOnlyDoublePropertiesMarkedAuto)
{
    const AutoCase cases[] = {
        {"default factor",
         [](prop_manager& m) { m.add_prop<double>("a", 1, false)->is_auto = true; }, 2.0,
         [](const prop_manager& m) { EXPECT_EQ(0.02, m.get_value_of<double>("a")); }},
        {"own factor, clamped by the bounds",
         [](prop_manager& m) {
             auto p = m.add_prop<double>("a", 1, true);
             p->is_auto = true;
             // 10 * 0.5 = 5, which the upper bound then cuts to 4, so scaled values pass through
             // the same clamping as set ones.
             p->auto_factor = 0.5;
             p->set_max(4);
         },
         10.0, [](const prop_manager& m) { EXPECT_EQ(4, m.get_value_of<double>("a")); }},
        {"not marked", [](prop_manager& m) { m.add_prop<double>("a", 1, false); }, 2.0,
         [](const prop_manager& m) { EXPECT_EQ(1, m.get_value_of<double>("a")); }},
        {"an int marked auto", [](prop_manager& m) { m.add_prop<int>("i", 1, false)->is_auto = true; }, 200.0,
         [](const prop_manager& m) { EXPECT_EQ(1, m.get_value_of<int>("i")); }},
        {"a vector marked auto", [](prop_manager& m) { m.add_prop<Vec2>("v", Vec2(1, 1), false)->is_auto = true; },
         200.0, [](const prop_manager& m) { EXPECT_EQ(Vec2(1, 1), m.get_value_of<Vec2>("v")); }},
        {"empty manager", [](prop_manager&) {}, 2.0, [](const prop_manager& m) { EXPECT_TRUE(m.props.empty()); }},
    };
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.label);
        prop_manager m;
        c.declare(m);
        StdoutCapture out;
        m.set_props_auto(c.x);
        EXPECT_EQ("", out.Take());
        c.check(m);
    }
}

TEST(PropManagerTest, FailedReadsShareOneZeroValuePerType)
{
    prop_manager a, b;
    StdoutCapture out;
    // Addresses are compared, not values: the fallback belongs to the type, so it depends neither
    // on the manager nor on the name asked for.
    EXPECT_EQ(&a.get_value_of<std::string>("x"), &b.get_value_of<std::string>("y"));
    EXPECT_EQ(&a.get_value_of<int>("x"), &b.get_value_of<int>("y"));
    EXPECT_EQ(Vec2(0, 0), a.get_value_of<Vec2>("x"));
    EXPECT_TRUE(a.get_value_of<std::vector<std::string>>("x").empty());
    EXPECT_FALSE(a.get_value_of<bool>("x"));
    // googletest allows one capture of standard output at a time, so this one must end before the
    // next begins.
    out.Take();
    // A failed read registers nothing: a later declaration is a new one.
    EXPECT_FALSE(a.has_prop("x"));
    StdoutCapture quiet;
    // "x" was read above as several types. Had one of those reads registered it, this declaration
    // would print a message.
    a.add_prop<int>("x", 2, false);
    EXPECT_EQ("", quiet.Take());
    EXPECT_EQ(2, a.get_value_of<int>("x"));
}

TEST(PropManagerTest, ANullManagerReadsZeroAndIgnoresSets)
{
    StdoutCapture out;
    EXPECT_EQ(0.0, quillfab::get_value_of<double>(nullptr, "x"));
    EXPECT_STREQ("", quillfab::get_value_of<const char*>(nullptr, "x"));
    quillfab::set_prop<int>(nullptr, "x", 3);
    // A null manager is silent, whereas a failed lookup on a real manager prints a line.
    EXPECT_EQ("", out.Take());

    prop_manager m;
    m.add_prop<int>("x", 1, false);
    quillfab::set_prop<int>(&m, "x", 3);
    // With a real manager the free functions act on its property: the declared 1 has become 3.
    EXPECT_EQ(3, quillfab::get_value_of<int>(&m, "x"));
}

TEST(PropManagerTest, NullNamesAreClearErrors)
{
    prop_manager m;
    EXPECT_THROW(m.add_prop<int>(nullptr, 1, false), std::invalid_argument);
    EXPECT_THROW(m.add_prop_ref<int>(nullptr, 1, false), std::invalid_argument);
    EXPECT_THROW(m.add_enum_prop(nullptr, {"a"}, "a", false), std::invalid_argument);
    // The default text of an enumeration is checked for null too, not only the name.
    EXPECT_THROW(m.add_enum_prop("e", {"a"}, nullptr, false), std::invalid_argument);
    EXPECT_THROW(m.get_type_of(nullptr), std::invalid_argument);
    StdoutCapture out;
    // get_value_of catches the null name error as it does a missing name: it prints "(null)" in
    // place of the name and returns zero.
    EXPECT_EQ(0, m.get_value_of<int>(nullptr));
    EXPECT_EQ("Exception caught in prop_manager::get_value_of((null)): prop_manager::get_prop: null property name\n",
              out.Take());
    // The refused declarations must leave nothing half registered behind.
    EXPECT_TRUE(m.props.empty());
}

}  // namespace
