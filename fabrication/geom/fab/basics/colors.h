#pragma once
// Colour sets: lists of RGB colours (components 0..1) with which the plotting
// code picks the coloured lines that go into an output layer. A colour belongs
// to a set when some entry equals it exactly in all three components.

#include <vector>

#include "quill/Vector.h"

namespace quillfab {

/// Red, green, blue, yellow, magenta, cyan, in this order.
extern const std::vector<quill::Vector<double, 3>> all_colors;
/// The empty set.
extern const std::vector<quill::Vector<double, 3>> no_colors;

/// The set holding just the colour.
std::vector<quill::Vector<double, 3>> color_set_vec(quill::Vector<double, 3> color);

/// The entries of the set, in order, that differ from the colour in some
/// component (a NaN component counts as different).
std::vector<quill::Vector<double, 3>> color_set_sub(const std::vector<quill::Vector<double, 3>>& set,
                                                    quill::Vector<double, 3> color);

/// Whether some entry of the set equals the colour in all three components.
bool is_in_color_set(quill::Vector<double, 3> color, const std::vector<quill::Vector<double, 3>>& set);

}  // namespace quillfab
