/*
 * Fills a ToolFactoryTable with the lambdas that make each tool's builder, UI prototype and
 * renderer pair, split over four functions by group of tools. Registration constructs none of
 * these objects; each lambda makes a new one whenever it is called. The three kinds live in
 * separate maps, so the order of calls matters only when two of them set the same kind for the
 * same id, where the last one wins. A kind that is not set for a tool is simply absent, and the
 * table's finder answers null for it.
 */
#include "sys/ToolSubsystemFactories.h"

#include <memory>
#include <string>
#include <utility>

#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "CreationTools/ExtractExteriorSurfaceTool.h"
#include "EditTools/AlignSOTool.h"
#include "EditTools/AlignToTargetTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/CombineTool.h"
#include "EditTools/CurveHandleTool.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/DropTool.h"
#include "EditTools/DuplicateSOTool.h"
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/FaceVariationalMoveTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "EditTools/MakeSolidTool.h"
#include "EditTools/HollowTool.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/ReplaceTool.h"
#include "EditTools/AttractToTargetTool.h"
#include "libgui/toolui/SurfaceEditToolUIs.h"
#include "EditTools/SeparateShellsTool.h"
#include "EditTools/SmoothTool.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/JoinBoundaryTool.h"
#include "EditTools/PythonMeshEditTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "EditTools/SeparateTool.h"
#include "EditTools/SplitNonManifoldSurfaceTool.h"
#include "EditTools/WeldCracksTool.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "SelectionTools/StrokeSelectionToolBuilder.h"
#include "Core/ToolTypeTable.h"
#include "UVTools/SetUVTool.h"
#include "libgui/renderers/AlignSOToolRenderer.h"
#include "libgui/renderers/AlignToTargetToolRenderer.h"
#include "libgui/renderers/BooleanToolRenderer.h"
#include "libgui/renderers/ExtractExteriorSurfaceToolRenderer.h"
#include "libgui/renderers/DropSolidPartToolRenderer.h"
#include "libgui/renderers/DropToolRenderer.h"
#include "libgui/renderers/FaceSelectionEditToolRenderer.h"
#include "libgui/renderers/FacePlanarCutToolRenderer.h"
#include "libgui/renderers/CreateInteriorSurfaceToolRenderer.h"
#include "libgui/renderers/CurveHandleToolRenderer.h"
#include "libgui/renderers/FaceSelectionToolRenderer.h"
#include "libgui/renderers/StrokeSelectionToolRenderer.h"
#include "libgui/renderers/GenerateFaceGroupsToolRenderer.h"
#include "libgui/renderers/MakeSolidToolRenderer.h"
#include "libgui/renderers/HollowToolRenderer.h"
#include "libgui/renderers/SeparateShellsToolRenderer.h"
#include "libgui/renderers/SetUVToolRenderer.h"
#include "libgui/renderers/SmoothToolRenderer.h"
#include "libgui/renderers/SplitNonManifoldSurfaceToolRenderer.h"
#include "libgui/toolui/AlignSOToolUI.h"
#include "libgui/toolui/CreateInteriorSurfaceToolUI.h"
#include "libgui/toolui/CurveHandleToolUI.h"
#include "libgui/toolui/DropSolidPartToolUI.h"
#include "libgui/toolui/DropToolUI.h"
#include "libgui/toolui/AlignToTargetToolUI.h"
#include "libgui/toolui/FaceSelectionToolUI.h"
#include "libgui/toolui/StrokeSelectionToolUI.h"
#include "libgui/toolui/FacePlanarCutToolUI.h"
#include "libgui/toolui/FaceTransformToolUI.h"
#include "libgui/toolui/FitPrimitiveToolUI.h"
#include "libgui/toolui/SeparateShellsToolUI.h"
#include "libgui/toolui/SetUVToolUI.h"
#include "libgui/toolui/SmoothToolUI.h"
#include "libgui/toolui/SmoothBoundaryToolUI.h"
#include "libgui/toolui/HandleToolUI.h"
#include "libgui/toolui/StitchBoundaryToolUI.h"
#include "libgui/toolui/HollowToolUI.h"
#include "sys/ToolFactoryTable.h"
#include "libgui/renderers/MakePolygonToolRenderer.h"
#include "tools/MakePartTool.h"
#include "tools/MakePolygonTool.h"
#include "tools/MakeSolidPartTool.h"
#include "tools/UnitsTool.h"
#include "tools/UnitsToolRenderer.h"
#include "tools/UnitsToolUI.h"

namespace fc {

namespace {

// Stands for a tool whose class is not built yet when its renderer prototype
// is registered: it only answers the renderer key of its type.
class RendererKeyTool : public Tool
{
public:
    // The key is taken by value and moved in, so the tool owns its text and does not depend on the
    // factory that made it.
    RendererKeyTool(int nType, std::string sKey) : m_nType(nType), m_sKey(std::move(sKey)) {}
    // The table keys its entries by unsigned id while a tool answers a signed one, hence the cast
    // where this class is made.
    int GetType() const override { return m_nType; }
    // This is the answer the class exists for. It has to equal the type name of the real tool, or
    // the renderer prototype would be filed under a key that no running tool asks for.
    std::string GetTypeName() const override { return m_sKey; }
    // Accept and cancel both answer a plain close, as this object is never run as a tool and has
    // no work to apply or undo.
    int GetAcceptAction() override { return ToolActionClose; }
    int GetCancelAction() override { return ToolActionClose; }

private:
    int m_nType;
    std::string m_sKey;
};

// The tools that edit a selected area and share the edit renderer.
const unsigned int kEditRendererTypes[] = {26, 6, 16, 15, 24, 25, 17, 19, 20, 13, 14, 12, 5, 18, 54, 69};

}  // namespace

// Registers the two selection tools, each with all three kinds of factory. Calling it again on the
// same table replaces the entries with equal ones.
void AddSelectionToolFactories(ToolFactoryTable& factories)
{
    // The lambda captures nothing and returns a shared pointer to the derived class, which
    // converts to the base pointer the table's function type asks for. That needs the complete
    // class, so each class named in this file must have its header included above.
    factories.SetBuilderFactory(FaceSelectionTool::TypeID, [] { return std::make_shared<FaceSelectionToolBuilder>(); });
    factories.SetUIFactory(FaceSelectionTool::TypeID, [] { return std::make_shared<FaceSelectionToolUI>(); });
    // The first lambda makes the tool that supplies the key and the second the renderer filed
    // under it. Both must belong to the same tool: the compiler accepts any mixture, and a wrong
    // pair would show only when drawing.
    factories.SetRendererFactories(
        FaceSelectionTool::TypeID, [] { return std::make_shared<FaceSelectionTool>(); },
        [] { return std::make_shared<FaceSelectionToolRenderer>(); });
    // The same three kinds again under the stroke tool's own id, so neither selection tool can
    // displace the other's entries.
    factories.SetBuilderFactory(StrokeSelectionTool::TypeID,
                                [] { return std::make_shared<StrokeSelectionToolBuilder>(); });
    factories.SetUIFactory(StrokeSelectionTool::TypeID, [] { return std::make_shared<StrokeSelectionToolUI>(); });
    factories.SetRendererFactories(
        StrokeSelectionTool::TypeID, [] { return std::make_shared<StrokeSelectionTool>(); },
        [] { return std::make_shared<StrokeSelectionToolRenderer>(); });
}

// Registers the editing tools in two ways: the ids of kEditRendererTypes get a shared renderer in
// one loop, and the rest is set tool by tool. A tool's builder and UI are not always next to each
// other here, so look through the whole function before concluding that one is not set.
void AddEditToolFactories(ToolFactoryTable& factories)
{
    // Boolean gets a builder and a renderer pair but no UI factory, so FindUIFactory answers null
    // for it and the default UI applies.
    factories.SetBuilderFactory(BooleanTool::TypeID, [] { return std::make_shared<BooleanToolBuilder>(); });
    factories.SetRendererFactories(
        BooleanTool::TypeID, [] { return std::make_shared<BooleanTool>(); },
        [] { return std::make_shared<BooleanToolRenderer>(); });
    factories.SetBuilderFactory(AlignSOTool::TypeID, [] { return std::make_shared<AlignSOToolBuilder>(); });
    factories.SetUIFactory(AlignSOTool::TypeID, [] { return std::make_shared<AlignSOToolUI>(); });
    factories.SetRendererFactories(
        AlignSOTool::TypeID, [] { return std::make_shared<AlignSOTool>(); },
        [] { return std::make_shared<AlignSOToolRenderer>(); });

    // The edit renderer serves every tool that edits a selected area; set UV
    // has its own.
    for (unsigned int nType : kEditRendererTypes) {
        // The list holds bare ids, so the renderer key has to come from the tool type table. An id
        // added to the list therefore needs a row there that has a key.
        const ToolTypeInfo* pRow = FindToolType(nType);
        // Either a missing row or a row without a key ends in an empty name instead of a null
        // pointer, from which a std::string must not be built. The loop does not stop or report
        // it, so such an id still gets a renderer pair.
        const std::string sKey = pRow != nullptr && pRow->pRendererKey != nullptr ? pRow->pRendererKey : "";
        // Id and key are captured by value because the lambda runs long after the loop's variables
        // are gone. For id 26, the entry at 26 makes a RendererKeyTool whose GetType is 26 and
        // whose GetTypeName is the key from row 26, together with a new edit renderer. Because the
        // loop comes before the single registrations below, a tool given its own pair there would
        // keep that one even if its id were also in the list.
        factories.SetRendererFactories(
            nType, [nType, sKey] { return std::make_shared<RendererKeyTool>(static_cast<int>(nType), sKey); },
            [] { return std::make_shared<FaceSelectionEditToolRenderer>(); });
    }
    // Reduce gets no renderer pair by name, and its UI is set further down. The same holds for
    // Remesh. A tool handled like this has a renderer entry from this function only if its id is
    // in kEditRendererTypes.
    factories.SetBuilderFactory(ReduceTool::TypeID, [] { return std::make_shared<ReduceToolBuilder>(); });
    // Fit primitive has its builder and UI side by side, and like Reduce it names no renderer
    // pair.
    factories.SetBuilderFactory(FitPrimitiveTool::TypeID, [] { return std::make_shared<FitPrimitiveToolBuilder>(); });
    factories.SetUIFactory(FitPrimitiveTool::TypeID, [] { return std::make_shared<FitPrimitiveToolUI>(); });
    factories.SetBuilderFactory(RemeshTool::TypeID, [] { return std::make_shared<RemeshToolBuilder>(); });
    factories.SetBuilderFactory(FacePlanarCutTool::TypeID, [] { return std::make_shared<FacePlanarCutToolBuilder>(); });
    factories.SetUIFactory(FacePlanarCutTool::TypeID, [] { return std::make_shared<FacePlanarCutToolUI>(); });
    // The planar cut names a renderer of its own instead of relying on the shared edit renderer.
    // To move it to the shared one, this call would have to go as well as its id being listed,
    // since this later call wins.
    factories.SetRendererFactories(
        FacePlanarCutTool::TypeID, [] { return std::make_shared<FacePlanarCutTool>(); },
        [] { return std::make_shared<FacePlanarCutToolRenderer>(); });
    // Transform and variational move are registered crosswise, both builders first and then both
    // UIs. Each has its own id and its own classes, so a change to one does not carry over to the
    // other.
    factories.SetBuilderFactory(FaceTransformTool::TypeID, [] { return std::make_shared<FaceTransformToolBuilder>(); });
    factories.SetBuilderFactory(FaceVariationalMoveTool::TypeID,
                                [] { return std::make_shared<FaceVariationalMoveToolBuilder>(); });
    factories.SetUIFactory(FaceTransformTool::TypeID, [] { return std::make_shared<FaceTransformToolUI>(); });
    factories.SetUIFactory(FaceVariationalMoveTool::TypeID, [] { return std::make_shared<FaceVariationalMoveToolUI>(); });
    factories.SetBuilderFactory(OffsetTool::TypeID, [] { return std::make_shared<OffsetToolBuilder>(); });
    // The class names do not match here: the ids come from ExtractEditTool and ExtrudeEditTool,
    // while the builders and UIs are called ExtractTool... and ExtrudeTool... Searching for the
    // tool's class name alone misses them.
    factories.SetBuilderFactory(ExtractEditTool::TypeID, [] { return std::make_shared<ExtractToolBuilder>(); });
    factories.SetBuilderFactory(ExtrudeEditTool::TypeID, [] { return std::make_shared<ExtrudeToolBuilder>(); });
    factories.SetBuilderFactory(ReplaceTool::TypeID, [] { return std::make_shared<ReplaceToolBuilder>(); });
    factories.SetBuilderFactory(AttractToTargetTool::TypeID,
                                [] { return std::make_shared<AttractToTargetToolBuilder>(); });
    // These are the UIs for the builders just above, with those of Reduce and Remesh at the end.
    // The UI map is separate from the builder map, so none of these calls disturbs a builder.
    factories.SetUIFactory(OffsetTool::TypeID, [] { return std::make_shared<OffsetToolUI>(); });
    factories.SetUIFactory(ExtractEditTool::TypeID, [] { return std::make_shared<ExtractToolUI>(); });
    factories.SetUIFactory(ExtrudeEditTool::TypeID, [] { return std::make_shared<ExtrudeToolUI>(); });
    factories.SetUIFactory(ReplaceTool::TypeID, [] { return std::make_shared<ReplaceToolUI>(); });
    factories.SetUIFactory(AttractToTargetTool::TypeID, [] { return std::make_shared<AttractToTargetToolUI>(); });
    factories.SetUIFactory(ReduceTool::TypeID, [] { return std::make_shared<ReduceToolUI>(); });
    factories.SetUIFactory(RemeshTool::TypeID, [] { return std::make_shared<RemeshToolUI>(); });
    factories.SetBuilderFactory(SetUVTool::TypeID, [] { return std::make_shared<SetUVToolBuilder>(); });
    factories.SetUIFactory(SetUVTool::TypeID, [] { return std::make_shared<SetUVToolUI>(); });
    // This pair is what gives set UV a different renderer from the other area tools. Here the real
    // tool class supplies the key, so no row of the tool type table is consulted.
    factories.SetRendererFactories(
        SetUVTool::TypeID, [] { return std::make_shared<SetUVTool>(); },
        [] { return std::make_shared<SetUVToolRenderer>(); });
    // Create interior surface sets all three kinds, whereas extract exterior surface below sets a
    // builder and a renderer pair but no UI.
    factories.SetBuilderFactory(CreateInteriorSurfaceTool::TypeID,
                                [] { return std::make_shared<CreateInteriorSurfaceToolBuilder>(); });
    factories.SetUIFactory(CreateInteriorSurfaceTool::TypeID,
                           [] { return std::make_shared<CreateInteriorSurfaceToolUI>(); });
    factories.SetRendererFactories(
        CreateInteriorSurfaceTool::TypeID, [] { return std::make_shared<CreateInteriorSurfaceTool>(); },
        [] { return std::make_shared<CreateInteriorSurfaceToolRenderer>(); });
    factories.SetBuilderFactory(ExtractExteriorSurfaceTool::TypeID,
                                [] { return std::make_shared<ExtractExteriorSurfaceToolBuilder>(); });
    factories.SetRendererFactories(
        ExtractExteriorSurfaceTool::TypeID, [] { return std::make_shared<ExtractExteriorSurfaceTool>(); },
        [] { return std::make_shared<ExtractExteriorSurfaceToolRenderer>(); });
    // Align to target and Smooth are complete as well: builder, UI and renderer pair each.
    factories.SetBuilderFactory(AlignToTargetTool::TypeID, [] { return std::make_shared<AlignToTargetToolBuilder>(); });
    factories.SetUIFactory(AlignToTargetTool::TypeID, [] { return std::make_shared<AlignToTargetToolUI>(); });
    factories.SetRendererFactories(
        AlignToTargetTool::TypeID, [] { return std::make_shared<AlignToTargetTool>(); },
        [] { return std::make_shared<AlignToTargetToolRenderer>(); });
    factories.SetBuilderFactory(SmoothTool::TypeID, [] { return std::make_shared<SmoothToolBuilder>(); });
    factories.SetUIFactory(SmoothTool::TypeID, [] { return std::make_shared<SmoothToolUI>(); });
    factories.SetRendererFactories(
        SmoothTool::TypeID, [] { return std::make_shared<SmoothTool>(); },
        [] { return std::make_shared<SmoothToolRenderer>(); });
    // Make solid has no UI factory, as with Boolean, but it draws through its own renderer.
    factories.SetBuilderFactory(MakeSolidTool::TypeID, [] { return std::make_shared<MakeSolidToolBuilder>(); });
    factories.SetRendererFactories(
        MakeSolidTool::TypeID, [] { return std::make_shared<MakeSolidTool>(); },
        [] { return std::make_shared<MakeSolidToolRenderer>(); });
    // The boundary and two-region tools draw with the edit renderer above.
    factories.SetBuilderFactory(JoinBoundaryTool::TypeID, [] { return std::make_shared<JoinBoundaryToolBuilder>(); });
    factories.SetBuilderFactory(StitchBoundaryTool::TypeID,
                                [] { return std::make_shared<StitchBoundaryToolBuilder>(); });
    factories.SetUIFactory(StitchBoundaryTool::TypeID, [] { return std::make_shared<StitchBoundaryToolUI>(); });
    factories.SetBuilderFactory(BridgeTool::TypeID, [] { return std::make_shared<BridgeToolBuilder>(); });
    factories.SetBuilderFactory(HandleTool::TypeID, [] { return std::make_shared<HandleToolBuilder>(); });
    factories.SetUIFactory(HandleTool::TypeID, [] { return std::make_shared<HandleToolUI>(); });
    factories.SetBuilderFactory(SmoothBoundaryTool::TypeID,
                                [] { return std::make_shared<SmoothBoundaryToolBuilder>(); });
    factories.SetUIFactory(SmoothBoundaryTool::TypeID, [] { return std::make_shared<SmoothBoundaryToolUI>(); });
    // The Python mesh edit tool sets only a builder in this function; no UI is registered for it.
    factories.SetBuilderFactory(PythonMeshEditTool::TypeID,
                                [] { return std::make_shared<PythonMeshEditToolBuilder>(); });
    // Hollow and the curve handle tool close the function with all three kinds each, and their
    // renderers are their own.
    factories.SetBuilderFactory(HollowTool::TypeID, [] { return std::make_shared<HollowToolBuilder>(); });
    factories.SetUIFactory(HollowTool::TypeID, [] { return std::make_shared<HollowToolUI>(); });
    factories.SetRendererFactories(
        HollowTool::TypeID, [] { return std::make_shared<HollowTool>(); },
        [] { return std::make_shared<HollowToolRenderer>(); });
    factories.SetBuilderFactory(CurveHandleTool::TypeID, [] { return std::make_shared<CurveHandleToolBuilder>(); });
    factories.SetUIFactory(CurveHandleTool::TypeID, [] { return std::make_shared<CurveHandleToolUI>(); });
    factories.SetRendererFactories(
        CurveHandleTool::TypeID, [] { return std::make_shared<CurveHandleTool>(); },
        [] { return std::make_shared<CurveHandleToolRenderer>(); });
}

// Registers the tools that mostly work on whole objects, and the units tool. Many set a builder
// alone, and no shared loop fills in renderers here, so a tool without a pair below has none from
// this function.
void AddObjectToolFactories(ToolFactoryTable& factories)
{
    // The six tools from Discard to Weld cracks set a builder and nothing else. For them the UI
    // and renderer finders answer null unless another registration adds an entry for the same id.
    factories.SetBuilderFactory(DiscardTool::TypeID, [] { return std::make_shared<DiscardToolBuilder>(); });
    factories.SetBuilderFactory(FlipNormalsTool::TypeID, [] { return std::make_shared<FlipNormalsToolBuilder>(); });
    factories.SetBuilderFactory(CombineTool::TypeID, [] { return std::make_shared<CombineToolBuilder>(); });
    factories.SetBuilderFactory(SeparateTool::TypeID, [] { return std::make_shared<SeparateToolBuilder>(); });
    factories.SetBuilderFactory(DuplicateSOTool::TypeID, [] { return std::make_shared<DuplicateSOToolBuilder>(); });
    factories.SetBuilderFactory(WeldCracksTool::TypeID, [] { return std::make_shared<WeldCracksToolBuilder>(); });
    // Separate shells is the first tool of this function with all three kinds, so its id is found
    // in each of the maps.
    factories.SetBuilderFactory(SeparateShellsTool::TypeID,
                                [] { return std::make_shared<SeparateShellsToolBuilder>(); });
    factories.SetUIFactory(SeparateShellsTool::TypeID, [] { return std::make_shared<SeparateShellsToolUI>(); });
    factories.SetRendererFactories(
        SeparateShellsTool::TypeID, [] { return std::make_shared<SeparateShellsTool>(); },
        [] { return std::make_shared<SeparateShellsToolRenderer>(); });
    // Creating a face group needs just a builder, unlike generating face groups, which also
    // registers a renderer pair.
    factories.SetBuilderFactory(CreateFaceGroupTool::TypeID,
                                [] { return std::make_shared<CreateFaceGroupToolBuilder>(); });
    factories.SetBuilderFactory(GenerateFaceGroupsTool::TypeID,
                                [] { return std::make_shared<GenerateFaceGroupsToolBuilder>(); });
    factories.SetRendererFactories(
        GenerateFaceGroupsTool::TypeID, [] { return std::make_shared<GenerateFaceGroupsTool>(); },
        [] { return std::make_shared<GenerateFaceGroupsToolRenderer>(); });
    // Split non-manifold surface follows the same pattern as generating face groups: a builder and
    // a renderer pair, no UI.
    factories.SetBuilderFactory(SplitNonManifoldSurfaceTool::TypeID,
                                [] { return std::make_shared<SplitNonManifoldSurfaceToolBuilder>(); });
    factories.SetRendererFactories(
        SplitNonManifoldSurfaceTool::TypeID, [] { return std::make_shared<SplitNonManifoldSurfaceTool>(); },
        [] { return std::make_shared<SplitNonManifoldSurfaceToolRenderer>(); });
    factories.SetBuilderFactory(UnitsTool::TypeID, [] { return std::make_shared<UnitsToolBuilder>(); });
    factories.SetUIFactory(UnitsTool::TypeID, [] { return std::make_shared<UnitsToolUI>(); });
    // This renderer's constructor is handed its tool reference explicitly, and null makes the
    // prototype start with an empty one, as the table expects of a renderer prototype. The other
    // renderers registered in this file are made without arguments.
    factories.SetRendererFactories(
        UnitsTool::TypeID, [] { return std::make_shared<UnitsTool>(); },
        [] { return std::make_shared<UnitsToolRenderer>(nullptr); });
}

// Registers the tools for dropping and making parts. The two drop tools come with a UI and a
// renderer, the making tools with less.
void AddPartToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(DropTool::TypeID, [] { return std::make_shared<DropToolBuilder>(); });
    factories.SetUIFactory(DropTool::TypeID, [] { return std::make_shared<DropToolUI>(); });
    factories.SetRendererFactories(
        DropTool::TypeID, [] { return std::make_shared<DropTool>(); },
        [] { return std::make_shared<DropToolRenderer>(); });
    // The solid part variant repeats the three calls with classes of its own. It shares nothing
    // with the plain drop tool in the table, so a new UI or renderer for one has to be set for the
    // other separately.
    factories.SetBuilderFactory(DropSolidPartTool::TypeID, [] { return std::make_shared<DropSolidPartToolBuilder>(); });
    factories.SetUIFactory(DropSolidPartTool::TypeID, [] { return std::make_shared<DropSolidPartToolUI>(); });
    factories.SetRendererFactories(
        DropSolidPartTool::TypeID, [] { return std::make_shared<DropSolidPartTool>(); },
        [] { return std::make_shared<DropSolidPartToolRenderer>(); });
    // Make part and make solid part set a builder only, so neither has a UI or renderer prototype
    // from here.
    factories.SetBuilderFactory(MakePartTool::TypeID, [] { return std::make_shared<MakePartToolBuilder>(); });
    factories.SetBuilderFactory(MakeSolidPartTool::TypeID, [] { return std::make_shared<MakeSolidPartToolBuilder>(); });
    factories.SetBuilderFactory(MakePolygonTool::TypeID, [] { return std::make_shared<MakePolygonToolBuilder>(); });
    // Make polygon differs from the two part makers by this pair: it has a renderer of its own,
    // though still no UI factory.
    factories.SetRendererFactories(
        MakePolygonTool::TypeID, [] { return std::make_shared<MakePolygonTool>(); },
        [] { return std::make_shared<MakePolygonToolRenderer>(); });
}

}  // namespace fc
