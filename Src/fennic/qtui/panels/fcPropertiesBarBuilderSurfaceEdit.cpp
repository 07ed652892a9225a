// The builder panels of the tools that edit a selected area or a whole
// surface: bridge, offset, replace (fill), smooth boundary, smooth, generate
// face groups and fit primitive; the hand-made extrusion and extraction
// panels of the extrude and extract tools. What a builder reads from the scene (the
// units, whether there is a projection target) is read once, when the panel
// is built.

#include <cmath>
#include <memory>

#include "Core/Tool.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/BridgeTool.h"
#include "EditTools/IExtrude.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "EditTools/IOffset.h"
#include "EditTools/OffsetTool.h"
#include "EditTools/IReduce.h"
#include "EditTools/IReplace.h"
#include "EditTools/IRemesh.h"
#include "EditTools/ISmoothBoundary.h"
#include "EditTools/ISmoother.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "EditTools/SmoothTool.h"
#include "SelectionTools/IExtract.h"
#include "UVTools/IUVGenerator.h"
#include "qtui/UIManager.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/ToolPropsTrueFalseFn.h"
#include "qtui/panels/fcExtractProperties.h"
#include "qtui/panels/fcExtrudeProperties.h"
#include "qtui/panels/fcPropertiesBarBuilder.h"
#include "qtui/panels/fcStandardToolProperties.h"

using namespace PanelBuildSteps;

namespace {

using ToolPtr = std::shared_ptr<fc::Tool>;

/// Whether the scene of the tool's manager has a projection target now.
bool HasProjectionTarget(const ToolPtr& pTool)
{
    // A null tool and a tool without a manager both answer false, the same as a scene without a
    // target, so BuildISmoothBoundaryProperties can call this without checks of its own.
    const std::shared_ptr<fc::ToolManager> pManager = pTool != nullptr ? pTool->GetToolManager() : nullptr;
    return pManager != nullptr && pManager->GetProjectionTarget() != nullptr;
}

}  // namespace

// The smallest builder here, and the pattern for the others: StartPanel makes the panel for one
// parameter group, each step appends a row in call order, and Finalize comes after the last row.
// The call order is therefore the layout order on screen.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIBridgeProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::BridgeTool::ParameterGroup, tr("Bridge"), false, false, false, nullptr);
    AddSlider(pPanel, pTool, fc::BridgeTool::kRefine, tr("Refine"));
    pPanel->Finalize(false);
    return pPanel;
}

// Of the three sliders that follow the distance, only Soft Transition is a world length as well.
// Distance and Soft Transition get the scene units, while Accuracy and Regularity are plain
// factors and get none.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIOffsetProperties(std::shared_ptr<fc::Tool> pTool,
                                                                         QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IOffset::GetParameterGroupName(), tr("Offset"), false, true, false, nullptr);
    const int nUnits = GetSceneUnits(pTool);

    // The track ends come from the tool's own constant, so a change of the limit there moves the
    // slider with it. Distance runs both ways from zero, hence the mirrored -fReach and fReach.
    const float fReach = fc::OffsetTool::DistanceSliderWorldLimit;
    auto pDistance =
        AddSlider(pPanel, pTool, fc::IOffset::kOffsetWorld, tr("Distance"), -fReach, fReach, DecimalValueType);
    // The track and the range for typed values are set apart: dragging covers -fReach to fReach,
    // while an entry may go from -1000 to 1000 in scene units.
    pDistance->SetShownRange(-1000.0f, 1000.0f);
    SetSceneUnits(*pDistance, nUnits);
    // Outside millimetre scenes the same number can stand for a much larger length, so three
    // decimals are asked for. In a centimetre scene the last of them is 0.001 cm, which is 0.01
    // mm. Millimetre scenes keep the slider's own precision.
    if (nUnits != MillimeterUnits) {
        pDistance->SetPrecision(3);
    }
    AddSlider(pPanel, pTool, fc::IOffset::kDensity, tr("Accuracy"));
    AddSlider(pPanel, pTool, fc::IOffset::kSmooth, tr("Regularity"));
    auto pSoften =
        AddSlider(pPanel, pTool, fc::IOffset::kSoftenWorld, tr("Soft Transition"), 0.0f, 50.0f, DecimalValueType);
    // A transition width has no sign, so both ranges start at 0: 0 to 50 on the track, up to 1000
    // when typed. The numbers are the same in every unit; only the unit text differs.
    pSoften->SetShownRange(0.0f, 1000.0f);
    SetSceneUnits(*pSoften, nUnits);
    AddToggle(pPanel, pTool, fc::IOffset::kConnected, tr("Connected"));
    AddToggle(pPanel, pTool, fc::IOffset::kFixedBoundary, tr("Preserve Boundary"));
    AddToggle(pPanel, pTool, fc::IOffset::kPreserveGroups, tr("Preserve Groups"));
    pPanel->Finalize(false);
    return pPanel;
}

// The type drop-down steers the rest of this panel. With type 0 the Refine, Smooth, Scale and
// Bulge rows are off, with type 1 only Refine is on, and with type 2 all four are on. The toggle
// for new groups has no such rule.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIReplaceProperties(std::shared_ptr<fc::Tool> pTool,
                                                                          QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::IReplace::GetParameterGroupName(), tr("Replace"), false, true, false, nullptr);
    // One test object is shared by the Smooth, Scale and Bulge rows, so the three cannot drift
    // apart when the condition is edited. Each row receives a shared pointer to it.
    const auto pSmoothFill = WhenIntIn(fc::IReplace::kReplaceType, {2});
    // The bulge track spans a half turn either way; its text, a centred
    // percent, reads -50 to 50.
    const float fPi = static_cast<float>(4.0 * std::atan(1.0));

    AddLabel(pPanel, tr("Replace/Fill Type"));
    // The numbers are the values of kReplaceType, not row positions. The enable rules for the
    // sliders test the same 1 and 2, so an id changed here must be changed there as well.
    AddModeSelection(pPanel, pTool, fc::IReplace::kReplaceType, tr("Type"),
                     {{0, tr("Flat Minimal")}, {1, tr("Flat Remeshed")}, {2, tr("Smooth MVC")}});
    AddSpacer(pPanel, 3);
    AddSlider(pPanel, pTool, fc::IReplace::kDensity, tr("Refine"))
        ->SetEnabledFn(WhenIntIn(fc::IReplace::kReplaceType, {2, 1}));
    AddSlider(pPanel, pTool, fc::IReplace::kSmooth, tr("Smooth"))->SetEnabledFn(pSmoothFill);
    AddSlider(pPanel, pTool, fc::IReplace::kScale, tr("Scale"), 0.1f, 4.0f, DecimalValueType)
        ->SetEnabledFn(pSmoothFill);
    // The parameter itself is an angle in radians, and only its text is a percentage. A stored
    // quarter turn of about 1.571 lies three quarters along the track and reads 25; zero lies in
    // the middle and reads 0.
    AddSlider(pPanel, pTool, fc::IReplace::kBoundaryRotate, tr("Bulge"), -fPi, fPi, CenteredPercentValueType)
        ->SetEnabledFn(pSmoothFill);
    AddToggle(pPanel, pTool, fc::IReplace::kCreateNewGroups, QStringLiteral("Create New Groups"));
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildISmoothBoundaryProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                 QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::SmoothBoundaryTool::ParameterGroup,
                                                  tr("Smooth Boundary"), false, true, false, nullptr);
    AddSlider(pPanel, pTool, fc::ISmoothBoundary::kSmoothness, tr("Smoothness"));
    AddSlider(pPanel, pTool, fc::ISmoothBoundary::kPreserveShape, tr("Preserve Shape"));
    // The track stops at 100 to keep dragging fine enough, while an entry may ask for up to 1000
    // iterations. Both ends are given as floats, and the value type makes the slider work in whole
    // numbers.
    AddSlider(pPanel, pTool, fc::ISmoothBoundary::kIterations, tr("Iterations"), 0.0f, 100.0f, IntegerValueType)
        ->SetShownRange(0.0f, 1000.0f);
    AddSlider(pPanel, pTool, fc::ISmoothBoundary::kExpandLoops, tr("Border Rings"), 0.0f, 10.0f, IntegerValueType);
    AddToggle(pPanel, pTool, fc::ISmoothBoundary::kPreserveBoundary, tr("Preserve Mesh Boundary"));
    AddToggle(pPanel, pTool, fc::ISmoothBoundary::kPreserveGroupBorders, QStringLiteral("Preserve Group Borders"));
    // Projecting needs a target; one added while the panel is shown is
    // offered when the panels are built again.
    auto pProject =
        AddToggle(pPanel, pTool, fc::ISmoothBoundary::kProjectToTarget, QStringLiteral("Project to Target"));
    // The answer is taken as a plain bool at this moment, so the row does not follow a target that
    // comes or goes later. When there is a target no rule is set at all, and the toggle keeps its
    // ordinary enabled state.
    if (!HasProjectionTarget(pTool)) {
        pProject->SetEnabledFn(std::make_shared<ConstantBoolParamTrueFalseFn>(false));
    }
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildISmootherProperties(std::shared_ptr<fc::Tool> pTool,
                                                                           QWidget* pParent)
{
    // This panel's texts are shown in English under every translation.
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::SmoothTool::ParameterGroup,
                                                  QStringLiteral("Smooth"), false, true, false, nullptr);
    AddLabel(pPanel, QStringLiteral("Smoothing Type"));
    // These ids are what kSmoothType holds. The Smoothing Scale row below compares that parameter
    // with 2, so renumbering this list would tie the slider to a different smoothing type.
    AddModeSelection(pPanel, pTool, fc::ISmoother::kSmoothType, QStringLiteral("Type"),
                     {{0, QStringLiteral("Shape Preserving")},
                      {1, QStringLiteral("Uniform Triangles")},
                      {2, QStringLiteral("Max Smoothness")}});
    // Values within a tenth of no smoothing snap to it.
    auto pSmooth =
        AddSlider(pPanel, pTool, fc::ISmoother::kSmooth, QStringLiteral("Smoothing"), -2.0f, 1.0f, DecimalValueType);
    // Each pair holds the value to snap to and the distance within which it catches: 0.07 becomes
    // 0, while 0.2 stays as it is. Without it, exactly zero would be hard to hit on a track that
    // runs from -2 to 1.
    pSmooth->m_vSnapValues.emplace_back(0.0, static_cast<double>(0.1f));
    auto pScale = AddSlider(pPanel, pTool, fc::ISmoother::kScale, QStringLiteral("Smoothing Scale"), 1.0f, 100.0f,
                            DecimalValueType);
    // The lower end is kept above zero, so a scale of 0 lies outside both the track, which starts
    // at 1, and the range for typed values.
    pScale->SetShownRange(0.01f, 10000.0f);
    // WhenIntIn gets a third argument here that the calls in the replace panel leave at its
    // default, so this rule cannot be swapped for one of theirs by changing the key alone.
    pScale->SetEnabledFn(WhenIntIn(fc::ISmoother::kSmoothType, {2}, true));
    AddSlider(pPanel, pTool, fc::ISmoother::kConstraintRings, QStringLiteral("Constraint Rings"), 1.0f, 10.0f,
              IntegerValueType);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIFaceGroupGeneratorProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                     QWidget* pParent)
{
    // The last argument names an icon file, where the other builders above and below pass nullptr.
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::GenerateFaceGroupsTool::ParameterGroup,
                                                  tr("Face Group"), false, true, false, "generate_face_groups2x.png");
    AddLabel(pPanel, tr("Mode"));
    AddModeSelection(pPanel, pTool, fc::GenerateFaceGroupsTool::kMode, tr("Mode"),
                     {{0, tr("Edge Angle")}, {1, tr("Normal Angle")}});
    // Neither threshold has an enable rule, so both sliders stay usable in either mode. The angle
    // is a decimal value from 0 to 80, the group size a whole number from 0 to 50.
    AddSlider(pPanel, pTool, fc::GenerateFaceGroupsTool::kAngleThreshold, tr("Angle Thresh"), 0.0f, 80.0f,
              DecimalValueType);
    AddSlider(pPanel, pTool, fc::GenerateFaceGroupsTool::kSmallGroupThreshold, QStringLiteral("Size Thresh"), 0.0f,
              50.0f, IntegerValueType);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIFitPrimitiveProperties(std::shared_ptr<fc::Tool> pTool,
                                                                               QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::FitPrimitiveTool::ParameterGroup, tr("Fit Primitive"), false, true, false, nullptr);
    AddLabel(pPanel, tr("Primitive Type"));
    // The id is what the tool receives. A new primitive needs an id of its own and can then be
    // listed anywhere, but reusing or shifting the existing ones would change which shape a stored
    // value selects.
    AddModeSelection(pPanel, pTool, fc::FitPrimitiveTool::kPrimitiveType, tr("Primitive"),
                     {{0, tr("Square")},
                      {1, tr("Rectangle")},
                      {2, tr("Cylinder")},
                      {3, tr("Sphere from plane")},
                      {4, tr("Sphere best-fit")},
                      {5, tr("Disc from plane")},
                      {6, tr("Linear Sweep")},
                      {7, tr("Convex Hull")}});
    AddSpacer(pPanel, 3);
    AddToggle(pPanel, pTool, fc::FitPrimitiveTool::kSinglePrimitive, tr("Single Primitive"));
    AddToggle(pPanel, pTool, fc::FitPrimitiveTool::kCreateNewObjects, tr("Create New Objects"));
    pPanel->Finalize(false);
    return pPanel;
}

// Each call pairs a test with a builder: the test says whether a panel belongs to a given tool,
// and the builder makes it. Tools with one known type are matched by id, the others by the
// parameter interface they implement, so that several tool types can share a panel.
void fcPropertiesBarBuilder::RegisterSurfaceEditPanels(fc::UIManager& manager)
{
    // nType is captured by value because the returned test outlives this call. The test reads the
    // type through pTool directly and so needs a tool that is not null.
    auto ofType = [](int nType) { return [nType](const ToolPtr& pTool) { return pTool->GetType() == nType; }; };
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Smooth), &BuildISmootherProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::SmoothBoundary), &BuildISmoothBoundaryProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Offset), &BuildIOffsetProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Bridge), &BuildIBridgeProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::GenerateFaceGroups), &BuildIFaceGroupGeneratorProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Unwrap), &BuildIUnwrapProperties);
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::FitPrimitive), &BuildIFitPrimitiveProperties);
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IExtrude*>(pTool.get()) != nullptr; },
        [](ToolPtr pTool, QWidget* pParent) -> QWidget* {
            // A tool may have no manager, and a manager no context. Each step falls back to null,
            // so the panel is then built with a null scene instead of reading through a null
            // pointer.
            const std::shared_ptr<fc::ToolManager> pManager = pTool->GetToolManager();
            const std::shared_ptr<fc::MeshToolsContext> pContext =
                pManager != nullptr ? pManager->GetContext() : nullptr;
            auto* pPanel = new fcExtrudeProperties(pContext != nullptr ? pContext->GetScene() : nullptr, pParent);
            // The cast shares ownership of the same tool under its other interface. It succeeds
            // for every tool that the test above accepted, since that test makes the same cast.
            pPanel->SetExtrude(std::dynamic_pointer_cast<fc::IExtrude>(pTool));
            return pPanel;
        });
    // Extract (Shift+D): its offset slider and direction and end-type lists.
    manager.AddToolPropertiesBuilder(ofType(fc::ToolTypeId::Extract), [](ToolPtr pTool, QWidget* pParent) -> QWidget* {
        const std::shared_ptr<fc::ToolManager> pManager = pTool->GetToolManager();
        const std::shared_ptr<fc::MeshToolsContext> pContext = pManager != nullptr ? pManager->GetContext() : nullptr;
        auto* pPanel = new fcExtractProperties(pContext != nullptr ? pContext->GetScene() : nullptr, pParent);
        // This panel is matched by type id and not by interface, so the cast gives null for a tool
        // of that type that does not implement fc::IExtract.
        pPanel->SetExtract(std::dynamic_pointer_cast<fc::IExtract>(pTool));
        return pPanel;
    });
    // The remesh, reduce, replace (Erase & Fill) and set-UV tools are found by
    // their parameter interfaces.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IReplace*>(pTool.get()) != nullptr; },
        &BuildIReplaceProperties);
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IRemesh*>(pTool.get()) != nullptr; },
        &BuildIRemeshProperties);
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IReduce*>(pTool.get()) != nullptr; },
        &BuildIReduceProperties);
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IUVGenerator*>(pTool.get()) != nullptr; },
        &BuildIUVGeneratorProperties);
}
