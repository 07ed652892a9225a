#pragma once
// quill::powell: Powell's conjugate-direction minimisation of a function of
// several variables without derivatives: line minimisations along a set of
// directions (first the axes, scaled), each pass replacing the direction of
// largest decrease by the pass's overall step.

#include "quill/RawArray.h"
#include "quill/Tuple.h"

#include <functional>

namespace quill {

/// Minimises `f` starting from `x`, which is changed in place to the best
/// point found. `scale` is the length of the first steps along each axis;
/// a line search stops when its bracket is narrower than `xtol` (relative to
/// the point's size, at least absolute `xtol`); the whole search stops when a
/// pass lowers f by less than `ftol` (relative), or after `max_iterations`
/// passes. Returns the least value found and the number of passes made.
Tuple<double, int> powell(const std::function<double(RawArray<const double>)>& f, RawArray<double> x, double scale,
                          double xtol, double ftol, int max_iterations);

}  // namespace quill
