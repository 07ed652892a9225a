// The print tool's builder: every mesh object it is given becomes a print
// object, selected or not; a scene with nothing to print gives no tool.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "PrintTestPrinters.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PRXToolBuilder.h"

namespace prx {
namespace {

// The print objects take the active printer's material.
using PRXToolBuilderTest = test::FreshPrinters;

TEST_F(PRXToolBuilderTest, TheMeshObjectsGivenBecomeThePrintObjects)
{
    auto pA = std::make_shared<fc::MeshSO>();
    auto pB = std::make_shared<fc::MeshSO>();
    auto pPivot = std::make_shared<fc::PivotSO>();
    PRXToolBuilder builder;
    EXPECT_FALSE(builder.UsesAcceptCancel());
    std::shared_ptr<fc::Tool> pTool;
    builder.Build(pTool, nullptr, {pA, pPivot, pB});
    const auto pPrint = std::dynamic_pointer_cast<PRXTool>(pTool);
    ASSERT_NE(pPrint, nullptr);
    EXPECT_EQ(pPrint->GetType(), fc::ToolTypeId::PrintPreview);
    EXPECT_EQ(pPrint->GetPrintObjects(), (std::vector<std::shared_ptr<fc::MeshSO>>{pA, pB}));
}

TEST_F(PRXToolBuilderTest, NothingToPrintGivesNoTool)
{
    PRXToolBuilder builder;
    fc::ToolSelectionSummary summary;
    EXPECT_FALSE(builder.CanBuild(summary));
    summary.selectedCount = 1;
    EXPECT_TRUE(builder.CanBuild(summary)) << "any object will do for the summary";
    const std::vector<std::vector<std::shared_ptr<fc::SceneObject>>> cases = {{}, {std::make_shared<fc::PivotSO>()}};
    for (const auto& vObjects : cases) {
        SCOPED_TRACE(vObjects.size());
        std::shared_ptr<fc::Tool> pTool;
        builder.Build(pTool, nullptr, vObjects);
        EXPECT_EQ(pTool, nullptr);
    }
}

}  // namespace
}  // namespace prx
