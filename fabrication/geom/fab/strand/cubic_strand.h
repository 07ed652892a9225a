#pragma once
// quillfab::cubic_strand_t: a strand of cube pieces, one in each corner
// octant of a cell. Piece index c in 0..7: bit 0 the x half, bit 1 the y
// half, bit 2 the z half of the cell (set = positive half). Links are 0.5
// long; a joint bends the chain by a quarter turn one way or the other, or
// back (codes 1 to 4), or runs straight (0).

#include "fab/strand/strand.h"

namespace quillfab {

class cubic_strand_t : public strand_t
{
public:
    /// The ring of the cell's eight corners: 0, 1, 5, 4, 6, 7, 3, 2 when
    /// i + j + k is even, 0, 1, 3, 2, 6, 7, 5, 4 when it is odd. Each step
    /// changes one corner bit.
    explicit cubic_strand_t(const quill::Vector<int, 3>& cell);
    explicit cubic_strand_t(const std::vector<element_t>& elements = {});
    ~cubic_strand_t() override;

    /// Bit face / 2 of s equals face mod 2.
    bool touches_face(int s, int face) const override;
    /// The cell moved across the face, the corner's bit of that axis flipped.
    element_t across_face(const element_t& e, int face) const override;
    /// 0 where the chain runs straight through element i; otherwise, with b
    /// the direction before the straight run that ends at i and e the
    /// direction after i: 2 when e is b, 4 when it is -b, else 1 or 3 by the
    /// side of the turn (e . (b x d) > 0 gives 1, d the arriving direction).
    int joint_type(int i) const override;
    /// 0.
    int parity(int i) const override;
    int kind() const override;
    /// The centre of the corner octant (corner 0 for an index outside 0..7).
    vec3 position(const element_t& e) const override;
    /// 0.5.
    double link_length() const override;
    /// The eight corners of a piece, a cube of edge link_length() at the
    /// origin, listed by corner number: (c & 1, (c >> 1) & 1, (c >> 2) & 1)
    /// times 0.5.
    std::vector<vec3> piece_vertices() const override;
    /// A quarter turn about +z where the joint type is not 0.
    quill::Rotation bend_rotation(int i) const override;
    /// By the joint type: 1 a quarter turn about +x, 2 a half turn (by -pi),
    /// 3 a quarter turn back; 0 and 4 none.
    quill::Rotation twist_rotation(int i) const override;
};

}  // namespace quillfab
