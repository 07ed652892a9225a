#pragma once
// Plate sets for the joinery tests, slabs of thickness 0.5 unless said: an L
// pair, a wall and floor between two sides, an egg-crate (alone and on a
// floor), three plates crossing at one point, and an open box.

#include <vector>

#include "fab/plate/plate.h"

namespace platetest {

/// Plate 0: x in [0, 0.5], plate 1: y in [0, 0.5]; both 5 x 5 from the origin.
std::vector<boost::shared_ptr<quillfab::plate_t>> l_pair();
/// Floor 0 (z) and back wall 1 (y), 10 long in x, between sides 2 and 3 (x).
std::vector<boost::shared_ptr<quillfab::plate_t>> wall_floor_sides();
/// Plate 0 at x = 2..2.5 and plate 1 at y = 2..2.5 crossing, 5 x 5 x 5.
std::vector<boost::shared_ptr<quillfab::plate_t>> egg_crate();
/// The egg-crate on a 5 x 5 floor (plate 2, z = 0..0.5).
std::vector<boost::shared_ptr<quillfab::plate_t>> egg_crate_on_floor();
/// Three 5 x 5 plates through the middle of one another.
std::vector<boost::shared_ptr<quillfab::plate_t>> three_way_cross();
/// A floor (0) and four walls (1-4) of a 6 x 4 x 3 box open at the top.
std::vector<boost::shared_ptr<quillfab::plate_t>> open_box();

}  // namespace platetest
