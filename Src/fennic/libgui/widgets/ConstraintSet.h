#pragma once
// The drag constraints of one handle widget set: made from descriptors, kept
// by kind, drawn, picked with a ray, pinned, and saved as descriptor lists
// that can be made again around another target.
//
// The set owns what it holds: clearing with deletion and destroying the set
// delete the constraints. A constraint is in the set (and in the list of its
// kind) or in neither. The set keeps its constraints in the order they were
// made, which decides ties when picking. UI thread only.

#include <set>
#include <vector>

#include "libgui/widgets/ConstraintDescriptor.h"
#include "libgui/widgets/WidgetViewState.h"
#include "wm4/Wm4Ray3.h"

namespace xgm {

class AxisRotationConstraint;
class AxisScaleConstraint;
class Constraint;
class ConstraintTarget;
class PlaneTranslateConstraint;
class UniformScaleConstraint;
class VectorConstraint;
class ViewTranslateConstraint;

class ConstraintSet
{
public:
    /// Constraints in the order they were made.
    struct MadeFirst
    {
        bool operator()(const Constraint* a, const Constraint* b) const;
    };
    typedef std::set<Constraint*, MadeFirst> ConstraintList;

    ConstraintSet();
    ~ConstraintSet();
    ConstraintSet(const ConstraintSet&) = delete;
    ConstraintSet& operator=(const ConstraintSet&) = delete;

    // ---- creation: each sets the colour and the descriptor's frame mode ----------

    VectorConstraint* AddVectorConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                          const Wm4::Vector4f& colour);
    /// From d.frame when d.useFrame, else from the point and normal direction.
    PlaneTranslateConstraint* AddPlaneTranslateConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                          const Wm4::Vector4f& colour);
    /// Frame mode always 4.
    ViewTranslateConstraint* AddViewTranslateConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                        const Wm4::Vector4f& colour);
    AxisRotationConstraint* AddAxisRotationConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                      float fRadius, const Wm4::Vector4f& colour);
    UniformScaleConstraint* AddUniformScaleConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                      const Wm4::Vector4f& colour);
    AxisScaleConstraint* AddAxisScaleConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                const Wm4::Vector4f& colour);

    // ---- removal and pinning -------------------------------------------------------

    /// Empties the set; without bIncludePinned the pinned constraints stay.
    /// With bDeleteThem the constraints taken out are deleted, otherwise they
    /// belong to the caller.
    void ClearConstraints(bool bIncludePinned, bool bDeleteThem);
    /// Takes c out without deleting it; it then belongs to the caller.
    void RemoveConstraint(Constraint* c);
    /// Flips c's pin ("Toggled Pin!\n" to the debug output). A constraint not in
    /// the set is left alone ("Toggle failed!\n"). An unpinned constraint stays
    /// in the set.
    void TogglePin(Constraint* c);
    bool IsPinned(Constraint* c) const;

    // ---- queries ------------------------------------------------------------------

    /// The constraint whose handle the ray meets nearest along the ray; ties go
    /// to the earlier one. Null without a hit or when the best miss distance
    /// is not below 0.03.
    Constraint* FindHitConstraint(const Wm4::Ray3f& ray, Wm4::Vector3f& vHitPoint, unsigned& nPickId);
    VectorConstraint* FindVectorConstraint(const Wm4::Vector3f& p, const Wm4::Vector3f& d, bool bPinnedOnly) const;
    PlaneTranslateConstraint* FindPlaneTranslateConstraint(const Wm4::Vector3f& p, const Wm4::Vector3f& d,
                                                           bool bPinnedOnly) const;
    AxisRotationConstraint* FindAxisRotationConstraint(const Wm4::Vector3f& p, const Wm4::Vector3f& d,
                                                       bool bPinnedOnly) const;
    ViewTranslateConstraint* FindViewTranslateConstraint(const Wm4::Vector3f& p, bool bPinnedOnly) const;
    void FindConstraintsAt(const Wm4::Vector3f& p, const Wm4::Vector3f& d, bool bSkipPinned,
                           std::vector<Constraint*>& vFound) const;
    void FindConstraintsOnTarget(const ConstraintTarget& target, std::vector<Constraint*>& vFound) const;
    UniformScaleConstraint* FindUniformScaleOnTarget(const ConstraintTarget& target) const;

    // ---- drawing and saved states -------------------------------------------------

    /// Keeps a copy of view and draws every constraint in set order.
    void Render(const WidgetViewState& view);
    /// Appends the descriptors of the current constraints (kind by kind) to the
    /// saved lists, unless there are none.
    void SaveState();
    /// Makes saved list number n - 1 - nIndex again (0 is the newest) at the
    /// target's origin. False when nIndex is not below the number n of lists.
    bool RestoreState(size_t nIndex, ConstraintTarget* pTarget);

    const ConstraintList& GetConstraints() const { return m_All; }
    bool Contains(const Constraint* c) const;
    /// The list of c's kind; null for an unknown kind.
    const ConstraintList* GetKindList(int nKind) const;
    size_t GetSavedStateCount() const { return m_vSavedStates.size(); }
    const WidgetViewState& GetViewState() const { return m_ViewState; }

protected:
    /// Takes c over: sets its colour and frame mode and adds it to the set and
    /// the list of its kind.
    void Insert(Constraint* c, const ConstraintDescriptor& d, const Wm4::Vector4f& colour);

private:
    ConstraintList* KindList(int nKind);
    template <class T>
    T* FindOnAxis(const ConstraintList& list, const Wm4::Vector3f& p, const Wm4::Vector3f& d, bool bPinnedOnly) const;

    WidgetViewState m_ViewState;
    ConstraintList m_All;
    ConstraintList m_Vectors;
    ConstraintList m_PlaneTranslates;
    ConstraintList m_ViewTranslates;
    ConstraintList m_AxisRotations;
    ConstraintList m_UniformScales;
    ConstraintList m_AxisScales;
    std::vector<std::vector<ConstraintDescriptor>> m_vSavedStates;
};

}  // namespace xgm
