/*
 * Holds the fixed table of tool types and answers lookups in it by id. Both functions hand out
 * pointers into the same constant array, so callers neither free nor change a row, and the
 * pointers stay good while the program runs. The lookup relies on the order of the rows, whereas
 * the listing works with any order. The classes, renderer keys and help pages appear as plain
 * strings, so the compiler does not notice when one of them no longer matches the tool it belongs
 * to.
 */
#include "Core/ToolTypeTable.h"

#include <algorithm>
#include <iterator>

#include "Core/ToolTypeIds.h"

namespace fc {

namespace {

// Short names that keep the context column narrow. The values are bits and can be joined: the
// Overhang row has F | P, which is 1 | 2 = 3, and so belongs to both contexts. Code that reads the
// column has to test a bit with &, because comparing with ToolContextFennic by == would miss that
// row. A row with 0 has no context, and its UI class, renderer key and help page are null as well.
constexpr unsigned int F = ToolContextFennic;
// Set in two rows, Overhang and PrintPreview; PrintPreview has this bit alone, so a pass over the
// modelling context has to leave it out.
constexpr unsigned int P = ToolContextPRX;

// Ascending by id: FindToolType searches it by halves.
// {id, type name, contexts, accept/cancel, UI class, renderer key, help page}
const ToolTypeInfo g_ToolTypes[] = {
    {ToolTypeId::Generic, "GENERIC_TOOL", 0, false, nullptr, nullptr, nullptr},
    {ToolTypeId::Decal, "DECAL_TOOL", 0, false, nullptr, nullptr, nullptr},
    {ToolTypeId::FaceSelection, "FACE_SELECTION_TOOL", F, false, "fc::FaceSelectionToolUI", "Selection",
     "FaceSelectionTool"},
    {ToolTypeId::StrokeSelection, nullptr, F, false, "fc::StrokeSelectionToolUI", "Stroke", nullptr},
    {ToolTypeId::TopologySelection, "TOPOLOGY_SELECTION_TOOL", 0, false, nullptr, nullptr, nullptr},
    {ToolTypeId::SmoothBoundary, "SMOOTH_BOUNDARY_TOOL", F, true, "fc::SmoothBoundaryToolUI", "SmoothBoundary",
     "SmoothBoundaryTool"},
    {ToolTypeId::Bridge, "BRIDGE_TOOL", F, true, nullptr, "Bridge", nullptr},
    {ToolTypeId::Erase, "ERASE_TOOL", 0, false, nullptr, nullptr, nullptr},
    {ToolTypeId::FacePlanarCut, "FACE_PLANAR_CUT_TOOL", F, true, "fc::FacePlanarCutToolUI", "FacePlanarCut",
     "SelectPlaneCutTool"},
    {ToolTypeId::Discard, "DISCARD_TOOL", F, true, nullptr, nullptr, nullptr},
    {ToolTypeId::DragDrop, "DRAGDROP_TOOL", F, true, "fc::DropToolUI", "DragDrop", "DropTool"},
    {ToolTypeId::DragDropSolid, "DRAGDROP_SOLID_TOOL", F, true, "fc::DropSolidPartToolUI", "DragDropSolid", nullptr},
    {ToolTypeId::Replace, "REPLACE_TOOL", F, true, "fc::ReplaceToolUI", "Replace", "ReplaceTool"},
    {ToolTypeId::Reduce, "REDUCE_TOOL", F, true, "fc::ReduceToolUI", "Reduce", "ReduceTool"},
    {ToolTypeId::Remesh, "REMESH_TOOL", F, true, "fc::RemeshToolUI", "Remesh", "RemeshTool"},
    {ToolTypeId::Extrude, "EXTRUDE_TOOL", F, true, "fc::ExtrudeToolUI", "Extrude", "ExtrudeTool"},
    {ToolTypeId::Extract, "EXTRACT_TOOL", F, true, "fc::ExtractToolUI", "Extract", "ExtractTool"},
    {ToolTypeId::Handle, "HANDLE_TOOL", F, true, "fc::HandleToolUI", "Handle", "HandleTool"},
    {ToolTypeId::StitchBoundary, "STITCH_BOUNDARY_TOOL", F, true, "fc::StitchBoundaryToolUI", "StitchBoundary",
     "StitchBoundaryTool"},
    {ToolTypeId::JoinBoundary, "JOIN_BOUNDARY_TOOL", F, true, nullptr, "JoinBoundary", "JoinTool"},
    {ToolTypeId::Offset, "OFFSET_TOOL", F, true, "fc::OffsetToolUI", "Offset", nullptr},
    {ToolTypeId::FlipNormals, "FLIP_NORMALS_TOOL", F, true, nullptr, nullptr, "FlipNormalsTool"},
    {ToolTypeId::Smooth, "SMOOTH_TOOL", F, true, "fc::SmoothToolUI", "Smooth", "SmoothTool"},
    {ToolTypeId::Deform, "DEFORM_TOOL", F, true, "fc::DeformToolUI", "Deform", "DeformTool"},
    {ToolTypeId::FaceTransform, "FACE_TRANSFORM_TOOL", F, true, "fc::FaceTransformToolUI", "FaceTransform",
     "FaceTransformTool"},
    {ToolTypeId::FaceVariationalMove, "FACE_VARIATIONAL_MOVE_TOOL", F, true, "fc::FaceVariationalMoveToolUI",
     "FaceVariationalMove",
     "SoftTransformTool"},
    {ToolTypeId::AttractToTarget, "ATTRACT_TO_TARGET_TOOL", F, true, "fc::AttractToTargetToolUI", "AttractToTarget",
     nullptr},
    {ToolTypeId::AlignToTarget, "ALIGN_TO_TARGET_TOOL", F, true, "fc::AlignToTargetToolUI", "AlignToTarget", nullptr},
    {ToolTypeId::MakePart, "MAKEPART_TOOL", F, true, nullptr, nullptr, "ConvertToPartTool"},
    {ToolTypeId::MakeSolidPart, "MAKESOLIDPART_TOOL", F, true, nullptr, nullptr, "ConvertToSolidTool"},
    {ToolTypeId::MakePolygon, "MAKEPOLYGON_TOOL", F, true, nullptr, "MakePolygon", "ConvertToStampTool"},
    {ToolTypeId::Brush, "BRUSH_TOOL", 0, false, nullptr, nullptr, nullptr},
    {ToolTypeId::SurfaceBrush, "SURFACE_BRUSH_TOOL", F, false, "fc::SurfaceBrushToolUI", nullptr, "SurfaceBrushTool"},
    {ToolTypeId::SmoothBrush, "SMOOTH_BRUSH_TOOL", F, false, nullptr, nullptr, "SmoothingBrushTool"},
    {ToolTypeId::VolumeBrush, "VOLUME_BRUSH_TOOL", F, false, "fc::VolumeBrushToolUI", "VolBrush", "VolumeBrushTool"},
    {ToolTypeId::Stamp, "STAMP_TOOL", F, false, "fc::StampToolUI", "Stamp", "StampTool"},
    {ToolTypeId::Inspector, "INSPECTOR_TOOL", F, false, "fc::InspectorToolUI", "Inspector", "InspectorTool"},
    {ToolTypeId::WeldCracks, "WELD_CRACKS_TOOL", F, false, nullptr, nullptr, "CloseCracksTool"},
    {ToolTypeId::Mirror, "MIRROR_TOOL", F, true, "fc::MirrorToolUI", "Mirror", "MirrorTool"},
    {ToolTypeId::Boolean, "BOOLEAN_TOOL", F, true, nullptr, "Boolean", nullptr},
    {ToolTypeId::Combine, "COMBINE_TOOL", F, true, nullptr, nullptr, nullptr},
    {ToolTypeId::Separate, "SEPARATE_TOOL", F, true, nullptr, nullptr, nullptr},
    {ToolTypeId::Duplicate, "DUPLICATE_SOTOOL", F, true, nullptr, nullptr, "DuplicateTool"},
    {ToolTypeId::TransformSO, "TRANSFORM_SOTOOL", F, true, "fc::TransformSOToolUI", "TransformSO", "TransformTool"},
    {ToolTypeId::SimpleCutSO, "SIMPLE_CUT_SOTOOL", F, true, "fc::SimpleCutSOToolUI", "SimpleCutSO", "EditPlaneCutTool"},
    {ToolTypeId::AlignSO, "ALIGN_SOTOOL", F, true, "fc::AlignSOToolUI", "AlignSO", "AlignTool"},
    {ToolTypeId::SeparateShells, "SEPARATE_SHELLS_TOOL", F, true, "fc::SeparateShellsToolUI", "SeparateShells",
     nullptr},
    {ToolTypeId::MakeSolid, "MAKE_SOLID_TOOL", F, true, nullptr, "MakeSolid", "MakeSolidTool"},
    {ToolTypeId::MakePattern, "MAKE_PATTERN_TOOL", F, true, "fc::MakePatternToolUI", "MakePattern", "MakePatternTool"},
    {ToolTypeId::Hollow, "HOLLOW_TOOL", F, true, "fc::HollowToolUI", "Hollow", nullptr},
    {ToolTypeId::CreateFaceGroup, "CREATE_FACE_GROUP_TOOL", F, true, nullptr, nullptr, nullptr},
    {ToolTypeId::GenerateFaceGroups, "GENERATE_FACE_GROUPS_TOOL", F, true, nullptr, "GenerateFaceGroups",
     "GenerateFaceGroupsTool"},
    {ToolTypeId::CurveHandle, "CURVE_HANDLE_TOOL", F, true, "fc::CurveHandleToolUI", "CurveHandle", nullptr},
    {ToolTypeId::Hair, "HAIR_TOOL", F, true, "fc::HairToolUI", "Hair", nullptr},
    {ToolTypeId::FitPrimitive, "FIT_PRIMITIVE_TOOL", F, true, "fc::FitPrimitiveToolUI", "FitPrimitive",
     "FitPrimitiveTool"},
    {ToolTypeId::Unwrap, nullptr, F, true, nullptr, "Unwrap", nullptr},
    {ToolTypeId::SetUV, nullptr, F, true, "fc::SetUVToolUI", "SetUV", nullptr},
    {ToolTypeId::UVLayout, nullptr, F, true, "fc::UVLayoutToolUI", "UVLayoutTool", nullptr},
    {ToolTypeId::Stability, "STABILITY_TOOL", F, false, "fc::StabilityToolUI", "Stability", "StabilityTool"},
    {ToolTypeId::Overhang, "OVERHANG_TOOL", F | P, false, "fc::OverhangToolUI", "Overhang", "OverhangTool"},
    {ToolTypeId::Measuring, "MEASURING_TOOL", F, false, "fc::MeasuringToolUI", "Measure", "MeasuringTool"},
    {ToolTypeId::Strength, "STRENGTH_TOOL", F, false, "fc::StrengthToolUI", "Strength", "StrengthTool"},
    {ToolTypeId::SliceAnalysis, "SLICE_ANALYSIS_TOOL", F, false, "fc::SliceAnalysisToolUI", "Slice", nullptr},
    {ToolTypeId::ThicknessAnalysis, "THICKNESS_ANALYSIS_TOOL", F, false,
     "fc::ThicknessAnalysisToolUI", "ThicknessAnalysis", nullptr},
    {ToolTypeId::Orientation, "ORIENTATION_TOOL", F, true, "fc::OrientationToolUI", "Orientation", nullptr},
    {ToolTypeId::PrintBedLayout, "PRINT_BED_LAYOUT_TOOL", F, true, "fc::PrintBedLayoutToolUI", "Layout", nullptr},
    {ToolTypeId::DeviationAnalysis, "DEVIATION_ANALYSIS_TOOL", F, false,
     "fc::DeviationAnalysisToolUI", "DeviationAnalysis", nullptr},
    {ToolTypeId::ClearanceAnalysis, "CLEARANCE_ANALYSIS_TOOL", F, false,
     "fc::ClearanceAnalysisToolUI", "ClearanceAnalysis", nullptr},
    {ToolTypeId::MeshQuery, "MESH_QUERY_TOOL", F, false, "fc::MeshQueryToolUI", "Query", nullptr},
    {ToolTypeId::PythonMeshEdit, nullptr, F, true, nullptr, "PythonMeshEdit", nullptr},
    {ToolTypeId::CreateOrientedElement, "CREATE_ORIENTED_ELEMENT_TOOL", 0, false, nullptr, nullptr, nullptr},
    {ToolTypeId::CreateInteriorSurface, "CREATE_INTERIOR_SURFACE_TOOL", F, false,
     "fc::CreateInteriorSurfaceToolUI", "GenerateComplex", nullptr},
    {ToolTypeId::ExtractExteriorSurface, "EXTRACT_EXTERIOR_SURFACE_TOOL", F, true, nullptr, "Extract exterior surface",
     nullptr},
    {ToolTypeId::SplitNonManifoldSurface, "SPLIT_NON_MANIFOLD_SURFACE_TOOL", F, true,
     nullptr, "Split non-manifold surface", nullptr},
    {ToolTypeId::Units, nullptr, F, false, "fc::UnitsToolUI", "Units", "UnitsTool"},
    {ToolTypeId::UnifyPatches, nullptr, F, true, "fc::UnifyPatchesToolUI", "UnifyPatches", nullptr},
    {ToolTypeId::ConvexDecomposition, nullptr, F, true, "fc::ConvexDecompToolUI", "ConvexHull", nullptr},
    {ToolTypeId::PrintPreview, nullptr, P, false, "prx::PRXToolUI", "3D Print Preview", "PRXTool"},
    {ToolTypeId::MakeSlices, nullptr, F, true, "fc::MakeToolUI", "Make", "MakeSlicesTool"},
    {ToolTypeId::CreatePivot, nullptr, F, false, "fc::CreatePivotToolUI", "CreatePivot", nullptr},
    {ToolTypeId::ExportSVG, nullptr, F, true, nullptr, "ExportSVG", nullptr},
};

}  // namespace

// Gives the whole table for callers that walk over all types, for instance to pick the rows of one
// context. The caller must stop after nCount rows, since no end marker follows the last one.
// Several columns may be null in a row, so each string needs a null test before use:
// StrokeSelection, for example, has a UI class and a renderer key but neither a type name nor a
// help page.
const ToolTypeInfo* GetToolTypeTable(size_t& nCount)
{
    // Taken from the array itself, so a new row needs no count changed elsewhere. Whatever the
    // caller had in nCount is overwritten.
    nCount = std::size(g_ToolTypes);
    return g_ToolTypes;
}

// Finds a row by binary search, which takes about seven comparisons for the 81 rows. A new row
// must go to its place in the id order: a row out of order can make the search miss it or its
// neighbours, although GetToolTypeTable still lists them. If two rows had the same id, the first
// would be returned and the second never found. A negative int passed as the id turns into a very
// large unsigned number and finds nothing.
const ToolTypeInfo* FindToolType(unsigned int nType)
{
    const ToolTypeInfo* pEnd = std::end(g_ToolTypes);
    // Yields the first row whose id is not below nType. The comparison takes a row on the left and
    // a bare id on the right, which is the one form lower_bound uses, so no dummy row has to be
    // built for the search.
    const ToolTypeInfo* pFound = std::lower_bound(
        std::begin(g_ToolTypes), pEnd, nType, [](const ToolTypeInfo& row, unsigned int n) { return row.nType < n; });
    // The search also stops at a row when the id itself is absent, so the id is compared once
    // more. With the ids 0 to 73, 501 to 506 and 525, a search for 100 stops at the row of 501 and
    // gives null, and one for 600 reaches the end. The end test must come first, because pEnd
    // points behind the last row and may not be read.
    return (pFound != pEnd && pFound->nType == nType) ? pFound : nullptr;
}

}  // namespace fc
