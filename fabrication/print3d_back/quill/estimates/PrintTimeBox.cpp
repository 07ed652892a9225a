/*
 * Measures a turned mesh, tests its extents against a build volume and prices a misfit. The
 * extents given to the last two steps are sizes, not positions.
 */
#include "quill/estimates/PrintTimeBox.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace quill {

namespace {

std::string bracketed(const Vector<double, 3>& v)
{
    std::ostringstream out;
    // Keeps a global locale from putting decimal commas or digit grouping into the text.
    out.imbue(std::locale::classic());
    out << '[' << v[0] << ',' << v[1] << ',' << v[2] << ']';
    return out.str();
}

}  // namespace

Box<Vector<double, 3>> turned_box(RawArray<const Vector<double, 3>> X, const Rotation& q,
                                  const std::vector<double>* copies)
{
    Box<Vector<double, 3>> box;
    for (const Vector<double, 3>& p : X) {
        const Vector<double, 3> t = q * p;
        for (int i = 0; i < 3; ++i) {
            box.min[i] = std::min(box.min[i], t[i]);
            box.max[i] = std::max(box.max[i], t[i]);
        }
    }
    if (copies && copies->size() >= 4) {
        // Offsets apply to the first copy's box, not to the growing one: a box from 0 to 10 with
        // dx = 50 ends as 0 to 60.
        const Box<Vector<double, 3>> own = box;
        for (size_t i = 1; 2 * i + 1 < copies->size(); ++i) {
            const double dx = (*copies)[2 * i], dy = (*copies)[2 * i + 1];
            box.min[0] = std::min(box.min[0], own.min[0] + dx);
            box.max[0] = std::max(box.max[0], own.max[0] + dx);
            box.min[1] = std::min(box.min[1], own.min[1] + dy);
            box.max[1] = std::max(box.max[1], own.max[1] + dy);
        }
    }
    return box;
}

bool fits_build_volume(const Vector<double, 3>& E, const Vector<double, 3>& V)
{
    // The allowance absorbs rounding: a volume of 100 still accepts 100.000005.
    return E[0] * 0.9999999 <= V[0] && E[1] * 0.9999999 <= V[1] && E[2] * 0.9999999 <= V[2];
}

double misfit_time(const Vector<double, 3>& E, const Vector<double, 3>& V, bool strict, double full_time)
{
    if (strict) {
        throw std::runtime_error("Geometry bounds " + bracketed(E) + " don't fit in build volume " + bracketed(V) +
                                 ". Can't estimate print time.");
    }
    // Extents 300, 200, 100 in a volume of 200 each way cost 1.5 times full_time.
    return std::max({E[0] / V[0], E[1] / V[1], E[2] / V[2]}) * full_time;
}

}  // namespace quill
