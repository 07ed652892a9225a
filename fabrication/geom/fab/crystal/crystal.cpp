#include "fab/crystal/crystal.h"

namespace quillfab {

crystal_t::~crystal_t() = default;

const std::vector<cell_t>& face_neighbors()
{
    // A function-local constant: initialised once, on first use, by whichever
    // thread gets there first (the language makes that safe).
    static const std::vector<cell_t> offsets = {cell_t(-1, 0, 0), cell_t(1, 0, 0),  cell_t(0, -1, 0),
                                                cell_t(0, 1, 0),  cell_t(0, 0, -1), cell_t(0, 0, 1)};
    return offsets;
}

}  // namespace quillfab
