/*
 * Models a closed strand of tetrahedral pieces, first by cell and piece index, then as geometry.
 * The face table decides where a piece sits and which piece meets it across a cell face. The joint
 * rotations take the vertices of one piece, reduce them to three unit axes and adjust these for
 * the parities of a piece and its successor, the last piece being followed by the first.
 */
#include "fab/strand/tet_strand.h"

#include <algorithm>
#include <cmath>

namespace quillfab {

namespace {

using vec3 = quill::Vector<double, 3>;

// Opposite faces stand three places apart (4 and 5 at places 0 and 3); the index shifts in
// across_face depend on this order.
const int kFaces[6] = {4, 2, 1, 5, 3, 0};

// Drops the component of smallest magnitude, so the result for a unit vector never comes near zero
// length.
vec3 perpendicular(const vec3& a)
{
    if (std::fabs(a[1]) > std::fabs(a[0]))
        return std::fabs(a[0]) < std::fabs(a[2]) ? vec3(0, a[2], -a[1]) : vec3(a[1], -a[0], 0);
    return std::fabs(a[1]) < std::fabs(a[2]) ? vec3(-a[2], 0, a[0]) : vec3(a[1], -a[0], 0);
}

// acos of a dot product of unit vectors; rounding can carry it just past +-1,
// which would give a NaN angle.
double angle_of(double cosine)
{
    return std::acos(std::max(-1.0, std::min(1.0, cosine)));
}

struct piece_axes
{
    vec3 u, v, w;
};

piece_axes axes_of(const std::vector<vec3>& p)
{
    return {(p[2] - p[0]).unit_vector(), (p[3] - p[1]).unit_vector(),
            ((p[1] + p[3]) / 2.0 - (p[0] + p[2]) / 2.0).unit_vector()};
}

}  // namespace

quill::Rotation shortest_arc(const vec3& from, const vec3& to)
{
    const vec3 a = from.unit_vector(), b = to.unit_vector();
    const double c = std::max(-1.0, std::min(1.0, a.dot(b)));
    vec3 axis = a.cross(b);
    if (axis == vec3())
        axis = perpendicular(a);
    // Half-angle formulas give the quaternion: c = 0 makes both roots sqrt(1/2), a quarter turn.
    // The clamp on c keeps the roots real.
    const vec3 unit = axis.unit_vector() * std::sqrt((1 - c) / 2);
    return quill::Rotation(std::sqrt((1 + c) / 2), unit[0], unit[1], unit[2]);
}

quill::Rotation piece_frame_rotation(const vec3& direction, const vec3& up)
{
    const quill::Rotation q1 = shortest_arc(direction.unit_vector(), vec3(1, 0, 0));
    const vec3 n = (q1 * up).unit_vector();
    if (std::fabs(n[0]) > 0.999999)
        return q1;
    const vec3 p = vec3(0, n[1], n[2]).unit_vector();
    // Both vectors lie across x, so this second turn is about the x axis and keeps the direction
    // where q1 put it.
    return shortest_arc(p, vec3(0, 1, 0)) * q1;
}

tet_strand_t::tet_strand_t(const quill::Vector<int, 3>& cell)
{
    for (int t = 0; t < 6; ++t)
        elements.push_back(element_t(cell[0], cell[1], cell[2], t));
}

tet_strand_t::tet_strand_t(const std::vector<element_t>& elements) : strand_t(elements) {}

tet_strand_t::~tet_strand_t() = default;

int tet_strand_t::face_of(int t)
{
    return t >= 0 && t < 6 ? kFaces[t] : -1;
}

bool tet_strand_t::touches_face(int s, int face) const
{
    return s >= 0 && s < 6 && (face == kFaces[s] || face == kFaces[(s + 1) % 6]);
}

element_t tet_strand_t::across_face(const element_t& e, int face) const
{
    const quill::Vector<int, 3> d = face_offset(face);
    const int s = e[3];
    // The neighbour has the shared face three places on in the table. Crossing at F[s] picks the
    // piece that ends there, crossing at F[s + 1] the one that starts there: from piece 0, face 4
    // leads to piece 2 and face 2 to piece 4.
    const int piece = s < 0 || s >= 6 ? -1 : face == kFaces[s] ? (s + 2) % 6 : (s + 4) % 6;
    return element_t(e[0] + d[0], e[1] + d[1], e[2] + d[2], piece);
}

int tet_strand_t::joint_type(int i) const
{
    const int n = int(elements.size());
    return elements[(i + 1) % n][3] == elements[i][3] ? 1 : 0;
}

int tet_strand_t::parity(int i) const
{
    return elements[i][3] % 2;
}

int tet_strand_t::kind() const
{
    return 1;
}

strand_t::vec3 tet_strand_t::position(const element_t& e) const
{
    if (e[3] < 0 || e[3] >= 6)
        return vec3();
    const quill::Vector<int, 3> d = face_offset(kFaces[e[3]]);
    return vec3(e[0] + 0.5 * d[0], e[1] + 0.5 * d[1], e[2] + 0.5 * d[2]);
}

double tet_strand_t::link_length() const
{
    return std::sqrt(2.0) / 2;
}

std::vector<strand_t::vec3> tet_strand_t::piece_vertices() const
{
    const quill::Rotation r = piece_frame_rotation(vec3(0, -0.5, 0.5), vec3(1, 1, 0));
    std::vector<vec3> p = {vec3(-0.5, -0.5, 0), vec3(0.5, -0.5, 0), vec3(0.5, 0.5, 0), vec3(-0.5, -0.5, 1)};
    for (vec3& q : p)
        q = r * q;
    return p;
}

quill::Rotation tet_strand_t::twist_rotation(int i) const
{
    piece_axes a = axes_of(piece_vertices());
    const int n = int(elements.size());
    const bool l = parity(i) == 1, m = parity((i + 1) % n) == 1;
    if (l) {
        a.u[2] = -a.u[2];
        a.v[2] = -a.v[2];
    }
    if (l == m)
        a.v = -a.v;
    const quill::Rotation align = shortest_arc(a.u, a.v);
    const vec3 c = a.w.cross(a.v).unit_vector(), d = a.u.cross(a.v).unit_vector();
    const double theta = angle_of(d.dot(c));
    // With this class's vertices theta is acos(-1/3), about 109.5 degrees, so unequal parities add
    // a twist of about 38.9 degrees, its sign set by piece i.
    double phi = l == m ? 0 : 2 * (theta - M_PI / 2);
    if (l)
        phi = -phi;
    return quill::Rotation::from_angle_axis(phi, a.v.unit_vector()) * align;
}

quill::Rotation tet_strand_t::bend_rotation(int i) const
{
    piece_axes a = axes_of(piece_vertices());
    const int n = int(elements.size());
    const bool l = parity(i) == 1, m = parity((i + 1) % n) == 1;
    if (l) {
        a.v[0] = -a.v[0];
        a.v[1] = -a.v[1];
    }
    if (l == m)
        a.v = -a.v;
    const vec3 c = a.w.cross(a.v).unit_vector(), d = a.u.cross(a.v).unit_vector();
    const double theta = angle_of(d.dot(c));
    // Reversing v flips c and d together, so theta stays the same and just the sense of the turn
    // changes: about 109.5 degrees for equal parities, 70.5 for unequal ones.
    return quill::Rotation::from_angle_axis(l == m ? theta : M_PI - theta, a.v.unit_vector());
}

}  // namespace quillfab
