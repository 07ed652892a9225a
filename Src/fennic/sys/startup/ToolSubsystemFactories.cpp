// The tool registration table: for each tool type start-up can make, its
// builder, its tool-UI prototype and its tool-renderer prototype, in one row.
// The tool type table (Core/ToolTypeTable.h) says which contexts register a
// type and in what order; this table says what is made for it.

#include "sys/startup/ToolSubsystemFactories.h"

#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "AnalysisTools/MeasuringTool.h"
#include "AnalysisTools/MeshQueryTool.h"
#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/SliceAnalysisTool.h"
#include "AnalysisTools/StabilityTool.h"
#include "AnalysisTools/StrengthTool.h"
#include "AnalysisTools/ThicknessAnalysisTool.h"
#include "AnalysisTools/ClearanceAnalysisTool.h"
#include "AnalysisTools/DeviationAnalysisTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "BrushTools/VolumeBrushTool.h"
#include "BrushTools/VolumeBrushToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "Core/ToolTypeTable.h"
#include "CreationTools/CreateInteriorSurfaceTool.h"
#include "CreationTools/ExtractExteriorSurfaceTool.h"
#include "EditTools/AlignSOTool.h"
#include "EditTools/AlignToTargetTool.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/CombineTool.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/CurveHandleTool.h"
#include "EditTools/HairTool.h"
#include "EditTools/DeformTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/DropTool.h"
#include "EditTools/DuplicateSOTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EditTools/FacePlanarCutTool.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/FaceVariationalMoveTool.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/HollowTool.h"
#include "EditTools/InspectorTool.h"
#include "EditTools/JoinBoundaryTool.h"
#include "EditTools/MakePatternTool.h"
#include "EditTools/MakeSolidTool.h"
#include "EditTools/MirrorTool.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/PythonMeshEditTool.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/ReplaceTool.h"
#include "EditTools/SeparateShellsTool.h"
#include "EditTools/SeparateTool.h"
#include "EditTools/SimpleCutSOTool.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/SmoothTool.h"
#include "EditTools/SplitNonManifoldSurfaceTool.h"
#include "EditTools/UnwrapTool.h"
#include "EditTools/StitchBoundaryTool.h"
#include "EditTools/TransformSOTool.h"
#include "EditTools/TransformSOToolBuilder.h"
#include "EditTools/WeldCracksTool.h"
#include "libgui/renderers/transform/AlignSOToolRenderer.h"
#include "libgui/renderers/transform/AlignToTargetToolRenderer.h"
#include "libgui/renderers/solid/BooleanToolRenderer.h"
#include "libgui/renderers/solid/CreateInteriorSurfaceToolRenderer.h"
#include "libgui/renderers/transform/CreatePivotToolRenderer.h"
#include "libgui/renderers/surface/CurveHandleToolRenderer.h"
#include "libgui/renderers/surface/HairToolRenderer.h"
#include "libgui/renderers/surface/DeformToolRenderer.h"
#include "libgui/renderers/parts/DropSolidPartToolRenderer.h"
#include "libgui/renderers/parts/DropToolRenderer.h"
#include "libgui/renderers/solid/ExtractExteriorSurfaceToolRenderer.h"
#include "libgui/renderers/surface/FacePlanarCutToolRenderer.h"
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"
#include "libgui/renderers/selection/FaceSelectionToolRenderer.h"
#include "libgui/renderers/surface/GenerateFaceGroupsToolRenderer.h"
#include "libgui/renderers/solid/HollowToolRenderer.h"
#include "libgui/renderers/solid/MakePatternToolRenderer.h"
#include "libgui/renderers/analysis/InspectorToolRenderer.h"
#include "libgui/renderers/parts/MakePolygonToolRenderer.h"
#include "libgui/renderers/solid/MakeSolidToolRenderer.h"
#include "libgui/renderers/transform/MirrorToolRenderer.h"
#include "libgui/renderers/analysis/MeasuringToolRenderer.h"
#include "libgui/renderers/analysis/MeshQueryToolRenderer.h"
#include "libgui/renderers/analysis/OrientationToolRenderer.h"
#include "libgui/renderers/analysis/OverhangToolRenderer.h"
#include "libgui/renderers/analysis/SliceAnalysisToolRenderer.h"
#include "libgui/renderers/analysis/StabilityToolRenderer.h"
#include "libgui/renderers/analysis/StrengthToolRenderer.h"
#include "libgui/renderers/analysis/ThicknessAnalysisToolRenderer.h"
#include "libgui/renderers/analysis/ClearanceAnalysisToolRenderer.h"
#include "libgui/renderers/analysis/DeviationAnalysisToolRenderer.h"
#include "libgui/renderers/analysis/PrintBedLayoutToolRenderer.h"
#include "libgui/renderers/solid/SeparateShellsToolRenderer.h"
#include "libgui/renderers/surface/SetUVToolRenderer.h"
#include "libgui/renderers/surface/UVLayoutToolRenderer.h"
#include "libgui/renderers/transform/SimpleCutSOToolRenderer.h"
#include "libgui/renderers/surface/SmoothToolRenderer.h"
#include "libgui/renderers/solid/SplitNonManifoldSurfaceToolRenderer.h"
#include "libgui/renderers/solid/UnwrapToolRenderer.h"
#include "libgui/renderers/selection/StrokeSelectionToolRenderer.h"
#include "libgui/renderers/transform/TransformSOToolRenderer.h"
#include "libgui/toolui/transform/AlignSOToolUI.h"
#include "libgui/toolui/transform/AlignToTargetToolUI.h"
#include "libgui/toolui/solid/CreateInteriorSurfaceToolUI.h"
#include "libgui/toolui/transform/CreatePivotToolUI.h"
#include "libgui/toolui/surface/CurveHandleToolUI.h"
#include "libgui/toolui/surface/HairToolUI.h"
#include "libgui/toolui/surface/DeformToolUI.h"
#include "libgui/toolui/parts/DropSolidPartToolUI.h"
#include "libgui/toolui/parts/DropToolUI.h"
#include "libgui/toolui/surface/FacePlanarCutToolUI.h"
#include "libgui/toolui/selection/FaceSelectionToolUI.h"
#include "libgui/toolui/surface/FaceTransformToolUI.h"
#include "libgui/toolui/surface/FitPrimitiveToolUI.h"
#include "libgui/toolui/surface/HandleToolUI.h"
#include "libgui/toolui/solid/HollowToolUI.h"
#include "libgui/toolui/solid/MakePatternToolUI.h"
#include "libgui/toolui/analysis/InspectorToolUI.h"
#include "libgui/toolui/transform/MirrorToolUI.h"
#include "libgui/toolui/analysis/MeasuringToolUI.h"
#include "libgui/toolui/analysis/MeshQueryToolUI.h"
#include "libgui/toolui/analysis/OrientationToolUI.h"
#include "libgui/toolui/analysis/OverhangToolUI.h"
#include "libgui/toolui/analysis/SliceAnalysisToolUI.h"
#include "libgui/toolui/analysis/StabilityToolUI.h"
#include "libgui/toolui/analysis/StrengthToolUI.h"
#include "libgui/toolui/analysis/ThicknessAnalysisToolUI.h"
#include "libgui/toolui/analysis/ClearanceAnalysisToolUI.h"
#include "libgui/toolui/analysis/DeviationAnalysisToolUI.h"
#include "libgui/toolui/analysis/PrintBedLayoutToolUI.h"
#include "prx/model/PRXToolBuilder.h"
#include "prx/model/PrintBedLayoutToolBuilderAdapter.h"
#include "prx/ui/PRXToolRenderer.h"
#include "prx/ui/PRXToolUI.h"
#include "libgui/toolui/solid/SeparateShellsToolUI.h"
#include "libgui/toolui/surface/SetUVToolUI.h"
#include "libgui/toolui/surface/UVLayoutToolUI.h"
#include "libgui/toolui/transform/SimpleCutSOToolUI.h"
#include "libgui/toolui/surface/SmoothBoundaryToolUI.h"
#include "libgui/toolui/surface/SmoothToolUI.h"
#include "libgui/toolui/surface/StitchBoundaryToolUI.h"
#include "libgui/toolui/selection/StrokeSelectionToolUI.h"
#include "libgui/toolui/surface/SurfaceEditToolUIs.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "SelectionTools/StrokeSelectionToolBuilder.h"
#include "sys/ToolFactoryTable.h"
#include "tools/CreatePivotTool.h"
#include "tools/MakeTool.h"
#include "libgui/toolui/parts/MakeToolUI.h"
#include "libgui/renderers/parts/MakeToolRenderer.h"
#include "libgui/toolui/parts/MakePartTool.h"
#include "libgui/toolui/parts/MakePolygonTool.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"
#include "tools/SingleMeshToolBuilder.h"
#include "libgui/toolui/brushes/SmoothBrushTool.h"
#include "libgui/toolui/brushes/StampTool.h"
#include "libgui/renderers/brushes/StampToolRenderer.h"
#include "libgui/toolui/brushes/StampToolUI.h"
#include "libgui/toolui/brushes/SurfaceBrushToolBuilder.h"
#include "libgui/toolui/brushes/SurfaceBrushToolUI.h"
#include "tools/ConvexDecompTool.h"
#include "tools/ExportVectorGraphicsTool.h"
#include "tools/UnifyPatchesTool.h"
#include "tools/UnitsTool.h"
#include "libgui/renderers/analysis/UnifyPatchesToolRenderer.h"
#include "libgui/toolui/analysis/UnifyPatchesToolUI.h"
#include "libgui/renderers/analysis/ConvexDecompToolRenderer.h"
#include "libgui/renderers/analysis/ExportVectorGraphicsToolRenderer.h"
#include "libgui/toolui/analysis/ConvexDecompToolUI.h"
#include "libgui/renderers/transform/UnitsToolRenderer.h"
#include "libgui/toolui/transform/UnitsToolUI.h"
#include "libgui/renderers/brushes/VolumeBrushToolRenderer.h"
#include "libgui/toolui/brushes/VolumeBrushToolUI.h"
#include "UVTools/SetUVTool.h"
#include "UVTools/UVLayoutTool.h"
#include "UVTools/UVLayoutToolBuilder.h"

namespace fc {

namespace {

// Each instantiation is a plain function whose signature matches the makeBuilder field, so a row
// can hold its address. Naming Builder<X> in the table constructs nothing; an X exists only once
// somebody calls the function. T must have a default constructor and derive from ToolBuilder, or
// the row does not compile.
template <class T>
std::shared_ptr<ToolBuilder> Builder()
{
    // The result is a new object on each call, with no cached instance, so two calls never share
    // state. The shared pointer converts to the base type but still destroys the object as a T,
    // because make_shared fixed the deleter for the concrete type.
    return std::make_shared<T>();
}

// The counterpart of Builder for the makeUI field. A separate template is needed because the
// return type is part of the function pointer type: a function returning a ToolBuilder pointer
// cannot be stored in a field that expects one returning a ToolUI pointer.
template <class T>
std::shared_ptr<ToolUI> UI()
{
    // T is built with no arguments, so a tool UI that needs something passed to its constructor
    // cannot use this helper and would need a function of its own, as the units renderer has
    // below.
    return std::make_shared<T>();
}

// Serves the renderers that have a default constructor. Several rows may name the same T: Bridge,
// Reduce and Offset all use Renderer<FaceSelectionEditToolRenderer>, and they then hold the same
// function, which still makes a separate renderer for each call.
template <class T>
std::shared_ptr<ToolRenderer> Renderer()
{
    // Default construction is what separates this helper from Detached. A renderer whose
    // constructor has two required pointer arguments fails to compile here and has to be named
    // through Detached in its row.
    return std::make_shared<T>();
}

// A renderer prototype made without the caches it is given later.
template <class T>
std::shared_ptr<ToolRenderer> Detached()
{
    // Both arguments must be written as nullptr. make_shared forwards its arguments by deduced
    // type, and nullptr keeps a type that converts to any pointer, while a plain 0 would arrive as
    // an int and not convert. The table uses this for the VolumeBrush, Stamp and Overhang
    // renderers, which therefore start with null in both places.
    return std::make_shared<T>(nullptr, nullptr);
}

// UnitsToolRenderer is given a single null argument, so neither Renderer, which passes none, nor
// Detached, which passes two, fits it. An ordinary function with the same signature goes in the
// makeRenderer column just as well as a template instantiation does.
std::shared_ptr<ToolRenderer> MakeUnitsRenderer() { return std::make_shared<UnitsToolRenderer>(nullptr); }

// Fills the last column of a row, makeTool. The tool made here is not one the user works with: it
// is paired with the row's renderer factory so that the renderer can be registered under the key
// this tool answers. Name the tool class that belongs to the renderer in the same row.
template <class T>
std::shared_ptr<Tool> Prototype()
{
    // The tool is made without its builder and without any scene or selection passed to it, so T
    // needs a default constructor. A type whose class cannot be made this way leaves the column
    // null and gets a RendererKeyTool instead.
    return std::make_shared<T>();
}

// Stands for a tool whose class is not built yet when its renderer prototype
// is registered: it only answers the renderer key of its type.
class RendererKeyTool : public Tool
{
public:
    // Takes the key by value and moves it into the field, so the object owns its text and a
    // temporary costs no second copy. Neither argument is checked: the caller must pass a type and
    // a key that belong together, as AddToolRegistrations does by looking the key up from the same
    // id.
    RendererKeyTool(int nType, std::string sKey) : m_nType(nType), m_sKey(std::move(sKey)) {}
    int GetType() const override { return m_nType; }
    // The renderer key is given out through the type name, so this returns the key taken from the
    // type table and not a title to show the user. Returning anything else here would put the
    // renderer under a different key from the one its type expects.
    std::string GetTypeName() const override { return m_sKey; }
    int GetAcceptAction() override { return ToolActionClose; }
    // Gives the same answer as accepting, since there is no pending change to undo either.
    int GetCancelAction() override { return ToolActionClose; }

private:
    // Set by the constructor and not written afterwards, so the type and the key stay a matching
    // pair for the object's whole life.
    int m_nType;
    std::string m_sKey;
};

// Ascending by id. The tools that edit a selected area share the edit
// renderer and name no prototype of their own.
// {id, builder, tool UI, tool renderer, tool prototype}
const ToolRegistration g_Registrations[] = {
    {ToolTypeId::FaceSelection, Builder<FaceSelectionToolBuilder>, UI<FaceSelectionToolUI>,
     Renderer<FaceSelectionToolRenderer>, Prototype<FaceSelectionTool>},
    {ToolTypeId::StrokeSelection, Builder<StrokeSelectionToolBuilder>, UI<StrokeSelectionToolUI>,
     Renderer<StrokeSelectionToolRenderer>, Prototype<StrokeSelectionTool>},
    {ToolTypeId::SmoothBoundary, Builder<SmoothBoundaryToolBuilder>, UI<SmoothBoundaryToolUI>,
     Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::Bridge, Builder<BridgeToolBuilder>, nullptr, Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::FacePlanarCut, Builder<FacePlanarCutToolBuilder>, UI<FacePlanarCutToolUI>,
     Renderer<FacePlanarCutToolRenderer>, Prototype<FacePlanarCutTool>},
    {ToolTypeId::Discard, Builder<DiscardToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::DragDrop, Builder<DropToolBuilder>, UI<DropToolUI>, Renderer<DropToolRenderer>, Prototype<DropTool>},
    {ToolTypeId::DragDropSolid, Builder<DropSolidPartToolBuilder>, UI<DropSolidPartToolUI>,
     Renderer<DropSolidPartToolRenderer>, Prototype<DropSolidPartTool>},
    {ToolTypeId::Replace, Builder<ReplaceToolBuilder>, UI<ReplaceToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::Reduce, Builder<ReduceToolBuilder>, UI<ReduceToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::Remesh, Builder<RemeshToolBuilder>, UI<RemeshToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::Extrude, Builder<ExtrudeToolBuilder>, UI<ExtrudeToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::Extract, Builder<ExtractToolBuilder>, UI<ExtractToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::Handle, Builder<HandleToolBuilder>, UI<HandleToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::StitchBoundary, Builder<StitchBoundaryToolBuilder>, UI<StitchBoundaryToolUI>,
     Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::JoinBoundary, Builder<JoinBoundaryToolBuilder>, nullptr, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::Offset, Builder<OffsetToolBuilder>, UI<OffsetToolUI>, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::FlipNormals, Builder<FlipNormalsToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::Smooth, Builder<SmoothToolBuilder>, UI<SmoothToolUI>, Renderer<SmoothToolRenderer>,
     Prototype<SmoothTool>},
    {ToolTypeId::Deform, Builder<DeformToolBuilder>, UI<DeformToolUI>, Renderer<DeformToolRenderer>,
     Prototype<DeformTool>},
    {ToolTypeId::FaceTransform, Builder<FaceTransformToolBuilder>, UI<FaceTransformToolUI>,
     Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::FaceVariationalMove, Builder<FaceVariationalMoveToolBuilder>, UI<FaceVariationalMoveToolUI>,
     Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::AttractToTarget, Builder<AttractToTargetToolBuilder>, UI<AttractToTargetToolUI>,
     Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::AlignToTarget, Builder<AlignToTargetToolBuilder>, UI<AlignToTargetToolUI>,
     Renderer<AlignToTargetToolRenderer>, Prototype<AlignToTargetTool>},
    {ToolTypeId::MakePart, Builder<MakePartToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::MakeSolidPart, Builder<MakeSolidPartToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::MakePolygon, Builder<MakePolygonToolBuilder>, nullptr, Renderer<MakePolygonToolRenderer>,
     Prototype<MakePolygonTool>},
    {ToolTypeId::SurfaceBrush, Builder<SurfaceBrushToolBuilder>, UI<SurfaceBrushToolUI>, nullptr, nullptr},
    {ToolTypeId::SmoothBrush, Builder<SingleMeshToolBuilder<SmoothBrushTool>>, nullptr, nullptr, nullptr},
    {ToolTypeId::VolumeBrush, Builder<VolumeBrushToolBuilder>, UI<VolumeBrushToolUI>,
     Detached<VolumeBrushToolRenderer>, Prototype<VolumeBrushTool>},
    {ToolTypeId::Stamp, Builder<SingleMeshToolBuilder<StampTool>>, UI<StampToolUI>, Detached<StampToolRenderer>,
     Prototype<StampTool>},
    {ToolTypeId::Inspector, Builder<InspectorToolBuilder>, UI<InspectorToolUI>, Renderer<InspectorToolRenderer>,
     Prototype<InspectorTool>},
    {ToolTypeId::WeldCracks, Builder<WeldCracksToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::Mirror, Builder<MirrorToolBuilder>, UI<MirrorToolUI>, Renderer<MirrorToolRenderer>,
     Prototype<MirrorTool>},
    {ToolTypeId::Boolean, Builder<BooleanToolBuilder>, nullptr, Renderer<BooleanToolRenderer>, Prototype<BooleanTool>},
    {ToolTypeId::Combine, Builder<CombineToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::Separate, Builder<SeparateToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::Duplicate, Builder<DuplicateSOToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::TransformSO, Builder<TransformSOToolBuilder>, UI<TransformSOToolUI>,
     Renderer<TransformSOToolRenderer>, Prototype<TransformSOTool>},
    {ToolTypeId::SimpleCutSO, Builder<SimpleCutSOToolBuilder>, UI<SimpleCutSOToolUI>,
     Renderer<SimpleCutSOToolRenderer>, Prototype<SimpleCutSOTool>},
    {ToolTypeId::AlignSO, Builder<AlignSOToolBuilder>, UI<AlignSOToolUI>, Renderer<AlignSOToolRenderer>,
     Prototype<AlignSOTool>},
    {ToolTypeId::SeparateShells, Builder<SeparateShellsToolBuilder>, UI<SeparateShellsToolUI>,
     Renderer<SeparateShellsToolRenderer>, Prototype<SeparateShellsTool>},
    {ToolTypeId::MakeSolid, Builder<MakeSolidToolBuilder>, nullptr, Renderer<MakeSolidToolRenderer>,
     Prototype<MakeSolidTool>},
    {ToolTypeId::MakePattern, Builder<MakePatternToolBuilder>, UI<MakePatternToolUI>,
     Renderer<MakePatternToolRenderer>, Prototype<MakePatternTool>},
    {ToolTypeId::Hollow, Builder<HollowToolBuilder>, UI<HollowToolUI>, Renderer<HollowToolRenderer>,
     Prototype<HollowTool>},
    {ToolTypeId::CreateFaceGroup, Builder<CreateFaceGroupToolBuilder>, nullptr, nullptr, nullptr},
    {ToolTypeId::GenerateFaceGroups, Builder<GenerateFaceGroupsToolBuilder>, nullptr,
     Renderer<GenerateFaceGroupsToolRenderer>, Prototype<GenerateFaceGroupsTool>},
    {ToolTypeId::CurveHandle, Builder<CurveHandleToolBuilder>, UI<CurveHandleToolUI>,
     Renderer<CurveHandleToolRenderer>, Prototype<CurveHandleTool>},
    {ToolTypeId::Hair, Builder<HairToolBuilder>, UI<HairToolUI>, Renderer<HairToolRenderer>, Prototype<HairTool>},
    {ToolTypeId::FitPrimitive, Builder<FitPrimitiveToolBuilder>, UI<FitPrimitiveToolUI>,
     Renderer<FaceSelectionEditToolRenderer>, nullptr},
    {ToolTypeId::Unwrap, Builder<UnwrapToolBuilder>, nullptr, Renderer<UnwrapToolRenderer>, Prototype<UnwrapTool>},
    {ToolTypeId::SetUV, Builder<SetUVToolBuilder>, UI<SetUVToolUI>, Renderer<SetUVToolRenderer>, Prototype<SetUVTool>},
    {ToolTypeId::UVLayout, Builder<UVLayoutToolBuilder>, UI<UVLayoutToolUI>, Renderer<UVLayoutToolRenderer>,
     Prototype<UVLayoutTool>},
    {ToolTypeId::Stability, Builder<StabilityToolBuilder>, UI<StabilityToolUI>, Renderer<StabilityToolRenderer>,
     Prototype<StabilityTool>},
    {ToolTypeId::Overhang, Builder<OverhangToolBuilder>, UI<OverhangToolUI>, Detached<OverhangToolRenderer>,
     Prototype<OverhangTool>},
    {ToolTypeId::Measuring, Builder<MeasuringToolBuilder>, UI<MeasuringToolUI>, Renderer<MeasuringToolRenderer>,
     Prototype<MeasuringTool>},
    {ToolTypeId::Strength, Builder<StrengthToolBuilder>, UI<StrengthToolUI>, Renderer<StrengthToolRenderer>,
     Prototype<StrengthTool>},
    {ToolTypeId::SliceAnalysis, Builder<SliceAnalysisToolBuilder>, UI<SliceAnalysisToolUI>,
     Renderer<SliceAnalysisToolRenderer>, Prototype<SliceAnalysisTool>},
    {ToolTypeId::ThicknessAnalysis, Builder<ThicknessAnalysisToolBuilder>, UI<ThicknessAnalysisToolUI>,
     Renderer<ThicknessAnalysisToolRenderer>, Prototype<ThicknessAnalysisTool>},
    {ToolTypeId::Orientation, Builder<OrientationToolBuilder>, UI<OrientationToolUI>, Renderer<OrientationToolRenderer>,
     Prototype<OrientationTool>},
    {ToolTypeId::PrintBedLayout, Builder<prx::PrintBedLayoutToolBuilder_Adapter>, UI<PrintBedLayoutToolUI>,
     Renderer<PrintBedLayoutToolRenderer>, Prototype<PrintBedLayoutTool>},
    {ToolTypeId::DeviationAnalysis, Builder<DeviationAnalysisToolBuilder>, UI<DeviationAnalysisToolUI>,
     Renderer<DeviationAnalysisToolRenderer>, Prototype<DeviationAnalysisTool>},
    {ToolTypeId::ClearanceAnalysis, Builder<ClearanceAnalysisToolBuilder>, UI<ClearanceAnalysisToolUI>,
     Renderer<ClearanceAnalysisToolRenderer>, Prototype<ClearanceAnalysisTool>},
    {ToolTypeId::MeshQuery, Builder<MeshQueryToolBuilder>, UI<MeshQueryToolUI>, Renderer<MeshQueryToolRenderer>,
     Prototype<MeshQueryTool>},
    {ToolTypeId::PythonMeshEdit, Builder<PythonMeshEditToolBuilder>, nullptr, Renderer<FaceSelectionEditToolRenderer>,
     nullptr},
    {ToolTypeId::CreateInteriorSurface, Builder<CreateInteriorSurfaceToolBuilder>, UI<CreateInteriorSurfaceToolUI>,
     Renderer<CreateInteriorSurfaceToolRenderer>, Prototype<CreateInteriorSurfaceTool>},
    {ToolTypeId::ExtractExteriorSurface, Builder<ExtractExteriorSurfaceToolBuilder>, nullptr,
     Renderer<ExtractExteriorSurfaceToolRenderer>, Prototype<ExtractExteriorSurfaceTool>},
    {ToolTypeId::SplitNonManifoldSurface, Builder<SplitNonManifoldSurfaceToolBuilder>, nullptr,
     Renderer<SplitNonManifoldSurfaceToolRenderer>, Prototype<SplitNonManifoldSurfaceTool>},
    {ToolTypeId::Units, Builder<UnitsToolBuilder>, UI<UnitsToolUI>, MakeUnitsRenderer, Prototype<UnitsTool>},
    {ToolTypeId::UnifyPatches, Builder<UnifyPatchesToolBuilder>, UI<UnifyPatchesToolUI>,
     Renderer<UnifyPatchesToolRenderer>, Prototype<UnifyPatchesTool>},
    {ToolTypeId::ConvexDecomposition, Builder<ConvexDecompToolBuilder>, UI<ConvexDecompToolUI>,
     Renderer<ConvexDecompToolRenderer>, Prototype<ConvexDecompTool>},
    {ToolTypeId::PrintPreview, Builder<prx::PRXToolBuilder>, UI<prx::PRXToolUI>, Renderer<prx::PRXToolRenderer>,
     Prototype<prx::PRXTool>},
    {ToolTypeId::MakeSlices, Builder<MakeToolBuilder>, UI<MakeToolUI>, Renderer<MakeToolRenderer>, Prototype<MakeTool>},
    {ToolTypeId::CreatePivot, Builder<CreatePivotToolBuilder>, UI<CreatePivotToolUI>,
     Renderer<CreatePivotToolRenderer>, Prototype<CreatePivotTool>},
    {ToolTypeId::ExportSVG, Builder<ExportVectorGraphicsToolBuilder>, nullptr, Renderer<ExportVectorGraphicsToolRenderer>,
     Prototype<ExportVectorGraphicsTool>},
};

}  // namespace

// Gives read access to the table without copying it. The pointer refers to the first row of a
// static array, so it stays valid while the program runs and must not be freed. Whatever nCount
// held before is overwritten. Valid indexes run from 0 to nCount - 1, and there is no terminating
// row to stop at.
const ToolRegistration* GetToolRegistrations(size_t& nCount)
{
    // The count comes from the array's type, so adding or removing a row changes it with no number
    // to update by hand. It has to be taken here, where the array is visible: the returned pointer
    // no longer carries the length.
    nCount = std::size(g_Registrations);
    // The array turns into a pointer to its first element. The rows are const, so callers can read
    // them and call their functions but cannot change a registration.
    return g_Registrations;
}

// Goes through the table once and hands over factories, not finished objects. The builder, the UI
// and the renderer of a row are treated independently, so a null in one column does not stop the
// others. The Discard row, for example, sets a builder factory and nothing else, while the Mirror
// row sets a builder, a UI and a renderer together with its tool prototype.
void AddToolRegistrations(ToolFactoryTable& factories)
{
    for (const ToolRegistration& row : g_Registrations) {
        // Each row names a builder at present, but the field is allowed to be null, so the test
        // lets a row with only a UI or a renderer be added without changing this loop.
        if (row.makeBuilder != nullptr) {
            factories.SetBuilderFactory(row.nType, row.makeBuilder);
        }
        // For a null field no call is made at all, as opposed to registering a null factory.
        // Bridge and Boolean are such rows: they have a renderer but leave the UI to the default.
        if (row.makeUI != nullptr) {
            factories.SetUIFactory(row.nType, row.makeUI);
        }
        // This test comes before the look at makeTool because a prototype has no use without a
        // renderer to register. The SurfaceBrush row ends here, after its builder and UI were
        // added. A row that named a prototype but no renderer would have its prototype ignored.
        if (row.makeRenderer == nullptr) {
            continue;
        }
        // The row brings its own tool, so the type table is not consulted for a key. Note the
        // argument order: the tool factory comes first and the renderer factory second, the
        // reverse of the order of the two fields in ToolRegistration.
        if (row.makeTool != nullptr) {
            factories.SetRendererFactories(row.nType, row.makeTool, row.makeRenderer);
            continue;
        }
        // From here on the row has a renderer but no prototype, as with SmoothBoundary, Extrude or
        // PythonMeshEdit. The id is copied to a local so that the lambda below can capture the
        // value itself and does not refer to the loop variable, which ends with each pass.
        const unsigned int nType = row.nType;
        // The lookup may yield null for an id, so the pointer must not be followed before the test
        // in the next statement.
        const ToolTypeInfo* pType = FindToolType(nType);
        const std::string sKey = pType != nullptr && pType->pRendererKey != nullptr ? pType->pRendererKey : "";
        factories.SetRendererFactories(
            nType, [nType, sKey] { return std::make_shared<RendererKeyTool>(static_cast<int>(nType), sKey); },
            row.makeRenderer);
    }
}

}  // namespace fc
