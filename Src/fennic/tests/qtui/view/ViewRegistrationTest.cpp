// The 3D view fills its two scene UI contexts at construction: "Fennic" with
// tool builders, tool UIs, object renderers, tool renderers and help pages,
// then "PRX" with tool builders, tool UIs, tool renderers and object
// renderers. Fake factories in the program's factory table record each call
// with what the contexts hold at that moment.

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "FennicTestUtil.h"
#include "ViewTestFixture.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/toolui/ToolUI.h"
#include "platform/DebugOutput.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/fcSetup.h"

namespace fc {
namespace {

class FakeBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    void Build(std::shared_ptr<Tool>&, const std::shared_ptr<ToolManager>&,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
    }
};

class FakeTool : public Tool
{
public:
    explicit FakeTool(std::string sName) : m_sName(std::move(sName)) {}
    std::string GetTypeName() const override { return m_sName; }
    int GetAcceptAction() override { return 8; }
    int GetCancelAction() override { return 16; }

private:
    std::string m_sName;
};

class FakeUI : public ToolUI
{
public:
    std::shared_ptr<ToolUI> Clone() override { return std::make_shared<FakeUI>(); }
};

class FakeToolRenderer : public ToolRenderer
{
public:
    FakeToolRenderer() : ToolRenderer(nullptr) {}
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>&,
                                                const std::shared_ptr<SceneRenderer>&) override
    {
        return std::make_shared<FakeToolRenderer>();
    }
};

// The tools faked: the align tool (modelling only), the overhang tool (both
// contexts) and the print tool (print preparation only).
const unsigned int FakedTools[] = {ToolTypeId::AlignSO, ToolTypeId::Overhang, ToolTypeId::PrintPreview};

class ViewRegistrationTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        // The deform tool's English page, in a resource root of this test's own.
        m_sRoot = test::TemporaryRoot() + QStringLiteral("/view_registration");
        const QString sHelp = m_sRoot + QStringLiteral("/Src/fennic/resources/tool_help/");
        QDir().mkpath(sHelp);
        test::WriteTextFile(sHelp + QStringLiteral("DeformTool.xml"), "<ToolHelp><Title>Deform Area</Title></ToolHelp>");
        test::WriteTextFile(sHelp + QStringLiteral("DeformTool.html"), "<p>deform</p>");

        ToolFactoryTable& factories = GetStandardToolFactories();
        for (unsigned int nType : FakedTools) {
            const std::string sType = std::to_string(nType);
            factories.SetBuilderFactory(nType, [this, sType] {
                Record("builder " + sType);
                return std::make_shared<FakeBuilder>();
            });
            factories.SetUIFactory(nType, [this, sType] {
                Record("ui " + sType);
                return std::make_shared<FakeUI>();
            });
            const std::string sKey = FindToolType(nType)->pRendererKey;
            factories.SetRendererFactories(
                nType, [sKey] { return std::make_shared<FakeTool>(sKey); },
                [this, sType] {
                    Record("renderer " + sType);
                    return std::make_shared<FakeToolRenderer>();
                });
        }
        // The view is made (and fills the contexts) with the help pages' root;
        // the shader programs the first frame builds come from the source tree.
        test::ScopedEnvironment root("_HLVD_ROOT", m_sRoot.toUtf8().constData());
        test::ViewTest::SetUp();
    }

    void TearDown() override
    {
        test::ViewTest::TearDown();
        ToolFactoryTable& factories = GetStandardToolFactories();
        for (unsigned int nType : FakedTools) {
            factories.SetBuilderFactory(nType, nullptr);
            factories.SetUIFactory(nType, nullptr);
            factories.SetRendererFactories(nType, nullptr, nullptr);
        }
        QDir(m_sRoot).removeRecursively();
    }

    std::shared_ptr<SceneUIContext> PrintContext() const
    {
        return m_pContexts->GetContext(SceneUIContextCollection::PrintContextName);
    }

    // "S" once the context's object renderers are registered, "H" once its help
    // pages are; "-" for each before.
    static std::string State(const std::shared_ptr<SceneUIContext>& pContext)
    {
        if (pContext == nullptr) {
            return "??";
        }
        std::string s = pContext->GetSceneRenderer()->FindSORendererPrototype("MeshSO") != nullptr ? "S" : "-";
        s += pContext->GetHelpDatabase()->GetToolTitle(ToolTypeId::Deform) == QStringLiteral("Deform Area") ? "H" : "-";
        return s;
    }

    void Record(const std::string& sCall)
    {
        m_vLog.push_back(sCall + " Fennic:" + State(MainContext()) + " PRX:" + State(PrintContext()));
    }

    QString m_sRoot;
    std::vector<std::string> m_vLog;
};

TEST_F(ViewRegistrationTest, TheViewFillsFennicThenPrxInTheirStepOrder)
{
    const std::vector<std::string> expected = {
        // "Fennic": builders, UIs, (object renderers), tool renderers, (help pages)
        "builder 45 Fennic:-- PRX:--",
        "builder 59 Fennic:-- PRX:--",
        "ui 45 Fennic:-- PRX:--",
        "ui 59 Fennic:-- PRX:--",
        "renderer 45 Fennic:S- PRX:--",
        "renderer 59 Fennic:S- PRX:--",
        // "PRX": builders, UIs, tool renderers, (object renderers)
        "builder 504 Fennic:SH PRX:--",
        "builder 59 Fennic:SH PRX:--",
        "ui 504 Fennic:SH PRX:--",
        "ui 59 Fennic:SH PRX:--",
        "renderer 504 Fennic:SH PRX:--",
        "renderer 59 Fennic:SH PRX:--",
    };
    EXPECT_EQ(expected, m_vLog);
    EXPECT_EQ("S-", State(PrintContext()));  // the print context gets no help pages

    // Each context's pieces hold what its steps registered.
    struct Row
    {
        std::shared_ptr<SceneUIContext> pContext;
        std::vector<unsigned int> vTools;
    };
    // Besides the faked tools, "Fennic" holds the transform tool (43), which the program registers itself.
    const Row rows[] = {{MainContext(), {43, 45, 59}}, {PrintContext(), {504, 59}}};
    // Other modelling tools that are built (face selection, 2, stroke selection, 3, the surface
    // brush, 32, the volume brush, 34, the stamp tool, 35, the inspector, 36, Separate Shells, 46,
    // the tools that edit a face selection: Plane Cut, 8, Erase & Fill, 12, Reduce, 13,
    // Remesh, 14, Extrude, 15, Extract, 16, Offset, 20, Smooth, 22, Warp, 23, Face and Soft Transform, 24 and 25,
    // Attract and Align To Target, 26 and 27, Fit Primitive, 54, Set UV, 56, UV Layout, 57,
    // Smooth Boundary, 5, Tube Handle, 17, Weld Boundaries, 18;
    // Generate Complex, 71, the units tool, 501, and Create Pivot, 506; the
    // mirror, 38, the plane cut on an object, 44, Make Pattern, 48, Hollow, 49, Add Tube, 52, Grow Hair, 53, and the two drop
    // tools, 10 and 11, the stability analysis, 58, the measuring tool, 60, the strength analysis,
    // 61, the slice analysis, 62, the thickness analysis, 63, the print orientation tool, 64, the
    // print-bed layout, 65, the deviation and clearance analyses, 66 and 67, the mesh query, 68,
    // unify patches, 502, convex decomposition, 503, and Make Slices, 505)
    // register a builder and a UI of their own in the modelling context.
    const std::vector<unsigned int> vBuilt = {2,  3,  5,  8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 23, 24, 25,
                                              26, 27, 32, 34, 35, 36, 38, 44, 46, 48, 49, 52, 53, 54, 56, 57, 58, 60,
                                              61, 62, 63, 64, 65, 66, 67, 68, 71, 501, 502, 503, 505, 506};
    // No tool registers a UI without its builder any more.
    const std::vector<unsigned int> vUIOnly = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pContext->GetName());
        const std::shared_ptr<ToolManager> pManager = row.pContext->GetToolManager();
        const std::shared_ptr<ToolManagerInputHandler> pHandler = row.pContext->GetToolManagerInputHandler();
        for (unsigned int nType = 0; nType < ToolManagerInputHandler::ToolUIRegistrySize; ++nType) {
            const bool bExpected = std::find(row.vTools.begin(), row.vTools.end(), nType) != row.vTools.end() ||
                                   (row.pContext == MainContext() &&
                                    std::find(vBuilt.begin(), vBuilt.end(), nType) != vBuilt.end());
            // The main context also gets the builders of the tools already built
            // (the standard factories), which make no UI of their own.
            const bool bBuilt = row.pContext == MainContext() &&
                                GetStandardToolFactories().FindBuilderFactory(nType) != nullptr &&
                                GetStandardToolFactories().FindUIFactory(nType) == nullptr;
            EXPECT_EQ(bExpected || bBuilt, pManager->GetToolRegistry()->FindBuilder(nType) != nullptr) << nType;
            const bool bUIOnly = row.pContext == MainContext() &&
                                 std::find(vUIOnly.begin(), vUIOnly.end(), nType) != vUIOnly.end();
            EXPECT_EQ(bExpected || bUIOnly, pHandler->GetToolUIPrototype(nType) != nullptr) << nType;
        }
        for (unsigned int nType : row.vTools) {
            EXPECT_NE(row.pContext->GetSceneRenderer()->FindToolRendererPrototype(FindToolType(nType)->pRendererKey),
                      nullptr);
        }
        EXPECT_NE(row.pContext->GetSceneRenderer()->FindSORendererPrototype("PivotSO"), nullptr);
    }
    // Export SVG takes no input: a builder and a tool renderer, no UI.
    EXPECT_NE(MainContext()->GetToolManager()->GetToolRegistry()->FindBuilder(ToolTypeId::ExportSVG), nullptr);
    EXPECT_EQ(MainContext()->GetToolManagerInputHandler()->GetToolUIPrototype(ToolTypeId::ExportSVG), nullptr);
    EXPECT_NE(MainContext()->GetSceneRenderer()->FindToolRendererPrototype("ExportSVG"), nullptr);
    EXPECT_FALSE(MainContext()->GetToolManager()->CanActivateTool(ToolTypeId::PrintPreview, nullptr));
    EXPECT_TRUE(PrintContext()->GetToolManager()->CanActivateTool(ToolTypeId::PrintPreview, nullptr));
    EXPECT_NE(MainContext()->GetSceneRenderer()->FindSORendererPrototype("MeshSO"),
              PrintContext()->GetSceneRenderer()->FindSORendererPrototype("MeshSO"));
}

TEST(ToolUIRegistryTest, IdsOutsideTheRegistryAreReportedAndIgnored)
{
    ToolManagerInputHandler handler;
    auto pUI = std::make_shared<FakeUI>();
    // 998, 999: the registry's last ids, no tool's; 1000: past its end.
    handler.RegisterToolUI(999, pUI);
    EXPECT_EQ(pUI, handler.GetToolUIPrototype(999));
    EXPECT_EQ(nullptr, handler.GetToolUIPrototype(998));
    xgm::DebugOutputCapture debug;
    handler.RegisterToolUI(1000, pUI);
    EXPECT_NE(debug.Text().find("lgASSERT FAILED - [Src/fennic/libgui/toolui/ToolManagerInputHandler:"), std::string::npos)
        << debug.Text();
    EXPECT_NE(debug.Text().find("(unsigned int)eType < m_vToolUIRegistry.size()"), std::string::npos);
    EXPECT_EQ(nullptr, handler.GetToolUIPrototype(1000));
    // A later registration replaces the prototype.
    auto pSecond = std::make_shared<FakeUI>();
    handler.RegisterToolUI(999, pSecond);
    EXPECT_EQ(pSecond, handler.GetToolUIPrototype(999));
}

}  // namespace
}  // namespace fc
