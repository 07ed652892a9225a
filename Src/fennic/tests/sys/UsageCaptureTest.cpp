// The usage-capture wrapper against a recording client: tool sessions,
// documents, settings and the product's registration.

#include <gtest/gtest.h>

#include <QColor>

#include <memory>
#include <string>
#include <vector>

#include "FennicTestUtil.h"
#include "sys/Config.h"
#include "sys/UsageCaptureManager.h"

namespace fc {

// The recording client's waypoint: what made it and its attributes.
struct UsageWaypoint
{
    // Set by Make to "tool", "opened", "saved", "setting" or "product", which lets ToolWaypoints
    // pick out its own kind.
    std::string sKind;
    // Holds the texts in argument order, so index 0 is the tool, file, setting or product name.
    std::vector<std::wstring> vTexts;
    // For a setting this is the new value; for a product it stays empty.
    SettingValue extra;
    // Filled only for settings; other kinds leave it empty.
    SettingValue previous;
    // Turns true only through ToolFinished, which is how a test tells an ended tool session from a
    // one-shot tool.
    bool bFinished = false;
};

}  // namespace fc

namespace {

using fc::SettingValue;
using fc::UsageWaypoint;

// Waypoints are created on the heap by Make and handed out as raw pointers. They count as recorded
// only once WaypointReached takes them back, so vReached shows the order of reaching, not of
// creation. vCalls logs the calls that carry no waypoint.
class RecordingClient : public fc::IUsageCaptureClient
{
public:
    void Initialize() override { vCalls.push_back("initialize"); }
    void Cleanup() override { vCalls.push_back("cleanup"); }
    void ShowUtility() override { vCalls.push_back("showUtility"); }
    void WaypointReached(UsageWaypoint* pWaypoint) override
    {
        // The copy has to come before the delete, because the vector keeps values and the caller's
        // pointer is dead afterwards. A waypoint may therefore be passed in only once; null is
        // ignored.
        if (pWaypoint != nullptr) {
            vReached.push_back(*pWaypoint);
            delete pWaypoint;
        }
    }
    UsageWaypoint* ToolStarted(const std::wstring& sTool, const SettingValue& extra) override
    {
        return Make("tool", {sTool}, extra);
    }
    UsageWaypoint* ToolFinished(UsageWaypoint* pWaypoint) override
    {
        // Only marks the waypoint and gives the same pointer back. Nothing is recorded until the
        // caller passes it on to WaypointReached.
        if (pWaypoint != nullptr) {
            pWaypoint->bFinished = true;
        }
        return pWaypoint;
    }
    UsageWaypoint* DocumentOpened(const std::wstring& sFile, const std::wstring& sFolder,
                                  const SettingValue& extra) override
    {
        return Make("opened", {sFile, sFolder}, extra);
    }
    UsageWaypoint* DocumentSaved(const std::wstring& sFile, const std::wstring& sFolder,
                                 const SettingValue& extra) override
    {
        return Make("saved", {sFile, sFolder}, extra);
    }
    UsageWaypoint* ProductSettingChanged(const std::wstring& sName, const SettingValue& value,
                                         const SettingValue& previous) override
    {
        // The new value travels as the extra, so only the previous value has to be added here.
        UsageWaypoint* pWaypoint = Make("setting", {sName}, value);
        pWaypoint->previous = previous;
        return pWaypoint;
    }
    UsageWaypoint* RegisterProduct(const std::wstring& sProduct, const std::wstring& sVersion,
                                   const std::wstring& sBuild, const std::wstring& sUrl) override
    {
        return Make("product", {sProduct, sVersion, sBuild, sUrl}, SettingValue());
    }
    UsageWaypoint* ProductLanguage(UsageWaypoint* pWaypoint, const std::wstring& sLanguage) override
    {
        // Extends the waypoint from RegisterProduct instead of making a second one, so a product
        // ends up with five texts, the language last. The pointer must not be null.
        pWaypoint->vTexts.push_back(sLanguage);
        return pWaypoint;
    }

    // The caller owns the result and must return it through WaypointReached, the only place that
    // deletes it.
    UsageWaypoint* Make(const char* pKind, std::vector<std::wstring> vTexts, const SettingValue& extra)
    {
        auto* pWaypoint = new UsageWaypoint;
        pWaypoint->sKind = pKind;
        pWaypoint->vTexts = std::move(vTexts);
        pWaypoint->extra = extra;
        return pWaypoint;
    }

    std::vector<std::string> vCalls;
    std::vector<UsageWaypoint> vReached;
};

// The client is declared before the manager, so it is destroyed after it, and the pointer given to
// SetClient stays valid for the manager's whole life.
class UsageCaptureTest : public ::testing::Test
{
protected:
    // Only connects the client. A test that needs the started state calls Start itself.
    void SetUp() override { m_Manager.SetClient(&m_Client); }
    // Also runs after tests that have already stopped the manager or never started it, so Stop has
    // to accept both.
    void TearDown() override { m_Manager.Stop(); }

    // Tool name and whether the waypoint was finished, in reaching order.
    std::vector<std::pair<std::wstring, bool>> ToolWaypoints() const
    {
        std::vector<std::pair<std::wstring, bool>> vTools;
        for (const UsageWaypoint& waypoint : m_Client.vReached) {
            if (waypoint.sKind == "tool") {
                vTools.emplace_back(waypoint.vTexts.at(0), waypoint.bFinished);
            }
        }
        return vTools;
    }

    RecordingClient m_Client;
    UsageCaptureManager m_Manager;
};

TEST_F(UsageCaptureTest, ToolSessionsFollowTheActiveInteractiveToolType)
{
    // The last field separates the interactive tools, which open a session, from the one-shot
    // tool, which is reported at once and unfinished.
    const fc::ActiveToolInfo sculpt{L"SculptTool", 12, true};
    const fc::ActiveToolInfo select{L"SelectTool", 14, true};
    const fc::ActiveToolInfo flip{L"FlipNormalsTool", 40, false};
    struct Step
    {
        const fc::ActiveToolInfo* pActive;
    };
    // Sculpt, end, sculpt again (the same type: still the first session),
    // a one-shot tool in between (sent at once, session stays open), then
    // another interactive tool ends the sculpt session.
    const Step steps[] = {{&sculpt}, {nullptr}, {&sculpt}, {&flip}, {&select}, {nullptr}};
    // Taking the count after each step shows when a waypoint is reached, not just that it is.
    // Sculpt opens with 0, its end gives 1, the repeated sculpt leaves 1, flip gives 2, select
    // leaves 2 and the final end gives 3.
    std::vector<size_t> vReachedAfter;
    for (const Step& step : steps) {
        m_Manager.OnToolActivationChanged(step.pActive);
        vReachedAfter.push_back(m_Client.vReached.size());
    }
    EXPECT_EQ(vReachedAfter, (std::vector<size_t>{0, 1, 1, 2, 2, 3}));
    // SculptTool is listed once although it was activated twice, and only the one-shot tool lacks
    // the finished mark.
    const std::vector<std::pair<std::wstring, bool>> vExpected = {
        {L"SculptTool", true}, {L"FlipNormalsTool", false}, {L"SelectTool", true}};
    EXPECT_EQ(ToolWaypoints(), vExpected);
    for (const UsageWaypoint& waypoint : m_Client.vReached) {
        // The extra is the same for the three tools, although their second fields are 12, 14 and
        // 40.
        EXPECT_EQ(waypoint.extra, SettingValue(8));
    }
}

TEST_F(UsageCaptureTest, StartRegistersTheProductOnceAndShowsTheRecorderEachTime)
{
    m_Manager.Start();
    m_Manager.Start();
    // The second Start adds only another "showUtility"; initialising and registering are not
    // repeated.
    EXPECT_EQ(m_Client.vCalls, (std::vector<std::string>{"initialize", "showUtility", "showUtility"}));
    ASSERT_EQ(m_Client.vReached.size(), 1u);
    const UsageWaypoint& product = m_Client.vReached[0];
    EXPECT_EQ(product.sKind, "product");
    // The first four texts come from RegisterProduct and "en-US" from ProductLanguage. Since
    // WaypointReached records a copy, the language must have been added before the waypoint was
    // reached.
    EXPECT_EQ(product.vTexts, (std::vector<std::wstring>{L"Fennic", L"0", L"11", L"www.fennic.example", L"en-US"}));
    m_Manager.Stop();
    EXPECT_EQ(m_Client.vCalls.back(), "cleanup");
}

TEST_F(UsageCaptureTest, SettingsReportTheirSetterLabelsOnceStarted)
{
    // Comes before the Config is built, so that values left by earlier tests do not affect it.
    fc::test::UseFreshSettingsFile();
    Config config;
    config.SetDrawGrid(true);
    // The setter above ran before Start, so it must not have reported anything.
    EXPECT_TRUE(m_Client.vReached.empty());
    m_Manager.Start();
    // Start reaches the product waypoint itself. Dropping it makes index 0 and 1 the two settings
    // changed below.
    m_Client.vReached.clear();
    config.SetBackgroundColor(QColor(10, 20, 30));
    config.SetAlwaysImportTextures(false);
    ASSERT_EQ(m_Client.vReached.size(), 2u);
    // Labels are compared as exact text, so this spelling is part of what is checked.
    EXPECT_EQ(m_Client.vReached[0].vTexts.at(0), L"SetBackgrountColor");
    EXPECT_EQ(m_Client.vReached[1].vTexts.at(0), L"SetAlwaysImportTextures");
    EXPECT_EQ(m_Client.vReached[1].extra, SettingValue(false));
    // This setter reports the new value alone, without the one it replaces.
    EXPECT_TRUE(m_Client.vReached[1].previous.IsEmpty());
    m_Manager.Stop();
    // The grid was switched on above, so this is a real change of value, and the count of 2 shows
    // that Stop ended the reporting.
    config.SetDrawGrid(false);
    EXPECT_EQ(m_Client.vReached.size(), 2u);
}

TEST_F(UsageCaptureTest, DocumentsAndActionsCarryNamesAndFolders)
{
    // The path returned here is expected as the extra of the saved document only; the opened one
    // carries none.
    m_Manager.SetThumbnailProvider([] { return QStringLiteral("/tmp/thumbnail.png"); });
    m_Manager.DocumentOpened(QStringLiteral("/models/cup.stl"));
    m_Manager.DocumentSaved(QStringLiteral("/models/cup.fnx"));
    ASSERT_EQ(m_Client.vReached.size(), 2u);
    // The path is split at its last slash: "/models/cup.stl" gives the file "cup.stl" and the
    // folder "/models" without a trailing slash. Both document calls are recorded here without a
    // Start.
    EXPECT_EQ(m_Client.vReached[0].vTexts, (std::vector<std::wstring>{L"cup.stl", L"/models"}));
    EXPECT_TRUE(m_Client.vReached[0].extra.IsEmpty());
    EXPECT_EQ(m_Client.vReached[1].vTexts, (std::vector<std::wstring>{L"cup.fnx", L"/models"}));
    EXPECT_EQ(m_Client.vReached[1].extra, SettingValue(std::wstring(L"/tmp/thumbnail.png")));
    m_Client.vReached.clear();
    fc::ReportToolStarted("SetCurrentShaderTo://XRAY");
    m_Manager.Start();
    // Clears the product waypoint and whatever was recorded earlier, so the three waypoints
    // expected below come from the three calls that follow.
    m_Client.vReached.clear();
    fc::ReportToolStarted("SetCurrentShaderTo://XRAY");
    // The flag picks the name: true gives "SelectProjectionTarget", false gives
    // "UnselectProjectionTarget". Each call is reached at once as a waypoint of its own.
    m_Manager.OnProjectionTargetChanged(true);
    m_Manager.OnProjectionTargetChanged(false);
    ASSERT_EQ(m_Client.vReached.size(), 3u);
    EXPECT_EQ(m_Client.vReached[0].vTexts.at(0), L"SetCurrentShaderTo://XRAY");
    EXPECT_TRUE(m_Client.vReached[0].extra.IsEmpty());
    EXPECT_EQ(m_Client.vReached[1].vTexts.at(0), L"SelectProjectionTarget");
    EXPECT_EQ(m_Client.vReached[2].vTexts.at(0), L"UnselectProjectionTarget");
}

}  // namespace
