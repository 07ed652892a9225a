// The parameter keys of the application's own tools (units, create pivot,
// Export SVG, Convert to Solid Part) keep the spellings that settings files,
// panels and scripts have always used, and each names a parameter of its
// tool: the application's side of the key test of the tool library
// (Src/libmeshtools/tests/ToolParameterKeysTest.cpp), which cannot see these
// tools. The row keys of the Transform panel, which its aliases read, and
// of the mesh query's colour range rows keep theirs too.

#include <gtest/gtest.h>

#include <memory>

#include "ToolKeyChecks.h"
#include "libgui/toolui/parts/MakeSolidPartTool.h"
#include "qtui/panels/ToolParamAlias.h"
#include "qtui/panels/TransformParamAliases.h"
#include "tools/CreatePivotTool.h"
#include "tools/ExportVectorGraphicsTool.h"
#include "tools/UnitsTool.h"

namespace fc {
namespace {

// Each row sets a key constant beside its text written out as a literal. The literal is
// deliberately not taken from the constant: changing the constant's value then fails here instead
// of silently losing contact with stored settings. This test looks at spelling alone and needs no
// tool object; the next one builds the tools and looks the keys up.
TEST(ToolParameterKeysTest, TheApplicationToolsKeysKeepTheirStoredSpellings)
{
    // The first text names the class that owns the key. Besides parameter keys the table holds
    // four group names: "ISceneSize", "IDimensionSet", "ExportSVG" and "MakeSolidPart". A key can
    // differ from the name of its class, as "ExportSVG" does for ExportVectorGraphicsTool, so it
    // cannot be worked out from the code's names. A new key of these tools needs a row here and,
    // if it names a parameter, an entry in the next test too.
    const test::StoredKey keys[] = {
        {"UnitsTool", UnitsTool::SceneSizeGroup, "ISceneSize"},
        {"UnitsTool", UnitsTool::kWorldX, "worldX"},
        {"UnitsTool", UnitsTool::kWorldY, "worldY"},
        {"UnitsTool", UnitsTool::kWorldZ, "worldZ"},
        {"UnitsTool", UnitsTool::DimensionSetGroup, "IDimensionSet"},
        {"UnitsTool", UnitsTool::kActiveDimensionWorld, "activeDimensionWorld"},
        {"UnitsTool", UnitsTool::kActiveDimensionTarget, "activeDimensionTarget"},
        {"UnitsTool", UnitsTool::kAverageDeviation, "averageDeviation"},
        {"UnitsTool", UnitsTool::kMaxDeviation, "maxDeviation"},
        {"CreatePivotTool", CreatePivotTool::kLinkToTarget, "linkToTarget"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::ParameterGroup, "ExportSVG"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::kSVGType, "svgType"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::kBoundaryMode, "boundaryMode"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::kIncludeEdges, "includeEdges"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::kIncludeFaces, "includeFaces"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::kFaceFillColorMode, "faceFillColorMode"},
        {"ExportVectorGraphicsTool", ExportVectorGraphicsTool::kBoundaryFillColorMode, "boundaryFillColorMode"},
        {"MakeSolidPartTool", MakeSolidPartTool::GetParameterGroupName(), "MakeSolidPart"},
        {"MakeSolidPartTool", MakeSolidPartTool::kFixedSize, "fixedSize"},
        {"MakeSolidPartTool", MakeSolidPartTool::kOperationPref, "operationPref"},
        {"TransformParamAliases", TransformParamAliases::kTranslateX, "translateX"},
        {"TransformParamAliases", TransformParamAliases::kTranslateY, "translateY"},
        {"TransformParamAliases", TransformParamAliases::kTranslateZ, "translateZ"},
        {"TransformParamAliases", TransformParamAliases::kRotateX, "rotateX"},
        {"TransformParamAliases", TransformParamAliases::kRotateY, "rotateY"},
        {"TransformParamAliases", TransformParamAliases::kRotateZ, "rotateZ"},
        {"TransformParamAliases", TransformParamAliases::kScaleX, "scaleX"},
        {"TransformParamAliases", TransformParamAliases::kScaleY, "scaleY"},
        {"TransformParamAliases", TransformParamAliases::kScaleZ, "scaleZ"},
        {"TransformParamAliases", TransformParamAliases::kDimensionX, "dimensionX"},
        {"TransformParamAliases", TransformParamAliases::kDimensionY, "dimensionY"},
        {"TransformParamAliases", TransformParamAliases::kDimensionZ, "dimensionZ"},
        {"TransformParamAliases", TransformParamAliases::kUniformScale, "uniformScale"},
        {"TransformParamAliases", TransformParamAliases::kSnapEnabled, "snapEnabled"},
        {"TransformParamAliases", TransformParamAliases::kAbsoluteSnapEnabled, "absoluteSnapEnabled"},
        {"TransformParamAliases", TransformParamAliases::kSnapStep, "snapStep"},
        {"MeshQueryTool_MinMaxParamAlias", MeshQueryTool_MinMaxParamAlias::kRowKey, "x"},
    };
    // The whole table is passed in one call, so a new row is covered without any further code.
    test::ExpectStoredSpellings(keys);
}

// Correct spelling does not prove that a tool still has a parameter of that name, so this test
// pairs the keys with real tool objects. Of the 20 tool rows above, the four group names are left
// out because they are not parameters, which leaves 16 keys: seven for units, one for the pivot,
// six for the SVG export and two for the solid part. The Transform and colour range keys are
// absent too, as they belong to panel aliases and not to one of the tools built here.
TEST(ToolParameterKeysTest, EveryApplicationToolKeyNamesAParameterOfItsTool)
{
    // Each entry holds a label, a function that makes the tool and the keys to find in it. The
    // functions capture nothing and create a new instance on every call, so no tool state is
    // shared between entries. Each result is converted explicitly to a shared pointer to Tool,
    // which gives the four lambdas the same return type although the concrete classes differ.
    const test::ToolKeys tools[] = {
        {"UnitsTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<UnitsTool>()); },
         {UnitsTool::kWorldX, UnitsTool::kWorldY, UnitsTool::kWorldZ, UnitsTool::kActiveDimensionWorld,
          UnitsTool::kActiveDimensionTarget, UnitsTool::kAverageDeviation, UnitsTool::kMaxDeviation}},
        {"CreatePivotTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<CreatePivotTool>()); },
         {CreatePivotTool::kLinkToTarget}},
        {"ExportVectorGraphicsTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<ExportVectorGraphicsTool>()); },
         {ExportVectorGraphicsTool::kSVGType, ExportVectorGraphicsTool::kBoundaryMode,
          ExportVectorGraphicsTool::kIncludeEdges, ExportVectorGraphicsTool::kIncludeFaces,
          ExportVectorGraphicsTool::kFaceFillColorMode, ExportVectorGraphicsTool::kBoundaryFillColorMode}},
        {"MakeSolidPartTool",
         [] { return std::shared_ptr<Tool>(std::make_shared<MakeSolidPartTool>()); },
         {MakeSolidPartTool::kFixedSize, MakeSolidPartTool::kOperationPref}},
    };
    // Works through the base type Tool, so another tool needs only an entry in the table above.
    test::ExpectKeysNameParameters(tools);
}

}  // namespace
}  // namespace fc
