/*
 * Pins the element numbering of octahedral_group_t and checks its products against integer
 * matrices. Named indices are first tied to explicit matrices, then every pair of elements is
 * multiplied and compared with the matrix product and with the action on a vector. The last test
 * expects indices outside 0 to 47 to raise an assertion error on construction.
 */
#include "fab/basics/octahedral_group.h"

#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "quill/Debug.h"

using namespace quillfab;
using ivec = quill::Vector<int, 3>;
using oct = octahedral_group_t;

TEST(OctahedralGroup, NumberingOfNamedElements)
{
    using m3 = mat_t<3, 3, int>;
    const struct {
        int g;
        m3 m;
    } cases[] = {
        {0, m3::identity()},
        {1, m3(1, 0, 0, 0, 1, 0, 0, 0, -1)},
        {2, m3(1, 0, 0, 0, 0, 1, 0, 1, 0)},
        {4, m3(1, 0, 0, 0, -1, 0, 0, 0, 1)},
        {6, m3(1, 0, 0, 0, 0, 1, 0, -1, 0)},
        {24, m3(-1, 0, 0, 0, 1, 0, 0, 0, 1)},
        {29, m3(-1, 0, 0, 0, -1, 0, 0, 0, -1)},
        {40, m3(0, 1, 0, 0, 0, 1, -1, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(oct(c.g).mat(), c.m) << c.g;
    // Rows are listed first, so the third row (-1, 0, 0) of element 40 yields -x as the last
    // coordinate.
    EXPECT_EQ(oct(40) * ivec(1, 2, 3), ivec(2, 3, -1));
}

TEST(OctahedralGroup, ProductsFollowTheMatrices)
{
    // The right factor acts first: 2 swaps y and z, then 1 negates the new z, giving (x, z, -y),
    // element 6. The other order gives (x, -z, y), element 3.
    EXPECT_EQ((oct(1) * oct(2)).index(), 6);
    EXPECT_EQ((oct(2) * oct(1)).index(), 3);
    EXPECT_EQ((oct(3) * oct(6)).index(), 0);
    EXPECT_EQ((oct(10) * oct(16)).index(), 0);

    // Reflection means determinant -1, so the point inversion 29 belongs here although it is no
    // mirror.
    const std::set<int> reflections = {1,  2,  4,  7,  8,  11, 13, 14, 17, 18, 20, 23,
                                       24, 27, 29, 30, 33, 34, 36, 39, 40, 43, 45, 46};
    std::set<std::tuple<int, int, int, int, int, int, int, int, int>> distinct;
    // Three different nonzero magnitudes make each signed permutation send v to a different place.
    const ivec v(1, 2, 3);
    for (int g = 0; g < oct::count; ++g) {
        const oct a(g);
        const auto& m = a.mat();
        distinct.emplace(m(0, 0), m(0, 1), m(0, 2), m(1, 0), m(1, 1), m(1, 2), m(2, 0), m(2, 1), m(2, 2));
        EXPECT_EQ(a.is_reflection(), reflections.count(g) == 1) << g;
        EXPECT_EQ(oct(0) * a, a);
        EXPECT_EQ(a * oct(0), a);
        int inverses = 0;
        for (int h = 0; h < oct::count; ++h) {
            const oct b(h);
            const oct ab = a * b;
            EXPECT_EQ(ab.mat(), a.mat() * b.mat()) << g << "*" << h;
            EXPECT_EQ(ab * v, a * (b * v)) << g << "*" << h;
            EXPECT_EQ(ab.is_reflection(), a.is_reflection() != b.is_reflection()) << g << "*" << h;
            inverses += ab.index() == 0;
        }
        EXPECT_EQ(inverses, 1) << g;
    }
    EXPECT_EQ(distinct.size(), 48u);
}

TEST(OctahedralGroup, ElementsOutsideTheGroupAreRefused)
{
    // 48 is the first index past the end. The last value is the smallest int, written as a
    // difference because 2147483648 does not fit an int.
    for (int g : {48, -1, 1000, -2147483647 - 1}) {
        try {
            oct e(g);
            ADD_FAILURE() << g << " accepted";
        } catch (const quill::debug::assertion_error& e) {
            // The condition is compared as text, so even a change of spacing in the assertion
            // fails this test.
            EXPECT_EQ(e.condition(), "0<=g && g < count") << g;
        }
    }
}
