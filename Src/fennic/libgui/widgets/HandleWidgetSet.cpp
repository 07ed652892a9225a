/*
 * Gives each handle in a list its own constraint and target, and moves the handle under the
 * pointer through them. A change to the list rebuilds all constraints, and a map leads from a
 * constraint back to its handle's id. A pick by ray sets the active constraint; UpdateHoverHandle
 * also begins the drag at once, so OnMouseDrag only has to continue it with a new m_LastRay. Each
 * overlay pass refreshes the handles and the view state before it draws the constraints.
 */
#include "libgui/widgets/HandleWidgetSet.h"

#include <cfloat>
#include <cmath>

#include "SceneGraph/Camera.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/Constraint.h"
#include "libgui/widgets/ConstraintTarget.h"
#include "libgui/widgets/ViewTranslateConstraint.h"
#include "libgui/widgets/WidgetSizeSettings.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"

namespace xgm {

using Wm4::Vector3f;

const Wm4::Vector4f HandleWidgetSet::HandleColor(0.83f, 0.07f, 0.07f, 1.0f);

namespace {

// The scale factor that takes a scale component s to s + d; false when there
// is none (a zero component, or a result that is not finite).
bool ScaleFactor(float s, float d, float& fFactor)
{
    if (s == 0.0f || !std::isfinite(s) || !std::isfinite(d)) {
        return false;
    }
    fFactor = (s + d) / s;
    return std::isfinite(fFactor);
}

Vector3f ViewDirection(const Camera* pCamera)
{
    // Without a camera, +Z stands in for the view axis, so constraints can still be built.
    if (pCamera == nullptr) {
        return Vector3f::UNIT_Z;
    }
    Vector3f vEye, vX, vY, vZ;
    pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
    vZ.Normalize();
    return vZ;
}

}  // namespace

HandleWidgetSet::HandleWidgetSet(const std::shared_ptr<Camera>& pCamera) : m_fHoverDistance(FLT_MAX)
{
    SetCamera(pCamera);
    m_LastRay = Wm4::Ray3f(Vector3f::ZERO, Vector3f::UNIT_Z);
}

HandleWidgetSet::~HandleWidgetSet()
{
    // The constraints go while their targets still live.
    m_Constraints.ClearConstraints(true, true);
    m_vConstraintTargets.clear();
}

bool HandleWidgetSet::AddHandle(const std::shared_ptr<IHandleWidget>& pHandle)
{
    // Ids must be unique: lookups and the constraint map go by id, so a second handle with the
    // same id is refused.
    if (!pHandle || FindHandle(pHandle->GetID())) {
        return false;
    }
    m_lHandles.push_back(pHandle);
    RebuildHandleConstraints();
    return true;
}

bool HandleWidgetSet::RemoveHandle(const std::shared_ptr<IHandleWidget>& pHandle)
{
    if (!pHandle) {
        return false;
    }
    const int32_t nId = pHandle->GetID();
    for (auto it = m_lHandles.begin(); it != m_lHandles.end(); ++it) {
        // Matched by id, not by pointer, so the stored handle is the one told and removed.
        if ((*it)->GetID() == nId) {
            const std::shared_ptr<IHandleWidget> pFound = *it;  // alive until the rebuild is done
            // OnRemoved runs while the handle is still listed and its constraint still exists.
            pFound->OnRemoved();
            m_lHandles.erase(it);
            RebuildHandleConstraints();
            return true;
        }
    }
    return false;
}

void HandleWidgetSet::UpdateHandles()
{
    RebuildHandleConstraints();
}

std::shared_ptr<IHandleWidget> HandleWidgetSet::FindHandle(int32_t nId) const
{
    for (const std::shared_ptr<IHandleWidget>& pHandle : m_lHandles) {
        if (pHandle->GetID() == nId) {
            return pHandle;
        }
    }
    return nullptr;
}

int32_t HandleWidgetSet::GetHandleId(Constraint* c) const
{
    const auto it = m_ConstraintHandleIds.find(c);
    return it == m_ConstraintHandleIds.end() ? -1 : it->second;
}

void HandleWidgetSet::RebuildHandleConstraints()
{
    // Steps 1-2: everything made for the old list goes.
    m_Constraints.ClearConstraints(true, true);
    m_pActiveConstraint = nullptr;
    m_vConstraintTargets.clear();
    m_ConstraintHandleIds.clear();

    // Step 3: one target and one red view-translate constraint per handle.
    const Vector3f vViewDirection = ViewDirection(GetCamera().get());
    for (const std::shared_ptr<IHandleWidget>& pHandle : m_lHandles) {
        // The target gets a bare pointer to the handle and the constraint one to the target;
        // m_lHandles and m_vConstraintTargets keep both alive.
        auto pTarget = std::make_shared<ConstraintTarget>(pHandle.get());
        m_vConstraintTargets.push_back(pTarget);
        auto* pPoint = dynamic_cast<IPointHandleWidget*>(pHandle.get());
        // A point handle gives its position directly; others are placed at their frame's origin.
        const Vector3f vPosition = pPoint != nullptr ? pPoint->GetPosition() : pHandle->GetFrame().GetOrigin();
        const ConstraintDescriptor d(4, vPosition, vViewDirection);
        Constraint* c = m_Constraints.AddViewTranslateConstraint(pTarget.get(), d, HandleColor);
        m_ConstraintHandleIds[c] = pHandle->GetID();
    }
}

std::shared_ptr<IHandleWidget> HandleWidgetSet::FindHitHandle(const Wm4::Ray3f& ray)
{
    Vector3f vHit;
    unsigned nPickId = 0;
    // Also changes the active constraint, to null on a miss, but does not begin a drag.
    m_pActiveConstraint = m_Constraints.FindHitConstraint(ray, vHit, nPickId);
    if (m_pActiveConstraint == nullptr) {
        return nullptr;
    }
    return FindHandle(GetHandleId(m_pActiveConstraint));
}

HandleWidgetSet* HandleWidgetSet::UpdateHoverHandle(const Wm4::Ray3f& ray)
{
    Vector3f vHit;
    unsigned nPickId = 0;
    Constraint* c = m_Constraints.FindHitConstraint(ray, vHit, nPickId);
    m_pActiveConstraint = c;
    if (c == nullptr) {
        // FLT_MAX means nothing is hovered; m_nActiveHandleId keeps the last handle hit.
        m_fHoverDistance = FLT_MAX;
        return nullptr;
    }
    m_fHoverDistance = (vHit - ray.Origin).Length();
    m_nActiveHandleId = GetHandleId(c);
    m_LastRay = ray;
    // Every hover hit begins a drag from this ray, so by the time a button goes down the
    // constraint has its starting point and OnMouseDown has nothing to do.
    ApplyDrag(true);
    return this;
}

void HandleWidgetSet::DragActiveToPoint(const Vector3f& p)
{
    if (m_pActiveConstraint != nullptr && m_pActiveConstraint->GetType() == Constraint::KindViewTranslate) {
        // The false marks p as an absolute point, not a step.
        m_pActiveConstraint->GetTarget()->Translate(p, false);
        return;
    }
    if ((lgASSERT)("Src/fennic/libgui/HandleWidgetSet", 199, "false") != 0) {
        lgDebugBreak();
    }
}

void HandleWidgetSet::DragActiveWithRay(const Wm4::Ray3f& ray)
{
    m_LastRay = ray;
    ApplyDrag(false);
}

void HandleWidgetSet::ApplyDrag(bool bBegin)
{
    Constraint* c = m_pActiveConstraint;
    if (c == nullptr) {
        return;
    }
    const Frame3f F = c->GetFrame();
    ConstraintTarget* T = c->GetTarget();
    switch (c->GetType()) {
    case Constraint::KindVector:
    case Constraint::KindPlaneTranslate:
    case Constraint::KindViewTranslate:
        if (bBegin) {
            c->BeginDrag(m_LastRay, F);
            T->BeginTranslate();
        } else {
            Vector3f vDelta;
            bool bRelative = true;
            // The constraint reports whether the vector is a step or a point, and a false return
            // leaves the target where it is.
            if (c->UpdateTranslate(m_LastRay, F, vDelta, bRelative)) {
                T->Translate(vDelta, bRelative);
            }
        }
        break;
    case Constraint::KindAxisRotation:
        if (bBegin) {
            c->BeginDrag(m_LastRay, F);
            T->BeginRotate();
        } else {
            Wm4::Matrix3f R(0, 0, 0, 0, 0, 0, 0, 0, 0);
            // R starts as the zero matrix and reaches the target only after a successful update.
            if (c->UpdateRotate(m_LastRay, F, R)) {
                T->Rotate(R);
            }
        }
        break;
    case Constraint::KindUniformScale:
    case Constraint::KindAxisScale:
        if (bBegin) {
            c->BeginDrag(m_LastRay, F);
            T->BeginScale();
        } else {
            Vector3f vDelta;
            bool bOk;
            if (c->GetType() == Constraint::KindUniformScale) {
                float fDelta = 0.0f;
                bOk = c->UpdateUniformScale(m_LastRay, F, fDelta);
                vDelta = Vector3f(fDelta, fDelta, fDelta);
            } else {
                bOk = c->UpdateAxisScale(m_LastRay, F, vDelta);
            }
            // The constraint yields amounts to add, the target takes factors: a scale of 2 with a
            // delta of 0.5 gives 1.25. One component without a factor, such as a scale of 0, drops
            // the whole step, so the axes never change in part.
            const Vector3f s = T->GetFrame().GetScale();
            float afFactors[3];
            for (int i = 0; bOk && i < 3; ++i) {
                bOk = ScaleFactor(s[i], vDelta[i], afFactors[i]);
            }
            if (bOk) {
                T->Scale(afFactors[0], afFactors[1], afFactors[2], true, false);
            }
        }
        break;
    default:
        break;
    }
}

fc::InteractionResult HandleWidgetSet::OnMouseDown(const fc::MouseEvent&)
{
    return fc::InteractionResult(fc::InteractionResult::Handled);
}

fc::InteractionResult HandleWidgetSet::OnMouseDrag(const fc::MouseEvent& event)
{
    m_LastRay = Wm4::Ray3f(event.vRayOrigin, event.vRayDirection);
    ApplyDrag(false);
    return fc::InteractionResult(fc::InteractionResult::Handled);
}

fc::InteractionResult HandleWidgetSet::OnMouseUp(const fc::MouseEvent&)
{
    return fc::InteractionResult(fc::InteractionResult::Handled);
}

void HandleWidgetSet::Render(fc::Renderer*) {}

void HandleWidgetSet::RenderOnTop(fc::Renderer*) {}

void HandleWidgetSet::RefreshViewState(fc::Renderer* pRenderer)
{
    const std::shared_ptr<Camera> pCamera = GetCamera();
    if (pCamera) {
        pCamera->GetViewport(m_ViewState.viewport[0], m_ViewState.viewport[1], m_ViewState.viewport[2],
                             m_ViewState.viewport[3]);
        Vector3f vEye, vX, vY, vZ;
        pCamera->GetDrawnFrame(vEye, vX, vY, vZ);
        vZ.Normalize();
        m_ViewState.viewDirection = vZ;
        m_ViewState.eye = vEye;
        // The screen plane at any depth is perpendicular to the view axis, so a
        // step left on screen is along the camera's X axis (which points left)
        // and a step down is along -Y.
        vX.Normalize();
        vY.Normalize();
        m_ViewState.screenLeft = vX;
        m_ViewState.screenDown = -vY;
    }
    IGLApi& gl = GL();
    // Read from the GL state, so this must run with the context current and the frame's matrices
    // loaded.
    gl.GetDoublev(GL_PROJECTION_MATRIX, m_ViewState.projection);
    gl.GetDoublev(GL_MODELVIEW_MATRIX, m_ViewState.modelView);
    m_ViewState.unprojectDepth = 0.0f;
    m_ViewState.sizeFactor = fc::WidgetSizeSettings::GetSceneExtent() * 0.1f;
    // The renderer's camera is taken when there is a renderer, otherwise the widget's own.
    m_ViewState.camera = pRenderer != nullptr ? pRenderer->GetCamera() : pCamera;
}

void HandleWidgetSet::RenderOverlay(fc::Renderer* pRenderer)
{
    for (const std::shared_ptr<IHandleWidget>& pHandle : m_lHandles) {
        // Handles first, so that the constraints are drawn from their refreshed state.
        pHandle->Refresh();
    }
    RefreshViewState(pRenderer);
    m_Constraints.Render(m_ViewState);
}

bool HandleWidgetSet::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    const std::shared_ptr<Camera> pCamera = GetCamera();
    if (!pCamera) {
        return false;
    }
    Vector3f vOrigin, vDirection;
    pCamera->GetPixelRay(x, y, vOrigin, vDirection, false);
    // A hit test is also a hover update: a hit becomes the active constraint with a drag begun, a
    // miss clears it.
    if (UpdateHoverHandle(Wm4::Ray3f(vOrigin, vDirection)) == nullptr) {
        return false;
    }
    fDistance = m_fHoverDistance;
    return true;
}

}  // namespace xgm
