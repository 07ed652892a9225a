/*
 * Creates drag constraints, files them for lookup and deletes them. The Add methods construct a
 * constraint and pass it to Insert, which puts it both in the list of all constraints and in the
 * list of its kind; the two must stay in step, since picking and drawing walk the first while
 * searches by axis and saving walk the second. The lists sort by reading serial numbers out of
 * their members, so a constraint must be alive whenever it is looked up or erased. SaveState turns
 * the current constraints into descriptors, and RestoreState builds new ones from them at a
 * target's origin.
 */
#include "libgui/widgets/ConstraintSet.h"

#include <cfloat>
#include <cmath>

#include "libgui/widgets/AxisRotationConstraint.h"
#include "libgui/widgets/AxisScaleConstraint.h"
#include "libgui/widgets/PlaneTranslateConstraint.h"
#include "libgui/widgets/UniformScaleConstraint.h"
#include "libgui/widgets/VectorConstraint.h"
#include "libgui/widgets/ViewTranslateConstraint.h"
#include "platform/DebugOutput.h"

namespace xgm {

using Wm4::Vector3f;
using Wm4::Vector4f;

namespace {

// A pick only counts with a miss distance below this.
constexpr float kMaxMissDistance = 0.03f;

// Parallel or opposite to d, with the origin within 0.01 of p.
bool IsAt(const Constraint& c, const Vector3f& p, const Vector3f& d)
{
    // d must have unit length, or the dot product does not measure the angle alone. The first
    // tolerance allows about 0.8 degrees; the second compares a squared length, hence 0.01
    // squared.
    return std::fabs(1.0f - std::fabs(c.GetAxis().Dot(d))) < 1e-4f &&
           (c.GetFrame().GetOrigin() - p).SquaredLength() < 1e-4f;
}

}  // namespace

// Serials are unique and rise with creation, so walks run oldest first and do not depend on memory
// addresses. Both pointers are dereferenced, so neither may be null or deleted.
bool ConstraintSet::MadeFirst::operator()(const Constraint* a, const Constraint* b) const
{
    return a->GetSerial() < b->GetSerial();
}

ConstraintSet::ConstraintSet() = default;

ConstraintSet::~ConstraintSet()
{
    // Pinned constraints go as well. Their destructors unregister from their targets, so the
    // targets must still exist at this point.
    ClearConstraints(true, true);
}

// Insert and ClearConstraints dereference the result unchecked, so a kind that is to be stored
// needs a case here. Its list must also join the loops that clear, remove and save.
ConstraintSet::ConstraintList* ConstraintSet::KindList(int nKind)
{
    switch (nKind) {
    case Constraint::KindVector:
        return &m_Vectors;
    case Constraint::KindPlaneTranslate:
        return &m_PlaneTranslates;
    case Constraint::KindViewTranslate:
        return &m_ViewTranslates;
    case Constraint::KindAxisRotation:
        return &m_AxisRotations;
    case Constraint::KindUniformScale:
        return &m_UniformScales;
    case Constraint::KindAxisScale:
        return &m_AxisScales;
    default:
        return nullptr;
    }
}

const ConstraintSet::ConstraintList* ConstraintSet::GetKindList(int nKind) const
{
    // The cast only reuses the switch: KindList changes nothing, and the list goes out as const.
    return const_cast<ConstraintSet*>(this)->KindList(nKind);
}

// Needs a fully constructed constraint, because GetType is virtual and picks the list. The colour
// comes from the parameter; d.colour is not read here.
void ConstraintSet::Insert(Constraint* c, const ConstraintDescriptor& d, const Vector4f& colour)
{
    c->SetColor(colour);
    c->SetFrameMode(d.frameMode);
    m_All.insert(c);
    KindList(c->GetType())->insert(c);
}

VectorConstraint* ConstraintSet::AddVectorConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                     const Vector4f& colour)
{
    auto* c = new VectorConstraint(pTarget, d.point, d.direction);
    Insert(c, d, colour);
    return c;
}

PlaneTranslateConstraint* ConstraintSet::AddPlaneTranslateConstraint(ConstraintTarget* pTarget,
                                                                     const ConstraintDescriptor& d,
                                                                     const Vector4f& colour)
{
    auto* c = d.useFrame ? new PlaneTranslateConstraint(pTarget, d.frame)
                         : new PlaneTranslateConstraint(pTarget, d.point, d.direction);
    Insert(c, d, colour);
    return c;
}

ViewTranslateConstraint* ConstraintSet::AddViewTranslateConstraint(ConstraintTarget* pTarget,
                                                                   const ConstraintDescriptor& d,
                                                                   const Vector4f& colour)
{
    auto* c = new ViewTranslateConstraint(pTarget, d.point);
    Insert(c, d, colour);
    // Must follow Insert, which has just set the mode from the descriptor. Mode 4 is neither 1 nor
    // 3, so the handle moves with the target but its axes do not turn with it.
    c->SetFrameMode(4);
    return c;
}

AxisRotationConstraint* ConstraintSet::AddAxisRotationConstraint(ConstraintTarget* pTarget,
                                                                 const ConstraintDescriptor& d, float fRadius,
                                                                 const Vector4f& colour)
{
    auto* c = new AxisRotationConstraint(pTarget, 0.4f, d.point, d.direction);
    // The radius comes from the argument, not from d.ringRadius; RestoreState passes the saved one
    // in explicitly.
    c->SetRadius(fRadius);
    Insert(c, d, colour);
    return c;
}

UniformScaleConstraint* ConstraintSet::AddUniformScaleConstraint(ConstraintTarget* pTarget,
                                                                 const ConstraintDescriptor& d,
                                                                 const Vector4f& colour)
{
    auto* c = new UniformScaleConstraint(pTarget, d.point);
    Insert(c, d, colour);
    return c;
}

AxisScaleConstraint* ConstraintSet::AddAxisScaleConstraint(ConstraintTarget* pTarget, const ConstraintDescriptor& d,
                                                           const Vector4f& colour)
{
    auto* c = new AxisScaleConstraint(pTarget, d.point, d.direction);
    Insert(c, d, colour);
    return c;
}

// Empties the set except for pinned constraints when bIncludePinned is false. With a pinned A and
// an unpinned B, (false, true) keeps A and deletes B. When bDeleteThem is false the removed
// constraints stay alive, and the caller has to hold pointers to them and take over their
// deletion.
void ConstraintSet::ClearConstraints(bool bIncludePinned, bool bDeleteThem)
{
    // Decide first and delete only once the lists are empty: the lists order
    // their members by reading them.
    std::vector<Constraint*> vKept, vDeleted;
    // Walks the kind lists, where each constraint is filed once, so no pointer is collected for
    // deletion twice. Contains consults m_All, so this has to finish before the lists are cleared.
    for (ConstraintList* pList : {&m_Vectors, &m_PlaneTranslates, &m_ViewTranslates, &m_AxisRotations,
                                  &m_UniformScales, &m_AxisScales}) {
        for (Constraint* c : *pList) {
            if (!bIncludePinned && Contains(c) && c->IsPinned()) {
                vKept.push_back(c);
            } else if (bDeleteThem) {
                vDeleted.push_back(c);
            }
        }
    }
    for (ConstraintList* pList : {&m_All, &m_Vectors, &m_PlaneTranslates, &m_ViewTranslates, &m_AxisRotations,
                                  &m_UniformScales, &m_AxisScales}) {
        pList->clear();
    }
    for (Constraint* c : vDeleted) {
        delete c;
    }
    // Reinsertion sorts by serial again, so the kept constraints retain their creation order.
    for (Constraint* c : vKept) {
        m_All.insert(c);
        KindList(c->GetType())->insert(c);
    }
}

// Takes the constraint out without deleting it, so ownership passes to the caller. Erasing
// compares serials: c must be alive and not null, and one that is not in the lists changes
// nothing.
void ConstraintSet::RemoveConstraint(Constraint* c)
{
    for (ConstraintList* pList : {&m_All, &m_Vectors, &m_PlaneTranslates, &m_ViewTranslates, &m_AxisRotations,
                                  &m_UniformScales, &m_AxisScales}) {
        pList->erase(c);
    }
}

void ConstraintSet::TogglePin(Constraint* c)
{
    // Null and constraints outside this set end here, before c is dereferenced.
    if (!Contains(c)) {
        DebugOutput("Toggle failed!\n");
        return;
    }
    DebugOutput("Toggled Pin!\n");
    // An unpinned constraint stays in the set, which still owns it: taken out,
    // nobody would delete it and it would outlive its target's wrapper.
    c->SetPinned(!c->IsPinned());
}

bool ConstraintSet::IsPinned(Constraint* c) const
{
    return Contains(c) && c->IsPinned();
}

// The null test comes first because the lookup reads the serial through the pointer. For the same
// reason a deleted constraint cannot be asked about.
bool ConstraintSet::Contains(const Constraint* c) const
{
    return c != nullptr && m_All.count(const_cast<Constraint*>(c)) != 0;
}

// Returns the hit constraint nearest along the ray: of hits at ray distances 5 and 3, the one at 3
// wins. The outputs may have been written even when the result is null, so callers must go by the
// returned pointer.
Constraint* ConstraintSet::FindHitConstraint(const Wm4::Ray3f& ray, Vector3f& vHitPoint, unsigned& nPickId)
{
    nPickId = 0;
    Constraint* pBest = nullptr;
    float fBestRayDistance = FLT_MAX;
    float fBestMissDistance = FLT_MAX;
    for (Constraint* c : m_All) {
        Vector3f vPoint;
        float fMiss = FLT_MAX, fRayDistance = FLT_MAX;
        unsigned nId = 0;
        // Strictly less, so at equal distances the constraint made first stays the choice.
        if (c->HitTest(ray, vPoint, fMiss, fRayDistance, nId) && fRayDistance < fBestRayDistance) {
            pBest = c;
            fBestRayDistance = fRayDistance;
            fBestMissDistance = fMiss;
            nPickId = nId;
            vHitPoint = vPoint;
        }
    }
    return pBest != nullptr && fBestMissDistance < kMaxMissDistance ? pBest : nullptr;
}

// Returns the oldest match, or null. The static_cast relies on Insert having filed by GetType, so
// T must be the class that belongs to the list passed in.
template <class T>
T* ConstraintSet::FindOnAxis(const ConstraintList& list, const Vector3f& p, const Vector3f& d, bool bPinnedOnly) const
{
    for (Constraint* c : list) {
        if ((!bPinnedOnly || c->IsPinned()) && IsAt(*c, p, d)) {
            return static_cast<T*>(c);
        }
    }
    return nullptr;
}

VectorConstraint* ConstraintSet::FindVectorConstraint(const Vector3f& p, const Vector3f& d, bool bPinnedOnly) const
{
    return FindOnAxis<VectorConstraint>(m_Vectors, p, d, bPinnedOnly);
}

PlaneTranslateConstraint* ConstraintSet::FindPlaneTranslateConstraint(const Vector3f& p, const Vector3f& d,
                                                                      bool bPinnedOnly) const
{
    return FindOnAxis<PlaneTranslateConstraint>(m_PlaneTranslates, p, d, bPinnedOnly);
}

AxisRotationConstraint* ConstraintSet::FindAxisRotationConstraint(const Vector3f& p, const Vector3f& d,
                                                                  bool bPinnedOnly) const
{
    return FindOnAxis<AxisRotationConstraint>(m_AxisRotations, p, d, bPinnedOnly);
}

// Only the position is compared, within 0.01 units; this search takes no direction.
ViewTranslateConstraint* ConstraintSet::FindViewTranslateConstraint(const Vector3f& p, bool bPinnedOnly) const
{
    for (Constraint* c : m_ViewTranslates) {
        if ((!bPinnedOnly || c->IsPinned()) && (c->GetFrame().GetOrigin() - p).SquaredLength() < 1e-4f) {
            return static_cast<ViewTranslateConstraint*>(c);
        }
    }
    return nullptr;
}

// Replaces the contents of vFound with matches grouped by kind, oldest first within each. View
// translations and both scale kinds are not searched. The flag works the other way round from
// bPinnedOnly above: set, it leaves pinned constraints out.
void ConstraintSet::FindConstraintsAt(const Vector3f& p, const Vector3f& d, bool bSkipPinned,
                                      std::vector<Constraint*>& vFound) const
{
    vFound.clear();
    for (const ConstraintList* pList : {&m_Vectors, &m_PlaneTranslates, &m_AxisRotations}) {
        for (Constraint* c : *pList) {
            if ((!bSkipPinned || !c->IsPinned()) && IsAt(*c, p, d)) {
                vFound.push_back(c);
            }
        }
    }
}

void ConstraintSet::FindConstraintsOnTarget(const ConstraintTarget& target, std::vector<Constraint*>& vFound) const
{
    vFound.clear();
    for (Constraint* c : m_All) {
        // Asks the targets rather than comparing pointers, so separate target objects can count as
        // the same one.
        if (c->GetTarget()->IsSameTarget(target)) {
            vFound.push_back(c);
        }
    }
}

// With several matches the oldest is returned.
UniformScaleConstraint* ConstraintSet::FindUniformScaleOnTarget(const ConstraintTarget& target) const
{
    for (Constraint* c : m_UniformScales) {
        if (c->GetTarget()->IsSameTarget(target)) {
            return static_cast<UniformScaleConstraint*>(c);
        }
    }
    return nullptr;
}

void ConstraintSet::Render(const WidgetViewState& view)
{
    // Keeps a copy of the view state that outlasts this call.
    m_ViewState = view;
    for (Constraint* c : m_All) {
        c->Render(view);
    }
}

// Appends one snapshot and leaves the live constraints alone. Poses are stored in world space as
// origin and Z axis; useFrame stays false, so plane translations are rebuilt from point and
// normal. The pinned flag is not part of a descriptor.
void ConstraintSet::SaveState()
{
    std::vector<ConstraintDescriptor> vList;
    for (const ConstraintList* pList : {&m_Vectors, &m_PlaneTranslates, &m_ViewTranslates, &m_AxisRotations,
                                        &m_UniformScales, &m_AxisScales}) {
        for (Constraint* c : *pList) {
            ConstraintDescriptor d(c->GetFrameMode(), c->GetFrame().GetOrigin(), c->GetFrame().GetZAxis());
            d.kind = c->GetType();
            d.colour = c->GetColor();
            if (d.kind == Constraint::KindAxisRotation) {
                // The cast is valid because GetType has just identified the class.
                d.ringRadius = static_cast<AxisRotationConstraint*>(c)->GetRadius();
            }
            vList.push_back(d);
        }
    }
    // An empty set adds no snapshot, so the indices of RestoreState count only saves that held
    // something.
    if (!vList.empty()) {
        m_vSavedStates.push_back(vList);
    }
}

// Index 0 is the newest snapshot: with three saved, 0 reads element 2 and 2 reads element 0. The
// new constraints join those already present, and the snapshot stays available for another
// restore.
bool ConstraintSet::RestoreState(size_t nIndex, ConstraintTarget* pTarget)
{
    const size_t n = m_vSavedStates.size();
    // This check also keeps the unsigned n - 1 - nIndex from wrapping, including when nothing has
    // been saved.
    if (nIndex >= n) {
        return false;
    }
    const std::vector<ConstraintDescriptor> vList = m_vSavedStates[n - 1 - nIndex];
    const Vector3f p = pTarget->GetFrame().GetOrigin();
    // Each descriptor is copied because its position is replaced by the target's origin, while its
    // direction stays as saved in world space. New serials follow the saved order, kind by kind,
    // so a rotation made before a vector constraint comes after it once restored.
    for (ConstraintDescriptor d : vList) {
        d.point = p;
        d.frame.SetOrigin(p);
        switch (d.kind) {
        case Constraint::KindVector:
            AddVectorConstraint(pTarget, d, d.colour);
            break;
        case Constraint::KindAxisRotation:
            AddAxisRotationConstraint(pTarget, d, d.ringRadius, d.colour);
            break;
        case Constraint::KindAxisScale:
            AddAxisScaleConstraint(pTarget, d, d.colour);
            break;
        case Constraint::KindPlaneTranslate:
            AddPlaneTranslateConstraint(pTarget, d, d.colour);
            break;
        case Constraint::KindViewTranslate:
            AddViewTranslateConstraint(pTarget, d, d.colour);
            break;
        case Constraint::KindUniformScale:
            AddUniformScaleConstraint(pTarget, d, d.colour);
            break;
        // An unknown kind adds nothing, and the call still returns true.
        default:
            break;
        }
    }
    return true;
}

}  // namespace xgm
