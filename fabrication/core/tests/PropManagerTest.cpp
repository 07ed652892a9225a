// Properties registered by name: order, lookups that fail clearly, and the
// one-sided limits, help texts and groups a front end shows.

#include "quill/PropManager.h"
#include "quill/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using quill::make_ref;
using quill::Prop;
using quill::PropManager;

// Registers typed properties in a PropManager and finds them again by name, with or without
// stating the type. A failed registration or lookup must throw and leave the earlier entries as
// they were. References taken from add are then used to set limits and texts, and a later lookup
// by name reaches the same property.
TEST(PropManager, KeepsRegistrationOrderAndRefusesATakenName)
{
    const auto manager = make_ref<PropManager>();
    manager->add<double>("zeta", 1.5);
    manager->add<int>("alpha", 3);
    manager->add("mode", "normal");
    EXPECT_EQ(manager->names(), (std::vector<std::string>{"zeta", "alpha", "mode"}));
    // The name alone decides: a bool is refused although the entry holding the name is an int.
    EXPECT_THROW(manager->add<bool>("alpha", true), quill::ValueError);
    EXPECT_EQ(manager->get<int>("alpha").get(), 3);
    EXPECT_EQ(manager->names().size(), 3u);
}

TEST(PropManager, UnknownNamesAndWrongTypesFailWithTheirMessages)
{
    const auto manager = make_ref<PropManager>();
    manager->add<double>("spacing", 0.5);
    EXPECT_FALSE(manager->contains("spacingx"));
    try {
        manager->get("spacingx");
        // Reached only if get returns; without it a lookup that failed to throw would pass
        // unnoticed.
        ADD_FAILURE() << "found a property never registered";
    } catch (const quill::KeyError& e) {
        EXPECT_STREQ(e.what(), "no property spacingx");
    }
    try {
        manager->get<int>("spacing");
        ADD_FAILURE() << "read a double as an int";
    } catch (const quill::ValueError& e) {
        EXPECT_STREQ(e.what(), "property spacing is not of type int");
    }
}

TEST(PropManager, OneSidedLimitsClampOnlyTheirSide)
{
    const auto manager = make_ref<PropManager>();
    Prop<int>& low = *manager->add<int>("resolution", 200);
    low.set_min(1);
    Prop<double>& high = *manager->add<double>("thicken", 1e-5);
    high.set_max(0.001);
    struct Step
    {
        double set, low_stored, high_stored;
    };
    // The int has a lower limit only and the double an upper one only. Setting -7 gives 1 and -7;
    // setting 1e6 gives 1000000 and 0.001. In the last step 0.0005 is cut to 0 for the int, which
    // is then raised to 1.
    for (const Step& s : {Step{0, 1, 0}, Step{-7, 1, -7}, Step{1e6, 1e6, 0.001}, Step{0.0005, 1, 0.0005}}) {
        low.set(static_cast<int>(s.set));
        high.set(s.set);
        EXPECT_EQ(low.get(), static_cast<int>(s.low_stored)) << s.set;
        EXPECT_EQ(high.get(), s.high_stored) << s.set;
    }
    // The unbalanced parenthesis must come back unchanged: the text is plain text, not something
    // to parse.
    high.set_help("how much (roughly");
    high.set_category("thicken (new)");
    EXPECT_EQ(high.help(), "how much (roughly");
    EXPECT_EQ(high.category(), "thicken (new)");
    // The last value set was 0.0005, so this shows that set leaves the default alone.
    EXPECT_EQ(manager->get<double>("thicken").default_value(), 1e-5);
}

}  // namespace
