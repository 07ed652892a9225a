// Start-up registration: the tool type table against the design's tables, and
// the builder, tool-UI, object-renderer and tool-renderer steps of both
// contexts with fake factories (orders, which rows are registered, ids
// reserved twice, separate prototypes per context).

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/Tool.h"
#include "Core/ShellToolBuilder.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolBuilderRules.h"
#include "Core/ToolManager.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "RecordingGLTest.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "ToolRegistrationFixture.h"
#include "libgui/renderers/DecalSORenderer.h"
#include "libgui/renderers/DefaultSORenderer.h"
#include "libgui/renderers/LiveMeshSORenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/PivotSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/StaticReferenceMeshSORenderer.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/toolui/ToolUI.h"
#include "platform/DebugOutput.h"
#include "prx/model/PRXToolBuilder.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/fcSetup.h"

namespace fc {
namespace {

namespace fx = test::fixture;
using IdList = std::vector<unsigned int>;

// Taking the array by reference lets N be deduced, so the fixture's plain id arrays become vectors
// of the right length with their order kept.
template <size_t N>
IdList Ids(const unsigned int (&ids)[N])
{
    return IdList(std::begin(ids), std::end(ids));
}

// Overload for rows that carry a class name: it drops the name and keeps the ids in row order,
// because the step test compares that order with the order of factory calls.
template <size_t N>
IdList Ids(const fx::ClassRow (&rows)[N])
{
    IdList v;
    for (const fx::ClassRow& row : rows) {
        v.push_back(row.nType);
    }
    return v;
}

// Builds a lookup from id to name for the table test. Row order is lost, and if an id came twice
// the later row's name would replace the earlier one.
template <size_t N>
std::map<unsigned int, std::string> ByType(const fx::ClassRow (&rows)[N])
{
    std::map<unsigned int, std::string> m;
    for (const fx::ClassRow& row : rows) {
        m[row.nType] = row.pName;
    }
    return m;
}

// A null pointer also gives false, so a check through this helper fails for a missing object as
// well as for one of the wrong class.
template <typename T, typename P>
bool IsA(const std::shared_ptr<P>& p)
{
    return std::dynamic_pointer_cast<T>(p) != nullptr;
}

std::string Text(const char* p) { return p != nullptr ? p : "(none)"; }

// ---- The table ---------------------------------------------------------------------------------

TEST(ToolTypeTableTest, TheTableHoldsEveryToolTypeAsDesigned)
{
    const std::set<unsigned int> prx(std::begin(fx::PrxOrder), std::end(fx::PrxOrder));
    const auto uis = ByType(fx::FennicUIs);
    const auto prxUIs = ByType(fx::PrxUIs);
    const auto keys = ByType(fx::FennicToolRenderers);
    const auto prxKeys = ByType(fx::PrxToolRenderers);
    std::map<unsigned int, std::string> pages;
    for (const fx::HelpRow& row : fx::HelpPages) {
        pages[row.nType] = row.pPage;
    }
    // Looks up without operator[], which would insert and can't be used on these const maps. An
    // absent id yields "(none)", the same text as Text(nullptr).
    auto find = [](const std::map<unsigned int, std::string>& m, unsigned int n) {
        const auto itr = m.find(n);
        return itr != m.end() ? itr->second : std::string("(none)");
    };

    size_t nCount = 0;
    GetToolTypeTable(nCount);
    // Together with the lookup of each expected id below, equal counts mean the table has no
    // additional rows.
    EXPECT_EQ(std::size(fx::ToolTypes), nCount);
    for (const fx::TypeRow& expected : fx::ToolTypes) {
        SCOPED_TRACE("tool type " + std::to_string(expected.nType));
        const ToolTypeInfo* pRow = FindToolType(expected.nType);
        // Has to be an ASSERT, since the row is dereferenced from here on. It also covers the
        // second loop of this test, which uses the same ids without checking again.
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(Text(expected.pTypeName), Text(pRow->pTypeName));
        const bool bPrx = prx.count(expected.nType) != 0;
        // Membership of the modelling context is derived rather than listed: a type with a builder
        // belongs to it, except the print preview. A type with only a name, such as 0, is
        // therefore expected in neither context.
        const bool bFennic = expected.bHasBuilder && expected.nType != ToolTypeId::PrintPreview;
        EXPECT_EQ(bFennic, (pRow->nContexts & ToolContextFennic) != 0);
        EXPECT_EQ(bPrx, (pRow->nContexts & ToolContextPRX) != 0);
        EXPECT_EQ(expected.bUsesAcceptCancel, pRow->bUsesAcceptCancel);
        // A UI class and a renderer key hold for every context the type is in.
        const std::string sUI = bFennic ? find(uis, expected.nType) : find(prxUIs, expected.nType);
        // The modelling list decides when the type is in that context, otherwise the print
        // preparation list does. A type in both, such as Overhang, is checked against the
        // modelling list here, and the block below requires the two lists to agree.
        const std::string sKey = bFennic ? find(keys, expected.nType) : find(prxKeys, expected.nType);
        EXPECT_EQ(sUI, Text(pRow->pUIClass));
        EXPECT_EQ(sKey, Text(pRow->pRendererKey));
        if (bFennic && bPrx) {
            EXPECT_EQ(find(prxUIs, expected.nType), sUI);
            EXPECT_EQ(find(prxKeys, expected.nType), sKey);
        }
        // Help pages don't depend on the context, so one map serves all types; a type without a
        // page must have a null pHelpPage.
        EXPECT_EQ(find(pages, expected.nType), Text(pRow->pHelpPage));
    }

    // As the issue states them: the builders that answer false, and the two
    // renderer keys that differ most from their type names.
    const std::set<unsigned int> noAcceptCancel = {ToolTypeId::FaceSelection,
                                                   ToolTypeId::StrokeSelection,
                                                   ToolTypeId::SurfaceBrush,
                                                   ToolTypeId::SmoothBrush,
                                                   ToolTypeId::VolumeBrush,
                                                   ToolTypeId::Stamp,
                                                   ToolTypeId::Inspector,
                                                   ToolTypeId::WeldCracks,
                                                   ToolTypeId::Stability,
                                                   ToolTypeId::Overhang,
                                                   ToolTypeId::Measuring,
                                                   ToolTypeId::Strength,
                                                   ToolTypeId::SliceAnalysis,
                                                   ToolTypeId::ThicknessAnalysis,
                                                   ToolTypeId::DeviationAnalysis,
                                                   ToolTypeId::ClearanceAnalysis,
                                                   ToolTypeId::MeshQuery,
                                                   ToolTypeId::CreateInteriorSurface,
                                                   ToolTypeId::Units,
                                                   ToolTypeId::PrintPreview,
                                                   ToolTypeId::CreatePivot};
    // Checks the flag a second time against the hand-written set, independently of the fixture's
    // own column. Types without a builder are left out, as the set speaks only of builders.
    for (const fx::TypeRow& expected : fx::ToolTypes) {
        if (expected.bHasBuilder) {
            EXPECT_EQ(noAcceptCancel.count(expected.nType) == 0, FindToolType(expected.nType)->bUsesAcceptCancel)
                << expected.nType;
        }
    }
    EXPECT_STREQ("Selection", FindToolType(ToolTypeId::FaceSelection)->pRendererKey);
    EXPECT_STREQ("DragDrop", FindToolType(ToolTypeId::DragDrop)->pRendererKey);
}

// ---- Fakes -------------------------------------------------------------------------------------

class FakeBuilder : public ToolBuilder
{
public:
    // The answer is handed in, so that a fake can repeat the flag which the tool type table holds
    // for its id.
    explicit FakeBuilder(bool bUsesAcceptCancel) : m_bUsesAcceptCancel(bUsesAcceptCancel) {}
    bool UsesAcceptCancel() override { return m_bUsesAcceptCancel; }
    // Accepts any selection, so that a refusal in the activation test can't come from the builder
    // itself.
    bool CanBuild(const ToolSelectionSummary&) override { return true; }
    // Leaves the output pointer untouched: these tests look at registration and never need a built
    // tool.
    void Build(std::shared_ptr<Tool>&, const std::shared_ptr<ToolManager>&,
               const std::vector<std::shared_ptr<SceneObject>>&) override
    {
    }

private:
    bool m_bUsesAcceptCancel;
};

// A tool that is nothing but an id and a type name. The name matters most, because tool renderers
// are filed and looked up by it.
class FakeTool : public Tool
{
public:
    FakeTool(int nType, std::string sName) : m_nType(nType), m_sName(std::move(sName)) {}
    int GetType() const override { return m_nType; }
    std::string GetTypeName() const override { return m_sName; }
    int GetAcceptAction() override { return 8; }
    int GetCancelAction() override { return 16; }

private:
    int m_nType;
    std::string m_sName;
};

// An object of a class no renderer is registered for.
class CustomClassSO : public SceneObject
{
public:
    std::string GetTypeName() const override { return "GenericCustomSO"; }
    std::shared_ptr<SceneObject> Clone() override { return std::make_shared<CustomClassSO>(); }
    Wm4::AxisAlignedBox3f GetBounds(bool) override { return Wm4::AxisAlignedBox3f(0, 1, 0, 1, 0, 1); }
    bool FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) override { return false; }
};

// Carries the id of the factory that made it, public so that a test can compare it with the id the
// UI was registered under. Clone passes the id on.
class FakeUI : public ToolUI
{
public:
    explicit FakeUI(unsigned int nType) : m_nType(nType) {}
    std::shared_ptr<ToolUI> Clone() override { return std::make_shared<FakeUI>(m_nType); }
    unsigned int m_nType;
};

// Stands for both a prototype and the renderer made from it. CreateForTool ignores its arguments
// and copies the id, so a renderer obtained through the scene renderer can be traced back to the
// prototype it came from.
class FakeToolRenderer : public ToolRenderer
{
public:
    explicit FakeToolRenderer(unsigned int nType) : ToolRenderer(nullptr), m_nType(nType) {}
    std::shared_ptr<ToolRenderer> CreateForTool(const std::shared_ptr<Tool>&,
                                                const std::shared_ptr<SceneRenderer>&) override
    {
        return std::make_shared<FakeToolRenderer>(m_nType);
    }
    unsigned int m_nType;
};

// What the factories were asked to make, in order, and what they made.
struct MadeLog
{
    // The three id lists grow by one entry per factory call, so they show the order of calls and
    // would also show an id that was asked for twice.
    IdList vBuilders;
    IdList vUIs;
    IdList vRenderers;
    // Weak, so the log doesn't keep a builder alive: lock() gives the object only while someone
    // else, here the registry, still owns it. A second call for the same id overwrites the entry.
    std::map<unsigned int, std::weak_ptr<ToolBuilder>> builders;
    // Weak for the same reason; the step test uses these to see that the tools were let go after
    // registration.
    std::vector<std::weak_ptr<Tool>> tools;
};

// The type name a tool of the id reports: its renderer key where it has one.
std::string FakeTypeName(unsigned int nType)
{
    const ToolTypeInfo* pRow = FindToolType(nType);
    // FaceSelection gives "Selection", its key in the table. An id without a row or without a key
    // gives "Fake" and the number, as 999 gives "Fake999", a name no renderer is registered under.
    return pRow != nullptr && pRow->pRendererKey != nullptr ? pRow->pRendererKey : "Fake" + std::to_string(nType);
}

// Fakes of every kind for each id given.
ToolFactoryTable MakeFakeFactories(const IdList& vTypes, MadeLog& log)
{
    // The lambdas stored in this table hold a reference to the caller's log, so the log must
    // outlive each use of the table. The id and flag are captured by value because they end with
    // the loop pass.
    ToolFactoryTable factories;
    for (unsigned int nType : vTypes) {
        const ToolTypeInfo* pRow = FindToolType(nType);
        // An id outside the tool type table has no row and gets false, which lets factories be
        // made for such ids too.
        const bool bAC = pRow != nullptr && pRow->bUsesAcceptCancel;
        factories.SetBuilderFactory(nType, [nType, bAC, &log]() {
            log.vBuilders.push_back(nType);
            auto pBuilder = std::make_shared<FakeBuilder>(bAC);
            log.builders[nType] = pBuilder;
            return pBuilder;
        });
        factories.SetUIFactory(nType, [nType, &log]() {
            log.vUIs.push_back(nType);
            return std::make_shared<FakeUI>(nType);
        });
        // The first function makes a tool that supplies the type name, the second the renderer.
        // Only the second writes to vRenderers, so that list counts renderers made and not tools.
        factories.SetRendererFactories(
            nType,
            [nType, &log]() {
                auto pTool = std::make_shared<FakeTool>(static_cast<int>(nType), FakeTypeName(nType));
                log.tools.push_back(pTool);
                return pTool;
            },
            [nType, &log]() {
                log.vRenderers.push_back(nType);
                return std::make_shared<FakeToolRenderer>(nType);
            });
    }
    return factories;
}

// Every id of the table, and two outside it.
IdList EveryId()
{
    // The two outside ids get factories as well. A step that walked the factories instead of its
    // own rows would register them and fail the comparison of ids.
    IdList v = {74, 999};
    for (const fx::TypeRow& row : fx::ToolTypes) {
        v.push_back(row.nType);
    }
    return v;
}

// ---- The steps ---------------------------------------------------------------------------------

// One context's tool manager and scene renderer.
struct ContextPieces
{
    // The order counts: the context is created and initialized first, and only then is the scene
    // renderer built on it.
    ContextPieces() : pContext(std::make_shared<MeshToolsContext>())
    {
        pContext->Initialize();
        pSceneRenderer = std::make_shared<SceneRenderer>(pContext);
    }

    // Const applies to the pointers held here and not to what they point to, so registration works
    // through a const ContextPieces, as in the step test.
    ToolRegistry& Registry() const { return *pContext->GetToolManager()->GetToolRegistry(); }

    // Ids 0..999 that have a builder.
    IdList RegisteredBuilders() const
    {
        // Probing upwards gives the ids in ascending order, which is why expected lists are sorted
        // before they are compared with this one. The range ends at 999 so that the outside id
        // would be noticed if it had been registered.
        IdList v;
        for (unsigned int n = 0; n < 1000; ++n) {
            if (Registry().FindBuilder(n) != nullptr) {
                v.push_back(n);
            }
        }
        return v;
    }

    std::shared_ptr<MeshToolsContext> pContext;
    std::shared_ptr<SceneRenderer> pSceneRenderer;
};

// GoogleTest creates a new fixture object for each test, so both contexts start without the
// registrations of earlier tests.
class ToolRegistrationTest : public test::RecordingGLTest
{
protected:
    ContextPieces m_Fennic;
    ContextPieces m_Prx;
};

// Works on its own copy, so the caller's list keeps the registration order that other checks need.
IdList Sorted(IdList v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// One run of the builder, UI and tool-renderer steps of one context: the ids that have factories,
// and what each step should do with them.
struct StepCase
{
    const char* pName;
    // Chooses which context's three register functions are run.
    bool bPrx;
    IdList vFactories;      // ids given fake factories
    IdList vBuilders;       // the builder step's factory calls, in order
    IdList vUIs;            // the UI step's registrations, in order
    IdList vRenderers;      // the tool-renderer step's registrations, in order
};

TEST_F(ToolRegistrationTest, EachStepRegistersTheRowsOfItsContextWhoseFactoryExistsInOrder)
{
    const unsigned int nSelection = ToolTypeId::FaceSelection, nDragDrop = ToolTypeId::DragDrop,
                       nBoolean = ToolTypeId::Boolean, nOverhang = ToolTypeId::Overhang,
                       nPrint = ToolTypeId::PrintPreview;
    // The expected orders belong to the steps and not to the factory list. In the third case the
    // factories are given as selection, drag-drop, boolean, overhang, yet the builders must come
    // as boolean, drag-drop, selection, overhang.
    const StepCase cases[] = {
        {"modelling, every factory", false, EveryId(), Ids(fx::FennicBuilderOrder), Ids(fx::FennicUIs),
         Ids(fx::FennicToolRenderers)},
        {"print preparation, every factory", true, EveryId(), Ids(fx::PrxOrder), Ids(fx::PrxUIs),
         Ids(fx::PrxToolRenderers)},
        // The boolean has no UI of its own, the print preview belongs to print
        // preparation only, 0 has a name but no builder, 999 is no tool type.
        {"modelling, some factories",
         false,
         {0, nSelection, nDragDrop, nBoolean, nOverhang, nPrint, 999},
         {nBoolean, nDragDrop, nSelection, nOverhang},
         {nDragDrop, nSelection, nOverhang},
         {nBoolean, nDragDrop, nSelection, nOverhang}},
        {"print preparation, some factories",
         true,
         {nSelection, nOverhang, 999},
         {nOverhang},
         {nOverhang},
         {nOverhang}},
        {"no factories", false, {}, {}, {}, {}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // New for each case: builders and reserved ids left from an earlier case would spoil the
        // list of registered builders and could set off the double-reservation assert.
        const ContextPieces pieces;
        MadeLog log;
        const ToolFactoryTable factories = MakeFakeFactories(c.vFactories, log);
        std::vector<std::pair<unsigned int, std::shared_ptr<ToolUI>>> vRegisteredUIs;
        // Takes the place of the real UI registration and records the pairs. It keeps a shared
        // pointer, so the UIs are still alive when their ids are read below.
        const ToolUIRegistrar registerUI = [&](unsigned int nType, const std::shared_ptr<ToolUI>& pUI) {
            vRegisteredUIs.emplace_back(nType, pUI);
        };
        // Starts after the context pieces and factories are set up, so the text searched below
        // comes from the registration steps.
        xgm::DebugOutputCapture debug;
        if (c.bPrx) {
            RegisterPrxToolBuilders(pieces.Registry(), factories);
            RegisterPrxToolUIs(registerUI, factories);
            RegisterPrxToolRenderers(*pieces.pSceneRenderer, factories);
        } else {
            RegisterToolBuilders(pieces.Registry(), factories);
            RegisterToolUIs(registerUI, factories);
            RegisterToolRenderers(*pieces.pSceneRenderer, factories);
        }
        EXPECT_EQ(debug.Text().find("lgASSERT FAILED"), std::string::npos) << debug.Text();

        // Compares the factory calls in order. An exact match also means that no factory ran twice
        // and none ran for a row of the other context.
        EXPECT_EQ(c.vBuilders, log.vBuilders);
        // Looks at the registry itself, in id order. This would find a builder that was made but
        // not stored, or one stored under an id that isn't expected.
        EXPECT_EQ(Sorted(c.vBuilders), pieces.RegisteredBuilders());
        for (unsigned int nType : c.vBuilders) {
            // Compares object identity: the registry must hold the very builder the factory
            // returned for this id.
            EXPECT_EQ(pieces.Registry().FindBuilder(nType), log.builders[nType].lock()) << nType;
            // FakeBuilder is never told its id, so the id it reports here has to come from
            // registration.
            EXPECT_EQ(nType, pieces.Registry().FindBuilder(nType)->GetID());
        }

        // Two views of the same step: the log holds the UIs that were made, vUIIds those passed to
        // the registrar. Both must match, so a UI that is made and then dropped would be noticed.
        EXPECT_EQ(c.vUIs, log.vUIs);
        IdList vUIIds;
        for (const auto& entry : vRegisteredUIs) {
            vUIIds.push_back(entry.first);
            // The static cast is valid because the factories of this test make no UI other than
            // FakeUI.
            EXPECT_EQ(entry.first, std::static_pointer_cast<FakeUI>(entry.second)->m_nType);
        }
        EXPECT_EQ(c.vUIs, vUIIds);

        // Each renderer is filed under its tool's type name; the tools that
        // only supplied the name are released.
        EXPECT_EQ(c.vRenderers, log.vRenderers);
        for (unsigned int nType : c.vRenderers) {
            // The cast gives null both for a missing prototype and for one of another class. For
            // FaceSelection the name looked up is "Selection".
            auto pPrototype = std::dynamic_pointer_cast<FakeToolRenderer>(
                pieces.pSceneRenderer->FindToolRendererPrototype(FakeTypeName(nType)));
            ASSERT_NE(pPrototype, nullptr) << nType;
            EXPECT_EQ(nType, pPrototype->m_nType);
        }
        // An expired pointer shows that neither the scene renderer nor a prototype kept the tool.
        // With no factories the list is empty and nothing is checked.
        for (const std::weak_ptr<Tool>& pTool : log.tools) {
            EXPECT_TRUE(pTool.expired());
        }
    }
}

TEST_F(ToolRegistrationTest, ToolsWithoutARendererOfTheirOwnGetTheDefaultOne)
{
    MadeLog log;
    // The factory table is a temporary that is gone after this statement, so the prototypes must
    // stand without it. All ids have renderer factories here; it is the step's rows that leave out
    // the tools listed next.
    RegisterToolRenderers(*m_Fennic.pSceneRenderer, MakeFakeFactories(EveryId(), log));
    // The modelling context's tools that have a builder but no renderer.
    const unsigned int vDefault[] = {ToolTypeId::Discard,       ToolTypeId::FlipNormals,    ToolTypeId::MakePart,
                                     ToolTypeId::MakeSolidPart, ToolTypeId::SurfaceBrush,   ToolTypeId::SmoothBrush,
                                     ToolTypeId::WeldCracks,    ToolTypeId::Combine,        ToolTypeId::Separate,
                                     ToolTypeId::Duplicate,     ToolTypeId::CreateFaceGroup};
    for (unsigned int nType : vDefault) {
        // These types have no renderer key, so the name is "Fake" with the id, and the lookup by
        // name finds no prototype.
        auto pTool = std::make_shared<FakeTool>(static_cast<int>(nType), FakeTypeName(nType));
        EXPECT_NE(std::dynamic_pointer_cast<DefaultToolRenderer>(m_Fennic.pSceneRenderer->CreateToolRenderer(pTool)), nullptr)
            << nType;
    }
    // The counter-check: a tool with a registered name gets the fake made from its prototype, so
    // the defaults above aren't the result of a registration that did nothing.
    auto pSelection = std::make_shared<FakeTool>(ToolTypeId::FaceSelection, "Selection");
    auto pRenderer = std::dynamic_pointer_cast<FakeToolRenderer>(m_Fennic.pSceneRenderer->CreateToolRenderer(pSelection));
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(static_cast<unsigned int>(ToolTypeId::FaceSelection), pRenderer->m_nType);
}

TEST_F(ToolRegistrationTest, AnIdReservedTwiceIsReportedAndTheLaterBuilderWins)
{
    auto pFirst = std::make_shared<FakeBuilder>(false);
    // Takes the id before the step runs, which sets up the collision. Both calls must succeed, or
    // the rest of the test would prove nothing.
    ASSERT_TRUE(m_Fennic.Registry().ReserveID(ToolTypeId::AlignSO));
    ASSERT_TRUE(m_Fennic.Registry().RegisterBuilder(ToolTypeId::AlignSO, pFirst));
    // After the reset the registry is the only owner of the first builder, so the weak pointer
    // expires as soon as the registry replaces it.
    std::weak_ptr<ToolBuilder> pFirstWeak = pFirst;
    pFirst.reset();

    MadeLog log;
    xgm::DebugOutputCapture debug;
    // Two ids have factories: AlignSO, which is taken, and AlignToTarget, which is free. The
    // second shows that the step goes on after the report.
    RegisterToolBuilders(m_Fennic.Registry(), MakeFakeFactories({ToolTypeId::AlignSO, ToolTypeId::AlignToTarget}, log));
    const std::string sText = debug.Text();
    // The searched text stops at the colon before the line number, so moving code within fcSetup
    // doesn't break the test.
    EXPECT_NE(sText.find("lgASSERT FAILED - [Src/fennic/sys/startup/fcSetup:"), std::string::npos) << sText;
    EXPECT_NE(sText.find("] - bIDOK"), std::string::npos) << sText;
    // The first and last occurrence being the same place means there is just one report. With none
    // both would be npos and equal too, which is why the check for the text itself comes first.
    EXPECT_EQ(sText.find("lgASSERT FAILED"), sText.rfind("lgASSERT FAILED"));  // once: align to target's was free

    EXPECT_TRUE(pFirstWeak.expired());
    // The report doesn't stop the registration: the builder made by the step is stored although
    // the id was already taken.
    EXPECT_EQ(m_Fennic.Registry().FindBuilder(ToolTypeId::AlignSO), log.builders[ToolTypeId::AlignSO].lock());
    EXPECT_EQ(m_Fennic.Registry().FindBuilder(ToolTypeId::AlignToTarget),
              log.builders[ToolTypeId::AlignToTarget].lock());
}

TEST_F(ToolRegistrationTest, ThePrintToolCanBeActivatedOnlyInThePrintPreparationContext)
{
    MadeLog log;
    // Both contexts use the same factories, with one for each id, so the differences below come
    // from the rows of the two steps and not from a missing factory.
    const ToolFactoryTable factories = MakeFakeFactories(EveryId(), log);
    RegisterToolBuilders(m_Fennic.Registry(), factories);
    RegisterPrxToolBuilders(m_Prx.Registry(), factories);
    const std::shared_ptr<ToolManager> pPrx = m_Prx.pContext->GetToolManager();

    EXPECT_FALSE(m_Fennic.pContext->GetToolManager()->CanActivateTool(ToolTypeId::PrintPreview, nullptr));
    EXPECT_TRUE(pPrx->CanActivateTool(ToolTypeId::PrintPreview, nullptr));
    // Overhang is in both contexts, which shows that both registrations took place and that the
    // refusals are about single types.
    EXPECT_TRUE(m_Fennic.pContext->GetToolManager()->CanActivateTool(ToolTypeId::Overhang, nullptr));
    EXPECT_TRUE(pPrx->CanActivateTool(ToolTypeId::Overhang, nullptr));
    // The reverse case: face selection belongs to modelling and isn't offered in print
    // preparation.
    EXPECT_FALSE(pPrx->CanActivateTool(ToolTypeId::FaceSelection, nullptr));
}

TEST_F(ToolRegistrationTest, TheStandardPrintToolBuilderIsRegisteredForPrintPreparationOnly)
{
    ToolFactoryTable factories;
    // Uses the real factories instead of fakes, so the class of the registered builder can be
    // checked.
    AddStandardToolFactories(factories);
    RegisterToolBuilders(m_Fennic.Registry(), factories);
    RegisterPrxToolBuilders(m_Prx.Registry(), factories);
    // The print preview's factory is in the shared table, as the next check shows, so its absence
    // here is due to the modelling step having no row for it.
    EXPECT_EQ(m_Fennic.Registry().FindBuilder(ToolTypeId::PrintPreview), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<prx::PRXToolBuilder>(m_Prx.Registry().FindBuilder(ToolTypeId::PrintPreview)),
              nullptr);
}

TEST_F(ToolRegistrationTest, EachContextGetsItsOwnObjectRendererPrototypes)
{
    const std::shared_ptr<SceneRenderer>& pPrxRenderer = m_Prx.pSceneRenderer;
    RegisterSORenderers(*m_Fennic.pSceneRenderer);
    RegisterPrxSORenderers(*pPrxRenderer);

    struct Row
    {
        const char* pName;
        // A plain function pointer is enough, since the lambdas below capture nothing. It lets
        // each row test for a different class inside one loop.
        bool (*isOfClass)(const std::shared_ptr<SORenderer>&);
    };
    // The first two rows expect the same renderer class, but under two names and therefore as two
    // separate prototypes.
    const Row rows[] = {
        {"MeshSO", [](const std::shared_ptr<SORenderer>& p) { return IsA<MeshSORenderer>(p); }},
        {"NonManifoldMeshSO", [](const std::shared_ptr<SORenderer>& p) { return IsA<MeshSORenderer>(p); }},
        {"DecalSO", [](const std::shared_ptr<SORenderer>& p) { return IsA<DecalSORenderer>(p); }},
        {"PivotSO", [](const std::shared_ptr<SORenderer>& p) { return IsA<PivotSORenderer>(p); }},
        {"StaticReferenceMeshSO",
         [](const std::shared_ptr<SORenderer>& p) { return IsA<StaticReferenceMeshSORenderer>(p); }},
        {"LiveMeshSO", [](const std::shared_ptr<SORenderer>& p) { return IsA<LiveMeshSORenderer>(p); }},
    };
    // Collects prototype addresses over both contexts. Six names in two contexts must give twelve
    // different objects; insert reports false when an address comes a second time.
    std::set<SORenderer*> seen;
    for (const Row& row : rows) {
        for (SceneRenderer* pSceneRenderer : {m_Fennic.pSceneRenderer.get(), pPrxRenderer.get()}) {
            const std::shared_ptr<SORenderer> pPrototype = pSceneRenderer->FindSORendererPrototype(row.pName);
            // Stops the test on a missing prototype, because a null pointer in the set would make
            // later misses look like sharing.
            ASSERT_NE(pPrototype, nullptr) << row.pName;
            EXPECT_TRUE(seen.insert(pPrototype.get()).second) << row.pName << ": shared with another row or context";
            EXPECT_TRUE(row.isOfClass(pPrototype)) << row.pName;
        }
    }

    // Objects of other classes get the default renderer.
    for (const std::shared_ptr<SceneObject>& pObject :
         {std::shared_ptr<SceneObject>(std::make_shared<CustomClassSO>()), std::shared_ptr<SceneObject>(std::make_shared<DummySO>())}) {
        // Neither object's class is among the names checked above, so the scene renderer has to
        // fall back instead of returning null.
        EXPECT_NE(std::dynamic_pointer_cast<DefaultSORenderer>(m_Fennic.pSceneRenderer->CreateSORenderer(pObject)), nullptr)
            << pObject->GetTypeName();
    }
}

TEST_F(ToolRegistrationTest, ANonManifoldMeshIsDrawnFromItsOwnPrototype)
{
    // Has to come before the replacement below: run afterwards, it would register the normal mesh
    // prototype over the substitute.
    RegisterSORenderers(*m_Fennic.pSceneRenderer);
    // With the plain mesh prototype replaced, a non-manifold mesh still gets a
    // mesh renderer (from the prototype under its own name) and a plain mesh
    // the replacement.
    m_Fennic.pSceneRenderer->RegisterSORenderer("MeshSO", std::make_shared<DefaultSORenderer>(std::make_shared<DummySO>()));
    auto pNonManifold = std::make_shared<NonManifoldMeshSO>();
    // Were the non-manifold mesh looked up as "MeshSO", it would get the substitute and this cast
    // would give null.
    EXPECT_NE(std::dynamic_pointer_cast<MeshSORenderer>(m_Fennic.pSceneRenderer->CreateSORenderer(pNonManifold)), nullptr);
    // Shows that the replacement took effect; without this the check before it would pass even if
    // nothing had been replaced.
    EXPECT_NE(std::dynamic_pointer_cast<DefaultSORenderer>(m_Fennic.pSceneRenderer->CreateSORenderer(std::make_shared<MeshSO>())),
              nullptr);
    // Replacing one entry must leave the others as they were.
    EXPECT_NE(std::dynamic_pointer_cast<PivotSORenderer>(m_Fennic.pSceneRenderer->CreateSORenderer(std::make_shared<PivotSO>())),
              nullptr);
}

// Every factory the tool subsystems add makes what the table says of its id.
TEST(ToolFactoryTableTest, TheStandardFactoriesAgreeWithTheTable)
{
    ToolFactoryTable factories;
    AddStandardToolFactories(factories);
    for (const fx::TypeRow& row : fx::ToolTypes) {
        SCOPED_TRACE("tool type " + std::to_string(row.nType));
        // Used without a null check: the fixture's ids are expected to have rows, which
        // TheTableHoldsEveryToolTypeAsDesigned asserts.
        const ToolTypeInfo* pRow = FindToolType(row.nType);
        // Each kind of factory is optional. A type that has none of a kind skips that block, so
        // the test checks the factories that exist and doesn't demand one per type.
        if (const auto* pMake = factories.FindBuilderFactory(row.nType)) {
            EXPECT_NE(pRow->nContexts, 0u);
            // Makes a real builder and asks it, so the flag in the table can't drift from what the
            // class answers.
            EXPECT_EQ(pRow->bUsesAcceptCancel, (*pMake)()->UsesAcceptCancel());
        }
        if (const auto* pMake = factories.FindUIFactory(row.nType)) {
            EXPECT_NE(pRow->pUIClass, nullptr);
            EXPECT_NE((*pMake)(), nullptr);
        }
        if (const auto* pMake = factories.FindRendererFactories(row.nType)) {
            // An ASSERT, because the key is compared with a std::string below, and that comparison
            // is undefined for a null pointer.
            ASSERT_NE(pRow->pRendererKey, nullptr);
            const std::shared_ptr<Tool> pTool = pMake->makeTool();
            EXPECT_EQ(static_cast<int>(row.nType), pTool->GetType());
            // Renderers are filed under the name this tool reports, so it has to equal the table's
            // key. For FaceSelection both must be "Selection".
            EXPECT_EQ(pRow->pRendererKey, pTool->GetTypeName());
            EXPECT_NE(pMake->makeRenderer(), nullptr);
        }
    }
}

// The edit and object tools register builders that judge by their type's
// row of the builder rules; discard and flip normals are among them.
TEST(ToolFactoryTableTest, TheEditAndObjectToolsRegisterRuleBuilders)
{
    ToolFactoryTable factories;
    AddStandardToolFactories(factories);
    size_t nRows = 0;
    // Returns the first row and writes the number of rows to nRows, which bounds the loop.
    const ToolBuilderRule* pRows = ToolBuilderRules::GetRows(nRows);
    std::set<unsigned int> registered;
    for (size_t k = 0; k < nRows; ++k) {
        SCOPED_TRACE("tool type " + std::to_string(pRows[k].nType));
        const auto* pMake = factories.FindBuilderFactory(pRows[k].nType);
        // A rule row may lack a standard factory; it is passed over here, and the set records
        // which rows were really checked.
        if (pMake == nullptr) {
            continue;
        }
        registered.insert(pRows[k].nType);
        const std::shared_ptr<ToolBuilder> pBuilder = (*pMake)();
        EXPECT_NE(std::dynamic_pointer_cast<ShellToolBuilder>(pBuilder), nullptr);
        EXPECT_EQ(pBuilder->UsesAcceptCancel(), pRows[k].bUsesAcceptCancel);
        // A sample selection with a tool active and one mesh selected. The fields are set by hand,
        // so no scene is needed.
        ToolSelectionSummary faces;
        faces.stateFlags = ToolSelectionSummary::ToolActive | ToolSelectionSummary::HasSelection;
        faces.selectedCount = 1;
        faces.meshCount = 1;
        // Compares the builder with the rule's own function, whether the answer is yes or no. This
        // holds for the one sample selection and says nothing about others.
        EXPECT_EQ(pBuilder->CanBuild(faces), pRows[k].canBuild(faces));
    }
    // Guards against an empty pass: if no factory were found, the loop would skip all rows without
    // a failure, but these two ids would then be missing from the set.
    EXPECT_EQ(registered.count(9), 1u);
    EXPECT_EQ(registered.count(21), 1u);
}

TEST(ToolFactoryTableTest, AnEmptyFactoryRemovesTheEntry)
{
    ToolFactoryTable factories;
    factories.SetBuilderFactory(5, [] { return std::make_shared<FakeBuilder>(true); });
    factories.SetUIFactory(5, [] { return std::make_shared<FakeUI>(5); });
    factories.SetRendererFactories(
        5, [] { return std::make_shared<FakeTool>(5, "SmoothBoundary"); },
        [] { return std::make_shared<FakeToolRenderer>(5); });
    // Confirms that the entry was there first, as otherwise the null result after the removal
    // would mean nothing.
    ASSERT_NE(factories.FindBuilderFactory(5), nullptr);
    factories.SetBuilderFactory(5, nullptr);
    factories.SetUIFactory(5, nullptr);
    // Here only the renderer function is empty while the tool function is valid. The pair counts
    // as a whole, so one empty half is enough to remove the entry.
    factories.SetRendererFactories(5, [] { return std::make_shared<FakeTool>(5, "SmoothBoundary"); }, nullptr);
    EXPECT_EQ(factories.FindBuilderFactory(5), nullptr);
    EXPECT_EQ(factories.FindUIFactory(5), nullptr);
    EXPECT_EQ(factories.FindRendererFactories(5), nullptr);
}

}  // namespace
}  // namespace fc
