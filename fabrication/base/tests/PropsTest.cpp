// Properties on their own: the behaviour shared by all value types, bounds,
// NaN change detection and the enumerated text property.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "PropTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/common/props.h"

namespace {

using quillfab::prop_t;
using quillfab_test::RecordingCallback;
using quillfab_test::StdoutCapture;
using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using Pairs = std::vector<std::pair<std::string, double>>;

// Per value type: its name in messages, a first value and a second one that the
// type's equality tells apart from the first (for lists: a longer list that
// starts with the first one; for pointers: the same text at another address).
template <class T>
struct Sample;

// Two named arrays are distinct objects and so have different addresses. Two equal string literals
// might share one, and then the first and second sample would compare equal.
const char kTextA[] = "same";
const char kTextB[] = "same";

// Values come from functions, so types such as std::vector need no constant expression. Samples
// with commas inside braces must be wrapped in parentheses, or the preprocessor would split them
// into several arguments.
#define SAMPLE(T, NAME, FIRST, SECOND, BOUNDED)     \
    template <>                                     \
    struct Sample<T>                                \
    {                                               \
        static const char* name() { return NAME; }  \
        static T first() { return FIRST; }          \
        static T second() { return SECOND; }        \
        static constexpr bool bounded = BOUNDED;    \
    };

// Only int and double are marked as bounded; bool is not, although it is an arithmetic type in
// C++.
SAMPLE(int, "int", 3, 4, true)
SAMPLE(double, "double", 0.5, 0.25, true)
SAMPLE(const char*, "const char*", kTextA, kTextB, false)
SAMPLE(Vec2, "Vec2", Vec2(1, 2), Vec2(1, 3), false)
SAMPLE(Vec3, "Vec3", Vec3(1, 2, 3), Vec3(1, 2, 4), false)
SAMPLE(std::string, "string", "a", "a ", false)
SAMPLE(std::vector<int>, "vector<int>", (std::vector<int>{1}), (std::vector<int>{1, 2}), false)
SAMPLE(std::vector<double>, "vector<double>", (std::vector<double>{1}), (std::vector<double>{1, 0}), false)
SAMPLE(Pairs, "vector<pair<string,double> >", (Pairs{{"a", 1}}), (Pairs{{"a", 1}, {"a", 1}}), false)
SAMPLE(std::vector<Vec2>, "vector<Vec2>", (std::vector<Vec2>{Vec2(0, 0)}),
       (std::vector<Vec2>{Vec2(0, 0), Vec2(0, 0)}), false)
SAMPLE(std::vector<std::string>, "vector<string>", (std::vector<std::string>{"x"}),
       (std::vector<std::string>{"x", ""}), false)
SAMPLE(bool, "bool", false, true, false)

#undef SAMPLE

template <class T>
class PropTypeTest : public ::testing::Test
{
};

using AllValueTypes = ::testing::Types<int, double, const char*, Vec2, Vec3, std::string, std::vector<int>,
                                       std::vector<double>, Pairs, std::vector<Vec2>, std::vector<std::string>, bool>;
// Each typed test below runs once per listed type, so a type added to the list also needs a Sample
// specialization.
TYPED_TEST_SUITE(PropTypeTest, AllValueTypes);

// Follows one property through set, repeated set, silent set and reset, with the callback count as
// evidence of what was reported.
TYPED_TEST(PropTypeTest, NamesItsTypeAndTellsDefaultFromChanged)
{
    using T = TypeParam;
    prop_t<T> prop("p", Sample<T>::first());
    EXPECT_STREQ(Sample<T>::name(), prop.type_name());
    EXPECT_TRUE(prop.type() == typeid(T));
    EXPECT_EQ("p", prop.name);
    EXPECT_EQ(5, prop.digits);
    EXPECT_EQ(0.01, prop.auto_factor);
    // Bounds and callback start out unset, which is different from a bound of zero.
    EXPECT_FALSE(prop.is_auto || prop.marked || prop.min || prop.max || prop.on_set);
    EXPECT_TRUE(prop.is_default());

    // The property takes ownership on the next line. The raw pointer is kept to read the counters
    // and is valid only while the property holds this callback.
    auto* callback = new RecordingCallback<T>;
    prop.on_set.reset(callback);
    prop.set_value(Sample<T>::second(), true);
    EXPECT_FALSE(prop.is_default());
    EXPECT_EQ(1, callback->calls);
    EXPECT_EQ(&prop, callback->last_prop);
    EXPECT_EQ("p", callback->last_name);
    // For const char* this compares addresses, so it shows that the callback received the very
    // pointer that was set.
    EXPECT_TRUE(callback->last_value == Sample<T>::second());

    prop.set_value(Sample<T>::second(), true);  // no change: no call
    // The value does go back to the first sample; only the report is left out, so the count stays
    // at 1.
    prop.set_value(Sample<T>::first(), false);  // no notification asked
    EXPECT_EQ(1, callback->calls);
    EXPECT_TRUE(prop.is_default());

    prop.set_value(Sample<T>::second(), true);
    prop.reset();  // back to the default, a change
    // The set above makes it 2 and the reset 3, since reset reports a real change without being
    // asked to.
    EXPECT_EQ(3, callback->calls);
    EXPECT_TRUE(prop.is_default());
    prop.reset();  // already there
    EXPECT_EQ(3, callback->calls);
    EXPECT_EQ(prop.value_pointer(), &prop.value);
}

TYPED_TEST(PropTypeTest, BoundsApplyOnlyToNumbers)
{
    using T = TypeParam;
    prop_t<T> prop("p", Sample<T>::first());
    // With both bounds equal, a clamped type can hold just one value: for int both are 4, so
    // setting 3 stores 4. The other types accept the same calls but keep the value that was set.
    prop.set_min(Sample<T>::second())->set_max(Sample<T>::second());
    prop.set_value(Sample<T>::first(), false);
    EXPECT_TRUE(prop.value == (Sample<T>::bounded ? Sample<T>::second() : Sample<T>::first()));
}

// A lookup with the wrong type names both types. A const char* property cannot
// be declared, so that type appears as the requested one.
TYPED_TEST(PropTypeTest, AManagerNamesTheTypeInItsMismatchError)
{
    using T = TypeParam;
    quillfab::prop_manager manager;
    std::string registered = Sample<T>::name();
    // The requested type must differ from the registered one, so int is asked for everywhere
    // except where int itself is under test.
    std::string requested = std::is_same<T, int>::value ? "double" : "int";
    StdoutCapture out;
    // The branch is chosen at compile time, so add_prop is never instantiated for const char*.
    if constexpr (std::is_same<T, const char*>::value) {
        manager.add_prop<int>("p", 1, false);
        registered = "int";
        requested = Sample<T>::name();
        // The fallback for a C text is an empty string rather than a null pointer, so callers can
        // read it directly.
        EXPECT_STREQ("", manager.get_value_of<T>("p"));
    } else {
        manager.add_prop<T>("p", Sample<T>::first(), false);
        EXPECT_TRUE(manager.get_type_of("p") == typeid(T));
        if (std::is_same<T, int>::value)
            manager.get_value_of<double>("p");
        else
            manager.get_value_of<int>("p");
    }
    // Reads as const char* name that type in the message prefix; the other types share the plain
    // form.
    const std::string prefix = std::is_same<T, const char*>::value
                                   ? "Exception caught in prop_manager::get_value_of<const char*>(p): "
                                   : "Exception caught in prop_manager::get_value_of(p): ";
    EXPECT_EQ(prefix + "prop_manager::get_prop: property 'p' has type'" + registered + "', not '" + requested + "'\n",
              out.Take());
}

// calls_after is a running total, and last_seen keeps its old value on a step that makes no call.
struct BoundStep
{
    int set;
    int stored;
    int calls_after;  // callback calls so far
    int last_seen;    // value the callback last received
};

// The steps share one property, so their order matters. Setting 15 stores 10 but reports 15;
// setting 10 then equals the stored value and is silent; setting 15 again differs from 10 and is
// reported once more.
TEST(PropBoundsTest, IntClampsButTheCallbackSeesTheRequestedValue)
{
    prop_t<int> prop("n", 5);
    prop.set_min(0)->set_max(10);
    auto* callback = new RecordingCallback<int>;
    prop.on_set.reset(callback);
    const BoundStep steps[] = {
        {15, 10, 1, 15},  // clamped, reported as asked
        {10, 10, 1, 15},  // same as stored: no call
        {15, 10, 2, 15},  // the change test compares the requested value
        {-3, 0, 3, -3},   {7, 7, 4, 7},
    };
    for (const BoundStep& s : steps) {
        SCOPED_TRACE(s.set);
        prop.set_value(s.set, true);
        EXPECT_EQ(s.stored, prop.value);
        EXPECT_EQ(s.calls_after, callback->calls);
        EXPECT_EQ(s.last_seen, callback->last_value);
    }
}

// The upper bound wins when the two contradict each other: -100 is below 5 and 7 is above 1, yet
// both end up as 1.
TEST(PropBoundsTest, DoubleWithLowerAboveUpperStoresTheUpperBound)
{
    prop_t<double> prop("t", 2);
    prop.set_min(5)->set_max(1);
    for (double v : {-100.0, 0.0, 3.0, 7.0, std::numeric_limits<double>::infinity()}) {
        prop.set_value(v, false);
        EXPECT_EQ(1, prop.value) << v;
    }
}

TEST(PropBoundsTest, ABoundSetLaterWaitsForTheNextValue)
{
    prop_t<double> prop("t", 20);
    prop.set_max(10);
    EXPECT_EQ(20, prop.value);
    prop.set_max(5);  // a second bound replaces the first
    // 8 lies under the first bound of 10, so storing 5 proves that the second bound is the one in
    // force.
    prop.set_value(8, false);
    EXPECT_EQ(5, prop.value);
}

// Change detection uses equality, and NaN never equals the stored NaN, so setting it again and
// again keeps calling back.
TEST(PropNanTest, NanIsAChangeEveryTimeAndNeverTheDefault)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    prop_t<double> scalar("t", 1);
    auto* callback = new RecordingCallback<double>;
    scalar.on_set.reset(callback);
    for (int i = 1; i <= 3; ++i) {
        scalar.set_value(nan, true);
        EXPECT_EQ(i, callback->calls);
    }
    // Value and default are both NaN here, yet they do not compare equal. A single NaN in a
    // vector, list or pair is enough for the same result.
    EXPECT_FALSE(prop_t<double>("d", nan).is_default());
    EXPECT_FALSE(prop_t<Vec3>("v", Vec3(0, nan, 0)).is_default());
    EXPECT_FALSE((prop_t<std::vector<double>>("l", {1, nan}).is_default()));
    EXPECT_FALSE((prop_t<Pairs>("p", Pairs{{"a", nan}}).is_default()));

    prop_t<Vec2> vector("v", Vec2(0, 0));
    auto* vector_callback = new RecordingCallback<Vec2>;
    vector.on_set.reset(vector_callback);
    vector.set_value(Vec2(nan, 0), true);
    vector.set_value(Vec2(nan, 0), true);
    EXPECT_EQ(2, vector_callback->calls);
}

// The repeated "b" collapses because the choices form a set, which also puts them in sorted order.
TEST(EnumPropTest, RefusesTextsOutsideItsChoicesAndCallsBackOnEveryAcceptedText)
{
    quillfab::enum_prop_t prop("mode", {"b", "a", "b"}, "a");
    EXPECT_EQ((std::set<std::string>{"a", "b"}), prop.choices);
    EXPECT_STREQ("string", prop.type_name());
    auto* callback = new RecordingCallback<std::string>;
    prop.on_set.reset(callback);

    StdoutCapture out;
    prop.set_value("c", true);
    EXPECT_EQ("c is not a valid choice for mode\n", out.Take());
    // A refused text changes nothing: the old value stays and the callback is not told.
    EXPECT_EQ("a", prop.value);
    EXPECT_EQ(0, callback->calls);

    // "a" is already the value, so an ordinary text property would stay silent here; the
    // enumeration reports both calls.
    prop.set_value("a", true);
    prop.set_value("a", true);
    EXPECT_EQ(2, callback->calls);
}

// Construction does not test the text against the choices. Reset does, so it refuses the
// property's own default and leaves the value as it was.
TEST(EnumPropTest, AnInitialTextOutsideTheChoicesIsKeptUntilReset)
{
    quillfab::enum_prop_t prop("mode", {"a"}, "z");
    EXPECT_EQ("z", prop.value);
    EXPECT_EQ("z", prop.default_value);
    StdoutCapture out;
    prop.reset();
    EXPECT_EQ("z is not a valid choice for mode\n", out.Take());
    EXPECT_EQ("z", prop.value);
}

TEST(PropSettersTest, ChainOnTheTypedProperty)
{
    prop_t<double> prop("t", 1);
    // Each setter returns the typed property, so set_min can follow the general setters and they
    // can follow it. The closing null replaces "thickness" with an empty text.
    prop.set_help("thickness")->set_unit("in")->set_unit_power("^-1")->set_level(3)->set_marked(true)->set_min(0)->set_help(
        nullptr);
    EXPECT_EQ("", prop.help);
    EXPECT_EQ("in", prop.unit);
    EXPECT_EQ("^-1", prop.unit_power);
    EXPECT_EQ(3, prop.level);
    EXPECT_TRUE(prop.marked);
    // Stops the test if no bound is stored, because the next line dereferences it.
    ASSERT_TRUE(prop.min);
    EXPECT_EQ(0, *prop.min);
}

}  // namespace
