// Appended objects and the wrap of the process-wide ID counter. A stored ID
// near the top of the range brings the counter round to the IDs a process
// hands out first, so this program makes no other objects.

#include <gtest/gtest.h>

#include "SceneGraph/SceneArchive.h"
#include "SceneTestUtil.h"
#include "base/SerializerRecord.h"

namespace fc {
namespace test {
namespace {

TEST(SceneIdWrapTest, IDsAtTheTopOfTheRangeAppendFreshAndStoreAgain)
{
    SceneRig target;
    const auto pFirst = target.AddBox();
    ASSERT_EQ(1, pFirst->GetID());

    // A store whose one mesh has the ID 0xFFFFFFFE: reading it moves the
    // counter to 0xFFFFFFFF, after which it hands out -1, 0, 1, 2, ...
    SceneRig source;
    const auto pStored = source.AddBox();
    pStored->SetID(-2);
    auto pStore = std::make_shared<SceneArchive>();
    source.pScene->Store(pStore);

    ASSERT_TRUE(target.pScene->AppendFromArchive(pStore));
    ASSERT_EQ(2u, target.pScene->GetObjects().size());
    const int32_t nAppended = target.pScene->GetObjects()[1]->GetID();
    EXPECT_GT(nAppended, 0);
    EXPECT_NE(pFirst->GetID(), nAppended);
    EXPECT_EQ(target.pScene->GetObjects()[1], target.pScene->FindObjectByID(nAppended));

    // A restore keeps the stored ID, which reads back negative; the restored
    // scene, stored again, still gives that object back.
    SceneRig restored;
    ASSERT_TRUE(restored.pScene->Restore(pStore));
    ASSERT_EQ(1u, restored.pScene->GetObjects().size());
    EXPECT_EQ(-2, restored.pScene->GetObjects()[0]->GetID());
    auto pStoredAgain = std::make_shared<SceneArchive>();
    restored.pScene->Store(pStoredAgain);
    SceneRig again;
    ASSERT_TRUE(again.pScene->Restore(pStoredAgain));
    ASSERT_EQ(1u, again.pScene->GetObjects().size());
    EXPECT_EQ(-2, again.pScene->GetObjects()[0]->GetID());
    EXPECT_EQ(pStored->GetUUID(), again.pScene->GetObjects()[0]->GetUUID());
}

}  // namespace
}  // namespace test
}  // namespace fc
