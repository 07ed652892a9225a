#pragma once
// What a drag constraint moves: a wrapper around one transform target (a
// handle) that forwards the begin, change and end operations to it and passes
// the target's change notifications on to the constraints placed on it.
//
// Construction adds the wrapper to the target's listeners, destruction removes
// it; the target must outlive the wrapper, and the constraints placed on the
// wrapper must go before it. UI thread only.

#include <vector>

#include "libgui/widgets/TransformTarget.h"

namespace xgm {

class ConstraintTarget : public TransformTargetListener
{
public:
    /// What a constraint implements to follow its target.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnTargetChanged(ConstraintTarget* pTarget) = 0;
    };

    explicit ConstraintTarget(TransformTarget* pTarget);
    ~ConstraintTarget() override;
    ConstraintTarget(const ConstraintTarget&) = delete;
    ConstraintTarget& operator=(const ConstraintTarget&) = delete;

    /// When pSource is this wrapper's target: OnTargetChanged on every listener,
    /// in the order they were added.
    void OnTransformChanged(TransformTarget* pSource, const TransformChange& change) override;

    virtual void BeginTranslate();
    virtual void Translate(const Wm4::Vector3f& p, bool bRelative);
    virtual void EndTranslate();
    virtual void BeginRotate();
    /// Forwarded with the target's flag set.
    virtual void Rotate(const Wm4::Matrix3f& R);
    virtual void EndRotate();
    virtual void BeginScale();
    virtual void Scale(float fx, float fy, float fz, bool bFactorsGiven, bool bFlag);
    virtual void EndScale();
    virtual Frame3f GetFrame();
    /// other wraps the same target.
    virtual bool IsSameTarget(const ConstraintTarget& other) const;

    TransformTarget* GetTarget() const { return m_pTarget; }

    void AddListener(Listener* pListener);
    void RemoveListener(Listener* pListener);
    bool HasListener(const Listener* pListener) const;

private:
    TransformTarget* m_pTarget;
    std::vector<Listener*> m_vListeners;
};

}  // namespace xgm
