// quillfab::union_find_t: roots, ranks and path compression.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fab/mesh/union_find.h"

namespace {

using quillfab::union_find_t;

TEST(UnionFind, UnseenElementsAreTheirOwnRoots)
{
    union_find_t sets;
    EXPECT_TRUE(sets.is_root(7));
    EXPECT_EQ(7, sets.find(7));
    EXPECT_EQ(-3, sets.find_root(-3));
    EXPECT_TRUE(sets.is_root(7));
    EXPECT_EQ(4, sets.merge(4, 4));
    EXPECT_TRUE(sets.is_root(4));
    // merge(4, 4) raised no rank: 4 ties with a fresh element, whose set is
    // named first and so gives the root.
    EXPECT_EQ(6, sets.merge(6, 4));
    EXPECT_FALSE(sets.is_root(4));
}

TEST(UnionFind, RanksDecideTheRootAndTiesGoToTheFirstSet)
{
    union_find_t sets;
    EXPECT_EQ(1, sets.merge(1, 2));
    EXPECT_FALSE(sets.is_root(2));
    EXPECT_TRUE(sets.is_root(1));
    EXPECT_EQ(1, sets.merge(3, 2)) << "rank 1 beats rank 0";
    EXPECT_EQ(1, sets.find(3));
    // 1 still has rank 1: a fresh pair of rank 1 (10 over 11) ties with it and
    // the first argument's root wins, raising its rank to 2.
    EXPECT_EQ(10, sets.merge(10, 11));
    EXPECT_EQ(10, sets.merge(11, 2));
    EXPECT_EQ(10, sets.merge(20, 3)) << "rank 2 beats a fresh element";
    for (int x : {1, 2, 3, 10, 11, 20}) EXPECT_EQ(10, sets.find(x)) << x;
}

TEST(UnionFind, RandomMergesAgreeWithPlainLabelsAndCompressPaths)
{
    std::mt19937 random(3);
    const int n = 300;
    std::vector<int> label(n);
    for (int i = 0; i < n; ++i) label[i] = i;
    union_find_t sets;
    for (int step = 0; step < 400; ++step) {
        const int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n);
        const int root = sets.merge(a, b);
        EXPECT_EQ(root, sets.find_root(a));
        EXPECT_EQ(root, sets.find_root(b));
        const int la = label[a], lb = label[b];
        for (int& l : label)
            if (l == lb) l = la;
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; b += 7) EXPECT_EQ(label[a] == label[b], sets.find_root(a) == sets.find_root(b));
    for (int a = 0; a < n; ++a) EXPECT_EQ(sets.find(a) == a, sets.is_root(a)) << a;
}

}  // namespace
