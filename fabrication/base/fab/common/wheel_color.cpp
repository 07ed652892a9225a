#include "fab/common/wheel_color.h"

#include <cmath>

#include <boost/random/uniform_int_distribution.hpp>

namespace quillfab {

quill::Vector<double, 3> wheel_color(double t)
{
    double f = std::fmod(t, 1.0);
    if (f < 0)
        f += 1.0;
    double h = f * 360.0;
    if (h == 360.0)
        h = 0.0;
    h /= 60.0;
    const int k = static_cast<int>(h);
    f = h - k;
    const double q = 1.0 - f;
    const double u = 1.0 - (1.0 - f);
    switch (k) {
    case 0: return {1.0, u, 0.0};
    case 1: return {q, 1.0, 0.0};
    case 2: return {0.0, 1.0, u};
    case 3: return {0.0, q, 1.0};
    case 4: return {u, 0.0, 1.0};
    default: return {1.0, 0.0, q};
    }
}

quill::Vector<double, 3> wheel_color(int i, int n)
{
    return wheel_color(static_cast<double>(i) / static_cast<double>(n));
}

quill::Vector<double, 3> random_wheel_color(boost::random::mt19937& engine)
{
    boost::random::uniform_int_distribution<int> draw(0, 2147483647);
    return wheel_color(static_cast<double>(draw(engine)) / 2147483647.0);
}

}  // namespace quillfab
