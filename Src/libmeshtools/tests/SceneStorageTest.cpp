// Scene storage: the stored layout, a round trip of every stored kind of
// object through a one-file archive, the order objects are read in, the
// settings a restore takes (and keeps when nothing can be read), objects that
// cannot be read, the semantic database block, appending (fresh identities,
// links that follow the copies, units and transforms), the object factory,
// and meshes read from files of loose triangles stored and read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "FakeSceneObject.h"
#include "GSurfaceTestUtil.h"
#include "MeshIOTestUtil.h"
#include "ScratchFolder.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SOFactory.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SemanticDB.h"
#include "SceneTestUtil.h"
#include "base/SerializerRecord.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/changes/MeshTransform.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// StoredSceneRig files its database element under this key, and the round trip looks it up again
// with the same key.
const std::string kElementKey = "Supports";

// The tolerance is absolute and applies to each component. A failure does not end the test, so all
// differing components are reported.
void ExpectNear(const Wm4::Vector3f& vExpected, const Wm4::Vector3f& v, float fTol, const std::string& sWhat)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(vExpected[k], v[k], fTol) << sWhat << " component " << k;
    }
}

// Compares the axis directions instead of the stored rotation, so two representations of the same
// orientation count as equal.
void ExpectSameFrame(const xgm::Frame3f& expected, const xgm::Frame3f& frame, const std::string& sWhat)
{
    ExpectNear(expected.GetOrigin(), frame.GetOrigin(), 1e-6f, sWhat + " origin");
    for (int a = 0; a < 3; ++a) {
        ExpectNear(expected.GetAxis(a), frame.GetAxis(a), 1e-6f, sWhat + " axis");
    }
}

// Compares the parts of the transforms and not what they do to points. Two transforms with the
// same effect but different centres fail here; ExpectSameMapping is meant for those.
// EXPECT_DOUBLE_EQ allows a difference of four units in the last place.
void ExpectSameTransform(const xgm::XForm3d& expected, const xgm::XForm3d& xform, const std::string& sWhat)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(expected.GetCenter()[k], xform.GetCenter()[k]) << sWhat;
        EXPECT_DOUBLE_EQ(expected.GetScale()[k], xform.GetScale()[k]) << sWhat;
        EXPECT_DOUBLE_EQ(expected.GetTranslation()[k], xform.GetTranslation()[k]) << sWhat;
        for (int c = 0; c < 3; ++c) {
            EXPECT_DOUBLE_EQ(expected.GetRotation()(k, c), xform.GetRotation()(k, c)) << sWhat;
        }
    }
    EXPECT_EQ(expected.GetTranslateFirst(), xform.GetTranslateFirst()) << sWhat;
}

// The same map of points (the centre of a transform without rotation or
// scale may differ).
void ExpectSameMapping(const xgm::XForm3d& expected, const xgm::XForm3d& xform, const std::string& sWhat)
{
    // The origin shows a wrong shift by itself. The other two points are off every axis plane and
    // also move under a wrong scale or rotation.
    for (const Wm4::Vector3d& p : {Wm4::Vector3d(0, 0, 0), Wm4::Vector3d(1, 2, 3), Wm4::Vector3d(-4, 0.5, 7)}) {
        const Wm4::Vector3d a = expected.TransformPoint(p);
        const Wm4::Vector3d b = xform.TransformPoint(p);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[k], b[k], 1e-12) << sWhat;
        }
    }
}

// With a scale of 1 this is a pure shift, and with a zero shift a pure uniform scale. The centre
// and rotation keep their defaults.
xgm::XForm3d ScaleAndShift(double fScale, const Wm4::Vector3d& vShift)
{
    xgm::XForm3d xform;
    xform.SetScale(Wm4::Vector3d(fScale, fScale, fScale));
    xform.SetTranslation(vShift);
    return xform;
}

// Wraps the box's separate coordinates in a vector, so that the corners can be handed to
// ExpectNear.
Wm4::Vector3f BoxMin(const Wm4::AxisAlignedBox3f& box) { return Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]); }
Wm4::Vector3f BoxMax(const Wm4::AxisAlignedBox3f& box) { return Wm4::Vector3f(box.Max[0], box.Max[1], box.Max[2]); }

// Every announcement of a scene's object-changed signal: (object ID or 0, flags).
struct ObjectAnnouncements
{
    // Starts listening as soon as it is constructed. The lambda captures this, so the object has
    // to stay where it was made and must not be copied or moved while connected.
    explicit ObjectAnnouncements(Scene& scene)
        : connection(scene.GetObjectChangedSignal().Connect([this](std::shared_ptr<SceneObject> p, SOChangedFlagSet f) {
              v.emplace_back(p ? p->GetID() : 0, f);
          }))
    {
    }
    // Declared before the connection, so it exists before the first announcement can arrive and is
    // destroyed after the connection.
    std::vector<std::pair<int32_t, SOChangedFlagSet>> v;
    xgm::ScopedSignalConnection connection;
};

// A data store written by hand: the scene record with the keys a case gives,
// objects stored under their own keys, and the semantic database record.
struct StoreBuilder
{
    // pStore gets its archive from its default initializer before this body runs, so the record
    // can be added here although both members are declared further down.
    StoreBuilder() { pScene = pStore->GetSerializer().AddRecord("SceneObjects", "SceneObjects"); }

    /// Stores the object under its key, naming the class sClass (its own by default).
    void Add(const std::shared_ptr<SceneObject>& pObject, const std::string& sClass = "")
    {
        // The key in the scene record and the name of the object's own record must be the same
        // string, because that is how the two are tied together. sClass changes only the class
        // name in the scene record, so a case can claim a class that the object does not have.
        const std::string sKey = pObject->GetTypeAndIDString();
        pScene->SetString(sKey, sClass.empty() ? pObject->GetTypeName() : sClass);
        pObject->Store(pStore, *pStore->GetSerializer().AddRecord(sKey, sKey));
    }
    /// Cuts the object's mesh block in half.
    void DamageMeshBlock(const std::shared_ptr<SceneObject>& pObject)
    {
        // The object must have been added before, since its record is looked up and used without a
        // null test. Its MeshBlockID leads to the data block.
        uint32_t nBlock = 0;
        pStore->GetSerializer().FindRecord(pObject->GetTypeAndIDString())->GetUInt("MeshBlockID", nBlock, 0);
        xgm::BinarySerializer& block = pStore->GetDataBlock(nBlock)->GetSerializer();
        std::vector<unsigned char> bytes = block.GetBuffer();
        // A block of 100 bytes keeps its first 50: the beginning is still intact and the data ends
        // too early.
        bytes.resize(bytes.size() / 2);
        block.SetBuffer(bytes);
    }

    std::shared_ptr<SceneArchive> pStore = std::make_shared<SceneArchive>();
    // Points to the scene record inside pStore and is not owned here. Cases write their settings
    // through it directly.
    xgm::SerializerRecord* pScene = nullptr;
};

// A scene of every stored kind: a mesh with a file transform, a frame, a
// name of its own and a database element; a smaller non-manifold mesh; a
// pivot linked to the mesh; an empty mesh (never stored). Non-default units,
// scale, grid and transform.
struct StoredSceneRig : public SceneRig
{
    StoredSceneRig()
    {
        // The box is elongated and the largest object of the scene, which the round trip relies on
        // when it expects this mesh to be selected after the restore.
        pMesh = AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(4, 2, 2));
        pMesh->NormalizeToUnitBox(true);
        xgm::Frame3f frame(Wm4::Vector3f(0.25f, 0.5f, 0));
        frame.SetFromNormal(Wm4::Vector3f(0, 1, 0));
        pMesh->SetFrame(frame, false);
        pScene->SetObjectName(pMesh, L"Bracket \u00fc", true);
        // Hidden on purpose: a restore that ignored the stored visibility would leave the object
        // visible and the comparison would show it.
        pScene->HideObject(pMesh);

        pNonManifold = std::make_shared<NonManifoldMeshSO>();
        pNonManifold->SetSurface(MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0.5f, 0.5f, 0.5f)));
        pScene->AddSceneObject(pNonManifold, false);

        pPivot = std::make_shared<PivotSO>();
        // The frame and radius differ from zero, so a restored pivot that has lost them can be
        // told from one that has kept them.
        pPivot->SetFrame(xgm::Frame3f(Wm4::Vector3f(1, 2, 3)));
        pPivot->SetRadius(0.3f);
        pScene->AddSceneObject(pPivot, false);
        pPivot->SetParentSO(pMesh);

        // Never gets a surface assigned. The layout test expects no key for it, and the round trip
        // counts three objects and not four.
        pEmpty = std::make_shared<MeshSO>();
        pScene->AddSceneObject(pEmpty, false);

        pScene->GetSemanticDB()->AddElement(pMesh, std::make_shared<IntListElement>(std::vector<int32_t>{4, 5, 6}),
                                            kElementKey);
        pScene->SetUnits(1, false);
        pScene->SetWorldUnitsScale(2.5);
        pScene->SetSceneTransform(ScaleAndShift(2.0, Wm4::Vector3d(1, 2, 3)));
        // What the first restored object's extent suggests: the restore keeps it.
        pScene->SetGridIncrement(0.1);
    }
    // The destructor body runs before the members and the base rig are destroyed, so the pivot
    // gives up its link while both objects still exist.
    ~StoredSceneRig() override { pPivot->DetachFromParent(); }

    std::shared_ptr<MeshSO> pMesh;
    std::shared_ptr<NonManifoldMeshSO> pNonManifold;
    std::shared_ptr<PivotSO> pPivot;
    std::shared_ptr<MeshSO> pEmpty;
};

// A scene to read into, its database able to read the test elements.
struct TargetRig : public SceneRig
{
    // The database has to know the element type before Restore reads the block, so the
    // registration belongs in the constructor.
    TargetRig()
    {
        const IntListElement prototype;
        pScene->GetSemanticDB()->RegisterTypeFactory(&prototype);
    }
    ~TargetRig() override
    {
        // Restored pivots are created by the scene and have no member here, so they are found by
        // walking the object list. All other kinds fail the cast and are passed over.
        for (const auto& pObject : pScene->GetObjects()) {
            if (const auto pPivot = std::dynamic_pointer_cast<PivotSO>(pObject)) {
                pPivot->DetachFromParent();
            }
        }
    }
};

// ---- stored layout --------------------------------------------------------------------------

TEST(SceneStoreTest, TheSceneRecordHoldsTheSettingsAndOneKeyPerStoredObject)
{
    StoredSceneRig rig;
    auto pStore = std::make_shared<SceneArchive>();
    rig.pScene->Store(pStore);
    // The rig has just been edited, so the flag is set before the store. A Store that cleared it
    // would fail here.
    EXPECT_TRUE(rig.pScene->IsModified()) << "storing leaves the modified flag to the caller";

    const xgm::SerializerRecord* pRecord = pStore->GetSerializer().FindRecord("SceneObjects");
    ASSERT_NE(nullptr, pRecord);
    EXPECT_EQ("SceneObjects", pRecord->GetType());
    std::vector<std::string> vKeys;
    pRecord->GetKeys(vKeys);
    std::vector<std::string> vExpected = {"SceneTransform", "WorldUnitIncrement", "WorldUnits", "WorldUnitsScale",
                                          rig.pMesh->GetTypeAndIDString(), rig.pNonManifold->GetTypeAndIDString(),
                                          rig.pPivot->GetTypeAndIDString()};
    // The record returns its keys in sorted order, so the expected list is sorted as well. The
    // object keys contain IDs, and their place among the settings is not spelled out by hand.
    std::sort(vExpected.begin(), vExpected.end());
    EXPECT_EQ(vExpected, vKeys) << "no key for the empty mesh";

    std::string sValue;
    pRecord->GetString("WorldUnits", sValue);
    EXPECT_EQ("centimeters", sValue);
    double fValue = 0;
    pRecord->GetDouble("WorldUnitsScale", fValue, 0);
    EXPECT_EQ(2.5, fValue);
    pRecord->GetDouble("WorldUnitIncrement", fValue, 0);
    // Compared without a tolerance although 0.1 has no exact binary form, so the stored value must
    // give back the very same double.
    EXPECT_EQ(0.1, fValue);
    pRecord->GetString(rig.pPivot->GetTypeAndIDString(), sValue);
    EXPECT_EQ("PivotSO", sValue);
    pRecord->GetString(rig.pNonManifold->GetTypeAndIDString(), sValue);
    EXPECT_EQ("NonManifoldMeshSO", sValue);

    // The object's key serves as the name and also as the type of its record, unlike the scene
    // record's entry, which holds the class name.
    const xgm::SerializerRecord* pObjectRecord = pStore->GetSerializer().FindRecord(rig.pPivot->GetTypeAndIDString());
    ASSERT_NE(nullptr, pObjectRecord);
    EXPECT_EQ(rig.pPivot->GetTypeAndIDString(), pObjectRecord->GetType());

    const xgm::SerializerRecord* pDB = pStore->GetSerializer().FindRecord("SemanticDB");
    ASSERT_NE(nullptr, pDB);
    uint32_t nBlock = 0;
    ASSERT_TRUE(pDB->GetUInt("BinaryBlockID", nBlock, 0));
    // Serializes the live database a second time and compares bytes, so the test does not depend
    // on how the block is laid out inside.
    xgm::BinarySerializer expected;
    rig.pScene->GetSemanticDB()->Serialize(expected);
    ASSERT_NE(nullptr, pStore->GetDataBlock(nBlock));
    EXPECT_EQ(expected.GetBuffer(), pStore->GetDataBlock(nBlock)->GetSerializer().GetBuffer());
}

// ---- round trip -------------------------------------------------------------------------------

TEST(SceneRestoreTest, EveryStoredKindComesBackThroughAOneFileArchive)
{
    StoredSceneRig source;
    testsupport::ScratchFolder folder("fc_scene_storage");
    const std::string sPath = folder.File("scene.fnx");
    {
        // The writing archive ends with this block. What is read afterwards can come only from the
        // file.
        auto pStore = std::make_shared<SceneArchive>();
        source.pScene->Store(pStore);
        ASSERT_TRUE(pStore->WriteSingleFile(sPath));
    }
    auto pRead = std::make_shared<SceneArchive>();
    ASSERT_TRUE(pRead->ReadSingleFile(sPath));

    TargetRig target;
    // Connected before the restore, because the first announcement is checked below as well.
    ObjectAnnouncements announced(*target.pScene);
    ASSERT_TRUE(target.pScene->Restore(pRead));

    // The mesh key sorts first, then the non-manifold mesh, then the pivot.
    const Scene::ObjectList& vObjects = target.pScene->GetObjects();
    // Fatal, because the elements 0 to 2 are used without further checks.
    ASSERT_EQ(3u, vObjects.size());
    // Listed in the order in which the keys sort: MeshSO before NonManifoldMeshSO before PivotSO.
    // Index i therefore pairs each original with its copy.
    const std::vector<std::shared_ptr<SceneObject>> vOriginals = {source.pMesh, source.pNonManifold, source.pPivot};
    for (size_t i = 0; i < vOriginals.size(); ++i) {
        SCOPED_TRACE(vOriginals[i]->GetTypeAndIDString());
        EXPECT_EQ(vOriginals[i]->GetTypeName(), vObjects[i]->GetTypeName());
        EXPECT_EQ(vOriginals[i]->GetID(), vObjects[i]->GetID());
        EXPECT_EQ(vOriginals[i]->GetUUID(), vObjects[i]->GetUUID());
        EXPECT_EQ(vOriginals[i]->GetName(), vObjects[i]->GetName());
        EXPECT_EQ(vOriginals[i]->IsVisible(), vObjects[i]->IsVisible());
        const auto pOriginal = std::dynamic_pointer_cast<TransformableSceneObject>(vOriginals[i]);
        const auto pRestored = std::dynamic_pointer_cast<TransformableSceneObject>(vObjects[i]);
        ExpectSameFrame(pOriginal->GetFrame(), pRestored->GetFrame(), "frame");
        // The non-manifold mesh passes this cast too, since its class derives from MeshSO. Only
        // the pivot skips the block.
        if (const auto pMesh = std::dynamic_pointer_cast<MeshSO>(vOriginals[i])) {
            const auto pRestoredMesh = std::dynamic_pointer_cast<MeshSO>(vObjects[i]);
            ExpectSameTransform(pMesh->GetFileTransform(), pRestoredMesh->GetFileTransform(), "file transform");
            // Compares the serialized surfaces, which covers the mesh data without listing its
            // parts here.
            EXPECT_EQ(surftest::StoredBytes(*pMesh->GetSurface()), surftest::StoredBytes(*pRestoredMesh->GetSurface()));
        }
    }
    EXPECT_EQ(L"Bracket \u00fc", vObjects[0]->GetName());

    const auto pPivot = std::dynamic_pointer_cast<PivotSO>(vObjects[2]);
    EXPECT_FLOAT_EQ(0.3f, pPivot->GetRadius());
    // Compares pointers: the pivot must be linked to the object in the target scene and not merely
    // to one with the same ID.
    EXPECT_EQ(vObjects[0], pPivot->GetLinkedSO()) << "linked to the restored mesh";

    EXPECT_EQ(Scene::ObjectList{vObjects[0]}, target.pScene->GetSelection()) << "the largest box is selected";

    const auto pElement = std::dynamic_pointer_cast<IntListElement>(
        target.pScene->GetSemanticDB()->FindElement(vObjects[0], kElementKey));
    ASSERT_TRUE(pElement);
    EXPECT_EQ((std::vector<int32_t>{4, 5, 6}), pElement->vValues);

    EXPECT_EQ(1, target.pScene->GetUnits());
    EXPECT_EQ(2.5, target.pScene->GetWorldUnitsScale());
    EXPECT_EQ(0.1, target.pScene->GetGridIncrement());
    ExpectSameTransform(source.pScene->GetSceneTransform(), target.pScene->GetSceneTransform(), "scene transform");

    // Each object announced as added (the first with 16), renamed to its
    // stored name, and the whole scene read last.
    ASSERT_FALSE(announced.v.empty());
    // The first announcement carries both flags, while the last one has no object, which the
    // recorder notes as ID 0.
    EXPECT_EQ(std::make_pair(vObjects[0]->GetID(), SOChangedFlagSet(SOAdded | SOSceneRead)), announced.v.front());
    EXPECT_EQ(std::make_pair(int32_t(0), SOChangedFlagSet(SOSceneRead)), announced.v.back());
}

// The keys sort as text: MeshSO10 and MeshSO9 agree up to the digits, and '1' comes before '9'.
// Object 10 is therefore read first, although its number is larger and it was stored second.
TEST(SceneRestoreTest, ObjectsAreReadInTheByteOrderOfTheirKeys)
{
    StoreBuilder store;
    store.pScene->SetXForm3d("SceneTransform", xgm::XForm3d());
    const auto pNine = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const auto pTen = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2));
    // Fixed IDs replace the assigned ones, because the test needs one number with two digits and
    // one with a single digit.
    pNine->SetID(9);
    pTen->SetID(10);
    store.Add(pNine);
    store.Add(pTen);

    TargetRig target;
    ObjectAnnouncements announced(*target.pScene);
    ASSERT_TRUE(target.pScene->Restore(store.pStore));
    ASSERT_EQ(2u, target.pScene->GetObjects().size());
    EXPECT_EQ(10, target.pScene->GetObjects()[0]->GetID()) << "MeshSO10 before MeshSO9";
    EXPECT_EQ(9, target.pScene->GetObjects()[1]->GetID());
    ASSERT_GE(announced.v.size(), 2u);
    EXPECT_EQ(10, announced.v[0].first);
    EXPECT_EQ(SOChangedFlagSet(SOAdded | SOSceneRead), announced.v[0].second);
}

// ---- settings ----------------------------------------------------------------------------------

struct SettingsCase
{
    const char* pName;
    std::vector<std::pair<std::string, std::string>> vKeys;  // scene-record keys besides the object
    int32_t nUnits;
    double fScale;
    double fGrid;
    Wm4::Vector3d vShift;  // translation of the resulting scene transform
};

// Lets GoogleTest print the case by its name instead of by its raw bytes.
std::ostream& operator<<(std::ostream& out, const SettingsCase& c) { return out << c.pName; }

// Carries no state of its own; each case builds its store and target inside the test body.
class SceneRestoreSettingsTest : public ::testing::TestWithParam<SettingsCase>
{
};

// The target starts in inches, scale 3, grid 0.25, shifted by (7, 0, 0); the
// stored object is a box of side 2 whose mesh's file transform shifts by
// (0, 5, 0) (a grid of 0.25 suits it, so the first addition keeps the grid).
TEST_P(SceneRestoreSettingsTest, TakesWhatTheRecordHolds)
{
    const SettingsCase& c = GetParam();
    StoreBuilder store;
    for (const auto& key : c.vKeys) {
        store.pScene->SetString(key.first, key.second);
    }
    const auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2));
    // This shift turns up in the scene transform only in the case that stores no SceneTransform,
    // so its 5 shows where the result came from.
    pBox->SetFileTransform(ScaleAndShift(1.0, Wm4::Vector3d(0, 5, 0)), false);
    store.Add(pBox);

    TargetRig target;
    // These starting values differ from most of the stored ones, so a setting that is kept can be
    // told from one that is read. A scale still at 3 was left alone, and a scale of 1 was reset.
    target.pScene->SetUnits(2, false);
    target.pScene->SetWorldUnitsScale(3.0);
    target.pScene->SetSceneTransform(ScaleAndShift(1.0, Wm4::Vector3d(7, 0, 0)));
    target.pScene->SetGridIncrement(0.25);
    // The setters above may have logged signals. Clearing the log here leaves only what the
    // restore emits.
    target.vLog.clear();
    ASSERT_TRUE(target.pScene->Restore(store.pStore));
    EXPECT_EQ(c.nUnits, target.pScene->GetUnits());
    EXPECT_EQ(c.fScale, target.pScene->GetWorldUnitsScale());
    EXPECT_EQ(c.fGrid, target.pScene->GetGridIncrement());
    // Compares the mapping and not the parts, since a pure shift can be stored with another
    // centre.
    ExpectSameMapping(ScaleAndShift(1.0, c.vShift), target.pScene->GetSceneTransform(), "scene transform");
    EXPECT_EQ(0, std::count(target.vLog.begin(), target.vLog.end(), "settings")) << "restore emits no settings signal";
}

std::string StoredShift(double x, double y, double z)
{
    // Writes the transform into a scratch record and reads the same key back as text. The table
    // can then give it as a plain string beside the other settings, without repeating the format
    // here.
    xgm::SerializerRecord record("T");
    record.SetXForm3d("T", ScaleAndShift(1.0, Wm4::Vector3d(x, y, z)));
    std::string sText;
    record.GetString("T", sText);
    return sText;
}

// Each row gives the name, the stored keys, then the expected units, scale, grid and shift. The
// row without units stores a scale of 9 and a grid of 4, yet expects the target's own 3 and 0.25,
// because both are read only together with the units. The last row gets (0, 5, 0) from the mesh.
const SettingsCase kSettingsCases[] = {
    {"EveryKey",
     {{"WorldUnits", "millimeters"}, {"WorldUnitsScale", "1.5"}, {"WorldUnitIncrement", "0.5"},
      {"SceneTransform", StoredShift(0, 0, 9)}},
     3, 1.5, 0.5, {0, 0, 9}},
    {"UnitsWithoutScaleOrGridTakeTheDefaults", {{"WorldUnits", "centimeters"}, {"SceneTransform", StoredShift(0, 0, 0)}},
     1, 1.0, 0.25, {0, 0, 0}},
    {"AShortUnitsName", {{"WorldUnits", "mm"}, {"SceneTransform", StoredShift(0, 0, 0)}}, 3, 1.0, 0.25, {0, 0, 0}},
    {"AnUnknownUnitsNameGivesCodeZero", {{"WorldUnits", "furlongs"}, {"SceneTransform", StoredShift(0, 0, 0)}},
     0, 1.0, 0.25, {0, 0, 0}},
    {"WithoutUnitsTheUnitsScaleAndGridStay",
     {{"WorldUnitsScale", "9"}, {"WorldUnitIncrement", "4"}, {"SceneTransform", StoredShift(0, 0, 0)}},
     2, 3.0, 0.25, {0, 0, 0}},
    {"WithoutTransformTheFirstMeshsFileTransform", {{"WorldUnits", "inches"}}, 2, 1.0, 0.25, {0, 5, 0}},
};

// The names become part of the test names, so they must be unique and made of letters and digits
// without blanks.
INSTANTIATE_TEST_SUITE_P(Cases, SceneRestoreSettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.pName; });

// ---- objects that cannot be read ----------------------------------------------------------

struct UnreadableCase
{
    // Printed by the stream operator and used as the suffix of the test's name.
    const char* pName;
    // Adds the objects (the first argument is a box) to the store.
    void (*build)(StoreBuilder&, const std::shared_ptr<MeshSO>&);
    size_t nRead;  // objects read when a second, sound box is stored too
};

std::ostream& operator<<(std::ostream& out, const UnreadableCase& c) { return out << c.pName; }

class SceneRestoreUnreadableTest : public ::testing::TestWithParam<UnreadableCase>
{
};

// Alone, an unreadable object leaves the scene exactly as it was: no object,
// no setting, no announcement, no history entry. Beside a sound object, only
// it is skipped.
TEST_P(SceneRestoreUnreadableTest, IsSkippedAndAloneChangesNothing)
{
    const UnreadableCase& c = GetParam();
    for (const bool bWithSound : {false, true}) {
        SCOPED_TRACE(bWithSound ? "beside a sound box" : "alone");
        StoreBuilder store;
        // Every stored setting differs from what the target is given below, so a restore that
        // takes settings before it has read an object is noticed.
        store.pScene->SetString("WorldUnits", "centimeters");
        store.pScene->SetString("WorldUnitsScale", "4");
        store.pScene->SetString("WorldUnitIncrement", "10");
        store.pScene->SetXForm3d("SceneTransform", ScaleAndShift(3.0, Wm4::Vector3d(1, 1, 1)));
        c.build(store, MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)));
        if (bWithSound) {
            store.Add(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2)));
        }

        TargetRig target;
        target.pScene->SetUnits(2, false);
        target.pScene->SetWorldUnitsScale(0.5);
        target.pScene->SetGridIncrement(1.0);
        // Closes the setup in the history before the entries are counted. The count afterwards
        // then shows what the restore alone has added.
        target.Guard();
        target.vLog.clear();
        const uint32_t nEntries = target.pHistory->GetSize();
        // The return value says whether an object was read, not whether all of them were: with the
        // sound box it is true even though the other object was skipped.
        EXPECT_EQ(bWithSound, target.pScene->Restore(store.pStore));
        EXPECT_EQ(bWithSound ? c.nRead : 0u, target.pScene->GetObjects().size());
        if (!bWithSound) {
            EXPECT_EQ(2, target.pScene->GetUnits());
            EXPECT_EQ(0.5, target.pScene->GetWorldUnitsScale());
            EXPECT_EQ(1.0, target.pScene->GetGridIncrement());
            // The target's scene transform was never set, so the expected value is the default
            // one.
            ExpectSameTransform(xgm::XForm3d(), target.pScene->GetSceneTransform(), "scene transform");
            EXPECT_TRUE(target.vLog.empty());
            EXPECT_EQ(nEntries, target.pHistory->GetSize());
        }
    }
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in the
// struct. All cases expect one object beside the sound box, namely that box itself.
const UnreadableCase kUnreadableCases[] = {
    {"AnUnknownClass", [](StoreBuilder& s, const std::shared_ptr<MeshSO>& p) { s.Add(p, "DecalSO"); }, 1},
    {"AClassNameInOtherLetterCase", [](StoreBuilder& s, const std::shared_ptr<MeshSO>& p) { s.Add(p, "meshso"); }, 1},
    {"AMissingRecord",
     [](StoreBuilder& s, const std::shared_ptr<MeshSO>& p) { s.pScene->SetString(p->GetTypeAndIDString(), "MeshSO"); },
     1},
    {"ADamagedMeshBlock",
     [](StoreBuilder& s, const std::shared_ptr<MeshSO>& p) {
         // The object has to be stored first, because DamageMeshBlock finds the block through the
         // object's record.
         s.Add(p);
         s.DamageMeshBlock(p);
     },
     1},
    {"APivotWithoutFrame",
     [](StoreBuilder& s, const std::shared_ptr<MeshSO>&) {
         // This case needs a pivot and ignores the box it is given.
         auto pPivot = std::make_shared<PivotSO>();
         s.Add(pPivot);
         xgm::SerializerRecord* pRecord = s.pStore->GetSerializer().FindRecord(pPivot->GetTypeAndIDString());
         // Overwrites the valid frame that Store has just written. The key is still there, but its
         // text can no longer be read as a frame.
         pRecord->SetString("Frame", "not a frame");
     },
     1},
    {"NoObjectKeyAtAll", [](StoreBuilder&, const std::shared_ptr<MeshSO>&) {}, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, SceneRestoreUnreadableTest, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.pName; });

TEST(SceneRestoreTest, AStoreWithoutSceneRecordIsRefusedByRestoreAndAppend)
{
    auto pStore = std::make_shared<SceneArchive>();
    // Gives the archive some content, so the refusal is due to the absent scene record and not to
    // an empty store.
    pStore->GetSerializer().AddRecord("Other", "Other");
    TargetRig target;
    target.vLog.clear();
    EXPECT_FALSE(target.pScene->Restore(pStore));
    EXPECT_FALSE(target.pScene->AppendFromArchive(pStore));
    // A null archive is refused with false in the same way, without an announcement.
    EXPECT_FALSE(target.pScene->Restore(nullptr));
    EXPECT_TRUE(target.vLog.empty());
}

// ---- semantic database ---------------------------------------------------------------------

TEST(SceneRestoreTest, ADatabaseBlockThatIsMissingOrDamagedIsReportedAndTheObjectsStay)
{
    // Each case edits an otherwise sound store, and a null pReport means that no message may
    // appear. A missing record or key counts as a scene without a database, while a block ID that
    // leads nowhere or to unreadable bytes is reported.
    struct
    {
        const char* pName;
        void (*edit)(StoreBuilder&);
        const char* pReport;
    } cases[] = {
        {"no database record", [](StoreBuilder&) {}, nullptr},
        {"a record without the key", [](StoreBuilder& s) { s.pStore->GetSerializer().AddRecord("SemanticDB", "SemanticDB"); },
         nullptr},
        {"a block that is not there",
         [](StoreBuilder& s) { s.pStore->GetSerializer().AddRecord("SemanticDB", "SemanticDB")->SetUInt("BinaryBlockID", 999); },
         "[Scene::Restore] could not find BinaryBlockID in SemanticDB record!\n"},
        {"a damaged block",
         [](StoreBuilder& s) {
             xgm::DataStore::DataBlock* pBlock = s.pStore->NewDataBlock();
             pBlock->GetSerializer().SetBuffer({'F', 'C', 'S', 'D', 'B', 1, 2});
             s.pStore->GetSerializer().AddRecord("SemanticDB", "SemanticDB")->SetUInt("BinaryBlockID", pBlock->GetID());
         },
         "[Scene::Restore] error restoring SemanticDB from binary block!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        StoreBuilder store;
        store.pScene->SetXForm3d("SceneTransform", xgm::XForm3d());
        store.Add(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)));
        c.edit(store);
        TargetRig target;
        // Created before the restore, because it collects the output from this point on.
        xgm::DebugOutputCapture capture;
        EXPECT_TRUE(target.pScene->Restore(store.pStore));
        EXPECT_EQ(1u, target.pScene->GetObjects().size());
        const std::string sText = capture.Text();
        if (c.pReport != nullptr) {
            // Looks for the message inside the captured text, so other output around it does not
            // matter.
            EXPECT_NE(std::string::npos, sText.find(c.pReport)) << sText;
        } else {
            // Searches for the prefix shared by both messages, so neither of them can slip
            // through.
            EXPECT_EQ(std::string::npos, sText.find("[Scene::Restore]")) << sText;
        }
    }
}

// ---- append ----------------------------------------------------------------------------------------

// A stored scene of two boxes and a pivot linked to the first.
struct AppendSource : public SceneRig
{
    AppendSource()
    {
        pBox = AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        pOther = AddBox(Wm4::Vector3f(3, 0, 0), Wm4::Vector3f(4, 1, 1));
        pScene->SetObjectName(pOther, L"Other", true);
        pPivot = std::make_shared<PivotSO>();
        pScene->AddSceneObject(pPivot, false);
        pPivot->SetParentSO(pBox);
        // The archive is filled while the pivot is linked, at the end of the setup. It exists by
        // then, because default initializers run before the constructor body.
        pScene->Store(pStore);
    }
    ~AppendSource() override { pPivot->DetachFromParent(); }

    std::shared_ptr<MeshSO> pBox;
    std::shared_ptr<MeshSO> pOther;
    std::shared_ptr<PivotSO> pPivot;
    std::shared_ptr<SceneArchive> pStore = std::make_shared<SceneArchive>();
};

TEST(SceneAppendTest, AppendingTwiceGivesFreshIdentitiesAndPivotsFollowTheirOwnCopies)
{
    AppendSource source;
    TargetRig target;
    // The existing object is larger than any appended one and is selected. If appending selected
    // the largest newcomer, as a restore does, the check of the selection below would fail.
    const auto pExisting = target.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(9, 9, 9), true);
    target.pScene->SetGridIncrement(4.0);
    ObjectAnnouncements announced(*target.pScene);
    ASSERT_TRUE(target.pScene->AppendFromArchive(source.pStore));
    // Appends from the same archive object again, so the first pass must leave its contents
    // usable.
    ASSERT_TRUE(target.pScene->AppendFromArchive(source.pStore));

    const Scene::ObjectList& vObjects = target.pScene->GetObjects();
    // One existing object and two copies of three: 1 + 2 * 3 = 7.
    ASSERT_EQ(7u, vObjects.size());
    // Both sets start with the identities of the source, so a copy that keeps its stored ID or
    // UUID fails just like two copies that share one. The loop starts at 1 to leave out the object
    // that was there before.
    std::set<int32_t> ids = {source.pBox->GetID(), source.pOther->GetID(), source.pPivot->GetID()};
    std::set<std::string> uuids = {source.pBox->GetUUID(), source.pOther->GetUUID(), source.pPivot->GetUUID()};
    for (size_t i = 1; i < vObjects.size(); ++i) {
        EXPECT_TRUE(ids.insert(vObjects[i]->GetID()).second) << "object " << i << " has a fresh ID";
        EXPECT_TRUE(uuids.insert(vObjects[i]->GetUUID()).second) << "object " << i << " has a fresh UUID";
    }
    // Each copy: box, other, pivot (key order), the stored names kept.
    for (size_t nCopy = 0; nCopy < 2; ++nCopy) {
        SCOPED_TRACE(nCopy == 0 ? "first copy" : "second copy");
        // The first copy takes the places 1 to 3 and the second the places 4 to 6. For the second
        // copy the pivot is at 3 + 3 * 1 = 6.
        const auto& pBox = vObjects[1 + 3 * nCopy];
        const auto& pOther = vObjects[2 + 3 * nCopy];
        const auto pPivot = std::dynamic_pointer_cast<PivotSO>(vObjects[3 + 3 * nCopy]);
        ASSERT_TRUE(pPivot);
        EXPECT_EQ(source.pBox->GetName(), pBox->GetName());
        EXPECT_EQ(L"Other", pOther->GetName());
        // Each pivot must be linked to the box of its own copy. A link to the other copy's box
        // would have the right kind and name but the wrong pointer.
        EXPECT_EQ(pBox, pPivot->GetLinkedSO());
    }
    EXPECT_EQ(Scene::ObjectList{pExisting}, target.pScene->GetSelection());
    EXPECT_EQ(4.0, target.pScene->GetGridIncrement());

    // Every appended object is announced as added twice: when it is added and
    // once all links are restored.
    for (size_t i = 1; i < vObjects.size(); ++i) {
        // Matches the flags exactly, so an announcement that also carried SOSceneRead, as a
        // restore sends, would not be counted.
        const auto entry = std::make_pair(vObjects[i]->GetID(), SOChangedFlagSet(SOAdded));
        EXPECT_EQ(2, std::count(announced.v.begin(), announced.v.end(), entry)) << "object " << i;
    }

    // The copies follow their own parents.
    const auto pFirstPivot = std::dynamic_pointer_cast<PivotSO>(vObjects[3]);
    const auto pSecondPivot = std::dynamic_pointer_cast<PivotSO>(vObjects[6]);
    const auto pShift = std::make_shared<xgm::MeshTransform>();
    pShift->Set(ScaleAndShift(1.0, Wm4::Vector3d(0, 0, 2)));
    // Moves the first copy's box alone by 2 along Z. Its pivot goes from the origin to (0, 0, 2),
    // while the second pivot has to stay at the origin.
    std::dynamic_pointer_cast<MeshSO>(vObjects[1])->ApplyTransform(pShift);
    ExpectNear(Wm4::Vector3f(0, 0, 2), pFirstPivot->GetFrame().GetOrigin(), 1e-6f, "first pivot");
    ExpectNear(Wm4::Vector3f(0, 0, 0), pSecondPivot->GetFrame().GetOrigin(), 1e-6f, "second pivot");
}

// The codes are those of the settings table above: 1 centimetres, 2 inches, 3 millimetres, and 0
// for an unknown name. The factor is the ratio of the units, times our scene scale, divided by the
// stored one.
struct UnitsCase
{
    const char* pName;
    int32_t nStoredUnits;
    double fStoredScale;
    int32_t nUnits;
    double fScale;
    double fFactor;  // how much longer every appended length is
};

std::ostream& operator<<(std::ostream& out, const UnitsCase& c) { return out << c.pName; }

// Has no shared setup, because source and target both depend on the case.
class SceneAppendUnitsTest : public ::testing::TestWithParam<UnitsCase>
{
};

// Stored: a box from (1, 2, 3) to (2, 3, 4) whose frame sits at (1.5, 2.5,
// 3.5), and a pivot at (1, 1, 1), in scene coordinates of the stored scene.
// Appended, every point p becomes factor * p about the origin.
TEST_P(SceneAppendUnitsTest, ScalesAboutTheWorldOrigin)
{
    const UnitsCase& c = GetParam();
    SceneRig source;
    const auto pBox = source.AddBox(Wm4::Vector3f(1, 2, 3), Wm4::Vector3f(2, 3, 4));
    // The frame is placed at the centre of the box and away from the origin, so scaling about the
    // object's own frame instead of the world origin would give different corners.
    pBox->SetFrame(xgm::Frame3f(Wm4::Vector3f(1.5f, 2.5f, 3.5f)), false);
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(xgm::Frame3f(Wm4::Vector3f(1, 1, 1)));
    source.pScene->AddSceneObject(pPivot, false);
    source.pScene->SetUnits(c.nStoredUnits, false);
    source.pScene->SetSceneTransform(ScaleAndShift(c.fStoredScale, Wm4::Vector3d(0, 0, 0)));
    auto pStore = std::make_shared<SceneArchive>();
    source.pScene->Store(pStore);

    TargetRig target;
    // Set before appending, because the conversion depends on the units and the scale the target
    // has at that moment.
    target.pScene->SetUnits(c.nUnits, false);
    target.pScene->SetSceneTransform(ScaleAndShift(c.fScale, Wm4::Vector3d(0, 0, 0)));
    ASSERT_TRUE(target.pScene->AppendFromArchive(pStore));
    ASSERT_EQ(2u, target.pScene->GetObjects().size());
    const auto pAppendedBox = std::dynamic_pointer_cast<MeshSO>(target.pScene->GetObjects()[0]);
    const auto pAppendedPivot = std::dynamic_pointer_cast<PivotSO>(target.pScene->GetObjects()[1]);
    ASSERT_TRUE(pAppendedBox && pAppendedPivot);

    const float f = float(c.fFactor);
    // The tolerance grows with the factor, since float errors grow with the size of the
    // coordinates. For 25.4 it is about 0.001 and for 0.1 about 0.000004.
    const float fTol = 1e-5f * f * 4;
    const Wm4::AxisAlignedBox3f box = pAppendedBox->GetBounds(false);
    ExpectNear(Wm4::Vector3f(1, 2, 3) * f, BoxMin(box), fTol, "box min");
    ExpectNear(Wm4::Vector3f(2, 3, 4) * f, BoxMax(box), fTol, "box max");
    ExpectNear(Wm4::Vector3f(1.5f, 2.5f, 3.5f) * f, pAppendedBox->GetFrame().GetOrigin(), fTol, "box frame");
    ExpectNear(Wm4::Vector3f(1, 1, 1) * f, pAppendedPivot->GetFrame().GetOrigin(), fTol, "pivot");
    // A direction must not be scaled with the positions, so the axis keeps unit length whatever
    // the factor is.
    ExpectNear(Wm4::Vector3f(0, 0, 1), pAppendedPivot->GetFrame().GetAxis(2), 1e-6f, "pivot Z axis");
    // The appended mesh takes over the target's scene transform as its file transform, in place of
    // the one it was stored with.
    ExpectSameTransform(target.pScene->GetSceneTransform(), pAppendedBox->GetFileTransform(), "file transform");
    EXPECT_EQ(c.nUnits, target.pScene->GetUnits());
}

// Inches into millimetres takes the box corner (1, 2, 3) to (25.4, 50.8, 76.2). A stored scale of
// 2 halves all lengths and our own scale of 4 multiplies them by 4. An unknown stored unit is not
// converted.
const UnitsCase kUnitsCases[] = {
    {"CentimetresIntoMillimetres", 1, 1.0, 3, 1.0, 10.0},
    {"MillimetresIntoCentimetres", 3, 1.0, 1, 1.0, 0.1},
    {"InchesIntoMillimetres", 2, 1.0, 3, 1.0, 25.4},
    {"EqualUnits", 3, 1.0, 3, 1.0, 1.0},
    {"AStoredSceneScale", 3, 2.0, 3, 1.0, 0.5},
    {"OurSceneScale", 3, 1.0, 3, 4.0, 4.0},
    {"AnUnknownStoredUnit", 0, 1.0, 3, 1.0, 1.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, SceneAppendUnitsTest, ::testing::ValuesIn(kUnitsCases),
                         [](const ::testing::TestParamInfo<UnitsCase>& info) { return info.param.pName; });

// Unlike Restore, which falls back to the file transform of the first mesh, appending cannot go on
// without the stored transform and gives up before any object is added.
TEST(SceneAppendTest, AStoreWithoutSceneTransformIsReportedAndAddsNothing)
{
    StoreBuilder store;
    store.pScene->SetString("WorldUnits", "millimeters");
    store.Add(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)));
    TargetRig target;
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(target.pScene->AppendFromArchive(store.pStore));
    EXPECT_TRUE(target.pScene->GetObjects().empty());
    // The message is matched in two pieces, so whatever stands between them, which may change with
    // every edit to the source, is not fixed by the test.
    EXPECT_NE(std::string::npos, capture.Text().find("[Src/libmeshtools/SceneGraph/SceneStorage:"));
    EXPECT_NE(std::string::npos, capture.Text().find("] - false\n"));
}

// Here Append and Restore differ: a store without object keys counts as success for appending,
// while Restore returns false for it.
TEST(SceneAppendTest, AStoredSceneWithoutObjectsAppendsNothingAndSucceeds)
{
    StoreBuilder store;
    store.pScene->SetXForm3d("SceneTransform", xgm::XForm3d());
    TargetRig target;
    EXPECT_TRUE(target.pScene->AppendFromArchive(store.pStore));
    EXPECT_TRUE(target.pScene->GetObjects().empty());
}

// ---- factory ---------------------------------------------------------------------------------------

TEST(SOFactoryTest, MakesTheStoredKindsByExactName)
{
    // The rows without a type try a different letter case, a trailing blank, an empty name, a base
    // class and a kind that is not stored. The lookup must neither trim nor ignore case.
    struct
    {
        const char* pName;
        const char* pType;  // null: nothing made
    } cases[] = {
        {"MeshSO", "MeshSO"},   {"PivotSO", "PivotSO"}, {"NonManifoldMeshSO", "NonManifoldMeshSO"},
        {"meshso", nullptr},    {"MeshSO ", nullptr},   {"", nullptr},
        {"SceneObject", nullptr}, {"LiveMeshSO", nullptr},
    };
    SOFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // A new capture for each name, so the text compared below belongs to this call alone.
        xgm::DebugOutputCapture capture;
        const std::shared_ptr<SceneObject> pObject = factory.Make(c.pName);
        if (c.pType != nullptr) {
            ASSERT_TRUE(pObject);
            EXPECT_EQ(c.pType, pObject->GetTypeName());
            EXPECT_EQ("", capture.Text());
        } else {
            EXPECT_FALSE(pObject);
            // Compares the entire output, newline included, so a second message would fail as
            // well.
            EXPECT_EQ(std::string("[SOFactory::Make] unknown class name ") + c.pName + "\n", capture.Text());
        }
    }
}

// ---- seeds of the fuzz target ------------------------------------------------------------------

struct Seed
{
    std::string sBytes;  // a one-file archive
    // The archive itself must be readable either way; false only means that it contains no object
    // to restore.
    bool bRestores;      // whether Scene::Restore reads an object from it
};

std::string OneFile(const std::shared_ptr<SceneArchive>& pStore)
{
    std::ostringstream out;
    pStore->WriteSingleFileStream(out);
    return out.str();
}

// One-file archives of stored scenes, by file name.
std::map<std::string, Seed> SceneStorageSeeds()
{
    std::map<std::string, Seed> seeds;
    {
        // Each seed is built in a block of its own, so the rig and its links are gone before the
        // next one is made.
        StoredSceneRig rig;
        auto pStore = std::make_shared<SceneArchive>();
        rig.pScene->Store(pStore);
        seeds["every_kind"] = {OneFile(pStore), true};
    }
    {
        AppendSource source;
        seeds["linked_pivot"] = {OneFile(source.pStore), true};
    }
    {
        StoreBuilder store;
        store.pScene->SetString("WorldUnits", "centimeters");
        store.pScene->SetXForm3d("SceneTransform", xgm::XForm3d());
        const auto pDamaged = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
        store.Add(pDamaged);
        store.DamageMeshBlock(pDamaged);
        // The one object in this seed that can be read, and the reason why the seed is expected to
        // restore. The entries around it fail in different ways and must all be skipped.
        store.Add(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2)));
        store.Add(std::make_shared<PivotSO>(), "DecalSO");
        // A key in the scene record without a record of its own, as in the AMissingRecord case.
        store.pScene->SetString("MeshSO77", "MeshSO");
        seeds["damaged_block_unknown_class_missing_record"] = {OneFile(store.pStore), true};
    }
    {
        // Has settings and a transform but no objects, so Restore returns false, as in the
        // NoObjectKeyAtAll case.
        StoreBuilder store;
        store.pScene->SetString("WorldUnits", "inches");
        store.pScene->SetXForm3d("SceneTransform", xgm::XForm3d());
        seeds["no_objects"] = {OneFile(store.pStore), false};
    }
    return seeds;
}

// With FENNIC_WRITE_SCENE_STORAGE_CORPUS=1 the seeds are (re)written into the
// fuzz target's corpus folder; the seeds there must read, and restore as
// their table says.
TEST(SceneStorageCorpusTest, SeedArchivesRestore)
{
#ifdef SCENE_STORAGE_CORPUS_DIR
    const std::string dir = SCENE_STORAGE_CORPUS_DIR;
#else
    const std::string dir;
#endif
    if (dir.empty()) {
        // Without a folder set by the build the test is skipped, not failed.
        GTEST_SKIP() << "no corpus folder configured";
    }
    const char* pWrite = std::getenv("FENNIC_WRITE_SCENE_STORAGE_CORPUS");
    for (const auto& seed : SceneStorageSeeds()) {
        SCOPED_TRACE(seed.first);
        const std::string path = dir + "/" + seed.first;
        // Only the exact value 1 rewrites the files. An unset variable or any other value leaves
        // the corpus alone and just reads it.
        if (pWrite != nullptr && std::string(pWrite) == "1") {
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before it is opened for reading below.
            std::ofstream(path, std::ios::binary) << seed.second.sBytes;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path << " is missing; run with FENNIC_WRITE_SCENE_STORAGE_CORPUS=1";
        auto pArchive = std::make_shared<SceneArchive>();
        ASSERT_TRUE(pArchive->ReadSingleFileStream(in));
        TargetRig target;
        // Expects the exact result from the table, so a seed that suddenly restores is reported
        // just like one that no longer does.
        EXPECT_EQ(seed.second.bRestores, target.pScene->Restore(pArchive));
    }
}

// ---- meshes read from files users bring ------------------------------------------------------

// Loose triangles far apart.
std::vector<meshiotest::Facet> LooseFacets(int n)
{
    std::vector<meshiotest::Facet> v;
    for (int i = 0; i < n; ++i) {
        // Places 40 triangles to a row, 3 units apart in both directions. Number 41 starts at (3,
        // 3, 0). No triangle is wider than 1.06 or higher than 1, so neighbours never touch.
        const Wm4::Vector3f o(3.0f * static_cast<float>(i % 40), 3.0f * static_cast<float>(i / 40), 0.0f);
        meshiotest::Facet f;
        f.v[0] = o;
        // The width varies with i in steps of 0.01 from 1 to 1.06, so the triangles are not all
        // copies of one shape.
        f.v[1] = o + Wm4::Vector3f(1.0f + 0.01f * (i % 7), 0, 0);
        f.v[2] = o + Wm4::Vector3f(0, 1, 0.25f);
        v.push_back(f);
    }
    return v;
}

// Six triangles around one shared vertex, none sharing an edge.
std::vector<meshiotest::Facet> FanFacets()
{
    std::vector<meshiotest::Facet> v;
    for (int i = 0; i < 6; ++i) {
        // The triangles start a sixth of a full turn apart, about 1.047 radians, and span 0.5
        // each. The gap of about 0.547 that remains keeps neighbours from sharing an edge, so the
        // centre is their only common vertex.
        const float a0 = static_cast<float>(i) * 1.0471976f, a1 = a0 + 0.5f;
        meshiotest::Facet f;
        f.v[0] = Wm4::Vector3f(0, 0, 0);
        f.v[1] = Wm4::Vector3f(std::cos(a0), std::sin(a0), 0);
        f.v[2] = Wm4::Vector3f(std::cos(a1), std::sin(a1), 0);
        v.push_back(f);
    }
    return v;
}

// A closed 12-triangle box, a long thin triangle and loose triangles beside it.
std::vector<meshiotest::Facet> DownloadMixFacets()
{
    std::vector<meshiotest::Facet> v = meshiotest::CubeFacets();
    meshiotest::Facet thin;
    // The triangle is 60 units long and only 0.001 high, which tests that a nearly degenerate
    // facet is kept.
    thin.v[0] = Wm4::Vector3f(5, 0, 0);
    thin.v[1] = Wm4::Vector3f(65, 0, 0);
    thin.v[2] = Wm4::Vector3f(35, 0.001f, 0);
    v.push_back(thin);
    // Takes each facet by value, because the loop below moves its corners.
    for (meshiotest::Facet f : LooseFacets(4)) {
        for (Wm4::Vector3f& p : f.v) {
            // Lifts the loose triangles by 10 in Y, away from the thin triangle that runs along
            // the X axis.
            p[1] += 10.0f;
        }
        v.push_back(f);
    }
    return v;
}

// Pairs a name, used for both scratch files and the trace, with the function that makes the
// facets.
struct LooseFile
{
    const char* pName;
    std::vector<meshiotest::Facet> (*facets)();
};

// These wrappers fix the count, because the function pointer in LooseFile takes no argument.
std::vector<meshiotest::Facet> One() { return LooseFacets(1); }
std::vector<meshiotest::Facet> Ten() { return LooseFacets(10); }
std::vector<meshiotest::Facet> Thousand() { return LooseFacets(1000); }

// Read as the program reads an STL file, stored with the scene into a file,
// read back: the objects have one triangle per facet before and after.
TEST(SceneLooseTrianglesTest, MeshesOfLooseTrianglesAreStoredAndComeBackTheSame)
{
    const LooseFile files[] = {
        {"one_loose", One}, {"ten_loose", Ten}, {"thousand_loose", Thousand},
        {"fan_at_one_vertex", FanFacets}, {"download_mix", DownloadMixFacets},
    };
    testsupport::ScratchFolder folder("fc_scene_loose");
    for (const LooseFile& file : files) {
        SCOPED_TRACE(file.pName);
        const std::vector<meshiotest::Facet> vFacets = file.facets();
        const std::string sModel = folder.File(std::string(file.pName) + ".stl");
        meshiotest::WriteBytes(sModel, meshiotest::BinarySTL(vFacets));
        xgm::MeshFileReader reader(meshiotest::Wide(sModel));
        ASSERT_TRUE(reader.Read()) << reader.GetError();
        ASSERT_EQ(reader.GetMeshCount(), 1u);
        // Checked before anything is stored, so a facet lost while reading the model is not
        // mistaken for one lost in the scene file.
        ASSERT_EQ(reader.GetMesh(0)->GetMesh()->GetTriangleCount(), vFacets.size());

        SceneRig source;
        auto pObject = std::make_shared<MeshSO>();
        // The object takes the reader's surface as it is, so the mesh that is stored is the one
        // that was just counted.
        pObject->SetSurface(reader.GetMesh(0));
        source.pScene->AddSceneObject(pObject, false);
        const std::string sScene = folder.File(std::string(file.pName) + ".fnx");
        {
            auto pStore = std::make_shared<SceneArchive>();
            source.pScene->Store(pStore);
            // Asked before the file is written, so a mesh that could not be stored is reported
            // with its reason and not later as a missing object.
            ASSERT_FALSE(pStore->HasStoreFailure()) << pStore->GetStoreFailure();
            ASSERT_TRUE(pStore->WriteSingleFile(sScene));
        }
        auto pRead = std::make_shared<SceneArchive>();
        ASSERT_TRUE(pRead->ReadSingleFile(sScene));
        TargetRig target;
        ASSERT_TRUE(target.pScene->Restore(pRead));
        ASSERT_EQ(target.pScene->GetObjects().size(), 1u);
        const auto pBack = std::dynamic_pointer_cast<MeshSO>(target.pScene->GetObjects()[0]);
        ASSERT_TRUE(pBack);
        const xgm::VFTriangleMesh& before = *pObject->GetSurface()->GetMesh();
        const xgm::VFTriangleMesh& after = *pBack->GetSurface()->GetMesh();
        EXPECT_EQ(after.GetTriangleCount(), before.GetTriangleCount());
        EXPECT_EQ(after.GetVertexCount(), before.GetVertexCount());
        // The vertices must come back under their old IDs with the same reference counts, not
        // merely in the same number. In the fan the centre is used by six triangles, so a split or
        // merged vertex would show here.
        for (auto it = before.VerticesBegin(); it != before.VerticesEnd(); ++it) {
            // Fatal, so that the reference count is never asked for an ID that the restored mesh
            // does not have.
            ASSERT_TRUE(after.IsVertex(*it));
            EXPECT_EQ(after.GetVertexRef(*it), before.GetVertexRef(*it));
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
