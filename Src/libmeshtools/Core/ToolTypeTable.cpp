#include "Core/ToolTypeTable.h"

#include <algorithm>
#include <iterator>

namespace fc {

namespace {

constexpr unsigned int F = ToolContextFennic;
constexpr unsigned int P = ToolContextPRX;

// Ascending by id: FindToolType searches it by halves.
// {id, type name, contexts, accept/cancel, UI class, renderer key, help page}
const ToolTypeInfo g_ToolTypes[] = {
    {0, "GENERIC_TOOL", 0, false, nullptr, nullptr, nullptr},
    {1, "DECAL_TOOL", 0, false, nullptr, nullptr, nullptr},
    {2, "FACE_SELECTION_TOOL", F, false, "fc::FaceSelectionToolUI", "Selection", "FaceSelectionTool"},
    {3, nullptr, F, false, "fc::StrokeSelectionToolUI", "Stroke", nullptr},
    {4, "TOPOLOGY_SELECTION_TOOL", 0, false, nullptr, nullptr, nullptr},
    {5, "SMOOTH_BOUNDARY_TOOL", F, true, "fc::SmoothBoundaryToolUI", "SmoothBoundary", "SmoothBoundaryTool"},
    {6, "BRIDGE_TOOL", F, true, nullptr, "Bridge", nullptr},
    {7, "ERASE_TOOL", 0, false, nullptr, nullptr, nullptr},
    {8, "FACE_PLANAR_CUT_TOOL", F, true, "fc::FacePlanarCutToolUI", "FacePlanarCut", "SelectPlaneCutTool"},
    {9, "DISCARD_TOOL", F, true, nullptr, nullptr, nullptr},
    {10, "DRAGDROP_TOOL", F, true, "fc::DropToolUI", "DragDrop", "DropTool"},
    {11, "DRAGDROP_SOLID_TOOL", F, true, "fc::DropSolidPartToolUI", "DragDropSolid", nullptr},
    {12, "REPLACE_TOOL", F, true, "fc::ReplaceToolUI", "Replace", "ReplaceTool"},
    {13, "REDUCE_TOOL", F, true, "fc::ReduceToolUI", "Reduce", "ReduceTool"},
    {14, "REMESH_TOOL", F, true, "fc::RemeshToolUI", "Remesh", "RemeshTool"},
    {15, "EXTRUDE_TOOL", F, true, "fc::ExtrudeToolUI", "Extrude", "ExtrudeTool"},
    {16, "EXTRACT_TOOL", F, true, "fc::ExtractToolUI", "Extract", "ExtractTool"},
    {17, "HANDLE_TOOL", F, true, "fc::HandleToolUI", "Handle", "HandleTool"},
    {18, "STITCH_BOUNDARY_TOOL", F, true, "fc::StitchBoundaryToolUI", "StitchBoundary", "StitchBoundaryTool"},
    {19, "JOIN_BOUNDARY_TOOL", F, true, nullptr, "JoinBoundary", "JoinTool"},
    {20, "OFFSET_TOOL", F, true, "fc::OffsetToolUI", "Offset", nullptr},
    {21, "FLIP_NORMALS_TOOL", F, true, nullptr, nullptr, "FlipNormalsTool"},
    {22, "SMOOTH_TOOL", F, true, "fc::SmoothToolUI", "Smooth", "SmoothTool"},
    {23, "DEFORM_TOOL", F, true, nullptr, nullptr, "DeformTool"},
    {24, "FACE_TRANSFORM_TOOL", F, true, "fc::FaceTransformToolUI", "FaceTransform", "FaceTransformTool"},
    {25, "FACE_VARIATIONAL_MOVE_TOOL", F, true, "fc::FaceVariationalMoveToolUI", "FaceVariationalMove",
     "SoftTransformTool"},
    {26, "ATTRACT_TO_TARGET_TOOL", F, true, "fc::AttractToTargetToolUI", "AttractToTarget", nullptr},
    {27, "ALIGN_TO_TARGET_TOOL", F, true, "fc::AlignToTargetToolUI", "AlignToTarget", nullptr},
    {28, "MAKEPART_TOOL", F, true, nullptr, nullptr, "ConvertToPartTool"},
    {29, "MAKESOLIDPART_TOOL", F, true, nullptr, nullptr, "ConvertToSolidTool"},
    {30, "MAKEPOLYGON_TOOL", F, true, nullptr, "MakePolygon", "ConvertToStampTool"},
    {31, "BRUSH_TOOL", 0, false, nullptr, nullptr, nullptr},
    {32, "SURFACE_BRUSH_TOOL", F, false, "fc::SurfaceBrushToolUI", nullptr, "SurfaceBrushTool"},
    {33, "SMOOTH_BRUSH_TOOL", F, false, nullptr, nullptr, "SmoothingBrushTool"},
    {34, "VOLUME_BRUSH_TOOL", F, false, "fc::VolumeBrushToolUI", "VolBrush", "VolumeBrushTool"},
    {35, "STAMP_TOOL", F, false, "fc::StampToolUI", "Stamp", "StampTool"},
    {36, "INSPECTOR_TOOL", F, false, "fc::InspectorToolUI", "Inspector", "InspectorTool"},
    {37, "WELD_CRACKS_TOOL", F, false, nullptr, nullptr, "CloseCracksTool"},
    {38, "MIRROR_TOOL", F, true, "fc::MirrorToolUI", "Mirror", "MirrorTool"},
    {39, "BOOLEAN_TOOL", F, true, nullptr, "Boolean", nullptr},
    {40, "COMBINE_TOOL", F, true, nullptr, nullptr, nullptr},
    {41, "SEPARATE_TOOL", F, true, nullptr, nullptr, nullptr},
    {42, "DUPLICATE_SOTOOL", F, true, nullptr, nullptr, "DuplicateTool"},
    {43, "TRANSFORM_SOTOOL", F, true, "fc::TransformSOToolUI", "TransformSO", "TransformTool"},
    {44, "SIMPLE_CUT_SOTOOL", F, true, "fc::SimpleCutSOToolUI", "SimpleCutSO", "EditPlaneCutTool"},
    {45, "ALIGN_SOTOOL", F, true, "fc::AlignSOToolUI", "AlignSO", "AlignTool"},
    {46, "SEPARATE_SHELLS_TOOL", F, true, "fc::SeparateShellsToolUI", "SeparateShells", nullptr},
    {47, "MAKE_SOLID_TOOL", F, true, nullptr, "MakeSolid", "MakeSolidTool"},
    {48, "MAKE_PATTERN_TOOL", F, true, "fc::MakePatternToolUI", "MakePattern", "MakePatternTool"},
    {49, "HOLLOW_TOOL", F, true, "fc::HollowToolUI", "Hollow", nullptr},
    {50, "CREATE_FACE_GROUP_TOOL", F, true, nullptr, nullptr, nullptr},
    {51, "GENERATE_FACE_GROUPS_TOOL", F, true, nullptr, "GenerateFaceGroups", "GenerateFaceGroupsTool"},
    {52, "CURVE_HANDLE_TOOL", F, true, "fc::CurveHandleToolUI", "CurveHandle", nullptr},
    {53, "HAIR_TOOL", F, true, "fc::HairToolUI", "Hair", nullptr},
    {54, "FIT_PRIMITIVE_TOOL", F, true, "fc::FitPrimitiveToolUI", "FitPrimitive", "FitPrimitiveTool"},
    {55, nullptr, F, true, nullptr, "Unwrap", nullptr},
    {56, nullptr, F, true, "fc::SetUVToolUI", "SetUV", nullptr},
    {57, nullptr, F, true, "fc::UVLayoutToolUI", "UVLayoutTool", nullptr},
    {58, "STABILITY_TOOL", F, false, "fc::StabilityToolUI", "Stability", "StabilityTool"},
    {59, "OVERHANG_TOOL", F | P, false, "fc::OverhangToolUI", "Overhang", "OverhangTool"},
    {60, "MEASURING_TOOL", F, false, "fc::MeasuringToolUI", "Measure", "MeasuringTool"},
    {61, "STRENGTH_TOOL", F, false, "fc::StrengthToolUI", "Strength", "StrengthTool"},
    {62, "SLICE_ANALYSIS_TOOL", F, false, "fc::SliceAnalysisToolUI", "Slice", nullptr},
    {63, "THICKNESS_ANALYSIS_TOOL", F, false, "fc::ThicknessAnalysisToolUI", "ThicknessAnalysis", nullptr},
    {64, "ORIENTATION_TOOL", F, true, "fc::OrientationToolUI", "Orientation", nullptr},
    {65, "PRINT_BED_LAYOUT_TOOL", F, true, "fc::PrintBedLayoutToolUI", "Layout", nullptr},
    {66, "DEVIATION_ANALYSIS_TOOL", F, false, "fc::DeviationAnalysisToolUI", "DeviationAnalysis", nullptr},
    {67, "CLEARANCE_ANALYSIS_TOOL", F, false, "fc::ClearanceAnalysisToolUI", "ClearanceAnalysis", nullptr},
    {68, "MESH_QUERY_TOOL", F, false, "fc::MeshQueryToolUI", "Query", nullptr},
    {69, nullptr, F, true, nullptr, "PythonMeshEdit", nullptr},
    {70, "CREATE_ORIENTED_ELEMENT_TOOL", 0, false, nullptr, nullptr, nullptr},
    {71, "CREATE_INTERIOR_SURFACE_TOOL", F, false, "fc::CreateInteriorSurfaceToolUI", "GenerateComplex", nullptr},
    {72, "EXTRACT_EXTERIOR_SURFACE_TOOL", F, true, nullptr, "Extract exterior surface", nullptr},
    {73, "SPLIT_NON_MANIFOLD_SURFACE_TOOL", F, true, nullptr, "Split non-manifold surface", nullptr},
    {501, nullptr, F, false, "fc::UnitsToolUI", "Units", "UnitsTool"},
    {502, nullptr, F, true, "fc::UnifyPatchesToolUI", "UnifyPatches", nullptr},
    {503, nullptr, F, true, "fc::ConvexDecompToolUI", "ConvexHull", nullptr},
    {504, nullptr, P, false, "prx::PRXToolUI", "3D Print Preview", "PRXTool"},
    {505, nullptr, F, true, "fc::MakeToolUI", "Make", "MakeSlicesTool"},
    {506, nullptr, F, false, "fc::CreatePivotToolUI", "CreatePivot", nullptr},
    {525, nullptr, F, true, nullptr, "ExportSVG", nullptr},
};

}  // namespace

const ToolTypeInfo* GetToolTypeTable(size_t& nCount)
{
    nCount = std::size(g_ToolTypes);
    return g_ToolTypes;
}

const ToolTypeInfo* FindToolType(unsigned int nType)
{
    const ToolTypeInfo* pEnd = std::end(g_ToolTypes);
    const ToolTypeInfo* pFound = std::lower_bound(
        std::begin(g_ToolTypes), pEnd, nType, [](const ToolTypeInfo& row, unsigned int n) { return row.nType < n; });
    return (pFound != pEnd && pFound->nType == nType) ? pFound : nullptr;
}

}  // namespace fc
