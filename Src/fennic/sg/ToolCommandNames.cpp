#include "sg/ToolCommandNames.h"

#include <cstring>

#include "Core/ToolTypeIds.h"

namespace fc {
namespace {

constexpr ToolCommandName kNames[] = {
    {"select", "OnBeginSelection", ToolTypeId::FaceSelection, -1, -1, false},
    {"smoothBrush", "OnBeginSmoothBrush", ToolTypeId::SmoothBrush, -1, -1, false},
    {"volumeBrush", "OnBeginVolBrush", ToolTypeId::VolumeBrush, -1, -1, false},
    {"surfaceBrush", "OnBeginBrush", ToolTypeId::SurfaceBrush, -1, -1, false},
    {"stamp", "OnBeginStamp", ToolTypeId::Stamp, -1, -1, false},
    {"replace", "OnBeginReplace", ToolTypeId::Replace, -1, -1, false},
    {"erase", "OnBeginReplace", ToolTypeId::Replace, -1, -1, false},
    {"discard", "OnBeginDiscard", ToolTypeId::Discard, -1, -1, false},
    {"reduce", "OnBeginReduce", ToolTypeId::Reduce, -1, -1, false},
    {"remesh", "OnBeginRemesh", ToolTypeId::Remesh, -1, -1, false},
    {"extrude", "OnBeginExtrude", ToolTypeId::Extrude, -1, -1, false},
    {"extract", "OnBeginExtract", ToolTypeId::Extract, -1, -1, false},
    {"offset", "OnBeginOffset", ToolTypeId::Offset, -1, -1, false},
    {"handle", "OnBeginHandle", ToolTypeId::Handle, -1, -1, false},
    {"bridge", "OnBeginBridge", ToolTypeId::Bridge, -1, -1, false},
    {"join", "OnBeginJoinBoundary", ToolTypeId::JoinBoundary, -1, -1, false},
    {"weldBoundaries", "OnBeginStitchBoundary", ToolTypeId::StitchBoundary, -1, -1, false},
    {"separate", "OnBeginSeparate", ToolTypeId::Separate, -1, -1, false},
    {"planeCut", "OnBeginPlaneCut", ToolTypeId::FacePlanarCut, -1, -1, false},
    {"attractToTarget", "OnBeginAttractToTarget", ToolTypeId::AttractToTarget, -1, -1, false},
    {"alignToTarget", "OnBeginAlignToTarget", ToolTypeId::AlignToTarget, -1, -1, false},
    {"flipNormals", "OnBeginFlipNormals", ToolTypeId::FlipNormals, -1, -1, false},
    {"fitPrimitive", "OnBeginFitPrimitive", ToolTypeId::FitPrimitive, -1, -1, false},
    {"makePart", "OnBeginMakePart", ToolTypeId::MakePart, -1, -1, false},
    {"makeSolidPart", "OnBeginMakeSolidPart", ToolTypeId::MakeSolidPart, -1, -1, false},
    {"makePolygon", "OnBeginMakePolygon", ToolTypeId::MakePolygon, -1, -1, false},
    {"smooth", "OnBeginSmooth", ToolTypeId::Smooth, -1, -1, false},
    {"faceTransform", "OnBeginFaceTransform", ToolTypeId::FaceTransform, -1, -1, false},
    {"softTransform", "OnBeginFaceVariationalMove", ToolTypeId::FaceVariationalMove, -1, -1, false},
    {"warp", "OnBeginDeform", ToolTypeId::Deform, -1, -1, false},
    {"createFaceGroup", "OnBeginCreateFaceGroup", ToolTypeId::CreateFaceGroup, -1, -1, false},
    {"clearFaceGroup", "OnBeginClearFaceGroup", ToolTypeId::CreateFaceGroup, -1, -1, true},
    {"smoothBoundary", "OnBeginSmoothBoundary", ToolTypeId::SmoothBoundary, -1, -1, false},
    {"mirror", "OnBeginMirror", ToolTypeId::Mirror, -1, -1, false},
    {"duplicate", "OnBeginDuplicate", ToolTypeId::Duplicate, -1, -1, false},
    {"transform", "OnBeginTransform", ToolTypeId::TransformSO, -1, ToolTypeId::FaceTransform, false},
    {"align", "OnBeginAlignSO", ToolTypeId::AlignSO, -1, -1, false},
    {"closeCracks", "OnBeginWeldCracks", ToolTypeId::WeldCracks, -1, -1, false},
    {"generateFaceGroups", "OnBeginGenerateFaceGroups", ToolTypeId::GenerateFaceGroups, -1, -1, false},
    {"makeSolid", "OnBeginMakeSolid", ToolTypeId::MakeSolid, -1, -1, false},
    {"hollow", "OnBeginHollow", ToolTypeId::Hollow, -1, -1, false},
    {"makePattern", "OnBeginMakePattern", ToolTypeId::MakePattern, -1, -1, false},
    {"makeSlices", "OnBeginMake", ToolTypeId::MakeSlices, -1, -1, false},
    {"separateShells", "OnBeginSeparateShells", ToolTypeId::SeparateShells, -1, -1, false},
    {"addTube", "OnBeginCurveHandle", ToolTypeId::CurveHandle, -1, -1, false},
    {"createPivot", "OnBeginCreatePivot", ToolTypeId::CreatePivot, -1, -1, false},
    {"unwrap", "OnBeginUnwrap", ToolTypeId::Unwrap, -1, -1, false},
    {"generateComplex", "OnBeginCreateInteriorSurface", ToolTypeId::CreateInteriorSurface, -1, -1, false},
    {"filterComplex", "OnBeginExtractExteriorSurface", ToolTypeId::ExtractExteriorSurface, -1, -1, false},
    {"splitComplex", "OnBeginCreateInteriorSurface", ToolTypeId::CreateInteriorSurface, -1, -1, false},
    {"combine", "OnBeginCombine", ToolTypeId::Combine, -1, -1, false},
    {"union", "OnBeginBooleanUnion", ToolTypeId::Boolean, 0, -1, false},
    {"difference", "OnBeginBooleanDifference", ToolTypeId::Boolean, 1, -1, false},
    {"intersection", "OnBeginBooleanIntersection", ToolTypeId::Boolean, 2, -1, false},
    {"inspector", "OnBeginInspector", ToolTypeId::Inspector, -1, -1, false},
    {"units", "OnConfigureSceneUnits", ToolTypeId::Units, -1, -1, false},
    {"measure", "OnBeginMeasuring", ToolTypeId::Measuring, -1, -1, false},
    {"stability", "OnBeginStabilityAnalysis", ToolTypeId::Stability, -1, -1, false},
    {"strength", "OnBeginStrengthAnalysis", ToolTypeId::Strength, -1, -1, false},
    {"overhangs", "OnBeginOverhangAnalysis", ToolTypeId::Overhang, -1, -1, false},
    {"slicing", "OnBeginSliceAnalysis", ToolTypeId::SliceAnalysis, -1, -1, false},
    {"thickness", "OnBeginThicknessAnalysis", ToolTypeId::ThicknessAnalysis, -1, -1, false},
    {"orientation", "OnBeginOrientationOptimization", ToolTypeId::Orientation, -1, -1, false},
    {"layout", "OnBeginPrintBedLayout", ToolTypeId::PrintBedLayout, -1, -1, false},
    {"deviation", "OnBeginDeviationAnalysis", ToolTypeId::DeviationAnalysis, -1, -1, false},
    {"clearance", "OnBeginClearanceAnalysis", ToolTypeId::ClearanceAnalysis, -1, -1, false},
    {"meshQuery", "OnBeginMeshQuery", ToolTypeId::MeshQuery, -1, -1, false},
    {"exportSVG", "OnExportSVG", ToolTypeId::ExportSVG, -1, -1, false},
};

}  // namespace

const ToolCommandName* ToolCommandNames(std::size_t& nCount)
{
    nCount = sizeof(kNames) / sizeof(kNames[0]);
    return kNames;
}

const ToolCommandName* FindToolCommandName(const char* sName)
{
    if (sName == nullptr || sName[0] == '\0')
        return nullptr;
    for (const ToolCommandName& row : kNames)
        if (std::strcmp(row.sName, sName) == 0)
            return &row;
    return nullptr;
}

}  // namespace fc
