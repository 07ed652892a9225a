// The session's selection, picking, and the bookkeeping after the assemblies
// change (the assembly names `current_assembly` allows, the cost and weight
// that seed the scaling targets).

#include "quill/session/Print3d.h"

#include "quill/Box.h"
#include "quill/Debug.h"
#include "quill/model/Assembly.h"
#include "quill/session/Print3dProps.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace quill {

namespace {

/// The squared distance from p to the box (0 inside).
double box_distance_squared(const Box<Vector<double, 3>>& box, const Vector<double, 3>& p)
{
    // Each axis adds the squared gap between p and its clamped value. For a box from 0 to 1 on
    // every axis, p = (3, 0.5, -2) gives 4 + 0 + 4 = 8.
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double c = std::min(std::max(p[k], box.min[k]), box.max[k]);
        sum += (p[k] - c) * (p[k] - c);
    }
    return sum;
}

/// The nearest surface among the candidates: nearest box first, a box
/// farther than the best hit so far ends the search, and the best distance
/// so far bounds each object's own search. A later candidate at the same
/// distance does not replace an earlier one.
Print3d::Pick closest_among(const std::vector<Ref<Print3dObject>>& objects, const Vector<double, 3>& p)
{
    std::vector<std::pair<double, Ref<Print3dObject>>> candidates;
    candidates.reserve(objects.size());
    for (const Ref<Print3dObject>& o : objects) {
        o->bounding_box->pull();
        candidates.emplace_back(box_distance_squared(o->bounding_box->get(), p), o);
    }
    // Only the distance is compared. std::sort leaves the order of equal keys open, so when p lies
    // inside several boxes (all at 0), which of them is searched first is not fixed.
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    double best = std::numeric_limits<double>::infinity();
    // This is what the caller gets when nothing is hit or the list is empty: a null object, an
    // invalid face and the origin. Test the object before using the point.
    Print3d::Pick result(Ptr<Print3dObject>(), OpenMesh::FaceHandle(-1), Vector<double, 3>(0, 0, 0));
    for (const auto& candidate : candidates) {
        // Box distances are squared, so the best one is squared for the test: with a best hit at
        // 2, a box at 4 or more ends the search. At the start infinity times infinity is still
        // infinity, which lets the first box through.
        if (!(candidate.first < best * best)) break;
        const Tuple<Vector<double, 3>, OpenMesh::FaceHandle> hit = candidate.second->closest_pick(p, best);
        if (!std::get<1>(hit).is_valid()) continue;
        const double d = (std::get<0>(hit) - p).length();
        if (d < best) {
            best = d;
            result = Print3d::Pick(candidate.second, std::get<1>(hit), std::get<0>(hit));
        }
    }
    return result;
}

}  // namespace

// Keeps the current assembly's name and drops the indices. The name is read at the moment of the
// call, so a caller that wants the selection on a new assembly must switch current_assembly first.
void Print3d::reset_selection()
{
    Selection s;
    if (const Ptr<Assembly> a = get_current_assembly()) s.first = a->name;
    selected->set(s);
}

// Works on the assembly the selection names, which need not be the current one, and throws when no
// assembly has that name.
Ref<Assembly> Print3d::select_whole_assembly()
{
    Selection s = selected();
    const Ptr<Assembly> a = get_assembly(s.first);
    if (!a) throw std::runtime_error("Print3d::select_whole_assembly: No assembly selected");
    std::cout << "selecting all of assembly " << a->name << std::endl;
    const int n = static_cast<int>(a->objects().size());
    for (int i = 0; i < n; ++i) s.second.insert(i);
    selected->set(s);
    return ref(*a);
}

// The strict reading of the selection: no indices give an empty list, not all objects, and a bad
// index is an assertion failure. A negative index is caught by the same test, since -1 becomes a
// huge size_t.
std::vector<Ref<Print3dObject>> Print3d::selected_objects() const
{
    const Selection s = selected();
    std::vector<Ref<Print3dObject>> result;
    const Ptr<Assembly> a = get_assembly(s.first);
    if (!a) return result;
    const std::vector<Ref<Print3dObject>> all = a->objects();
    for (const int i : s.second) {
        QUILL_ASSERT("quill::Print3d::selected_objects", size_t(i)<all.size());
        result.push_back(all[size_t(i)]);
    }
    return result;
}

std::vector<Ref<Print3dObject>> Print3d::selected_or_all_objects() const { return validated_selection().objects; }

// Indices alone are not enough: a selection whose name no longer matches an assembly in the list
// also counts as nothing selected.
bool Print3d::nothing_selected() const
{
    const Selection s = selected();
    if (s.second.empty()) return true;
    for (const Ref<Assembly>& a : assemblies()) {
        if (a->name == s.first) return false;
    }
    return true;
}

Print3d::Pick Print3d::closest_object(TV p) const
{
    const Selection s = selected();
    const Ptr<Assembly> a = get_assembly(s.first);
    return closest_among((*a).objects(), p);
}

Print3d::Pick Print3d::closest_object_in_selection(TV p) const
{
    const Selection s = selected();
    const Ptr<Assembly> a = get_assembly(s.first);
    const std::vector<Ref<Print3dObject>> all = (*a).objects();
    std::vector<Ref<Print3dObject>> chosen;
    // Runs over the objects and not over the indices, so an index past the end is passed over.
    for (size_t i = 0; i < all.size(); ++i) {
        if (s.second.count(static_cast<int>(i))) chosen.push_back(all[i]);
    }
    return closest_among(chosen, p);
}

// The lenient reading of the selection, which leaves the stored one untouched. With 3 objects, no
// indices become {0, 1, 2} and {1, 5} becomes {1}. {5} becomes empty rather than all, because
// emptiness is tested before the bad indices are dropped. If the name matches no assembly, name
// and indices are returned as stored, with no objects.
Print3d::SelectionSnapshot Print3d::validated_selection() const
{
    SelectionSnapshot snapshot;
    if (!get_current_assembly()) return snapshot;
    const Selection s = selected();
    snapshot.name = s.first;
    snapshot.indices = s.second;
    const Ptr<Assembly> a = get_assembly(s.first);
    if (!a) return snapshot;
    const std::vector<Ref<Print3dObject>> all = a->objects();
    const int n = static_cast<int>(all.size());
    if (snapshot.indices.empty()) {
        for (int i = 0; i < n; ++i) snapshot.indices.insert(i);
    } else {
        for (auto it = snapshot.indices.begin(); it != snapshot.indices.end();) {
            if (*it < 0 || *it >= n) {
                // Erasing invalidates the iterator, so the loop goes on from the one erase returns
                // and steps forward only when it keeps an index.
                it = snapshot.indices.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const int i : snapshot.indices) snapshot.objects.push_back(all[size_t(i)]);
    return snapshot;
}

// Stores the lenient reading, so that an empty selection turns into an explicit list of all
// objects and later strict reads by index succeed.
std::vector<Ref<Print3dObject>> Print3d::fix_selected_objects()
{
    SelectionSnapshot snapshot = validated_selection();
    selected->set(Selection(snapshot.name, snapshot.indices));
    return snapshot.objects;
}

void Print3d::update_allowed_assembly_names(const std::string& name)
{
    std::vector<std::string> names;
    for (const Ref<Assembly>& a : assemblies()) names.push_back(a->name);
    // The list must not stay empty, because front() below is the fallback when the wanted name is
    // empty or unknown.
    if (names.empty()) names.push_back("None");
    current_assembly->set_allowed(names);
    const bool allowed = !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
    const std::string chosen = allowed ? name : names.front();
    // Listeners hear of it once, whether the name changed or not.
    if (chosen == current_assembly()) {
        current_assembly->signal();
    } else {
        current_assembly->set(chosen);
    }
}

// A cost or weight of 0 means there is no current assembly or it is not ready to print; -1 means
// the computation threw. The two are tried separately, so a failing cost does not lose the weight.
void Print3d::update_assembly_statistics()
{
    double cost = 0;
    double weight = 0;
    if (const Ptr<Assembly> a = get_current_assembly()) {
        if (a->ready_to_print_errors().empty()) {
            try {
                cost = a->cost();
            } catch (const std::exception&) {
                cost = -1.0;
            }
            try {
                weight = a->weight();
            } catch (const std::exception&) {
                weight = -1.0;
            }
        }
    }
    props->target_cost->set(cost);
    props->target_weight->set(weight);
}

}  // namespace quill
