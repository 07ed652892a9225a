#pragma once
// The one table of numeric tolerances of the library's tests, per element
// type. The float entries allow for the few ulps that float arithmetic loses;
// the double entries are that close to exact.

namespace testsupport {

template <class Real>
struct Tolerance;

template <>
struct Tolerance<float>
{
    // A length or coordinate computed once (frames, distance queries).
    static constexpr double kLength = 1e-5;
    // A squared length.
    static constexpr double kSquared = 2e-5;
    // A coordinate carried through a transform and back.
    static constexpr double kTransformed = 2e-5;
    // A distance between two triangles (many steps of arithmetic).
    static constexpr double kDistance = 2e-5;
};

template <>
struct Tolerance<double>
{
    static constexpr double kLength = 1e-12;
    static constexpr double kSquared = 1e-12;
    static constexpr double kTransformed = 1e-12;
    static constexpr double kDistance = 1e-9;
};

}  // namespace testsupport
