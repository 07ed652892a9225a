#include "Core/ToolTypeTable.h"

#include <algorithm>
#include <iterator>

namespace fc {

namespace {

// Ascending by id: FindToolType searches it by halves.
const ToolTypeInfo g_ToolTypes[] = {
    {0, "GENERIC_TOOL"},
    {1, "DECAL_TOOL"},
    {2, "FACE_SELECTION_TOOL"},
    {3, nullptr},
    {4, "TOPOLOGY_SELECTION_TOOL"},
    {5, "SMOOTH_BOUNDARY_TOOL"},
    {6, "BRIDGE_TOOL"},
    {7, "ERASE_TOOL"},
    {8, "FACE_PLANAR_CUT_TOOL"},
    {9, "DISCARD_TOOL"},
    {10, "DRAGDROP_TOOL"},
    {11, "DRAGDROP_SOLID_TOOL"},
    {12, "REPLACE_TOOL"},
    {13, "REDUCE_TOOL"},
    {14, "REMESH_TOOL"},
    {15, "EXTRUDE_TOOL"},
    {16, "EXTRACT_TOOL"},
    {17, "HANDLE_TOOL"},
    {18, "STITCH_BOUNDARY_TOOL"},
    {19, "JOIN_BOUNDARY_TOOL"},
    {20, "OFFSET_TOOL"},
    {21, "FLIP_NORMALS_TOOL"},
    {22, "SMOOTH_TOOL"},
    {23, "DEFORM_TOOL"},
    {24, "FACE_TRANSFORM_TOOL"},
    {25, "FACE_VARIATIONAL_MOVE_TOOL"},
    {26, "ATTRACT_TO_TARGET_TOOL"},
    {27, "ALIGN_TO_TARGET_TOOL"},
    {28, "MAKEPART_TOOL"},
    {29, "MAKESOLIDPART_TOOL"},
    {30, "MAKEPOLYGON_TOOL"},
    {31, "BRUSH_TOOL"},
    {32, "SURFACE_BRUSH_TOOL"},
    {33, "SMOOTH_BRUSH_TOOL"},
    {34, "VOLUME_BRUSH_TOOL"},
    {35, "STAMP_TOOL"},
    {36, "INSPECTOR_TOOL"},
    {37, "WELD_CRACKS_TOOL"},
    {38, "MIRROR_TOOL"},
    {39, "BOOLEAN_TOOL"},
    {40, "COMBINE_TOOL"},
    {41, "SEPARATE_TOOL"},
    {42, "DUPLICATE_SOTOOL"},
    {43, "TRANSFORM_SOTOOL"},
    {44, "SIMPLE_CUT_SOTOOL"},
    {45, "ALIGN_SOTOOL"},
    {46, "SEPARATE_SHELLS_TOOL"},
    {47, "MAKE_SOLID_TOOL"},
    {48, "MAKE_PATTERN_TOOL"},
    {49, "HOLLOW_TOOL"},
    {50, "CREATE_FACE_GROUP_TOOL"},
    {51, "GENERATE_FACE_GROUPS_TOOL"},
    {52, "CURVE_HANDLE_TOOL"},
    {53, "HAIR_TOOL"},
    {54, "FIT_PRIMITIVE_TOOL"},
    {55, nullptr},
    {56, nullptr},
    {57, nullptr},
    {58, "STABILITY_TOOL"},
    {59, "OVERHANG_TOOL"},
    {60, "MEASURING_TOOL"},
    {61, "STRENGTH_TOOL"},
    {62, "SLICE_ANALYSIS_TOOL"},
    {63, "THICKNESS_ANALYSIS_TOOL"},
    {64, "ORIENTATION_TOOL"},
    {65, "PRINT_BED_LAYOUT_TOOL"},
    {66, "DEVIATION_ANALYSIS_TOOL"},
    {67, "CLEARANCE_ANALYSIS_TOOL"},
    {68, "MESH_QUERY_TOOL"},
    {69, nullptr},
    {70, "CREATE_ORIENTED_ELEMENT_TOOL"},
    {71, "CREATE_INTERIOR_SURFACE_TOOL"},
    {72, "EXTRACT_EXTERIOR_SURFACE_TOOL"},
    {73, "SPLIT_NON_MANIFOLD_SURFACE_TOOL"},
    {501, nullptr},
    {502, nullptr},
    {503, nullptr},
    {504, nullptr},
    {505, nullptr},
    {506, nullptr},
    {525, nullptr},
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
