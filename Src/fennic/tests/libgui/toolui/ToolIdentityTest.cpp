// The tables that name each tool type agree with its descriptor
// (sys/ToolDescriptors.h): the tool type table, the builder rules, the
// registration table that feeds start-up, start-up's orders, the table of
// tools the palettes, the panel switch and the window's tool keys are built
// from, the remote command names, the properties bar's panel builders and the
// window's one-key hot keys. A tool added to one and not the others,
// or given a second id or a key another command has, fails here rather than
// as a palette button that never starts anything.

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <QByteArray>
#include <QKeySequence>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolBuilderRules.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "libgui/renderers/ToolRenderer.h"
#include "libgui/toolui/brushes/SmoothBrushTool.h"
#include "libgui/toolui/brushes/SurfaceBrushTool.h"
#include "libgui/toolui/ToolUI.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/mainwindow/MainWindowShortcuts.h"
#include "sg/ToolCommandNames.h"
#include "sys/ToolDescriptors.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/ToolSubsystemFactories.h"
#include "sys/startup/fcSetup.h"
#include "tools/ToolRows.h"

namespace fc {
namespace {

std::string Trace(unsigned int nType) { return "tool type " + std::to_string(nType); }

std::string NameOr(const char* p) { return p != nullptr ? p : "(none)"; }

// The class of the object, as the descriptors name it ("fc::BooleanToolBuilder").
template <typename T>
std::string ClassOf(const std::shared_ptr<T>& p)
{
    if (p == nullptr) {
        return "(none)";
    }
    const T& object = *p;
    int nStatus = 0;
    char* pName = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &nStatus);
    const std::string sName = nStatus == 0 && pName != nullptr ? pName : typeid(object).name();
    std::free(pName);
    return sName;
}

const ToolRegistration* FindRegistration(unsigned int nType)
{
    size_t nCount = 0;
    const ToolRegistration* pRows = GetToolRegistrations(nCount);
    for (size_t k = 0; k < nCount; ++k) {
        if (pRows[k].nType == nType) {
            return &pRows[k];
        }
    }
    return nullptr;
}

// A rule builder's tool as it makes one before picking targets: its
// MakeTool is protected, and a member pointer taken through a subclass that
// makes it public calls it on any rule builder.
struct RuleToolMaker : ShellToolBuilder
{
    using ShellToolBuilder::MakeTool;
};

// A fresh tool of the type, made as start-up's registration makes one, by
// its rule builder, or (the two brushes with builders of their own) by hand;
// null when none of these makes one.
std::shared_ptr<Tool> FreshTool(unsigned int nType)
{
    const ToolRegistration* pRow = FindRegistration(nType);
    if (pRow != nullptr && pRow->makeTool != nullptr) {
        return pRow->makeTool();
    }
    if (pRow != nullptr && pRow->makeBuilder != nullptr) {
        if (auto pShell = std::dynamic_pointer_cast<ShellToolBuilder>(pRow->makeBuilder())) {
            std::shared_ptr<Tool> (ShellToolBuilder::*make)() = &RuleToolMaker::MakeTool;
            return ((*pShell).*make)();
        }
    }
    if (nType == static_cast<unsigned int>(ToolTypeId::SurfaceBrush)) {
        return std::make_shared<SurfaceBrushTool>();
    }
    if (nType == static_cast<unsigned int>(ToolTypeId::SmoothBrush)) {
        return std::make_shared<SmoothBrushTool>();
    }
    return nullptr;
}

// The ids are stored in scene files, settings sections and history entries:
// each keeps its number, and every type the table knows is listed here.
TEST(ToolIdentityTest, TheToolTypeIdsKeepTheirStoredNumbers)
{
    struct Id
    {
        int nName;
        unsigned int nStored;
    };
    const Id ids[] = {
        {ToolTypeId::Generic, 0}, {ToolTypeId::Decal, 1}, {ToolTypeId::FaceSelection, 2},
        {ToolTypeId::StrokeSelection, 3}, {ToolTypeId::TopologySelection, 4}, {ToolTypeId::SmoothBoundary, 5},
        {ToolTypeId::Bridge, 6}, {ToolTypeId::Erase, 7}, {ToolTypeId::FacePlanarCut, 8}, {ToolTypeId::Discard, 9},
        {ToolTypeId::DragDrop, 10}, {ToolTypeId::DragDropSolid, 11}, {ToolTypeId::Replace, 12},
        {ToolTypeId::Reduce, 13}, {ToolTypeId::Remesh, 14}, {ToolTypeId::Extrude, 15}, {ToolTypeId::Extract, 16},
        {ToolTypeId::Handle, 17}, {ToolTypeId::StitchBoundary, 18}, {ToolTypeId::JoinBoundary, 19},
        {ToolTypeId::Offset, 20}, {ToolTypeId::FlipNormals, 21}, {ToolTypeId::Smooth, 22}, {ToolTypeId::Deform, 23},
        {ToolTypeId::FaceTransform, 24}, {ToolTypeId::FaceVariationalMove, 25}, {ToolTypeId::AttractToTarget, 26},
        {ToolTypeId::AlignToTarget, 27}, {ToolTypeId::MakePart, 28}, {ToolTypeId::MakeSolidPart, 29},
        {ToolTypeId::MakePolygon, 30}, {ToolTypeId::Brush, 31}, {ToolTypeId::SurfaceBrush, 32},
        {ToolTypeId::SmoothBrush, 33}, {ToolTypeId::VolumeBrush, 34}, {ToolTypeId::Stamp, 35},
        {ToolTypeId::Inspector, 36}, {ToolTypeId::WeldCracks, 37}, {ToolTypeId::Mirror, 38},
        {ToolTypeId::Boolean, 39}, {ToolTypeId::Combine, 40}, {ToolTypeId::Separate, 41},
        {ToolTypeId::Duplicate, 42}, {ToolTypeId::TransformSO, 43}, {ToolTypeId::SimpleCutSO, 44},
        {ToolTypeId::AlignSO, 45}, {ToolTypeId::SeparateShells, 46}, {ToolTypeId::MakeSolid, 47},
        {ToolTypeId::MakePattern, 48}, {ToolTypeId::Hollow, 49}, {ToolTypeId::CreateFaceGroup, 50},
        {ToolTypeId::GenerateFaceGroups, 51}, {ToolTypeId::CurveHandle, 52}, {ToolTypeId::Hair, 53},
        {ToolTypeId::FitPrimitive, 54}, {ToolTypeId::Unwrap, 55}, {ToolTypeId::SetUV, 56},
        {ToolTypeId::UVLayout, 57}, {ToolTypeId::Stability, 58}, {ToolTypeId::Overhang, 59},
        {ToolTypeId::Measuring, 60}, {ToolTypeId::Strength, 61}, {ToolTypeId::SliceAnalysis, 62},
        {ToolTypeId::ThicknessAnalysis, 63}, {ToolTypeId::Orientation, 64}, {ToolTypeId::PrintBedLayout, 65},
        {ToolTypeId::DeviationAnalysis, 66}, {ToolTypeId::ClearanceAnalysis, 67}, {ToolTypeId::MeshQuery, 68},
        {ToolTypeId::PythonMeshEdit, 69}, {ToolTypeId::CreateOrientedElement, 70},
        {ToolTypeId::CreateInteriorSurface, 71}, {ToolTypeId::ExtractExteriorSurface, 72},
        {ToolTypeId::SplitNonManifoldSurface, 73}, {ToolTypeId::Units, 501}, {ToolTypeId::UnifyPatches, 502},
        {ToolTypeId::ConvexDecomposition, 503}, {ToolTypeId::PrintPreview, 504}, {ToolTypeId::MakeSlices, 505},
        {ToolTypeId::CreatePivot, 506}, {ToolTypeId::ExportSVG, 525},
    };
    std::set<unsigned int> listed;
    for (const Id& id : ids) {
        EXPECT_EQ(static_cast<unsigned int>(id.nName), id.nStored);
        EXPECT_TRUE(listed.insert(id.nStored).second) << Trace(id.nStored) << " listed twice";
    }
    size_t nTypes = 0;
    const ToolTypeInfo* pTypes = GetToolTypeTable(nTypes);
    for (size_t k = 0; k < nTypes; ++k) {
        EXPECT_EQ(listed.count(pTypes[k].nType), 1u) << Trace(pTypes[k].nType) << " has no stored number here";
    }
}

TEST(ToolIdentityTest, EachTableListsEveryIdOnceInAscendingOrder)
{
    size_t nTypes = 0;
    const ToolTypeInfo* pTypes = GetToolTypeTable(nTypes);
    size_t nRules = 0;
    const ToolBuilderRule* pRules = ToolBuilderRules::GetRows(nRules);
    size_t nRegistrations = 0;
    const ToolRegistration* pRegistrations = GetToolRegistrations(nRegistrations);
    for (size_t k = 1; k < nTypes; ++k) {
        EXPECT_LT(pTypes[k - 1].nType, pTypes[k].nType) << Trace(pTypes[k].nType);
    }
    for (size_t k = 1; k < nRules; ++k) {
        EXPECT_LT(pRules[k - 1].nType, pRules[k].nType) << Trace(pRules[k].nType);
    }
    for (size_t k = 1; k < nRegistrations; ++k) {
        EXPECT_LT(pRegistrations[k - 1].nType, pRegistrations[k].nType) << Trace(pRegistrations[k].nType);
    }
}

TEST(ToolIdentityTest, EveryBuilderRuleBelongsToARegisteredTypeWithTheSameAcceptCancel)
{
    size_t nRules = 0;
    const ToolBuilderRule* pRules = ToolBuilderRules::GetRows(nRules);
    for (size_t k = 0; k < nRules; ++k) {
        SCOPED_TRACE(Trace(pRules[k].nType));
        const ToolTypeInfo* pType = FindToolType(pRules[k].nType);
        ASSERT_NE(pType, nullptr);
        EXPECT_NE(pType->nContexts, 0u);
        EXPECT_EQ(pType->bUsesAcceptCancel, pRules[k].bUsesAcceptCancel);
    }
}

TEST(ToolIdentityTest, EveryRegistrationRowMatchesItsTypeRowAndBuildsItsOwnType)
{
    size_t nRegistrations = 0;
    const ToolRegistration* pRegistrations = GetToolRegistrations(nRegistrations);
    ASSERT_GT(nRegistrations, 0u);
    for (size_t k = 0; k < nRegistrations; ++k) {
        const ToolRegistration& row = pRegistrations[k];
        SCOPED_TRACE(Trace(row.nType));
        const ToolTypeInfo* pType = FindToolType(row.nType);
        ASSERT_NE(pType, nullptr);
        EXPECT_NE(pType->nContexts, 0u) << "a registered type no context registers";
        EXPECT_TRUE(row.makeBuilder != nullptr || row.makeUI != nullptr || row.makeRenderer != nullptr);
        if (row.makeBuilder != nullptr) {
            const std::shared_ptr<ToolBuilder> pBuilder = row.makeBuilder();
            ASSERT_NE(pBuilder, nullptr);
            EXPECT_EQ(pBuilder->UsesAcceptCancel(), pType->bUsesAcceptCancel);
            if (auto pShell = std::dynamic_pointer_cast<ShellToolBuilder>(pBuilder)) {
                // A rule builder judges by the rule of the id it is filed under.
                EXPECT_EQ(pShell->GetToolType(), row.nType);
                EXPECT_NE(ToolBuilderRules::Find(row.nType), nullptr);
            }
        }
        if (row.makeUI != nullptr) {
            EXPECT_NE(pType->pUIClass, nullptr);
            EXPECT_NE(row.makeUI(), nullptr);
        }
        if (row.makeRenderer != nullptr) {
            ASSERT_NE(pType->pRendererKey, nullptr);
            EXPECT_NE(row.makeRenderer(), nullptr);
        }
        if (row.makeTool != nullptr) {
            EXPECT_NE(row.makeRenderer, nullptr) << "a prototype without a renderer";
            const std::shared_ptr<Tool> pTool = row.makeTool();
            EXPECT_EQ(pTool->GetType(), static_cast<int>(row.nType));
            ASSERT_NE(pType->pRendererKey, nullptr);
            EXPECT_EQ(pTool->GetTypeName(), pType->pRendererKey);
        }
    }
}

// Each id that a rule or a registration row names is the one place its
// factories come from: the standard factory table holds exactly the
// registration rows, under their own ids.
TEST(ToolIdentityTest, TheStandardFactoriesAreTheRegistrationRows)
{
    ToolFactoryTable factories;
    AddStandardToolFactories(factories);
    size_t nRegistrations = 0;
    const ToolRegistration* pRegistrations = GetToolRegistrations(nRegistrations);
    std::set<unsigned int> registered;
    for (size_t k = 0; k < nRegistrations; ++k) {
        registered.insert(pRegistrations[k].nType);
    }
    size_t nTypes = 0;
    const ToolTypeInfo* pTypes = GetToolTypeTable(nTypes);
    for (size_t k = 0; k < nTypes; ++k) {
        const unsigned int nType = pTypes[k].nType;
        SCOPED_TRACE(Trace(nType));
        const bool bAny = factories.FindBuilderFactory(nType) != nullptr || factories.FindUIFactory(nType) != nullptr ||
                          factories.FindRendererFactories(nType) != nullptr;
        EXPECT_EQ(bAny, registered.count(nType) == 1);
    }
}

// ---- The descriptors against every table ---------------------------------------------------

// One descriptor per id of the type table, in the same ascending order, and a
// type some context registers exactly when its descriptor names a builder,
// with the UI class and a renderer key where the descriptor names a UI and a
// renderer.
TEST(ToolIdentityTest, TheTypeTableHasARowForEachDescriptor)
{
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    size_t nTypes = 0;
    const ToolTypeInfo* pTypes = GetToolTypeTable(nTypes);
    ASSERT_EQ(nTools, nTypes);
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        SCOPED_TRACE(Trace(tool.nType));
        EXPECT_EQ(tool.nType, pTypes[k].nType);
        if (k > 0) {
            EXPECT_LT(pTools[k - 1].nType, tool.nType);
        }
        EXPECT_EQ(FindToolDescriptor(tool.nType), &tool);
        EXPECT_EQ(pTypes[k].nContexts != 0, tool.pBuilder != nullptr);
        EXPECT_EQ(NameOr(pTypes[k].pUIClass), NameOr(tool.pUI));
        EXPECT_EQ(pTypes[k].pRendererKey != nullptr, tool.pRenderer != nullptr);
    }
    EXPECT_EQ(FindToolDescriptor(74), nullptr);
}

// A descriptor that names a builder rule has a row of the builder rules, and
// its builder judges by that row; no other type has one.
TEST(ToolIdentityTest, TheBuilderRulesAreThoseTheDescriptorsName)
{
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    size_t nRules = 0;
    ToolBuilderRules::GetRows(nRules);
    size_t nNamed = 0;
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        SCOPED_TRACE(Trace(tool.nType));
        const ToolBuilderRule* pRule = ToolBuilderRules::Find(tool.nType);
        EXPECT_EQ(pRule != nullptr, tool.bBuilderRule);
        if (!tool.bBuilderRule) {
            continue;
        }
        ++nNamed;
        const ToolRegistration* pRow = FindRegistration(tool.nType);
        ASSERT_NE(pRow, nullptr);
        ASSERT_NE(pRow->makeBuilder, nullptr);
        const auto pShell = std::dynamic_pointer_cast<ShellToolBuilder>(pRow->makeBuilder());
        ASSERT_NE(pShell, nullptr) << "a builder that does not judge by its rule";
        EXPECT_EQ(pShell->GetToolType(), tool.nType);
    }
    EXPECT_EQ(nNamed, nRules);
}

// The registration table makes, for each id, the builder, UI and renderer
// classes its descriptor names, and nothing for an id whose descriptor names
// none.
TEST(ToolIdentityTest, TheRegistrationsMakeTheClassesTheDescriptorsName)
{
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    size_t nRegistrations = 0;
    GetToolRegistrations(nRegistrations);
    size_t nRegistered = 0;
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        SCOPED_TRACE(Trace(tool.nType));
        const ToolRegistration* pRow = FindRegistration(tool.nType);
        const bool bAny = tool.pBuilder != nullptr || tool.pUI != nullptr || tool.pRenderer != nullptr;
        ASSERT_EQ(pRow != nullptr, bAny);
        if (pRow == nullptr) {
            continue;
        }
        ++nRegistered;
        EXPECT_EQ(pRow->makeBuilder != nullptr ? ClassOf(pRow->makeBuilder()) : "(none)", NameOr(tool.pBuilder));
        EXPECT_EQ(pRow->makeUI != nullptr ? ClassOf(pRow->makeUI()) : "(none)", NameOr(tool.pUI));
        EXPECT_EQ(pRow->makeRenderer != nullptr ? ClassOf(pRow->makeRenderer()) : "(none)", NameOr(tool.pRenderer));
    }
    EXPECT_EQ(nRegistered, nRegistrations);
}

// Each start-up step walks a fixed order of its own; the order holds, once
// each, exactly the ids the step registers: those of its context whose
// descriptor names what the step makes (a help page: the type table's).
TEST(ToolIdentityTest, StartUpsOrdersHoldEveryDescriptorTheyRegister)
{
    struct Step
    {
        ToolRegistrationOrder eOrder;
        const char* pName;
        unsigned int nContext;
        bool (*registers)(const ToolDescriptor&, const ToolTypeInfo&);
    };
    const Step steps[] = {
        {ToolRegistrationOrder::FennicBuilders, "builders", ToolContextFennic,
         [](const ToolDescriptor& d, const ToolTypeInfo&) { return d.pBuilder != nullptr; }},
        {ToolRegistrationOrder::FennicUIs, "tool UIs", ToolContextFennic,
         [](const ToolDescriptor& d, const ToolTypeInfo&) { return d.pUI != nullptr; }},
        {ToolRegistrationOrder::FennicToolRenderers, "tool renderers", ToolContextFennic,
         [](const ToolDescriptor& d, const ToolTypeInfo&) { return d.pRenderer != nullptr; }},
        {ToolRegistrationOrder::HelpPages, "help pages", ToolContextFennic | ToolContextPRX,
         [](const ToolDescriptor&, const ToolTypeInfo& t) { return t.pHelpPage != nullptr; }},
        {ToolRegistrationOrder::Prx, "print preparation", ToolContextPRX,
         [](const ToolDescriptor& d, const ToolTypeInfo&) { return d.pBuilder != nullptr; }},
    };
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pName);
        size_t nOrder = 0;
        const unsigned int* pOrder = GetToolRegistrationOrder(step.eOrder, nOrder);
        std::set<unsigned int> ordered;
        for (size_t k = 0; k < nOrder; ++k) {
            EXPECT_TRUE(ordered.insert(pOrder[k]).second) << Trace(pOrder[k]) << " twice in the order";
        }
        std::set<unsigned int> expected;
        for (size_t k = 0; k < nTools; ++k) {
            const ToolTypeInfo* pType = FindToolType(pTools[k].nType);
            ASSERT_NE(pType, nullptr);
            if ((pType->nContexts & step.nContext) != 0 && step.registers(pTools[k], *pType)) {
                expected.insert(pTools[k].nType);
            }
        }
        EXPECT_EQ(ordered, expected);
    }
}

// The properties bar stacks, for a fresh tool of each type a builder makes,
// as many sections as the type's descriptor says: a panel registered under
// another type's id, twice, or not at all fails here.
TEST(ToolIdentityTest, ThePropertiesBarStacksTheSectionsTheDescriptorsCount)
{
    UIManager* pUI = UIManager::GetInstance();
    pUI->RegisterStandardToolPanels();
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    size_t nWithPanels = 0;
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        SCOPED_TRACE(Trace(tool.nType));
        if (tool.pBuilder == nullptr) {
            EXPECT_EQ(tool.nPanelSections, 0u) << "panel sections of a tool nothing builds";
            continue;
        }
        const std::shared_ptr<Tool> pTool = FreshTool(tool.nType);
        ASSERT_NE(pTool, nullptr) << "no way to make a tool of the type here";
        EXPECT_EQ(pTool->GetType(), static_cast<int>(tool.nType));
        EXPECT_EQ(pUI->CountToolPropertiesBuilders(pTool), tool.nPanelSections);
        nWithPanels += tool.nPanelSections != 0 ? 1 : 0;
    }
    EXPECT_GE(nWithPanels, 40u);
}

// The palettes' places are each taken once, from 0 up; no window command,
// palette slot or remote name is given by two starts or two tools.
TEST(ToolIdentityTest, TheDescriptorsStartsAndNamesAreEachGivenOnce)
{
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    std::map<ToolPalette, std::set<unsigned int>> places;
    std::set<std::string> commands;
    std::set<std::string> names;
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        SCOPED_TRACE(Trace(tool.nType));
        for (const ToolStart& start : tool.starts) {
            ASSERT_NE(start.pCommand, nullptr);
            EXPECT_TRUE(commands.insert(start.pCommand).second) << start.pCommand << " given twice";
            if (start.ePalette == ToolPalette::None) {
                EXPECT_EQ(start.pPaletteSlot, nullptr);
                EXPECT_EQ(start.pLabel, nullptr);
                EXPECT_EQ(start.pIcon, nullptr);
                EXPECT_EQ(start.nPlace, 0u);
                continue;
            }
            EXPECT_TRUE(places[start.ePalette].insert(start.nPlace).second) << start.pCommand << "'s place taken";
            ASSERT_NE(start.pPaletteSlot, nullptr);
            EXPECT_TRUE(commands.insert(start.pPaletteSlot).second) << start.pPaletteSlot << " given twice";
        }
        for (const ToolRemoteName& name : tool.remoteNames) {
            ASSERT_NE(name.sName, nullptr);
            ASSERT_NE(name.sSlot, nullptr);
            EXPECT_TRUE(names.insert(name.sName).second) << name.sName << " given twice";
            const QByteArray signature = QByteArray(name.sSlot) + "()";
            EXPECT_GE(MainWindow::staticMetaObject.indexOfSlot(signature.constData()), 0)
                << name.sName << ": no such window command " << name.sSlot;
        }
        if (tool.nLeastVisible != 0) {
            bool bPalette = false;
            for (const ToolStart& start : tool.starts) {
                bPalette = bPalette || start.ePalette != ToolPalette::None;
            }
            EXPECT_TRUE(bPalette) << "a least number of visible objects without a palette button";
        }
    }
    for (const auto& palette : places) {
        ASSERT_FALSE(palette.second.empty());
        EXPECT_EQ(*palette.second.rbegin() + 1, palette.second.size()) << "a place left empty";
    }
}

// The tool rows and the remote names are the descriptors' starts and names:
// every row of them is one of a descriptor, with its id, panel mode and least
// number of visible objects, and every start and name has its row.
TEST(ToolIdentityTest, TheToolRowsAndRemoteNamesAreTheDescriptors)
{
    size_t nRows = 0;
    const ToolRow* pRows = GetToolRows(nRows);
    size_t nNames = 0;
    const ToolCommandName* pNames = ToolCommandNames(nNames);
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    size_t nStarts = 0;
    size_t nPanelsOnly = 0;
    size_t nRemoteNames = 0;
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        SCOPED_TRACE(Trace(tool.nType));
        nStarts += tool.starts.size();
        nPanelsOnly += tool.starts.size() == 0 && tool.ePanelMode != PanelMode::None ? 1 : 0;
        nRemoteNames += tool.remoteNames.size();
        EXPECT_EQ(ToolPanelMode(tool.nType), tool.ePanelMode);
        EXPECT_EQ(ToolLeastVisibleObjects(tool.nType), tool.nLeastVisible);
        for (const ToolStart& start : tool.starts) {
            const ToolRow* pRow = FindToolRowByCommand(start.pCommand);
            ASSERT_NE(pRow, nullptr) << start.pCommand;
            EXPECT_EQ(pRow->nType, tool.nType);
            EXPECT_EQ(NameOr(pRow->pKey), NameOr(start.pKey));
            EXPECT_EQ(pRow->ePalette, start.ePalette);
            EXPECT_EQ(NameOr(pRow->pLabel), NameOr(start.pLabel));
            EXPECT_EQ(pRow->bTranslated, start.bTranslated);
            EXPECT_EQ(NameOr(pRow->pIcon), NameOr(start.pIcon));
            EXPECT_EQ(NameOr(pRow->pPaletteSlot), NameOr(start.pPaletteSlot));
            EXPECT_EQ(pRow->ePanelMode, tool.ePanelMode);
            EXPECT_EQ(pRow->nLeastVisible, start.ePalette != ToolPalette::None ? tool.nLeastVisible : 0u);
        }
        for (const ToolRemoteName& name : tool.remoteNames) {
            const ToolCommandName* pName = FindToolCommandName(name.sName);
            ASSERT_NE(pName, nullptr) << name.sName;
            EXPECT_EQ(pName->nToolID, static_cast<int>(tool.nType));
            EXPECT_STREQ(pName->sSlot, name.sSlot);
            EXPECT_EQ(pName->nOperation, name.nOperation);
            EXPECT_EQ(pName->nFallbackToolID, name.nFallbackToolID);
            EXPECT_EQ(pName->bClearGroupStart, name.bClearGroupStart);
        }
    }
    EXPECT_EQ(nRows, nStarts + nPanelsOnly);
    EXPECT_EQ(nNames, nRemoteNames);
    // The palettes list their rows in their places, the edit palette first.
    std::vector<std::pair<ToolPalette, unsigned int>> vPalette;
    for (size_t k = 0; k < nRows; ++k) {
        if (pRows[k].ePalette == ToolPalette::None) {
            continue;
        }
        const ToolDescriptor* pTool = FindToolDescriptor(pRows[k].nType);
        ASSERT_NE(pTool, nullptr);
        for (const ToolStart& start : pTool->starts) {
            if (start.pPaletteSlot != nullptr && std::strcmp(start.pPaletteSlot, pRows[k].pPaletteSlot) == 0) {
                vPalette.emplace_back(start.ePalette, start.nPlace);
            }
        }
    }
    ASSERT_FALSE(vPalette.empty());
    EXPECT_TRUE(std::is_sorted(vPalette.begin(), vPalette.end()));
    for (size_t k = 0; k < nNames; ++k) {
        EXPECT_NE(FindToolDescriptor(static_cast<unsigned int>(pNames[k].nToolID)), nullptr) << pNames[k].sName;
    }
}

// Every palette button starts a tool type some context registers, through a
// slot of the UI manager and, once the tool is made, a command the window
// has; no palette lists one command twice.
TEST(ToolIdentityTest, EveryPaletteRowNamesARegisteredToolAndAWindowCommand)
{
    ToolFactoryTable factories;
    AddStandardToolFactories(factories);
    size_t nRows = 0;
    const ToolRow* pRows = GetToolRows(nRows);
    ASSERT_GT(nRows, 0u);
    for (const ToolPalette ePalette : {ToolPalette::Edit, ToolPalette::Analysis}) {
        SCOPED_TRACE(ePalette == ToolPalette::Edit ? "edit" : "analysis");
        std::set<std::string> commands;
        size_t nPaletteRows = 0;
        for (size_t k = 0; k < nRows; ++k) {
            const ToolRow& row = pRows[k];
            if (row.ePalette != ePalette) {
                continue;
            }
            ++nPaletteRows;
            SCOPED_TRACE(row.pCommand != nullptr ? row.pCommand : "(no command)");
            const ToolTypeInfo* pType = FindToolType(row.nType);
            ASSERT_NE(pType, nullptr) << Trace(row.nType);
            EXPECT_NE(pType->nContexts, 0u) << "a palette row for a type no context registers";
            EXPECT_NE(row.pLabel, nullptr);
            EXPECT_NE(row.pIcon, nullptr);
            ASSERT_NE(row.pPaletteSlot, nullptr);
            const QByteArray paletteSlot = QByteArray(row.pPaletteSlot) + "()";
            EXPECT_GE(UIManager::staticMetaObject.indexOfSlot(paletteSlot.constData()), 0)
                << "no such UI manager slot " << row.pPaletteSlot;
            ASSERT_NE(row.pCommand, nullptr);
            // A row of a tool this build does not make yet names a command the
            // window lacks, and the palette shows it disabled; a tool that is
            // made is started by a command the window has.
            const QByteArray signature = QByteArray(row.pCommand) + "()";
            const bool bCommand = MainWindow::staticMetaObject.indexOfSlot(signature.constData()) >= 0;
            EXPECT_TRUE(bCommand || factories.FindBuilderFactory(row.nType) == nullptr)
                << "no such window command";
            EXPECT_TRUE(commands.insert(row.pCommand).second) << "listed twice";
        }
        EXPECT_GT(nPaletteRows, 0u);
    }
}

// The panel switch takes its mode from the type of the running tool: each
// row names a known type, the rows of one type agree on its mode, and a row
// outside the palettes starts its tool by a window command or gives the
// type's panel.
TEST(ToolIdentityTest, ThePanelSwitchNamesEachKnownTypeOnce)
{
    size_t nRows = 0;
    const ToolRow* pRows = GetToolRows(nRows);
    std::map<unsigned int, PanelMode> modes;
    size_t nModes = 0;
    for (size_t k = 0; k < nRows; ++k) {
        const ToolRow& row = pRows[k];
        SCOPED_TRACE(Trace(row.nType));
        EXPECT_NE(FindToolType(row.nType), nullptr);
        EXPECT_GE(static_cast<int>(row.ePanelMode), 0);
        EXPECT_TRUE(row.pCommand != nullptr || row.ePanelMode != PanelMode::None)
            << "a row that neither starts nor shows anything";
        if (row.ePalette == ToolPalette::None) {
            EXPECT_EQ(row.pPaletteSlot, nullptr);
            EXPECT_EQ(row.pLabel, nullptr);
        }
        if (row.ePanelMode == PanelMode::None) {
            continue;
        }
        ++nModes;
        const auto inserted = modes.emplace(row.nType, row.ePanelMode);
        EXPECT_EQ(inserted.first->second, row.ePanelMode) << "the type's rows give two panel modes";
        EXPECT_EQ(ToolPanelMode(row.nType), row.ePanelMode);
    }
    EXPECT_GT(nModes, 0u);
    EXPECT_EQ(ToolPanelMode(ToolTypeId::Generic), PanelMode::None);
}

// The palettes' selection test takes the least number of visible objects from
// the type's rows: they agree on it, and only palette rows give one.
TEST(ToolIdentityTest, TheRowsOfATypeAgreeOnTheVisibleObjectsItNeeds)
{
    size_t nRows = 0;
    const ToolRow* pRows = GetToolRows(nRows);
    std::map<unsigned int, unsigned int> least;
    for (size_t k = 0; k < nRows; ++k) {
        const ToolRow& row = pRows[k];
        SCOPED_TRACE(Trace(row.nType));
        const auto inserted = least.emplace(row.nType, row.nLeastVisible);
        EXPECT_EQ(inserted.first->second, row.nLeastVisible) << "the type's rows need two counts of visible objects";
        EXPECT_EQ(ToolLeastVisibleObjects(row.nType), row.nLeastVisible);
        if (row.ePalette == ToolPalette::None) {
            EXPECT_EQ(row.nLeastVisible, 0u);
        }
    }
    EXPECT_EQ(ToolLeastVisibleObjects(ToolTypeId::Generic), 0u);
}

// The panel modes are the numbers the UI manager reports (GetPanelMode) and
// the remote commands and tests read.
TEST(ToolIdentityTest, ThePanelModesKeepTheirNumbers)
{
    const std::pair<PanelMode, int> modes[] = {
        {PanelMode::None, 0}, {PanelMode::PartLibrary, 1}, {PanelMode::Stamp, 2}, {PanelMode::Select, 3},
        {PanelMode::SelectEdit, 4}, {PanelMode::Sculpt, 5}, {PanelMode::DropAccept, 6}, {PanelMode::EditAccept, 7},
        {PanelMode::GenericAccept, 8}, {PanelMode::AnalysisPalette, 9}, {PanelMode::EditPalette, 10},
        {PanelMode::Hollow, 11}, {PanelMode::Inspector, 12}, {PanelMode::Thickness, 13}, {PanelMode::Units, 14},
        {PanelMode::Measure, 15}, {PanelMode::MeshQuery, 16}, {PanelMode::Stability, 17},
        {PanelMode::Overhang, 18}, {PanelMode::Boolean, 19}, {PanelMode::DuplicateRan, 20},
        {PanelMode::WeldCracksRan, 21}, {PanelMode::DiscardRan, 22}, {PanelMode::Strength, 23},
        {PanelMode::SliceAnalysis, 24}, {PanelMode::Deviation, 25}, {PanelMode::Clearance, 26},
        {PanelMode::PrintPreview, 27}, {PanelMode::Gallery, 28}, {PanelMode::MakeSlices, 29},
        {PanelMode::SeparateShellsRan, 30}, {PanelMode::MakePattern, 31}, {PanelMode::MakeSolid, 32},
        {PanelMode::SymmetryPlane, 33}, {PanelMode::Orientation, 34}, {PanelMode::PrintBedLayout, 35},
        {PanelMode::Pivot, 36}, {PanelMode::AlignToTarget, 37}, {PanelMode::InteriorSurface, 38},
        {PanelMode::SmoothBrush, 39},
    };
    std::set<int> numbers;
    for (const auto& mode : modes) {
        EXPECT_EQ(static_cast<int>(mode.first), mode.second);
        EXPECT_TRUE(numbers.insert(mode.second).second) << mode.second << " listed twice";
    }
    EXPECT_EQ(numbers.size(), 40u);
}

// A tool command's key is the one its row gives: the window writes it on the
// command's action, and no two rows give one key.
TEST(ToolIdentityTest, EveryToolKeyIsOnItsWindowCommand)
{
    const std::vector<WindowShortcut> vShortcuts = GetWindowShortcuts();
    size_t nRows = 0;
    const ToolRow* pRows = GetToolRows(nRows);
    std::set<std::string> keys;
    size_t nKeys = 0;
    for (size_t k = 0; k < nRows; ++k) {
        const ToolRow& row = pRows[k];
        if (row.pKey == nullptr) {
            continue;
        }
        ++nKeys;
        SCOPED_TRACE(row.pKey);
        ASSERT_NE(row.pCommand, nullptr);
        EXPECT_TRUE(keys.insert(row.pKey).second) << "two rows give the key";
        const QKeySequence key(QString::fromLatin1(row.pKey), QKeySequence::PortableText);
        ASSERT_FALSE(key.isEmpty());
        EXPECT_EQ(key.toString(QKeySequence::PortableText), QString::fromLatin1(row.pKey)) << "not in portable text";
        bool bFound = false;
        for (const WindowShortcut& shortcut : vShortcuts) {
            const std::string sSlot = shortcut.pSlot;
            const bool bOwn = sSlot == std::string("1") + row.pCommand + "()" ||
                              (row.pPaletteSlot != nullptr && sSlot == std::string("1") + row.pPaletteSlot + "()");
            if (bOwn && shortcut.vKeys.contains(key)) {
                bFound = true;
            }
        }
        EXPECT_TRUE(bFound) << "the window writes the key on no action of " << row.pCommand;
    }
    EXPECT_GE(nKeys, 20u);
}

// A key that works window-wide starts one command only: the tool starts
// (S, R, Shift+R, 1 to 5 ...) and the one-key hot keys never share one. A
// key bound to a single widget is left out: it works only while that widget
// has the focus.
TEST(ToolIdentityTest, NoTwoWindowWideCommandsShareAKey)
{
    const std::vector<WindowShortcut> vShortcuts = GetWindowShortcuts();
    ASSERT_FALSE(vShortcuts.empty());
    std::map<QString, std::string> owners;
    size_t nToolStarts = 0;
    for (const WindowShortcut& shortcut : vShortcuts) {
        const std::string sSlot = shortcut.pSlot;
        if (sSlot.find("OnBegin") != std::string::npos) {
            ++nToolStarts;
        }
        if (shortcut.eContext == Qt::WidgetShortcut) {
            continue;
        }
        for (const QKeySequence& key : shortcut.vKeys) {
            const QString sKey = key.toString(QKeySequence::PortableText);
            SCOPED_TRACE(sKey.toStdString());
            EXPECT_FALSE(sKey.isEmpty()) << sSlot;
            const auto inserted = owners.emplace(sKey, sSlot);
            EXPECT_TRUE(inserted.second) << sSlot << " and " << inserted.first->second << " share the key";
        }
    }
    EXPECT_GE(nToolStarts, 20u) << "the tool starts carry their keys";
}

// A start's one-key hot key is bound window-wide to the hot key's own
// command (OnHotKey_I for I), which chooses between at most two starts: one
// while face selection runs, one outside it.
TEST(ToolIdentityTest, EveryHotKeyIsBoundToItsHotKeyCommand)
{
    const std::vector<WindowShortcut> vShortcuts = GetWindowShortcuts();
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    std::map<std::string, std::vector<std::string>> hotKeys;
    for (size_t k = 0; k < nTools; ++k) {
        for (const ToolStart& start : pTools[k].starts) {
            if (start.pHotKey != nullptr) {
                hotKeys[start.pHotKey].push_back(start.pCommand);
            }
        }
    }
    ASSERT_FALSE(hotKeys.empty());
    for (const auto& hotKey : hotKeys) {
        SCOPED_TRACE(hotKey.first);
        EXPECT_LE(hotKey.second.size(), 2u) << "a hot key for more than two starts";
        const QKeySequence key(QString::fromStdString(hotKey.first), QKeySequence::PortableText);
        ASSERT_EQ(key.count(), 1);
        const std::string sSlot = "OnHotKey_" + hotKey.first;
        EXPECT_GE(MainWindow::staticMetaObject.indexOfSlot((sSlot + "()").c_str()), 0) << "no command " << sSlot;
        bool bBound = false;
        for (const WindowShortcut& shortcut : vShortcuts) {
            if (std::string(shortcut.pSlot) == "1" + sSlot + "()") {
                EXPECT_NE(shortcut.eContext, Qt::WidgetShortcut);
                bBound = bBound || shortcut.vKeys.contains(key);
            }
        }
        EXPECT_TRUE(bBound) << "the window binds " << hotKey.first << " to no " << sSlot;
    }
}

}  // namespace
}  // namespace fc
