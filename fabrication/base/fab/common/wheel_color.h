#pragma once
// Fully saturated display colours from the hue wheel, for telling parts, panels
// and tours of a layout apart. Colours are (red, green, blue) in [0, 1].

#include <boost/random/mersenne_twister.hpp>

#include "quill/Vector.h"

namespace quillfab {

/// The colour at fraction t of the wheel (red at 0); only t's fractional part counts.
quill::Vector<double, 3> wheel_color(double t);

/// The colour of item i of n: n evenly spaced hues starting at red (n >= 1).
quill::Vector<double, 3> wheel_color(int i, int n);

/// A random hue; advances the caller's engine by one output.
quill::Vector<double, 3> random_wheel_color(boost::random::mt19937& engine);

}  // namespace quillfab
