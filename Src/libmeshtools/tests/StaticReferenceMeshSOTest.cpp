// The reference mesh object: fitting into the unit box, surface queries that
// answer in the moved geometry, interpolated normals at hits, and a scene
// store that writes no reference object.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "SceneTestUtil.h"
#include "base/SerializerRecord.h"

namespace fc {
namespace {

using Wm4::Vector3f;

std::shared_ptr<StaticReferenceMeshSO> MakeReference(const Vector3f& vMin, const Vector3f& vMax)
{
    auto pObject = std::make_shared<StaticReferenceMeshSO>();
    pObject->SetSurface(test::MakeBoxSurface(vMin, vMax));
    return pObject;
}

TEST(StaticReferenceMeshSOTest, NormalizeToUnitBoxCentresTheMeshWithItsLargestSideTwo)
{
    auto pObject = MakeReference(Vector3f(0, 3, 4), Vector3f(10, 7, 6));
    int nSignals = 0;
    pObject->GetMeshChangedSignal().Connect([&](std::shared_ptr<StaticReferenceMeshSO>) { ++nSignals; });
    pObject->NormalizeToUnitBox();
    EXPECT_EQ(nSignals, 0);
    const Wm4::AxisAlignedBox3f box = pObject->GetBounds(false);
    const float want[3][2] = {{-1, 1}, {-0.4f, 0.4f}, {-0.2f, 0.2f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(box.Min[i], want[i][0], 1e-6f) << i;
        EXPECT_NEAR(box.Max[i], want[i][1], 1e-6f) << i;
    }
    // The octree was cleared with the move: its (padded) box holds the moved mesh.
    const Wm4::AxisAlignedBox3f cached = pObject->GetBounds(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(cached.Min[i], box.Min[i] + 1e-5f) << i;
        EXPECT_GE(cached.Max[i], box.Max[i] - 1e-5f) << i;
    }
    // A point on the moved surface is at distance 0.
    Vector3f vNearest;
    EXPECT_NEAR(pObject->FindNearestPoint(Vector3f(0.3f, 0.1f, 0.2f), vNearest), 0.0f, 1e-6f);
    EXPECT_NEAR((vNearest - Vector3f(0.3f, 0.1f, 0.2f)).Length(), 0.0f, 1e-6f);
}

TEST(StaticReferenceMeshSOTest, ARayHitCarriesTheInterpolatedNormal)
{
    auto pObject = MakeReference(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    SceneHitInfo hit;
    const Wm4::Ray3f ray(Vector3f(0.5f, -0.25f, 5), Vector3f(0, 0, -1));
    ASSERT_TRUE(pObject->FindRayIntersection(ray, hit));
    EXPECT_NEAR((hit.HitFrame.GetOrigin() - Vector3f(0.5f, -0.25f, 1)).Length(), 0.0f, 1e-5f);
    // The box's vertex normals point along its diagonals: at this point the
    // blend of the hit triangle's corner normals leans off the face normal.
    const xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    Vector3f p[3], n[3];
    mesh.GetTriVertices(unsigned(hit.nHitElement), p, n);
    const Vector3f q = hit.HitFrame.GetOrigin();
    const float fArea = (p[1] - p[0]).Cross(p[2] - p[0]).Length();
    const float b0 = (p[1] - q).Cross(p[2] - q).Length() / fArea;
    const float b1 = (p[2] - q).Cross(p[0] - q).Length() / fArea;
    const float b2 = (p[0] - q).Cross(p[1] - q).Length() / fArea;
    Vector3f vWant = b0 * n[0] + b1 * n[1] + b2 * n[2];
    vWant.Normalize();
    const Vector3f vZ = hit.HitFrame.GetZAxis();
    EXPECT_NEAR((vZ - vWant).Length(), 0.0f, 1e-5f);
    EXPECT_GT((vZ - Vector3f(0, 0, 1)).Length(), 0.05f);
    EXPECT_FALSE(pObject->FindRayIntersection(Wm4::Ray3f(Vector3f(5, 5, 5), Vector3f(0, 0, 1)), hit));
}

TEST(StaticReferenceMeshSOTest, ASceneStoreWritesNoReferenceObject)
{
    auto pScene = std::make_shared<Scene>();
    auto pMesh = test::MakeBoxObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    auto pReference = MakeReference(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    pScene->AddSceneObject(pMesh, false);
    pScene->AddSceneObject(pReference, false);
    auto pStore = std::make_shared<SceneArchive>();
    pScene->Store(pStore);
    const xgm::SerializerRecord* pRecord = pStore->GetSerializer().FindRecord("SceneObjects");
    ASSERT_NE(pRecord, nullptr);
    std::vector<std::string> vKeys;
    pRecord->GetKeys(vKeys);
    EXPECT_NE(std::find(vKeys.begin(), vKeys.end(), pMesh->GetTypeAndIDString()), vKeys.end());
    EXPECT_EQ(std::find(vKeys.begin(), vKeys.end(), pReference->GetTypeAndIDString()), vKeys.end());
    EXPECT_EQ(pStore->GetSerializer().FindRecord(pReference->GetTypeAndIDString()), nullptr);
}

TEST(StaticReferenceMeshSOTest, ACloneHasItsOwnPreparedCopy)
{
    auto pObject = MakeReference(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    pObject->SetFilename("part.stl");
    auto pClone = std::dynamic_pointer_cast<StaticReferenceMeshSO>(pObject->Clone());
    ASSERT_NE(pClone, nullptr);
    EXPECT_NE(pClone->GetSurface(), pObject->GetSurface());
    EXPECT_EQ(pClone->GetFilename(), "part.stl");
    EXPECT_EQ(pClone->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_TRUE(pClone->IsExcludedFromStore());
}

}  // namespace
}  // namespace fc
