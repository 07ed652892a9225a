// Tests of xgm::IDMap: the three storage modes, unmapped and out-of-range
// lookups, pass-through, re-initialisation, inversion and bulk mapping.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/IMesh.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::IDMap;
using xgm::IMesh;

// Fills a map of either table mode with the same mappings: 0->4, 2->1, 5->0.
void FillSample(IDMap& map)
{
    // Eight old ids face six new ones, so the two directions differ in size. Several tests lean on
    // this: 6 is already out of range as a new id while it is still in range as an old one.
    map.Initialize(8, 6);
    map.SetMapping(0, 4);
    map.SetMapping(2, 1);
    map.SetMapping(5, 0);
}

// The parameter is the storage mode, and each TEST_P body runs once per mode, so whatever is
// expected here must hold for Dense and Sparse alike. Shift mode stores no mappings and has its
// own tests further down.
class IDMapTableModeTest : public ::testing::TestWithParam<IDMap::MapMode>
{
};

TEST_P(IDMapTableModeTest, LooksUpBothDirections)
{
    IDMap map(GetParam());
    FillSample(map);
    EXPECT_EQ(map.GetMode(), GetParam());
    EXPECT_EQ(map.GetNew(0), 4u);
    EXPECT_EQ(map.GetNew(2), 1u);
    EXPECT_EQ(map.GetNew(5), 0u);
    EXPECT_EQ(map.GetOld(4), 0u);
    EXPECT_EQ(map.GetOld(1), 2u);
    EXPECT_EQ(map.GetOld(0), 5u);
    EXPECT_EQ(map.GetOldSize(), 8u);
    EXPECT_EQ(map.GetNewSize(), 6u);
}

TEST_P(IDMapTableModeTest, UnmappedIdsAreInvalidOrPassedThrough)
{
    IDMap map(GetParam());
    FillSample(map);
    // Within range but never mapped, beyond the table, and the invalid id itself.
    const unsigned nUnmappedOld[] = {1, 7, 8, 1000, IMesh::InvalidID};
    // The sample uses the new ids 4, 1 and 0, so 2 and 5 are in range but free, and 6 is the first
    // id past the end. On the old side 1 and 7 are free and 8 is the first past the end.
    const unsigned nUnmappedNew[] = {2, 5, 6, 1000, IMesh::InvalidID};
    for (unsigned nID : nUnmappedOld) {
        EXPECT_EQ(map.GetNew(nID), IMesh::InvalidID) << nID;
    }
    for (unsigned nID : nUnmappedNew) {
        EXPECT_EQ(map.GetOld(nID), IMesh::InvalidID) << nID;
    }
    // The flag takes effect at lookup time, so the filled map needs no new Initialize. InvalidID
    // comes back as InvalidID with the flag on or off, so that entry cannot tell the two settings
    // apart.
    map.m_bPassThrough = true;
    for (unsigned nID : nUnmappedOld) {
        EXPECT_EQ(map.GetNew(nID), nID);
    }
    for (unsigned nID : nUnmappedNew) {
        EXPECT_EQ(map.GetOld(nID), nID);
    }
    // Mapped ids still map.
    EXPECT_EQ(map.GetNew(2), 1u);
    EXPECT_EQ(map.GetOld(1), 2u);
}

TEST_P(IDMapTableModeTest, MappingToInvalidLeavesNoReverseEntry)
{
    IDMap map(GetParam());
    map.Initialize(4, 4);
    map.SetMapping(3, IMesh::InvalidID);
    EXPECT_EQ(map.GetNew(3), IMesh::InvalidID);
    // Only an answer of 3 fails here: no new id may lead back to an old id that was mapped to
    // nothing.
    for (unsigned n = 0; n < 4; ++n) {
        EXPECT_NE(map.GetOld(n), 3u) << n;
    }
    // Had InvalidID been stored as an ordinary key of the reverse direction, this lookup would
    // return 3.
    EXPECT_EQ(map.GetOld(IMesh::InvalidID), IMesh::InvalidID);
}

TEST_P(IDMapTableModeTest, ForgetMappingDropsBothDirections)
{
    IDMap map(GetParam());
    FillSample(map);
    // The arguments are the old id and then the new id of the link, and each one clears its own
    // direction.
    map.ForgetMapping(2, 1);
    EXPECT_EQ(map.GetNew(2), IMesh::InvalidID);
    EXPECT_EQ(map.GetOld(1), IMesh::InvalidID);
    EXPECT_EQ(map.GetNew(0), 4u);
    EXPECT_EQ(map.GetOld(4), 0u);
    // One side alone, and ids outside the tables, change nothing else.
    map.ForgetMapping(IMesh::InvalidID, 0);
    EXPECT_EQ(map.GetOld(0), IMesh::InvalidID);
    // Only the reverse entry of new id 0 was dropped, so old id 5 still maps to it. Removing a
    // link completely takes both of its ids.
    EXPECT_EQ(map.GetNew(5), 0u);
    map.ForgetMapping(100, 100);
    EXPECT_EQ(map.GetNew(0), 4u);
    // A forgotten old id can be mapped again, here to a different new id.
    map.SetMapping(2, 3);
    EXPECT_EQ(map.GetOld(3), 2u);
}

TEST_P(IDMapTableModeTest, InitializeForgetsEarlierMappings)
{
    IDMap map(GetParam());
    FillSample(map);
    map.Initialize(8, 6);
    // The loop runs over the eight old ids. For GetOld, 6 and 7 lie past the six new ids and must
    // come back invalid as well.
    for (unsigned n = 0; n < 8; ++n) {
        EXPECT_EQ(map.GetNew(n), IMesh::InvalidID);
        EXPECT_EQ(map.GetOld(n), IMesh::InvalidID);
    }
}

TEST_P(IDMapTableModeTest, InvertSwapsDirectionsAndSizes)
{
    IDMap map(GetParam());
    FillSample(map);
    map.Invert();
    // The sample pairs 0->4 and 2->1 now read 4->0 and 1->2.
    EXPECT_EQ(map.GetNew(4), 0u);
    EXPECT_EQ(map.GetNew(1), 2u);
    EXPECT_EQ(map.GetOld(0), 4u);
    EXPECT_EQ(map.GetOld(5), 0u);
    // Before the inversion 2 was a mapped old id. It now stands for the former new id 2, which
    // nothing was mapped to.
    EXPECT_EQ(map.GetNew(2), IMesh::InvalidID);
    EXPECT_EQ(map.GetOldSize(), 6u);
    EXPECT_EQ(map.GetNewSize(), 8u);
    EXPECT_EQ(map.GetMode(), GetParam());
    map.Invert();
    EXPECT_EQ(map.GetNew(0), 4u);
}

TEST_P(IDMapTableModeTest, BulkMappingMatchesSingleMappings)
{
    IDMap fromVectors(GetParam());
    fromVectors.Initialize(8, 6);
    // The vectors are parallel: position i of the first is the old id, position i of the second
    // its new id.
    fromVectors.SetMappings(std::vector<unsigned>{0, 2, 5}, std::vector<unsigned>{4, 1, 0});
    IDMap fromMap(GetParam());
    fromMap.Initialize(8, 6);
    // The keys are the old ids. std::map visits them in ascending order, so the order in this list
    // has no effect.
    fromMap.SetMappings(std::map<unsigned, unsigned>{{5, 0}, {0, 4}, {2, 1}});
    IDMap single(GetParam());
    FillSample(single);
    // Running to 8 goes one past the old ids and three past the new ones, so the answers for
    // out-of-range ids are compared too.
    for (unsigned n = 0; n < 9; ++n) {
        EXPECT_EQ(fromVectors.GetNew(n), single.GetNew(n)) << n;
        EXPECT_EQ(fromVectors.GetOld(n), single.GetOld(n)) << n;
        EXPECT_EQ(fromMap.GetNew(n), single.GetNew(n)) << n;
        EXPECT_EQ(fromMap.GetOld(n), single.GetOld(n)) << n;
    }
}

TEST_P(IDMapTableModeTest, MapIDVectorBothWays)
{
    IDMap map(GetParam());
    FillSample(map);
    std::vector<unsigned> ids = {5, 0, 1, 2};
    // With true the ids are taken as old ids and replaced in place by their new ones: 5->0, 0->4,
    // 2->1. The unmapped 1 becomes InvalidID and keeps its position, so the vector does not
    // shrink.
    map.MapIDVector(ids, true);
    EXPECT_EQ(ids, (std::vector<unsigned>{0, 4, IMesh::InvalidID, 1}));
    ids = {0, 1, 4};
    // With false the same pairs are read backwards: 0->5, 1->2, 4->0.
    map.MapIDVector(ids, false);
    EXPECT_EQ(ids, (std::vector<unsigned>{5, 2, 0}));
    std::vector<unsigned> empty;
    map.MapIDVector(empty, true);
    EXPECT_TRUE(empty.empty());
    unsigned raw[2] = {2, 0};
    map.MapIDs(raw, 2, true);
    EXPECT_EQ(raw[0], 1u);
    EXPECT_EQ(raw[1], 4u);
}

TEST_P(IDMapTableModeTest, CopiesAreIndependentValues)
{
    IDMap map(GetParam());
    FillSample(map);
    map.m_bPassThrough = true;
    IDMap copy(map);
    // This map starts in the default mode, so the GetMode check below also shows that assignment
    // carries the mode over.
    IDMap assigned;
    assigned = map;
    // Emptying the source after copying exposes any table still shared with it: the lookups in the
    // loop would then fail.
    map.Initialize(8, 6);
    map.m_bPassThrough = false;
    for (const IDMap* pMap : {&copy, &assigned}) {
        EXPECT_EQ(pMap->GetMode(), GetParam());
        EXPECT_EQ(pMap->GetNew(2), 1u);
        EXPECT_EQ(pMap->GetOld(0), 5u);
        EXPECT_EQ(pMap->GetNew(7), 7u);  // pass-through was copied
        EXPECT_EQ(pMap->GetNewSize(), 6u);
    }
    const IDMap& alias = copy;
    // Self-assignment must not clear the tables before reading from them.
    copy = alias;
    EXPECT_EQ(copy.GetNew(5), 0u);
}

INSTANTIATE_TEST_SUITE_P(IDMap, IDMapTableModeTest, ::testing::Values(IDMap::Dense, IDMap::Sparse),
                         [](const ::testing::TestParamInfo<IDMap::MapMode>& info) {
                             // The returned text becomes part of the test's name, where googletest
                             // accepts only letters, digits and underscores and wants each name to
                             // be unique.
                             return info.param == IDMap::Dense ? std::string("Dense") : std::string("Sparse");
                         });

// A remapped old id keeps its earlier reverse entry (the tables are not cleaned).
TEST(IDMapDenseTest, RemappingKeepsEarlierReverseEntry)
{
    IDMap map;
    map.Initialize(4, 4);
    map.SetMapping(1, 2);
    map.SetMapping(1, 3);
    // Afterwards the new ids 2 and 3 both lead back to 1, so GetOld can return an old id whose
    // GetNew is a different new id.
    EXPECT_EQ(map.GetNew(1), 3u);
    EXPECT_EQ(map.GetOld(3), 1u);
    EXPECT_EQ(map.GetOld(2), 1u);
}

// Writing outside the initialised tables is reported and does not touch memory
// beyond them (the sanitizer build would flag a stray write).
TEST(IDMapDenseTest, OutOfRangeMappingIsReportedAndDropped)
{
    // The capture has to exist before the mappings are made, or their reports would be missed.
    xgm::DebugOutputCapture capture;
    IDMap map;
    map.Initialize(2, 2);
    map.SetMapping(5, 1);
    map.SetMapping(0, 9);
    EXPECT_NE(capture.Text().find("lgASSERT FAILED"), std::string::npos);
    EXPECT_EQ(map.GetNew(5), IMesh::InvalidID);
    // The two directions are range-checked separately. For 5->1 the old id is outside but the new
    // id is inside, so the reverse entry is written. For 0->9 it is the other way round, and only
    // the forward entry is kept.
    EXPECT_EQ(map.GetOld(1), 5u);
    EXPECT_EQ(map.GetNew(0), 9u);
    EXPECT_EQ(map.GetOld(9), IMesh::InvalidID);
}

TEST(IDMapDenseTest, SetModeEmptiesTables)
{
    IDMap map(IDMap::Sparse);
    FillSample(map);
    // Switching the mode converts nothing, and switching back does not bring the earlier mappings
    // back. A map has to be filled again after SetMode.
    map.SetMode(IDMap::Dense);
    EXPECT_EQ(map.GetNew(0), IMesh::InvalidID);
    map.SetMode(IDMap::Sparse);
    EXPECT_EQ(map.GetNew(0), IMesh::InvalidID);
}

TEST(IDMapShiftTest, MapsArithmeticallyWithoutInitialize)
{
    IDMap map(IDMap::Shift);
    EXPECT_EQ(map.GetShift(), 0u);
    EXPECT_EQ(map.GetNew(7), 7u);
    map.SetShift(5);
    EXPECT_EQ(map.GetNew(3), 8u);
    EXPECT_EQ(map.GetOld(8), 3u);
    // Pass-through means nothing here, and unknown ids are shifted too.
    map.m_bPassThrough = true;
    EXPECT_EQ(map.GetNew(1000), 1005u);
    // A negative shift is its two's complement.
    map.SetShift(static_cast<unsigned>(-2));
    // With 32-bit ids, -2 is 4294967294, and 5 plus that wraps round to 3. Going back subtracts
    // it, and 3 wraps up to 5 again.
    EXPECT_EQ(map.GetNew(5), 3u);
    EXPECT_EQ(map.GetOld(3), 5u);
    std::vector<unsigned> ids = {2, 4};
    map.MapIDVector(ids, true);
    EXPECT_EQ(ids, (std::vector<unsigned>{0, 2}));
}

TEST(IDMapShiftTest, InitializeAndSetMappingCheckTheShift)
{
    struct Case
    {
        unsigned nOldSize, nNewSize;
        unsigned vOld, vNew;
        const char* pReport;
    };
    // With a shift of 5, the first row agrees (10+5=15, 3+5=8) and must report nothing. The second
    // has a wrong new size, 12 instead of 15, and the third a wrong new id, 9 instead of 8.
    const Case cases[] = {
        {10, 15, 3, 8, nullptr},
        {10, 12, 3, 8, "nNewSize == nOldSize+m_nShift"},
        {10, 15, 3, 9, "vNew == vOld+m_nShift"},
    };
    for (const Case& c : cases) {
        xgm::DebugOutputCapture capture;
        IDMap map(IDMap::Shift);
        map.SetShift(5);
        map.Initialize(c.nOldSize, c.nNewSize);
        map.SetMapping(c.vOld, c.vNew);
        if (c.pReport == nullptr) {
            EXPECT_EQ(capture.Text(), "");
        } else {
            // The report quotes the checked expression, so renaming a variable in that check also
            // means changing the table above.
            EXPECT_NE(capture.Text().find(c.pReport), std::string::npos) << capture.Text();
        }
        // Nothing is stored: lookups stay arithmetic.
        EXPECT_EQ(map.GetNew(c.vOld), c.vOld + 5);
        // The new size is kept as it was given, even the 12 that contradicts the shift.
        EXPECT_EQ(map.GetNewSize(), c.nNewSize);
    }
}

TEST(IDMapShiftTest, SetShiftInOtherModeStillSetsIt)
{
    IDMap map(IDMap::Dense);
    map.SetShift(3);
    EXPECT_EQ(map.GetShift(), 3u);
    // The shift set under Dense survives the change of mode: 1+3=4.
    map.SetMode(IDMap::Shift);
    EXPECT_EQ(map.GetNew(1), 4u);
}

TEST(IDMapTest, MismatchedMappingVectorsAreReported)
{
    xgm::DebugOutputCapture capture;
    IDMap map;
    map.Initialize(4, 4);
    // Three old ids meet two new ones. The mismatch is reported, the pairs 0->3 and 1->2 are still
    // made, and old id 2, which has no partner, stays unmapped.
    map.SetMappings(std::vector<unsigned>{0, 1, 2}, std::vector<unsigned>{3, 2});
    EXPECT_NE(capture.Text().find("nCount == vNew.size()"), std::string::npos);
    EXPECT_EQ(map.GetNew(0), 3u);
    EXPECT_EQ(map.GetNew(1), 2u);
    EXPECT_EQ(map.GetNew(2), IMesh::InvalidID);
}

}  // namespace
