#pragma once
// An object with a frame that can be translated, rotated and scaled, and that
// tells its listeners after every change: the handles that tools let the user
// drag in the 3D view.
//
// Each begin, change and end operation calls the protected hook of the same
// role (empty here); Translate, Rotate and Scale then call OnTransformChanged
// on every listener, in the order they were added. Listeners are not owned
// and remove themselves before they go. UI thread only.

#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class TransformTarget;

/// What a change notification reports.
struct TransformChange
{
    enum Kind
    {
        Translated = 1,
        Rotated = 2,
        Scaled = 3
    };
    int nKind = Translated;
};

class TransformTargetListener
{
public:
    virtual ~TransformTargetListener() = default;
    virtual void OnTransformChanged(TransformTarget* pSource, const TransformChange& change) = 0;
};

class TransformTarget
{
public:
    TransformTarget();
    virtual ~TransformTarget();
    TransformTarget(const TransformTarget&) = delete;
    TransformTarget& operator=(const TransformTarget&) = delete;

    /// Called before the target is drawn; nothing here.
    virtual void Refresh();
    /// The identity frame here; the frame's scale is the target's current per-axis scale.
    virtual Frame3f GetFrame();

    void BeginTranslate();
    /// With bRelative p is a delta, otherwise the new position.
    void Translate(const Wm4::Vector3f& p, bool bRelative);
    void EndTranslate();
    void BeginRotate();
    void Rotate(const Wm4::Matrix3f& R, bool bFlag);
    void EndRotate();
    void BeginScale();
    /// With bFactorsGiven the numbers are scale factors; otherwise target sizes,
    /// turned into factors by dividing them by the frame's current scale.
    void Scale(float fx, float fy, float fz, bool bFactorsGiven, bool bFlag);
    void EndScale();

    /// A listener is added once; removing an absent one does nothing.
    void AddListener(TransformTargetListener* pListener);
    void RemoveListener(TransformTargetListener* pListener);
    bool HasListener(const TransformTargetListener* pListener) const;
    size_t GetListenerCount() const { return m_vListeners.size(); }

protected:
    virtual void OnBeginTranslate() {}
    virtual void OnTranslate(const Wm4::Vector3f& /*p*/, bool /*bRelative*/) {}
    virtual void OnEndTranslate() {}
    virtual void OnBeginRotate() {}
    virtual void OnRotate(const Wm4::Matrix3f& /*R*/, bool /*bFlag*/) {}
    virtual void OnEndRotate() {}
    virtual void OnBeginScale() {}
    /// Always factors.
    virtual void OnScale(const Wm4::Vector3f& /*vFactors*/, bool /*bFlag*/) {}
    virtual void OnEndScale() {}

private:
    void Notify(int nKind);

    std::vector<TransformTargetListener*> m_vListeners;
};

}  // namespace xgm
