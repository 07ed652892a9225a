#pragma once
// quillfab::slicer::joint_registry_t: which parts the joinery has tied
// together. Notches, biscuits and dowels merge the parts they join; the
// connectivity check then tells whether the whole model holds together as one
// assembly. Parts are known by identity and numbered in the order they are
// first seen, so the outcome never depends on pointer values.

#include <vector>

#include <boost/unordered_map.hpp>

#include "fab/mesh/union_find.h"
#include "fab/cutting/part.h"

namespace quillfab {

class slice_t;
class error_t;

namespace slicer {

class joint_registry_t
{
public:
    /// Ties the two parts together.
    void merge(const part_t* a, const part_t* b);
    /// The number of the representative part of p's group.
    int root(const part_t* p);
    /// Whether p represents its group (true for a part never merged).
    bool is_root(const part_t* p);

private:
    int id(const part_t* p);

    boost::unordered_map<const part_t*, int> m_ids;
    union_find_t m_sets;
};

/// Ties the pieces of each split part together (names that agree up to their
/// first ':'), then collects the groups in slice and part order. With more
/// than one group, writes "warning: " and a multiple_components_error_t's text
/// to standard output and appends that error to errors.
void check_slice_connectivity(const std::vector<boost::shared_ptr<slice_t>>& slices, joint_registry_t& joints,
                              std::vector<boost::shared_ptr<error_t>>& errors);

}  // namespace slicer
}  // namespace quillfab
