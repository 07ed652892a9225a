/*
 * Measures how far a corner extends along a given axis, using the plate that lies across that
 * axis, and prints corners for inspection.
 */
#include "fab/plate/plate_corner.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include "fab/plate/plate.h"
#include "fab/plate/plate_join.h"

namespace quillfab {

quill::Box<double> plate_corner_t::box(const quill::Vector<double, 3>& axis) const
{
    for (const auto& p : plates) {
        // Vacant slots are skipped; the cross product accepts a normal pointing either way along
        // the axis, and the test assumes both are unit length.
        if (!p || p->plane.n.cross(axis).squared_length() >= 1e-8) continue;
        const double a = axis.dot(p->plane.x0);
        const double b = axis.dot(p->plane.x0 + p->plane.n * p->height);
        // The ends are sorted because the normal may oppose the axis: x0 at 5, height 2 and n =
        // -axis give 3 to 5.
        return quill::Box<double>(std::min(a, b), std::max(a, b));
    }
    throw std::runtime_error("plate_corner_t::box: got nonorthogonal axis");
}

std::ostream& operator<<(std::ostream& os, const boost::shared_ptr<plate_corner_t>& corner)
{
    os << "corner:\n  plates =";
    for (const auto& p : corner->plates) os << " " << p->id;
    os << "\n  joins =";
    for (const auto& j : corner->joins) {
        // The letter e covers each join that is neither x nor t.
        os << " " << (j->is_x() ? "x" : j->is_t() ? "t" : "e") << "(";
        const auto unique = j->unique_plates();
        for (std::size_t i = 0; i < unique.size(); ++i) os << (i ? "," : "") << unique[i]->id;
        os << ")";
    }
    os << std::endl;
    return os;
}

}  // namespace quillfab
