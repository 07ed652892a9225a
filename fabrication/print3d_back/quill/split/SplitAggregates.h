#pragma once
// The aggregate stages of splitting: regions are glued into aggregates that
// still fit the bed with room for a connector, then every interface between
// two aggregates is given connectors. Interfaces between two single-region
// aggregates are handled by the composite stage (neighbouring single-region
// aggregates form composites), all others by the aggregate join stage, which
// uses, towards each neighbour, only the connector axis with the most
// candidates. Every accepted connector is stored twice: as found on the side
// of the interface's region_a, and with `male` negated on the other side.

#include "quill/split/Split.h"

#include "quill/Ref.h"

#include <array>
#include <vector>

namespace quill {

class TriMesh;

namespace split {

/// The three candidate lists of one neighbour, by connector axis: 0 when the
/// axis has an x component, else 1 when it has a y component, else 2.
using AxisGroups = std::array<std::vector<JoinCandidate>, 3>;

/// Greedy growth: the aggregate at the front of the list is taken over by
/// the first later one that shares a non-internal interface with it and with
/// which it fits strictly inside bed_size - margin on every axis; when none
/// takes it, it is final. Returns the final aggregates in the order they
/// were finished.
AggregateList create_aggregates(const Vector3& bed_size, double margin, AggregateList aggregates,
                                std::vector<Region>& regions, std::vector<Interface>& interfaces);

/// Groups neighbouring single-region aggregates into composites and places
/// the connectors on the interfaces between them (into the regions' joins),
/// writing "no component-component joinery points found: interface- i
/// components- a,b" where none is found. Those interfaces become `joined`
/// and leave both regions' interface sets. Returns the composites; every
/// region in one has its index in `composite`.
std::vector<Composite> find_composites(const std::vector<Ref<TriMesh>>& region_meshes, const JoineryContext& context,
                                       const AggregateList& aggregates, std::vector<Region>& regions,
                                       std::vector<Interface>& interfaces);

/// Places the connectors on every remaining interface of each aggregate of
/// two regions or more, writing "no aggregate joins found: interface- i
/// components- a,b" where none is found. Towards each neighbouring composite
/// and then each neighbouring aggregate, only the axis list that
/// pick_axis_group chooses is placed. The interfaces become `joined`.
void find_aggregate_joins(const std::vector<Ref<TriMesh>>& region_meshes, const JoineryContext& context,
                          AggregateList aggregates, std::vector<Interface>& interfaces, std::vector<Region>& regions);

/// The world box of the female connector (grown by the wall) placed by the
/// join point; when it touches or overlaps no box of `first` or `second`, it
/// is appended to both and the result is true; otherwise nothing changes.
bool reserve_join_box(const JoinPoint& point, const JoineryContext& context, std::vector<Box3>& first,
                      std::vector<Box3>& second);

/// The index of the list with the most candidates; among equally long lists
/// the one of the largest summed weight, then the lowest index.
int pick_axis_group(const AxisGroups& groups);

}  // namespace split
}  // namespace quill
