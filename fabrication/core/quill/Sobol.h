#pragma once
// quill::Sobol: the two-dimensional Sobol low-discrepancy sequence scaled into
// a box. The first point drawn is the box's centre (index 1 of the sequence;
// the all-zero point 0 is skipped), then points fill the box ever more evenly.

#include "quill/Box.h"
#include "quill/Vector.h"

#include <cstdint>

namespace quill {

class Sobol
{
public:
    explicit Sobol(const Box<Vector<double, 2>>& box);

    /// The next point of the sequence, inside the box.
    Vector<double, 2> vector();

private:
    Box<Vector<double, 2>> m_box;
    uint64_t m_index = 0;
    uint32_t m_x[2] = {0, 0};
};

}  // namespace quill
