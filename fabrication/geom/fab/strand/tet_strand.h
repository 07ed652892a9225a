#pragma once
// quillfab::tet_strand_t: a strand of tetrahedral pieces, six per cell. Piece
// t in 0..5 sits on face F[t] of its cell and reaches to face F[(t + 1) mod 6],
// F = (4, 2, 1, 5, 3, 0), that is (-z, -y, +x, +z, +y, -x); its position is
// the centre of its first face. Links join face centres that follow each
// other in F, so every link is sqrt(2) / 2 long.

#include "fab/strand/strand.h"

namespace quillfab {

class tet_strand_t : public strand_t
{
public:
    /// The ring (i, j, k, 0) ... (i, j, k, 5).
    explicit tet_strand_t(const quill::Vector<int, 3>& cell);
    explicit tet_strand_t(const std::vector<element_t>& elements = {});
    ~tet_strand_t() override;

    /// The face table F.
    static int face_of(int t);

    /// face is F[s] or F[(s + 1) mod 6].
    bool touches_face(int s, int face) const override;
    /// The cell moved across the face; piece (s + 2) mod 6 across the piece's
    /// own face F[s], (s + 4) mod 6 across any other, -1 for an index outside
    /// 0..5.
    element_t across_face(const element_t& e, int face) const override;
    /// 1 when the next element has the same piece index, else 0.
    int joint_type(int i) const override;
    /// The piece index mod 2 (-1 for odd negative indices).
    int parity(int i) const override;
    int kind() const override;
    /// (i, j, k) + offset(F[s]) / 2; (0, 0, 0) for an index outside 0..5.
    vec3 position(const element_t& e) const override;
    /// sqrt(2) / 2.
    double link_length() const override;
    /// The tetrahedron (-0.5, -0.5, 0), (0.5, -0.5, 0), (0.5, 0.5, 0),
    /// (-0.5, -0.5, 1) turned so that the middle of edge p0-p2 is at the
    /// origin and the middle of p1-p3 one link length along +x:
    /// (sqrt2/4, -sqrt6/4, 0), (sqrt2/4, sqrt6/12, -sqrt3/3),
    /// (-sqrt2/4, sqrt6/4, 0), (3 sqrt2/4, -sqrt6/12, sqrt3/3).
    std::vector<vec3> piece_vertices() const override;
    /// The turn about the piece's second edge that lays piece i + 1 against
    /// piece i (from the piece vertices of the dynamic class).
    quill::Rotation bend_rotation(int i) const override;
    /// The turn of the first edge onto the second, with the extra twist when
    /// the parities of pieces i and i + 1 differ.
    quill::Rotation twist_rotation(int i) const override;
};

/// The shortest turn from direction a to direction b (both made unit): the
/// identity for parallel ones, a half turn about the perpendicular of a for
/// opposite ones (quill's perpendicular rule).
quill::Rotation shortest_arc(const quill::Vector<double, 3>& a, const quill::Vector<double, 3>& b);

/// The turn that carries `direction` to +x and then the part of `up` across
/// +x to +y (just the first when up ends up along +x).
quill::Rotation piece_frame_rotation(const quill::Vector<double, 3>& direction, const quill::Vector<double, 3>& up);

}  // namespace quillfab
