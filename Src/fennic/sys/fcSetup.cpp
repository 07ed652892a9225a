/*
 * Registers the tools' builders, user interfaces, renderers and help pages in fixed orders. An
 * order list gives the sequence of ids, the tool type table decides whether an id belongs to the
 * context and has the needed entry, and ToolFactoryTable supplies the functions that make the
 * objects. The factories must be added before a registration function runs, because an id without
 * one is passed over silently. The help pages need no factories and ignore the context.
 */
#include "sys/fcSetup.h"

#include <QString>

#include <iterator>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeTable.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/toolui/TransformToolFactories.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ToolRenderer.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/ToolFactoryTable.h"
#include "sys/AnalysisToolFactories.h"
#include "sys/ToolSubsystemFactories.h"
#include "tools/BrushToolFactories.h"
#include "tools/CreatePivotToolFactories.h"

namespace fc {

namespace {

// ---- Registration orders ----------------------------------------------------------------------

const unsigned int g_FennicBuilderOrder[] = {
    45, 27, 26, 39, 6,  40, 50, 52, 23,  9,   10,  11,  42,  16,  15, 8,  2,  24, 25,
    21, 55, 51, 53, 17, 49, 19, 28, 29,  30,  47,  71,  72,  73,  48, 60, 68, 38, 20,
    13, 14, 12, 41, 56, 44, 5,  22, 3,   18,  43,  37,  32,  34,  33, 35, 36, 63, 58,
    64, 59, 62, 61, 66, 67, 65, 505, 57, 501, 502, 503, 69, 54, 46, 506, 525};

// The lists are independent, so a new tool must be entered in each one it needs. Id 39, for
// example, is in the builder and renderer lists but not here, so RegisterToolUIs gives it no
// interface.
const unsigned int g_FennicUIOrder[] = {
    45, 27, 26, 52, 10, 11, 16, 15, 8,  2,  24, 25, 54, 53, 17, 49, 71, 36,  63,  48,  38,  60, 68, 20, 13, 14,
    12, 56, 44, 5,  22, 35, 18, 3,  62, 58, 64, 59, 61, 66, 67, 43, 57, 34, 46, 32, 65, 506, 501, 505, 502, 503};

const unsigned int g_FennicToolRendererOrder[] = {
    27, 45, 39, 506, 503, 67, 52, 66, 10, 11, 2,  8,  55,  51,  53,  49, 36, 505, 47, 48, 60,
    68, 38, 71, 72,  73,  56, 44, 62, 22, 3,  58, 61, 35,  64,  59,  43, 63, 57,  34, 502, 501,
    30, 46, 65, 26,  6,   16, 15, 24, 25, 17, 19, 20, 13,  14,  12,  5,  18, 54,  69, 525};

// Id 504 is here although the three fennic lists lack it: help pages are not filtered by context.
const unsigned int g_HelpPageOrder[] = {23, 10, 15, 16, 2,  24, 17, 36, 60, 59, 13, 12, 54, 21,
                                        22, 5,  33, 58, 35, 18, 61, 32, 501, 34, 42, 44, 8, 51,
                                        47, 48, 38, 14, 43, 37, 28, 29, 505, 30, 45, 19, 25, 504};

// The print-preparation context registers the print tool, then the overhang tool.
const unsigned int g_PrxOrder[] = {504, 59};

// Calls visit(row) for each id of the order that the table registers in the
// context and that passes the row filter.
template <size_t N, typename Filter, typename Visit>
void ForEachRow(const unsigned int (&order)[N], ToolContextFlag eContext, Filter filter, Visit visit)
{
    // Visits follow the order of the array, not of the table. nContexts is a set of bits, so a row
    // shared by both contexts passes for either. The null test must come first, because the filter
    // reads the row.
    for (unsigned int nType : order) {
        const ToolTypeInfo* pRow = FindToolType(nType);
        if (pRow != nullptr && (pRow->nContexts & eContext) != 0 && filter(*pRow)) {
            visit(*pRow);
        }
    }
}

bool Always(const ToolTypeInfo&) { return true; }
// These filters make the table decide: a row without the entry is skipped even when a factory
// exists for its id.
bool HasUIClass(const ToolTypeInfo& row) { return row.pUIClass != nullptr; }
bool HasRendererKey(const ToolTypeInfo& row) { return row.pRendererKey != nullptr; }

template <size_t N>
void RegisterBuilders(const unsigned int (&order)[N], ToolContextFlag eContext, ToolRegistry& registry,
                      const ToolFactoryTable& factories)
{
    ForEachRow(order, eContext, Always, [&](const ToolTypeInfo& row) {
        // Looked up before the reservation, so an id without a factory stays unreserved in the
        // registry.
        const ToolFactoryTable::BuilderFactory* pMake = factories.FindBuilderFactory(row.nType);
        if (pMake == nullptr) {
            return;
        }
        // An id reserved twice is a fault of the tables: reported, and the
        // later builder wins.
        const bool bIDOK = registry.ReserveID(row.nType);
        // The reservation is made outside the assertion, so it does not depend on whether fcASSERT
        // evaluates its argument.
        fcASSERT(bIDOK);
        registry.RegisterBuilder(row.nType, (*pMake)());
    });
}

template <size_t N>
void RegisterUIs(const unsigned int (&order)[N], ToolContextFlag eContext, const ToolUIRegistrar& registerUI,
                 const ToolFactoryTable& factories)
{
    ForEachRow(order, eContext, HasUIClass, [&](const ToolTypeInfo& row) {
        // Each registration makes a new interface object and hands it to the callback together
        // with its id.
        if (const ToolFactoryTable::UIFactory* pMake = factories.FindUIFactory(row.nType)) {
            registerUI(row.nType, (*pMake)());
        }
    });
}

template <size_t N>
void RegisterRenderers(const unsigned int (&order)[N], ToolContextFlag eContext, SceneRenderer& sceneRenderer,
                       const ToolFactoryTable& factories)
{
    ForEachRow(order, eContext, HasRendererKey, [&](const ToolTypeInfo& row) {
        // One entry holds both functions. C++ does not fix which argument below is evaluated
        // first, so makeTool and makeRenderer must not rely on each other's effects.
        if (const ToolFactoryTable::RendererFactories* pMake = factories.FindRendererFactories(row.nType)) {
            // The tool prototype only supplies the key; it is released here.
            sceneRenderer.RegisterToolRenderer(pMake->makeTool(), pMake->makeRenderer());
        }
    });
}

}  // namespace

// Adds to a table the caller owns, so a separate set of factories can be built without touching
// the shared one.
void AddStandardToolFactories(ToolFactoryTable& factories)
{
    // Each tool subsystem adds its tools' factories through its own
    // registration function, as its tools are built.
    AddSelectionToolFactories(factories);
    AddEditToolFactories(factories);
    AddObjectToolFactories(factories);
    AddPartToolFactories(factories);
    AddTransformToolFactories(factories);
    AddBrushToolFactories(factories);
    AddCreatePivotToolFactories(factories);
    AddAnalysisToolFactories(factories);
}

ToolFactoryTable& GetStandardToolFactories()
{
    // Filled once, on the first call, and then shared. The reference is not const: a factory added
    // later is seen by registrations that run afterwards, but not by those already done.
    static ToolFactoryTable s_Factories = [] {
        ToolFactoryTable factories;
        AddStandardToolFactories(factories);
        return factories;
    }();
    return s_Factories;
}

void RegisterToolBuilders(ToolRegistry& registry, const ToolFactoryTable& factories)
{
    RegisterBuilders(g_FennicBuilderOrder, ToolContextFennic, registry, factories);
}

void RegisterPrxToolBuilders(ToolRegistry& registry, const ToolFactoryTable& factories)
{
    // Id 59 is also in the fennic builder list. If its row carries both context flags, registering
    // both sets in one registry reserves it twice and trips the assertion in RegisterBuilders.
    RegisterBuilders(g_PrxOrder, ToolContextPRX, registry, factories);
}

void RegisterToolUIs(const ToolUIRegistrar& registerUI, const ToolFactoryTable& factories)
{
    RegisterUIs(g_FennicUIOrder, ToolContextFennic, registerUI, factories);
}

void RegisterPrxToolUIs(const ToolUIRegistrar& registerUI, const ToolFactoryTable& factories)
{
    RegisterUIs(g_PrxOrder, ToolContextPRX, registerUI, factories);
}

void RegisterSORenderers(SceneRenderer& sceneRenderer) { RegisterStandardSORenderers(sceneRenderer); }

// Both contexts get the same set here; unlike the tool renderers, it is not chosen by an order
// list or a context flag.
void RegisterPrxSORenderers(SceneRenderer& sceneRenderer) { RegisterSORenderers(sceneRenderer); }

void RegisterToolRenderers(SceneRenderer& sceneRenderer, const ToolFactoryTable& factories)
{
    RegisterRenderers(g_FennicToolRendererOrder, ToolContextFennic, sceneRenderer, factories);
}

void RegisterPrxToolRenderers(SceneRenderer& sceneRenderer, const ToolFactoryTable& factories)
{
    RegisterRenderers(g_PrxOrder, ToolContextPRX, sceneRenderer, factories);
}

void RegisterToolHelpPages(HelpDatabase& helpDatabase)
{
    // The locale is read once per call, so pages registered earlier keep their language when it
    // changes later.
    const QString sLocale = Config::GetInstance()->GetLocale();
    // Only these two locales have a suffix. A page named "x" gives tool_help/x_ja_JP.html and .xml
    // for ja_JP, and tool_help/x.html and .xml for de_DE.
    const QString sSuffix = (sLocale == QLatin1String("zh_CN") || sLocale == QLatin1String("ja_JP"))
                                ? QStringLiteral("_") + sLocale
                                : QString();
    for (unsigned int nType : g_HelpPageOrder) {
        const ToolTypeInfo* pRow = FindToolType(nType);
        // An unknown id or a row without a page is skipped before any path is built, so
        // AddToolHelp is not called for it.
        if (pRow == nullptr || pRow->pHelpPage == nullptr) {
            continue;
        }
        const QString sBase = QStringLiteral("tool_help/") + QLatin1String(pRow->pHelpPage) + sSuffix;
        const QString sHTMLPath = xgm::AbstractUI::GetResourcesPath(sBase + QStringLiteral(".html"));
        const QString sXMLPath = xgm::AbstractUI::GetResourcesPath(sBase + QStringLiteral(".xml"));
        // A page that cannot be read leaves the tool on the placeholders.
        helpDatabase.AddToolHelp(static_cast<int>(nType), sXMLPath, sHTMLPath);
    }
}

}  // namespace fc
