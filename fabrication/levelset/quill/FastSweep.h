#pragma once
// Distances again: sweeping a level set's values into signed distances from
// its zero level over a range, moving the zero level, and keeping a band.
// Ranges and bands are lengths (not cells); values are distances over dx.

#include "quill/Box.h"
#include "quill/Levelset.h"
#include "quill/Ref.h"

namespace quill {

/// Makes the values signed distances from the zero level over the range
/// (range.min <= 0 <= range.max; a side whose end is 0 is left alone), by
/// fast marching in first-order upwind steps. Positive values are outside,
/// values of 0 or less inside.
///
/// keep_values false: the cells beside the zero level (with a face
/// neighbour of the other sign) keep their values and every other cell of a
/// swept side gets its distance from them; cells of that side farther than
/// the range get +-infinity. keep_values true: every finite value of a swept
/// side stays an upper bound and the march only lowers magnitudes (a distance
/// from the given values, such as distances to an axis).
///
/// grow: blocks are added where the march reaches the edge of the grid within
/// the range, after the existing ones (the level set gets a new grid; the
/// old cells keep their places); otherwise the grid is kept. New cells start
/// on the side being swept, so growing needs the zero level inside the grid
/// (a closed surface within its band, not a patch cut off at the grid's edge).
/// The level set's range becomes the swept range on the swept sides.
void fast_sweep(Levelset<3>& levelset, const Box<double>& range, bool keep_values, bool grow);

/// After the values were shifted or edited: the cells beside the zero level
/// get value / |gradient| (so the zero level stays where their values put
/// it), then both sides are swept again over the level set's range, on its
/// grid.
void reinit_interface(Levelset<3>& levelset);

/// The level set with only the cells whose distance (value * dx) lies within
/// the range: others become +-infinity, blocks left without such a cell are
/// dropped (the rest keep their order; the grid itself is kept when no block
/// goes). The result's range is the range within the level set's.
Ref<Levelset<3>> restrict_range(const Levelset<3>& levelset, const Box<double>& range);

/// Moves the zero level outward by `offset` (inward when negative): the
/// distances are swept far enough on the side it moves into (adding blocks
/// when `grow`), offset / dx is subtracted from every value and the cells
/// within `band` of the new level are kept (band -1: the margin m(dx)).
void offset_surface(Levelset<3>& levelset, double offset, bool grow, double band);

}  // namespace quill
