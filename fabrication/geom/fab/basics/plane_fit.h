#pragma once
// quillfab::plane_fit_t: an additive accumulator of area-weighted moments of
// triangles, from which the best-fitting plane of a patch is found. Build one
// per triangle, add them up, then fit.

#include "fab/basics/plane.h"
#include "fab/basics/triangle.h"
#include "quill/Vector.h"

namespace quillfab {

class plane_fit_t
{
public:
    /// The empty accumulator: all sixteen values 0.
    plane_fit_t() = default;

    /// The accumulator of one triangle: its area as the weight, the exact
    /// first and second moments of its area, and its area times its unit
    /// normal ((1, 0, 0) for a triangle without area) as the reference
    /// direction.
    explicit plane_fit_t(const triangle_t<3>& tri);

    plane_fit_t& operator+=(const plane_fit_t& other);
    plane_fit_t operator+(const plane_fit_t& other) const;

    /// The best-fitting plane: through the weighted centroid, normal to the
    /// direction of least spread (the eigenvector of the smallest eigenvalue of
    /// the covariance), turned to agree with the reference direction. When
    /// flatness is given it receives |b| / a for the sorted eigenvalues a <= b
    /// <= c: large for a flat patch, about 1 for one spread equally in three
    /// directions (infinite or NaN when a is 0). An accumulator without weight
    /// gives NaNs.
    plane_t fit(double* flatness = nullptr) const;

    double w = 0;                  ///< total weight (area)
    quill::Vector<double, 3> s;    ///< weighted first moments
    double m[3][3] = {};           ///< weighted second moments, row-major
    quill::Vector<double, 3> r;    ///< area-weighted sum of unit normals
};

}  // namespace quillfab
