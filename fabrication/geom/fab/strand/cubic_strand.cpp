/*
 * Lays eight cubes as a ring through a cell and reads the shape of a longer chain from the
 * positions of its elements. joint_type() compares step directions taken from position(), and
 * bend_rotation() and twist_rotation() turn its code into rotations. Positions lie on a grid of
 * spacing 0.5, so steps within a cell and across a face are equally long.
 */
#include "fab/strand/cubic_strand.h"

#include <cmath>

namespace quillfab {

namespace {

// The two rings fit together across faces: each has two steps lying in every face, and their
// mirror images are steps of the other ring. Step 1-5 of the even ring mirrored across +x is 0-4,
// which only the odd ring has, so changing one table alone would keep neighbouring cells from
// joining.
const int kEvenRing[8] = {0, 1, 5, 4, 6, 7, 3, 2};
const int kOddRing[8] = {0, 1, 3, 2, 6, 7, 5, 4};

}  // namespace

cubic_strand_t::cubic_strand_t(const quill::Vector<int, 3>& cell)
{
    // The low bit of the XOR is the parity of the sum, for negative indices too, so face
    // neighbours get different rings.
    const int* ring = ((cell[0] ^ cell[1] ^ cell[2]) & 1) ? kOddRing : kEvenRing;
    elements.reserve(8);
    for (int k = 0; k < 8; ++k)
        elements.push_back(element_t(cell[0], cell[1], cell[2], ring[k]));
}

cubic_strand_t::cubic_strand_t(const std::vector<element_t>& elements) : strand_t(elements) {}

cubic_strand_t::~cubic_strand_t() = default;

bool cubic_strand_t::touches_face(int s, int face) const
{
    return ((s >> (face / 2)) & 1) == face % 2;
}

element_t cubic_strand_t::across_face(const element_t& e, int face) const
{
    const quill::Vector<int, 3> d = face_offset(face);
    return element_t(e[0] + d[0], e[1] + d[1], e[2] + d[2], e[3] ^ (1 << (face / 2)));
}

int cubic_strand_t::joint_type(int i) const
{
    const int n = int(elements.size());
    // Wraps both ways: i - 1 at i = 0 reads the last element.
    const auto at = [&](int k) { return position(elements[((k % n) + n) % n]); };
    const auto direction = [&](int from, int to) { return (at(to) - at(from)).unit_vector(); };
    const vec3 d = direction(i - 1, i);

    // Forward along the straight run. Counting the steps (instead of
    // comparing indices that wrap) keeps the last element of a straight run
    // straight; the bound ends the walk on a chain that never turns.
    int h = i, g = i + 1, ahead = 0;
    // Steps along the axes have a dot product of 1, 0 or -1, so 0.5 separates straight on from a
    // turn.
    while (ahead < n && direction(h, g).dot(d) > 0.5) {
        h = g++;
        ++ahead;
    }
    // Beyond this point h is still i and g is i + 1, so e below is the step leaving i.
    if (ahead > 0)
        return 0;

    int a = i, o = i - 1, behind = 0;
    while (behind < n && direction(o, a).dot(d) > 0.5) {
        a = o--;
        ++behind;
    }
    const vec3 b = direction(o, a), e = direction(h, g);
    const double s = e.dot(b);
    if (s > 0.5)
        return 2;
    if (s < -0.5)
        return 4;
    // With b = +x and d = +y, b x d is +z: leaving along +z gives 1, along -z gives 3.
    return e.dot(b.cross(d)) > 0 ? 1 : 3;
}

int cubic_strand_t::parity(int) const
{
    return 0;
}

int cubic_strand_t::kind() const
{
    return 0;
}

strand_t::vec3 cubic_strand_t::position(const element_t& e) const
{
    const int c = e[3] >= 0 && e[3] < 8 ? e[3] : 0;
    return vec3(e[0] - 0.5 + 0.5 * (c & 1), e[1] - 0.5 + 0.5 * ((c >> 1) & 1), e[2] - 0.5 + 0.5 * ((c >> 2) & 1));
}

double cubic_strand_t::link_length() const
{
    return 0.5;
}

std::vector<strand_t::vec3> cubic_strand_t::piece_vertices() const
{
    std::vector<vec3> corners;
    const double edge = link_length();
    for (int c = 0; c < 8; ++c)
        corners.push_back(edge * vec3(c & 1, (c >> 1) & 1, (c >> 2) & 1));
    return corners;
}

quill::Rotation cubic_strand_t::bend_rotation(int i) const
{
    return joint_type(i) != 0 ? quill::Rotation::from_angle_axis(M_PI / 2, vec3(0, 0, 1)) : quill::Rotation();
}

quill::Rotation cubic_strand_t::twist_rotation(int i) const
{
    const vec3 x(1, 0, 0);
    switch (joint_type(i)) {
    case 1:
        return quill::Rotation::from_angle_axis(M_PI / 2, x);
    case 2:
        return quill::Rotation::from_angle_axis(-M_PI, x);
    case 3:
        return quill::Rotation::from_angle_axis(-M_PI / 2, x);
    default:
        return quill::Rotation();
    }
}

}  // namespace quillfab
