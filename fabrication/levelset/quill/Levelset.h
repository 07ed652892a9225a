#pragma once
// quill::Levelset<3>: float values on a quill::SparseGrid<3>, one per cell in
// the grid's cell order: the signed distance to a surface divided by the
// grid's spacing dx, negative inside. A shape moves outward by a length L
// when L / dx is subtracted from every value.
//
// `range` is the interval of distances (lengths, not cells) over which the
// values are known to be distances; farther cells hold values beyond it with
// the right sign (possibly infinite). Level sets on one grid share the grid
// object and its cell order, so their value arrays combine index by index.
//
// A constant level set has one value everywhere: a grid without blocks and
// `beyond` holding the value.

#include "quill/Array.h"
#include "quill/Box.h"
#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/SparseGrid.h"
#include "quill/Vector.h"

#include <limits>

namespace quill {

template <int d>
class Levelset;

template <>
class Levelset<3> : public Object
{
public:
    QUILL_DECLARE_TYPE(Levelset);

    using TV = Vector<double, 3>;

    /// Operations that add blocks give the level set a new grid (the old
    /// cells keep their places).
    Ref<const SparseGrid<3>> grid;
    /// Distances (lengths) over which the values are exact.
    Box<double> range;
    /// One value per cell of the grid: distance / dx, negative inside.
    Array<float> values;
    /// The value at points the grid does not cover: NaN when unknown (then
    /// `interpolate` gives the caller's `outside` there), the constant of a
    /// constant level set.
    double beyond = std::numeric_limits<double>::quiet_NaN();

    double dx() const { return grid->dx; }

    /// A level set on the same grid with a copy of the values.
    Ref<Levelset> copy() const;

    /// The interpolated value at a point; where the grid has no value,
    /// `beyond` when it is known, else `outside`.
    double interpolate(const TV& point, double outside) const;

protected:
    /// The constant level set: `value` everywhere (minus infinity for
    /// "everything outside"), on a grid of spacing 1 without blocks.
    explicit Levelset(double value);
    /// Every value +infinity.
    Levelset(const Ref<const SparseGrid<3>>& grid, const Box<double>& range);
    /// values.size() must be grid->cells().
    Levelset(const Ref<const SparseGrid<3>>& grid, const Box<double>& range, const Array<float>& values);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

/// The band margin of a spacing: (sqrt(1/2) + 1 + sqrt(1/3)) * 1.01 * dx,
/// the roots and their sum taken in single precision (about 2.3073 dx).
double band_margin(double dx);

}  // namespace quill
