#pragma once
// quillfab::strand_t: a closed chain of small solid pieces laid through the
// cells of a cubic lattice. An element (i, j, k, s) is piece s of cell
// (i, j, k); element (n + 1) mod n follows element n, so the chain is cyclic.
// The class alone decides the geometry (cubic_strand.h, tet_strand.h,
// bcc_tet_strand.h): the elements of one kind copied into another kind make
// a strand of that kind.
//
// Face codes: 0 = -x, 1 = +x, 2 = -y, 3 = +y, 4 = -z, 5 = +z; the axis is
// code / 2 and the side code mod 2 (1 positive). The per-element operations
// take an index 0 <= i < elements.size() of a non-empty strand.

#include <iosfwd>
#include <vector>

#include "quill/Rotation.h"
#include "quill/Vector.h"

namespace quillfab {

/// One piece: its cell (i, j, k) and its piece index s within the cell.
using element_t = quill::Vector<int, 4>;

class strand_t
{
public:
    using vec3 = quill::Vector<double, 3>;

    strand_t() = default;
    explicit strand_t(const std::vector<element_t>& elements) : elements(elements) {}
    virtual ~strand_t();

    /// joint_type(i) for every element (empty for an empty strand).
    virtual std::vector<int> joint_types() const;
    /// parity(i) for every element (empty for an empty strand).
    virtual std::vector<int> parities() const;

    /// Whether piece s reaches the face of its cell.
    virtual bool touches_face(int s, int face) const = 0;
    /// The piece across the face, in the neighbouring cell.
    virtual element_t across_face(const element_t& e, int face) const = 0;
    virtual int joint_type(int i) const = 0;
    virtual int parity(int i) const = 0;
    /// 0 cubic, 1 tetrahedral, 2 sheared tetrahedral.
    virtual int kind() const = 0;
    /// The piece's position in cell units of the lattice frame.
    virtual vec3 position(const element_t& e) const = 0;
    /// The distance between consecutive positions.
    virtual double link_length() const = 0;
    /// The corners of one piece.
    virtual std::vector<vec3> piece_vertices() const = 0;
    virtual quill::Rotation bend_rotation(int i) const = 0;
    virtual quill::Rotation twist_rotation(int i) const = 0;

    std::vector<element_t> elements;
};

/// The cell of an element.
inline quill::Vector<int, 3> element_cell(const element_t& e)
{
    return quill::Vector<int, 3>(e[0], e[1], e[2]);
}

/// The unit step across the face.
quill::Vector<int, 3> face_offset(int face);

/// The list as "[" elements separated by ", " "]", each element "[i,j,k,s]":
/// [[0,0,0,1], [0,0,0,3]]; an empty list prints as [].
std::ostream& operator<<(std::ostream& out, const std::vector<element_t>& elements);

}  // namespace quillfab
