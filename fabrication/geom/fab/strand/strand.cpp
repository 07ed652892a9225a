/*
 * Runs the per-element virtuals over a whole chain, looks up the step across a face and prints
 * element lists. joint_types() and parities() dispatch to the derived class, so the same elements
 * can give different codes under another kind.
 */
#include "fab/strand/strand.h"

#include <ostream>

#include "fab/crystal/crystal.h"

namespace quillfab {

strand_t::~strand_t() = default;

std::vector<int> strand_t::joint_types() const
{
    std::vector<int> types;
    types.reserve(elements.size());
    for (int i = 0; i < int(elements.size()); ++i)
        types.push_back(joint_type(i));
    return types;
}

std::vector<int> strand_t::parities() const
{
    std::vector<int> result;
    result.reserve(elements.size());
    for (int i = 0; i < int(elements.size()); ++i)
        result.push_back(parity(i));
    return result;
}

quill::Vector<int, 3> face_offset(int face)
{
    // The range check keeps a bad face code from indexing outside the table.
    return face >= 0 && face < 6 ? face_neighbors()[face] : quill::Vector<int, 3>();
}

std::ostream& operator<<(std::ostream& out, const std::vector<element_t>& elements)
{
    out << '[';
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i)
            out << ", ";
        out << elements[i];
    }
    return out << ']';
}

}  // namespace quillfab
