/*
 * Glues regions into aggregates that fit the bed, then decides where connectors go between the
 * resulting pieces. create_aggregates must run first, because the join stages sort pieces by how
 * many regions they own. find_composites then joins single-region neighbours to each other, and
 * find_aggregate_joins handles the contacts of larger aggregates, relying on the composite numbers
 * and `joined` flags left by the stage before. Both join stages pass each proposed connector
 * through reserve_join_box, which refuses one that would collide with an earlier reservation on
 * either side. Regions refer to aggregates weakly, so the aggregate list must stay alive
 * throughout.
 */
#include "quill/split/SplitAggregates.h"

#include "quill/split/JoinPlacement.h"

#include "quill/TriMesh.h"
#include "quill/Debug.h"

#include <algorithm>
#include <deque>
#include <iostream>
#include <limits>
#include <map>

namespace quill {
namespace split {

namespace {

std::shared_ptr<Aggregate> owner(const Region& region, const char* function)
{
    std::shared_ptr<Aggregate> aggregate = region.aggregate.lock();
    // An expired link means the list that owns the aggregates was dropped too early; `function`
    // names the caller in the report.
    QUILL_ASSERT(function, aggregate);
    return aggregate;
}

std::vector<JoinPoint> join_points(const std::vector<Ref<TriMesh>>& region_meshes, const Interface& face,
                                   const JoineryContext& context)
{
    return find_join_point(*region_meshes[face.region_a], *region_meshes[face.region_b],
                           face.sides.at(face.region_a).faces, face.sides.at(face.region_b).faces, face.plane.normal,
                           context);
}

// The components are compared with exact zero in the order x, y, z, so a slanted axis such as
// (0.6, 0.8, 0) falls in list 0.
int axis_list(const JoinPoint& point)
{
    const Vector3 axis = point.frame.r * Vector3(0, 0, 1);
    if (axis.x() != 0)
        return 0;
    if (axis.y() != 0)
        return 1;
    return 2;
}

// Places the connectors between `aggregate` and one neighbour, using just the axis list chosen by
// pick_axis_group, so that they all belong to one axis class. With `composite` set, the far joins
// are stored on the region itself, otherwise on the aggregate that owns it.
void place_group(const AxisGroups& group, bool composite, const JoineryContext& context, Aggregate& aggregate,
                 std::vector<Region>& regions, const std::vector<Interface>& interfaces)
{
    for (const JoinCandidate& candidate : group[pick_axis_group(group)]) {
        const Interface& face = interfaces[candidate.interface];
        const bool a_in = aggregate.regions.count(face.region_a) > 0;
        Region& far = regions[a_in ? face.region_b : face.region_a];
        if (!reserve_join_box(candidate.point, context, aggregate.join_boxes, far.join_boxes))
            continue;
        // Declared outside the branch because far_joins may point into this aggregate, which has
        // to live until the joins are stored.
        std::shared_ptr<Aggregate> far_aggregate;
        std::vector<JoinPoint>* far_joins = &far.joins;
        if (!composite) {
            far_aggregate = owner(far, "quill::split::find_aggregate_joins");
            far_joins = &far_aggregate->joins;
        }
        // A candidate is stated from the side of region_a, so region_a's owner takes it unchanged
        // and the other side takes the flipped copy.
        if (a_in) {
            aggregate.joins.push_back(candidate.point);
            far_joins->push_back(candidate.point.flipped());
        } else {
            far_joins->push_back(candidate.point);
            aggregate.joins.push_back(candidate.point.flipped());
        }
    }
}

}  // namespace

// Greedy merging: the front aggregate is absorbed by the first later one that touches it and fits
// with it, and the survivor keeps its place in the queue. With a bed of 200 and a margin of 10,
// the joint box must stay below 190 on each axis.
AggregateList create_aggregates(const Vector3& bed_size, double margin, AggregateList aggregates,
                                std::vector<Region>& regions, std::vector<Interface>& interfaces)
{
    const Vector3 limit = bed_size - Vector3(margin);
    std::deque<std::shared_ptr<Aggregate>> queue(aggregates.begin(), aggregates.end());
    aggregates.clear();
    AggregateList result;
    while (!queue.empty()) {
        const std::shared_ptr<Aggregate> a = queue.front();
        queue.pop_front();
        bool taken = false;
        for (const std::shared_ptr<Aggregate>& b : queue) {
            if (a->adjacent(*b, regions, interfaces) == std::make_pair(-1, -1))
                continue;
            if (!a->fits(*b, limit, regions))
                continue;
            a->absorb(b, regions, interfaces);
            taken = true;
            break;
        }
        // A finished aggregate needs no second look. Those still queued can only grow, so a pair
        // that was too large together stays too large.
        if (!taken)
            result.push_back(a);
    }
    return result;
}

std::vector<Composite> find_composites(const std::vector<Ref<TriMesh>>& region_meshes, const JoineryContext& context,
                                       const AggregateList& aggregates, std::vector<Region>& regions,
                                       std::vector<Interface>& interfaces)
{
    std::vector<Composite> composites;
    for (const std::shared_ptr<Aggregate>& aggregate : aggregates) {
        if (aggregate->regions.size() != 1)
            continue;
        const int r = *aggregate->regions.begin();
        std::vector<int> handled;
        for (const int i : regions[r].interfaces) {
            Interface& face = interfaces[i];
            if (face.joined)
                continue;
            const int n = face.opposite_region(r);
            // A contact with a larger aggregate is left unjoined here, for find_aggregate_joins to
            // pick up.
            if (owner(regions[n], "quill::split::find_composites")->regions.size() > 1)
                continue;

            // These are references into the region records, so assigning to them regroups the
            // regions. If r is in composite 0 and n is in none, n simply joins set 0. The grouping
            // happens even when no connector is found below.
            int& cr = regions[r].composite;
            int& cn = regions[n].composite;
            if (cr == -1 && cn == -1) {
                composites.push_back({r, n});
                cr = cn = static_cast<int>(composites.size()) - 1;
            } else if (cr == -1) {
                cr = cn;
                composites[cn].insert(r);
            } else if (cn == -1) {
                cn = cr;
                composites[cr].insert(n);
            } else if (cn != cr) {
                const int target = cr;
                // `cn` itself changes when the loop reaches region n, so the set to walk is chosen
                // and copied before the first step.
                for (const int q : Composite(composites[cn])) {
                    regions[q].composite = target;
                    composites[target].insert(q);
                }
            }

            const std::vector<JoinPoint> points = join_points(region_meshes, face, context);
            if (points.empty()) {
                std::cout << "no component-component joinery points found: interface- " << i << " components- "
                          << face.region_a << "," << face.region_b << std::endl;
            }
            for (const JoinPoint& p : points) {
                if (reserve_join_box(p, context, regions[r].join_boxes, regions[n].join_boxes)) {
                    regions[face.region_a].joins.push_back(p);
                    regions[face.region_b].joins.push_back(p.flipped());
                }
            }
            // Region r's own set is being walked, and erasing the current entry would invalidate
            // the iterator. Its entries are therefore collected and erased after the loop, while
            // those of n can go at once.
            handled.push_back(i);
            regions[n].interfaces.erase(i);
            face.joined = true;
        }
        for (const int i : handled)
            regions[r].interfaces.erase(i);
    }
    return composites;
}

void find_aggregate_joins(const std::vector<Ref<TriMesh>>& region_meshes, const JoineryContext& context,
                          AggregateList aggregates, std::vector<Interface>& interfaces, std::vector<Region>& regions)
{
    for (const std::shared_ptr<Aggregate>& aggregate : aggregates) {
        if (aggregate->regions.size() < 2)
            continue;
        // Candidates are pooled per neighbour before any is placed, since the choice of axis needs
        // all contacts with that neighbour. A region in a composite is pooled under the
        // composite's number, any other under its aggregate's index.
        std::map<int, AxisGroups> composite_groups;
        std::map<int, AxisGroups> aggregate_groups;
        for (const int r : aggregate->regions) {
            for (const int i : regions[r].interfaces) {
                Interface& face = interfaces[i];
                if (face.joined || face.internal)
                    continue;
                const std::vector<JoinPoint> points = join_points(region_meshes, face, context);
                if (points.empty()) {
                    std::cout << "no aggregate joins found: interface- " << i << " components- " << face.region_a << ","
                              << face.region_b << std::endl;
                }
                for (const JoinPoint& p : points) {
                    const Region& n = regions[face.opposite_region(r)];
                    AxisGroups& group = n.composite != -1
                                            ? composite_groups[n.composite]
                                            : aggregate_groups[owner(n, "quill::split::find_aggregate_joins")->index];
                    group[axis_list(p)].push_back({p, i});
                }
                // Set even when no point was found. Between two large aggregates, the one earlier
                // in the list handles the contact and the other then skips it.
                face.joined = true;
            }
        }
        // Joins with composites reserve their boxes first, so they win where they collide with
        // joins to other aggregates.
        for (const auto& entry : composite_groups) {
            place_group(entry.second, true, context, *aggregate, regions, interfaces);
        }
        for (const auto& entry : aggregate_groups) {
            place_group(entry.second, false, context, *aggregate, regions, interfaces);
        }
    }
}

// Tests the world box of the grown socket against both sides' reservations and records it on both
// when it is free. The same box stands for the connector on the male side too.
bool reserve_join_box(const JoinPoint& point, const JoineryContext& context, std::vector<Box3>& first,
                      std::vector<Box3>& second)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Starts inverted, so the first corner sets both bounds.
    Box3 world(Vector3(inf), Vector3(-inf));
    const Box3& local = context.female_box;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of `corner` choose max or min for x, y and z: corner 5 is binary 101,
        // giving max x, min y and max z.
        const Vector3 c(corner & 1 ? local.max.x() : local.min.x(), corner & 2 ? local.max.y() : local.min.y(),
                        corner & 4 ? local.max.z() : local.min.z());
        const Vector3 w = point.frame * c;
        for (int k = 0; k < 3; ++k) {
            world.min[k] = std::min(world.min[k], w[k]);
            world.max[k] = std::max(world.max[k], w[k]);
        }
    }
    const auto collides = [&](const Box3& e) {
        for (int k = 0; k < 3; ++k) {
            // Boxes that merely touch count as colliding: 0 to 1 and 1 to 2 on an axis overlap at
            // 1.
            if (!(world.max[k] >= e.min[k] && world.min[k] <= e.max[k]))
                return false;
        }
        return true;
    };
    // Both lists are tested before either is changed, so a refused connector leaves no trace.
    if (std::any_of(first.begin(), first.end(), collides) || std::any_of(second.begin(), second.end(), collides)) {
        return false;
    }
    first.push_back(world);
    second.push_back(world);
    return true;
}

// The longest list wins and total weight breaks ties. Sizes 3, 3 and 1 with weights 2.0, 2.5 and
// 9.0 give 1, since the third list is too short to compete. If the weights tie as well, the lowest
// index wins; three empty lists give 0.
int pick_axis_group(const AxisGroups& groups)
{
    size_t most = 0;
    for (const auto& list : groups)
        most = std::max(most, list.size());
    int best = -1;
    double best_weight = 0;
    for (int k = 0; k < 3; ++k) {
        if (groups[k].size() != most)
            continue;
        double weight = 0;
        for (const JoinCandidate& c : groups[k])
            weight += c.point.weight;
        if (best == -1 || weight > best_weight) {
            best = k;
            best_weight = weight;
        }
    }
    return best;
}

}  // namespace split
}  // namespace quill
