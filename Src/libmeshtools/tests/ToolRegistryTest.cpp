// The tool registry: reserving ids and registering one builder per id. The
// registry knows no tool, so the ids here are plain numbers (505 is the one
// after 504), not the tools that hold them in the application.

#include "Core/ToolRegistry.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "Core/ToolBuilder.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Drives a tool registry through a table of small scenarios and checks both its answers and what
// it writes to the debug output. One parameterised test runs the rows of kCases: it sets up an
// output capture, then a new registry, and hands both to the row's function, so no reservation or
// builder passes from one case to the next. NullBuilder only gives the rows something to register;
// the cases never ask it for a tool. Within a row the order of calls matters, since an id must be
// reserved before a builder can be registered under it.
class NullBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>&,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
        pTool.reset();
    }
};

struct RegistryCase
{
    // Also becomes the last part of the gtest name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* pName;
    std::function<void(ToolRegistry&, xgm::DebugOutputCapture&)> run;
};

// gtest finds this by argument-dependent lookup and prints the case name instead of the bytes of
// the struct.
void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.pName; }

class ToolRegistryTest : public ::testing::TestWithParam<RegistryCase>
{
};

const RegistryCase kCases[] = {
    {"NextIdsStartAtOne",
     [](ToolRegistry& r, xgm::DebugOutputCapture&) {
         EXPECT_EQ(1u, r.ReserveNextID());
         EXPECT_EQ(2u, r.ReserveNextID());
         // An id handed out by ReserveNextID counts as reserved, so asking for it by number fails.
         EXPECT_FALSE(r.ReserveID(2));
     }},
    {"ReservingAnIdRaisesTheNextFreeIdAboveIt",
     [](ToolRegistry& r, xgm::DebugOutputCapture&) {
         EXPECT_TRUE(r.ReserveID(504));
         EXPECT_TRUE(r.ReserveID(59));  // below: the next free id stays 505
         EXPECT_FALSE(r.ReserveID(59));
         EXPECT_EQ(505u, r.ReserveNextID());
         EXPECT_FALSE(r.ReserveID(505));
     }},
    {"LargestIdLeavesTheNextFreeIdAlone",
     [](ToolRegistry& r, xgm::DebugOutputCapture&) {
         EXPECT_TRUE(r.ReserveID(UINT_MAX));
         // One past UINT_MAX would wrap to 0, so reserving the largest id must leave the counter
         // where it was, here at 1.
         EXPECT_EQ(1u, r.ReserveNextID());
         EXPECT_FALSE(r.ReserveID(UINT_MAX));
     }},
    {"RegisteredBuilderIsFoundAndKnowsItsId",
     [](ToolRegistry& r, xgm::DebugOutputCapture& debug) {
         auto pBuilder = std::make_shared<NullBuilder>();
         ASSERT_TRUE(r.ReserveID(59));
         EXPECT_TRUE(r.RegisterBuilder(59, pBuilder));
         EXPECT_EQ(pBuilder, r.FindBuilder(59));
         // Registration writes the id into the builder itself.
         EXPECT_EQ(59u, pBuilder->GetID());
         EXPECT_EQ("", debug.Text());
     }},
    {"OneBuilderUnderTwoIdsIsRefused",
     [](ToolRegistry& r, xgm::DebugOutputCapture& debug) {
         auto pBuilder = std::make_shared<NullBuilder>();
         r.ReserveID(6);
         r.ReserveID(7);
         EXPECT_TRUE(r.RegisterBuilder(6, pBuilder));
         // A builder carries a single id. It already holds 6, so 7 stays empty although it is
         // reserved.
         EXPECT_FALSE(r.RegisterBuilder(7, pBuilder));
         EXPECT_FALSE(r.FindBuilder(7));
         EXPECT_EQ(6u, pBuilder->GetID());
         // The two searches leave out the line number between them, so edits to the registry
         // source do not break the case.
         EXPECT_NE(std::string::npos, debug.Text().find("[Src/libmeshtools/Core/ToolRegistry:"));
         EXPECT_NE(std::string::npos, debug.Text().find("] - false\n"));
     }},
    {"ReservedButUnregisteredIdHasNoBuilder",
     [](ToolRegistry& r, xgm::DebugOutputCapture&) {
         r.ReserveID(12);
         EXPECT_FALSE(r.FindBuilder(12));
         EXPECT_FALSE(r.FindBuilder(13));
     }},
    {"UnreservedIdOrNullBuilderIsRefused",
     [](ToolRegistry& r, xgm::DebugOutputCapture& debug) {
         auto pBuilder = std::make_shared<NullBuilder>();
         EXPECT_FALSE(r.RegisterBuilder(40, pBuilder));
         // A refused registration must leave the id at 0; that is what lets the same builder
         // register under 40 further down.
         EXPECT_EQ(0u, pBuilder->GetID());
         EXPECT_FALSE(r.FindBuilder(40));
         r.ReserveID(40);
         EXPECT_FALSE(r.RegisterBuilder(40, nullptr));
         EXPECT_FALSE(r.FindBuilder(40));
         EXPECT_TRUE(r.RegisterBuilder(40, pBuilder));  // still fresh
         EXPECT_NE(std::string::npos, debug.Text().find("tool type id not reserved"));
     }},
    {"SecondBuilderUnderAnIdReplacesAndReleasesTheFirst",
     [](ToolRegistry& r, xgm::DebugOutputCapture&) {
         auto pFirst = std::make_shared<NullBuilder>();
         std::weak_ptr<ToolBuilder> pWeakFirst = pFirst;
         r.ReserveID(9);
         r.RegisterBuilder(9, pFirst);
         // Drops the test's own reference, leaving the registry with the last one. Otherwise the
         // weak pointer could not expire on replacement.
         pFirst.reset();
         auto pSecond = std::make_shared<NullBuilder>();
         EXPECT_TRUE(r.RegisterBuilder(9, pSecond));
         EXPECT_EQ(pSecond, r.FindBuilder(9));
         EXPECT_TRUE(pWeakFirst.expired());
     }},
};

TEST_P(ToolRegistryTest, Case)
{
    // Declared before the registry, so it is in place while the registry is built and outlives it.
    xgm::DebugOutputCapture debug;
    ToolRegistry registry;
    GetParam().run(registry, debug);
}

INSTANTIATE_TEST_SUITE_P(ToolRegistry, ToolRegistryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RegistryCase>& info) { return info.param.pName; });

}  // namespace
}  // namespace test
}  // namespace fc
