// The first IDs that a process hands out. The counter is process-wide, so
// this program makes no other objects.

#include <gtest/gtest.h>

#include "FakeSceneObject.h"
#include "base/SerializerRecord.h"

namespace fc {
namespace test {
namespace {

TEST(SceneObjectIdsTest, IDsStartAtOneAndStayAboveRestoredOnes)
{
    auto pFirst = std::make_shared<FakeSceneObject>();
    auto pSecond = std::make_shared<FakeSceneObject>();
    EXPECT_EQ(1, pFirst->GetID());
    EXPECT_EQ(2, pSecond->GetID());
    EXPECT_EQ("SceneObject1", pFirst->GetNameString());
    EXPECT_EQ(3, SceneObject::AllocateID());

    xgm::SerializerRecord record("SceneObject");
    record.SetUInt("SceneObjectID", 40);
    auto pRestored = std::make_shared<FakeSceneObject>();
    ASSERT_TRUE(pRestored->Restore(nullptr, record));
    EXPECT_EQ(40, pRestored->GetID());
    EXPECT_EQ(41, std::make_shared<FakeSceneObject>()->GetID());
}

}  // namespace
}  // namespace test
}  // namespace fc
