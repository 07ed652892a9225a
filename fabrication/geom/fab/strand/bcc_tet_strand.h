#pragma once
// quillfab::bcc_tet_strand_t: the tetrahedral strand in a sheared lattice
// whose nodes form a body-centred cubic lattice. The shear B has the rows
// (1, -1/3, 1/3), (0, 2 sqrt2/3, sqrt2/3), (0, 0, sqrt6/3): its columns are
// unit vectors with pairwise cosines -1/3, 1/3 and 1/3, so the integer
// lattice goes to nearest neighbours 1 apart. Positions are B applied to the
// tetrahedral ones; links are sqrt(1/3) long.

#include "fab/common/mat.h"
#include "fab/strand/tet_strand.h"

namespace quillfab {

/// The shear B.
mat_t<3, 3, double> bcc_shear();
/// B^-1 (mat_t::inv), which brings a mesh into the unsheared frame.
mat_t<3, 3, double> bcc_shear_inverse();

class bcc_tet_strand_t : public tet_strand_t
{
public:
    /// The six pieces of the tetrahedral ring of the cell.
    explicit bcc_tet_strand_t(const quill::Vector<int, 3>& cell);
    explicit bcc_tet_strand_t(const std::vector<element_t>& elements = {});
    ~bcc_tet_strand_t() override;

    int kind() const override;
    /// B applied to the tetrahedral position.
    vec3 position(const element_t& e) const override;
    /// |B (0, 0.5, -0.5)| = sqrt(1/3).
    double link_length() const override;
    /// With c = link_length(): (0, -c, 0), (c, 0, -c), (0, c, 0), (c, 0, c).
    std::vector<vec3> piece_vertices() const override;
};

}  // namespace quillfab
