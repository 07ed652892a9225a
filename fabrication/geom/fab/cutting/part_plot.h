#pragma once
// The polyline steps of plotting a part: a ring broken into dashes that
// leave small uncut gaps, and a polyline thinned to a minimum point spacing.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {

/// The ring as drawn with uncut gaps: walking once around it from its last
/// point (closing edge first), stretches of on_length drawn and gap_length
/// left out, starting with a drawn one; corners passed inside a dash are
/// points of it. A gap_length of 0 gives the closed ring as one polyline (its
/// first point again at the end). Negative lengths count as 0.
std::vector<std::vector<quill::Vector<double, 2>>> split_poly(std::vector<quill::Vector<double, 2>> ring,
                                                              double on_length, double gap_length);

/// The first and the last point, and every point between that lies at least
/// min_spacing from the last one kept. The polyline must not be empty; a
/// single point comes back twice.
std::vector<quill::Vector<double, 2>> thin_poly(const std::vector<quill::Vector<double, 2>>& poly,
                                                double min_spacing);

}  // namespace quillfab
