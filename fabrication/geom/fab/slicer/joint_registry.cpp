/*
 * Keeps groups of joined parts in a union-find over small integers and reports when the parts of
 * all slices form more than one group. Each registry call first turns the part pointer into its
 * number through id, which registers unknown parts on the way. check_slice_connectivity adds the
 * ties between pieces of split parts to those already in the registry, so it has to run after the
 * other joints are merged.
 */
#include "fab/slicer/joint_registry.h"

#include <string>

#include <boost/make_shared.hpp>

#include "fab/common/console.h"
#include "fab/slicer/slice.h"
#include "fab/slicer/slicer_errors.h"

namespace quillfab {
namespace slicer {

// Even a mere query registers the part, which is why root and is_root are not const. Parts must
// outlive the registry's use: a new part at a freed address would inherit the old number.
int joint_registry_t::id(const part_t* p)
{
    const auto found = m_ids.find(p);
    if (found != m_ids.end()) return found->second;
    const int next = static_cast<int>(m_ids.size());
    m_ids.emplace(p, next);
    return next;
}

void joint_registry_t::merge(const part_t* a, const part_t* b)
{
    m_sets.merge(id(a), id(b));
}

int joint_registry_t::root(const part_t* p)
{
    return m_sets.find(id(p));
}

bool joint_registry_t::is_root(const part_t* p)
{
    return m_sets.is_root(id(p));
}

void check_slice_connectivity(const std::vector<boost::shared_ptr<slice_t>>& slices, joint_registry_t& joints,
                              std::vector<boost::shared_ptr<error_t>>& errors)
{
    // Pieces cut from one part hang together through their connectors. The
    // pieces of a part share the name up to the ':' before their number, so
    // one pass per slice with the first piece of each name finds them all.
    for (const boost::shared_ptr<slice_t>& slice : slices) {
        boost::unordered_map<std::string, const part_t*> first_piece;
        for (const boost::shared_ptr<part_t>& part : slice->parts) {
            const size_t colon = part->name.find(':');
            if (colon == std::string::npos) continue;
            // "rib:1" and "rib:2" share the key "rib:". An existing entry is not replaced, so
            // later pieces are all tied to the first one.
            const auto inserted = first_piece.emplace(part->name.substr(0, colon + 1), part.get());
            if (!inserted.second) joints.merge(inserted.first->second, part.get());
        }
    }

    std::vector<part_list_t> components;
    boost::unordered_map<int, size_t> component_of_root;
    // Groups are numbered by their representatives before any part is filed, because a part may
    // come ahead of its representative.
    for (const boost::shared_ptr<slice_t>& slice : slices)
        for (const boost::shared_ptr<part_t>& part : slice->parts)
            if (joints.is_root(part.get())) {
                component_of_root.emplace(joints.root(part.get()), components.size());
                components.emplace_back();
            }
    if (components.size() < 2) return;
    // The lookup with at() throws if a representative is not itself in one of the slices, so parts
    // merged in the registry must be listed there.
    for (const boost::shared_ptr<slice_t>& slice : slices)
        for (const boost::shared_ptr<part_t>& part : slice->parts)
            components[component_of_root.at(joints.root(part.get()))].push_back(part);

    const boost::shared_ptr<multiple_components_error_t> error =
        boost::make_shared<multiple_components_error_t>(components);
    post("warning: %s\n", error->str().c_str());
    errors.push_back(error);
}

}  // namespace slicer
}  // namespace quillfab
