// The contact-tolerance ranges that the stability and overhang tools take
// from their object: 0.0001 and 0.01 times the height (y extent) of the box
// of the object's mesh.

#include <gtest/gtest.h>

#include <memory>

#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/StabilityTool.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"

namespace {

using fc::test::MakeBoxObject;

template <class Base>
class Closing : public Base
{
public:
    int GetAcceptAction() override { return fc::ToolActionClose; }
    int GetCancelAction() override { return fc::ToolActionClose; }
};

TEST(AnalysisToolRangesTest, TheStabilityRangeFollowsTheHeightOfEachNewObject)
{
    Closing<fc::StabilityTool> tool;
    EXPECT_EQ(tool.GetType(), fc::ToolTypeId::Stability);
    EXPECT_EQ(tool.GetMinContactTolerance(), 0.0f);
    EXPECT_EQ(tool.GetMaxContactTolerance(), 0.0f);
    // Only the extent along y counts, wherever the box is.
    auto pObject = MakeBoxObject(Wm4::Vector3f(-3, -150, 2), Wm4::Vector3f(40, 50, 9));
    tool.SetTargetObject(pObject);
    EXPECT_EQ(tool.GetTargetObject(), pObject);
    EXPECT_FLOAT_EQ(tool.GetMinContactTolerance(), 0.02f);
    EXPECT_FLOAT_EQ(tool.GetMaxContactTolerance(), 2.0f);
    // An object without a mesh gives an empty range, not one from a box of
    // the largest floats.
    tool.SetTargetObject(std::make_shared<fc::MeshSO>());
    EXPECT_EQ(tool.GetMinContactTolerance(), 0.0f);
    EXPECT_EQ(tool.GetMaxContactTolerance(), 0.0f);
    tool.SetTargetObject(nullptr);
    EXPECT_EQ(tool.GetMaxContactTolerance(), 0.0f);
}

TEST(AnalysisToolRangesTest, TheOverhangToolAddsEachTargetAndTakesTheRangeOfTheLast)
{
    Closing<fc::OverhangTool> tool;
    EXPECT_EQ(tool.GetType(), fc::ToolTypeId::Overhang);
    tool.SetTargetObject(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 200, 1)));
    EXPECT_FLOAT_EQ(tool.GetContactToleranceMin(), 0.02f);
    EXPECT_FLOAT_EQ(tool.GetContactToleranceMax(), 2.0f);
    tool.SetTargetObject(MakeBoxObject(Wm4::Vector3f(-1, 5, -1), Wm4::Vector3f(1, 55, 1)));
    EXPECT_EQ(tool.GetTargetObjects().size(), 2u);
    EXPECT_FLOAT_EQ(tool.GetTargetHeight(), 50.0f);
    EXPECT_FLOAT_EQ(tool.GetTargetBounds().Min[1], 5.0f);
    EXPECT_FLOAT_EQ(tool.GetTargetBounds().Max[1], 55.0f);
    EXPECT_FLOAT_EQ(tool.GetContactToleranceMin(), 0.005f);
    EXPECT_FLOAT_EQ(tool.GetContactToleranceMax(), 0.5f);
    // No object: nothing is added or changed.
    tool.SetTargetObject(nullptr);
    EXPECT_EQ(tool.GetTargetObjects().size(), 2u);
    EXPECT_FLOAT_EQ(tool.GetContactToleranceMax(), 0.5f);
}

}  // namespace
