/*
 * Wraps the steps of a transform gesture in non-virtual methods that forward to virtual hooks, so
 * a subclass supplies the behaviour while the order, hook first and listeners second, stays fixed
 * here. The three change calls end in Notify; the begin and end calls tell nobody. No state
 * records whether a gesture is open, so a change call also works without a begin before it.
 */
#include "libgui/widgets/TransformTarget.h"

#include <algorithm>

namespace xgm {

TransformTarget::TransformTarget() = default;

TransformTarget::~TransformTarget() = default;

void TransformTarget::Refresh() {}

Frame3f TransformTarget::GetFrame()
{
    return Frame3f();
}

void TransformTarget::BeginTranslate()
{
    OnBeginTranslate();
}

void TransformTarget::Translate(const Wm4::Vector3f& p, bool bRelative)
{
    OnTranslate(p, bRelative);
    Notify(TransformChange::Translated);
}

void TransformTarget::EndTranslate()
{
    OnEndTranslate();
}

void TransformTarget::BeginRotate()
{
    OnBeginRotate();
}

void TransformTarget::Rotate(const Wm4::Matrix3f& R, bool bFlag)
{
    OnRotate(R, bFlag);
    Notify(TransformChange::Rotated);
}

void TransformTarget::EndRotate()
{
    OnEndRotate();
}

void TransformTarget::BeginScale()
{
    OnBeginScale();
}

void TransformTarget::Scale(float fx, float fy, float fz, bool bFactorsGiven, bool bFlag)
{
    Wm4::Vector3f vFactors(fx, fy, fz);
    // Sizes become factors before the hook runs, so OnScale has one meaning to handle. With a
    // current scale of (2, 2, 4), sizes (4, 2, 2) give factors (2, 1, 0.5).
    if (!bFactorsGiven) {
        const Wm4::Vector3f vScale = GetFrame().GetScale();
        for (int i = 0; i < 3; ++i) {
            vFactors[i] = vFactors[i] / vScale[i];
        }
    }
    OnScale(vFactors, bFlag);
    Notify(TransformChange::Scaled);
}

void TransformTarget::EndScale()
{
    OnEndScale();
}

void TransformTarget::AddListener(TransformTargetListener* pListener)
{
    // Keeping entries unique means one RemoveListener undoes any number of adds, and a change is
    // reported once per listener.
    if (pListener != nullptr && !HasListener(pListener)) {
        m_vListeners.push_back(pListener);
    }
}

void TransformTarget::RemoveListener(TransformTargetListener* pListener)
{
    m_vListeners.erase(std::remove(m_vListeners.begin(), m_vListeners.end(), pListener), m_vListeners.end());
}

bool TransformTarget::HasListener(const TransformTargetListener* pListener) const
{
    return std::find(m_vListeners.begin(), m_vListeners.end(), pListener) != m_vListeners.end();
}

void TransformTarget::Notify(int nKind)
{
    TransformChange change;
    change.nKind = nKind;
    // A listener may leave during the call; the others still hear of it.
    const std::vector<TransformTargetListener*> vListeners = m_vListeners;
    for (TransformTargetListener* pListener : vListeners) {
        // Checked against the live list, not the copy: a listener removed earlier in this round
        // may already be destroyed, so its pointer must not be called. One added during the round
        // is not in the copy and first hears of the next change.
        if (HasListener(pListener)) {
            pListener->OnTransformChanged(this, change);
        }
    }
}

}  // namespace xgm
