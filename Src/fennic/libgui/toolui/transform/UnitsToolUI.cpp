/*
 * Turns presses, drags and releases in the 3D view into dimensions, and box gizmo signals into
 * changes of scene scale. OnMouseDown chooses m_nMode from what the ray hits, OnMouseDrag updates
 * the frames or the active end point for that mode, and OnMouseUp commits the result and returns
 * to Idle. The box gizmo bypasses the mode: its begin signal saves the scene transform and size,
 * and the scale signals compute from that saved state. Until BindToTool has found its tool, the
 * handlers change neither dimensions nor scene.
 */
#include "libgui/toolui/transform/UnitsToolUI.h"

#include <cfloat>

#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "base/DebugAssert.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/BoxManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "core/InputEvent.h"
#include "tools/Dimension.h"
#include "tools/DimensionMarkup.h"
#include "libgui/widgets/DimensionSetWidget.h"
#include "tools/UnitsTool.h"

namespace fc {

using Wm4::Vector3f;

namespace {

const char* const kSourcePath = "Src/fennic/tools/UnitsToolUI";
// A box drag may shrink the box's diagonal to this fraction of its start, no further.
constexpr double kMinBoxDragRatio = 1e-6;

}  // namespace

// ---- the box and the filter ------------------------------------------------------------------

UnitsToolUI_Box::UnitsToolUI_Box(const std::shared_ptr<UnitsToolUI>& pUI, const xgm::Frame3f& frame,
                                 const Wm4::AxisAlignedBox3f& box)
    : m_pUI(pUI), m_Frame(frame), m_Box(box)
{
}

// The parentheses round lgASSERT keep a function-like macro of that name from expanding.
void UnitsToolUI_Box::SetFrame(const xgm::Frame3f&)
{
    (lgASSERT)(kSourcePath, __LINE__, "false");
}

bool UnitsTool_PivotSOFilter::Accept(const std::shared_ptr<SceneObject>& pObject)
{
    // The cast also matches classes derived from PivotSO, so those are refused too. A null object
    // gives a null cast and is accepted.
    return dynamic_cast<PivotSO*>(pObject.get()) == nullptr;
}

// ---- life cycle --------------------------------------------------------------------------------

UnitsToolUI::UnitsToolUI() = default;

UnitsToolUI::~UnitsToolUI() = default;

std::shared_ptr<ToolUI> UnitsToolUI::Clone() { return std::make_shared<UnitsToolUI>(); }

void UnitsToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    // The base binding comes first because the steps below ask the base for the camera, the tool
    // manager and the widget set.
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<UnitsTool>(pTool);
    if (m_pTool == nullptr) {
        (lgASSERT)(kSourcePath, __LINE__, "m_pTool");
        return;
    }
    m_nMode = Idle;
    // Two helpers let the start pivot stay marked while the other end passes over further pivots.
    m_pStartPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
    m_pEndPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
    m_pBoxWidget = CreateBoxWidget();
    GetWidgetSet()->AddWidget(m_pBoxWidget);
    m_pDimensionWidget = CreateDimensionWidget();
    GetWidgetSet()->AddWidget(m_pDimensionWidget);
}

// Reads m_pTool without a test and calls shared_from_this, so it needs a bound tool and a UI
// already owned by a shared_ptr. It cannot run from the constructor.
std::shared_ptr<BoxManipWidget> UnitsToolUI::CreateBoxWidget()
{
    auto pWidget = std::make_shared<BoxManipWidget>();
    pWidget->SetCamera(GetCamera());
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    const std::shared_ptr<Scene> pScene = m_pTool->GetScene();
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));
    pWidget->SetSnappingEnabled(true);

    // The widget's slots hold the UI weakly: the UI owns the widget.
    const std::weak_ptr<UnitsToolUI> pWeak = std::static_pointer_cast<UnitsToolUI>(shared_from_this());
    pWidget->ScaleBeginSignal.Connect([pWeak](float) {
        if (const auto pUI = pWeak.lock()) pUI->OnBoxDragBegin();
    });
    // Change and end can share one slot because OnBoxDragScale starts from the saved transform
    // each time: an end signal with the same length repeats the last result instead of scaling
    // twice.
    const auto scale = [pWeak](float fLength) {
        if (const auto pUI = pWeak.lock()) pUI->OnBoxDragScale(fLength);
    };
    pWidget->ScaleChangeSignal.Connect(scale);
    pWidget->ScaleEndSignal.Connect(scale);
    pWidget->SizeBeginSignal.Connect([pWeak](Wm4::Vector3f) {
        if (const auto pUI = pWeak.lock()) pUI->OnBoxDragBegin();
    });
    // Intermediate sizes are dropped; a size edit takes effect through SizeEndSignal.
    pWidget->SizeChangeSignal.Connect([](Wm4::Vector3f) {});
    pWidget->SizeEndSignal.Connect([pWeak](Wm4::Vector3f vSize) {
        if (const auto pUI = pWeak.lock()) pUI->OnBoxSizeEntered(vSize);
    });

    pWidget->SetBox(std::make_shared<UnitsToolUI_Box>(std::static_pointer_cast<UnitsToolUI>(shared_from_this()),
                                                      xgm::Frame3f(), m_pTool->GetSceneBounds(true)));
    return pWidget;
}

std::shared_ptr<DimensionSetWidget> UnitsToolUI::CreateDimensionWidget()
{
    auto pWidget = std::make_shared<DimensionSetWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetMarkup(m_pTool->GetDimensionMarkup());
    return pWidget;
}

void UnitsToolUI::Shutdown()
{
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    // With the dimension widget gone, a press after shutdown gets no further than the early exit
    // in OnMouseDown.
    m_pBoxWidget.reset();
    m_pDimensionWidget.reset();
    ClearPivotHighlights();
}

void UnitsToolUI::ClearPivotHighlights()
{
    // The helpers are null until a tool has been bound, and the mouse handlers call this even
    // then.
    if (m_pStartPivotAddOn != nullptr) {
        m_pStartPivotAddOn->ClearSelectedPivot();
    }
    if (m_pEndPivotAddOn != nullptr) {
        m_pEndPivotAddOn->ClearSelectedPivot();
    }
}

// ---- the box gizmo -----------------------------------------------------------------------------

void UnitsToolUI::OnBoxDragBegin()
{
    const std::shared_ptr<Scene> pScene = m_pTool != nullptr ? m_pTool->GetScene() : nullptr;
    if (pScene == nullptr) {
        return;
    }
    // Both values stay fixed during the drag, so each scale signal is measured from the same
    // start. Before the first begin the saved size is zero, which OnBoxDragScale ignores.
    m_SavedTransform = pScene->GetSceneTransform();
    const Wm4::AxisAlignedBox3f box = m_pTool->GetSceneBounds(true);
    m_vSavedSize = Vector3f(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
}

void UnitsToolUI::OnBoxDragScale(float fLength)
{
    const std::shared_ptr<Scene> pScene = m_pTool != nullptr ? m_pTool->GetScene() : nullptr;
    // L is the saved box's diagonal and fLength the change in it. For a 2 x 3 x 6 box L is 7; an
    // fLength of 3.5 gives an fNew of 10.5 and a ratio of 1.5.
    const double L = static_cast<double>(m_vSavedSize.Length());
    const double fNew = L + static_cast<double>(fLength);
    // A box without extent has no ratio, and one shrunk to nothing would
    // divide the scale by zero: both are ignored.
    if (pScene == nullptr || !(L > 0.0) || !std::isfinite(fNew) || !(fNew > kMinBoxDragRatio * L)) {
        // The negated comparisons above also turn away NaN, which plain <= tests would let
        // through.
        return;
    }
    xgm::XForm3d T = m_SavedTransform;
    const Wm4::Vector3d vOrigin(0.0, 0.0, 0.0);
    const Wm4::Vector3d p0 = T.TransformPoint(vOrigin);
    // The transform's scale moves opposite to the world size: a ratio of 1.5 takes a scale of 3 to
    // 2. p0 and p1 are the images of the origin before and after, and their difference goes into
    // the translation to offset the shift.
    T.SetScale(T.GetScale() / (fNew / L));
    const Wm4::Vector3d p1 = T.TransformPoint(vOrigin);
    T.SetTranslation(T.GetTranslation() + (p0 - p1));
    pScene->SetSceneTransform(T);
}

void UnitsToolUI::OnBoxSizeEntered(const Wm4::Vector3f& vSize)
{
    if (m_pTool == nullptr) {
        return;
    }
    // The division takes scene units to world units: an x of 30 at a scale of 2 gives 15. The y
    // and z entries are not read.
    m_pTool->SetWorldX(static_cast<float>(static_cast<double>(vSize[0]) / m_pTool->GetWorldToSceneScale()));
    m_pTool->OnSceneSizeCheckpoint();
}

// ---- input -------------------------------------------------------------------------------------

InteractionResult UnitsToolUI::OnMouseDown(const MouseEvent& event)
{
    // Stored before any return, since OnMouseUp measures the pointer's movement from here.
    m_vPressPosition = event.vPosition;
    ClearPivotHighlights();
    const InteractionResult widgets = ToolUI::OnMouseDown(event);
    if (widgets.nCode == InteractionResult::Capture) {
        return widgets;
    }
    const std::shared_ptr<Scene> pScene = m_pTool != nullptr ? m_pTool->GetScene() : nullptr;
    if (pScene == nullptr || m_pDimensionWidget == nullptr) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    float fWidgetDistance = 0.0f;
    const bool bWidgetHit =
        m_pDimensionWidget->HitTest(event.vPosition[0], event.vPosition[1], fWidgetDistance);
    SceneHitInfo hit;
    // Pivots are left out of this hit, so one in front of the surface cannot hide a handle or
    // supply the surface point. They are looked for separately below.
    UnitsTool_PivotSOFilter filter;
    const bool bSceneHit = pScene->FindNearestRayHit(event.vRayOrigin, event.vRayDirection, hit, &filter) != nullptr;
    // A ray that misses the scene counts as FLT_MAX away, so a handle against empty space still
    // wins.
    const float fSceneDistance = bSceneHit ? (hit.HitFrame.GetOrigin() - event.vRayOrigin).Length() : FLT_MAX;

    // The comparison is strict: a handle at 4 beats a surface at 6, while equal distances go to
    // the surface.
    if (bWidgetHit && fSceneDistance > fWidgetDistance) {
        int nEndPoint = -1;
        // This lookup takes no ray and depends on the HitTest above having run. If it finds no
        // dimension, the mode is left alone.
        if (const std::shared_ptr<Dimension> pDimension = m_pDimensionWidget->FindDimensionByPickName(nEndPoint)) {
            m_nMode = MovingEndPoint;
            m_pPickedDimension = pDimension;
            m_nPickedEndPoint = nEndPoint;
            m_pTool->SetActiveDimension(pDimension);
        }
        return InteractionResult(InteractionResult::NotHandled);
    }
    if (bSceneHit) {
        m_nMode = MakingDimension;
        m_CurrentFrame = hit.HitFrame;
        // Both ends start at the press point, so the end is defined even before the first drag
        // event.
        m_StartFrame = m_CurrentFrame;
        if (const std::shared_ptr<PivotSO> pPivot =
                m_pStartPivotAddOn->FindPivotHitByRay(event.vRayOrigin, event.vRayDirection, pScene)) {
            m_pStartPivotAddOn->SnapFrameToPivot(pPivot, nullptr);
            m_StartFrame = m_CurrentFrame = pPivot->GetFrame();
        }
        return CaptureSelf();
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult UnitsToolUI::OnMouseDrag(const MouseEvent& event)
{
    const std::shared_ptr<Scene> pScene = m_pTool != nullptr ? m_pTool->GetScene() : nullptr;
    if (pScene == nullptr) {
        return InteractionResult(InteractionResult::Handled);
    }
    if (m_nMode == MakingDimension) {
        SceneHitInfo hit;
        // A ray that hits nothing keeps the last frame, so the end waits at the last point found.
        if (pScene->FindNearestRayHitUnfiltered(event.vRayOrigin, event.vRayDirection, hit) != nullptr) {
            m_CurrentFrame = hit.HitFrame;
        }
        const std::shared_ptr<PivotSO> pPivot =
            m_pEndPivotAddOn->FindPivotHitByRay(event.vRayOrigin, event.vRayDirection, pScene);
        // Snapping both ends to one pivot would give a dimension of zero length.
        if (pPivot != nullptr && pPivot != m_pStartPivotAddOn->GetSelectedPivot()) {
            m_pEndPivotAddOn->SnapFrameToPivot(pPivot, nullptr);
            m_CurrentFrame = pPivot->GetFrame();
        } else {
            m_pEndPivotAddOn->ClearSelectedPivot();
        }
    } else if (m_nMode == MovingEndPoint) {
        // OnMouseDown cleared the start helper and this mode has no start pivot, so it is free to
        // mark the pivot under the moved end.
        if (const std::shared_ptr<PivotSO> pPivot =
                m_pStartPivotAddOn->FindPivotHitByRay(event.vRayOrigin, event.vRayDirection, pScene)) {
            m_pStartPivotAddOn->SnapFrameToPivot(pPivot, nullptr);
            m_pTool->SetActiveDimensionPoint(m_nPickedEndPoint, pPivot->GetFrame().GetOrigin());
        } else {
            m_pStartPivotAddOn->ClearSelectedPivot();
            SceneHitInfo hit;
            if (pScene->FindNearestRayHitUnfiltered(event.vRayOrigin, event.vRayDirection, hit) != nullptr) {
                m_pTool->SetActiveDimensionPoint(m_nPickedEndPoint, hit.HitFrame.GetOrigin());
            }
        }
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UnitsToolUI::OnMouseUp(const MouseEvent& event)
{
    const std::shared_ptr<Scene> pScene = m_pTool != nullptr ? m_pTool->GetScene() : nullptr;
    const float fMoved = (event.vPosition - m_vPressPosition).Length();
    if (pScene != nullptr && m_nMode == MakingDimension) {
        SceneHitInfo hit;
        // The release ray is a gate: it must hit something, but pointB comes from m_CurrentFrame
        // as the last drag left it.
        if (pScene->FindNearestRayHitUnfiltered(event.vRayOrigin, event.vRayDirection, hit) != nullptr &&
            fMoved > MinDimensionDragPixels) {
            auto pDimension = std::make_shared<Dimension>();
            pDimension->pointA = m_StartFrame.GetOrigin();
            pDimension->pointB = m_CurrentFrame.GetOrigin();
            m_pTool->GetDimensionMarkup()->AddDimension(pDimension);
            m_pTool->SetActiveDimension(pDimension);
        }
    } else if (pScene != nullptr && m_nMode == MovingEndPoint) {
        // A pivot under the release is taken even without movement. A surface point needs more
        // than one pixel of movement, so releasing a plain click on a handle does not nudge that
        // end.
        if (const std::shared_ptr<PivotSO> pPivot =
                m_pStartPivotAddOn->FindPivotHitByRay(event.vRayOrigin, event.vRayDirection, pScene)) {
            m_pStartPivotAddOn->SnapFrameToPivot(pPivot, nullptr);
            m_pTool->SetActiveDimensionPoint(m_nPickedEndPoint, pPivot->GetFrame().GetOrigin());
        } else if (fMoved > 1.0f) {
            m_pStartPivotAddOn->ClearSelectedPivot();
            SceneHitInfo hit;
            if (pScene->FindNearestRayHitUnfiltered(event.vRayOrigin, event.vRayDirection, hit) != nullptr) {
                m_pTool->SetActiveDimensionPoint(m_nPickedEndPoint, hit.HitFrame.GetOrigin());
            }
        }
        // This forgets the pick, not the tool's active dimension, so Delete or X can still act on
        // it after the release.
        m_pPickedDimension.reset();
        m_nPickedEndPoint = -1;
    }
    // Runs without a scene too, so an interrupted action leaves neither a mode nor a mark behind.
    ClearPivotHighlights();
    m_nMode = Idle;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult UnitsToolUI::OnMouseWheel(const SlideEvent&)
{
    if (m_pTool != nullptr && m_pTool->IsOtherAsyncChangePending(1)) {
        m_pTool->FlushAsyncParameterChange(true);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult UnitsToolUI::OnKeyEvent(const KeyEvent& event)
{
    const std::shared_ptr<Dimension> pActive =
        m_pTool != nullptr ? m_pTool->GetDimensionMarkup()->GetActiveDimension() : nullptr;
    // Delete is known by its key code and must come without a character; X is known by its
    // character, in either case.
    const bool bDelete = event.cCharacter == 0 && event.nCode == KeyEvent::Delete;
    const bool bX = event.cCharacter == 'x' || event.cCharacter == 'X';
    if (pActive != nullptr && (bDelete || bX)) {
        m_pTool->RemoveDimension(pActive);
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

}  // namespace fc
