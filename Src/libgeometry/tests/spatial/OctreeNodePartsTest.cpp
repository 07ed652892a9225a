// The compact containers of an octree node behave like the plain containers
// they stand for (an ordered id set, eight child links) through every
// sequence of edits, in particular where the id set moves between its inline
// ids and its heap array, and where a child block grows, shrinks or goes away.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <vector>

#include "spatial/OctreeNodeParts.h"

namespace {

using xgm::ChildArray;
using xgm::LazyTriangleIdSet;
using xgm::TriangleIdSet;

template <class Set>
std::vector<unsigned> Ids(const Set& set)
{
    return std::vector<unsigned>(set.begin(), set.end());
}

// Random inserts and erases over a small id range (so that erases hit and
// sets pass the inline / heap boundary again and again), checked against
// std::set after every step.
template <class Set>
void CheckAgainstOrderedSet(unsigned nSeed, unsigned nRange, int nSteps)
{
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<unsigned> pickID(0, nRange - 1);
    std::bernoulli_distribution pickInsert(0.55);
    Set set;
    std::set<unsigned> reference;
    for (int i = 0; i < nSteps; ++i) {
        const unsigned nID = pickID(rng);
        if (pickInsert(rng)) {
            const bool bNew = reference.insert(nID).second;
            EXPECT_EQ(set.insert(nID), bNew) << "step " << i;
        } else {
            EXPECT_EQ(set.erase(nID), reference.erase(nID)) << "step " << i;
        }
        ASSERT_EQ(set.size(), reference.size()) << "step " << i;
        ASSERT_EQ(Ids(set), std::vector<unsigned>(reference.begin(), reference.end())) << "step " << i;
        EXPECT_EQ(set.count(nID), reference.count(nID)) << "step " << i;
        EXPECT_EQ(set.empty(), reference.empty());
    }
}

TEST(OctreeNodePartsTest, IdSetsMatchAnOrderedSetThroughRandomEdits)
{
    struct Case
    {
        unsigned nSeed;
        unsigned nRange;
        int nSteps;
    };
    // Ranges of a few ids keep the sets around the two inline ids; larger
    // ones let the heap array grow through several capacities.
    for (const Case& c : {Case{1, 3, 400}, Case{2, 6, 600}, Case{3, 40, 2000}, Case{4, 300, 4000}}) {
        SCOPED_TRACE(c.nRange);
        CheckAgainstOrderedSet<TriangleIdSet>(c.nSeed, c.nRange, c.nSteps);
        CheckAgainstOrderedSet<LazyTriangleIdSet>(c.nSeed, c.nRange, c.nSteps);
    }
}

TEST(OctreeNodePartsTest, IdSetCopiesAndSwapsKeepTheirOwnIds)
{
    for (unsigned nCount : {0u, 1u, 2u, 3u, 4u, 5u, 17u}) {
        SCOPED_TRACE(nCount);
        TriangleIdSet a;
        for (unsigned i = 0; i < nCount; ++i) {
            a.insert(100 - 3 * i);  // descending: every insertion goes to the front
        }
        std::vector<unsigned> vExpected;
        for (unsigned i = nCount; i-- > 0;) {
            vExpected.push_back(100 - 3 * i);
        }
        ASSERT_EQ(Ids(a), vExpected);

        TriangleIdSet copy(a);
        copy.insert(1000);
        EXPECT_EQ(Ids(a), vExpected);
        TriangleIdSet b;
        b.insert(7);
        b.swap(a);
        EXPECT_EQ(Ids(b), vExpected);
        EXPECT_EQ(Ids(a), std::vector<unsigned>{7});
        a = b;
        EXPECT_EQ(a, b);
        TriangleIdSet moved(std::move(b));
        EXPECT_EQ(Ids(moved), vExpected);
        moved.clear();
        EXPECT_TRUE(moved.empty());
        EXPECT_EQ(moved.GetHeapBytes(), 0u);
    }
    LazyTriangleIdSet lazy;
    EXPECT_EQ(lazy.begin(), lazy.end());
    lazy.insert(5);
    LazyTriangleIdSet lazyCopy(lazy);
    lazy.erase(5);
    EXPECT_TRUE(lazy.empty());
    EXPECT_EQ(lazy.GetHeapBytes(), 0u);
    EXPECT_EQ(Ids(lazyCopy), std::vector<unsigned>{5});
}

struct FakeNode
{
    int nTag = 0;
};

// Random attaches, replacements and detaches of the eight links, checked
// against a plain array after every step, read through indexing (const and
// not), iteration and the packed view.
TEST(OctreeNodePartsTest, ChildLinksMatchAPlainArrayThroughRandomEdits)
{
    std::array<FakeNode, 16> nodes;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pickOctant(0, 7), pickNode(-6, 15);
    ChildArray<FakeNode> children;
    std::array<FakeNode*, 8> reference{};
    for (int i = 0; i < 3000; ++i) {
        const int o = pickOctant(rng), n = pickNode(rng);
        FakeNode* pChild = n < 0 ? nullptr : &nodes[static_cast<size_t>(n)];
        children[o] = pChild;
        reference[static_cast<size_t>(o)] = pChild;

        const ChildArray<FakeNode>& view = children;
        std::vector<FakeNode*> vIterated(view.begin(), view.end());
        ASSERT_EQ(vIterated, std::vector<FakeNode*>(reference.begin(), reference.end())) << "step " << i;
        std::vector<FakeNode*> vPresent;
        unsigned nMask = 0;
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(view[k], reference[static_cast<size_t>(k)]);
            EXPECT_TRUE(children[k] == reference[static_cast<size_t>(k)]);
            if (reference[static_cast<size_t>(k)] != nullptr) {
                vPresent.push_back(reference[static_cast<size_t>(k)]);
                nMask |= 1u << k;
            }
        }
        ASSERT_EQ(view.Mask(), nMask);
        EXPECT_EQ(view.Empty(), nMask == 0);
        EXPECT_EQ(view.ChildCount(), vPresent.size());
        EXPECT_EQ(std::vector<FakeNode*>(view.Present(), view.Present() + view.ChildCount()), vPresent);
        EXPECT_EQ(view.GetHeapBytes() == 0, nMask == 0);
    }
    ChildArray<FakeNode> copy(children);
    children.Clear();
    EXPECT_TRUE(children.Empty());
    EXPECT_EQ(std::vector<FakeNode*>(copy.begin(), copy.end()), std::vector<FakeNode*>(reference.begin(), reference.end()));
}

}  // namespace
