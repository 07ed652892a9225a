/*
 * Forwards edit calls to the wrapped transform target and sends that target's change notifications
 * out to the listeners placed on the wrapper. Construction and destruction allow for a null
 * target, but the edit calls and GetFrame dereference it unchecked, so they need a wrapper made
 * with a real one.
 */
#include "libgui/widgets/ConstraintTarget.h"

#include <algorithm>

namespace xgm {

ConstraintTarget::ConstraintTarget(TransformTarget* pTarget) : m_pTarget(pTarget)
{
    if (m_pTarget != nullptr) {
        m_pTarget->AddListener(this);
    }
}

ConstraintTarget::~ConstraintTarget()
{
    if (m_pTarget != nullptr) {
        m_pTarget->RemoveListener(this);
    }
}

void ConstraintTarget::OnTransformChanged(TransformTarget* pSource, const TransformChange&)
{
    if (pSource != m_pTarget) {
        return;
    }
    // The loop runs over a copy because a listener may add or remove listeners while it is being
    // told, which would invalidate iterators into the member list. One added meanwhile waits for
    // the next change.
    const std::vector<Listener*> vListeners = m_vListeners;
    for (Listener* pListener : vListeners) {
        // A listener removed by an earlier one in this round may already be destroyed, so
        // membership is looked up again before the call.
        if (HasListener(pListener)) {
            pListener->OnTargetChanged(this);
        }
    }
}

void ConstraintTarget::BeginTranslate()
{
    m_pTarget->BeginTranslate();
}

void ConstraintTarget::Translate(const Wm4::Vector3f& p, bool bRelative)
{
    m_pTarget->Translate(p, bRelative);
}

void ConstraintTarget::EndTranslate()
{
    m_pTarget->EndTranslate();
}

void ConstraintTarget::BeginRotate()
{
    m_pTarget->BeginRotate();
}

void ConstraintTarget::Rotate(const Wm4::Matrix3f& R)
{
    m_pTarget->Rotate(R, true);
}

void ConstraintTarget::EndRotate()
{
    m_pTarget->EndRotate();
}

void ConstraintTarget::BeginScale()
{
    m_pTarget->BeginScale();
}

void ConstraintTarget::Scale(float fx, float fy, float fz, bool bFactorsGiven, bool bFlag)
{
    m_pTarget->Scale(fx, fy, fz, bFactorsGiven, bFlag);
}

void ConstraintTarget::EndScale()
{
    m_pTarget->EndScale();
}

Frame3f ConstraintTarget::GetFrame()
{
    return m_pTarget->GetFrame();
}

bool ConstraintTarget::IsSameTarget(const ConstraintTarget& other) const
{
    return other.m_pTarget == m_pTarget;
}

void ConstraintTarget::AddListener(Listener* pListener)
{
    // Null and duplicates are dropped, so a listener is told once per change.
    if (pListener != nullptr && !HasListener(pListener)) {
        m_vListeners.push_back(pListener);
    }
}

void ConstraintTarget::RemoveListener(Listener* pListener)
{
    m_vListeners.erase(std::remove(m_vListeners.begin(), m_vListeners.end(), pListener), m_vListeners.end());
}

bool ConstraintTarget::HasListener(const Listener* pListener) const
{
    return std::find(m_vListeners.begin(), m_vListeners.end(), pListener) != m_vListeners.end();
}

}  // namespace xgm
