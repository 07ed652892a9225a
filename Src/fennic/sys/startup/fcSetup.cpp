/*
 * Fills the registries from which the modelling and the print-preparation context take their
 * tools. The builder, UI and tool-renderer steps pass a fixed id list and a context flag to a
 * registration template; ForEachRow looks the ids up in the table of tool types and drops rows
 * that lack the context bit or the field the step needs. For the rest, the template asks the
 * caller's factory table for a factory and hands the result to the registry, UI registrar or scene
 * renderer. The help step walks its own list and builds resource paths from the table and the
 * locale. The one changeable state kept here is the program-wide factory table, built on first
 * use.
 */
#include "sys/startup/fcSetup.h"

#include <QString>

#include <iterator>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolRegistry.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/renderers/ToolRenderer.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/ToolSubsystemFactories.h"

namespace fc {

namespace {

// ---- Registration orders ----------------------------------------------------------------------
// Each step registers its ids in the order of its list, which start-up has
// always kept. A list holds, once each, every id of the tool descriptors that
// the step registers in its context (ToolIdentityTest): a new tool adds its
// id to the lists of the steps it needs.

const unsigned int g_FennicBuilderOrder[] = {
    ToolTypeId::AlignSO, ToolTypeId::AlignToTarget, ToolTypeId::AttractToTarget, ToolTypeId::Boolean,
    ToolTypeId::Bridge, ToolTypeId::Combine, ToolTypeId::CreateFaceGroup, ToolTypeId::CurveHandle, ToolTypeId::Deform,
    ToolTypeId::Discard, ToolTypeId::DragDrop, ToolTypeId::DragDropSolid, ToolTypeId::Duplicate, ToolTypeId::Extract,
    ToolTypeId::Extrude, ToolTypeId::FacePlanarCut, ToolTypeId::FaceSelection, ToolTypeId::FaceTransform,
    ToolTypeId::FaceVariationalMove, ToolTypeId::FlipNormals, ToolTypeId::Unwrap, ToolTypeId::GenerateFaceGroups,
    ToolTypeId::Hair, ToolTypeId::Handle, ToolTypeId::Hollow, ToolTypeId::JoinBoundary, ToolTypeId::MakePart,
    ToolTypeId::MakeSolidPart, ToolTypeId::MakePolygon, ToolTypeId::MakeSolid, ToolTypeId::CreateInteriorSurface,
    ToolTypeId::ExtractExteriorSurface, ToolTypeId::SplitNonManifoldSurface, ToolTypeId::MakePattern,
    ToolTypeId::Measuring, ToolTypeId::MeshQuery, ToolTypeId::Mirror, ToolTypeId::Offset, ToolTypeId::Reduce,
    ToolTypeId::Remesh, ToolTypeId::Replace, ToolTypeId::Separate, ToolTypeId::SetUV, ToolTypeId::SimpleCutSO,
    ToolTypeId::SmoothBoundary, ToolTypeId::Smooth, ToolTypeId::StrokeSelection, ToolTypeId::StitchBoundary,
    ToolTypeId::TransformSO, ToolTypeId::WeldCracks, ToolTypeId::SurfaceBrush, ToolTypeId::VolumeBrush,
    ToolTypeId::SmoothBrush, ToolTypeId::Stamp, ToolTypeId::Inspector, ToolTypeId::ThicknessAnalysis,
    ToolTypeId::Stability, ToolTypeId::Orientation, ToolTypeId::Overhang, ToolTypeId::SliceAnalysis,
    ToolTypeId::Strength, ToolTypeId::DeviationAnalysis, ToolTypeId::ClearanceAnalysis, ToolTypeId::PrintBedLayout,
    ToolTypeId::MakeSlices, ToolTypeId::UVLayout, ToolTypeId::Units, ToolTypeId::UnifyPatches,
    ToolTypeId::ConvexDecomposition, ToolTypeId::PythonMeshEdit, ToolTypeId::FitPrimitive, ToolTypeId::SeparateShells,
    ToolTypeId::CreatePivot, ToolTypeId::ExportSVG};

// An id missing here gets no UI prototype, whatever its table row says: Boolean has an entry among
// the builders and the tool renderers but none in this list. The order is independent of the
// builder list.
const unsigned int g_FennicUIOrder[] = {
    ToolTypeId::AlignSO, ToolTypeId::AlignToTarget, ToolTypeId::AttractToTarget, ToolTypeId::CurveHandle,
    ToolTypeId::Deform, ToolTypeId::DragDrop, ToolTypeId::DragDropSolid, ToolTypeId::Extract, ToolTypeId::Extrude,
    ToolTypeId::FacePlanarCut, ToolTypeId::FaceSelection, ToolTypeId::FaceTransform, ToolTypeId::FaceVariationalMove,
    ToolTypeId::FitPrimitive, ToolTypeId::Hair, ToolTypeId::Handle, ToolTypeId::Hollow,
    ToolTypeId::CreateInteriorSurface, ToolTypeId::Inspector, ToolTypeId::ThicknessAnalysis, ToolTypeId::MakePattern,
    ToolTypeId::Mirror, ToolTypeId::Measuring, ToolTypeId::MeshQuery, ToolTypeId::Offset, ToolTypeId::Reduce,
    ToolTypeId::Remesh, ToolTypeId::Replace, ToolTypeId::SetUV, ToolTypeId::SimpleCutSO, ToolTypeId::SmoothBoundary,
    ToolTypeId::Smooth, ToolTypeId::Stamp, ToolTypeId::StitchBoundary, ToolTypeId::StrokeSelection,
    ToolTypeId::SliceAnalysis, ToolTypeId::Stability, ToolTypeId::Orientation, ToolTypeId::Overhang,
    ToolTypeId::Strength, ToolTypeId::DeviationAnalysis, ToolTypeId::ClearanceAnalysis, ToolTypeId::TransformSO,
    ToolTypeId::UVLayout, ToolTypeId::VolumeBrush, ToolTypeId::SeparateShells, ToolTypeId::SurfaceBrush,
    ToolTypeId::PrintBedLayout, ToolTypeId::CreatePivot, ToolTypeId::Units, ToolTypeId::MakeSlices,
    ToolTypeId::UnifyPatches, ToolTypeId::ConvexDecomposition};

// SurfaceBrush is in the builder and UI lists but has no entry here, so this step registers no
// renderer for it. Ids that do stand here still need a renderer key in their table row, or
// HasRendererKey drops them.
const unsigned int g_FennicToolRendererOrder[] = {
    ToolTypeId::AlignToTarget, ToolTypeId::AlignSO, ToolTypeId::Boolean, ToolTypeId::CreatePivot,
    ToolTypeId::ConvexDecomposition, ToolTypeId::ClearanceAnalysis, ToolTypeId::CurveHandle, ToolTypeId::Deform,
    ToolTypeId::DeviationAnalysis, ToolTypeId::DragDrop, ToolTypeId::DragDropSolid, ToolTypeId::FaceSelection,
    ToolTypeId::FacePlanarCut, ToolTypeId::Unwrap, ToolTypeId::GenerateFaceGroups, ToolTypeId::Hair, ToolTypeId::Hollow,
    ToolTypeId::Inspector, ToolTypeId::MakeSlices, ToolTypeId::MakeSolid, ToolTypeId::MakePattern,
    ToolTypeId::Measuring, ToolTypeId::MeshQuery, ToolTypeId::Mirror, ToolTypeId::CreateInteriorSurface,
    ToolTypeId::ExtractExteriorSurface, ToolTypeId::SplitNonManifoldSurface, ToolTypeId::SetUV, ToolTypeId::SimpleCutSO,
    ToolTypeId::SliceAnalysis, ToolTypeId::Smooth, ToolTypeId::StrokeSelection, ToolTypeId::Stability,
    ToolTypeId::Strength, ToolTypeId::Stamp, ToolTypeId::Orientation, ToolTypeId::Overhang, ToolTypeId::TransformSO,
    ToolTypeId::ThicknessAnalysis, ToolTypeId::UVLayout, ToolTypeId::VolumeBrush, ToolTypeId::UnifyPatches,
    ToolTypeId::Units, ToolTypeId::MakePolygon, ToolTypeId::SeparateShells, ToolTypeId::PrintBedLayout,
    ToolTypeId::AttractToTarget, ToolTypeId::Bridge, ToolTypeId::Extract, ToolTypeId::Extrude,
    ToolTypeId::FaceTransform, ToolTypeId::FaceVariationalMove, ToolTypeId::Handle, ToolTypeId::JoinBoundary,
    ToolTypeId::Offset, ToolTypeId::Reduce, ToolTypeId::Remesh, ToolTypeId::Replace, ToolTypeId::SmoothBoundary,
    ToolTypeId::StitchBoundary, ToolTypeId::FitPrimitive, ToolTypeId::PythonMeshEdit, ToolTypeId::ExportSVG};

// These ids are walked without a context test, which is why PrintPreview can stand here although
// the modelling lists do not hold it. What an id needs instead is a help page in its table row.
const unsigned int g_HelpPageOrder[] = {
    ToolTypeId::Deform, ToolTypeId::DragDrop, ToolTypeId::Extrude, ToolTypeId::Extract, ToolTypeId::FaceSelection,
    ToolTypeId::FaceTransform, ToolTypeId::Handle, ToolTypeId::Inspector, ToolTypeId::Measuring, ToolTypeId::Overhang,
    ToolTypeId::Reduce, ToolTypeId::Replace, ToolTypeId::FitPrimitive, ToolTypeId::FlipNormals, ToolTypeId::Smooth,
    ToolTypeId::SmoothBoundary, ToolTypeId::SmoothBrush, ToolTypeId::Stability, ToolTypeId::Stamp,
    ToolTypeId::StitchBoundary, ToolTypeId::Strength, ToolTypeId::SurfaceBrush, ToolTypeId::Units,
    ToolTypeId::VolumeBrush, ToolTypeId::Duplicate, ToolTypeId::SimpleCutSO, ToolTypeId::FacePlanarCut,
    ToolTypeId::GenerateFaceGroups, ToolTypeId::MakeSolid, ToolTypeId::MakePattern, ToolTypeId::Mirror,
    ToolTypeId::Remesh, ToolTypeId::TransformSO, ToolTypeId::WeldCracks, ToolTypeId::MakePart,
    ToolTypeId::MakeSolidPart, ToolTypeId::MakeSlices, ToolTypeId::MakePolygon, ToolTypeId::AlignSO,
    ToolTypeId::JoinBoundary, ToolTypeId::FaceVariationalMove, ToolTypeId::PrintPreview};

// The print-preparation context registers the print tool, then the overhang tool.
const unsigned int g_PrxOrder[] = {
    ToolTypeId::PrintPreview, ToolTypeId::Overhang};

// Calls visit(row) for each id of the order that the table registers in the
// context and that passes the row filter.
template <size_t N, typename Filter, typename Visit>
void ForEachRow(const unsigned int (&order)[N], ToolContextFlag eContext, Filter filter, Visit visit)
{
    for (unsigned int nType : order) {
        const ToolTypeInfo* pRow = FindToolType(nType);
        // nContexts is a set of bits, so one row can serve both contexts: Overhang stands in the
        // modelling lists and in the print-preparation list, and passes in both if its row carries
        // both bits. The null test has to come first, since the other two read the row.
        if (pRow != nullptr && (pRow->nContexts & eContext) != 0 && filter(*pRow)) {
            visit(*pRow);
        }
    }
}

bool Always(const ToolTypeInfo&) { return true; }
bool HasUIClass(const ToolTypeInfo& row) { return row.pUIClass != nullptr; }
// The key itself is not passed on from here; its presence just marks the tools that have a
// renderer.
bool HasRendererKey(const ToolTypeInfo& row) { return row.pRendererKey != nullptr; }

// Taking the list by array reference lets the compiler deduce N, so the length of the walk follows
// the list when an id is added.
template <size_t N>
void RegisterBuilders(const unsigned int (&order)[N], ToolContextFlag eContext, ToolRegistry& registry,
                      const ToolFactoryTable& factories)
{
    ForEachRow(order, eContext, Always, [&](const ToolTypeInfo& row) {
        const ToolFactoryTable::BuilderFactory* pMake = factories.FindBuilderFactory(row.nType);
        // Returning before the reservation leaves the id of a tool without a factory unreserved.
        // The walk goes on with the next id, because this return leaves the lambda and not
        // RegisterBuilders.
        if (pMake == nullptr) {
            return;
        }
        // An id reserved twice is a fault of the tables: reported, and the
        // later builder wins.
        const bool bIDOK = registry.ReserveID(row.nType);
        // The reservation is made in its own statement so that it happens whatever the assertion
        // macro does with its argument.
        fcASSERT(bIDOK);
        registry.RegisterBuilder(row.nType, (*pMake)());
    });
}

// Works like RegisterBuilders but reserves nothing: the registrar is just called with the id and
// the prototype, so what a repeated id does is up to the registrar. A missing factory skips the id
// silently.
template <size_t N>
void RegisterUIs(const unsigned int (&order)[N], ToolContextFlag eContext, const ToolUIRegistrar& registerUI,
                 const ToolFactoryTable& factories)
{
    ForEachRow(order, eContext, HasUIClass, [&](const ToolTypeInfo& row) {
        if (const ToolFactoryTable::UIFactory* pMake = factories.FindUIFactory(row.nType)) {
            registerUI(row.nType, (*pMake)());
        }
    });
}

// The tool id selects the factories but is not given to the scene renderer, which gets its key
// through the tool prototype. A row therefore needs a pair of factories, one for the tool and one
// for its renderer.
template <size_t N>
void RegisterRenderers(const unsigned int (&order)[N], ToolContextFlag eContext, SceneRenderer& sceneRenderer,
                       const ToolFactoryTable& factories)
{
    ForEachRow(order, eContext, HasRendererKey, [&](const ToolTypeInfo& row) {
        // makeTool and makeRenderer are arguments of one call, so C++ leaves open which runs
        // first; neither may rely on the other having run.
        if (const ToolFactoryTable::RendererFactories* pMake = factories.FindRendererFactories(row.nType)) {
            // The tool prototype only supplies the key; it is released here.
            sceneRenderer.RegisterToolRenderer(pMake->makeTool(), pMake->makeRenderer());
        }
    });
}

}  // namespace

// Returns a pointer into a constant array that lives as long as the program, so the caller must
// not free it. nCount is written on each path and counts elements, not bytes.
const unsigned int* GetToolRegistrationOrder(ToolRegistrationOrder eOrder, size_t& nCount)
{
    switch (eOrder) {
        case ToolRegistrationOrder::FennicBuilders:
            nCount = std::size(g_FennicBuilderOrder);
            return g_FennicBuilderOrder;
        case ToolRegistrationOrder::FennicUIs:
            nCount = std::size(g_FennicUIOrder);
            return g_FennicUIOrder;
        case ToolRegistrationOrder::FennicToolRenderers:
            nCount = std::size(g_FennicToolRendererOrder);
            return g_FennicToolRendererOrder;
        case ToolRegistrationOrder::HelpPages:
            nCount = std::size(g_HelpPageOrder);
            return g_HelpPageOrder;
        // Leaves the switch for the shared ending, which also serves a value outside the
        // enumeration, so the function has a result for any input.
        case ToolRegistrationOrder::Prx:
            break;
    }
    nCount = std::size(g_PrxOrder);
    return g_PrxOrder;
}

void AddStandardToolFactories(ToolFactoryTable& factories)
{
    AddToolRegistrations(factories);
}

ToolFactoryTable& GetStandardToolFactories()
{
    // The lambda fills a local table and returns it, so s_Factories is complete before a caller
    // can see it. C++ runs the initialiser once, on the first call; later calls return the same
    // object, and changes made through the reference stay visible to them.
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

// Uses the same list as the other print-preparation steps, so its ids are tried for a builder, a
// UI and a renderer, and the row's fields decide which of these apply.
void RegisterPrxToolBuilders(ToolRegistry& registry, const ToolFactoryTable& factories)
{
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
    // Read once before the loop, so all pages of one run use the same language.
    const QString sLocale = Config::GetInstance()->GetLocale();
    const QString sSuffix = (sLocale == QLatin1String("zh_CN") || sLocale == QLatin1String("ja_JP"))
                                ? QStringLiteral("_") + sLocale
                                : QString();
    for (unsigned int nType : g_HelpPageOrder) {
        const ToolTypeInfo* pRow = FindToolType(nType);
        // Either gap skips the tool without a report, and AddToolHelp is not called for it.
        if (pRow == nullptr || pRow->pHelpPage == nullptr) {
            continue;
        }
        // The suffix goes before the extension: a page named "smooth" gives
        // "tool_help/smooth_ja_JP.html" and "tool_help/smooth_ja_JP.xml" under "ja_JP", and
        // "tool_help/smooth.html" under "en_US".
        const QString sBase = QStringLiteral("tool_help/") + QLatin1String(pRow->pHelpPage) + sSuffix;
        const QString sHTMLPath = xgm::AbstractUI::GetResourcesPath(sBase + QStringLiteral(".html"));
        // The XML path is the first of the two path arguments below; both are strings, so a swap
        // would still compile.
        const QString sXMLPath = xgm::AbstractUI::GetResourcesPath(sBase + QStringLiteral(".xml"));
        // A page that cannot be read leaves the tool on the placeholders.
        helpDatabase.AddToolHelp(static_cast<int>(nType), sXMLPath, sHTMLPath);
    }
}

}  // namespace fc
