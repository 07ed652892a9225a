// The rotation minimiser on objectives whose best rotation is known: one
// well, a far half turn, two wells of different depth, a seed that already
// holds the answer; repeated runs agree exactly.

#include "quill/minimize_over_SO3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quill::Rotation;
using V3 = quill::Vector<double, 3>;

// Scales the four parts to unit length, so the cases can be given as rough proportions: (0.98,
// 0.1, -0.15, 0.05) has squared length 0.9954 before scaling.
Rotation unit(double s, double x, double y, double z)
{
    Rotation q(s, x, y, z);
    q.normalize();
    return q;
}

/// How far q turns the three axes from where t turns them.
double frame_distance(const Rotation& q, const Rotation& t)
{
    // For a turn by angle a between q and t the sum comes to 4 - 4 cos a: 0 when they agree, 8 at
    // a half turn, about twice a squared when a is small. A quaternion and its negative score
    // alike.
    double sum = 0;
    for (const V3& e : {V3(1, 0, 0), V3(0, 1, 0), V3(0, 0, 1)}) sum += (q * e - t * e).squared_length();
    return sum;
}

double angle_between(const Rotation& a, const Rotation& b) { return (a.conjugate() * b).angle(); }

TEST(MinimizeOverSO3, FindsAKnownBestRotationWithinAMilliradian)
{
    struct Case
    {
        const char* name;
        Rotation target;
    };
    // After scaling, the second target has a scalar part near 0.02, a turn of about 178 degrees,
    // close to where rotation vectors of opposite direction meet.
    const Case cases[] = {
        {"small turn about a skew axis", unit(0.98, 0.1, -0.15, 0.05)},
        {"near half turn", unit(0.02, 0.3, 0.8, -0.5)},
        {"quarter turn about z", unit(std::sqrt(0.5), 0, 0, std::sqrt(0.5))},
        {"the identity", Rotation()},
    };
    for (const Case& c : cases) {
        int calls = 0;
        const auto f = [&](const Rotation& q) {
            ++calls;
            return frame_distance(q, c.target);
        };
        const auto [q, value] = quill::minimize_over_SO3(f, 200, 3, 1e-6, 0.01, 0.0001, nullptr, nullptr);
        EXPECT_LT(angle_between(q, c.target), 1e-3) << c.name;
        EXPECT_NEAR(q.s * q.s + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-12) << c.name;
        // The returned value must belong to the returned rotation, not to some other trial point.
        EXPECT_DOUBLE_EQ(value, frame_distance(q, c.target)) << c.name;
        EXPECT_GT(calls, 200) << c.name;
    }
}

TEST(MinimizeOverSO3, TheDeeperOfTwoWellsWins)
{
    const Rotation shallow = unit(0.9, 0.3, 0.2, 0.1), deep = unit(0.2, -0.6, 0.1, 0.7);
    const auto f = [&](const Rotation& q) {
        // The wells lie about 169 degrees apart with floors 0.5 and 0.1, so a search that refined
        // only around the shallow one would end 0.4 too high.
        return std::min(frame_distance(q, shallow) + 0.5, frame_distance(q, deep) + 0.1);
    };
    const auto [q, value] = quill::minimize_over_SO3(f, 1000, 10, 1e-6, 0.01, 0.0001, nullptr, nullptr);
    EXPECT_LT(angle_between(q, deep), 1e-3);
    EXPECT_NEAR(value, 0.1, 1e-6);
}

TEST(MinimizeOverSO3, GivenValuesAreTakenWithoutEvaluatingAndRunsAgree)
{
    const Rotation target = unit(0.7, 0.1, 0.6, -0.3);
    int identity_calls = 0;
    const auto f = [&](const Rotation& q) {
        if (q.s == 1 && q.x == 0 && q.y == 0 && q.z == 0) ++identity_calls;
        return frame_distance(q, target);
    };
    const double at_identity = frame_distance(Rotation(), target);
    // No scan: the seed next to the answer is refined from.
    const std::vector<quill::RotationSeed> seeds{{unit(0.69, 0.12, 0.6, -0.3), 0.01}};
    // With a single start the seed has to rank before the identity: 0.01 against about 3.87 for
    // at_identity.
    const auto first = quill::minimize_over_SO3(f, 0, 1, 1e-6, 0.01, 0.0001, &at_identity, &seeds);
    EXPECT_EQ(identity_calls, 0);
    EXPECT_LT(angle_between(std::get<0>(first), target), 1e-3);

    const auto a = quill::minimize_over_SO3(f, 300, 4, 1e-6, 0.01, 0.0001, nullptr, nullptr);
    const auto b = quill::minimize_over_SO3(f, 300, 4, 1e-6, 0.01, 0.0001, nullptr, nullptr);
    const Rotation qa = std::get<0>(a), qb = std::get<0>(b);
    // Compared without a tolerance, as equal inputs must retrace exactly the same steps.
    EXPECT_EQ(std::get<1>(a), std::get<1>(b));
    EXPECT_TRUE(qa.s == qb.s && qa.x == qb.x && qa.y == qb.y && qa.z == qb.z);
}

TEST(MinimizeOverSO3, RotationVectorsTurnByTheirLength)
{
    const Rotation q = quill::rotation_from_vector(V3(0, 0, M_PI / 2));
    const V3 turned = q * V3(1, 0, 0);
    EXPECT_NEAR(turned[0], 0, 1e-12);
    EXPECT_NEAR(turned[1], 1, 1e-12);
    // A zero vector has no axis to scale, so this case is checked apart and exactly.
    EXPECT_TRUE(quill::rotation_from_vector(V3(0, 0, 0)) == Rotation());
}

}  // namespace
