// The tool parameter set: lookups and conversions by name, edits that become
// one values-changed node, undo and redo through the setters, the parameter
// listing and the groups. One table of cases over a tool with one parameter
// of each kind.

#include "Core/ToolParameterSet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ToolTestUtil.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Drives a tool's parameter set through a table of named lambdas, with one parameterized test body
// that passes the fixture to the lambda. googletest builds a new fixture for each case, so a case
// starts from the tool's default settings and with empty logs. The fixture's constructor
// subscribes to the set's signals before the case runs; from then on changed names land in one log
// and history nodes in another, while the tool itself logs its setter calls. A case then edits
// through the set or writes the settings struct directly, and compares settings, logs and captured
// debug text. The small helpers at the top do exact comparisons and count reported asserts.
bool SameFrame(const xgm::Frame3f& a, const xgm::Frame3f& b)
{
    // Exact float equality, with no tolerance: undo and redo are expected to bring back the very
    // same values, not close ones. The axes are compared besides the rotation, so a frame whose
    // parts got out of step would also fail.
    return a.GetOrigin() == b.GetOrigin() && a.GetScale() == b.GetScale() && a.GetRotation() == b.GetRotation() &&
           a.GetAxisX() == b.GetAxisX() && a.GetAxisY() == b.GetAxisY() && a.GetZAxis() == b.GetZAxis();
}

bool SameSettings(const ToolSettings& a, const ToolSettings& b)
{
    // A field added to the settings must be added here too, or the undo cases would not notice
    // when it fails to come back.
    return a.fRadius == b.fRadius && a.nCount == b.nCount && a.bEnabled == b.bEnabled && a.vAxis == b.vAxis &&
           a.mShape == b.mShape && SameFrame(a.frame, b.frame);
}

std::vector<std::string> Names(const std::vector<ToolParameterValue>& vValues)
{
    std::vector<std::string> v;
    for (const ToolParameterValue& value : vValues) {
        v.push_back(value.sName);
    }
    return v;
}

// The order matters. A name's index is its expected type code (radius 0 up to frame 5), its
// position in a node's value lists, and its place in the order of setter calls and signals during
// undo.
const std::vector<std::string> kAllNames = {"radius", "count", "enabled", "axis", "shape", "frame"};

int CountAsserts(const std::string& sText)
{
    int n = 0;
    // The search resumes one character after the start of the last match, so the loop moves on and
    // ends at npos.
    for (size_t k = sText.find("lgASSERT FAILED"); k != std::string::npos; k = sText.find("lgASSERT FAILED", k + 1)) {
        ++n;
    }
    return n;
}

// The fixture and the case type refer to each other. The forward declaration is enough for the
// fixture's base class, while the case lambdas need the complete fixture and so come after it.
struct ParameterSetCase;

class ParameterSetTest : public ::testing::TestWithParam<ParameterSetCase>
{
public:
    ParameterSetTest()
    {
        set.m_ValueChangedSignal.Connect([this](const std::string& s) { vChanged.push_back(s); });
        set.m_HistoryNodeSignal.Connect([this](std::shared_ptr<ToolHistoryNode> pNode) {
            // A node of another type becomes a null pointer but is still stored, so it counts in
            // vNodes and then fails the caller's ASSERT_TRUE.
            vNodes.push_back(std::dynamic_pointer_cast<ToolParameterSet_ValuesChangedHistoryNode>(pNode));
        });
    }

    // A live reference into the tool. Writing through it bypasses the set's setters, so neither
    // the setter log nor vChanged sees the write.
    ToolSettings& s() { return pTool->m_Settings; }
    /// The one node emitted so far.
    std::shared_ptr<ToolParameterSet_ValuesChangedHistoryNode> OnlyNode()
    {
        // EXPECT does not stop the case, so an empty log has to yield null here. Callers check the
        // pointer with ASSERT_TRUE before they use it.
        EXPECT_EQ(1u, vNodes.size());
        return vNodes.empty() ? nullptr : vNodes.back();
    }
    // Leaves vNodes alone on purpose, so that a later count can still show whether applying a node
    // emitted another one.
    void ClearLogs()
    {
        vChanged.clear();
        pTool->m_vSetterCalls.clear();
    }

    // Declared first, so the capture exists before the tool is built and outlives it.
    xgm::DebugOutputCapture debug;
    std::shared_ptr<ParameterTool> pTool = std::make_shared<ParameterTool>();
    // Bound from pTool, so it must stay declared after it; members are initialized in declaration
    // order.
    ToolParameterSet& set = *pTool->GetParameterSet();
    std::vector<std::string> vChanged;
    std::vector<std::shared_ptr<ToolParameterSet_ValuesChangedHistoryNode>> vNodes;
};

struct ParameterSetCase
{
    // Becomes part of the googletest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* pName;
    std::function<void(ParameterSetTest&)> run;
};

// googletest picks this up by argument-dependent lookup and shows the case name in messages
// instead of the raw bytes of the struct.
void PrintTo(const ParameterSetCase& c, std::ostream* os) { *os << c.pName; }

const ParameterSetCase kCases[] = {
    // ---- conversions by name ----
    {"FloatOnIntTruncatesTowardZero",
     [](ParameterSetTest& t) {
         EXPECT_TRUE(t.set.SetFloatValue("count", 2.9f));
         EXPECT_EQ(2, t.s().nCount);
         // The negative value tells truncation from rounding down: -2.9 must give -2, where a
         // floor would give -3.
         EXPECT_TRUE(t.set.SetFloatValue("count", -2.9f));
         EXPECT_EQ(-2, t.s().nCount);
         EXPECT_EQ((std::vector<std::string>{"count", "count"}), t.vChanged);
     }},
    {"FloatBeyondIntRangeSaturatesAndNaNGivesZero",
     [](ParameterSetTest& t) {
         // 3e9 is above INT_MAX (2147483647). A plain cast of such a float is undefined behavior
         // in C++, so the clamped result has to come from an explicit range check.
         EXPECT_TRUE(t.set.SetFloatValue("count", 3e9f));
         EXPECT_EQ(INT_MAX, t.s().nCount);
         EXPECT_TRUE(t.set.SetFloatValue("count", -3e9f));
         EXPECT_EQ(INT_MIN, t.s().nCount);
         EXPECT_TRUE(t.set.SetFloatValue("count", std::numeric_limits<float>::quiet_NaN()));
         EXPECT_EQ(0, t.s().nCount);
         t.s().fRadius = -1e20f;
         // Starts at a value that is not the expected one, so a getter that returns true without
         // writing would be caught. This covers the reading direction of the same clamp.
         int n = 7;
         EXPECT_TRUE(t.set.GetIntValue("radius", n));
         EXPECT_EQ(INT_MIN, n);
     }},
    {"IntOnBooleanMeansNonZero",
     [](ParameterSetTest& t) {
         EXPECT_TRUE(t.set.SetIntValue("enabled", 0));
         EXPECT_FALSE(t.s().bEnabled);
         EXPECT_TRUE(t.set.SetIntValue("enabled", -5));
         EXPECT_TRUE(t.s().bEnabled);
     }},
    {"IntOnFloatConverts",
     [](ParameterSetTest& t) {
         EXPECT_TRUE(t.set.SetIntValue("radius", 3));
         EXPECT_EQ(3.0f, t.s().fRadius);
         EXPECT_EQ(std::vector<std::string>{"radius"}, t.vChanged);
     }},
    {"GettersConvertBetweenFloatAndInt",
     [](ParameterSetTest& t) {
         t.s().fRadius = -2.9f;
         t.s().nCount = 9;
         int n = 0;
         float f = 0.0f;
         EXPECT_TRUE(t.set.GetIntValue("radius", n));
         EXPECT_EQ(-2, n);
         EXPECT_TRUE(t.set.GetFloatValue("count", f));
         EXPECT_EQ(9.0f, f);
     }},
    {"ListsOutsideTheSearchOrderAreNotReached",
     [](ParameterSetTest& t) {
         // Snapshot for the check below that the refused calls changed nothing; the two empty logs
         // show that no setter ran and no signal went out.
         const ToolSettings before = t.s();
         bool b = false;
         float f = 0.0f;
         EXPECT_FALSE(t.set.SetFloatValue("enabled", 1.0f));  // float setters do not search booleans
         EXPECT_FALSE(t.set.SetBooleanValue("count", false));
         EXPECT_FALSE(t.set.GetBooleanValue("count", b));
         EXPECT_FALSE(t.set.SetIntValue("axis", 1));
         EXPECT_FALSE(t.set.GetFloatValue("missing", f));
         EXPECT_FALSE(t.set.SetFrame3fValue("shape", xgm::Frame3f()));
         EXPECT_TRUE(SameSettings(before, t.s()));
         EXPECT_TRUE(t.vChanged.empty());
         EXPECT_TRUE(t.pTool->m_vSetterCalls.empty());
         EXPECT_EQ(0.0f, f);
     }},
    {"TypeCodesOfEveryKindAndOfAMissingName",
     [](ParameterSetTest& t) {
         for (int k = 0; k < 6; ++k) {
             EXPECT_EQ(k, t.set.FindParameterType(kAllNames[k])) << kAllNames[k];
         }
         // A missing name gives 6, one past the last real code, and not a negative number.
         EXPECT_EQ(6, t.set.FindParameterType("missing"));
     }},
    {"WholeValuesReadAndWriteByName",
     [](ParameterSetTest& t) {
         const Wm4::Vector3f vAxis(1.0f, 0.0f, 0.0f);
         // Nine different entries, so a transposed or partly copied matrix cannot compare equal.
         const Wm4::Matrix3f mShape(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f);
         // A quarter turn about z: the three directions are perpendicular unit vectors and the
         // first crossed with the second gives the third.
         const xgm::Frame3f frame(Wm4::Vector3f(4.0f, 5.0f, 6.0f), Wm4::Vector3f(0.0f, 1.0f, 0.0f),
                                  Wm4::Vector3f(-1.0f, 0.0f, 0.0f), Wm4::Vector3f(0.0f, 0.0f, 1.0f));
         EXPECT_TRUE(t.set.SetVector3fValue("axis", vAxis));
         EXPECT_TRUE(t.set.SetMatrix3fValue("shape", mShape));
         EXPECT_TRUE(t.set.SetFrame3fValue("frame", frame));
         Wm4::Vector3f v;
         Wm4::Matrix3f m;
         xgm::Frame3f fr;
         EXPECT_TRUE(t.set.GetVector3fValue("axis", v));
         EXPECT_TRUE(t.set.GetMatrix3fValue("shape", m));
         EXPECT_TRUE(t.set.GetFrame3fValue("frame", fr));
         EXPECT_EQ(vAxis, v);
         EXPECT_EQ(mShape, m);
         EXPECT_TRUE(SameFrame(frame, fr));
         EXPECT_EQ((std::vector<std::string>{"axis", "shape", "frame"}), t.vChanged);
     }},

    // ---- edits ----
    {"EndWithoutBeginMakesNothing",
     [](ParameterSetTest& t) {
         EXPECT_FALSE(t.set.EndValuesChange());
         EXPECT_TRUE(t.vNodes.empty());
     }},
    {"FirstBeginWins",
     [](ParameterSetTest& t) {
         t.set.BeginValuesChange();
         t.s().fRadius = 2.0f;
         // This second begin must not take a new snapshot. The old radius stays the default 1.5
         // and not 2.0, so nested begins collapse into one edit from the outermost start to the
         // end.
         t.set.BeginValuesChange();
         t.s().fRadius = 3.0f;
         EXPECT_TRUE(t.set.EndValuesChange());
         auto pNode = t.OnlyNode();
         ASSERT_TRUE(pNode);
         EXPECT_EQ(1.5f, pNode->GetOldValues()[0].fValue);
         EXPECT_EQ(3.0f, pNode->GetNewValues()[0].fValue);
         EXPECT_FALSE(t.set.EndValuesChange());  // closed
     }},
    {"PairWithoutChangeStillMakesOneNode",
     [](ParameterSetTest& t) {
         t.set.BeginValuesChange();
         // The set does not compare old with new values; a begin and end pair yields a node
         // holding the complete lists even when they are equal.
         EXPECT_TRUE(t.set.EndValuesChange());
         auto pNode = t.OnlyNode();
         ASSERT_TRUE(pNode);
         EXPECT_EQ(kAllNames, Names(pNode->GetOldValues()));
         EXPECT_EQ(kAllNames, Names(pNode->GetNewValues()));
         EXPECT_EQ(ApplicationState, pNode->GetType());
         EXPECT_EQ("[ToolParameterSet_ValuesChangedHistoryNode]", pNode->Describe());
         EXPECT_EQ(0u, pNode->GetSizeBytes());
     }},
    {"EmptySetMakesNoNode",
     [](ParameterSetTest&) {
         // A separate set with its own listener, because the fixture listens only to the tool's
         // set. With no parameters there is nothing to record, so the end returns false as it does
         // without a begin.
         ToolParameterSet empty;
         int nNodes = 0;
         empty.m_HistoryNodeSignal.Connect([&nNodes](std::shared_ptr<ToolHistoryNode>) { ++nNodes; });
         empty.BeginValuesChange();
         EXPECT_FALSE(empty.EndValuesChange());
         EXPECT_EQ(0, nNodes);
     }},
    {"ParameterAddedDuringAnEditIsLeftOut",
     [](ParameterSetTest& t) {
         float fLate = 0.0f;
         t.set.BeginValuesChange();
         // Registered after the old values were taken, so it has no old record to pair with. The
         // new list must therefore keep to the six names known at the begin. The accessors refer
         // to a local and must not be called after this case returns.
         t.set.AddFloatParameter(ToolFloatParameter(
             "late", [&fLate] { return fLate; }, [&fLate](float f) { fLate = f; }));
         EXPECT_TRUE(t.set.EndValuesChange());
         auto pNode = t.OnlyNode();
         ASSERT_TRUE(pNode);
         EXPECT_EQ(kAllNames, Names(pNode->GetNewValues()));
     }},
    {"UndoAndRedoGoThroughTheSettersOneSignalPerRecord",
     [](ParameterSetTest& t) {
         const ToolSettings before = t.s();
         t.set.BeginValuesChange();
         t.set.SetFloatValue("radius", 0.25f);
         t.set.SetIntValue("count", 11);
         t.set.SetBooleanValue("enabled", false);
         t.set.EndValuesChange();
         const ToolSettings after = t.s();
         auto pNode = t.OnlyNode();
         ASSERT_TRUE(pNode);

         t.ClearLogs();
         // False applies the old values. Three parameters were edited, yet six setters and six
         // signals are expected, because a node replays its full list and not just the
         // differences.
         pNode->Apply(t.pTool, false);
         EXPECT_TRUE(SameSettings(before, t.s()));
         EXPECT_EQ(kAllNames, t.pTool->m_vSetterCalls);
         EXPECT_EQ(kAllNames, t.vChanged);

         t.ClearLogs();
         pNode->Apply(t.pTool, true);
         EXPECT_TRUE(SameSettings(after, t.s()));
         EXPECT_EQ(kAllNames, t.vChanged);
         EXPECT_EQ(1u, t.vNodes.size());  // applying records nothing
     }},
    {"FrameRecordsCarryTheirTypeAndUndoRestoresTheFrame",
     [](ParameterSetTest& t) {
         const xgm::Frame3f before = t.s().frame;
         t.set.BeginValuesChange();
         xgm::Frame3f moved = before;
         moved.SetOrigin(Wm4::Vector3f(-7.0f, 0.5f, 2.0f));
         // Turns the frame as well as moving it, so the undo has to restore both the origin and
         // the axes.
         moved.SetFromNormal(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
         t.set.SetFrame3fValue("frame", moved);
         t.set.EndValuesChange();
         auto pNode = t.OnlyNode();
         ASSERT_TRUE(pNode);
         EXPECT_EQ(5, pNode->GetOldValues()[5].eType);
         EXPECT_EQ(5, pNode->GetNewValues()[5].eType);
         EXPECT_TRUE(pNode->Undo(t.pTool));
         EXPECT_TRUE(SameFrame(before, t.s().frame));
         EXPECT_TRUE(pNode->Redo(t.pTool));
         EXPECT_TRUE(SameFrame(moved, t.s().frame));
     }},
    {"SetValuesSkipsUnknownKindsAndNamesThatAreGone",
     [](ParameterSetTest& t) {
         std::vector<ToolParameterValue> v(3);
         v[0].sName = "count";
         // No parameter kind has code 9. The name does exist, so the count staying at its default
         // 4 shows that the record is skipped because of its kind.
         v[0].eType = 9;
         v[1].sName = "gone";
         v[1].eType = FloatToolParameter;
         v[2].sName = "radius";
         v[2].eType = FloatToolParameter;
         v[2].fValue = 8.0f;
         // Skipped records do not make the call fail, and the valid record after them is still
         // applied. Two records are skipped but one assert is expected in total.
         EXPECT_TRUE(t.set.SetValues(v));
         EXPECT_EQ(4, t.s().nCount);
         EXPECT_EQ(8.0f, t.s().fRadius);
         EXPECT_EQ(std::vector<std::string>{"radius"}, t.vChanged);
         EXPECT_EQ(1, CountAsserts(t.debug.Text()));
         EXPECT_NE(std::string::npos, t.debug.Text().find("Src/libmeshtools/Core/ToolParameterSet:"));
     }},
    {"ANameSharedByTwoKindsIsReportedWhenTheEditEnds",
     [](ParameterSetTest& t) {
         int nShared = 0;
         // Now a float and an integer parameter are both called radius. Records are matched by
         // name, so the integer parameter can meet the float's record, and the type check named in
         // the expected text fires. The end still returns true.
         t.set.AddIntParameter(ToolIntParameter(
             "radius", [&nShared] { return nShared; }, [&nShared](int n) { nShared = n; }));
         t.set.BeginValuesChange();
         EXPECT_TRUE(t.set.EndValuesChange());
         EXPECT_NE(std::string::npos, t.debug.Text().find("pv->eType == m_vIntParams[k].Type()"));
     }},
    {"ListingTextIsExact",
     [](ParameterSetTest& t) {
         // Text already in the string must survive, since the listing appends. The space before
         // each newline is part of the expected output.
         std::string sOut = "before\n";
         t.set.ListParameters(sOut);
         EXPECT_EQ("before\n"
                   "\"radius\" : float \n"
                   "\"count\" : integer \n"
                   "\"enabled\" : boolean \n"
                   "\"axis\" : vector3f \n"
                   "\"shape\" : matrix3f \n"
                   "\"frame\" : frame3f \n",
                   sOut);
     }},

    // ---- groups ----
    {"GroupWithoutHandlersWritesItsTexts",
     [](ParameterSetTest& t) {
         t.set.AddGroup("IThing");
         t.set.NotifyPotentialStateCheckpoint("IThing");
         t.set.ResetToDefaults("IThing");
         // An exact comparison, so it also shows that adding a group writes nothing and that
         // absent handlers give plain messages, not asserts.
         EXPECT_EQ("[ToolParameterSet] NO NotifyPotentialStateCheckpoint CALLBACK REGISTERED!\n"
                   "[ToolParameterSet] NO ResetToDefaults CALLBACK REGISTERED!\n",
                   t.debug.Text());
     }},
    {"GroupHandlersAreCalledByName",
     [](ParameterSetTest& t) {
         std::vector<std::string> vCalls;
         std::vector<std::string> vGroupChanged;
         t.set.m_GroupChangedSignal.Connect([&](const std::string& s) { vGroupChanged.push_back(s); });
         t.set.AddGroup("IThing");
         t.set.SetGroupHandlers(
             "IThing", [&] { vCalls.push_back("checkpoint"); }, [&] { vCalls.push_back("reset"); });
         t.set.NotifyPotentialStateCheckpoint("IThing");
         t.set.ResetToDefaults("IThing");
         t.set.NotifyGroupChanged("IThing");
         EXPECT_EQ((std::vector<std::string>{"checkpoint", "reset"}), vCalls);
         EXPECT_EQ(std::vector<std::string>{"IThing"}, vGroupChanged);
         EXPECT_EQ("", t.debug.Text());
     }},
    {"MissingGroupsAreReported",
     [](ParameterSetTest& t) {
         int nCalls = 0;
         std::vector<std::string> vGroupChanged;
         t.set.m_GroupChangedSignal.Connect([&](const std::string& s) { vGroupChanged.push_back(s); });
         t.set.AddGroup("IThing");
         t.set.SetGroupHandlers(
             "IThing", [&] { ++nCalls; }, [&] { ++nCalls; });
         // IOther was never added. This call must not create it: the two notifications that follow
         // find no handlers to run, and the four calls on IOther give four asserts.
         t.set.SetGroupHandlers("IOther", [&] { ++nCalls; }, [&] { ++nCalls; });
         t.set.NotifyPotentialStateCheckpoint("IOther");
         t.set.ResetToDefaults("IOther");
         t.set.NotifyGroupChanged("IOther");  // reported, then emitted all the same
         EXPECT_EQ(0, nCalls);
         EXPECT_EQ(std::vector<std::string>{"IOther"}, vGroupChanged);
         EXPECT_EQ(4, CountAsserts(t.debug.Text()));
         EXPECT_NE(std::string::npos, t.debug.Text().find("found != m_vGroups.end()"));
     }},
    {"AddingAGroupTwiceIsReportedAndClearsItsHandlers",
     [](ParameterSetTest& t) {
         int nCalls = 0;
         t.set.AddGroup("IThing");
         t.set.SetGroupHandlers(
             "IThing", [&] { ++nCalls; }, [&] { ++nCalls; });
         // The second add is reported but still takes effect: the entry is replaced by one without
         // handlers, so the counter stays at 0 below.
         t.set.AddGroup("IThing");
         EXPECT_NE(std::string::npos, t.debug.Text().find("m_vGroups.find(groupName) == m_vGroups.end()"));
         // Drops the assert text, so that the comparison at the end can be exact.
         t.debug.Clear();
         t.set.NotifyPotentialStateCheckpoint("IThing");
         EXPECT_EQ(0, nCalls);
         EXPECT_EQ("[ToolParameterSet] NO NotifyPotentialStateCheckpoint CALLBACK REGISTERED!\n", t.debug.Text());
     }},
};

// An ASSERT inside a case leaves only its lambda, which ends the test as well because nothing
// follows the call.
TEST_P(ParameterSetTest, Case) { GetParam().run(*this); }

INSTANTIATE_TEST_SUITE_P(ToolParameterSet, ParameterSetTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParameterSetCase>& info) { return info.param.pName; });

}  // namespace
}  // namespace test
}  // namespace fc
