/*
 * Turns a tool's parameters into property panels and tells the UI manager which tools get which
 * panel. Each Build function follows one path: StartPanel creates a panel for a parameter group,
 * rows are added from top to bottom, and Finalize closes it, so rows must be added before that
 * call. RegisterBrushPanels pairs a test on the tool with a function that builds the panel.
 * Several tests can accept the same tool, which then has several panels, so the order of
 * registration matters. The two hand-made brush panels are created and bound here as well.
 */
#include "qtui/panels/fcPropertiesBarBuilder.h"

#include "BrushTools/IBrush.h"
#include "BrushTools/IBrushFilterProp.h"
#include "BrushTools/IMeshRefinement.h"
#include "BrushTools/ISmoothBrush.h"
#include "BrushTools/IVolBrush.h"
#include "BrushTools/VolumeBrushTool.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/ISelectionFilterProp.h"
#include "qtui/UIManager.h"
#include "qtui/panels/BrushSizeValueMapping.h"
#include "qtui/panels/PanelBuildSteps.h"
#include "qtui/panels/ToolParamWidget.h"
#include "qtui/panels/fcBrushProperties.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/panels/fcVolBrushProperties.h"

namespace {

using namespace PanelBuildSteps;

// Shared by the "Brush" and "Select" panels, so the size slider has the same mapping, with the
// same two limits, in both.
void AddBrushSizeSlider(fcStandardToolProperties* pPanel, const std::shared_ptr<fc::Tool>& pTool,
                        const QString& sLabel)
{
    AddSlider(pPanel, pTool, fc::IBrush::kSize, sLabel)->SetValueMapping(new BrushSizeValueMapping(0.0001, 0.5));
}

/// Whether the tool is a face selection whose object is a non-manifold mesh.
bool SelectsOnNonManifoldMesh(const std::shared_ptr<fc::Tool>& pTool)
{
    // A missing tool, another tool type or a selection without a target object gives false, and
    // the caller then leaves out the exterior row.
    if (pTool == nullptr || pTool->GetType() != fc::ToolTypeId::FaceSelection) {
        return false;
    }
    auto* pSelection = dynamic_cast<fc::FaceSelectionTool*>(pTool.get());
    if (pSelection == nullptr) {
        return false;
    }
    const std::shared_ptr<fc::MeshSO> pTarget = pSelection->GetTargetObject();
    // The object is recognised by its exact type name, not by a cast, so a class that reports
    // another name does not count, even if it derives from the non-manifold mesh.
    return pTarget != nullptr && pTarget->GetTypeName() == "NonManifoldMeshSO";
}

}  // namespace

// Finalize(false) leaves the panel expanded; the panels that start collapsed pass true.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIBrushProperties(std::shared_ptr<fc::Tool> pTool,
                                                                        QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::IBrush::GetParameterGroupName(), tr("Brush"), false, true);
    AddSlider(pPanel, pTool, fc::IBrush::kStrength, tr("Strength"));
    AddBrushSizeSlider(pPanel, pTool, tr("Size"));
    pPanel->Finalize(false);
    return pPanel;
}

// A tool without the brush interface, or one that does not support brush types, still gets the
// size and symmetry rows; just the mode label and the type choice are left out.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildIBrushSelectProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::IBrush::GetParameterGroupName(), tr("Select"), true, true);
    auto* pBrush = dynamic_cast<fc::IBrush*>(pTool.get());
    if (pBrush != nullptr && pBrush->SupportsBrushType()) {
        pPanel->AddParamWidget(std::make_shared<ToolParamLabel>(tr("Brush Mode"), tr("q")));
        auto pType = std::make_shared<ToolParamModeSelection>(pTool, fc::IBrush::kBrushType, tr("Type"));
        // The numbers are the values stored for the brush type and must agree with what the tool
        // understands by them; the captions can change freely.
        pType->AddItem(0, tr("Sphere Brush"));
        pType->AddItem(1, tr("SphereDisc Brush"));
        pType->AddItem(2, tr("Unwrap Brush"));
        pPanel->AddParamWidget(pType);
    }
    AddBrushSizeSlider(pPanel, pTool, tr("Size"));
    // AddToggle returns the row it has added, so the extra symmetry button can be switched on in
    // the same statement.
    AddToggle(pPanel, pTool, fc::IBrush::kSymmetry, tr("Symmetry"))->SetHasSymmetryButton(true);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIBrushFilterPropProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                  QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::IBrushFilterProp::GetParameterGroupName(), tr("Filters"), true, false);
    // Both flags stay false unless the tool is a volume brush, so other tools get the four common
    // toggles and nothing more.
    bool bBrushOnTarget = false;
    bool bAttractToTarget = false;
    if (auto* pVolumeBrush = dynamic_cast<fc::VolumeBrushTool*>(pTool.get())) {
        bBrushOnTarget = pVolumeBrush->CanBrushOnTarget();
        bAttractToTarget = pVolumeBrush->CanAttractToTarget();
    }
    AddToggle(pPanel, pTool, fc::IBrushFilterProp::kHoldBoundary, tr("Fixed Boundary"));
    AddToggle(pPanel, pTool, fc::IBrushFilterProp::kPreserveGroups, tr("Preserve Groups"));
    AddToggle(pPanel, pTool, fc::IBrushFilterProp::kRestrictToGroup, tr("Restrict to Group"));
    // Shown in English under every translation.
    AddToggle(pPanel, pTool, fc::IBrushFilterProp::kRestrictToExterior,
              QStringLiteral("Restrict to Exterior Surfaces"));
    // The two target rows are decided separately. A volume brush that can brush on its target but
    // not attract to it gets five rows: the four toggles and "Brush On Target". If the tool's
    // answer changes later, this panel keeps its rows.
    if (bBrushOnTarget) {
        AddToggle(pPanel, pTool, fc::IBrushFilterProp::kBrushOnTarget, tr("Brush On Target"));
    }
    if (bAttractToTarget) {
        AddSlider(pPanel, pTool, fc::IBrushFilterProp::kAttractStrength, tr("Attract To Target"));
    }
    pPanel->Finalize(true);
    return pPanel;
}

// The expand mode comes first, with a label naming the mouse gesture that uses it; the toggles and
// the crease angle limit follow below a small gap.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildISelectionFilterPropProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                      QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::ISelectionFilterProp::GetParameterGroupName(), tr("Filters"), true, false);
    const bool bNonManifold = SelectsOnNonManifoldMesh(pTool);
    pPanel->AddParamWidget(std::make_shared<ToolParamLabel>(tr("Expand Mode"), tr("right-click-drag")));
    auto pMode =
        std::make_shared<ToolParamModeSelection>(pTool, fc::ISelectionFilterProp::kExpandMode, tr("Expand Mode"));
    pMode->AddItem(0, tr("Geodesic Distance"));
    pMode->AddItem(1, tr("Crease Angle"));
    pMode->AddItem(2, tr("Vertex Color Similarity"));
    pPanel->AddParamWidget(pMode);
    pPanel->AddParamWidget(std::make_shared<ToolParamSpacer>(4));
    AddToggle(pPanel, pTool, fc::ISelectionFilterProp::kAllowBackFaces, tr("Allow Back Faces"));
    if (bNonManifold) {
        AddToggle(pPanel, pTool, fc::ISelectionFilterProp::kRestrictToExterior, tr("Restrict To Exterior Faces"));
    }
    auto pCrease = std::make_shared<ToolParamSliderBar>(pTool, fc::ISelectionFilterProp::kCreaseAngleThreshold,
                                                        tr("Crease Angle Thresh"));
    // The limit stays just under a right angle, and its upper end of 89.95 needs the two decimals
    // set below to be shown exactly. Range, type and precision are set before the row is handed to
    // the panel.
    pCrease->SetRange(0.0f, 89.95f);
    pCrease->SetValueType(DecimalValueType);
    pCrease->SetPrecision(2);
    pPanel->AddParamWidget(pCrease);
    pPanel->Finalize(false);
    return pPanel;
}

// Covers the settings of the smoothing itself. Strength and size belong to another parameter
// group, so the same tool shows them in the separate "Brush" panel.
fcStandardToolProperties* fcPropertiesBarBuilder::BuildISmoothBrushProperties(std::shared_ptr<fc::Tool> pTool,
                                                                              QWidget* pParent)
{
    fcStandardToolProperties* pPanel =
        StartPanel(pTool, pParent, fc::ISmoothBrush::GetParameterGroupName(), tr("SmoothBrush"), false, false);
    AddToggle(pPanel, pTool, fc::ISmoothBrush::kHoldBoundary, tr("Fixed Boundary"));
    auto pWeights = std::make_shared<ToolParamModeSelection>(pTool, fc::ISmoothBrush::kWeightMode, tr("Type"));
    // 0 and 1 are the stored weight modes, so they must keep matching the tool's own meaning of
    // them.
    pWeights->AddItem(0, tr("Uniform Weights"));
    pWeights->AddItem(1, tr("Cotan Weights"));
    pPanel->AddParamWidget(pWeights);
    pPanel->Finalize(false);
    return pPanel;
}

fcStandardToolProperties* fcPropertiesBarBuilder::BuildIMeshRefinementProperties(std::shared_ptr<fc::Tool> pTool,
                                                                                 QWidget* pParent)
{
    fcStandardToolProperties* pPanel = StartPanel(pTool, pParent, fc::IMeshRefinement::GetParameterGroupName(), tr("Refinement"), true, true);
    AddToggle(pPanel, pTool, fc::IMeshRefinement::kEnableRefinement, tr("Enable Refinement"));
    AddSlider(pPanel, pTool, fc::IMeshRefinement::kRefine, tr("Refine"));
    AddSlider(pPanel, pTool, fc::IMeshRefinement::kReduce, tr("Reduce"));
    AddSlider(pPanel, pTool, fc::IMeshRefinement::kRefineSmooth, tr("Smooth"));
    // The cast can give null, and the adaptivity row is then skipped like for a tool without
    // adaptive refinement. The four rows above are added in either case.
    auto* pRefinement = dynamic_cast<fc::IMeshRefinement*>(pTool.get());
    if (pRefinement != nullptr && pRefinement->SupportsAdaptiveRefinement()) {
        AddSlider(pPanel, pTool, fc::IMeshRefinement::kRefineAdaptive, tr("Adaptivity"));
    }
    pPanel->Finalize(true);
    return pPanel;
}

// The smoothing brush is registered twice with the same test, which gives it "Brush" followed by
// "SmoothBrush". The tests by interface further down do not look at the tool type, so a face
// selection can have "Select" and, if it implements the selection filters, their panel too.
void fcPropertiesBarBuilder::RegisterBrushPanels(fc::UIManager& manager)
{
    using ToolPtr = std::shared_ptr<fc::Tool>;
    // Makes a test for one tool type. The type is captured by value because the returned test is
    // used after this call has ended. The cast is tried first, so a null tool gives false before
    // its type is asked for.
    auto isBrushOfType = [](int nType) {
        return [nType](const ToolPtr& pTool) {
            return dynamic_cast<fc::IBrush*>(pTool.get()) != nullptr && pTool->GetType() == nType;
        };
    };
    manager.AddToolPropertiesBuilder(isBrushOfType(fc::ToolTypeId::SmoothBrush), &BuildIBrushProperties);
    manager.AddToolPropertiesBuilder(isBrushOfType(fc::ToolTypeId::SmoothBrush), &BuildISmoothBrushProperties);
    manager.AddToolPropertiesBuilder(isBrushOfType(fc::ToolTypeId::FaceSelection), &BuildIBrushSelectProperties);
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) {
            // Accepts the brushes that the tests above do not name. A brush type that gets its own
            // panel has to be excluded here too, or it would show the general brush panel as well.
            const int nType = pTool->GetType();
            return dynamic_cast<fc::IBrush*>(pTool.get()) != nullptr && nType != fc::ToolTypeId::SmoothBrush &&
                   nType != fc::ToolTypeId::FaceSelection;
        },
        [](ToolPtr pTool, QWidget* pParent) -> QWidget* {
            auto* pPanel = new fcBrushProperties(pParent);
            // The cast pointer shares ownership with pTool, so the panel can keep the tool alive
            // through its brush interface. It is not null here, because the test has already found
            // that interface.
            pPanel->SetBrush(std::dynamic_pointer_cast<fc::IBrush>(pTool));
            return pPanel;
        });
    // Independent of the fc::IBrush tests: a tool that implements both interfaces gets both
    // hand-made panels, unless its type is one of the two named above.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IVolBrush*>(pTool.get()) != nullptr; },
        [](ToolPtr pTool, QWidget* pParent) -> QWidget* {
            auto* pPanel = new fcVolBrushProperties(pParent);
            pPanel->SetVolBrush(std::dynamic_pointer_cast<fc::IVolBrush>(pTool));
            return pPanel;
        });
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IMeshRefinement*>(pTool.get()) != nullptr; },
        &BuildIMeshRefinementProperties);
    // Registered after "Select", so for a face selection the filters follow the brush settings.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::ISelectionFilterProp*>(pTool.get()) != nullptr; },
        &BuildISelectionFilterPropProperties);
    // Tests just the interface, so it also accepts brushes that are not volume brushes; the
    // builder then leaves out the target rows.
    manager.AddToolPropertiesBuilder(
        [](const ToolPtr& pTool) { return dynamic_cast<fc::IBrushFilterProp*>(pTool.get()) != nullptr; },
        &BuildIBrushFilterPropProperties);
}
