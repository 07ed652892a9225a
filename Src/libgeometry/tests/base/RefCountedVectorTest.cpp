/*
 * Checks a table that hands out slot ids, counts the uses of each slot and links its free slots
 * into a list, the last one freed being the next one reused. The order of that list shows only in
 * the ids insert() returns, so most tests end by draining it, which uses the table up. Assertion
 * tests set the break mode for a scope and read the report from a debug-output capture. Random
 * operations run beside a simple model, for two layouts: a count beside the value, and the state
 * kept inside the value itself.
 */
#include "base/RefCountedVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace {

using Table = xgm::RefCountedVector<int>;

// Inserts until every free slot is used and returns the ids handed out, which
// shows the free list's order. Stops at the first appended slot (so the list
// must be consistent: every free slot exactly once, then the bound).
std::vector<unsigned> DrainFreeList(Table& table)
{
    std::vector<unsigned> ids;
    // The bound is read before the loop, since the closing append raises size().
    const unsigned nBound = table.size();
    // At most nBound free slots and one append are possible, so the loop ends after nBound + 1
    // inserts even if the list ran in a circle.
    for (unsigned n = 0; n <= nBound; ++n) {
        const unsigned id = table.insert(-1);
        ids.push_back(id);
        if (id == nBound) {
            break;
        }
    }
    return ids;
}

std::vector<unsigned> ValidIds(const Table& table)
{
    // The iterators yield slot ids, not values, so they can fill the vector directly.
    return std::vector<unsigned>(table.begin(), table.end());
}

// Slots 0 to nCount - 1 are in use with count 1, and each holds its own id as value. Tests rely on
// this when they check that a slot was left untouched.
Table MakeTable(unsigned nCount)
{
    Table table;
    for (unsigned i = 0; i < nCount; ++i) {
        table.insert(static_cast<int>(i));
    }
    return table;
}

// Sets the break mode for one test and restores it.
class BreakModeScope
{
public:
    // The old mode is read in the initializer, before the body sets the new one. The destructor
    // puts it back also when a failed ASSERT leaves the test early.
    explicit BreakModeScope(int nMode) : m_nOld(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    ~BreakModeScope() { lgSetBreakMode(m_nOld); }

private:
    int m_nOld;
};

bool Reported(const xgm::DebugOutputCapture& capture, const std::string& expression)
{
    // The leading "] - " and the line end pin the whole expression, so a longer one that merely
    // contains it does not match. The spelling counts, down to the blank in "! isValid(nIndex)".
    return capture.Text().find("] - " + expression + "\n") != std::string::npos;
}

TEST(RefCountedVectorTest, FreedSlotsAreReusedLastFreedFirst)
{
    Table table = MakeTable(3);
    table.remove(1);
    EXPECT_EQ(table.insert(10), 1u);

    table.remove(0);
    // The list is now 2 -> 0, so the inserts get 2, then 0, then the appended slot 3. size() is
    // the bound with free slots included, count() the slots in use.
    table.remove(2);
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(table.insert(20), 2u);
    EXPECT_EQ(table.insert(30), 0u);
    EXPECT_EQ(table.insert(40), 3u);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.count(), 4u);
    EXPECT_EQ(table[0], 30);
    EXPECT_EQ(table[1], 10);
}

TEST(RefCountedVectorTest, RebuildFreeListReusesLowestIdFirst)
{
    Table table = MakeTable(6);
    table.remove(2);
    table.remove(5);
    // Without the rebuild slot 5, freed last, would come first. The rebuild goes by slot states
    // and forgets the order of freeing.
    table.rebuildFreeList();
    EXPECT_EQ(table.count(), 4u);
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{2, 5, 6}));
}

TEST(RefCountedVectorTest, InsertAtBeyondTheBoundFreesTheGap)
{
    Table table;
    // The value comes first, the slot second. Growing to 8 slots pushes 0 to 7 onto the free list,
    // from which 7 is then taken.
    EXPECT_EQ(table.insertAt(70, 7), 7u);
    EXPECT_EQ(table.size(), 8u);
    EXPECT_EQ(table.count(), 1u);
    EXPECT_TRUE(table.isValid(7));
    EXPECT_EQ(table[7], 70);
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_FALSE(table.isValid(i)) << i;
        EXPECT_EQ(table.refCount(i), 0u) << i;
    }
    // Slot 6 was pushed last before 7 was unlinked.
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{6, 5, 4, 3, 2, 1, 0, 8}));
}

TEST(RefCountedVectorTest, InsertAtUnlinksFromAnyPlaceInTheFreeList)
{
    // Free list after removing 1, 3, 5: 5 -> 3 -> 1.
    const struct
    {
        const char* pName;
        unsigned nIndex;
        std::vector<unsigned> remaining;
    } cases[] = {
        {"head", 5, {3, 1, 6}},
        {"middle", 3, {5, 1, 6}},
        {"end", 1, {5, 3, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        Table table = MakeTable(6);
        table.remove(1);
        table.remove(3);
        table.remove(5);
        // The slot's neighbours in the list must be joined: taking 3 out of 5 -> 3 -> 1 leaves 5
        // -> 1. The trailing 6 of each expected row is the append that ends the drain.
        EXPECT_EQ(table.insertAt(99, c.nIndex), c.nIndex);
        EXPECT_TRUE(table.isValid(c.nIndex));
        EXPECT_EQ(table[c.nIndex], 99);
        EXPECT_EQ(table.count(), 4u);
        EXPECT_EQ(DrainFreeList(table), c.remaining);
    }
}

TEST(RefCountedVectorTest, InsertAtTheBound)
{
    // Without free slots: a plain append.
    Table full = MakeTable(3);
    EXPECT_EQ(full.insertAt(5, 3), 3u);
    EXPECT_EQ(full.size(), 4u);
    EXPECT_EQ(DrainFreeList(full), (std::vector<unsigned>{4}));

    // With free slots: the new slot is added and taken, the list stays intact.
    Table table = MakeTable(3);
    table.remove(1);
    // Slot 3 is pushed in front of slot 1 and then unlinked, so the list is 1 alone again.
    EXPECT_EQ(table.insertAt(5, 3), 3u);
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.count(), 3u);
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{1, 4}));
}

TEST(RefCountedVectorTest, InsertAtDeferredThenRebuild)
{
    Table table;
    // The deferred insert grows the table and keeps count() right but leaves the free list out of
    // date. This allows ids in any order, provided rebuildFreeList() runs before the next plain
    // insert().
    EXPECT_EQ(table.insertAtDeferred(4, 4), 4u);
    EXPECT_EQ(table.insertAtDeferred(1, 1), 1u);
    EXPECT_EQ(table.insertAtDeferred(2, 2), 2u);
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.count(), 3u);
    EXPECT_EQ(ValidIds(table), (std::vector<unsigned>{1, 2, 4}));
    table.rebuildFreeList();
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{0, 3, 5}));
    EXPECT_EQ(table[4], 4);
}

TEST(RefCountedVectorTest, DecrementToZeroFreesTheSlot)
{
    Table table = MakeTable(2);
    // A new slot starts at count 1, so the first increment returns 2 and two decrements are needed
    // to free it.
    EXPECT_EQ(table.increment(1), 2u);
    EXPECT_EQ(table.refCount(1), 2u);
    table.decrement(1);
    EXPECT_TRUE(table.isValid(1));
    EXPECT_EQ(table.refCount(1), 1u);
    table.decrement(1);
    EXPECT_FALSE(table.isValid(1));
    EXPECT_EQ(table.refCount(1), 0u);
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{1, 2}));
}

TEST(RefCountedVectorTest, RemovingAFreeSlotChangesNothing)
{
    Table table = MakeTable(3);
    table.increment(0);
    table.remove(0);  // removes whatever the count
    // A second push of slot 0 would link it to itself; the drain below would then return 0 again
    // instead of 3.
    table.remove(0);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{0, 3}));
}

TEST(RefCountedVectorTest, CountChangesOnFreeSlotsAreRefused)
{
    xgm::DebugOutputCapture capture;
    Table table = MakeTable(4);
    table.remove(1);
    table.remove(2);  // list: 2 -> 1
    // A free slot keeps its link to the next free one where a used slot keeps its count, so
    // changing the count here would break the list. The refusal shows as a returned 0. Slot 9 lies
    // beyond the bound and is refused too.
    EXPECT_EQ(table.increment(2), 0u);
    table.decrement(1);
    table.decrement(9);
    table.remove(9);
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(table.refCount(9), 0u);
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{2, 1, 4}));
}

TEST(RefCountedVectorTest, IterationVisitsValidSlotsAscending)
{
    Table empty;
    EXPECT_TRUE(empty.begin() == empty.end());

    Table table = MakeTable(6);
    table.remove(0);
    table.remove(5);
    table.remove(2);
    EXPECT_EQ(ValidIds(table), (std::vector<unsigned>{1, 3, 4}));

    auto it = table.begin();
    // The postfix step returns the old position, 1, and then passes over the free slot 2 to reach
    // 3.
    EXPECT_EQ(*it++, 1u);
    EXPECT_EQ(*it, 3u);

    Table allFree = MakeTable(3);
    for (unsigned i = 0; i < 3; ++i) {
        allFree.remove(i);
    }
    EXPECT_TRUE(allFree.begin() == allFree.end());
}

TEST(RefCountedVectorTest, ResizeGrowingPushesNewSlotsHighestFirst)
{
    Table table;
    // Slots are pushed in rising order, 0 first, so 4 ends up at the head.
    table.resize(5, false);
    EXPECT_EQ(table.size(), 5u);
    EXPECT_EQ(table.count(), 0u);
    EXPECT_TRUE(ValidIds(table).empty());
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{4, 3, 2, 1, 0, 5}));

    // Onto an existing list: the new slots come before the older free slots.
    Table grown = MakeTable(2);
    grown.remove(0);
    grown.resize(4, false);
    EXPECT_EQ(grown.count(), 1u);
    EXPECT_EQ(DrainFreeList(grown), (std::vector<unsigned>{3, 2, 0, 4}));
}

TEST(RefCountedVectorTest, ResizeShrinkingDropsRemovedSlotsFromTheList)
{
    Table table = MakeTable(6);
    table.remove(1);
    table.remove(4);
    table.remove(5);  // list: 5 -> 4 -> 1; in use: 0, 2, 3
    // The cut takes 5 and 4 off the list and drops slot 3, which is in use, from the count: three
    // in use become two.
    table.resize(3, false);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(ValidIds(table), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{1, 3}));
}

TEST(RefCountedVectorTest, ResizeAllInUseLeavesSlotsToTheCaller)
{
    const struct
    {
        const char* pName;
        unsigned nStart;
        unsigned nCount;
    } cases[] = {{"grow from empty", 0, 4}, {"shrink", 6, 4}, {"same bound", 4, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        Table table = MakeTable(c.nStart);
        // The table that starts empty has no slots to free. In the others slots 1 and 2 are on the
        // free list, which the resize must discard.
        if (c.nStart > 2) {
            table.remove(1);
            table.remove(2);
        }
        // With true the table counts the slots as in use at once, though no value or count has
        // been written. The caller owes both for each slot, as the loop below does.
        table.resize(c.nCount, true);
        EXPECT_EQ(table.size(), c.nCount);
        EXPECT_EQ(table.count(), c.nCount);
        for (unsigned i = 0; i < c.nCount; ++i) {
            table.GetEntry(i).value = static_cast<int>(10 * i);
            // The count is set after the value. In a table that keeps its state inside the value,
            // the other order would overwrite the state.
            table.setRefCount(i, 1);
        }
        EXPECT_EQ(ValidIds(table), (std::vector<unsigned>{0, 1, 2, 3}));
        // No stale free-list entry survives: the next insert appends.
        EXPECT_EQ(table.insert(5), c.nCount);
        EXPECT_EQ(table[2], 20);
    }
}

TEST(RefCountedVectorTest, ClearWithAndWithoutMemory)
{
    Table table = MakeTable(10);
    table.remove(3);
    const size_t nBlocks = table.GetBlockCount();
    // With true the blocks stay for reuse; the plain clear() below gives them up. Ids start again
    // at 0 either way.
    table.clear(true);
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.count(), 0u);
    EXPECT_EQ(table.GetBlockCount(), nBlocks);
    EXPECT_EQ(table.insert(1), 0u);
    EXPECT_EQ(table.insert(1), 1u);

    table.clear();
    EXPECT_EQ(table.GetBlockCount(), 0u);
    EXPECT_EQ(table.insert(1), 0u);
}

TEST(RefCountedVectorTest, MarkSlotsSplitsValidAndFree)
{
    Table table = MakeTable(6);
    table.remove(1);
    table.remove(4);
    xgm::BitSet valid(10), free(10);
    table.markSlots(1, 100, valid, free);  // clipped at the bound
    // Slot 0 is in use but lies before the range, so it is marked in neither set. Bits 6 to 9 lie
    // past the table's six slots and stay clear.
    const bool expectValid[10] = {false, false, true, true, false, true, false, false, false, false};
    const bool expectFree[10] = {false, true, false, false, true, false, false, false, false, false};
    for (unsigned i = 0; i < 10; ++i) {
        EXPECT_EQ(valid.Get(i), expectValid[i]) << i;
        EXPECT_EQ(free.Get(i), expectFree[i]) << i;
    }
}

struct Record
{
    // 68 bytes and a 4-byte count make a 72-byte entry. 910 of them take 65520 bytes; one more
    // would pass 65536.
    char bytes[68];
};

TEST(RefCountedVectorTest, ByteCountUsesTheStorageBlocks)
{
    xgm::RefCountedVector<Record> table;
    EXPECT_EQ(table.GetBlockSize(), 910u);  // 72-byte entries
    EXPECT_EQ(table.GetByteCount(), 85u);
    table.insert(Record{});
    EXPECT_EQ(table.GetByteCount(), 910u * 72 + 24 + 85);
    EXPECT_EQ(table.GetBlockByteCount(), 910u * 72 + 24);
}

TEST(RefCountedVectorTest, IdsBeyondTheEncodingAreRefused)
{
    xgm::DebugOutputCapture capture;
    Table table = MakeTable(2);
    // A free slot stores the complement of the next free id in a signed state, so ids must stay
    // below the top of the int range. A refused call changes neither the size nor the count.
    EXPECT_EQ(table.insertAt(1, 0x7FFFFFFF), Table::InvalidIndex);
    EXPECT_EQ(table.insertAtDeferred(1, 0xFFFFFFFF), Table::InvalidIndex);
    table.resize(0x80000000u, false);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.count(), 2u);
}

// Strict assertions: with break mode 1 they throw and leave the table as it
// was; otherwise they report the text and the operation goes on safely.
class RefCountedVectorStrictTest : public testing::Test
{
protected:
    // A fixture member outlives the break mode scopes inside the tests, so the report can still be
    // read after the assertion has thrown.
    xgm::DebugOutputCapture m_capture;
};

TEST_F(RefCountedVectorStrictTest, InsertAtASlotInUse)
{
    {
        BreakModeScope mode(1);
        Table table = MakeTable(3);
        EXPECT_THROW(table.insertAt(9, 1), xgm::BreakToDebugger);
        EXPECT_TRUE(Reported(m_capture, "! isValid(nIndex)"));
        EXPECT_EQ(table[1], 1);
        EXPECT_EQ(table.count(), 3u);
    }
    {
        BreakModeScope mode(0);
        Table table = MakeTable(3);
        table.remove(0);
        // The value is replaced and the count set to 1, but the slot was in use already, so
        // count() stays at 2. The free list, holding slot 0, must not be touched.
        EXPECT_EQ(table.insertAt(9, 1), 1u);
        EXPECT_EQ(table[1], 9);
        EXPECT_EQ(table.refCount(1), 1u);
        EXPECT_EQ(table.count(), 2u);  // not counted twice
        EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{0, 3}));
    }
}

TEST_F(RefCountedVectorStrictTest, InsertAtDeferredIntoASlotInUse)
{
    {
        BreakModeScope mode(1);
        Table table = MakeTable(2);
        EXPECT_THROW(table.insertAtDeferred(9, 0), xgm::BreakToDebugger);
        EXPECT_TRUE(Reported(m_capture, "refCount(nIndex) == 0"));
        EXPECT_EQ(table[0], 0);
    }
    {
        BreakModeScope mode(0);
        Table table = MakeTable(2);
        // The slot was counted when first filled, so writing over it must leave count() at 2.
        EXPECT_EQ(table.insertAtDeferred(9, 0), 0u);
        EXPECT_EQ(table[0], 9);
        EXPECT_EQ(table.count(), 2u);
    }
}

TEST_F(RefCountedVectorStrictTest, InsertWithAStaleFreeListHead)
{
    const std::string text = "r.nRefCount < 0 || r.nRefCount == _RCV_INVALID_REFCOUNT";
    {
        BreakModeScope mode(1);
        Table table;
        table.resize(3, false);             // list: 2 -> 1 -> 0
        table.insertAtDeferred(7, 2);       // head now in use, no rebuild
        // The head of the list, slot 2, is in use. The assertion comes before any change, which is
        // why slot 2 still holds 7.
        EXPECT_THROW(table.insert(8), xgm::BreakToDebugger);
        EXPECT_TRUE(Reported(m_capture, text));
        EXPECT_EQ(table.count(), 1u);
        EXPECT_EQ(table[2], 7);
    }
    // Both blocks look for the same text; without this the first report would satisfy the second
    // check.
    m_capture.Clear();
    {
        BreakModeScope mode(0);
        Table table;
        table.resize(3, false);
        table.insertAtDeferred(7, 2);
        // The list is rebuilt from the slot states and a free slot is taken.
        EXPECT_EQ(table.insert(8), 0u);
        EXPECT_TRUE(Reported(m_capture, text));
        EXPECT_EQ(table[2], 7);
        EXPECT_EQ(table.count(), 2u);
        EXPECT_EQ(DrainFreeList(table), (std::vector<unsigned>{1, 3}));
    }
}

TEST_F(RefCountedVectorStrictTest, CorrectUseReportsNothing)
{
    BreakModeScope mode(1);
    Table table = MakeTable(4);
    table.remove(2);
    table.insertAt(1, 2);
    // This adds slots 4 and 5 as a gap. The rebuild must come before the insert below, which would
    // otherwise work from an outdated list.
    table.insertAtDeferred(1, 6);
    table.rebuildFreeList();
    table.insert(3);
    EXPECT_EQ(m_capture.Text(), "");
}

// Reference model: counts per slot and the free list as an explicit sequence
// (front = next slot handed out).
class Model
{
public:
    std::vector<int> counts;  // 0 = free
    std::list<unsigned> freeList;
    size_t nUsed = 0;

    // Takes the front of the list, or appends a slot when the list is empty, and returns the id as
    // the table's insert() does.
    unsigned Insert()
    {
        ++nUsed;
        if (freeList.empty()) {
            counts.push_back(1);
            return static_cast<unsigned>(counts.size() - 1);
        }
        const unsigned id = freeList.front();
        freeList.pop_front();
        counts[id] = 1;
        return id;
    }
    // Frees the slot whatever its count and puts it at the front. The slot must be in use, since
    // nUsed drops without a check.
    void Free(unsigned id)
    {
        counts[id] = 0;
        freeList.push_front(id);
        --nUsed;
    }
    // Pushes the new slots in rising order, so the highest is handed out next. Growing from 2 to 4
    // slots puts 3, 2 before the older free ones.
    void Grow(unsigned nBound)
    {
        while (counts.size() < nBound) {
            counts.push_back(0);
            freeList.push_front(static_cast<unsigned>(counts.size() - 1));
        }
    }
    // Expects a free slot or one at or past the bound; it raises nUsed unasked. Growing first puts
    // the slot on the list, so a single removal serves both cases.
    void InsertAt(unsigned id)
    {
        if (id == counts.size() && freeList.empty()) {
            Insert();
            return;
        }
        Grow(id + 1);
        freeList.remove(id);
        counts[id] = 1;
        ++nUsed;
    }
    void Rebuild()
    {
        freeList.clear();
        for (unsigned i = 0; i < counts.size(); ++i) {
            if (counts[i] == 0) {
                freeList.push_back(i);
            }
        }
    }
    void Shrink(unsigned nBound)
    {
        // The slots about to go are counted while their counts still exist. Rebuild() then orders
        // the remaining free slots lowest first, as the table does after a shrink.
        for (unsigned i = nBound; i < counts.size(); ++i) {
            nUsed -= counts[i] > 0 ? 1 : 0;
        }
        counts.resize(nBound);
        Rebuild();
    }
    std::vector<unsigned> FreeIds() const
    {
        std::vector<unsigned> ids;
        for (unsigned i = 0; i < counts.size(); ++i) {
            if (counts[i] == 0) {
                ids.push_back(i);
            }
        }
        return ids;
    }
    std::vector<unsigned> UsedIds() const
    {
        std::vector<unsigned> ids;
        for (unsigned i = 0; i < counts.size(); ++i) {
            if (counts[i] > 0) {
                ids.push_back(i);
            }
        }
        return ids;
    }
};

// A value that keeps the slot state in its first field (the mesh's triangles
// and edges keep it in their first vertex id): a table without counts beside
// the values must behave exactly as one with them.
struct KeyedValue
{
    uint32_t nKey = 0;
    int nPayload = 0;
};

struct KeyOfKeyedValue
{
    // The reference lets the table write its state into the value; the const form merely reads it.
    static uint32_t& Key(KeyedValue& v) { return v.nKey; }
    static uint32_t Key(const KeyedValue& v) { return v.nKey; }
};

using KeyedTable = xgm::RefCountedVector<KeyedValue, KeyOfKeyedValue>;

static_assert(sizeof(KeyedTable::RefEntry) == sizeof(KeyedValue), "no count beside a keyed value");

// Both layouts through one interface: the value stored for step n, and a
// check that a slot in use still holds it.
struct CountedLayout
{
    using TableType = Table;
    static int Value(int n) { return n; }
    static int Payload(const Table& table, unsigned id) { return table[id]; }
};

struct KeyedLayout
{
    using TableType = KeyedTable;
    // The mask keeps the key within 16 bits, clear of the high bits, while the payload keeps the
    // full number. Payload() reads that second field because the key doubles as slot state.
    static KeyedValue Value(int n) { return KeyedValue{static_cast<uint32_t>(n) & 0xFFFFu, n}; }
    static int Payload(const KeyedTable& table, unsigned id) { return table[id].nPayload; }
};

// DrainFreeList for either layout.
template<class L>
std::vector<unsigned> Drain(typename L::TableType& table)
{
    std::vector<unsigned> ids;
    // As in DrainFreeList, the bound is fixed before the append changes it.
    const unsigned nBound = table.size();
    for (unsigned n = 0; n <= nBound; ++n) {
        const unsigned id = table.insert(L::Value(7));
        ids.push_back(id);
        if (id == nBound) {
            break;
        }
    }
    return ids;
}

// Random operations against the model, and every value of a slot in use
// unchanged by what happens to the free slots around it.
template<class L>
void MatchReferenceModel()
{
    // The seed is fixed, so a failure at a given step can be repeated. The values do not influence
    // the draws, so both layouts go through the same operations.
    std::mt19937 random(20240611);
    typename L::TableType table;
    Model model;
    std::vector<int> payloads;  // by slot, for slots in use
    auto pick = [&](const std::vector<unsigned>& ids) {
        // The list must not be empty, or size() - 1 would wrap around; callers test for that
        // first.
        return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)];
    };
    auto stored = [&](unsigned id, int step) {
        if (payloads.size() <= id) {
            payloads.resize(id + 1, 0);
        }
        payloads[id] = step;
    };
    for (int step = 0; step < 4000; ++step) {
        const int op = std::uniform_int_distribution<int>(0, 9)(random);
        // The choices come from the model's state before the step, not from the table under test.
        const std::vector<unsigned> used = model.UsedIds();
        const std::vector<unsigned> freeIds = model.FreeIds();
        switch (op) {
        case 0:
        case 1: {
            const unsigned id = table.insert(L::Value(step));
            ASSERT_EQ(id, model.Insert()) << "step " << step;
            stored(id, step);
            break;
        }
        case 2:
            if (!used.empty()) {
                const unsigned id = pick(used);
                table.remove(id);
                model.Free(id);
            }
            break;
        case 3:
            if (!used.empty()) {
                const unsigned id = pick(used);
                // The model's count is raised inside the comparison, which gtest evaluates once.
                ASSERT_EQ(table.increment(id), static_cast<unsigned>(++model.counts[id]));
            }
            break;
        case 4:
            if (!used.empty()) {
                const unsigned id = pick(used);
                table.decrement(id);
                if (--model.counts[id] == 0) {
                    model.Free(id);
                }
            }
            break;
        case 5:
            if (!freeIds.empty()) {
                const unsigned id = pick(freeIds);
                ASSERT_EQ(table.insertAt(L::Value(step), id), id);
                model.InsertAt(id);
                stored(id, step);
            }
            break;
        case 6: {
            // An offset of 0 fills the slot right at the bound. An offset of 3 leaves three new
            // free slots below the one taken.
            const unsigned id = table.size() + std::uniform_int_distribution<unsigned>(0, 3)(random);
            ASSERT_EQ(table.insertAt(L::Value(step), id), id);
            model.InsertAt(id);
            stored(id, step);
            break;
        }
        case 7:
            // Rebuilding sorts the list. Doing it at one step in five keeps lists in order of
            // freeing around long enough to be tested.
            if (step % 5 == 0) {
                table.rebuildFreeList();
                model.Rebuild();
            }
            break;
        case 8: {
            const unsigned nBound = table.size() + std::uniform_int_distribution<unsigned>(1, 3)(random);
            table.resize(nBound, false);
            model.Grow(nBound);
            break;
        }
        case 9:
            // At least two slots remain after the cut. Payloads of the dropped slots stay behind
            // but are written again before such a slot counts as in use.
            if (step % 7 == 0 && table.size() > 4) {
                const unsigned nBound = table.size() - 3;
                table.resize(nBound, false);
                model.Shrink(nBound);
            }
            break;
        }
        ASSERT_EQ(table.size(), model.counts.size()) << "step " << step;
        ASSERT_EQ(table.count(), model.nUsed) << "step " << step;
        ASSERT_EQ(std::vector<unsigned>(table.begin(), table.end()), model.UsedIds()) << "step " << step;
        for (unsigned i = 0; i < table.size(); ++i) {
            ASSERT_EQ(table.refCount(i), static_cast<unsigned>(model.counts[i])) << "slot " << i;
            if (model.counts[i] > 0) {
                ASSERT_EQ(L::Payload(table, i), payloads[i]) << "slot " << i << ", step " << step;
            }
        }
    }
    // The whole order of the list is compared once, at the end, because draining fills the table's
    // free slots. During the run the ids from insert() check its head.
    std::vector<unsigned> expected(model.freeList.begin(), model.freeList.end());
    expected.push_back(table.size());
    EXPECT_EQ(Drain<L>(table), expected);
}

TEST(RefCountedVectorTest, MatchesAReferenceModelUnderRandomOperations)
{
    MatchReferenceModel<CountedLayout>();
}

TEST(RefCountedVectorTest, KeyedTableMatchesAReferenceModelUnderRandomOperations)
{
    MatchReferenceModel<KeyedLayout>();
}

template<class Layout>
class RefCountedVectorLayoutTest : public testing::Test
{
};

using Layouts = testing::Types<CountedLayout, KeyedLayout>;
TYPED_TEST_SUITE(RefCountedVectorLayoutTest, Layouts);

// What compaction and copies do through the raw state: move a slot's state
// (a count above 1 included) to another slot, park the old one at state 0,
// cut the table, and read a free list from the slot states.
TYPED_TEST(RefCountedVectorLayoutTest, RawStatesMoveWithTheirSlots)
{
    using L = TypeParam;
    typename L::TableType table;
    for (int i = 0; i < 5; ++i) {
        table.insert(L::Value(i));
    }
    table.increment(4);
    table.increment(4);  // count 3
    table.remove(1);
    table.remove(3);  // list: 3 -> 1
    // Slot 3 is the head and points to slot 1 by its complement, ~1 = -2, which cannot be taken
    // for a count. Slot 1 ends the list and has the special end value.
    EXPECT_EQ(table.slotState(3), ~1);
    EXPECT_EQ(table.slotState(1), xgm::_RCV_INVALID_REFCOUNT);
    EXPECT_EQ(table.slotState(4), 3);

    // Move slot 4 down to slot 1, then slot 2 stays, then cut to 3 slots.
    table.GetEntry(1).value = L::Value(40);
    // The value above had to go first: in the keyed layout it contains the state and would
    // overwrite a count set before it. Passing on the raw state moves the count of 3 in one step.
    table.setRefCount(1, table.slotState(4));
    // State 0 means not in use and not linked either, so slot 4 can be cut off without the move
    // being undone.
    table.setRefCount(4, 0);
    EXPECT_EQ(table.slotState(4), 0);
    EXPECT_FALSE(table.isValid(4));
    // Passing true fits here because slots 0, 1 and 2 are in use by now. It sets count() to 3 and
    // drops the old list, which still named slots 1 and 3.
    table.resize(3, true);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.count(), 3u);
    EXPECT_EQ(table.refCount(1), 3u);
    EXPECT_EQ(L::Payload(table, 1), 40);
    table.decrement(1);
    table.decrement(1);
    EXPECT_EQ(table.refCount(1), 1u);
    table.decrement(1);
    EXPECT_FALSE(table.isValid(1));
    EXPECT_EQ(Drain<L>(table), (std::vector<unsigned>{1, 3}));

    // A count set on a slot whose value was never written (a slot left by
    // resize(n, true)) makes it a slot in use that remove() frees again.
    typename L::TableType fresh;
    // The first call makes two free slots, the second declares them in use without writing a
    // value.
    fresh.resize(2, false);
    fresh.resize(2, true);
    fresh.setRefCount(0, 1);
    fresh.setRefCount(1, 1);
    fresh.remove(1);
    EXPECT_EQ(fresh.count(), 1u);
    EXPECT_TRUE(fresh.isValid(0));
    EXPECT_EQ(Drain<L>(fresh), (std::vector<unsigned>{1, 2}));

    // A deferred insert into a slot in use (reported, then carried out)
    // leaves count 1 in either layout.
    xgm::DebugOutputCapture capture;
    BreakModeScope mode(0);
    typename L::TableType counted;
    counted.insert(L::Value(1));
    // The count is 2 when the deferred insert arrives, so ending at 1 shows that it is set afresh
    // rather than kept or raised.
    counted.increment(0);
    EXPECT_EQ(counted.insertAtDeferred(L::Value(2), 0), 0u);
    EXPECT_TRUE(Reported(capture, "refCount(nIndex) == 0"));
    EXPECT_EQ(counted.refCount(0), 1u);
    EXPECT_EQ(L::Payload(counted, 0), 2);
    EXPECT_EQ(counted.count(), 1u);
}

// Counts above 1 of a keyed table leave with their slot, whichever way it goes.
TEST(RefCountedVectorTest, KeyedCountsAboveOneGoWithTheirSlot)
{
    const struct
    {
        const char* pName;
        void (*pfnDrop)(KeyedTable&);
    } cases[] = {
        {"remove", [](KeyedTable& t) { t.remove(2); }},
        {"resize shrinking", [](KeyedTable& t) { t.resize(2, false); }},
        {"resize all in use", [](KeyedTable& t) { t.resize(2, true); }},
        {"clear keeping memory", [](KeyedTable& t) { t.clear(true); }},
        {"decrements to 0", [](KeyedTable& t) { t.decrement(2), t.decrement(2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        KeyedTable table;
        for (uint32_t i = 0; i < 3; ++i) {
            table.insert(KeyedValue{i, 0});
        }
        // Slot 2 now has count 2, which a keyed table cannot show by the key alone. The dropping
        // calls must clear that as well.
        table.increment(2);
        c.pfnDrop(table);
        ASSERT_FALSE(table.isValid(2));
        // A value written straight into the free slot, as compaction does
        // before it sets the state, shows no count left from before.
        if (table.size() > 2) {
            // The shrinking and clearing cases have no slot 2 left to write to, hence the size
            // test.
            table[2] = KeyedValue{9, 0};
            EXPECT_EQ(table.refCount(2), 1u);
            // Parks the slot as not in use again; otherwise the insertAt() below would meet a slot
            // in use.
            table.setRefCount(2, 0);
        }
        // Whatever comes into slot 2 next starts at count 1.
        EXPECT_EQ(table.insertAt(KeyedValue{9, 0}, 2), 2u);
        EXPECT_EQ(table.refCount(2), 1u);
        // One decrement must be enough to free the slot; a leftover count would keep it in use.
        table.decrement(2);
        EXPECT_FALSE(table.isValid(2));
    }
}

}  // namespace
