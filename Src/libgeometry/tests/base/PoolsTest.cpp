/*
 * Checks three layers that build on one another: a pool of fixed-size records, linked chains whose
 * entries come from such a pool, and id lists that keep seven ids in place and chain the rest. The
 * pool hands freed records out again last freed first, and some chain and list tests read the
 * order of freeing from the addresses they get back. The list tests share one pool and one list
 * through a fixture; the list does not own the pool, so it must be cleared with that pool before
 * it is filled afresh. The last test plays random adds and removals against a plain vector.
 */
#include "base/InlineIDList.h"
#include "base/ListPool.h"
#include "base/MemoryPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace {

struct Node
{
    int a;
    double b;
};

TEST(PoolMemoryTest, FreedRecordsAreReusedLastFreedFirst)
{
    xgm::MemoryPool<Node> pool;
    Node* p0 = pool.Allocate();
    Node* p1 = pool.Allocate();
    Node* p2 = pool.Allocate();
    EXPECT_EQ(std::set<Node*>({p0, p1, p2}).size(), 3u);
    EXPECT_EQ(pool.GetAllocatedCount(), 3u);

    p1->a = 11;
    pool.Free(p0);
    pool.Free(p1);
    pool.Free(nullptr);  // ignored
    EXPECT_EQ(pool.GetFreeCount(), 2u);
    Node* q = pool.Allocate();
    EXPECT_EQ(q, p1);
    EXPECT_EQ(q->a, 11);  // a reused record keeps its contents
    EXPECT_EQ(pool.Allocate(), p0);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    // Reuse does not raise the allocated count: both records came from the free list, not from a
    // block.
    EXPECT_EQ(pool.GetAllocatedCount(), 3u);
}

TEST(PoolMemoryTest, RecordsNeverMoveWhileThePoolGrows)
{
    xgm::MemoryPool<Node> pool(8);
    std::vector<Node*> records;
    for (int i = 0; i < 100; ++i) {
        Node* p = pool.Allocate();
        p->a = i;
        records.push_back(p);
    }
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(records[i]->a, i);
    }
    // Twelve blocks of 8 hold 96 records, so 100 need a thirteenth. The values above were read
    // through the old pointers after that growth, so a new block must not move the earlier ones.
    EXPECT_EQ(pool.GetBlockCount(), 13u);
}

TEST(PoolMemoryTest, ClearForgetsRecordsAndKeepsBlocks)
{
    xgm::MemoryPool<Node> pool(4);
    Node* pFirst = pool.Allocate();
    std::vector<Node*> records;
    for (int i = 0; i < 9; ++i) {
        records.push_back(pool.Allocate());
    }
    for (Node* p : records) {
        pool.Free(p);
    }
    const size_t nBlocks = pool.GetBlockCount();
    // One record and then nine make ten, which blocks of 4 hold as 4 + 4 + 2.
    EXPECT_EQ(nBlocks, 3u);
    pool.Clear();
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(pool.GetAllocatedCount(), 0u);
    EXPECT_EQ(pool.GetBlockCount(), nBlocks);
    // Allocation starts over at the first record of the first block. The free list has to be empty
    // by then, or a record listed there could be handed out twice.
    EXPECT_EQ(pool.Allocate(), pFirst);
}

TEST(PoolMemoryTest, ByteCountAddsFreeListAndBlocks)
{
    xgm::MemoryPool<Node> pool(4);
    EXPECT_EQ(pool.GetByteCount(), 137u);
    Node* p = pool.Allocate();
    pool.Allocate();
    pool.Free(p);
    // One freed record costs a pointer on the free list, and the block counts in full though two
    // of its four records were taken. With a 16-byte Node and 8-byte pointers that is 8 + (64 +
    // 24) + 137 = 233.
    EXPECT_EQ(pool.GetByteCount(), sizeof(Node*) + (4 * sizeof(Node) + 24) + 137);
}

using UIntPool = xgm::ListPool<uint32_t>;
using Entry = UIntPool::Entry;

std::vector<uint32_t> ChainValues(const Entry* pHead)
{
    std::vector<uint32_t> values;
    for (; pHead != nullptr; pHead = pHead->pNext) {
        values.push_back(pHead->value);
    }
    return values;
}

TEST(PoolListTest, EntryIsSixteenBytes)
{
    EXPECT_EQ(sizeof(Entry), 16u);
    // The block size is a number of entries, not bytes: 4096 entries of 16 bytes fill 65536 bytes.
    EXPECT_EQ(xgm::dvector<Entry>().GetBlockSize(), 4096u);
}

TEST(PoolListTest, AppendKeepsOrder)
{
    UIntPool pool;
    Entry* pHead = nullptr;
    for (uint32_t v : {5u, 3u, 9u}) {
        // The head is passed by reference because the first append, onto a null head, has to set
        // it.
        pool.Append(pHead, v);
    }
    EXPECT_EQ(ChainValues(pHead), (std::vector<uint32_t>{5, 3, 9}));
}

TEST(PoolListTest, RemoveUnlinksTheFirstMatch)
{
    const struct
    {
        uint32_t nValue;
        bool bFound;
        std::vector<uint32_t> remaining;
    } cases[] = {
        {1, true, {2, 3, 2}},
        {2, true, {1, 3, 2}},
        {3, true, {1, 2, 2}},
        {7, false, {1, 2, 3, 2}},
    };
    // The chain is 1, 2, 3, 2. Removing 1 replaces the head, removing 2 takes the first of the
    // two, and a value not found must leave both the chain and the free list alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nValue);
        UIntPool pool;
        Entry* pHead = nullptr;
        for (uint32_t v : {1u, 2u, 3u, 2u}) {
            pool.Append(pHead, v);
        }
        EXPECT_EQ(pool.Remove(pHead, c.nValue), c.bFound);
        EXPECT_EQ(ChainValues(pHead), c.remaining);
        EXPECT_EQ(pool.GetPool().GetFreeCount(), c.bFound ? 1u : 0u);
    }

    UIntPool pool;
    Entry* pEmpty = nullptr;
    EXPECT_FALSE(pool.Remove(pEmpty, 1));
    EXPECT_EQ(pEmpty, nullptr);
}

TEST(PoolListTest, FreeChainReturnsEveryEntry)
{
    UIntPool pool;
    Entry* pHead = nullptr;
    for (uint32_t v : {1u, 2u, 3u}) {
        pool.Append(pHead, v);
    }
    // Read before the chain is freed; afterwards it serves as an address to compare with, not as
    // an entry to follow.
    const Entry* pLast = pHead->pNext->pNext;
    pool.FreeChain(pHead);
    EXPECT_EQ(pool.GetPool().GetFreeCount(), 3u);
    Entry* pOther = nullptr;
    pool.Append(pOther, 8);
    EXPECT_EQ(pOther, pLast);  // the last entry was freed last

    pool.Clear();
    EXPECT_EQ(pool.GetPool().GetFreeCount(), 0u);
    EXPECT_EQ(pool.GetPool().GetAllocatedCount(), 0u);
}

// Inline lists: the mesh's vertex adjacency lists.
class InlineIDListTest : public testing::Test
{
protected:
    // Reset() starts a list that holds nothing yet. It is not given the pool, so a list with
    // chained ids goes through Clear(m_pool) instead.
    void SetUp() override { m_list.Reset(); }

    // Appends 10, 20, ... 10 * nCount to whatever the list holds, so loops clear it first. As the
    // ids are multiples of ten, 5 and 95 can serve as ids that are missing.
    void Fill(uint32_t nCount)
    {
        for (uint32_t i = 1; i <= nCount; ++i) {
            m_list.Add(10 * i, m_pool);
        }
    }
    std::vector<uint32_t> Values() const
    {
        std::vector<uint32_t> values;
        m_list.CopyTo(values);
        return values;
    }
    // Freeing leaves the allocated count as it is, so entries in use are those allocated less
    // those waiting on the free list.
    size_t EntriesInUse() const
    {
        return m_pool.GetPool().GetAllocatedCount() - m_pool.GetPool().GetFreeCount();
    }

    UIntPool m_pool;
    xgm::InlineIDList m_list;
};

TEST_F(InlineIDListTest, IsAFortyByteRecord)
{
    EXPECT_EQ(sizeof(xgm::InlineIDList), 40u);
}

TEST_F(InlineIDListTest, SevenIdsFitInPlace)
{
    Fill(7);
    EXPECT_EQ(m_list.size(), 7u);
    EXPECT_EQ(m_list.ChainHead(), nullptr);
    EXPECT_EQ(EntriesInUse(), 0u);

    // The eighth id is the first to need the pool: one entry is taken and becomes the chain's
    // head.
    m_list.Add(80, m_pool);
    EXPECT_EQ(EntriesInUse(), 1u);
    ASSERT_NE(m_list.ChainHead(), nullptr);
    EXPECT_EQ(m_list.ChainHead()->value, 80u);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{10, 20, 30, 40, 50, 60, 70, 80}));
}

TEST_F(InlineIDListTest, RemovingAnInlineIdPullsTheChainIntoSlotSix)
{
    for (uint32_t nRemoved = 1; nRemoved <= 7; ++nRemoved) {
        SCOPED_TRACE(nRemoved);
        m_list.Clear(m_pool);
        Fill(8);
        // The ids behind the gap move left and the chained 80 moves into the last inline slot, its
        // entry going back to the pool. Removing 30 leaves 10 20 40 50 60 70 80. A chain thus
        // exists only while the seven inline slots are full.
        EXPECT_TRUE(m_list.RemoveValue(10 * nRemoved, m_pool));
        EXPECT_EQ(m_list.size(), 7u);
        EXPECT_EQ(m_list.ChainHead(), nullptr);
        EXPECT_EQ(m_list.values[6], 80u);
        EXPECT_EQ(EntriesInUse(), 0u);
        std::vector<uint32_t> expected;
        for (uint32_t i = 1; i <= 8; ++i) {
            if (i != nRemoved) {
                expected.push_back(10 * i);
            }
        }
        EXPECT_EQ(Values(), expected);
    }
}

TEST_F(InlineIDListTest, RemovingAChainedIdKeepsOrder)
{
    Fill(10);
    // The chain holds 80, 90, 100; taking out its middle entry leaves the inline ids where they
    // are and two entries in use.
    EXPECT_TRUE(m_list.RemoveValue(90, m_pool));
    EXPECT_EQ(m_list.size(), 9u);
    EXPECT_EQ(Values(), (std::vector<uint32_t>{10, 20, 30, 40, 50, 60, 70, 80, 100}));
    EXPECT_EQ(EntriesInUse(), 2u);
}

// The chain is a ring held by its last entry: removing any entry, the last
// one included, must keep later appends at the end.
TEST_F(InlineIDListTest, AppendsAfterAnyRemovalGoToTheEnd)
{
    // These counts give chains of one, two and five entries. With 8 ids a removal leaves no chain,
    // so the append of 999 has to start a new one.
    for (uint32_t nCount : {8u, 9u, 12u}) {
        for (uint32_t nRemoved = 1; nRemoved <= nCount; ++nRemoved) {
            SCOPED_TRACE(testing::Message() << nCount << " ids, removing " << 10 * nRemoved);
            m_list.Clear(m_pool);
            Fill(nCount);
            ASSERT_TRUE(m_list.RemoveValue(10 * nRemoved, m_pool));
            m_list.Add(999, m_pool);
            m_list.Add(1000, m_pool);
            std::vector<uint32_t> expected;
            for (uint32_t i = 1; i <= nCount; ++i) {
                if (i != nRemoved) {
                    expected.push_back(10 * i);
                }
            }
            expected.push_back(999);
            expected.push_back(1000);
            EXPECT_EQ(Values(), expected);
            EXPECT_EQ(m_list.size(), nCount + 1);
            // One id went and two came, so nCount + 1 remain, seven of them in place.
            EXPECT_EQ(EntriesInUse(), nCount + 1 - 7);
            EXPECT_TRUE(m_list.Contains(1000));
        }
    }
    m_list.Clear(m_pool);
    EXPECT_EQ(EntriesInUse(), 0u);
}

TEST_F(InlineIDListTest, RemovingAMissingIdChangesNothing)
{
    // An empty list, a partly filled one, one with its slots just full and one with a chain: the
    // search must end in each without a match.
    for (uint32_t nCount : {0u, 3u, 7u, 9u}) {
        SCOPED_TRACE(nCount);
        m_list.Clear(m_pool);
        Fill(nCount);
        const std::vector<uint32_t> before = Values();
        EXPECT_FALSE(m_list.RemoveValue(5, m_pool));
        EXPECT_EQ(m_list.size(), nCount);
        EXPECT_EQ(Values(), before);
    }
}

TEST_F(InlineIDListTest, RemovingWithoutChainShiftsLeft)
{
    Fill(5);
    EXPECT_TRUE(m_list.RemoveValue(20, m_pool));
    EXPECT_TRUE(m_list.RemoveValue(50, m_pool));
    EXPECT_EQ(Values(), (std::vector<uint32_t>{10, 30, 40}));
    EXPECT_TRUE(m_list.Contains(30));
    EXPECT_FALSE(m_list.Contains(20));
}

TEST_F(InlineIDListTest, ClearGivesTheChainBack)
{
    Fill(9);
    const xgm::ListPool<uint32_t>::Entry* pEighth = m_list.ChainHead();
    const xgm::ListPool<uint32_t>::Entry* pNinth = m_list.ChainNext(pEighth);
    // Clear() frees the chain from its head on, 80 before 90, so the entry of the ninth id is the
    // next one reused.
    m_list.Clear(m_pool);
    EXPECT_EQ(m_list.size(), 0u);
    EXPECT_EQ(m_list.ChainHead(), nullptr);
    EXPECT_EQ(m_pool.GetPool().GetFreeCount(), 2u);

    // The next two allocations reuse both entries, the later freed first.
    xgm::ListPool<uint32_t>::Entry* pHead = nullptr;
    m_pool.Append(pHead, 1);
    m_pool.Append(pHead, 2);
    EXPECT_EQ(pHead, pNinth);
    EXPECT_EQ(pHead->pNext, pEighth);
}

TEST_F(InlineIDListTest, ContainsAndCopyToSeeChainedIds)
{
    Fill(9);
    EXPECT_TRUE(m_list.Contains(90));
    EXPECT_TRUE(m_list.Contains(10));
    EXPECT_FALSE(m_list.Contains(95));
    std::vector<uint32_t> values = {1};
    m_list.CopyTo(values);  // appends
    EXPECT_EQ(values.size(), 10u);
    EXPECT_EQ(values.front(), 1u);
    EXPECT_EQ(values.back(), 90u);
}

TEST_F(InlineIDListTest, MatchesAVectorUnderRandomAddAndRemove)
{
    std::mt19937 random(777);
    std::vector<uint32_t> reference;
    uint32_t nNext = 0;
    for (int step = 0; step < 5000; ++step) {
        // Below three ids an add is forced, so the removal branch has something to pick. Otherwise
        // adds have a 60% chance below 15 ids and 40% from there on, which pulls the size towards
        // 15, well into the chain.
        const bool bAdd = reference.size() < 3 ||
                          std::uniform_int_distribution<int>(0, 99)(random) < (reference.size() < 15 ? 60 : 40);
        if (bAdd) {
            m_list.Add(nNext, m_pool);
            // The ids are unique, so removing by value in the list and by position in the vector
            // takes out the same element.
            reference.push_back(nNext++);
        } else {
            const size_t k = std::uniform_int_distribution<size_t>(0, reference.size() - 1)(random);
            ASSERT_TRUE(m_list.RemoveValue(reference[k], m_pool));
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(k));
        }
        ASSERT_EQ(Values(), reference) << "step " << step;
        ASSERT_EQ(m_list.size(), reference.size());
        // The sizes are unsigned: without the test for more than seven, a short list would make
        // the difference wrap around.
        ASSERT_EQ(EntriesInUse(), reference.size() > 7 ? reference.size() - 7 : 0u);
    }
    m_list.Clear(m_pool);
    EXPECT_EQ(EntriesInUse(), 0u);
}

}  // namespace
