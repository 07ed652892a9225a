// Scene commands and spatial queries against a real scene of coarse CAD
// boxes and pivots, behind a context that has no window: listing, selecting,
// naming, pivots, packed mesh files, the results each kind leaves alone; the
// objects nearest to a point, ray hits through the object filter, bounds and
// intersection tests; selection commands refused for a pivot.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowlessCommandsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "sg/StoredCommandsExecutor.h"

namespace fc::test {
namespace {

using SC = StoredCommands;
using Exec = bool (*)(StoredCommands&, StoredCommandsContext&, unsigned int);

// The scene part of a window: a real scene, the window's slots logged, a
// screenshot that can be told to fail.
class SceneOnlyContext : public WindowlessCommandsContext
{
public:
    // Takes the scene by value and moves it on. A null pointer is allowed here and gives a context
    // without a scene, which the refusal test relies on.
    explicit SceneOnlyContext(std::shared_ptr<Scene> pScene) : WindowlessCommandsContext(std::move(pScene)) {}

    // Slot names in call order. The slots are recorded and not run, so a command that only
    // triggers a slot leaves the scene as it was.
    std::vector<std::string> vSlots;
    // The screenshot override ignores the path and answers with this flag, so no file is touched
    // whichever way a case sets it.
    bool bScreenshotWrites = true;
    int nHistoryClears = 0;

    void InvokeMainWindowSlot(const char* sSlot) override { vSlots.push_back(sSlot); }
    void ClearHistory() override { ++nHistoryClears; }
    bool SaveScreenshot(const std::string&) override { return bScreenshotWrites; }
};

// One scene with its context, built anew for each case so that objects, selection and logged slots
// do not carry over.
struct Rig : SceneRig
{
    // Base classes are initialised before members, so pScene already exists when the context takes
    // its share of it.
    SceneOnlyContext context{pScene};

    // The frame is built from a point alone, which leaves its axes on the world axes; the frame
    // query below expects exactly that. Pivots are not entered in vBoxes, so tests keep the
    // returned pointer or find the pivot through the scene.
    std::shared_ptr<PivotSO> AddPivot(const Wm4::Vector3f& vAt)
    {
        auto pPivot = std::make_shared<PivotSO>();
        pPivot->SetFrame(xgm::Frame3f(vAt));
        pScene->AddSceneObject(pPivot, false);
        return pPivot;
    }
    // Runs the one record and returns what its executor said.
    bool Run(SC& set, Exec exec, unsigned int nIndex = 0) { return exec(set, context, nIndex); }
};

std::vector<int> SceneIDs(const SC& set, unsigned int i) { return SC::ToInts(set.At(i).r.scene.vIntList); }

// Keeps the order of the scene's selection, so a comparison checks the order as well as the
// members.
std::vector<int> SelectedIDs(const Scene& scene)
{
    std::vector<int> v;
    for (const auto& p : scene.GetSelection())
        v.push_back(p->GetID());
    return v;
}

// ---- scene commands ---------------------------------------------------------------------------

struct SceneCase
{
    const char* pName;
    std::function<void(Rig&, SC&)> make;   // the scene and the one record
    std::function<void(Rig&, SC&)> check;  // after the record ran (it returned true)
};

// Each row builds its own scene and at least one record, and the loop runs record 0. Rows with
// further records run them by index inside their check, where state between two commands can be
// looked at.
TEST(StoredCommandsScene, EdgeCasesOfListingSelectingNamingAndPivots)
{
    // Corners of two separate boxes: o to e is the unit cube and f to g lies two units further
    // along x. The lambdas capture them by reference, which holds because the table is used only
    // within this function.
    const Wm4::Vector3f o(0, 0, 0), e(1, 1, 1), f(3, 0, 0), g(4, 1, 1);
    const SceneCase kCases[] = {
        {"list all of an empty scene",
         [](Rig&, SC& set) { set.AppendListObjects(); },
         [](Rig&, SC& set) {
             // An empty listing counts as bOK 0 although the executor returned true.
             EXPECT_EQ(set.At(0).r.scene.bOK, 0);
             EXPECT_TRUE(SceneIDs(set, 0).empty());
         }},
        {"list the selection with nothing selected",
         [&](Rig& rig, SC& set) {
             // Without the third argument the box is added unselected, which is what leaves this
             // selection empty.
             rig.AddBox(o, e);
             set.AppendListSelectedObjects();
         },
         [](Rig&, SC& set) {
             EXPECT_EQ(set.At(0).r.scene.bOK, 0);
             EXPECT_TRUE(SceneIDs(set, 0).empty());
         }},
        {"list all in the scene's order, a pivot among the boxes",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             rig.AddPivot(f);
             rig.AddBox(f, g, true);
             set.AppendListObjects();
         },
         [](Rig& rig, SC& set) {
             EXPECT_EQ(set.At(0).r.scene.bOK, 1);
             std::vector<int> vExpected;
             // The expected IDs are read from the scene itself, so the listing must match its
             // order without the test assuming any ID values.
             for (const auto& p : rig.pScene->GetObjects())
                 vExpected.push_back(p->GetID());
             EXPECT_EQ(SceneIDs(set, 0), vExpected);
         }},
        {"select IDs none of which exist",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e, true);
             rig.AddBox(f, g);
             set.AppendSelectObjects({9999, -1});
         },
         [](Rig& rig, SC& set) {
             EXPECT_EQ(set.At(0).r.scene.bOK, 0);
             EXPECT_TRUE(SceneIDs(set, 0).empty());
             // With no ID found the old selection stays: the first box, selected when it was
             // added, is still the selected one.
             EXPECT_EQ(SelectedIDs(*rig.pScene), std::vector<int>{rig.vBoxes[0]->GetID()});
         }},
        {"select several, one twice, a missing one between",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e, true);
             rig.AddBox(f, g);
             rig.AddBox(o, g);
             // The request is box 2, a missing ID, box 1, box 2 again. The result list drops the
             // missing ID but keeps the repeat, giving a, b, a, while the selection holds each
             // object once. Box 0 was selected before and is replaced.
             set.AppendSelectObjects(
                 {rig.vBoxes[2]->GetID(), 9999, rig.vBoxes[1]->GetID(), rig.vBoxes[2]->GetID()});
         },
         [](Rig& rig, SC& set) {
             const int a = rig.vBoxes[2]->GetID(), b = rig.vBoxes[1]->GetID();
             EXPECT_EQ(set.At(0).r.scene.bOK, 1);
             EXPECT_EQ(SceneIDs(set, 0), (std::vector<int>{a, b, a}));
             EXPECT_EQ(SelectedIDs(*rig.pScene), (std::vector<int>{a, b}));
         }},
        {"the name of a missing ID keeps the result text",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             set.AppendGetObjectName(9999);
             // Plants a text in the result before the run, four characters and the NUL, hence
             // length 5. A failed lookup must leave both the text and the length alone.
             std::strcpy(set.At(0).r.scene.sString.pData, "kept");
             set.At(0).r.scene.sString.nLength = 5;
         },
         [](Rig&, SC& set) {
             EXPECT_EQ(set.At(0).r.scene.bOK, 0);
             EXPECT_STREQ(set.At(0).r.scene.sString.pData, "kept");
             EXPECT_EQ(set.At(0).r.scene.sString.nLength, 5);
         }},
        {"rename to a name another object has",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             rig.AddBox(f, g);
             // Both names are set directly on the scene first, so the clash comes from the one
             // record under test.
             rig.pScene->SetObjectName(rig.vBoxes[0], L"bracket", true);
             rig.pScene->SetObjectName(rig.vBoxes[1], L"lid", true);
             set.AppendSetObjectName(rig.vBoxes[1]->GetID(), "bracket");
         },
         [](Rig& rig, SC& set) {
             EXPECT_EQ(set.At(0).r.scene.bOK, 0);
             EXPECT_EQ(rig.vBoxes[1]->GetName(), L"lid");
         }},
        {"a name with bytes from 0x80 up goes in widened and comes back as it was",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             set.AppendSetObjectName(rig.vBoxes[0]->GetID(), "caf\xe9");
             set.AppendGetObjectName(rig.vBoxes[0]->GetID());
             set.AppendFindObjectByName("caf\xe9");
         },
         [](Rig& rig, SC& set) {
             // Record 0 has already set the name. The get and the find depend on it, so they run
             // only now and in this order.
             ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, 1));
             ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, 2));
             EXPECT_EQ(set.At(0).r.scene.bOK, 1);
             // The byte 0xE9 is negative as a signed char, -23, and sign extension to 16 bits
             // gives 0xFFE9 and not 0x00E9. Narrowing keeps the low byte, so the text comes back
             // as 0xE9; a change to the widening must keep both directions and the name search in
             // step.
             EXPECT_EQ(rig.vBoxes[0]->GetName(), std::wstring(L"caf") + wchar_t(0xFFE9));
             std::string s;
             ASSERT_TRUE(set.GetSceneResultString(1, s));
             EXPECT_EQ(s, "caf\xe9");
             EXPECT_EQ(set.At(1).r.scene.sString.nLength, 5) << "the length counts the NUL";
             EXPECT_EQ(SceneIDs(set, 2), std::vector<int>{rig.vBoxes[0]->GetID()});
         }},
        {"two pivots get different generated names and their own IDs",
         [&](Rig&, SC& set) {
             // The second axis is sent with length 2, as (-2, 0, 0), and must arrive as (-1, 0,
             // 0). The origin (1, 2, 3) is not scaled.
             set.AppendCreatePivot(SC::Frame({1, 2, 3}, {0, 1, 0}, {-2, 0, 0}, {0, 0, 1}));
             set.AppendCreatePivot(SC::Frame());
         },
         [](Rig& rig, SC& set) {
             ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, 1));
             ASSERT_EQ(rig.pScene->GetObjects().size(), 2u);
             // Objects are read by position, so the first created pivot must be at index 0 and the
             // second at index 1.
             const auto pFirst = std::dynamic_pointer_cast<PivotSO>(rig.pScene->GetObjects()[0]);
             const auto pSecond = std::dynamic_pointer_cast<PivotSO>(rig.pScene->GetObjects()[1]);
             ASSERT_NE(pFirst, nullptr);
             ASSERT_NE(pSecond, nullptr);
             EXPECT_EQ(SceneIDs(set, 0), std::vector<int>{pFirst->GetID()});
             EXPECT_EQ(SceneIDs(set, 1), std::vector<int>{pSecond->GetID()});
             EXPECT_NE(pFirst->GetName(), pSecond->GetName());
             EXPECT_EQ(pFirst->GetName(), L"Pivot1");
             EXPECT_EQ(pSecond->GetName(), L"Pivot2");
             // The frame as sent, its axes normalised.
             const xgm::Frame3f frame = pFirst->GetFrame();
             EXPECT_EQ(frame.GetOrigin(), Wm4::Vector3f(1, 2, 3));
             EXPECT_EQ(frame.GetAxisX(), Wm4::Vector3f(0, 1, 0));
             EXPECT_EQ(frame.GetAxisY(), Wm4::Vector3f(-1, 0, 0));
         }},
        {"linking a pivot, then to a missing parent, which detaches it",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             const auto pPivot = rig.AddPivot(f);
             set.AppendLinkPivot(pPivot->GetID(), rig.vBoxes[0]->GetID());
             set.AppendLinkPivot(pPivot->GetID(), 9999);
         },
         [](Rig& rig, SC& set) {
             // The box was added first, so the pivot is at index 1.
             const auto pPivot = std::dynamic_pointer_cast<PivotSO>(rig.pScene->GetObjects()[1]);
             EXPECT_EQ(set.At(0).r.scene.bOK, 1);
             EXPECT_EQ(pPivot->GetLinkedSO(), rig.vBoxes[0]);
             // The second link runs only after the first has been seen to hold. A parent ID that
             // does not exist is no failure here: the pivot loses its link and bOK is 1.
             ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, 1));
             EXPECT_EQ(set.At(1).r.scene.bOK, 1);
             EXPECT_EQ(pPivot->GetLinkedSO(), nullptr);
         }},
        {"linking an object that is not a pivot",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             rig.AddBox(f, g);
             set.AppendLinkPivot(rig.vBoxes[0]->GetID(), rig.vBoxes[1]->GetID());
         },
         [](Rig&, SC& set) { EXPECT_EQ(set.At(0).r.scene.bOK, 0); }},
        {"a kind above 28",
         [&](Rig& rig, SC& set) {
             rig.AddBox(o, e);
             set.AppendListObjects();
             // Starts from a well-formed list record and overwrites only the kind. An unknown kind
             // is still accepted with true, but it reports bOK 0, lists nothing and triggers no
             // slot.
             set.At(0).c.scene.eType = 29;
         },
         [](Rig& rig, SC& set) {
             EXPECT_EQ(set.At(0).r.scene.bOK, 0);
             EXPECT_TRUE(SceneIDs(set, 0).empty());
             EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
             EXPECT_TRUE(rig.context.vSlots.empty());
         }},
        {"a screenshot whose write fails",
         [&](Rig& rig, SC& set) {
             rig.context.bScreenshotWrites = false;
             set.AppendSaveScreenshot("/no/such/folder/view.png");
         },
         [](Rig&, SC& set) { EXPECT_EQ(set.At(0).r.scene.bOK, 0); }},
        {"port commands without a live-mesh manager",
         [&](Rig&, SC& set) {
             set.AppendLockLiveMeshPort("nothing");
             // Set to 1 beforehand so that the 0 found afterwards must have been written by the
             // command.
             set.At(0).r.scene.bOK = 1;
         },
         [](Rig&, SC& set) { EXPECT_EQ(set.At(0).r.scene.bOK, 0); }},
    };
    for (const SceneCase& c : kCases) {
        SCOPED_TRACE(c.pName);
        Rig rig;
        SC set;
        c.make(rig, set);
        // A failed assertion here ends the whole test, so later rows do not run. One inside a
        // check lambda only leaves that lambda, and the loop goes on to the next row.
        ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand));
        c.check(rig, set);
    }
}

// These kinds report nothing through bOK, so a caller that reads it sees whatever was there
// before.
TEST(StoredCommandsScene, ClearTargetAndDeleteKindsNeverWriteBOK)
{
    struct Row
    {
        int eType;
        const char* pSlot;  // the window's slot the kind runs, or null
    };
    const Row kRows[] = {{0, nullptr},
                         {8, "OnSetTargetSurface"},
                         {9, "OnClearTargetSurface"},
                         {10, "OnBeginDeleteSelectedObjects"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.eType);
        Rig rig;
        rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1), true);
        SC set;
        set.AppendListObjects();
        set.At(0).c.scene.eType = row.eType;
        // 7 is neither of the values a command writes as its outcome, so a write of 0 or 1 would
        // show.
        set.At(0).r.scene.bOK = 7;
        // A stale count, planted to see whether the kind resets the list. It is checked only for
        // kind 0, which must bring it to 0.
        set.At(0).r.scene.vIntList.nCount = 2;
        ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand));
        EXPECT_EQ(set.At(0).r.scene.bOK, 7);
        if (row.pSlot != nullptr) {
            EXPECT_EQ(rig.context.vSlots, std::vector<std::string>{row.pSlot});
            // The context only logs the slot, so the selected box survives even the row that
            // starts a deletion.
            EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
        } else {
            // The row without a slot is kind 0, which does its work directly: it empties the
            // scene, clears the history once and resets the ID list.
            EXPECT_TRUE(rig.pScene->GetObjects().empty());
            EXPECT_EQ(rig.context.nHistoryClears, 1);
            EXPECT_EQ(set.At(0).r.scene.vIntList.nCount, 0);
        }
    }
}

TEST(StoredCommandsScene, OtherCategoriesAndAMissingSceneAreRefused)
{
    Rig rig;
    SC set;
    set.AppendListObjects();
    // The record still holds a valid scene command; only its category is changed, so the refusal
    // comes from the category.
    set.At(0).eType = SC::SelectionCommand;
    EXPECT_FALSE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand));
    // The set has one record, so index 5 is past its end and must be refused and not read.
    EXPECT_FALSE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, 5));
    SceneOnlyContext noScene(nullptr);
    SC list;
    list.AppendListObjects();
    EXPECT_FALSE(StoredCommandsExecutor::ExecuteSceneCommand(list, noScene, 0));
    // Through the dispatcher that is the failure report of its line.
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    StoredCommandsExecutor::Execute(list, noScene);
    // The match is on literal text, number included, so a change to how the report is worded or
    // numbered has to be carried over here.
    EXPECT_NE(capture.Text().find("Src/fennic/sg/StoredCommands:2284] - bOK"), std::string::npos) << capture.Text();
}

// ---- packed mesh files ------------------------------------------------------------------------

// Positions of every triangle's corners, in triangle order.
std::vector<float> Corners(const MeshSO& object)
{
    // Comparing positions and not vertex indices lets a reader renumber or split vertices without
    // failing the test. Triangle order and corner order still have to match.
    const xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    std::vector<float> v;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // Triangle IDs can have gaps, so the loop runs to the highest ID and skips the unused
        // ones. Each triangle that remains adds nine floats.
        if (!mesh.IsTriangle(t))
            continue;
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(t, p);
        for (const Wm4::Vector3f& q : p)
            v.insert(v.end(), {q.X(), q.Y(), q.Z()});
    }
    return v;
}

TEST(StoredCommandsScene, APackedMeshWrittenAndReadBackIsTheSameMeshNamedAfterTheFreeNumber)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string sPath = QDir(folder.path()).filePath(QStringLiteral("box.lmesh")).toStdString();
    Rig rig;
    // A scene that maps its millimetres into the unit box, as an import makes it.
    xgm::XForm3d transform;
    transform.SetScale(Wm4::Vector3d(0.05, 0.05, 0.05));
    transform.SetTranslation(Wm4::Vector3d(-1, 0.5, 0));
    // Must be set before the write and stay the same for the read, since the round trip is
    // expected to bring back scene coordinates. A scale of 0.05 applied in one direction only
    // would miss the tolerance by far.
    rig.pScene->SetSceneTransform(transform);
    const auto pBox = rig.AddBox(Wm4::Vector3f(-0.5f, 0, 0.25f), Wm4::Vector3f(0.75f, 0.3f, 0.5f));
    // Takes the numbers 1 and 2, so the mesh read back has to be named PackedMesh3.
    rig.pScene->SetObjectName(rig.AddBox(), L"PackedMesh1", true);
    rig.pScene->SetObjectName(rig.AddBox(), L"PackedMesh2", true);

    SC set;
    const unsigned nWrite = set.AppendWritePackedMeshFile(sPath, pBox->GetID());
    const unsigned nRead = set.AppendAppendPackedMeshFile(sPath);
    // Records run in the order they were appended; the write comes first because the read needs
    // its file.
    for (unsigned i = 0; i < set.Count(); ++i)
        ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, i));
    EXPECT_EQ(set.At(nWrite).r.scene.bOK, 1);
    ASSERT_EQ(set.At(nRead).r.scene.bOK, 1);
    ASSERT_EQ(SceneIDs(set, nRead).size(), 1u);
    // Looking the reported ID up in the scene shows that the mesh was really added and that the ID
    // belongs to it.
    const auto pRead = std::dynamic_pointer_cast<MeshSO>(rig.pScene->FindObjectByID(SceneIDs(set, nRead)[0]));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetName(), L"PackedMesh3");
    const std::vector<float> vWritten = Corners(*pBox), vRead = Corners(*pRead);
    ASSERT_EQ(vRead.size(), vWritten.size());
    for (size_t i = 0; i < vRead.size(); ++i)
        EXPECT_NEAR(vRead[i], vWritten[i], 1e-5f) << i;
}

TEST(StoredCommandsScene, PackedMeshKindsRefuseWhatIsNotAMeshOrNotAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString sPath = QDir(folder.path()).filePath(QStringLiteral("pivot.lmesh"));
    const QString sBroken = QDir(folder.path()).filePath(QStringLiteral("broken.lmesh"));
    {
        // The inner scope closes the file, and so flushes it, before a command opens it.
        QFile file(sBroken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is passed explicitly because the bytes contain NULs, at which a plain string
        // write would stop.
        file.write("\x01\0\0\0\xff\xff\xff\x7f", 8);  // a vertex count no file holds
    }
    Rig rig;
    const auto pPivot = rig.AddPivot(Wm4::Vector3f(0, 0, 0));
    SC set;
    set.AppendWritePackedMeshFile(sPath.toStdString(), pPivot->GetID());
    set.AppendWritePackedMeshFile(sPath.toStdString(), 9999);
    set.AppendAppendPackedMeshFile(sBroken.toStdString());
    set.AppendAppendPackedMeshFile(QDir(folder.path()).filePath(QStringLiteral("none.lmesh")).toStdString());
    for (unsigned i = 0; i < set.Count(); ++i) {
        SCOPED_TRACE(i);
        // Starting from 1 makes each refusal visible as a written 0.
        set.At(i).r.scene.bOK = 1;
        ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteSceneCommand, i));
        EXPECT_EQ(set.At(i).r.scene.bOK, 0);
        EXPECT_TRUE(SceneIDs(set, i).empty());
    }
    EXPECT_FALSE(QFile::exists(sPath)) << "a file was written for a pivot";
    // Only the pivot is left, so neither the broken file nor the absent one added a partial
    // object.
    EXPECT_EQ(rig.pScene->GetObjects().size(), 1u);
}

// ---- spatial queries ----------------------------------------------------------------------------

std::vector<int> SpatialIDs(const SC& set, unsigned int i) { return SC::ToInts(set.At(i).r.spatial.vFloatList); }

TEST(StoredCommandsQuery, ObjectsByDistanceFollowTheNearestPointOfEachMesh)
{
    Rig rig;
    // Listed far, near, middle. The large box's surface is nearer than the
    // small middle one's while its centre is much farther: the order is the
    // surfaces'.
    const auto pFar = rig.AddBox(Wm4::Vector3f(3, -10, -10), Wm4::Vector3f(23, 10, 10));
    const auto pNear = rig.AddBox(Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(2, 1, 1));
    const auto pMiddle = rig.AddBox(Wm4::Vector3f(0, 4, 0), Wm4::Vector3f(0.2f, 4.2f, 0.2f));
    SC set;
    // Distances from this point are 1 to the near box, 3 to the large one and about 3.51 to the
    // middle one, whose closest point is (0, 4, 0.2). By centres the large box, 13 units away,
    // would come last.
    const unsigned nAll = set.AppendSortObjectsByDistance({0, 0.5f, 0.5f});
    // Asked from the same point as the sort, so the answer must be the head of that list.
    const unsigned nNearest = set.AppendFindNearestObject({0, 0.5f, 0.5f});
    // From the other side the large box is 7 away, the near one 28 and the middle one about 30.1,
    // so the first two change places.
    const unsigned nFromFar = set.AppendSortObjectsByDistance({30, 0, 0});
    for (unsigned i = 0; i < set.Count(); ++i)
        ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteQueryCommand, i));
    EXPECT_EQ(SpatialIDs(set, nAll), (std::vector<int>{pNear->GetID(), pFar->GetID(), pMiddle->GetID()}));
    EXPECT_EQ(SpatialIDs(set, nNearest), std::vector<int>{pNear->GetID()});
    EXPECT_EQ(SpatialIDs(set, nFromFar), (std::vector<int>{pFar->GetID(), pNear->GetID(), pMiddle->GetID()}));
}

TEST(StoredCommandsQuery, RayHitsPassTheObjectFilterOfTheMask)
{
    Rig rig;
    const auto pBox = rig.AddBox(Wm4::Vector3f(-0.5f, -0.5f, -0.5f), Wm4::Vector3f(0.5f, 0.5f, 0.5f));
    // The pivot is above the box on the ray's path. Coming down from z = 10 the ray meets it
    // before the box top at z = 0.5, which gives the order pivot, box in the expected lists.
    const auto pPivot = rig.AddPivot(Wm4::Vector3f(0, 0, 2));
    const int nBox = pBox->GetID(), nPivot = pPivot->GetID();
    struct Step
    {
        int nMask;  // -1: reset
        std::vector<int> vExpected;
    };
    // Bit 1 lets the box through and bit 2 the pivot. The step with 0 lets nothing through, and
    // the steps after it show that objects come back once the mask allows them.
    const Step kSteps[] = {
        {0xffff, {nPivot, nBox}}, {2, {nPivot}}, {0, {}}, {1, {nBox}}, {-1, {nPivot, nBox}},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.nMask);
        SC set;
        // The mask is set by a record of its own, which must come before the queries it is to
        // affect.
        const unsigned nMask = step.nMask < 0 ? set.AppendResetQueryFilterMask() : set.AppendSetQueryFilterMask(step.nMask);
        const unsigned nHits = set.AppendFindAllRayHits({0, 0, 10}, {0, 0, -1});
        const unsigned nSorted = set.AppendSortObjectsByDistance({0, 0, 10});
        for (unsigned i = 0; i < set.Count(); ++i)
            ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteQueryCommand, i));
        EXPECT_EQ(set.At(nMask).r.spatial.bOK, 1);
        // A ray that hits nothing the mask allows reports bOK 0, while setting the mask to 0 is
        // itself a success.
        EXPECT_EQ(set.At(nHits).r.spatial.bOK, step.vExpected.empty() ? 0 : 1);
        EXPECT_EQ(SpatialIDs(set, nHits), step.vExpected);
        EXPECT_EQ(SpatialIDs(set, nSorted), step.vExpected);
    }
    // The mask is read from the executor without any set or context, so it outlives both and would
    // affect later queries elsewhere. The last step resets it, and this confirms that the default
    // is back.
    EXPECT_EQ(StoredCommandsExecutor::GetQueryFilterMask(), 0xffff);
}

TEST(StoredCommandsQuery, BoundsFramesAndIntersectionsOfNamedAndSelectedObjects)
{
    Rig rig;
    const auto pA = rig.AddBox(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const auto pB = rig.AddBox(Wm4::Vector3f(0.5f, 0.25f, 0.25f), Wm4::Vector3f(1.5f, 1.25f, 1.25f));
    const auto pC = rig.AddBox(Wm4::Vector3f(5, 5, 5), Wm4::Vector3f(6, 6, 6));
    const auto pPivot = rig.AddPivot(Wm4::Vector3f(0.5f, 0.5f, 0.5f));
    rig.pScene->SelectObject(pA, false, true);
    // The last argument decides whether the selection is replaced: true above leaves A alone,
    // false here adds C to it.
    rig.pScene->SelectObject(pC, false, false);
    ASSERT_EQ(pA->GetID() + 1, pB->GetID());

    SC set;
    const unsigned nUnion = set.AppendGetSelectedObjectsBounds();
    const unsigned nProject = set.AppendProjectToSelectedObject(0.5f, 0.5f, 3);
    const unsigned nRay = set.AppendFindRayIntersection(0.5f, 0.5f, 3, 0, 0, -1);
    const unsigned nBounds = set.AppendGetObjectBounds(0);
    // The ID travels as a float and must be cut, not rounded. With consecutive IDs, rounding n +
    // 0.7 up would name the next object and return its bounds.
    set.At(nBounds).c.spatial.fArgs[0] = static_cast<float>(pB->GetID()) + 0.7f;
    const unsigned nFrame = set.AppendGetObjectFrame(pPivot->GetID());
    const unsigned nOverlap = set.AppendTestObjectsIntersect(pA->GetID(), pB->GetID());
    const unsigned nApart = set.AppendTestObjectsIntersect(pA->GetID(), pC->GetID());
    const unsigned nWithPivot = set.AppendTestObjectsIntersect(pA->GetID(), pPivot->GetID());
    const unsigned nOfA = set.AppendFindIntersectingObjects(pA->GetID());
    const unsigned nOfPivot = set.AppendFindIntersectingObjects(pPivot->GetID());
    const unsigned nOfMissing = set.AppendFindIntersectingObjects(9999);
    const unsigned nInside = set.AppendIsInsideAnyObject({5.5f, 5.5f, 5.5f});
    // The point (3, 3, 3) lies within the joint bounds of the boxes, 0 to 6, but in none of them,
    // so a test against the joint bounds alone would fail here.
    const unsigned nOutside = set.AppendIsInsideAnyObject({3, 3, 3});
    // Starts the list empty, so anything the refused projection put there would show.
    set.At(nProject).r.spatial.vFloatList.nCount = 0;
    for (unsigned i = 0; i < set.Count(); ++i)
        ASSERT_TRUE(rig.Run(set, StoredCommandsExecutor::ExecuteQueryCommand, i));

    const auto floats = [&](unsigned i) {
        const auto& l = set.At(i).r.spatial.vFloatList;
        return std::vector<float>(l.pData, l.pData + l.nCount);
    };
    EXPECT_EQ(set.At(nUnion).r.spatial.bOK, 1);
    // Minimum corner, then maximum corner, of A and C together.
    EXPECT_EQ(floats(nUnion), (std::vector<float>{0, 0, 0, 6, 6, 6}));
    // Two objects selected: neither the projection nor the ray answer.
    EXPECT_EQ(set.At(nProject).r.spatial.bOK, 0);
    EXPECT_TRUE(floats(nProject).empty());
    EXPECT_EQ(set.At(nRay).r.spatial.bOK, 0);
    EXPECT_TRUE(floats(nRay).empty());
    // The ID written as n + 0.7 names object n.
    EXPECT_EQ(set.At(nBounds).r.spatial.bOK, 1);
    EXPECT_EQ(floats(nBounds), (std::vector<float>{0.5f, 0.25f, 0.25f, 1.5f, 1.25f, 1.25f}));
    // Twelve floats: the origin, then the X, Y and Z axes.
    EXPECT_EQ(floats(nFrame), (std::vector<float>{0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(set.At(nOverlap).r.spatial.bOK, 1);
    EXPECT_EQ(set.At(nApart).r.spatial.bOK, 0);
    // The pivot's origin is at the centre of A, yet the pair does not count as intersecting.
    EXPECT_EQ(set.At(nWithPivot).r.spatial.bOK, 0);
    EXPECT_EQ(set.At(nOfA).r.spatial.bOK, 1);
    std::vector<int> vOfA = SpatialIDs(set, nOfA);
    // A itself is removed if the list holds it, so the check is about the others: B overlaps A
    // from 0.5 to 1 in x, and C is far away.
    vOfA.erase(std::remove(vOfA.begin(), vOfA.end(), pA->GetID()), vOfA.end());
    EXPECT_EQ(vOfA, std::vector<int>{pB->GetID()});
    // A pivot has no mesh to test: refused, not read as one.
    EXPECT_EQ(set.At(nOfPivot).r.spatial.bOK, 0);
    EXPECT_TRUE(floats(nOfPivot).empty());
    EXPECT_EQ(set.At(nOfMissing).r.spatial.bOK, 0);
    EXPECT_EQ(set.At(nInside).r.spatial.bOK, 1);
    EXPECT_EQ(set.At(nOutside).r.spatial.bOK, 0);

    // One selected: the projection and the ray land on its top face.
    rig.pScene->SelectObject(pA, false, true);
    SC one;
    const unsigned nOneProject = one.AppendProjectToSelectedObject(0.5f, 0.5f, 3);
    // The ray uses x = 0.25 where the projection uses 0.5, so one result cannot pass for the
    // other.
    const unsigned nOneRay = one.AppendFindRayIntersection(0.25f, 0.5f, 3, 0, 0, -1);
    for (unsigned i = 0; i < one.Count(); ++i)
        ASSERT_TRUE(rig.Run(one, StoredCommandsExecutor::ExecuteQueryCommand, i));
    SC::Frame frame;
    ASSERT_TRUE(one.GetSpatialResultFrame(nOneProject, frame));
    EXPECT_NEAR(frame.vOrigin.z, 1.0f, 1e-5f);
    EXPECT_NEAR(frame.vOrigin.x, 0.5f, 1e-5f);
    ASSERT_TRUE(one.GetSpatialResultFrame(nOneRay, frame));
    EXPECT_NEAR(frame.vOrigin.x, 0.25f, 1e-5f);
    EXPECT_NEAR(frame.vOrigin.z, 1.0f, 1e-5f);
}

// ---- selection commands refused ---------------------------------------------------------------

TEST(StoredCommandsSelection, PointAndRayKindsRefuseASelectedPivot)
{
    for (int eType = 1; eType <= 7; ++eType) {
        SCOPED_TRACE(eType);
        Rig rig;
        // The box is present but unselected, so the refusal has to follow from what is selected
        // and not from an empty scene.
        rig.AddBox();
        const auto pPivot = rig.AddPivot(Wm4::Vector3f(0, 0, 0));
        rig.pScene->SelectObject(pPivot, false, true);
        SC set;
        set.AppendSelectHitComponent({0, 0, 5}, {0, 0, -1});
        // One kind of record serves for all seven kinds; only the number is replaced, and the ray
        // arguments stay.
        set.At(0).c.select.eType = eType;
        set.At(0).r.select.bOK = 1;
        // Unlike the scene executor, which returns true for most failed commands above, this one
        // returns false here and also writes bOK 0.
        EXPECT_FALSE(rig.Run(set, StoredCommandsExecutor::ExecuteSelectionCommand));
        EXPECT_EQ(set.At(0).r.select.bOK, 0);
        EXPECT_TRUE(rig.context.vSlots.empty()) << "the face selection was started for a pivot";
    }
}

}  // namespace
}  // namespace fc::test
