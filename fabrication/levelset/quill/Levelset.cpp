/*
 * Builds level sets either as one constant on a grid without blocks or as one float per cell of a
 * shared grid, and reads them back by interpolation.
 */
#include "quill/Levelset.h"

#include <cmath>
#include <limits>

#include "quill/Debug.h"

namespace quill {

QUILL_DEFINE_TYPE(Levelset<3>, "Levelset");

Levelset<3>::Levelset(double value) : grid(make_sparse_grid(1, {})), beyond(value)
{
    // NaN marks `beyond` as unknown in `interpolate`, so a constant has to be a number; infinities
    // pass.
    QUILL_ASSERT("quill::Levelset::Levelset", !std::isnan(value));
}

Levelset<3>::Levelset(const Ref<const SparseGrid<3>>& g, const Box<double>& r)
    : grid(g), range(r), values(g->cells())
{
    for (float& v : values) v = std::numeric_limits<float>::infinity();
}

Levelset<3>::Levelset(const Ref<const SparseGrid<3>>& g, const Box<double>& r, const Array<float>& v)
    : grid(g), range(r), values(v)
{
    QUILL_ASSERT("quill::Levelset::Levelset", values.size() == grid->cells());
}

Ref<Levelset<3>> Levelset<3>::copy() const
{
    const Ref<Levelset> c = make_ref<Levelset>(grid, range, values.copy());
    // The constructor used above leaves `beyond` at NaN, so a known value has to be carried over
    // separately.
    c->beyond = beyond;
    return c;
}

double Levelset<3>::interpolate(const TV& point, double outside) const
{
    return grid->interpolate(values, point, std::isnan(beyond) ? outside : beyond);
}

double band_margin(double dx)
{
    const float g = std::sqrt(0.5f) + 1.0f + std::sqrt(1.0f / 3.0f);
    return static_cast<double>(g) * 1.01 * dx;
}

}  // namespace quill
