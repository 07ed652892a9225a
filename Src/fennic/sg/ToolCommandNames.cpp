#include "sg/ToolCommandNames.h"

#include <cstring>

namespace fc {
namespace {

constexpr ToolCommandName kNames[] = {
    {"select", "OnBeginSelection", 2, -1, -1, false},
    {"smoothBrush", "OnBeginSmoothBrush", 33, -1, -1, false},
    {"volumeBrush", "OnBeginVolBrush", 34, -1, -1, false},
    {"surfaceBrush", "OnBeginBrush", 32, -1, -1, false},
    {"stamp", "OnBeginStamp", 35, -1, -1, false},
    {"replace", "OnBeginReplace", 12, -1, -1, false},
    {"erase", "OnBeginReplace", 12, -1, -1, false},
    {"discard", "OnBeginDiscard", 9, -1, -1, false},
    {"reduce", "OnBeginReduce", 13, -1, -1, false},
    {"remesh", "OnBeginRemesh", 14, -1, -1, false},
    {"extrude", "OnBeginExtrude", 15, -1, -1, false},
    {"extract", "OnBeginExtract", 16, -1, -1, false},
    {"offset", "OnBeginOffset", 20, -1, -1, false},
    {"handle", "OnBeginHandle", 17, -1, -1, false},
    {"bridge", "OnBeginBridge", 6, -1, -1, false},
    {"join", "OnBeginJoinBoundary", 19, -1, -1, false},
    {"weldBoundaries", "OnBeginStitchBoundary", 18, -1, -1, false},
    {"separate", "OnBeginSeparate", 41, -1, -1, false},
    {"planeCut", "OnBeginPlaneCut", 8, -1, -1, false},
    {"attractToTarget", "OnBeginAttractToTarget", 26, -1, -1, false},
    {"alignToTarget", "OnBeginAlignToTarget", 27, -1, -1, false},
    {"flipNormals", "OnBeginFlipNormals", 21, -1, -1, false},
    {"fitPrimitive", "OnBeginFitPrimitive", 54, -1, -1, false},
    {"makePart", "OnBeginMakePart", 28, -1, -1, false},
    {"makeSolidPart", "OnBeginMakeSolidPart", 29, -1, -1, false},
    {"makePolygon", "OnBeginMakePolygon", 30, -1, -1, false},
    {"smooth", "OnBeginSmooth", 22, -1, -1, false},
    {"faceTransform", "OnBeginFaceTransform", 24, -1, -1, false},
    {"softTransform", "OnBeginFaceVariationalMove", 25, -1, -1, false},
    {"warp", "OnBeginDeform", 23, -1, -1, false},
    {"createFaceGroup", "OnBeginCreateFaceGroup", 50, -1, -1, false},
    {"clearFaceGroup", "OnBeginClearFaceGroup", 50, -1, -1, true},
    {"smoothBoundary", "OnBeginSmoothBoundary", 5, -1, -1, false},
    {"mirror", "OnBeginMirror", 38, -1, -1, false},
    {"duplicate", "OnBeginDuplicate", 42, -1, -1, false},
    {"transform", "OnBeginTransform", 43, -1, 24, false},
    {"align", "OnBeginAlignSO", 45, -1, -1, false},
    {"closeCracks", "OnBeginWeldCracks", 37, -1, -1, false},
    {"generateFaceGroups", "OnBeginGenerateFaceGroups", 51, -1, -1, false},
    {"makeSolid", "OnBeginMakeSolid", 47, -1, -1, false},
    {"hollow", "OnBeginHollow", 49, -1, -1, false},
    {"makePattern", "OnBeginMakePattern", 48, -1, -1, false},
    {"makeSlices", "OnBeginMake", 505, -1, -1, false},
    {"separateShells", "OnBeginSeparateShells", 46, -1, -1, false},
    {"addTube", "OnBeginCurveHandle", 52, -1, -1, false},
    {"createPivot", "OnBeginCreatePivot", 506, -1, -1, false},
    {"unwrap", "OnBeginUnwrap", 55, -1, -1, false},
    {"generateComplex", "OnBeginCreateInteriorSurface", 71, -1, -1, false},
    {"filterComplex", "OnBeginExtractExteriorSurface", 72, -1, -1, false},
    {"splitComplex", "OnBeginCreateInteriorSurface", 71, -1, -1, false},
    {"combine", "OnBeginCombine", 40, -1, -1, false},
    {"union", "OnBeginBooleanUnion", 39, 0, -1, false},
    {"difference", "OnBeginBooleanDifference", 39, 1, -1, false},
    {"intersection", "OnBeginBooleanIntersection", 39, 2, -1, false},
    {"inspector", "OnBeginInspector", 36, -1, -1, false},
    {"units", "OnConfigureSceneUnits", 501, -1, -1, false},
    {"measure", "OnBeginMeasuring", 60, -1, -1, false},
    {"stability", "OnBeginStabilityAnalysis", 58, -1, -1, false},
    {"strength", "OnBeginStrengthAnalysis", 61, -1, -1, false},
    {"overhangs", "OnBeginOverhangAnalysis", 59, -1, -1, false},
    {"slicing", "OnBeginSliceAnalysis", 62, -1, -1, false},
    {"thickness", "OnBeginThicknessAnalysis", 63, -1, -1, false},
    {"orientation", "OnBeginOrientationOptimization", 64, -1, -1, false},
    {"layout", "OnBeginPrintBedLayout", 65, -1, -1, false},
    {"deviation", "OnBeginDeviationAnalysis", 66, -1, -1, false},
    {"clearance", "OnBeginClearanceAnalysis", 67, -1, -1, false},
    {"meshQuery", "OnBeginMeshQuery", 68, -1, -1, false},
    {"exportSVG", "OnExportSVG", 525, -1, -1, false},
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
