// The property panels of the hair tool and the stamp tool.

#include "qtui/panels/fcPropertiesBarBuilder.h"

#include <cmath>

#include "BrushTools/IStamp.h"
#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/Tool.h"
#include "EditTools/HairTool.h"
#include "SceneGraph/MeshSO.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcStandardToolProperties.h"

using namespace PanelBuildSteps;

namespace {

/// The length of the diagonal of the box of the tool's target mesh object;
/// 1 without a target, or when its box is empty or not finite.
float TargetDiagonal(const std::shared_ptr<fc::Tool>& pTool)
{
    // The cast gives null for a null tool as well as for a tool without this interface, and both
    // end in the fallback of 1. The local shared pointer keeps the target alive while its box is
    // read.
    auto* pAreaTool = dynamic_cast<fc::ISelectedAreaManipulationTool*>(pTool.get());
    const std::shared_ptr<fc::MeshSO> pTarget = pAreaTool != nullptr ? pAreaTool->GetTargetSO() : nullptr;
    if (pTarget == nullptr) {
        return 1.0f;
    }
    const Wm4::AxisAlignedBox3f box = pTarget->GetBounds(true);
    const Wm4::Vector3f vDiagonal(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
    const float fDiagonal = vDiagonal.Length();
    // A box of 3 by 4 by 12 gives 13. The order of the limits is tested apart from the length,
    // because squaring drops the sign: an inverted box would still have a positive, finite
    // diagonal. The isfinite test rejects infinity and NaN.
    return box.Max[0] >= box.Min[0] && std::isfinite(fDiagonal) ? fDiagonal : 1.0f;
}

}  // namespace

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIHairPatchProperties(std::shared_ptr<fc::Tool> pTool,
                                                                            QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::HairTool::ParameterGroup, tr("Hair Patch"), false, true);
    // Length and Curl Radius scale with the target. With a diagonal of 200, Length runs from 2 to
    // 200 and Curl Radius from 0 to 10; with the fallback of 1 they run from 0.01 to 1 and from 0
    // to 0.05.
    const float d = TargetDiagonal(pTool);
    AddSlider(pPanel, pTool, fc::HairTool::kCurvePoints, tr("Points"), 2.0f, 100.0f, IntegerValueType);
    AddSlider(pPanel, pTool, fc::HairTool::kDensity, tr("Density"));
    AddSlider(pPanel, pTool, fc::HairTool::kLength, tr("Length"), 0.01f * d, d, DecimalValueType);
    AddSlider(pPanel, pTool, fc::HairTool::kCurlRadius, tr("Curl Radius"), 0.0f, 0.05f * d, DecimalValueType);
    AddSlider(pPanel, pTool, fc::HairTool::kCurlPitch, tr("Curl Pitch"), 0.0f, 50.0f, DecimalValueType);
    AddToggle(pPanel, pTool, fc::HairTool::kObjectCollision, tr("Obj Collisions"));
    AddSlider(pPanel, pTool, fc::HairTool::kHairStiffness, tr("HairStiff"));
    AddSlider(pPanel, pTool, fc::HairTool::kTipStiffness, tr("TipStiff"));
    AddSlider(pPanel, pTool, fc::HairTool::kGravityStrength, tr("Gravity"), -0.002f, 0.002f, DecimalValueType);
    AddSlider(pPanel, pTool, fc::HairTool::kBaseRadius, tr("Base Radius"), 0.1f, 3.0f, DecimalValueType);
    AddSlider(pPanel, pTool, fc::HairTool::kTipRadius, tr("Tip Radius"), 0.1f, 3.0f, DecimalValueType);
    AddSlider(pPanel, pTool, fc::HairTool::kFillHairDensity, tr("Fill Density"), 0.0f, 10.0f, IntegerValueType);
    AddToggle(pPanel, pTool, fc::HairTool::kShowTubes, tr("Show Tubes"));
    // Limits are passed as float for integer rows too; 99999 lies below 2^24, so a float holds it
    // exactly.
    AddSlider(pPanel, pTool, fc::HairTool::kHairCount, tr("NumHairs"), 0.0f, 99999.0f, IntegerValueType);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildStampToolConfigurationProperties(
    std::shared_ptr<fc::Tool> pTool, QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IStamp::GetParameterGroupName(), tr("Stamp Options"), false, false);
    // The header and the expand button are both switched off, which leaves the single toggle as
    // the content of the panel.
    pPanel->SetShowHeader(false);
    pPanel->SetShowExpandButton(false);
    AddToggle(pPanel, pTool, fc::IStamp::kSnapDimension, tr("Snap Dimension"));
    pPanel->Finalize(false);
    return pPanel;
}
