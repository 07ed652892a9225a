/*
 * Sorts joins into X, T and L by which of the four plate slots are filled, slots i and i + 2
 * facing each other across the join. Outside a single corner exactly one of the three holds,
 * because is_t excludes X and is_l needs both facing pairs to be incomplete. Plates are told apart
 * by pointer, not by id or shape.
 */
#include "fab/plate/plate_join.h"

#include <ostream>
#include <stdexcept>

#include "quill/Debug.h"

namespace quillfab {

bool plate_join_t::in_one_corner() const { return c0 && c0 == c1; }

bool plate_join_t::is_x() const
{
    return !in_one_corner() && plates[0] && plates[1] && plates[2] && plates[3];
}

bool plate_join_t::is_t() const
{
    if (in_one_corner() || is_x()) return false;
    return (plates[0] && plates[2]) || (plates[1] && plates[3]);
}

bool plate_join_t::is_l() const
{
    return !in_one_corner() && !(plates[0] && plates[2]) && !(plates[1] && plates[3]);
}

bool plate_join_t::is_split() const
{
    for (int i = 0; i < 2; ++i)
        if (plates[i] && plates[i + 2] && plates[i] != plates[i + 2]) return true;
    return false;
}

std::vector<boost::shared_ptr<plate_t>> plate_join_t::unique_plates() const
{
    std::vector<boost::shared_ptr<plate_t>> unique;
    for (const auto& p : plates) {
        if (!p) continue;
        bool seen = false;
        for (const auto& q : unique) seen = seen || q == p;
        if (!seen) unique.push_back(p);
    }
    return unique;
}

boost::shared_ptr<plate_t> plate_join_t::other(const boost::shared_ptr<plate_t>& plate) const
{
    const auto unique = unique_plates();
    QUILL_ASSERT("quillfab::plate_join_t::other", unique.size() == 2);
    // A plate that is not in the join gets the first unique plate back, with no error.
    return unique[0] == plate ? unique[1] : unique[0];
}

boost::shared_ptr<plate_t> plate_join_t::t_base() const
{
    QUILL_ASSERT("quillfab::plate_join_t::t_base", is_t());
    // j ^ 2 is the facing slot. With 0, 1 and 2 filled, slot 0 has its partner in 2 while slot 1
    // finds 3 empty, so plates[1] is returned.
    for (int j = 0; j < 4; ++j)
        if (plates[j] && !plates[j ^ 2]) return plates[j];
    throw std::runtime_error("t_base: reached the unreachable");
}

std::ostream& operator<<(std::ostream& os, const boost::shared_ptr<plate_join_t>& join)
{
    os << "plate join: axis [" << join->axis[0] << "," << join->axis[1] << "," << join->axis[2] << "], box ["
       << join->box.min << "," << join->box.max << "]\nplates";
    for (const auto& p : join->plates) {
        if (p)
            os << " " << p->id;
        else
            os << " _";
    }
    os << std::endl;
    for (const auto& p : join->plates)
        if (p) os << p;
    os << std::endl;
    return os;
}

}  // namespace quillfab
