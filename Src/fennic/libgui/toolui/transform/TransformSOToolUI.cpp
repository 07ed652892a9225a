/*
 * Drives moving, turning and scaling of a selection through one TransformSOTool: a gizmo edits the
 * tool, a click on a pivot re-seats its base frame, and D copies the objects with the current
 * transform applied. BindToTool collects the mesh surfaces, then builds the gizmo; RestoreSettings
 * and Shutdown carry the frame mode and snap unit through Config. Gizmo signals come back to the
 * UI and are passed on through the tool's parameter set. GetWorldDimension measures the selection
 * from cached vertex extents. m_bInteracting is shared by the mouse handlers, the gizmo's release
 * signal and the copy step.
 */
#include "libgui/toolui/transform/TransformSOToolUI.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "EditTools/TransformSOTool.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "sys/Config.h"

namespace fc {

namespace {

// Exact comparison without tolerance: 0.0f and -0.0f differ here although == calls them equal. For
// the extent caches a mismatch costs only another pass over the vertices; for IsPureTranslation
// the smallest deviation already counts as a rotation.
bool SameBits(const Wm4::Matrix3f& a, const Wm4::Matrix3f& b)
{
    return std::memcmp(static_cast<const float*>(a), static_cast<const float*>(b), 9 * sizeof(float)) == 0;
}

bool IsRotationArc(int nPart)
{
    return nPart == TransformManipWidget::XArc || nPart == TransformManipWidget::YArc ||
           nPart == TransformManipWidget::ZArc;
}

}  // namespace

// ---- dimension source -------------------------------------------------------------------------

TransformSOToolUI_Dimension::TransformSOToolUI_Dimension(std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces)
    : m_vSurfaces(std::move(vSurfaces))
{
}

void TransformSOToolUI_Dimension::GetRange(const Wm4::Vector3f& vDirection, double& fMin, double& fMax)
{
    // The maximum starts at -max() because numeric_limits<double>::min() is the smallest positive
    // normal value. With no vertices the range stays inverted, fMin above fMax.
    fMin = std::numeric_limits<double>::max();
    fMax = -std::numeric_limits<double>::max();
    // Doubles keep the products and sums from being rounded to float. The range is in mesh units
    // only for a unit vDirection.
    const double dx = vDirection[0], dy = vDirection[1], dz = vDirection[2];
    for (const std::shared_ptr<xgm::GSurface>& pSurface : m_vSurfaces) {
        const xgm::VFTriangleMesh* pMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
        if (pMesh == nullptr) {
            continue;
        }
        for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = pMesh->GetVertexRef(*it);
            const double f = p[0] * dx + p[1] * dy + p[2] * dz;
            fMin = std::min(fMin, f);
            fMax = std::max(fMax, f);
        }
    }
}

// ---- frame source -------------------------------------------------------------------------------

TransformSOToolUI_TransformFrame::TransformSOToolUI_TransformFrame(std::shared_ptr<TransformSOToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

xgm::Frame3f TransformSOToolUI_TransformFrame::GetFrame()
{
    std::shared_ptr<TransformSOTool> pTool = m_pUI != nullptr ? m_pUI->GetTransformTool() : nullptr;
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

// ---- life cycle ---------------------------------------------------------------------------------

TransformSOToolUI::TransformSOToolUI() = default;

TransformSOToolUI::~TransformSOToolUI() = default;

std::shared_ptr<ToolUI> TransformSOToolUI::Clone() { return std::make_shared<TransformSOToolUI>(); }

void TransformSOToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<TransformSOTool>(pTool);
    fcASSERT(m_pTool);
    if (m_pTool == nullptr) {
        return;
    }
    m_bLargeSelection = false;
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    uint64_t nVertices = 0;
    for (const std::shared_ptr<MeshSO>& pMesh : m_pTool->GetMeshObjects()) {
        std::shared_ptr<xgm::GSurface> pSurface = pMesh->GetSurface();
        vSurfaces.push_back(pSurface);
        if (pSurface != nullptr && pSurface->GetMesh() != nullptr) {
            nVertices += pSurface->GetMesh()->GetVertexCount();
        }
    }
    m_bLargeSelection = nVertices > kLargeSelectionVertices;
    // Without meshes there is no dimension source, and GetWorldDimension returns 0. The -1 in
    // element 0 marks a cache as empty, since an extent measured on vertices is not negative. This
    // has to come before the gizmo, which is handed m_pDimension when it is made.
    if (!vSurfaces.empty()) {
        m_pDimension = std::make_shared<TransformSOToolUI_Dimension>(std::move(vSurfaces));
        m_vLocalExtents[0] = -1.0;
        m_vWorldExtents[0] = -1.0;
    }
    m_pTransformWidget = CreateTransformWidget();
    GetWidgetSet()->AddWidget(m_pTransformWidget);
    m_bInteracting = false;
}

std::shared_ptr<TransformManipWidget> TransformSOToolUI::CreateTransformWidget()
{
    auto pWidget = std::make_shared<TransformManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetRotationSnapping(true);
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    std::shared_ptr<Scene> pScene = GetScene();
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));

    // Meshes allow both kinds of scale; among the other objects, one that allows a kind is enough
    // to enable it. A selection of no meshes and one object with uniform scale only ends with
    // bUniform true and bAxis false.
    bool bUniform = !m_pTool->GetMeshObjects().empty();
    bool bAxis = bUniform;
    for (const std::shared_ptr<TransformableSceneObject>& pObject : m_pTool->GetOtherObjects()) {
        if (pObject->AllowsUniformScale()) {
            bUniform = true;
        }
        if (pObject->AllowsAxisScale()) {
            bAxis = true;
        }
    }
    if (!bUniform || !bAxis) {
        pWidget->SetHandlesEnabled(true, true, true, true, true, true, bAxis, bAxis, bAxis, true, true, true,
                                   bUniform);
    }
    pWidget->SetTarget(std::static_pointer_cast<ITransformable>(m_pTool));
    // The frame source holds the UI strongly, closing a cycle that Shutdown ends by dropping the
    // gizmo.
    pWidget->SetFrameSource(std::make_shared<TransformSOToolUI_TransformFrame>(
        std::static_pointer_cast<TransformSOToolUI>(shared_from_this())));
    pWidget->SetFrameMode(m_pTool->ITransformable_GetFrameMode() == 1 ? 1 : 0);
    if (m_pDimension != nullptr) {
        pWidget->SetDimensionSource(m_pDimension);
    }
    // The slots hold the UI weakly: the connections end with the gizmo.
    std::weak_ptr<ToolUI> pWeak = shared_from_this();
    pWidget->SnapSettingsSignal.Connect([pWeak](int nCode) {
        if (auto pUI = std::static_pointer_cast<TransformSOToolUI>(pWeak.lock())) {
            pUI->OnWidgetSnapSettingsChanged(nCode);
        }
    });
    pWidget->HandleReleasedSignal.Connect([pWeak](int nPart) {
        if (auto pUI = std::static_pointer_cast<TransformSOToolUI>(pWeak.lock())) {
            pUI->OnWidgetHandleReleased(nPart);
        }
    });
    return pWidget;
}

void TransformSOToolUI::RestoreSettings()
{
    ToolUI::RestoreSettings();
    // Stored settings are not applied during undo or redo, nor while there is no gizmo, so this
    // has to follow BindToTool to have an effect.
    if (IsUndoRedoInProgress() || m_pTool == nullptr || m_pTransformWidget == nullptr) {
        return;
    }
    Config* pConfig = Config::GetInstance();
    const int nFrameType = pConfig->GetTransformFrameType();
    // Values other than 0 and 1 are ignored. Tool and gizmo are each given the mode, so both are
    // set here to stay in step.
    if (nFrameType == 0 || nFrameType == 1) {
        m_pTool->ITransformable_SetFrameMode(nFrameType);
        m_pTransformWidget->SetFrameMode(nFrameType);
    }
    const float fUnit = pConfig->GetTransformTranslateSnapUnit();
    if (fUnit > 0.0f) {
        m_pTransformWidget->SetSnapStep(fUnit);
    }
}

void TransformSOToolUI::Shutdown()
{
    Config* pConfig = Config::GetInstance();
    if (m_pTool != nullptr) {
        pConfig->SetTransformFrameType(m_pTool->ITransformable_GetFrameMode());
    }
    if (m_pTransformWidget != nullptr) {
        pConfig->SetTransformTranslateSnapUnit(m_pTransformWidget->GetSnapStep());
    }
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    m_pTransformWidget.reset();
    // The active mark is set on the pivot itself, so it would stay after this UI is gone.
    if (m_pActivePivot != nullptr) {
        m_pActivePivot->SetActive(false);
        m_pActivePivot.reset();
    }
    m_pPressedPivot.reset();
}

// ---- input ----------------------------------------------------------------------------------------

InteractionResult TransformSOToolUI::OnMouseDown(const MouseEvent& event)
{
    // A press left over from a gesture without a release must not turn the next release into a
    // snap.
    m_pPressedPivot.reset();
    InteractionResult result = ToolUI::OnMouseDown(event);
    if (result.nCode != InteractionResult::NotHandled) {
        m_bInteracting = true;
        return result;
    }
    // Pivots respond only while the tool has no rotation or scale, because SnapToPivot allows for
    // the translation alone. m_pTool is tested first since IsPureTranslation uses it unchecked.
    if (m_pTool != nullptr && IsPureTranslation()) {
        if (std::shared_ptr<PivotSO> pPivot = FindPivotUnderCursor(event)) {
            m_pPressedPivot = pPivot;
            m_bInteracting = true;
            return InteractionResult(InteractionResult::Handled);
        }
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult TransformSOToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_pPressedPivot != nullptr) {
        return InteractionResult(InteractionResult::Handled);
    }
    ToolUI::OnMouseDrag(event);
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult TransformSOToolUI::OnMouseUp(const MouseEvent& event)
{
    m_bInteracting = false;
    if (m_pPressedPivot == nullptr) {
        ToolUI::OnMouseUp(event);
        return InteractionResult(InteractionResult::NotHandled);
    }
    const std::shared_ptr<PivotSO> pPressed = std::move(m_pPressedPivot);
    m_pPressedPivot.reset();
    // The click counts only when released over the pivot it was pressed on; releasing elsewhere
    // cancels the snap.
    if (FindPivotUnderCursor(event) == pPressed) {
        SnapToPivot(pPressed);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult TransformSOToolUI::OnMouseMove(const MouseEvent& event) { return ToolUI::OnMouseMove(event); }

InteractionResult TransformSOToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (event.nCode == KeyEvent::NoCode && event.cCharacter == 'D') {
        DuplicateObjects();
        return InteractionResult(InteractionResult::Handled);
    }
    return ToolUI::OnKeyEvent(event);
}

// ---- pivots -------------------------------------------------------------------------------------------

std::shared_ptr<PivotSO> TransformSOToolUI::FindPivotUnderCursor(const MouseEvent& event)
{
    std::shared_ptr<Scene> pScene = GetScene();
    if (pScene == nullptr) {
        return nullptr;
    }
    ToolUIPivotHitAddOn_PivotSOFilter filter;
    SceneHitInfo hit;
    return std::dynamic_pointer_cast<PivotSO>(
        pScene->FindNearestRayHit(event.vRayOrigin, event.vRayDirection, hit, &filter));
}

bool TransformSOToolUI::IsPureTranslation()
{
    const Wm4::Matrix3f R = m_pTool->ITransformable_GetRotation();
    const Wm4::Vector3f s = m_pTool->ITransformable_GetScale();
    const float vOne[3] = {1.0f, 1.0f, 1.0f};
    return SameBits(R, Wm4::Matrix3f::IDENTITY) &&
           std::memcmp(static_cast<const float*>(s), vOne, sizeof(vOne)) == 0;
}

void TransformSOToolUI::SnapToPivot(const std::shared_ptr<PivotSO>& pPivot)
{
    if (m_pTool == nullptr || !IsPureTranslation() || pPivot == m_pActivePivot) {
        return;
    }
    if (m_pActivePivot != nullptr) {
        m_pActivePivot->SetActive(false);
        m_pActivePivot.reset();
    }
    m_pActivePivot = pPivot;
    m_pActivePivot->SetActive(true);
    // The base frame takes the pivot's axes and, less the unchanged
    // translation, its origin: the current frame lands on the pivot.
    const Wm4::Vector3f t = m_pTool->ITransformable_GetTranslation();
    xgm::Frame3f frame = pPivot->GetFrame();
    // With the pivot at (5, 0, 0) and t = (2, 0, 0) the base origin becomes (3, 0, 0), and adding
    // t gives (5, 0, 0) again.
    frame.SetOrigin(frame.GetOrigin() - t);
    m_pTool->ITransformable_SetBaseFrame(frame);
    m_pTool->ITransformable_EndInteraction();
}

// ---- duplicate ------------------------------------------------------------------------------------------

std::wstring TransformSOToolUI::MakeCopyName(const std::shared_ptr<Scene>& pScene, const std::wstring& sName,
                                             const std::wstring& sMarker)
{
    // A name without the marker gets it appended: Box becomes Box (copy), with no look at the
    // scene, since DuplicateObjects passes the result to MakeUniqueName.
    const size_t p = sName.rfind(sMarker);
    if (p == std::wstring::npos) {
        return sName + L" " + sMarker + L")";
    }
    // The last marker and what follows it are replaced by a number: Box (copy) becomes Box (copy
    // 1), or Box (copy 2) when that is taken. Without a scene the first candidate is returned.
    const std::wstring sStem = sName.substr(0, p) + sMarker + L" ";
    for (int b = 1;; ++b) {
        std::wstring sCandidate = sStem + std::to_wstring(b) + L")";
        if (pScene == nullptr || pScene->FindObjectByName(sCandidate) == nullptr) {
            return sCandidate;
        }
    }
}

void TransformSOToolUI::DuplicateObjects()
{
    std::shared_ptr<Scene> pScene = GetScene();
    if (m_pTool == nullptr || pScene == nullptr) {
        return;
    }
    std::vector<std::shared_ptr<TransformableSceneObject>> vObjects = m_pTool->GetOtherObjects();
    for (const std::shared_ptr<MeshSO>& pMesh : m_pTool->GetMeshObjects()) {
        vObjects.push_back(pMesh);
    }
    const std::shared_ptr<xgm::MeshTransform> pTransform = m_pTool->BuildObjectTransform();
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    for (const std::shared_ptr<TransformableSceneObject>& pObject : vObjects) {
        auto pCopy = std::dynamic_pointer_cast<TransformableSceneObject>(pObject->Clone());
        if (pCopy == nullptr) {
            continue;
        }
        // The frame is read before ApplyTransform, so that transforming it below starts from the
        // untransformed frame and applies the transform once.
        xgm::Frame3f frame = pCopy->GetFrame();
        pCopy->ApplyTransform(pTransform);
        pTransform->TransformFrame(frame, true);
        pCopy->SetFrame(frame, false);
        pScene->AddSceneObject(pCopy, false);
        const std::wstring sName =
            pScene->MakeUniqueName(MakeCopyName(pScene, pObject->GetName(), L"(copy"));
        pScene->SetObjectName(pCopy, sName, true);
        if (!m_bInteracting && pManager != nullptr && pManager->GetActionHistory() != nullptr) {
            pManager->GetActionHistory()->PushInteractionGuard();
        }
    }
}

// ---- panel --------------------------------------------------------------------------------------------

void TransformSOToolUI::NotifyPanel()
{
    if (m_pTool != nullptr) {
        m_pTool->GetParameterSet()->NotifyGroupChanged(ITransformable::InterfaceName());
    }
}

void TransformSOToolUI::OnWidgetSnapSettingsChanged(int) { NotifyPanel(); }

void TransformSOToolUI::OnWidgetHandleReleased(int nPart)
{
    // The gizmo captured the gesture, so the release never reached OnMouseUp.
    m_bInteracting = false;
    // World extents of a large selection were left stale during the arc drag, so the panel has to
    // be told to ask again. In the other frame mode GetWorldDimension holds nothing back, and no
    // notice is needed.
    if (m_bLargeSelection && IsRotationArc(nPart) && m_pTool != nullptr &&
        m_pTool->ITransformable_GetFrameMode() == 0) {
        NotifyPanel();
    }
}

double TransformSOToolUI::GetWorldDimension(int iDimension, bool bInWorldUnits)
{
    if (m_pDimension == nullptr || m_pTool == nullptr) {
        return 0.0;
    }
    // As a 32-bit unsigned, -1 becomes 4294967295, so one comparison rejects both ends. The early
    // return keeps the extent arrays from being indexed out of range.
    const bool bValid = static_cast<unsigned>(iDimension) <= 2u;
    fcASSERT_AS(bValid, "iDimension >= 0 && iDimension <= 2");
    if (!bValid) {
        return 0.0;
    }
    const bool bHeldBack = m_bLargeSelection && m_pTransformWidget != nullptr &&
                           IsRotationArc(m_pTransformWidget->GetActivePart());
    const Wm4::Vector3f s = m_pTool->ITransformable_GetScale();
    double d = 0.0;
    double vMin[3], vMax[3];
    if (m_pTool->ITransformable_GetFrameMode() != 0) {
        const xgm::Frame3f frame = m_pTool->ITransformable_GetBaseFrame();
        // Local extents depend on the axes of the base frame only, so they are measured again just
        // when its rotation changes, as after a snap to a pivot with other axes.
        if (m_vLocalExtents[0] == -1.0 || !SameBits(frame.GetRotation(), m_mLocalRotationCache)) {
            m_pDimension->GetExtents(frame, vMin, vMax);
            for (int i = 0; i < 3; ++i) {
                m_vLocalExtents[i] = vMax[i] - vMin[i];
            }
            m_mLocalRotationCache = frame.GetRotation();
        }
        // The cached extents leave out the scale, so scaling needs no pass over the vertices: an
        // extent of 10 with scale 1.5 gives 15.
        d = s[iDimension] * m_vLocalExtents[iDimension];
    } else {
        const Wm4::Matrix3f R = m_pTool->ITransformable_GetRotation();
        // The hold applies only to a filled cache: the first request measures even during an arc
        // drag. While held, the cache keeps its old rotation, so the next request after the drag
        // finds the mismatch and measures.
        if (m_vWorldExtents[0] == -1.0 || (!SameBits(R, m_mWorldRotationCache) && !bHeldBack)) {
            xgm::Frame3f frame;
            // The extent of the turned object along a world axis e is the range of p . (R^T e)
            // over the unturned vertices. Measuring along the axes of R^T therefore avoids
            // rotating the mesh. For a quarter turn about Z, the world X size is the mesh's own Y
            // size.
            frame.Rotate(R.Transpose(), true);
            m_pDimension->GetExtents(frame, vMin, vMax);
            for (int i = 0; i < 3; ++i) {
                m_vWorldExtents[i] = vMax[i] - vMin[i];
            }
            m_mWorldRotationCache = R;
        }
        d = s[iDimension] * m_vWorldExtents[iDimension];
    }
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (bInWorldUnits && pManager != nullptr) {
        d *= pManager->GetSceneToWorldScale();
    }
    return d;
}

bool TransformSOToolUI::CanChangeFrame()
{
    return m_pTransformWidget != nullptr && m_pTransformWidget->CanEditInFrameMode();
}

bool TransformSOToolUI::IsSnappingEnabled() const
{
    return m_pTransformWidget != nullptr && m_pTransformWidget->GetSnappingEnabled();
}

bool TransformSOToolUI::IsAbsoluteSnappingEnabled() const
{
    return m_pTransformWidget != nullptr && m_pTransformWidget->GetAbsoluteSnapping();
}

void TransformSOToolUI::SetSnappingEnabled(bool bEnable)
{
    // Writing back the current value does not reach the gizmo.
    if (m_pTransformWidget != nullptr && bEnable != m_pTransformWidget->GetSnappingEnabled()) {
        m_pTransformWidget->SetSnappingEnabled(bEnable);
    }
}

void TransformSOToolUI::SetAbsoluteSnapping(bool bEnable)
{
    if (m_pTransformWidget != nullptr && bEnable != m_pTransformWidget->GetAbsoluteSnapping()) {
        m_pTransformWidget->SetAbsoluteSnapping(bEnable);
    }
}

double TransformSOToolUI::GetSnapStepSize() const
{
    if (m_pTransformWidget == nullptr) {
        return 0.0;
    }
    // The gizmo stores a unit and the number of ticks in it; a unit of 5 with 5 ticks is a step of
    // 1.
    return m_pTransformWidget->GetSnapStep() / static_cast<float>(m_pTransformWidget->GetTranslateSnapTicks());
}

void TransformSOToolUI::SetSnapStepSize(double fStep)
{
    if (m_pTransformWidget == nullptr) {
        return;
    }
    const float fUnit = m_pTransformWidget->GetSnapStep();
    const int nTicks = m_pTransformWidget->GetTranslateSnapTicks();
    // The quotient is formed as in GetSnapStepSize, so that handing back a step read there changes
    // neither unit nor ticks.
    if (fStep == static_cast<double>(fUnit / static_cast<float>(nTicks))) {
        return;
    }
    // Steps out of range are dropped without a change. 0.01f is slightly less than 0.01 as a
    // double, so a step of 0.01 passes.
    if (fStep < static_cast<double>(0.01f) || fStep > 100.0) {
        return;
    }
    const int n = static_cast<int>(fUnit / fStep);
    // The unit is kept when the step divides it into four or more ticks: unit 10 and step 2 give n
    // = 5, remainder 0, and 5 ticks.
    if (n >= 4 && std::fabs(std::fmod(static_cast<double>(fUnit), fStep)) <= static_cast<double>(1e-5f)) {
        m_pTransformWidget->SetTranslateSnapTicks(n);
        return;
    }
    // Otherwise a new unit is made from five steps: unit 10 and step 3 give n = 3, so the unit
    // becomes 15 with 5 ticks.
    m_pTransformWidget->SetSnapStep(static_cast<float>(5.0 * fStep));
    m_pTransformWidget->SetTranslateSnapTicks(5);
}

}  // namespace fc
