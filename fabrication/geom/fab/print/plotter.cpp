/*
 * Holds only the out-of-line destructor of plotter_t, its one non-pure virtual.
 */
#include "fab/print/plotter.h"

namespace quillfab {

plotter_t::~plotter_t() = default;

}  // namespace quillfab
