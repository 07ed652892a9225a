#include "tools/ToolRows.h"

#include <QtGlobal>

#include <cstring>
#include <iterator>

#include "Core/ToolTypeIds.h"

namespace fc {

namespace {

constexpr ToolPalette Edit = ToolPalette::Edit;
constexpr ToolPalette Analysis = ToolPalette::Analysis;
constexpr ToolPalette None = ToolPalette::None;

// {type, command, key, palette, label, translated, icon, least visible objects, palette slot, panel mode}
// (the translated labels are marked for the UI manager's translation context)
//
// The edit palette, in its order: Combine and the booleans need two visible
// selected objects; the last four labels are never translated.
// Then the analysis palette, then the commands and panels outside them. The
// smoothing brush has a panel mode of its own (SmoothBrush): without one it
// would get no panel at all, its strength, size and boundary switch out of
// reach.
const ToolRow g_Rows[] = {
    {ToolTypeId::Mirror, "OnBeginMirror", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Mirror"), true,
     "mirror2x.png", 0, "userEditActionMirror", PanelMode::EditAccept},
    {ToolTypeId::Duplicate, "OnBeginDuplicate", "Shift+C", Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Duplicate"), true,
     "duplicate2x.png", 0, "userEditActionDuplicate", PanelMode::DuplicateRan},
    {ToolTypeId::TransformSO, "OnBeginSOTransform", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Transform"),
     true, "transform2x.png", 0, "userEditActionTransform", PanelMode::None},
    {ToolTypeId::AlignSO, "OnBeginAlignSO", "N", Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Align"), true, "align2x.png",
     0, "userEditActionAlign", PanelMode::EditAccept},
    {ToolTypeId::CreatePivot, "OnBeginCreatePivot", "5", Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Create Pivot"), true,
     "create_pivot2x.png", 0, "userEditActionCreatePivot", PanelMode::Pivot},
    {ToolTypeId::SimpleCutSO, "OnBeginSOPlaneCut", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Plane Cut"), true,
     "plane_cut2x.png", 0, "userEditActionPlaneCut", PanelMode::EditAccept},
    {ToolTypeId::Combine, "OnBeginCombine", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Combine"), true,
     "combine2x.png", 2, "userEditActionCombine", PanelMode::None},
    {ToolTypeId::Boolean, "OnBeginBooleanUnion", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Boolean Union"),
     true, "boolean_union2x.png", 2, "userEditActionUnion", PanelMode::Boolean},
    {ToolTypeId::Boolean, "OnBeginBooleanDifference", nullptr, Edit,
     QT_TRANSLATE_NOOP("fc::UIManager", "Boolean Difference"), true, "boolean_difference2x.png", 2,
     "userEditActionDifference", PanelMode::Boolean},
    {ToolTypeId::Boolean, "OnBeginBooleanIntersection", nullptr, Edit,
     QT_TRANSLATE_NOOP("fc::UIManager", "Boolean Intersection"), true, "boolean_intersection2x.png", 2,
     "userEditActionIntersection", PanelMode::Boolean},
    {ToolTypeId::WeldCracks, "OnBeginWeldCracks", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Close Cracks"),
     true, "close_cracks2x.png", 0, "userEditActionWeldCracks", PanelMode::WeldCracksRan},
    {ToolTypeId::GenerateFaceGroups, "OnBeginGenerateFaceGroups", nullptr, Edit,
     QT_TRANSLATE_NOOP("fc::UIManager", "Generate Face Groups"), true, "generate_face_groups2x.png", 0,
     "userEditActionGenerateFaceGroups", PanelMode::EditAccept},
    {ToolTypeId::MakeSolid, "OnBeginMakeSolid", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Make Solid"), true,
     "make_solid2x.png", 0, "userEditActionMakeSolid", PanelMode::MakeSolid},
    {ToolTypeId::Hollow, "OnBeginHollow", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Hollow"), true,
     "hollow2x.png", 0, "userEditActionHollow", PanelMode::Hollow},
    {ToolTypeId::MakePattern, "OnBeginMakePattern", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Make Pattern"),
     true, "pattern2x.png", 0, "userEditActionMakePattern", PanelMode::MakePattern},
    {ToolTypeId::MakeSlices, "OnBeginMake", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Make Slices"), true,
     "make_slices2x.png", 0, "userActionBarMake", PanelMode::MakeSlices},
    {ToolTypeId::SeparateShells, "OnBeginSeparateShells", "Shift+Y", Edit,
     QT_TRANSLATE_NOOP("fc::UIManager", "Separate Shells"), true, "separate_shells.png", 0,
     "userActionBarSeparateShells", PanelMode::SeparateShellsRan},
    {ToolTypeId::CurveHandle, "OnBeginCurveHandle", nullptr, Edit, QT_TRANSLATE_NOOP("fc::UIManager", "Add Tube"), true,
     "addtube2x.png", 0, "userActionBarAddTube", PanelMode::None},
    {ToolTypeId::Unwrap, "OnBeginUnwrap", nullptr, Edit, "Unwrap", false, "unwrap2x.png", 0, "userEditActionUnwrap",
     PanelMode::EditAccept},
    {ToolTypeId::CreateInteriorSurface, "OnBeginCreateInteriorSurface", nullptr, Edit, "Generate Complex", false,
     "decompose2x.png", 0, "userEditActionCreateInteriorSurface", PanelMode::InteriorSurface},
    {ToolTypeId::ExtractExteriorSurface, "OnBeginExtractExteriorSurface", nullptr, Edit, "Filter Complex", false,
     "make_solid2x.png", 0, "userEditActionExtractExteriorSurface", PanelMode::EditAccept},
    {ToolTypeId::SplitNonManifoldSurface, "OnBeginSplitNonManifoldSurface", nullptr, Edit, "Split Complex", false,
     "splitcomplex2x.png", 0, "userEditActionSplitNonManifoldSurface", PanelMode::EditAccept},

    {ToolTypeId::Inspector, "OnBeginInspector", nullptr, Analysis, QT_TRANSLATE_NOOP("fc::UIManager", "Inspector"),
     true, "analysis_inspector_icon2x.png", 0, "userAnalysisActionInspector", PanelMode::Inspector},
    {ToolTypeId::Units, "OnConfigureSceneUnits", "U", Analysis, QT_TRANSLATE_NOOP("fc::UIManager", "Units/Dimensions"),
     true, "analysis_units_icon2x.png", 0, "userAnalysisActionUnits", PanelMode::Units},
    {ToolTypeId::Measuring, "OnBeginMeasuring", "M", Analysis, QT_TRANSLATE_NOOP("fc::UIManager", "Measure"), true,
     "analysis_measure_icon2x.png", 1, "userAnalysisActionMeasure", PanelMode::Measure},
    {ToolTypeId::MeshQuery, "OnBeginMeshQuery", "Shift+M", Analysis, QT_TRANSLATE_NOOP("fc::UIManager", "Mesh Query"),
     true, "analysis_meshquery_icon2x.png", 0, "userAnalysisActionMeshQuery", PanelMode::MeshQuery},
    {ToolTypeId::DeviationAnalysis, "OnBeginDeviationAnalysis", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Deviation"), true, "analysis_measure_icon2x.png", 0,
     "userAnalysisActionDeviation", PanelMode::Deviation},
    {ToolTypeId::ClearanceAnalysis, "OnBeginClearanceAnalysis", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Clearance"), true, "analysis_measure_icon2x.png", 0,
     "userAnalysisActionClearance", PanelMode::Clearance},
    {ToolTypeId::ThicknessAnalysis, "OnBeginThicknessAnalysis", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Thickness"), true, "analysis_thickness_icon2x.png", 0,
     "userAnalysisActionThickness", PanelMode::Thickness},
    {ToolTypeId::Strength, "OnBeginStrengthAnalysis", nullptr, Analysis, QT_TRANSLATE_NOOP("fc::UIManager", "Strength"),
     true, "analysis_strength_icon2x.png", 0, "userAnalysisActionStrength", PanelMode::Strength},
    {ToolTypeId::Stability, "OnBeginStabilityAnalysis", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Stability"), true, "analysis_stability_icon2x.png", 0,
     "userAnalysisActionStability", PanelMode::Stability},
    {ToolTypeId::Orientation, "OnBeginOrientationOptimization", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Orientation"), true, "analysis_orient_icon2x.png", 0,
     "userAnalysisActionOrientation", PanelMode::Orientation},
    {ToolTypeId::PrintBedLayout, "OnBeginPrintBedLayout", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Layout/Packing"), true, "analysis_packing_icon2x.png", 0,
     "userAnalysisActionPrintBedLayout", PanelMode::PrintBedLayout},
    {ToolTypeId::Overhang, "OnBeginOverhangAnalysis", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Overhangs"), true, "analysis_overhangs_icon2x.png", 0,
     "userAnalysisActionOverhangs", PanelMode::Overhang},
    {ToolTypeId::SliceAnalysis, "OnBeginSliceAnalysis", nullptr, Analysis,
     QT_TRANSLATE_NOOP("fc::UIManager", "Slicing"), true, "analysis_slicing_icon2x.png", 0, "userAnalysisActionSlicing",
     PanelMode::SliceAnalysis},

    {ToolTypeId::FaceSelection, "OnBeginSelection", "S", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::CreateFaceGroup, "OnBeginCreateFaceGroup", "Ctrl+G", None, nullptr, false, nullptr, 0, nullptr,
     PanelMode::None},
    {ToolTypeId::Replace, "OnBeginReplace", "F", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Reduce, "OnBeginReduce", "Shift+R", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Remesh, "OnBeginRemesh", "R", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Extrude, "OnBeginExtrude", "D", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Extract, "OnBeginExtract", "Shift+D", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Offset, "OnBeginOffset", "Ctrl+D", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Bridge, "OnBeginBridge", "Ctrl+B", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::JoinBoundary, "OnBeginJoinBoundary", "J", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::Smooth, "OnBeginSmooth", "Ctrl+F", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::SmoothBoundary, "OnBeginSmoothBoundary", "B", None, nullptr, false, nullptr, 0, nullptr,
     PanelMode::None},
    {ToolTypeId::FaceVariationalMove, "OnBeginFaceVariationalMove", "Shift+T", None, nullptr, false, nullptr, 0,
     nullptr, PanelMode::None},
    {ToolTypeId::FitPrimitive, "OnBeginFitPrimitive", "P", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::SmoothBrush, "OnBeginSmoothBrush", "1", None, nullptr, false, nullptr, 0, nullptr,
     PanelMode::SmoothBrush},
    {ToolTypeId::VolumeBrush, "OnBeginVolBrush", "2", None, nullptr, false, nullptr, 0, nullptr, PanelMode::Sculpt},
    {ToolTypeId::SurfaceBrush, "OnBeginBrush", "3", None, nullptr, false, nullptr, 0, nullptr, PanelMode::Sculpt},
    {ToolTypeId::Stamp, "OnBeginStamp", "4", None, nullptr, false, nullptr, 0, nullptr, PanelMode::Stamp},
    // T starts the object transform, or the face transform when no object
    // transform can start.
    {ToolTypeId::TransformSO, "OnBeginTransform", "T", None, nullptr, false, nullptr, 0, nullptr, PanelMode::None},
    {ToolTypeId::AlignToTarget, "OnBeginAlignToTarget", nullptr, None, nullptr, false, nullptr, 0, nullptr,
     PanelMode::AlignToTarget},
    // Started otherwise: the drop by a part of the library, the discard by X,
    // the print preview by the print workspace.
    {ToolTypeId::DragDrop, nullptr, nullptr, None, nullptr, false, nullptr, 0, nullptr, PanelMode::DropAccept},
    {ToolTypeId::Discard, nullptr, nullptr, None, nullptr, false, nullptr, 0, nullptr, PanelMode::DiscardRan},
    {ToolTypeId::PrintPreview, nullptr, nullptr, None, nullptr, false, nullptr, 0, nullptr, PanelMode::PrintPreview},
};

bool Same(const char* pA, const char* pB)
{
    return pA != nullptr && pB != nullptr && std::strcmp(pA, pB) == 0;
}

}  // namespace

const ToolRow* GetToolRows(size_t& nCount)
{
    nCount = std::size(g_Rows);
    return g_Rows;
}

const ToolRow* FindToolRowByCommand(const char* pName)
{
    for (const ToolRow& row : g_Rows) {
        if (Same(row.pCommand, pName) || Same(row.pPaletteSlot, pName)) {
            return &row;
        }
    }
    return nullptr;
}

PanelMode ToolPanelMode(unsigned int nType)
{
    for (const ToolRow& row : g_Rows) {
        if (row.nType == nType && row.ePanelMode != PanelMode::None) {
            return row.ePanelMode;
        }
    }
    return PanelMode::None;
}

unsigned int ToolLeastVisibleObjects(unsigned int nType)
{
    for (const ToolRow& row : g_Rows) {
        if (row.nType == nType && row.nLeastVisible != 0) {
            return row.nLeastVisible;
        }
    }
    return 0;
}

}  // namespace fc
