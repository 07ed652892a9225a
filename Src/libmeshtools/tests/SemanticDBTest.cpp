// The semantic database: type IDs, elements per object and key, and its
// stored block, including damaged blocks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeSceneObject.h"
#include "SceneGraph/SemanticDB.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Serializes into a fresh buffer, so two databases can be compared by their stored bytes. Elements
// that are not storable are not written and so do not show up in such a comparison.
std::vector<unsigned char> Bytes(const SemanticDB& db)
{
    xgm::BinarySerializer serializer;
    db.Serialize(serializer);
    return serializer.GetBuffer();
}

std::shared_ptr<IntListElement> Element(std::vector<int32_t> vValues)
{
    return std::make_shared<IntListElement>(std::move(vValues));
}

// Gives {-1} for a null pointer or an element of another class, so a missing element is told apart
// from a stored empty list, which gives {}. No test here stores -1, so the marker cannot pass for
// real values.
std::vector<int32_t> ValuesOf(const std::shared_ptr<IStorableElement>& pElement)
{
    const auto pList = std::dynamic_pointer_cast<IntListElement>(pElement);
    return pList ? pList->vValues : std::vector<int32_t>{-1};
}

// Restores the break mode a test changes.
class BreakModeScope
{
public:
    // The old mode is read in the initializer list, before the body sets the new one. Swapping the
    // two would make the destructor restore the test's own mode.
    explicit BreakModeScope(int nMode) : m_nOld(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    ~BreakModeScope() { lgSetBreakMode(m_nOld); }

private:
    int m_nOld;
};

class SemanticDBTest : public ::testing::Test
{
protected:
    // Leaves two objects in the scene and the element type registered, so a derived test can write
    // and read records at once. The prototype is a local that dies here, so lookups depend on the
    // copy the database keeps.
    SemanticDBTest() : pScene(std::make_shared<FakeScene>()), db(pScene.get())
    {
        pA = pScene->AddObject();
        pB = pScene->AddObject();
        IntListElement prototype;
        db.RegisterTypeFactory(&prototype);
    }

    // A database reading into the same scene, with the same element type.
    std::unique_ptr<SemanticDB> Reader()
    {
        // A second database over the same scene resolves stored object IDs to the same pA and pB,
        // so results can be compared with the fixture's own objects.
        auto pReader = std::make_unique<SemanticDB>(pScene.get());
        IntListElement prototype;
        pReader->RegisterTypeFactory(&prototype);
        return pReader;
    }

    // Must stay declared before db: members are initialized in this order and db takes the scene's
    // raw pointer. Destruction runs in reverse, so the scene also outlives the database.
    std::shared_ptr<FakeScene> pScene;
    SemanticDB db;
    std::shared_ptr<FakeSceneObject> pA;
    std::shared_ptr<FakeSceneObject> pB;
};

TEST_F(SemanticDBTest, AnEmptyDatabaseWritesTheTagsAndThreeCounts)
{
    // Strings are stored as a length that counts the closing zero, then the characters: 6 for
    // "FCSDB", 17 for the 16-character version tag. Then come the next type ID, 1, and the counts
    // of types and records, both 0, all as little-endian 32-bit integers.
    const unsigned char expected[] = {
        6,   0,   0,   0,   'F', 'C', 'S', 'D', 'B', 0,   17, 0, 0, 0, 'S', 'e', 'm', 'a', 'n', 't', 'i',
        'c', 'D', 'B', ' ', '0', '1', '.', '1', '0', 0,   1,  0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0};
    EXPECT_EQ(std::vector<unsigned char>(std::begin(expected), std::end(expected)), Bytes(db));
}

TEST_F(SemanticDBTest, TypeIDsAreHandedOutFromOne)
{
    // Starts as the opposite of the expected answer, so the check below fails if the call does not
    // write to it.
    bool bExisted = true;
    EXPECT_EQ(1, db.GetTypeID("SUPPORT_GEOMETRY", &bExisted));
    EXPECT_FALSE(bExisted);
    EXPECT_EQ(1, db.GetTypeID("SUPPORT_GEOMETRY", &bExisted));
    EXPECT_TRUE(bExisted);
    EXPECT_EQ(2, db.GetTypeID("OTHER"));
}

TEST_F(SemanticDBTest, ElementsAreKeptPerObjectIDAndKey)
{
    EXPECT_TRUE(db.AddElement(pA, Element({1}), "graph"));
    // A second element under a taken object and key is refused, and the first stays: the lookup
    // below still gives {1}, not {2}.
    EXPECT_FALSE(db.AddElement(pA, Element({2}), "graph"));
    EXPECT_EQ(std::vector<int32_t>{1}, ValuesOf(db.FindElement(pA, "graph")));
    EXPECT_TRUE(db.AddElement(pA, Element({3}), "other"));
    EXPECT_TRUE(db.AddElement(pB, Element({4}), "graph"));

    // Another object with the same ID finds the same element.
    auto pTwin = std::make_shared<FakeSceneObject>();
    // The twin is a separate object outside the scene that shares only the ID, so a match shows
    // that lookup goes by ID and not by address. Removal through the twin likewise takes away pA's
    // element.
    pTwin->SetID(pA->GetID());
    EXPECT_EQ(db.FindElement(pA, "graph"), db.FindElement(pTwin, "graph"));

    EXPECT_TRUE(db.RemoveElements(pTwin, "graph"));
    EXPECT_FALSE(db.FindElement(pA, "graph"));
    // Nothing is left under this key, so the result is false. The other key of pA and the same key
    // of pB must survive.
    EXPECT_FALSE(db.RemoveElements(pA, "graph"));
    EXPECT_EQ(std::vector<int32_t>{3}, ValuesOf(db.FindElement(pA, "other")));
    EXPECT_EQ(std::vector<int32_t>{4}, ValuesOf(db.FindElement(pB, "graph")));
}

TEST_F(SemanticDBTest, ABlockReadsBackIntoAFreshDatabase)
{
    db.GetTypeID("SUPPORT_GEOMETRY");
    db.GetTypeID("A_TYPE");
    db.AddElement(pA, Element({5, 6, 7}), "graph");
    db.AddElement(pB, Element({}), "graph");
    // The last argument makes this element not storable, so Serialize has to leave it out of both
    // the records and their count.
    db.AddElement(pB, std::make_shared<IntListElement>(std::vector<int32_t>{9}, "IntList", false), "scratch");

    xgm::BinarySerializer serializer;
    db.Serialize(serializer);
    std::unique_ptr<SemanticDB> pReader = Reader();
    ASSERT_TRUE(pReader->Deserialize(serializer));
    // The cursor has to stop exactly at the end of the block, since a caller may have more data
    // stored behind it.
    EXPECT_EQ(serializer.GetSize(), serializer.GetCursor());

    bool bExisted = false;
    EXPECT_EQ(1, pReader->GetTypeID("SUPPORT_GEOMETRY", &bExisted));
    EXPECT_TRUE(bExisted);
    EXPECT_EQ(2, pReader->GetTypeID("A_TYPE"));
    // The counter for new IDs travels with the block: 1 and 2 were read back, so a new name gets 3
    // and cannot collide with them.
    EXPECT_EQ(3, pReader->GetTypeID("NEW"));
    EXPECT_EQ((std::vector<int32_t>{5, 6, 7}), ValuesOf(pReader->FindElement(pA, "graph")));
    EXPECT_EQ(std::vector<int32_t>{}, ValuesOf(pReader->FindElement(pB, "graph")));
    // Elements that are not storable stay behind.
    EXPECT_FALSE(pReader->FindElement(pB, "scratch"));
    const auto pRead = std::dynamic_pointer_cast<IntListElement>(pReader->FindElement(pA, "graph"));
    // Reading also ties the element to its object, found in the scene by the stored ID.
    EXPECT_EQ(pA, pRead->pTarget.lock());
}

TEST_F(SemanticDBTest, TypeNamesAreWrittenInByteOrder)
{
    // Registered as b = 1, B = 2, a = 3, an order that differs from the sorted one. By byte value
    // 'B' comes before 'a' and 'a' before 'b', so neither ID order nor an order ignoring case
    // would pass.
    db.GetTypeID("b");
    db.GetTypeID("B");
    db.GetTypeID("a");
    xgm::BinarySerializer serializer;
    db.Serialize(serializer);
    std::string sText;
    int32_t n = 0;
    // Each pair of reads reuses its variable to step over a field: the two tags here, then the
    // next type ID, so that n ends up holding the type count.
    ASSERT_TRUE(serializer.ReadString(sText) && serializer.ReadString(sText));
    ASSERT_TRUE(serializer.ReadInt(n) && serializer.ReadInt(n));
    ASSERT_EQ(3, n);
    std::vector<std::pair<std::string, int32_t>> vTypes(3);
    for (auto& type : vTypes) {
        ASSERT_TRUE(serializer.ReadString(type.first) && serializer.ReadInt(type.second));
    }
    EXPECT_EQ((std::vector<std::pair<std::string, int32_t>>{{"B", 2}, {"a", 3}, {"b", 1}}), vTypes);
}

// Records that cannot be used are skipped; the records after them are read.
struct SkippedRecordCase
{
    const char* pName;
    int32_t nObjectID;  // 0: the first object of the scene
    const char* pType;
    std::vector<int32_t> vValues;
    int32_t nSizeDelta;  // added to the first of the two stored sizes
};

class SemanticDBSkipTest : public SemanticDBTest, public ::testing::WithParamInterface<SkippedRecordCase>
{
};

// Writes one record in the order the reader expects: object ID, key count, keys, type name, data
// size, data. The element is stored into a serializer of its own first, because its size has to
// precede its data. WriteVector adds the second size, so a nonzero nSizeDelta makes the two
// disagree.
void WriteRecord(xgm::BinarySerializer& s, int32_t nObjectID, const std::vector<std::string>& vKeys,
                 const std::string& sType, const std::vector<int32_t>& vValues, int32_t nSizeDelta = 0)
{
    IntListElement element(vValues);
    xgm::BinarySerializer data;
    element.Store(data);
    s.WriteInt(nObjectID);
    s.WriteInt(static_cast<int32_t>(vKeys.size()));
    for (const std::string& sKey : vKeys) {
        s.WriteString(sKey);
    }
    s.WriteString(sType);
    s.WriteInt(static_cast<int32_t>(data.GetSize()) + nSizeDelta);
    s.WriteVector(data.GetBuffer());
}

// Writes everything ahead of the record count, which the caller adds. A null pVersion leaves out
// both tags, so the block starts directly with the next type ID.
void WriteHeader(xgm::BinarySerializer& s, const char* pVersion, int32_t nNextTypeID,
                 const std::vector<std::pair<std::string, int32_t>>& vTypes)
{
    if (pVersion != nullptr) {
        s.WriteString("FCSDB");
        s.WriteString(pVersion);
    }
    s.WriteInt(nNextTypeID);
    s.WriteInt(static_cast<int32_t>(vTypes.size()));
    for (const auto& type : vTypes) {
        s.WriteString(type.first);
        s.WriteInt(type.second);
    }
}

TEST_P(SemanticDBSkipTest, AnUnusableRecordIsSkippedAndTheNextOneRead)
{
    const SkippedRecordCase& c = GetParam();
    xgm::BinarySerializer s;
    WriteHeader(s, "SemanticDB 01.10", 1, {});
    s.WriteInt(3);
    WriteRecord(s, pA->GetID(), {"first"}, "IntList", {1});
    // The bad record sits between two good ones. The last can only be read if skipping moves the
    // cursor to the exact end of this one.
    WriteRecord(s, c.nObjectID == 0 ? pA->GetID() : c.nObjectID, {"bad"}, c.pType, c.vValues, c.nSizeDelta);
    WriteRecord(s, pB->GetID(), {"k1", "last"}, "IntList", {3});

    ASSERT_TRUE(db.Deserialize(s));
    EXPECT_EQ(s.GetSize(), s.GetCursor());
    EXPECT_EQ(std::vector<int32_t>{1}, ValuesOf(db.FindElement(pA, "first")));
    EXPECT_FALSE(db.FindElement(pA, "bad"));
    EXPECT_EQ(std::vector<int32_t>{3}, ValuesOf(db.FindElement(pB, "last")));
    // Both keys of the record lead to one shared element, not to two copies.
    EXPECT_EQ(db.FindElement(pB, "last"), db.FindElement(pB, "k1"));
}

// Each case spoils one thing and keeps the rest usable, so the skip has a single cause. For
// SizesDisagree the first size is 4 larger than the one stored with the data. The names become
// parts of test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Reasons, SemanticDBSkipTest,
    ::testing::Values(SkippedRecordCase{"ObjectNotInScene", 987654, "IntList", {2}, 0},
                      SkippedRecordCase{"UnregisteredType", 0, "UnknownElement", {2}, 0},
                      SkippedRecordCase{"ElementRefusesItsData", 0, "IntList", {-2}, 0},
                      SkippedRecordCase{"SizesDisagree", 0, "IntList", {2}, 4}),
    [](const ::testing::TestParamInfo<SkippedRecordCase>& info) { return std::string(info.param.pName); });

struct TypeMapOnlyCase
{
    const char* pName;
    const char* pVersion;  // null: no tags
};

class SemanticDBTypeMapOnlyTest : public SemanticDBTest, public ::testing::WithParamInterface<TypeMapOnlyCase>
{
};

TEST_P(SemanticDBTypeMapOnlyTest, OlderBlocksGiveTheTypeMapOnly)
{
    db.GetTypeID("KEPT");       // 1
    db.GetTypeID("REPLACED");   // 2
    xgm::BinarySerializer s;
    WriteHeader(s, GetParam().pVersion, 12, {{"REPLACED", 7}, {"READ", 11}});
    // Taken before the record is appended, so it marks the place where reading has to stop.
    const uint32_t nTypeMapEnd = s.GetSize();
    // What a newer block would hold next is not read.
    s.WriteInt(1);
    WriteRecord(s, pA->GetID(), {"graph"}, "IntList", {1});

    ASSERT_TRUE(db.Deserialize(s));
    EXPECT_EQ(nTypeMapEnd, s.GetCursor());
    EXPECT_FALSE(db.FindElement(pA, "graph"));
    EXPECT_EQ(1, db.GetTypeID("KEPT"));
    // The stored ID replaces the one given here: REPLACED goes from 2 to 7, while KEPT, absent
    // from the block, stays at 1. The counter comes from the block too, so NEXT gets 12 and not 3.
    EXPECT_EQ(7, db.GetTypeID("REPLACED"));
    EXPECT_EQ(11, db.GetTypeID("READ"));
    EXPECT_EQ(12, db.GetTypeID("NEXT"));
}

INSTANTIATE_TEST_SUITE_P(Versions, SemanticDBTypeMapOnlyTest,
                         ::testing::Values(TypeMapOnlyCase{"Version0100", "SemanticDB 01.00"},
                                           TypeMapOnlyCase{"UnknownVersion", "SemanticDB 02.00"},
                                           TypeMapOnlyCase{"NoTags", nullptr}),
                         [](const ::testing::TestParamInfo<TypeMapOnlyCase>& info) {
                             return std::string(info.param.pName);
                         });

TEST(SemanticDBVersionTest, VersionOfTag)
{
    EXPECT_EQ(1, SemanticDB::VersionOf("SemanticDB 01.00"));
    EXPECT_EQ(2, SemanticDB::VersionOf("SemanticDB 01.10"));
    // The tag has to match in full; a shortened one gives 0, the same as an unknown version.
    EXPECT_EQ(0, SemanticDB::VersionOf("SemanticDB 01.1"));
    EXPECT_EQ(0, SemanticDB::VersionOf(""));
}

// Every shortened copy of a block is refused in both assertion modes, without
// reading past its end, and leaves the database and the cursor as they were.
TEST_F(SemanticDBTest, ATruncatedBlockIsRefusedAndChangesNothing)
{
    db.GetTypeID("T1");
    db.AddElement(pA, Element({4, 5}), "graph");
    xgm::BinarySerializer source;
    db.Serialize(source);
    const std::vector<unsigned char>& vFull = source.GetBuffer();

    for (int nMode : {0, 1}) {
        BreakModeScope mode(nMode);
        xgm::DebugOutputCapture capture;
        // Stops one short of the full length, since the complete block would be accepted. Length 0
        // is included: an empty block is refused as well.
        for (size_t nLength = 0; nLength < vFull.size(); ++nLength) {
            // A new reader for each length keeps one attempt from affecting the next. It holds a
            // type and an element of its own, so a cut inside the record, after the type map was
            // readable, would show if T1 had already been taken over.
            std::unique_ptr<SemanticDB> pReader = Reader();
            pReader->GetTypeID("EXISTING");
            pReader->AddElement(pB, Element({8}), "mine");
            const std::vector<unsigned char> vBefore = Bytes(*pReader);

            // The block sits behind four bytes of something else.
            xgm::BinarySerializer s;
            std::vector<unsigned char> vBuffer = {1, 2, 3, 4};
            vBuffer.insert(vBuffer.end(), vFull.begin(), vFull.begin() + static_cast<std::ptrdiff_t>(nLength));
            s.SetBuffer(vBuffer);
            // Starting at 4 instead of 0 shows that a refused read puts the cursor back where it
            // began and does not simply rewind the buffer.
            s.SetCursor(4);
            EXPECT_FALSE(pReader->Deserialize(s)) << "length " << nLength << " mode " << nMode;
            EXPECT_EQ(4u, s.GetCursor());
            EXPECT_EQ(vBefore, Bytes(*pReader));
        }
    }
}

struct OversizedCountCase
{
    const char* pName;
    int nField;  // 0 type count, 1 record count, 2 key count
    int32_t nCount;
};

class SemanticDBOversizedCountTest : public SemanticDBTest,
                                     public ::testing::WithParamInterface<OversizedCountCase>
{
};

// Builds a well-formed block with one type and one record with one key, then replaces just the
// count picked by nField. With nField 1 and nCount 5, for example, five records are claimed where
// one is followed by 32 bytes of zeros.
TEST_P(SemanticDBOversizedCountTest, ACountLargerThanTheBlockIsRefused)
{
    const OversizedCountCase& c = GetParam();
    xgm::BinarySerializer s;
    s.WriteString("FCSDB");
    s.WriteString("SemanticDB 01.10");
    s.WriteInt(3);
    s.WriteInt(c.nField == 0 ? c.nCount : 1);
    s.WriteString("T");
    s.WriteInt(1);
    s.WriteInt(c.nField == 1 ? c.nCount : 1);
    s.WriteInt(pA->GetID());
    s.WriteInt(c.nField == 2 ? c.nCount : 1);
    s.WriteString("key");
    s.WriteString("IntList");
    s.WriteInt(4);
    s.WriteVector(std::vector<int32_t>{0});
    // Padding, so that small counts would fit in length but not in content.
    for (int i = 0; i < 8; ++i) {
        s.WriteInt(0);
    }

    const std::vector<unsigned char> vBefore = Bytes(db);
    EXPECT_FALSE(db.Deserialize(s));
    // A bad record or key count is met only after the type map, yet the cursor returns to the
    // start and the type "T" must not remain in the database.
    EXPECT_EQ(0u, s.GetCursor());
    EXPECT_EQ(vBefore, Bytes(db));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, SemanticDBOversizedCountTest,
    ::testing::Values(OversizedCountCase{"HugeTypeCount", 0, 0x7FFFFFFF}, OversizedCountCase{"NegativeTypeCount", 0, -1},
                      OversizedCountCase{"HugeRecordCount", 1, 0x7FFFFFFF},
                      OversizedCountCase{"NegativeRecordCount", 1, -5},
                      OversizedCountCase{"HugeKeyCount", 2, 0x7FFFFFFF},
                      OversizedCountCase{"TooManyRecordsForTheBytes", 1, 5}),
    [](const ::testing::TestParamInfo<OversizedCountCase>& info) { return std::string(info.param.pName); });

// The block's types and elements join the existing ones: A keeps 1 next to B with 3, and the same
// key on two objects stays two elements.
TEST_F(SemanticDBTest, ReadingAddsToWhatTheDatabaseHolds)
{
    db.GetTypeID("A");
    db.AddElement(pA, Element({1}), "graph");
    xgm::BinarySerializer s;
    WriteHeader(s, "SemanticDB 01.10", 4, {{"B", 3}});
    s.WriteInt(1);
    WriteRecord(s, pB->GetID(), {"graph"}, "IntList", {2});

    ASSERT_TRUE(db.Deserialize(s));
    EXPECT_EQ(1, db.GetTypeID("A"));
    EXPECT_EQ(3, db.GetTypeID("B"));
    EXPECT_EQ(std::vector<int32_t>{1}, ValuesOf(db.FindElement(pA, "graph")));
    EXPECT_EQ(std::vector<int32_t>{2}, ValuesOf(db.FindElement(pB, "graph")));
}

TEST(SemanticDBFactoryTest, PrototypesAreCopiedAndFoundByName)
{
    SemanticDB db(nullptr);
    EXPECT_FALSE(db.FindTypeFactory("IntList"));
    {
        // The prototype is destroyed before the lookup, so the element made below can only come
        // from the database's own copy, values included.
        IntListElement prototype({1, 2});
        db.RegisterTypeFactory(&prototype);
    }
    std::unique_ptr<IStorableElement> pMade = db.FindTypeFactory("IntList");
    ASSERT_TRUE(pMade);
    EXPECT_EQ((std::vector<int32_t>{1, 2}), static_cast<IntListElement&>(*pMade).vValues);
    // pMade is still alive here, so a different address proves that each call makes a new element.
    EXPECT_NE(pMade, db.FindTypeFactory("IntList"));
    EXPECT_FALSE(db.FindTypeFactory("intlist"));
}

TEST(SemanticDBFactoryTest, NonStorableAndDuplicatePrototypesAreReportedAndStillRegistered)
{
    SemanticDB db(nullptr);
    IntListElement first({}, "IntList");
    IntListElement scratch({}, "Scratch", false);
    IntListElement second({7}, "IntList");
    xgm::DebugOutputCapture capture;
    db.RegisterTypeFactory(&first);
    // The first registration is silent, so the text checked next comes from the non-storable
    // prototype.
    EXPECT_EQ("", capture.Text());
    db.RegisterTypeFactory(&scratch);
    // The message is matched in two pieces, leaving out what stands between the file name and the
    // bracket, so the test does not depend on it.
    EXPECT_NE(std::string::npos,
              capture.Text().find("lgASSERT FAILED - [Src/libmeshtools/SceneGraph/SemanticDB:"));
    EXPECT_NE(std::string::npos, capture.Text().find("] - pType->IsStorable()\n"));
    // Without clearing, the search after the next registration would also run over the earlier
    // report.
    capture.Clear();
    db.RegisterTypeFactory(&second);
    EXPECT_NE(std::string::npos, capture.Text().find("] - pType->TypeName() != m_vTypeFactory[k]->TypeName()\n"));
    EXPECT_TRUE(db.FindTypeFactory("Scratch"));
    // The first prototype of a name makes the elements.
    EXPECT_EQ(std::vector<int32_t>{}, static_cast<IntListElement&>(*db.FindTypeFactory("IntList")).vValues);
}

TEST(SemanticDBFactoryTest, WithoutASceneEveryRecordIsSkipped)
{
    auto pScene = std::make_shared<FakeScene>();
    auto pObject = pScene->AddObject();
    SemanticDB writer(pScene.get());
    writer.AddElement(pObject, Element({1}), "graph");
    writer.GetTypeID("T");
    xgm::BinarySerializer s;
    writer.Serialize(s);

    SemanticDB reader(nullptr);
    IntListElement prototype;
    // With the type registered, the absent scene is the only reason left for skipping the record.
    // The read still succeeds and the type map is taken over, so T keeps its ID 1.
    reader.RegisterTypeFactory(&prototype);
    ASSERT_TRUE(reader.Deserialize(s));
    EXPECT_FALSE(reader.FindElement(pObject, "graph"));
    EXPECT_EQ(1, reader.GetTypeID("T"));
}

}  // namespace
}  // namespace test
}  // namespace fc
