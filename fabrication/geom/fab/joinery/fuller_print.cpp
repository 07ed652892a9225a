// The fuller style's print-out: per vertex the flat ends in stacking order
// with their side, bend and angle around the bolt ("-incidence.txt"), and per
// tube its cut length, flat lengths, bend angles and twist ("-edges.txt").

#include <cmath>
#include <stdexcept>
#include <string>

#include "fab/common/console.h"
#include "fab/common/prop_manager.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/fuller_joinery.h"
#include "fab/joinery/print_common.h"
#include "fab/joinery/sphere_search.h"
#include "quill/Format.h"

namespace quillfab {
namespace edge_joinery {

namespace {

using flat_t = fuller_joinery_t::flat_t;

// Keeps a cosine that rounding has pushed past 1 from turning into NaN in the tables.
double clamped_acos(double c)
{
    return std::acos(std::max(-1.0, std::min(1.0, c)));
}

// The direction across the tube axis in which the flattened end lies.
vec3 flat_plane_direction(const flat_t& f, const vec3& axis)
{
    // The double cross product is perpendicular to both the tube axis and the line across the
    // flat's width. For direction (1, 0, 0), normal (0, 0, 1) and axis (0.6, 0, 0.8) it is (-0.8,
    // 0, 0.6), which the next line flips to (0.8, 0, -0.6) to agree with the direction. Its length
    // need not be 1, as the twist uses only its angle.
    const vec3 m = f.direction.cross(f.normal).cross(axis);
    return m.dot(f.direction) < 0 ? -m : m;
}

}  // namespace

// The format argument is ignored, since both files are plain text. The vertex table depends on
// compute having left the neighbour lists in stacking order.
void fuller_joinery_t::print(const std::string& base_name, const std::string&) const
{
    const int digits = get_value_of<int>(props, "length_digits");
    const int n = edge_mesh->n_vertices();
    const int vertex_width = index_width(n), tube_width = index_width(tubes.size());
    {
        text_file_t file(base_name + "-incidence.txt");
        file << "Vertex information:\n"
             << wrap(80,
                     "For each vertex, we list each incident edges together with (1) L or R indicating whether the "
                     "left or right side of the edge is incident, (2) U or D indicating whether the edge is bent up "
                     "or down relative to the vertex normal, and (3) in parentheses the angle in degrees of the "
                     "outward direction of the flat section around the vertex normal.  The edges are given in "
                     "stacking order from bottom to top.")
             << "\n\n";
        for (int i = 0; i < n; ++i) {
            file << quill::format_helper("vertex %*d :", vertex_width, i);
            const vec3& normal = edge_mesh->normals[i];
            // u and v span the plane across the bolt. Which perpendicular is picked does not
            // matter, because angles are printed relative to the first flat in the stack.
            const vec3 u = unit(perpendicular(normal)), v = normal.cross(u);
            double first = 0;
            // Before compute there are no flats: the vertex lines stay empty.
            const std::vector<int>& around = edge_mesh->neighbors[i];
            for (size_t k = 0; k < around.size() && !flats.empty(); ++k) {
                const auto it = flats.find(std::make_pair(i, around[k]));
                if (it == flats.end())
                    throw std::runtime_error(quill::format_helper(
                        "fuller joinery: no flat for the edge between vertices %d and %d", i,
                        around[k]));
                const flat_t& f = *it->second;
                const tube_t& t = *f.tube;
                // The flat's address tells which end of the tube it is, and the tube's offset
                // within the vector below serves as its number in both files.
                const bool near_end = &f == &t.flats[0];
                // The axis runs from vertex0 to vertex1, so at the far end it is reversed to point
                // away from the vertex. If it rises along both normals, the tube reads U at its
                // left end and D at its right. A tube exactly across the bolt reads D.
                const double sigma = near_end ? 1.0 : -1.0;
                // The stored direction points out past the vertex, so it is negated to give the
                // side on which the tube lies.
                const double phi = std::atan2(-f.direction.dot(v), -f.direction.dot(u));
                if (k == 0) first = phi;
                // The difference of two atan2 results lies between -360 and 360 degrees, and fmod
                // keeps the sign of its argument, so two turns are added first. With the first
                // flat at 170 and this one at -170, -340 + 720 = 380 gives 20.
                file << quill::format_helper("%s %*d%c%c (%5.1f)", k ? "," : "", tube_width,
                                             static_cast<int>(&t - tubes.data()), near_end ? 'L' : 'R',
                                             sigma * t.axis.dot(normal) > 0 ? 'U' : 'D',
                                             degrees_tenths(std::fmod(phi - first + 4 * M_PI, 2 * M_PI)));
            }
            file << "\n";
        }
        file.close();
    }

    text_file_t file(base_name + "-edges.txt");
    file << "Edge information:\n"
         << wrap(80,
                 "For each edge, we give its length in inches (or whatever other unit you're using) before "
                 "flattening, the lengths of the flattened sections at each end, the bend angles at each end (which "
                 "are always positive) and the twist angle between the two ends.  The meaning of the twist angle is "
                 "as follows: after flattening the left end, hold the edge with the left end towards you and bent "
                 "straight up, and the right end pointing away from you.  If 0 <= twist <= 90, the far end should be "
                 "bent up to your left.  If 90 <= twist <= 180, the far end should be bent down to your left.  If "
                 "twist <= 0, the far end should be bent to your right, up if -90 <= twist <= 0 and down if -180 <= "
                 "twist <= -90.")
         << "\n\n";
    // The hole distance repeats the formula for the tip allowance in compute; the two must stay
    // equal, or holes drilled from this list would not match the solved bends.
    file << "Parameters:\n"
         << "outer diameter = " << format_length(*edge_diameter, digits) << "\n"
         << "inner diameter = " << format_length(*inner_diameter, digits) << "\n"
         << "flat shrinkage = " << format_length(*flat_shrinkage, digits) << "\n"
         << "distance from end of flat section to center of hole = "
         << format_length(*extra_length * M_PI * *inner_diameter / 2, digits) << "\n"
         << "\nEdges:\n";
    for (size_t k = 0; k < tubes.size(); ++k) {
        const tube_t& t = tubes[k];
        const vec3& a = t.axis;
        // p and q form a right-handed frame around the axis for measuring both ends. Turning the
        // frame shifts both angles alike and leaves the twist unchanged.
        const vec3 p = unit(perpendicular(a)), q = a.cross(p);
        const vec3 m0 = flat_plane_direction(t.flats[0], a), m1 = flat_plane_direction(t.flats[1], a);
        // The arguments are the sine and cosine of the angle from m0 to m1, both scaled by the
        // same product of lengths, which atan2 cancels. With m0 along p and m1 along q they are 1
        // and 0, so theta is 90 degrees and the file shows -90.0.
        const double theta = std::atan2(m1.dot(q) * m0.dot(p) - m0.dot(q) * m1.dot(p),
                                        m0.dot(q) * m1.dot(q) + m0.dot(p) * m1.dot(p));
        // At the left end the flat points away from the tube while the axis points into it, hence
        // the minus sign in its bend angle. Both angles are 0 for a straight end; a flat tilted 30
        // degrees from the axis has a cosine of 0.866 and prints 30.0.
        file << quill::format_helper("edge %*d : vertices %*d %*d, length %s, ", tube_width, static_cast<int>(k),
                                     vertex_width, t.vertex0, vertex_width, t.vertex1,
                                     format_length(t.length, digits).c_str())
             << quill::format_helper("flat lengths %s %s, bend angles %5.1f %5.1f, twist angle %6.1f\n",
                                     format_length(t.flats[0].length, digits).c_str(),
                                     format_length(t.flats[1].length, digits).c_str(),
                                     degrees_tenths(clamped_acos(-t.flats[0].direction.dot(a))),
                                     degrees_tenths(clamped_acos(t.flats[1].direction.dot(a))),
                                     degrees_tenths(-theta));
    }
    file.close();
}

}  // namespace edge_joinery
}  // namespace quillfab
