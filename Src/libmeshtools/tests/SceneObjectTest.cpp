// The scene-object base: names, UUIDs, listeners and signals, owners, the
// scene link, stored keys and the ID counter under concurrent construction.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FakeSceneObject.h"
#include "SceneGraph/SceneObject.h"
#include "base/SerializerRecord.h"
#include "geometry/Frame3.h"

namespace fc {
namespace test {
namespace {

// ---- names ----------------------------------------------------------------------

struct DecodeCase
{
    // The comma form writes each character as a decimal code point followed by a comma.
    const char* pStored;
    std::wstring expected;
};

class NameDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(NameDecodeTest, StoredNameDecodes)
{
    EXPECT_EQ(GetParam().expected, SceneObject::DecodeName(GetParam().pStored));
}

// In the first case 72 is H and 105 is i. 228 is 0xE4 and 128512 is 0x1F600, and the latter fits
// one unit only where wchar_t is wider than 16 bits. 55296 is 0xD800, a surrogate and so no
// character by itself, which is why it reads as the replacement character 0xFFFD, just as a
// negative or oversized number does. A bad number costs one character and leaves its neighbours
// intact: "-5,65," still ends in A.
INSTANTIATE_TEST_SUITE_P(
    Forms, NameDecodeTest,
    ::testing::Values(DecodeCase{"72,105,", L"Hi"},
                      // Without commas the stored text is the name.
                      DecodeCase{"MeshSO12", L"MeshSO12"},
                      // Text after the last comma is dropped.
                      DecodeCase{"72,105,3", L"Hi"}, DecodeCase{"", L""},
                      // Beyond 16 bits: one unit per code point.
                      DecodeCase{"228,128512,", std::wstring{wchar_t(0xE4), wchar_t(0x1F600)}},
                      // Numbers that are no code point, or too long for any integer.
                      DecodeCase{"-5,65,", std::wstring{wchar_t(0xFFFD), L'A'}},
                      DecodeCase{"99999999999999999999999,55296,", std::wstring{wchar_t(0xFFFD), wchar_t(0xFFFD)}},
                      // Plain bytes above 127 widen as they are.
                      DecodeCase{"a\xe9", std::wstring{L'a', wchar_t(0xE9)}}));

TEST(SceneObjectTest, EncodedNamesReadBack)
{
    // The second name holds a comma itself. Encoding turns it into the number 44, so it can't be
    // taken for a separator when the name is read back.
    for (const std::wstring& sName : {std::wstring(L"Hi"), std::wstring(L"Büste, 2 (copy)"),
                                      std::wstring{wchar_t(0x4E2D), wchar_t(0x1F600)}}) {
        EXPECT_EQ(sName, SceneObject::DecodeName(SceneObject::EncodeName(sName)));
    }
    // The round trip above would pass with any matching pair of functions; this line pins the
    // stored form itself.
    EXPECT_EQ("72,105,", SceneObject::EncodeName(L"Hi"));
}

TEST(SceneObjectTest, NewObjectsAreNamedAfterTheBaseAndSetSceneRenamesByType)
{
    auto pObject = std::make_shared<FakeSceneObject>();
    // The default name starts with the base's type name, although the object's own type answers
    // FakeSO on the next line.
    EXPECT_EQ("SceneObject" + std::to_string(pObject->GetID()), pObject->GetNameString());
    EXPECT_EQ("FakeSO" + std::to_string(pObject->GetID()), pObject->GetTypeAndIDString());

    // SetNameString takes the stored form and GetName returns the decoded one.
    pObject->SetNameString("72,105,");
    EXPECT_EQ(L"Hi", pObject->GetName());
    auto pScene = std::make_shared<FakeScene>();
    // Linking to a scene replaces even a name that was set explicitly. Code that wants to keep its
    // own name has to set it after the object has joined the scene.
    pObject->SetScene(pScene);
    EXPECT_EQ("FakeSO" + std::to_string(pObject->GetID()), pObject->GetNameString());
    EXPECT_EQ(L"FakeSO" + std::to_wstring(pObject->GetID()), pObject->GetName());
}

// ---- UUIDs -----------------------------------------------------------------------

bool IsLowerCaseVersion4UUID(const std::string& s)
{
    // The length is checked first because the last line reads positions 14 and 19 without a
    // further check.
    if (s.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const bool bDash = i == 8 || i == 13 || i == 18 || i == 23;
        // The comparison works both ways: it rejects a missing dash at one of the four positions
        // and a stray dash anywhere else.
        if (bDash != (s[i] == '-')) {
            return false;
        }
        if (!bDash && !((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f'))) {
            return false;
        }
    }
    // Position 14 holds the version digit. Position 19 holds the variant, whose top two bits are
    // 10, which leaves 8, 9, a and b.
    return s[14] == '4' && std::string("89ab").find(s[19]) != std::string::npos;
}

TEST(SceneObjectTest, UUIDsAreRandomLowerCaseVersion4)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto pObject = std::make_shared<FakeSceneObject>();
        EXPECT_TRUE(IsLowerCaseVersion4UUID(pObject->GetUUID())) << pObject->GetUUID();
        seen.insert(pObject->GetUUID());
        // A copy of the text, so that it still holds the old value after the regeneration.
        const std::string sOld = pObject->GetUUID();
        pObject->RegenerateUUID();
        EXPECT_NE(sOld, pObject->GetUUID());
        EXPECT_TRUE(IsLowerCaseVersion4UUID(pObject->GetUUID()));
    }
    // A set drops duplicates, so a size of 50 means that no two objects started with the same
    // UUID.
    EXPECT_EQ(50u, seen.size());
}

// ---- listeners and signals ----------------------------------------------------------

struct Event
{
    // The name of the listener that was told, or "signal" for the handler connected to the changed
    // signal.
    std::string sWho;
    SOChangedFlagSet flags;
    bool operator==(const Event& o) const { return sWho == o.sWho && flags == o.flags; }
};

// Several listeners write to one log, so the log shows the order in which they were told as well
// as what they were told. The log is held by reference and has to outlive them.
class LoggingListener : public SceneObject::IListener
{
public:
    LoggingListener(std::string sName, std::vector<Event>& vLog) : m_sName(std::move(sName)), m_vLog(vLog) {}
    void OnChanged(SceneObject* pObject, SOChangedFlagSet flags) override
    {
        // The entry is written before any removal, so a listener that removes itself still shows
        // up for the call in which it did so.
        m_vLog.push_back({m_sName, flags});
        if (bRemoveSelf) {
            pObject->RemoveListener(this);
        }
        if (pRemoveOther != nullptr) {
            pObject->RemoveListener(pRemoveOther);
        }
    }
    bool bRemoveSelf = false;
    SceneObject::IListener* pRemoveOther = nullptr;

private:
    std::string m_sName;
    std::vector<Event>& m_vLog;
};

TEST(SceneObjectTest, ListenersHearOfAChangeBeforeTheSignalInAddressOrder)
{
    std::vector<Event> vLog;
    std::vector<LoggingListener> vListeners;
    // Elements of a vector lie side by side at rising addresses, so here address order is the same
    // as the order a, b, c.
    vListeners.reserve(3);
    for (const char* pName : {"a", "b", "c"}) {
        vListeners.emplace_back(pName, vLog);
    }
    auto pObject = std::make_shared<FakeSceneObject>();
    // Added out of order, and one twice.
    pObject->AddListener(&vListeners[2]);
    pObject->AddListener(&vListeners[0]);
    pObject->AddListener(&vListeners[1]);
    // The second registration of the same listener has no effect: "a" appears once in the log
    // below.
    pObject->AddListener(&vListeners[0]);
    std::shared_ptr<SceneObject> pSignalled;
    pObject->GetChangedSignal().Connect([&](std::shared_ptr<SceneObject> p, SOChangedFlagSet flags) {
        pSignalled = p;
        vLog.push_back({"signal", flags});
    });

    pObject->NotifyChanged(SOChanged);
    // The listeners come in address order, not in the order c, a, b in which they were added, and
    // the signal follows once they have all been told.
    EXPECT_EQ((std::vector<Event>{{"a", 2}, {"b", 2}, {"c", 2}, {"signal", 2}}), vLog);
    EXPECT_EQ(pObject, pSignalled);

    vLog.clear();
    pObject->RemoveListener(&vListeners[1]);
    // A removal request travels the same path as a change, to the listeners first and then to the
    // signal, but with the flag value 4 instead of 2.
    pObject->RequestRemoval();
    EXPECT_EQ((std::vector<Event>{{"a", 4}, {"c", 4}, {"signal", 4}}), vLog);
}

TEST(SceneObjectTest, AListenerMayRemoveItselfOrOthersWhileItIsTold)
{
    std::vector<Event> vLog;
    std::vector<LoggingListener> vListeners;
    vListeners.reserve(3);
    for (const char* pName : {"a", "b", "c"}) {
        vListeners.emplace_back(pName, vLog);
    }
    auto pObject = std::make_shared<FakeSceneObject>();
    for (LoggingListener& listener : vListeners) {
        pObject->AddListener(&listener);
    }
    // While it is being told, the first listener takes out both itself and the one due next.
    vListeners[0].bRemoveSelf = true;
    vListeners[0].pRemoveOther = &vListeners[1];

    pObject->NotifyChanged(SOChanged);
    // "b" is removed before its turn and must not be called, while "c" must still be reached. A
    // notification that simply walked the live list could skip an entry or follow an invalid
    // iterator here.
    EXPECT_EQ((std::vector<Event>{{"a", 2}, {"c", 2}}), vLog);
    vLog.clear();
    pObject->NotifyChanged(SOChanged);
    EXPECT_EQ((std::vector<Event>{{"c", 2}}), vLog);
}

TEST(SceneObjectTest, DisconnectDropsTheSceneAndTwoOfTheThreeSignals)
{
    auto pObject = std::make_shared<FakeSceneObject>();
    auto pScene = std::make_shared<FakeScene>();
    pObject->SetScene(pScene);
    int nChanged = 0;
    int nHistory = 0;
    int nRemoved = 0;
    pObject->GetChangedSignal().Connect([&](std::shared_ptr<SceneObject>, SOChangedFlagSet) { ++nChanged; });
    pObject->GetHistorySignal().Connect([&](std::shared_ptr<SOHistoryNode>) { ++nHistory; });
    pObject->GetRemovedSignal().Connect([&](std::shared_ptr<SceneObject>) { ++nRemoved; });

    pObject->Disconnect();
    EXPECT_FALSE(pObject->GetScene());
    pObject->NotifyChanged(SOChanged);
    // The signals are emitted directly, which shows whether the handlers are still connected
    // without going through the object's own logic. The handlers ignore their arguments, so null
    // will do.
    pObject->GetHistorySignal().Emit(nullptr);
    pObject->GetRemovedSignal().Emit(pObject);
    EXPECT_EQ(0, nChanged);
    EXPECT_EQ(0, nHistory);
    // The removed signal keeps its handler, so whoever waits for the removal still hears of it
    // after the object has been disconnected.
    EXPECT_EQ(1, nRemoved);
}

// ---- scene link and owners ------------------------------------------------------------

TEST(SceneObjectTest, SelectionAndUndoStateComeFromTheScene)
{
    auto pObject = std::make_shared<FakeSceneObject>();
    EXPECT_FALSE(pObject->IsSelected());
    // Without a scene the two answers differ: the object is not selected, yet it reports that undo
    // or redo is running.
    EXPECT_TRUE(pObject->IsSceneInUndoRedo());

    auto pScene = std::make_shared<FakeScene>();
    pObject->SetScene(pScene);
    EXPECT_EQ(pScene, pObject->GetScene());
    EXPECT_FALSE(pObject->IsSelected());
    EXPECT_FALSE(pObject->IsSceneInUndoRedo());
    pScene->vSelection.push_back(pObject);
    pScene->bInUndoRedo = true;
    EXPECT_TRUE(pObject->IsSelected());
    EXPECT_TRUE(pObject->IsSceneInUndoRedo());

    // The reference is weak: an object does not keep its scene alive.
    pScene.reset();
    EXPECT_FALSE(pObject->GetScene());
    EXPECT_FALSE(pObject->IsSelected());
}

TEST(SceneObjectTest, OwnerStack)
{
    auto pObject = std::make_shared<FakeSceneObject>();
    // Owners are compared by address alone; the two integers merely supply distinct addresses.
    int a = 0;
    int b = 0;
    EXPECT_EQ(nullptr, pObject->GetOwner());
    // Popping an empty stack is allowed and leaves it empty.
    pObject->PopOwner();
    pObject->PushOwner(&a);
    pObject->PushOwner(&b);
    EXPECT_EQ(&b, pObject->GetOwner());
    pObject->PopOwner();
    EXPECT_EQ(&a, pObject->GetOwner());
    pObject->PopOwner();
    EXPECT_EQ(nullptr, pObject->GetOwner());
}

TEST(SceneObjectTest, BaseAnswers)
{
    auto pObject = std::make_shared<FakeSceneObject>();
    // Recognisable values, to show that the base leaves the output point alone when it finds
    // nothing.
    Wm4::Vector3f vNearest(7, 8, 9);
    // The largest float stands for "no point found", so in a search for the smallest distance such
    // an object never beats a real hit.
    EXPECT_EQ(std::numeric_limits<float>::max(), pObject->FindNearestPoint(Wm4::Vector3f(0, 0, 0), vNearest));
    EXPECT_EQ(7, vNearest[0]);
    EXPECT_FALSE(pObject->IsMeshObject());
    EXPECT_FALSE(pObject->IsPointInside(Wm4::Vector3f(0, 0, 0)));
    EXPECT_FALSE(pObject->IsEmpty());
    // The qualified call bypasses the override and reaches the base's own answer.
    EXPECT_EQ("SceneObject", pObject->SceneObject::GetTypeName());

    xgm::Frame3f frameIn(Wm4::Vector3f(1, 2, 3));
    xgm::Frame3f frameOut;
    EXPECT_TRUE(pObject->ProjectFrame(frameIn, frameOut));
    // The base projects nothing: the frame comes out with the origin that went in, here with z =
    // 3.
    EXPECT_EQ(3, frameOut.GetOrigin()[2]);

    xgm::SerializerRecord record("SceneObject");
    EXPECT_TRUE(pObject->RestoreLinks(nullptr, record, nullptr));
    pObject->ApplyHistoryNode(nullptr, true);
    pObject->SetVisible(false);
    EXPECT_FALSE(pObject->IsVisible());
}

// ---- stored keys ------------------------------------------------------------------------

TEST(SceneObjectTest, StoreWritesTheFourKeys)
{
    auto pObject = std::make_shared<FakeSceneObject>();
    pObject->SetNameString("72,105,");
    pObject->SetVisible(false);
    xgm::SerializerRecord record("SceneObject");
    pObject->Store(nullptr, record);

    std::vector<std::string> vKeys;
    record.GetKeys(vKeys);
    // Comparing the whole list also catches an additional key or a change in their order.
    EXPECT_EQ((std::vector<std::string>{"SceneObjectID", "SceneObjectStringID", "SceneObjectUUID", "Visibility"}),
              vKeys);
    uint32_t nID = 0;
    std::string sText;
    // Both this start value and the default passed below are 1, so the 0 expected later can come
    // only from the record.
    int32_t nVisible = 1;
    EXPECT_TRUE(record.GetUInt("SceneObjectID", nID, 0));
    // The ID is signed in the object but stored unsigned, hence the cast.
    EXPECT_EQ(static_cast<uint32_t>(pObject->GetID()), nID);
    EXPECT_TRUE(record.GetString("SceneObjectUUID", sText));
    EXPECT_EQ(pObject->GetUUID(), sText);
    EXPECT_TRUE(record.GetString("SceneObjectStringID", sText));
    EXPECT_EQ("72,105,", sText);
    EXPECT_TRUE(record.GetInt("Visibility", nVisible, 1));
    EXPECT_EQ(0, nVisible);

    auto pCopy = std::make_shared<FakeSceneObject>();
    EXPECT_TRUE(pCopy->Restore(nullptr, record));
    // Restoring takes over the stored ID, so from here on two live objects share it. Keeping IDs
    // apart is not Restore's task.
    EXPECT_EQ(pObject->GetID(), pCopy->GetID());
    EXPECT_EQ(pObject->GetUUID(), pCopy->GetUUID());
    EXPECT_EQ(L"Hi", pCopy->GetName());
    EXPECT_FALSE(pCopy->IsVisible());
}

struct MissingKeyCase
{
    const char* pMissing;
    // The visibility the object has before it is restored, which it should keep if the key is
    // missing.
    bool bVisibleBefore;
};

class RestoreMissingKeyTest : public ::testing::TestWithParam<MissingKeyCase>
{
};

TEST_P(RestoreMissingKeyTest, MissingKeysTakeTheirDefaults)
{
    const std::string sMissing = GetParam().pMissing;
    auto pSource = std::make_shared<FakeSceneObject>();
    pSource->SetNameString("Stored name");
    pSource->SetVisible(false);
    xgm::SerializerRecord full("SceneObject");
    pSource->Store(nullptr, full);
    // The same record without one key.
    xgm::SerializerRecord record("SceneObject");
    std::vector<std::string> vKeys;
    full.GetKeys(vKeys);
    // Values are copied as text whatever type they were stored with, so this relies on the record
    // giving numbers as strings and reading them back from strings.
    for (const std::string& sKey : vKeys) {
        std::string sValue;
        full.GetString(sKey, sValue);
        if (sKey != sMissing) {
            record.SetString(sKey, sValue);
        }
    }

    auto pObject = std::make_shared<FakeSceneObject>();
    pObject->SetVisible(GetParam().bVisibleBefore);
    const std::string sUUIDBefore = pObject->GetUUID();
    const bool bRestored = pObject->Restore(nullptr, record);

    // The ID is the one key whose absence makes Restore return false. Even then the remaining keys
    // are applied: the checks below expect the stored UUID, name and visibility in that case too,
    // with the ID at 0.
    EXPECT_EQ(sMissing != "SceneObjectID", bRestored);
    const int32_t nExpectedID = sMissing == "SceneObjectID" ? 0 : pSource->GetID();
    EXPECT_EQ(nExpectedID, pObject->GetID());
    if (sMissing == "SceneObjectUUID") {
        EXPECT_TRUE(IsLowerCaseVersion4UUID(pObject->GetUUID()));
        EXPECT_NE(pSource->GetUUID(), pObject->GetUUID());
        // A missing UUID leads to a fresh one; the object doesn't keep the one it was constructed
        // with.
        EXPECT_NE(sUUIDBefore, pObject->GetUUID());
    } else {
        EXPECT_EQ(pSource->GetUUID(), pObject->GetUUID());
    }
    // The fallback name is built from the restored ID, not from the one the object had at
    // construction.
    EXPECT_EQ(sMissing == "SceneObjectStringID" ? "FakeSO" + std::to_string(nExpectedID) : "Stored name",
              pObject->GetNameString());
    EXPECT_EQ(sMissing == "Visibility" ? GetParam().bVisibleBefore : false, pObject->IsVisible());
}

// Visibility is left out twice, with the object visible and hidden beforehand. A fixed default
// would pass one of these cases and fail the other.
INSTANTIATE_TEST_SUITE_P(Keys, RestoreMissingKeyTest,
                         ::testing::Values(MissingKeyCase{"SceneObjectID", true}, MissingKeyCase{"SceneObjectUUID", true},
                                           MissingKeyCase{"SceneObjectStringID", true},
                                           MissingKeyCase{"Visibility", true}, MissingKeyCase{"Visibility", false}));

TEST(SceneObjectTest, RestoreRaisesTheCounterAboveTheRestoredID)
{
    // The ID is chosen relative to the counter, because other tests in this process may already
    // have moved it. If AllocateID gives 10, the stored ID is 1010 and the next new object gets
    // 1011.
    const int32_t nStoredID = SceneObject::AllocateID() + 1000;
    xgm::SerializerRecord record("SceneObject");
    record.SetUInt("SceneObjectID", static_cast<uint32_t>(nStoredID));
    auto pRestored = std::make_shared<FakeSceneObject>();
    ASSERT_TRUE(pRestored->Restore(nullptr, record));
    EXPECT_EQ(nStoredID + 1, std::make_shared<FakeSceneObject>()->GetID());

    // A lower ID leaves the counter where it is.
    record.SetUInt("SceneObjectID", 5);
    ASSERT_TRUE(pRestored->Restore(nullptr, record));
    // The object made above took nStoredID + 1, so the next free ID is one higher. Had the
    // restored 5 pulled the counter back, IDs already in use would be handed out again.
    EXPECT_EQ(nStoredID + 2, SceneObject::AllocateID());
}

// Objects are also made off the UI thread: no two may share an ID.
TEST(SceneObjectTest, ObjectsMadeOnManyThreadsGetDistinctIDs)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int32_t>> vIDs(kThreads);
    std::vector<std::thread> vThreads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it. Each thread appends
        // to its own inner vector, and the outer one has its full size beforehand, so the test
        // needs no lock.
        vThreads.emplace_back([&vIDs, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Alternates between the two ways to draw an ID, construction and a direct call,
                // as both must share one counter. The temporary object is gone at once, and its ID
                // must still not come round again.
                vIDs[t].push_back(i % 2 == 0 ? std::make_shared<FakeSceneObject>()->GetID()
                                             : SceneObject::AllocateID());
            }
        });
    }
    // The threads write into vIDs, so all of them have to finish before it is read.
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    std::set<int32_t> all;
    for (const std::vector<int32_t>& v : vIDs) {
        all.insert(v.begin(), v.end());
    }
    // 4 threads with 500 IDs each make 2000; one shared ID would leave the set smaller.
    EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), all.size());
}

}  // namespace
}  // namespace test
}  // namespace fc
