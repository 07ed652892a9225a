#pragma once
// The order in which jointed plates come apart: a sequence of steps, each
// taking one plate or a group of plates off along a straight direction, found
// from the faces where the solids touch. A group taken off together is taken
// apart by the steps that follow it. Solids that no direction frees are left
// out, so a locked construction gives fewer steps than solids.

#include <boost/shared_ptr.hpp>

#include <vector>

#include "fab/plate/flat_joinery.h"

namespace quillfab {

struct plate_t;
struct polymesh_t;

namespace plate_joinery {

/// The steps for the solids, reporting their ids (ascending within a step).
disassembly_order_t disassemble(const std::vector<boost::shared_ptr<polymesh_t>>& meshes);
/// The steps for the plates' prisms.
disassembly_order_t disassemble(const std::vector<boost::shared_ptr<plate_t>>& plates);
/// The number of steps that free a single plate.
int freed(const disassembly_order_t& steps);

}  // namespace plate_joinery
}  // namespace quillfab
