/*
 * Checks xgm::dvector, a vector that stores its elements in separately allocated blocks, and the
 * BlockDivider helper, whose Divide must agree with integer division. The tests pin down when
 * blocks are allocated, retained and released, and that appending leaves existing elements at
 * their addresses. Two growth modes are covered: Fixed, with blocks of one size, and FromSmall,
 * whose first blocks are smaller. Assignment, reserving and uninitialised blocks are tested by
 * comparing a vector with its source, with a second dvector that took the same appends, or with a
 * std::vector.
 */
#include "base/dvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

template<size_t N>
struct Bytes
{
    // A char array has alignment 1 and no padding, so sizeof(Bytes<N>) is exactly N, even for
    // sizes such as 12 or 28.
    char data[N];
};

struct BlockSizeCase
{
    const char* pName;
    unsigned nActual;
    unsigned nExpected;
};

TEST(DVectorTest, DefaultBlockSizeHoldsAbout64KiB)
{
    // The expected counts are 65536 divided by the element size, rounded down: 65536 / 12 = 5461.3
    // gives 5461, and 65536 / 72 = 910.2 gives 910. A block size passed to the constructor is
    // taken as it is.
    const BlockSizeCase cases[] = {
        {"float", xgm::dvector<float>().GetBlockSize(), 16384},
        {"8 bytes", xgm::dvector<Bytes<8>>().GetBlockSize(), 8192},
        {"12 bytes", xgm::dvector<Bytes<12>>().GetBlockSize(), 5461},
        {"16 bytes", xgm::dvector<Bytes<16>>().GetBlockSize(), 4096},
        {"20 bytes", xgm::dvector<Bytes<20>>().GetBlockSize(), 3276},
        {"28 bytes", xgm::dvector<Bytes<28>>().GetBlockSize(), 2340},
        {"72 bytes", xgm::dvector<Bytes<72>>().GetBlockSize(), 910},
        {"80 bytes", xgm::dvector<Bytes<80>>().GetBlockSize(), 819},
        // Larger than a whole default block: still one element per block.
        {"70000 bytes", xgm::dvector<Bytes<70000>>().GetBlockSize(), 1},
        {"explicit", xgm::dvector<float>(100).GetBlockSize(), 100},
    };
    for (const BlockSizeCase& c : cases) {
        EXPECT_EQ(c.nActual, c.nExpected) << c.pName;
    }
}

TEST(DVectorTest, BlockIndexMatchesIntegerDivision)
{
    std::mt19937_64 random(99);
    // Mixes powers of two, the default block sizes of common element sizes, and the extremes 1 and
    // 0xFFFFFFFF.
    const unsigned divisors[] = {1, 2, 3, 7, 455, 819, 910, 1170, 1365, 1638, 2340, 2730,
                                 3276, 4096, 5461, 8192, 16384, 65535, 65536, 0xFFFFFFFFu};
    for (unsigned d : divisors) {
        const xgm::detail::BlockDivider divider(d);
        // d is widened before adding 1, since 0xFFFFFFFF + 1 would wrap to 0 in unsigned
        // arithmetic. The last two indices lie above the 32-bit range, where Divide must still be
        // exact.
        std::vector<size_t> indices = {0, 1, d - 1, d, size_t(d) + 1, 0xFFFFFFFEu, 0xFFFFFFFFu,
                                       0x100000000u, ~size_t(0)};
        // Both sides of many block boundaries, and random indices.
        for (size_t k = 1; k < 2000; ++k) {
            // Picks a random multiple of d that still fits in 32 bits. For d = 7 the factor is at
            // most 613566756, giving 4294967292. If the factor is 0, nEdge - 1 wraps to the
            // largest size_t, which is a valid index to divide as well.
            const size_t nEdge = (random() % (size_t(0xFFFFFFFFu) / d + 1)) * d;
            indices.push_back(nEdge);
            indices.push_back(nEdge - 1);
            indices.push_back(random() & 0xFFFFFFFFu);
        }
        for (size_t i : indices) {
            ASSERT_EQ(divider.Divide(i), i / d) << "i " << i << " d " << d;
        }
    }
}

TEST(DVectorTest, AppendingNeverMovesElements)
{
    xgm::dvector<int> v(4);
    std::vector<const int*> addresses;
    for (int i = 0; i < 1000; ++i) {
        v.push_back(i);
        addresses.push_back(&v[i]);
    }
    ASSERT_EQ(v.size(), 1000u);
    // 1000 / 4 = 250: filling the last block exactly does not allocate the next one. Resizing to
    // an exact multiple behaves differently and does leave an empty block at the end.
    EXPECT_EQ(v.GetBlockCount(), 250u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(&v[i], addresses[i]);
        EXPECT_EQ(v[i], i);
    }
}

TEST(DVectorTest, AppendReturnsTheNewLastElement)
{
    xgm::dvector<int> v(3);
    for (int i = 0; i < 7; ++i) {
        int& x = v.append();
        x = 10 * i;
        // The returned reference must be the stored element itself, not a copy, because callers
        // write the value through it.
        EXPECT_EQ(&x, &v[i]);
    }
    EXPECT_EQ(v.size(), 7u);
    EXPECT_EQ(v[6], 60);
    const xgm::dvector<int>& c = v;
    EXPECT_EQ(c[4], 40);
}

TEST(DVectorTest, ResizeToExactMultipleLeavesEmptyLastBlock)
{
    xgm::dvector<int> v(4);
    v.resize(8);
    EXPECT_EQ(v.size(), 8u);
    // Block 8 / 4 = 2, where the next element will go, is allocated along with the two full ones.
    EXPECT_EQ(v.GetBlockCount(), 3u);

    // The next append goes to position 0 of the empty third block.
    v.push_back(42);
    EXPECT_EQ(v.size(), 9u);
    EXPECT_EQ(v.GetBlockCount(), 3u);
    EXPECT_EQ(v[8], 42);
    v.push_back(43);
    // Positions 8 and 9 share the third block, and elements within one block are contiguous.
    EXPECT_EQ(&v[9], &v[8] + 1);
}

TEST(DVectorTest, ResizeKeepsValuesAndExposesDefaultsInFreshBlocks)
{
    xgm::dvector<int> v(4);
    for (int i = 0; i < 6; ++i) {
        v.push_back(i + 1);
    }
    v.resize(11);
    EXPECT_EQ(v.size(), 11u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i], i + 1);
    }
    // Positions 6 and 7 belong to the second block, which existed before the resize, so only
    // positions in the new third block are expected to read 0.
    EXPECT_EQ(v[8], 0);  // fresh block
    EXPECT_EQ(v[10], 0);

    v.resize(5);
    EXPECT_EQ(v.size(), 5u);
    // Shrinking to 5 gives up the third block but keeps the second, which holds position 4 and
    // takes the next append at position 5.
    EXPECT_EQ(v.GetBlockCount(), 2u);
    EXPECT_EQ(v[4], 5);
    v.push_back(99);
    EXPECT_EQ(v[5], 99);
}

TEST(DVectorTest, ResizeToZeroReleasesAllBlocks)
{
    xgm::dvector<int> v(4);
    v.resize(10);
    v.resize(0);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_EQ(v.GetBlockCount(), 0u);
    // With no blocks left, only the fixed part of GetByteCount remains, the same 73 bytes a newly
    // built vector reports.
    EXPECT_EQ(v.GetByteCount(), 73u);
    v.push_back(7);
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], 7);
}

TEST(DVectorTest, ClearKeepingMemoryReusesRetainedBlocks)
{
    xgm::dvector<int> v(4);
    for (int i = 0; i < 12; ++i) {
        v.push_back(i);
    }
    // Remembers where each block starts, to tell reused blocks from newly allocated ones later.
    const int* pBlocks[3] = {&v[0], &v[4], &v[8]};

    v.clear(false);
    EXPECT_EQ(v.size(), 0u);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.GetBlockCount(), 3u);

    // 2 x block size + 1 elements fit into the three retained blocks.
    for (int i = 0; i < 9; ++i) {
        v.push_back(100 + i);
    }
    EXPECT_EQ(v.GetBlockCount(), 3u);
    EXPECT_EQ(&v[0], pBlocks[0]);
    EXPECT_EQ(&v[4], pBlocks[1]);
    EXPECT_EQ(&v[8], pBlocks[2]);
    EXPECT_EQ(v[8], 108);

    // Without an argument, clear releases the blocks too, unlike clear(false) above.
    v.clear();
    EXPECT_EQ(v.GetBlockCount(), 0u);
    EXPECT_EQ(v.size(), 0u);
}

// Reserving allocates the blocks that appends up to the reserved size would,
// and nothing else changes: size, values, and where later elements go.
TEST(DVectorTest, ReserveAllocatesAheadWithoutChangingContents)
{
    struct Case
    {
        const char* pName;
        xgm::BlockGrowth eGrowth;
        size_t nBefore;   // elements appended before reserving
        size_t nReserve;  // reserved size
    };
    const Case cases[] = {{"fixed, empty", xgm::BlockGrowth::Fixed, 0, 250},
                          {"fixed, partly filled", xgm::BlockGrowth::Fixed, 130, 401},
                          {"fixed, below the size", xgm::BlockGrowth::Fixed, 300, 20},
                          {"small blocks, empty", xgm::BlockGrowth::FromSmall, 0, 1000},
                          {"small blocks, partly filled", xgm::BlockGrowth::FromSmall, 50, 313}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        xgm::dvector<int> v(100, false, c.eGrowth);
        // Supplies the expected block count and byte count, so the test needs no formula for
        // either growth mode. With 50 elements and a reserve of 313 under FromSmall, both must end
        // with six blocks: 16 + 32 + 64 + 3 * 100 = 412 entries.
        xgm::dvector<int> grown(100, false, c.eGrowth);  // the same appends, never reserved
        for (size_t i = 0; i < c.nBefore; ++i) {
            v.push_back(static_cast<int>(i));
        }
        // A reserve below the current size must change nothing, so the target is then the size
        // itself: 300 elements with reserve(20) stay at three blocks.
        const size_t nTarget = std::max(c.nBefore, c.nReserve);
        for (size_t i = 0; i < nTarget; ++i) {
            grown.push_back(static_cast<int>(i));
        }
        v.reserve(c.nReserve);
        EXPECT_EQ(v.size(), c.nBefore);
        EXPECT_EQ(v.GetBlockCount(), grown.GetBlockCount());
        EXPECT_EQ(v.GetBlockByteCount(), grown.GetBlockByteCount());
        // Read after reserve, so the check at the end covers the appends that follow it. There is
        // no last element to track when the vector started empty.
        const int* pLast = c.nBefore > 0 ? &v[c.nBefore - 1] : nullptr;
        for (size_t i = c.nBefore; i < nTarget; ++i) {
            v.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(v.GetBlockCount(), grown.GetBlockCount());  // no block was added
        ASSERT_EQ(v.size(), nTarget);
        for (size_t i = 0; i < nTarget; ++i) {
            ASSERT_EQ(v[i], static_cast<int>(i)) << i;
        }
        if (pLast != nullptr) {
            EXPECT_EQ(&v[c.nBefore - 1], pLast);
        }
    }
}

TEST(DVectorTest, ByteCountCountsAllocatedBlocks)
{
    xgm::dvector<int> v(4);
    EXPECT_EQ(v.GetByteCount(), 73u);
    for (int i = 0; i < 5; ++i) {
        v.push_back(i);
    }
    // Each block counts its full capacity plus 24 bytes, however few elements it holds. Five ints
    // in blocks of four make two blocks, hence 2 * (16 + 24) = 80 bytes with a 4-byte int.
    EXPECT_EQ(v.GetBlockByteCount(), 2u * (4 * sizeof(int) + 24));
    EXPECT_EQ(v.GetByteCount(), v.GetBlockByteCount() + 73);
    v.clear(false);  // retained blocks still count
    EXPECT_EQ(v.GetBlockByteCount(), 2u * (4 * sizeof(int) + 24));
}

struct AssignCase
{
    const char* pName;
    unsigned nSourceBlock;
    unsigned nTargetBlock;
    size_t nSourceSize;
    size_t nTargetSize;
    bool bMemcpy;
    // Rows that leave out the growth modes get fixed blocks on both sides.
    xgm::BlockGrowth eSourceGrowth = xgm::BlockGrowth::Fixed;
    xgm::BlockGrowth eTargetGrowth = xgm::BlockGrowth::Fixed;
};

const xgm::BlockGrowth kSmall = xgm::BlockGrowth::FromSmall;
const xgm::BlockGrowth kFixed = xgm::BlockGrowth::Fixed;

// The rows vary which side is larger, whether the block layouts match, and whether the source ends
// on a block boundary. In the last row 113 elements fill the three small blocks (112 entries) and
// put one element into the first whole block.
const AssignCase kAssignCases[] = {
    {"same block size, grow", 4, 4, 10, 3, false},
    {"same block size, shrink", 4, 4, 3, 10, false},
    {"different block size", 4, 7, 10, 3, false},
    {"different block size, memcpy", 4, 7, 10, 20, true},
    {"exact multiple", 5, 5, 10, 0, true},
    {"empty source", 4, 3, 0, 9, false},
    {"small first blocks into fixed ones", 100, 100, 300, 20, false, kSmall, kFixed},
    {"fixed blocks into small first ones", 100, 100, 300, 20, true, kFixed, kSmall},
    {"small first blocks, memcpy", 100, 100, 113, 250, true, kSmall, kSmall},
};

// Fills a source and a target as the row says, assigns, and checks that the target takes over the
// source's values, block size and growth mode. makeValue must return the same value for the same
// index, since it is called again to compute what is expected.
template<class T, class MakeValue>
void CheckAssignment(const AssignCase& c, MakeValue makeValue)
{
    SCOPED_TRACE(c.pName);
    xgm::dvector<T> source(c.nSourceBlock, false, c.eSourceGrowth);
    for (size_t i = 0; i < c.nSourceSize; ++i) {
        source.push_back(makeValue(i));
    }
    xgm::dvector<T> target(c.nTargetBlock, c.bMemcpy, c.eTargetGrowth);
    for (size_t i = 0; i < c.nTargetSize; ++i) {
        // Starts at 1000 so that leftover target elements cannot be mistaken for source elements,
        // whose indices stay below 300.
        target.push_back(makeValue(1000 + i));
    }
    target = source;
    EXPECT_EQ(target.GetBlockSize(), c.nSourceBlock);
    EXPECT_EQ(target.GetGrowth(), c.eSourceGrowth);
    ASSERT_EQ(target.size(), c.nSourceSize);
    for (size_t i = 0; i < c.nSourceSize; ++i) {
        EXPECT_EQ(target[i], makeValue(i));
    }
    // The copy is independent and keeps growing normally.
    target.push_back(makeValue(77));
    EXPECT_EQ(target[c.nSourceSize], makeValue(77));
    EXPECT_EQ(source.size(), c.nSourceSize);
}

TEST(DVectorTest, AssignmentCopiesElementsAndAdoptsBlockSize)
{
    for (const AssignCase& c : kAssignCases) {
        CheckAssignment<int>(c, [](size_t i) { return static_cast<int>(3 * i + 1); });
        // A non-trivial element type is always copied element by element.
        CheckAssignment<std::string>(c, [](size_t i) { return "s" + std::to_string(i); });
    }
}

// Small first blocks: 16, 32, 64 entries while the next stays below the block
// size (100 here, so 112 entries in three small blocks), then whole blocks.
TEST(DVectorTest, SmallFirstBlocksDoubleUpToTheBlockSize)
{
    xgm::dvector<int> v(100, false, kSmall);
    EXPECT_EQ(v.GetBlockByteCount(), 0u);
    std::vector<const int*> addresses;
    struct Step
    {
        size_t nSize;          // after appending up to this size
        size_t nBlocks;        // blocks allocated
        size_t nBlockEntries;  // entries they hold together
    };
    // Entries add up as 16, 16 + 32 = 48, 48 + 64 = 112, then 100 more per block: 1000 elements
    // need nine whole blocks, so 12 blocks with 1012 entries. Sizes must not decrease from row to
    // row, because the loop only appends.
    const Step steps[] = {{1, 1, 16},     {16, 1, 16},   {17, 2, 48},   {48, 2, 48},
                          {49, 3, 112},   {112, 3, 112}, {113, 4, 212}, {212, 4, 212},
                          {213, 5, 312}, {1000, 12, 1012}};
    for (const Step& step : steps) {
        while (v.size() < step.nSize) {
            v.push_back(static_cast<int>(v.size()));
            addresses.push_back(&v[v.size() - 1]);
        }
        SCOPED_TRACE(step.nSize);
        EXPECT_EQ(v.GetBlockCount(), step.nBlocks);
        EXPECT_EQ(v.GetBlockByteCount(), step.nBlockEntries * sizeof(int) + 24 * step.nBlocks);
    }
    for (size_t i = 0; i < v.size(); ++i) {
        ASSERT_EQ(v[i], static_cast<int>(i));
        ASSERT_EQ(&v[i], addresses[i]) << i;  // appends never moved an element
    }
    EXPECT_EQ(&v[111], &v[48] + 63);  // the third block holds 48 .. 111

    // Resizing lands in the block that holds the new size, small or whole.
    for (size_t n : {5u, 16u, 47u, 112u, 150u, 700u, 3u}) {
        SCOPED_TRACE(n);
        v.resize(n);
        ASSERT_EQ(v.size(), n);
        v.push_back(-1);
        EXPECT_EQ(v[n], -1);
        EXPECT_EQ(v.size(), n + 1);
    }
    // No resize went below 3, so elements 0..2 survive from the first fill, while position 3 was
    // overwritten with -1.
    EXPECT_EQ(v[2], 2);
    v.clear(false);
    EXPECT_TRUE(v.empty());
    v.push_back(9);
    EXPECT_EQ(&v[0], addresses[0]);  // kept blocks are reused
    v.clear();
    EXPECT_EQ(v.GetBlockCount(), 0u);
}

// A block size of 16 or less leaves no room for smaller blocks.
TEST(DVectorTest, SmallFirstBlocksNeedARoomyBlockSize)
{
    xgm::dvector<int> v(16, false, kSmall);
    // The requested mode is replaced by Fixed, and GetGrowth reports the mode in effect. The 40
    // elements then take three blocks of 16; a second block of 32 entries would have made two
    // enough.
    EXPECT_EQ(v.GetGrowth(), kFixed);
    for (int i = 0; i < 40; ++i) {
        v.push_back(i);
    }
    EXPECT_EQ(v.GetBlockCount(), 3u);
    EXPECT_EQ(v[39], 39);
}

TEST(DVectorTest, AssignmentFromVectorWithRetainedBlocks)
{
    xgm::dvector<int> source(4);
    for (int i = 0; i < 12; ++i) {
        source.push_back(i);
    }
    source.clear(false);
    source.push_back(5);  // size 1, three blocks allocated

    xgm::dvector<int> target(4);
    target = source;
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0], 5);
    // Assignment allocates for the elements in use, not for the blocks the source has retained, so
    // one element needs one block.
    EXPECT_EQ(target.GetBlockCount(), 1u);
}

TEST(DVectorTest, SelfAssignmentAndCopyConstruction)
{
    xgm::dvector<std::string> v(2);
    for (int i = 0; i < 5; ++i) {
        v.push_back(std::to_string(i));
    }
    xgm::dvector<std::string>& alias = v;
    // Assigns the vector to itself through a reference. The elements must survive, so the
    // assignment must not release them before reading them.
    v = alias;
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[4], "4");

    xgm::dvector<std::string> copy(v);
    EXPECT_EQ(copy.GetBlockSize(), 2u);
    ASSERT_EQ(copy.size(), 5u);
    copy[0] = "changed";
    EXPECT_EQ(v[0], "0");
}

// Blocks that are not cleared when allocated hold exactly what was written,
// lay out their blocks as cleared ones do, copy and free alike; element types
// that need construction are value-initialised all the same.
struct Record
{
    // This initialiser makes the default constructor non-trivial, although Record stays trivially
    // copyable. fValue has none, so a default-initialised Record holds an indeterminate float
    // until it is written.
    uint32_t nID = 7;
    float fValue;
};

template<class T>
struct UninitialisedOps
{
    // Appends, grows, shrinks, clears keeping memory, reserves and copies both
    // vectors the same way and returns false on the first difference.
    static ::testing::AssertionResult Run(xgm::BlockGrowth eGrowth, unsigned nBlockSize, T (*make)(int))
    {
        // raw and cleared differ only in BlockInit and go through the same operations, while
        // reference holds the expected values.
        xgm::dvector<T> raw(nBlockSize, false, eGrowth, xgm::BlockInit::Uninitialised);
        xgm::dvector<T> cleared(nBlockSize, false, eGrowth, xgm::BlockInit::Value);
        std::vector<T> reference;
        auto Append = [&](int i) {
            // Assigning through the returned reference needs a live object there, so for
            // std::string the slot must already be constructed even in an uninitialised block.
            raw.append() = make(i);
            cleared.append() = make(i);
            reference.push_back(make(i));
        };
        // Compares sizes with the reference, block counts between the two dvectors, and then the
        // elements of raw. Every position of raw below its size must have been written before this
        // is called.
        auto Same = [&](const char* szStep) -> ::testing::AssertionResult {
            if (raw.size() != reference.size() || cleared.size() != reference.size() ||
                raw.GetBlockCount() != cleared.GetBlockCount()) {
                return ::testing::AssertionFailure() << szStep << ": sizes or block counts differ";
            }
            for (size_t i = 0; i < reference.size(); ++i) {
                if (!(raw[i] == reference[i])) {
                    return ::testing::AssertionFailure() << szStep << ": element " << i << " differs";
                }
            }
            return ::testing::AssertionSuccess();
        };
        for (int i = 0; i < 100; ++i) {
            Append(i);
        }
        if (auto r = Same("appends"); !r) {
            return r;
        }
        raw.resize(40);
        cleared.resize(40);
        reference.resize(40);
        if (auto r = Same("shrink"); !r) {
            return r;
        }
        // Reserving before the clear leaves room for 300 elements, so the 250 appended next go
        // into retained blocks. Their numbers start at 1000, which tells a new Record from one
        // left over from the first fill.
        raw.reserve(300);
        cleared.reserve(300);
        raw.clear(false);
        cleared.clear(false);
        reference.clear();
        for (int i = 0; i < 250; ++i) {
            Append(1000 + i);
        }
        if (auto r = Same("refill after a clear keeping memory"); !r) {
            return r;
        }
        raw.resize(260);
        cleared.resize(260);
        // The resize exposes positions 250..259 without giving them a value in raw for types such
        // as Record, so each one is written before the next comparison reads it.
        for (size_t i = 250; i < 260; ++i) {
            raw[i] = make(int(i));
            cleared[i] = make(int(i));
            reference.push_back(make(int(i)));
        }
        if (auto r = Same("grow and write"); !r) {
            return r;
        }
        xgm::dvector<T> copy(raw);
        xgm::dvector<T> assigned(nBlockSize, false, eGrowth, xgm::BlockInit::Uninitialised);
        assigned = raw;
        for (size_t i = 0; i < reference.size(); ++i) {
            if (!(copy[i] == reference[i]) || !(assigned[i] == reference[i])) {
                return ::testing::AssertionFailure() << "copies differ at " << i;
            }
        }
        // Confirms that being copied from left raw itself unchanged.
        return Same("after copying");
    }
};

// Defined after the template that uses it, yet found by argument-dependent lookup when Run is
// instantiated. That works only while it stays in the same namespace as Record.
bool operator==(const Record& a, const Record& b)
{
    return a.nID == b.nID && a.fValue == b.fValue;
}

TEST(DVectorTest, UninitialisedBlocksHoldWhatIsWritten)
{
    struct Case
    {
        const char* szName;
        xgm::BlockGrowth eGrowth;
        unsigned nBlockSize;
    };
    const Case cases[] = {
        {"fixed blocks", xgm::BlockGrowth::Fixed, 32},
        {"small first blocks", xgm::BlockGrowth::FromSmall, 64},
        {"one-element blocks", xgm::BlockGrowth::Fixed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // The lambdas capture nothing and so convert to the plain function pointer Run expects.
        // Run returns an AssertionResult, so a failure names the step and the element.
        EXPECT_TRUE(UninitialisedOps<Record>::Run(c.eGrowth, c.nBlockSize, [](int i) {
            Record r;
            r.nID = uint32_t(i);
            r.fValue = float(i) * 0.5f;
            return r;
        }));
        EXPECT_TRUE(UninitialisedOps<std::string>::Run(c.eGrowth, c.nBlockSize, [](int i) {
            return std::string(40, char('a' + i % 26));  // longer than the short-string buffer
        }));
    }
    // A type that needs construction still starts as a default value.
    xgm::dvector<std::string> strings(8, false, xgm::BlockGrowth::Fixed, xgm::BlockInit::Uninitialised);
    // Twenty strings span three blocks of eight, and none of them is written before being read.
    strings.resize(20);
    for (size_t i = 0; i < strings.size(); ++i) {
        EXPECT_TRUE(strings[i].empty());
    }
}

}  // namespace
