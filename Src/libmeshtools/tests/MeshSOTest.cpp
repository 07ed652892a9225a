// The mesh object: the end-of-change protocol and its reports, the order of
// what every change announces and records (and what undo and redo do not
// record), unit-box normalisation, copies, surface replacement, appending
// through the object, and its stored form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ChangeTestUtil.h"
#include "FakeSceneObject.h"
#include "GSurfaceTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/MeshSOHistoryNodes.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneTestUtil.h"
#include "base/SerializerRecord.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/PatchTopology.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// These texts must match Describe() of the history nodes character for character: ObjectLog writes
// them after "node " and the tests compare whole strings, so rewording a node's description breaks
// the tests here.
const std::string kFrameNode = "[MeshSO - LocalFrame Changed]";
const std::string kMeshNode = "[MeshSO - MeshChanged]";
const std::string kSurfaceNode = "[MeshSO - SurfaceChanged]";
const std::string kVertexNode = "[MeshSO - VertexChanged]";
const std::string kTransformNode = "[MeshSO - Transformed]";
const std::string kReplacedNode = "[MeshSO - Mesh Replaced]";

// Five units along X take a unit box from 0..1 to 5..6, so the old and new places do not overlap
// and the bounds tell them apart. The values are exact in float, which lets the tests compare with
// EXPECT_EQ.
const Wm4::Vector3f kOffset(5.0f, 0.0f, 0.0f);

// Everything a mesh object announces, in order: listener calls, its changed,
// history, mesh-changed, material-changed and transformed signals.
class ObjectLog : public SceneObject::IListener
{
public:
    // The connected lambdas and the listener list keep the address of this log, so it has to stay
    // where it was built. MeshRig therefore holds it by unique_ptr.
    explicit ObjectLog(const std::shared_ptr<MeshSO>& pObject) : m_pObject(pObject)
    {
        pObject->AddListener(this);
        m_vConnections.emplace_back(pObject->GetChangedSignal().Connect(
            [this](std::shared_ptr<SceneObject>, SOChangedFlagSet flags) { Log("changed " + std::to_string(flags)); }));
        m_vConnections.emplace_back(pObject->GetHistorySignal().Connect(
            [this](std::shared_ptr<SOHistoryNode> pNode) { Log("node " + pNode->Describe()); }));
        m_vConnections.emplace_back(
            pObject->GetMeshChangedSignal().Connect([this](std::shared_ptr<MeshSO>) { Log("mesh"); }));
        m_vConnections.emplace_back(pObject->GetMaterialChangedSignal().Connect(
            [this](std::shared_ptr<MeshSO>, std::shared_ptr<xgm::Material> pMaterial, Wm4::AxisAlignedBox2i region) {
                // The widest region is written as plus and minus 2147483647 in both axes, and a
                // signal with these limits concerns the whole material. Narrower limits add "
                // (part)" to the line, so an expected "material Wood" also demands a full region.
                const bool bWhole = region.Min[0] == -2147483647 && region.Min[1] == -2147483647 &&
                                    region.Max[0] == 2147483647 && region.Max[1] == 2147483647;
                Log("material " + pMaterial->GetName() + (bWhole ? "" : " (part)"));
            }));
        m_vConnections.emplace_back(pObject->GetTransformedSignal().Connect(
            [this](std::shared_ptr<TransformableSceneObject>, std::shared_ptr<xgm::MeshTransform>, bool bRedo) {
                Log(bRedo ? "transformed forward" : "transformed backward");
            }));
    }
    // Only the raw listener pointer has to be removed by hand. The connections are declared after
    // m_pObject, so they are destroyed before it and end while the object is still held.
    ~ObjectLog() override { m_pObject->RemoveListener(this); }

    void OnChanged(SceneObject*, SOChangedFlagSet flags) override { Log("listener " + std::to_string(flags)); }
    void Log(const std::string& s) { vLog.push_back(s); }

    // Public because the tests empty it between steps, so that each comparison covers one step.
    std::vector<std::string> vLog;

private:
    std::shared_ptr<MeshSO> m_pObject;
    std::vector<xgm::ScopedSignalConnection> m_vConnections;
};

std::vector<unsigned char> MeshBytes(const MeshSO& object)
{
    return changetest::MeshBytes(*object.GetSurface()->GetMesh());
}

// A unit box in a scene, with two materials, and a log of what it announces.
struct MeshRig : SceneRig
{
    // The log is created last, so nothing that adding the box or creating the materials may
    // announce gets into it. The creation order, Wood and then Steel, is the order in which the
    // expected lists name the material signals.
    MeshRig()
    {
        pObject = AddBox();
        std::shared_ptr<xgm::MaterialSet> pMaterials = pObject->GetSurface()->GetMaterialSet(true);
        pMaterials->CreateMaterial("Wood");
        pMaterials->CreateMaterial("Steel");
        Guard();
        pLog = std::make_unique<ObjectLog>(pObject);
    }
    // Dropping the log first removes the listener and ends the connections before the other
    // members and the scene rig below them go.
    ~MeshRig() override { pLog.reset(); }

    xgm::GSurface& Surface() { return *pObject->GetSurface(); }
    xgm::VFTriangleMesh& Mesh() { return *pObject->GetSurface()->GetMesh(); }

    std::shared_ptr<MeshSO> pObject;
    std::unique_ptr<ObjectLog> pLog;
};

// Replaces every triangle of the surface by the same box moved by kOffset,
// editing the surface as a tool does.
std::shared_ptr<xgm::MeshChange> MoveByReplacement(xgm::GSurface& surface)
{
    // This edits the surface straight away and returns the record of what it did. On a scene
    // object it must therefore run between the begin and the end of an external change; on a
    // scratch copy it can run freely.
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    auto pChange = std::make_shared<xgm::MeshChange>();
    std::vector<unsigned> vAll;
    MeshUtils::GetAllTriangleIDs(mesh, vAll);
    // The bounds are copied now because the triangles are gone after Apply, and the new box is
    // built from them.
    Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    // The removed part has to be recorded while the triangles still exist. Applying the change at
    // this point, with no added part set yet, carries out just the removal.
    pChange->SetRemovedTriangles(mesh, vAll, surface.GetPolygons());
    pChange->Apply(surface, true, true, true);
    const Wm4::Vector3f vMin(box.Min[0], box.Min[1], box.Min[2]);
    const Wm4::Vector3f vMax(box.Max[0], box.Max[1], box.Max[2]);
    const std::shared_ptr<xgm::GSurface> pMoved = MakeBoxSurface(vMin + kOffset, vMax + kOffset);
    // The insertion gets both maps empty, and SetAddedPart is then given them together with the
    // separate box and the mesh, so that the change knows the new elements under the IDs they have
    // in the mesh.
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    xgm::IDMap triangleMap(xgm::IDMap::Dense);
    mesh.InsertMeshAtIDs(*pMoved->GetMesh(), vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);
    pChange->SetAddedPart(*pMoved->GetMesh(), mesh, vertexMap, triangleMap);
    return pChange;
}

// The same change, made on a copy: ready to be applied to the surface.
std::shared_ptr<xgm::MeshChange> MoveChangeFor(const xgm::GSurface& surface)
{
    // The record refers to elements by ID. It fits the original because the copy starts out the
    // same, so the original must not be edited between this call and the application of the
    // change.
    xgm::GSurface work(surface);
    return MoveByReplacement(work);
}

// Builds the record without touching the mesh: each vertex is entered with its present position,
// normal and colour and with the same values moved by kOffset. The caller applies it forward with
// true and takes it back with false.
std::shared_ptr<xgm::VertexChange> MoveVertices(const xgm::VFTriangleMesh& mesh)
{
    auto pChange = std::make_shared<xgm::VertexChange>();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p, n;
        Wm4::Vector4f c;
        mesh.GetVertex(*it, p, &n);
        mesh.GetVertexColor(*it, c);
        // A translation leaves normals and colours alone, so n and c stand on both the old and the
        // new side.
        pChange->AddVertex(mesh, *it, p, n, c, p + kOffset, n, c);
    }
    return pChange;
}

// The same movement as kOffset, given as a transform in double precision, so that the transform
// case ends at the same bounds and frame origin as the others.
std::shared_ptr<xgm::MeshTransform> Translation()
{
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    xgm::XForm3d transform;
    transform.SetTranslation(Wm4::Vector3d(kOffset.X(), kOffset.Y(), kOffset.Z()));
    pTransform->Set(transform);
    return pTransform;
}

// ---- what every change announces and records --------------------------------------------

struct ChangeCase
{
    // Becomes part of the test's name, so it must be unique in its table and consist of letters,
    // digits and underscores.
    const char* pName;
    std::function<void(MeshRig&)> change;
    // What follows the material signals: transformed signal, node, changed signal.
    std::vector<std::string> vTail;
    // What undo announces after the material signals.
    std::vector<std::string> vUndoTail;
};

// GoogleTest uses this operator to print the parameter; without it a failure would show the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const ChangeCase& c) { return out << c.pName; }

// Plain tests further down use the same suite name without this fixture. They do not clash,
// because the parameterised instances are registered under a name with the prefix "Kinds/".
class MeshSOChangeTest : public ::testing::TestWithParam<ChangeCase>
{
};

// The change moves the box away from the frame's origin: the refresh moves the
// origin to the new bounds' centre and records that before the change itself.
TEST_P(MeshSOChangeTest, AnnouncesInOrderRecordsOneNodeAndUndoesExactly)
{
    MeshRig r;
    const std::vector<unsigned char> before = MeshBytes(*r.pObject);
    // The rig may already have entries in its history, so the tests count from here instead of
    // from zero.
    const uint32_t nBefore = r.pHistory->GetSize();
    GetParam().change(r);

    // The frame is refreshed first, hence the listener call, the changed signal and the frame
    // node. The mesh signal and one signal for each material follow, and then what is particular
    // to the kind of change.
    std::vector<std::string> vExpected = {"listener 2", "changed 2", "node " + kFrameNode, "mesh", "material Wood",
                                          "material Steel"};
    vExpected.insert(vExpected.end(), GetParam().vTail.begin(), GetParam().vTail.end());
    EXPECT_EQ(vExpected, r.pLog->vLog);
    // There are two records, the frame's and the change's own. This is an ASSERT because the next
    // line indexes the entries.
    ASSERT_EQ(nBefore + 2, r.pHistory->GetSize());
    EXPECT_EQ(kFrameNode, r.EntriesFrom(nBefore)[0]);
    EXPECT_FALSE(r.pObject->IsInExternalChange());
    const Wm4::AxisAlignedBox3f bounds = r.pObject->GetBounds(true);
    EXPECT_EQ(5.0f, bounds.Min[0]);
    EXPECT_EQ(6.0f, bounds.Max[0]);
    // The centre of the moved box: (5 + 6) / 2 = 5.5 in X and (0 + 1) / 2 = 0.5 in Y and Z.
    EXPECT_EQ(Wm4::Vector3f(5.5f, 0.5f, 0.5f), r.pObject->GetFrame().GetOrigin());
    const std::vector<unsigned char> after = MeshBytes(*r.pObject);
    r.Guard();

    r.pLog->vLog.clear();
    r.pHistory->Undo(false);
    // An undo sends the same signals as the change did, but no "node" line, since nothing is
    // recorded. Only the transform adds a line of its own here, "transformed backward".
    vExpected = {"listener 2", "changed 2", "mesh", "material Wood", "material Steel"};
    vExpected.insert(vExpected.end(), GetParam().vUndoTail.begin(), GetParam().vUndoTail.end());
    EXPECT_EQ(vExpected, r.pLog->vLog);
    EXPECT_EQ(nBefore + 3, r.pHistory->GetSize());
    EXPECT_EQ(before, MeshBytes(*r.pObject));
    // One undo takes back both records. The origin is the one recorded before the change, not the
    // centre of the restored box, which would be (0.5, 0.5, 0.5); a refresh that recomputed the
    // frame during undo would fail here.
    EXPECT_EQ(Wm4::Vector3f(0.0f, 0.0f, 0.0f), r.pObject->GetFrame().GetOrigin());

    r.pHistory->Redo(false);
    // The redo leaves the count where it was after the undo, so replaying the change adds no
    // records.
    EXPECT_EQ(nBefore + 3, r.pHistory->GetSize());
    EXPECT_EQ(after, MeshBytes(*r.pObject));
    EXPECT_EQ(Wm4::Vector3f(5.5f, 0.5f, 0.5f), r.pObject->GetFrame().GetOrigin());
}

// The first five cases hand the object a change that has not been made yet and let it do the work.
// The External cases edit the mesh themselves between begin and end and hand over the record of an
// edit already made; passing an unapplied record there would leave the box in place.
const ChangeCase kChangeCases[] = {
    {"MeshChange", [](MeshRig& r) { r.pObject->ApplyMeshChange(MoveChangeFor(r.Surface())); },
     {"node " + kMeshNode}, {}},
    {"MeshChangeSet",
     [](MeshRig& r) {
         auto pSet = std::make_shared<xgm::MeshChangeSet>();
         // The change is computed on a copy of the surface, so the object still holds the old box
         // when it applies the set.
         pSet->AddChange(MoveChangeFor(r.Surface()));
         r.pObject->ApplyMeshChangeSet(pSet);
     },
     {"node " + kMeshNode}, {}},
    {"SurfaceChange",
     [](MeshRig& r) {
         auto pChange = std::make_shared<xgm::SurfaceChange>();
         pChange->AddChange(MoveChangeFor(r.Surface()));
         r.pObject->ApplySurfaceChange(pChange);
     },
     {"node " + kSurfaceNode}, {}},
    {"VertexChange", [](MeshRig& r) { r.pObject->ApplyVertexChange(MoveVertices(r.Mesh())); },
     {"node " + kVertexNode, "changed 2"}, {}},
    {"Transform", [](MeshRig& r) { r.pObject->ApplyTransform(Translation()); },
     {"transformed forward", "node " + kTransformNode}, {"transformed backward"}},
    {"ExternalMeshChange",
     [](MeshRig& r) {
         r.pObject->BeginExternalChange();
         // The argument is evaluated before the call, so the replacement happens after the begin
         // and before the end is processed. The same holds for the other external cases, where the
         // edit stands on a line of its own.
         r.pObject->EndExternalMeshChange(MoveByReplacement(r.Surface()), false, false);
     },
     {"node " + kMeshNode}, {}},
    {"ExternalMeshChangeSet",
     [](MeshRig& r) {
         r.pObject->BeginExternalChange();
         auto pSet = std::make_shared<xgm::MeshChangeSet>();
         pSet->AddChange(MoveByReplacement(r.Surface()));
         r.pObject->EndExternalMeshChangeSet(pSet, false, false);
     },
     {"node " + kMeshNode}, {}},
    {"ExternalSurfaceChange",
     [](MeshRig& r) {
         r.pObject->BeginExternalChange();
         auto pChange = std::make_shared<xgm::SurfaceChange>();
         pChange->AddChange(MoveByReplacement(r.Surface()));
         r.pObject->EndExternalSurfaceChange(pChange, false, false);
     },
     {"node " + kSurfaceNode}, {}},
    {"ExternalVertexChange",
     [](MeshRig& r) {
         r.pObject->BeginExternalChange();
         // The old positions are read from the mesh, so the record has to be built before Apply
         // moves the vertices; afterwards the moved positions would be entered as the old ones.
         const std::shared_ptr<xgm::VertexChange> pChange = MoveVertices(r.Mesh());
         pChange->Apply(r.Mesh(), true, nullptr);
         r.pObject->EndExternalVertexChange(pChange, false);
     },
     {"node " + kVertexNode, "changed 2"}, {}},
};

// The generator puts the case name at the end of the test name, as in
// Kinds/MeshSOChangeTest.AnnouncesInOrderRecordsOneNodeAndUndoesExactly/Transform, which allows
// one kind to be run with a filter.
INSTANTIATE_TEST_SUITE_P(Kinds, MeshSOChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.pName; });

// A tool's node that changes the mesh when it is undone: the change is made
// and announced, but nothing is recorded.
TEST(MeshSOChangeTest, ChangesMadeWhileTheHistoryUndoesRecordNothing)
{
    MeshRig r;
    // The probe's function runs when the history undoes the node. It goes through four different
    // ways of changing the object: a vertex change, a transform, an external change and a replaced
    // surface.
    r.pScene->PushObjectHistory(std::make_shared<ProbeNode>([&r] {
        r.pObject->ApplyVertexChange(MoveVertices(r.Mesh()));
        r.pObject->ApplyTransform(Translation());
        r.pObject->BeginExternalChange();
        r.pObject->EndExternalMeshChange(std::make_shared<xgm::MeshChange>(), true, false);
        r.pObject->ReplaceSurface(MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)), true);
    }));
    // Counted after the push, so the probe itself is included and an equal count after the undo
    // means that none of the four changes added an entry.
    const uint32_t nBefore = r.pHistory->GetSize();
    r.pLog->vLog.clear();
    r.pHistory->Undo(false);
    EXPECT_EQ(nBefore, r.pHistory->GetSize());
    // One mesh signal for each of the four changes, so the announcements still go out while
    // recording is suspended.
    EXPECT_EQ(4, std::count(r.pLog->vLog.begin(), r.pLog->vLog.end(), "mesh"));
    // rfind with start position 0 can match only at the beginning of the text, so this counts the
    // lines that begin with "node ".
    EXPECT_EQ(0, std::count_if(r.pLog->vLog.begin(), r.pLog->vLog.end(),
                               [](const std::string& s) { return s.rfind("node ", 0) == 0; }));
}

// Nodes count their records against the undo budget (a frame change a fixed
// 192 bytes) and refuse objects that are not mesh objects.
TEST(MeshSOChangeTest, NodesCountTheirRecordsAndApplyOnlyToMeshObjects)
{
    const auto pBox = MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const std::shared_ptr<xgm::VertexChange> pMoved = MoveVertices(*pBox->GetMesh());
    const MeshSOLocalFrameChangedHistoryNode frameNode(1, xgm::Frame3f(), xgm::Frame3f());
    EXPECT_EQ(192u, frameNode.GetSizeBytes());
    EXPECT_EQ(pMoved->GetMemorySize(), MeshSOVertexChangedHistoryNode(1, pMoved).GetSizeBytes());
    // A node without a change counts as zero bytes and does not fail on the null pointer.
    EXPECT_EQ(0u, MeshSOMeshChangedHistoryNode(1, nullptr).GetSizeBytes());
    EXPECT_EQ(ApplicationState, frameNode.GetType());

    MeshSOVertexChangedHistoryNode node(1, pMoved);
    xgm::DebugOutputCapture capture;
    // A FakeSceneObject is not a mesh object, so Apply has to report the failed check and return.
    // The searched text runs from the bracket to the line end, so the reported expression must be
    // exactly pMeshSO.
    node.Apply(std::make_shared<FakeSceneObject>(), true);
    EXPECT_NE(std::string::npos, capture.Text().find("] - pMeshSO\n")) << capture.Text();
}

// ---- the external-change protocol -------------------------------------------------------

struct EndCase
{
    const char* pName;
    // Called both with and without a preceding begin, so it must do nothing but end the change.
    std::function<void(MeshSO&)> end;
    std::string sNode;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.pName; }

class MeshSOProtocolTest : public ::testing::TestWithParam<EndCase>
{
};

// The start of the place that a report names. The text after the colon is not compared, so the
// test does not depend on where in the source the check stands.
const char* const kNestedBegin = "/SceneGraph/MeshSO:";

// An end without a begin is reported and still completes and records the
// change; a nested begin is reported and the change stays open until its end.
TEST_P(MeshSOProtocolTest, MisuseIsReportedAndTheChangeStillRecorded)
{
    MeshRig r;
    uint32_t nBefore = r.pHistory->GetSize();
    {
        // Each misuse has a capture in its own scope, so the second block's search for absent text
        // is not upset by the report of the first.
        xgm::DebugOutputCapture capture;
        GetParam().end(*r.pObject);
        EXPECT_NE(std::string::npos, capture.Text().find(kNestedBegin)) << capture.Text();
        // The expression is compared to the letter, including blanks: an end without a begin
        // reports "m_bInExternalChange", a nested begin "! m_bInExternalChange", and a direct
        // notification, tested further down, "!m_bInExternalChange".
        EXPECT_NE(std::string::npos, capture.Text().find("] - m_bInExternalChange\n")) << capture.Text();
    }
    // The node of the change is the only new entry. These changes are empty, and no frame node
    // comes before it as it does in the tests that move the box.
    EXPECT_EQ(std::vector<std::string>{GetParam().sNode}, r.EntriesFrom(nBefore));
    EXPECT_FALSE(r.pObject->IsInExternalChange());

    nBefore = r.pHistory->GetSize();
    {
        xgm::DebugOutputCapture capture;
        r.pObject->BeginExternalChange();
        r.pObject->BeginExternalChange();
        EXPECT_TRUE(r.pObject->IsInExternalChange());
        // One end closes the change although begin was called twice: the state is a flag and not a
        // depth. The end itself is in order, so no second report may appear, and the object is no
        // longer in a change afterwards.
        GetParam().end(*r.pObject);
        EXPECT_NE(std::string::npos, capture.Text().find("] - ! m_bInExternalChange\n")) << capture.Text();
        EXPECT_EQ(std::string::npos, capture.Text().find("] - m_bInExternalChange\n")) << capture.Text();
    }
    EXPECT_EQ(std::vector<std::string>{GetParam().sNode}, r.EntriesFrom(nBefore));
    EXPECT_FALSE(r.pObject->IsInExternalChange());
}

// The changes are empty because only the protocol matters here: even an empty change has to leave
// exactly one node of its kind.
const EndCase kEndCases[] = {
    {"MeshChange", [](MeshSO& o) { o.EndExternalMeshChange(std::make_shared<xgm::MeshChange>(), true, true); },
     kMeshNode},
    {"MeshChangeSet",
     [](MeshSO& o) { o.EndExternalMeshChangeSet(std::make_shared<xgm::MeshChangeSet>(), true, false); }, kMeshNode},
    {"SurfaceChange",
     [](MeshSO& o) { o.EndExternalSurfaceChange(std::make_shared<xgm::SurfaceChange>(), true, false); },
     kSurfaceNode},
    {"VertexChange", [](MeshSO& o) { o.EndExternalVertexChange(std::make_shared<xgm::VertexChange>(), true); },
     kVertexNode},
};

INSTANTIATE_TEST_SUITE_P(Ends, MeshSOProtocolTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.pName; });

TEST(MeshSOProtocolTest, CancelRecordsAndAnnouncesNothing)
{
    MeshRig r;
    const uint32_t nBefore = r.pHistory->GetSize();
    // Nothing is edited between the two calls, so the test covers the flag, the history and the
    // log, but not the fate of edits made before a cancel.
    r.pObject->BeginExternalChange();
    r.pObject->CancelExternalChange();
    EXPECT_FALSE(r.pObject->IsInExternalChange());
    EXPECT_EQ(nBefore, r.pHistory->GetSize());
    EXPECT_TRUE(r.pLog->vLog.empty());
}

TEST(MeshSOProtocolTest, ADirectNotificationDuringAnExternalChangeIsReportedAndRecordsNothing)
{
    MeshRig r;
    const uint32_t nBefore = r.pHistory->GetSize();
    r.pObject->BeginExternalChange();
    xgm::DebugOutputCapture capture;
    // The notification arrives while an external change is open. It is reported, yet the signals
    // still go out, so views of the object stay informed.
    r.pObject->NotifyMeshChanged(true);
    EXPECT_NE(std::string::npos, capture.Text().find("] - !m_bInExternalChange\n")) << capture.Text();
    EXPECT_EQ(nBefore, r.pHistory->GetSize());
    // The listener and changed lines are those that come with a frame refresh in the change tests,
    // but no "node" line follows them here. Recording is left to the end of the open change.
    EXPECT_EQ((std::vector<std::string>{"listener 2", "changed 2", "mesh", "material Wood", "material Steel"}),
              r.pLog->vLog);
    EXPECT_FALSE(r.pObject->HasAccumulatedBounds());
}

TEST(MeshSOProtocolTest, AccumulatedBoundsGrowWithChangesAndResetWithoutAccumulation)
{
    MeshRig r;
    // Starts from nothing, so that the bounds checked below come from this one change.
    r.pObject->ResetAccumulatedBounds();
    const std::shared_ptr<xgm::VertexChange> pChange = MoveVertices(r.Mesh());
    r.pObject->BeginExternalChange();
    pChange->Apply(r.Mesh(), true, &r.Surface().GetOctree());
    r.pObject->EndExternalVertexChange(pChange, true);
    ASSERT_TRUE(r.pObject->HasAccumulatedBounds());
    // The accumulated bounds cover the box before and after the move: 0..1 joined with 5..6 gives
    // 0..6. A minimum of 5 would mean that the place the box left was forgotten, and whoever
    // redraws or updates by these bounds would miss it.
    EXPECT_EQ(0.0f, r.pObject->GetAccumulatedBounds().Min[0]);
    EXPECT_EQ(6.0f, r.pObject->GetAccumulatedBounds().Max[0]);

    r.pObject->BeginExternalChange();
    pChange->Apply(r.Mesh(), false, nullptr);
    // Ending with false drops what was gathered earlier as well as not adding this change.
    r.pObject->EndExternalVertexChange(pChange, false);
    EXPECT_FALSE(r.pObject->HasAccumulatedBounds());
}

// ---- whole-mesh maps, copies and replacement ----------------------------------------------

struct NormalizeCase
{
    const char* pName;
    // The points become loose vertices without triangles; the normalisation works from the bounds
    // alone.
    std::vector<Wm4::Vector3f> vPoints;
    Wm4::Vector3f vMin, vMax;  // the bounds afterwards
    // False for meshes that must be left as they are, with no signal and an unchanged file
    // transform.
    bool bChanged;
};

std::ostream& operator<<(std::ostream& out, const NormalizeCase& c) { return out << c.pName; }

class MeshSONormalizeTest : public ::testing::TestWithParam<NormalizeCase>
{
};

// A mesh without extent has no scale: nothing happens, and no coordinate
// becomes NaN.
TEST_P(MeshSONormalizeTest, MapsTheLargestSideOntoTwoUnitsAroundTheOrigin)
{
    const NormalizeCase& c = GetParam();
    auto pSurface = std::make_shared<xgm::GSurface>();
    for (const Wm4::Vector3f& p : c.vPoints) {
        pSurface->GetMesh()->AppendVertex(p);
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // Created after SetSurface, so the log holds what the normalisation announces and nothing from
    // the setup. The object is in no scene.
    ObjectLog log(pObject);
    pObject->NormalizeToUnitBox(true);

    const Wm4::AxisAlignedBox3f box = pSurface->GetMesh()->GetBounds();
    // An empty mesh has no corners to compare, so the loop is skipped for it. The comparison
    // allows for rounding, since factors such as 0.2 are not exact in float.
    for (int i = 0; i < 3 && !c.vPoints.empty(); ++i) {
        EXPECT_FLOAT_EQ(c.vMin[i], box.Min[i]) << i;
        EXPECT_FLOAT_EQ(c.vMax[i], box.Max[i]) << i;
    }
    const xgm::XForm3d& t = pObject->GetFileTransform();
    // The file transform has to take on the same mapping as the vertices. For the 10 by 4 by 2 box
    // the scale is 2 / 10 = 0.2 about the centre (5, 0, 0), so the corner (10, 2, 1) goes to (1,
    // 0.4, 0.2).
    const Wm4::Vector3d p = t.TransformPoint(Wm4::Vector3d(10, 2, 1));
    if (c.bChanged) {
        EXPECT_DOUBLE_EQ(1.0, p.X());
        EXPECT_DOUBLE_EQ(0.4, p.Y());
        EXPECT_DOUBLE_EQ(0.2, p.Z());
        EXPECT_EQ((std::vector<std::string>{"mesh"}), log.vLog);
    } else {
        // In the unchanged cases the file transform is still the identity, so the point comes back
        // exactly.
        EXPECT_EQ(Wm4::Vector3d(10, 2, 1), p);
        EXPECT_TRUE(log.vLog.empty());
    }
}

// The longest side, 10, becomes 2, and the others shrink by the same factor: 4 to 0.8 and 2 to
// 0.4, which gives half sides of 0.4 and 0.2. The twice-entered point has two vertices but no
// extent, so a check on the vertex count alone would not prevent a division by zero.
const NormalizeCase kNormalizeCases[] = {
    {"Box10By4By2", {{0, -2, -1}, {10, 2, 1}, {3, 0, 0}}, {-1, -0.4f, -0.2f}, {1, 0.4f, 0.2f}, true},
    {"Empty", {}, {}, {}, false},
    {"OnePoint", {{3, 4, 5}}, {3, 4, 5}, {3, 4, 5}, false},
    {"OnePointTwice", {{3, 4, 5}, {3, 4, 5}}, {3, 4, 5}, {3, 4, 5}, false},
};

INSTANTIATE_TEST_SUITE_P(Meshes, MeshSONormalizeTest, ::testing::ValuesIn(kNormalizeCases),
                         [](const ::testing::TestParamInfo<NormalizeCase>& info) { return info.param.pName; });

TEST(MeshSOTest, CloneKeepsTheClassAndCopiesTheSurface)
{
    // A derived class is used so that a clone built as a plain MeshSO would be noticed.
    auto pObject = std::make_shared<NonManifoldMeshSO>();
    pObject->SetSurface(MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2, 2, 2)));
    pObject->SetFilename("part.stl");
    xgm::XForm3d transform;
    transform.SetTranslation(Wm4::Vector3d(1, 0, 0));
    pObject->SetFileTransform(transform, false);
    // Both the origin and the axes differ from the default frame, so a clone that left the frame
    // out would fail the check of the Z axis.
    xgm::Frame3f frame(Wm4::Vector3f(1, 1, 1));
    frame.AlignZAxis(Wm4::Vector3f(1, 0, 0));
    pObject->SetFrame(frame, false);

    const std::shared_ptr<SceneObject> pClone = pObject->Clone();
    ASSERT_TRUE(std::dynamic_pointer_cast<NonManifoldMeshSO>(pClone));
    auto pCopy = std::static_pointer_cast<MeshSO>(pClone);
    EXPECT_EQ("NonManifoldMeshSO", pCopy->GetTypeName());
    // The clone is an object in its own right, so it needs an ID of its own; history nodes are
    // tied to their object by ID.
    EXPECT_NE(pObject->GetID(), pCopy->GetID());
    EXPECT_NE(pObject->GetSurface(), pCopy->GetSurface());
    EXPECT_EQ(MeshBytes(*pObject), MeshBytes(*pCopy));
    EXPECT_EQ("part.stl", pCopy->GetFilename());
    EXPECT_EQ(Wm4::Vector3d(1, 0, 0), pCopy->GetFileTransform().GetTranslation());
    EXPECT_EQ(frame.GetZAxis(), pCopy->GetFrame().GetZAxis());

    // Moving a vertex of the clone shows that the meshes share no storage. Different surface
    // pointers alone would not prove that.
    pCopy->GetSurface()->GetMesh()->SetVertex(0, Wm4::Vector3f(-9, -9, -9));
    EXPECT_EQ(Wm4::Vector3f(0, 0, 0), pObject->GetSurface()->GetMesh()->GetVertexRef(0));
}

TEST(MeshSOTest, ReplacingTheSurfaceRecordsOnceAndUndoInstallsTheOldOneQuietly)
{
    MeshRig r;
    // Holding the old surface allows the undo to be checked by pointer as well as by content.
    const std::shared_ptr<xgm::GSurface> pOld = r.pObject->GetSurface();
    const uint32_t nBefore = r.pHistory->GetSize();
    // Replacing the surface by itself is no change: no entry and no signal.
    r.pObject->ReplaceSurface(pOld, false);
    EXPECT_EQ(nBefore, r.pHistory->GetSize());
    EXPECT_TRUE(r.pLog->vLog.empty());

    auto pNew = MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(0.5f, 0.5f, 0.5f));
    r.pObject->ReplaceSurface(pNew, false);
    // With false as the second argument the object takes a copy, so the caller may go on using
    // pNew. With true, at the end of this test, it takes over the very surface it is given.
    EXPECT_NE(pNew, r.pObject->GetSurface());  // a copy
    EXPECT_EQ(std::vector<std::string>{kReplacedNode}, r.EntriesFrom(nBefore));
    // The node keeps both surfaces alive, one for undo and one for redo, so both count towards the
    // undo budget.
    EXPECT_EQ(pOld->GetMemorySize() + r.pObject->GetSurface()->GetMemorySize(),
              r.pHistory->GetEntry(nBefore)->GetNode()->GetSizeBytes());
    r.Guard();

    r.pLog->vLog.clear();
    r.pHistory->Undo(false);
    // The same surface object comes back, not a copy, so pointers to it that were taken before the
    // replacement match again.
    EXPECT_EQ(pOld, r.pObject->GetSurface());
    EXPECT_EQ((std::vector<std::string>{"mesh", "material Wood", "material Steel"}), r.pLog->vLog);
    r.pObject->ReplaceSurface(pNew, true);
    EXPECT_EQ(pNew, r.pObject->GetSurface());
}

// The object's file transform brings the appended surface into its
// coordinates; the append is one recorded surface change.
TEST(MeshSOTest, AppendingThroughTheObjectUsesItsFileTransformAndUndoesExactly)
{
    MeshRig r;
    xgm::XForm3d transform;
    transform.SetTranslation(Wm4::Vector3d(10, 0, 0));
    r.pObject->SetFileTransform(transform, false);
    AddFreeSlots(r.Mesh(), 12);
    // Taken after AddFreeSlots, so the undo has to restore the mesh bytes as that call left them,
    // not merely an equal set of triangles.
    const std::vector<unsigned char> before = MeshBytes(*r.pObject);
    const uint32_t nBefore = r.pHistory->GetSize();

    auto pPart = MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    r.pObject->SetMeshAsSurfaceChange(pPart, true, false);
    EXPECT_EQ(Wm4::Vector3f(0, 0, 0), pPart->GetMesh()->GetVertexRef(0));  // the caller's surface stays
    EXPECT_EQ(std::vector<std::string>{kSurfaceNode}, r.EntriesFrom(nBefore));
    // Twelve triangles of the rig's box and twelve of the part.
    EXPECT_EQ(24u, r.Mesh().GetTriangleCount());
    // The part ends at X = 1 in its own coordinates and the file transform adds 10, which gives
    // 11. The caller's surface was checked above to be still at the origin.
    EXPECT_EQ(11.0f, r.pObject->GetBounds(true).Max[0]);
    EXPECT_FALSE(r.pObject->IsInExternalChange());
    r.Guard();

    r.pHistory->Undo(false);
    EXPECT_EQ(before, MeshBytes(*r.pObject));
}

// ---- stored form ------------------------------------------------------------------------------

xgm::XForm3d StoredFileTransform()
{
    // The centre has nothing to do with the translation, so the three archive versions give three
    // different results: the default (0, 0, 0), the stored (9, 9, 9), and minus the translation,
    // (-1, -2, -3).
    xgm::XForm3d transform;
    transform.SetCenter(Wm4::Vector3d(9, 9, 9));
    transform.SetTranslation(Wm4::Vector3d(1, 2, 3));
    transform.SetScale(Wm4::Vector3d(2, 2, 2));
    return transform;
}

// The filename, file transform and frame origin all differ from the defaults, so a value that was
// not restored shows up in the comparisons.
std::shared_ptr<MeshSO> MakeStoredObject()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    surftest::BuildSampleSurface(*pSurface);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    pObject->SetFilename("bust.obj");
    pObject->SetFileTransform(StoredFileTransform(), false);
    pObject->SetFrame(xgm::Frame3f(Wm4::Vector3f(1.5f, 1, 0)), false);
    return pObject;
}

// A copy of the record without one key.
std::unique_ptr<xgm::SerializerRecord> Without(const xgm::SerializerRecord& record, const std::string& sKey)
{
    // Values are carried over as text. A key that cannot be read as a string is left out as well.
    auto pCopy = std::make_unique<xgm::SerializerRecord>(record.GetType());
    std::vector<std::string> vKeys;
    record.GetKeys(vKeys);
    for (const std::string& k : vKeys) {
        std::string sValue;
        if (k != sKey && record.GetString(k, sValue)) {
            pCopy->SetString(k, sValue);
        }
    }
    return pCopy;
}

struct RestoreCase
{
    const char* pName;
    uint32_t nVersion;
    const char* pMissingKey;  // or null
    // Whether Restore is expected to return true; when it is false, vCenter is not looked at.
    bool bRestores;
    Wm4::Vector3d vCenter;  // of the restored file transform
};

std::ostream& operator<<(std::ostream& out, const RestoreCase& c) { return out << c.pName; }

class MeshSORestoreTest : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P(MeshSORestoreTest, ReadsTheKeysTheArchiveVersionHas)
{
    const RestoreCase& c = GetParam();
    const std::shared_ptr<MeshSO> pStored = MakeStoredObject();
    auto pArchive = std::make_shared<SceneArchive>();
    xgm::SerializerRecord record("MeshSO");
    pStored->Store(pArchive, record);
    // The version is set after storing, so each case reads the same data and only the way of
    // reading it differs.
    pArchive->SetVersion("fennic " + std::to_string(c.nVersion));
    ASSERT_EQ(c.nVersion, pArchive->GetVersionNumber());
    const std::unique_ptr<xgm::SerializerRecord> pRecord = Without(record, c.pMissingKey ? c.pMissingKey : "");

    auto pRestored = std::make_shared<MeshSO>();
    EXPECT_EQ(c.bRestores, pRestored->Restore(pArchive, *pRecord));
    // A failed restore must not leave a surface in the new object. The return is needed because
    // the checks that follow would dereference it.
    if (!c.bRestores) {
        EXPECT_FALSE(pRestored->GetSurface());
        return;
    }
    // Unlike a clone, a restored object takes over the stored ID.
    EXPECT_EQ(pStored->GetID(), pRestored->GetID());
    EXPECT_EQ("bust.obj", pRestored->GetFilename());
    EXPECT_EQ(surftest::StoredBytes(*pStored->GetSurface()), surftest::StoredBytes(*pRestored->GetSurface()));
    EXPECT_EQ(c.vCenter, pRestored->GetFileTransform().GetCenter());
    // Without its key the frame falls back to the identity with its origin at zero; the other
    // cases must bring back the stored origin.
    const bool bFrame = c.pMissingKey == nullptr || std::string(c.pMissingKey) != "LocalFrame";
    EXPECT_EQ(bFrame ? Wm4::Vector3f(1.5f, 1, 0) : Wm4::Vector3f(0, 0, 0), pRestored->GetFrame().GetOrigin());
    EXPECT_EQ(pStored->GetBounds(true).Max[0], pRestored->GetBounds(true).Max[0]);
}

// Version 1 disregards the file transform and so can do without it; versions 2 and 3 store it. In
// version 3 the stored centre (9, 9, 9) is replaced by minus the translation (1, 2, 3). The
// filename, mesh block and ID keys are required, whereas the frame is optional.
const RestoreCase kRestoreCases[] = {
    {"Version1IgnoresTheFileTransform", 1, nullptr, true, Wm4::Vector3d(0, 0, 0)},
    {"Version1NeedsNone", 1, "FileTransform", true, Wm4::Vector3d(0, 0, 0)},
    {"Version2ReadsItAsStored", 2, nullptr, true, Wm4::Vector3d(9, 9, 9)},
    {"Version2NeedsIt", 2, "FileTransform", false, {}},
    {"Version3CentresItOnMinusTheTranslation", 3, nullptr, true, Wm4::Vector3d(-1, -2, -3)},
    {"AMissingLocalFrameIsTheIdentity", 3, "LocalFrame", true, Wm4::Vector3d(-1, -2, -3)},
    {"AMissingFilenameFails", 3, "Filename", false, {}},
    {"AMissingBlockIDFails", 3, "MeshBlockID", false, {}},
    {"AMissingIDFails", 3, "SceneObjectID", false, {}},
};

INSTANTIATE_TEST_SUITE_P(Versions, MeshSORestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.pName; });

TEST(MeshSOStoreTest, TheBlockHoldsTheSurfaceAndTheRawFileTransformAndSurvivesAFile)
{
    const std::shared_ptr<MeshSO> pStored = MakeStoredObject();
    auto pArchive = std::make_shared<SceneArchive>();
    // The record belongs to the archive here, unlike in the restore test, because it has to be
    // written to the file along with the block.
    xgm::SerializerRecord& record = *pArchive->GetSerializer().AddRecord(pStored->GetTypeAndIDString(), "MeshSO");
    pStored->Store(pArchive, record);

    uint32_t nBlock = 0;
    ASSERT_TRUE(record.GetUInt("MeshBlockID", nBlock, 0));
    const std::vector<unsigned char>& bytes = pArchive->GetDataBlock(nBlock)->GetSerializer().GetBuffer();
    const std::vector<unsigned char> surface = surftest::StoredBytes(*pStored->GetSurface());
    // The block is the surface followed by 152 bytes: 18 doubles take 144 and 8 more bytes follow.
    // Changing this layout changes what earlier archives mean.
    ASSERT_EQ(surface.size() + 152, bytes.size());
    EXPECT_TRUE(std::equal(surface.begin(), surface.end(), bytes.begin()));
    double vRaw[18];
    // The order is centre (0 to 2), rotation (3 to 11), scale (12 to 14) and translation (15 to
    // 17). The bytes are copied out because the position in the buffer need not be aligned for a
    // double.
    std::memcpy(vRaw, bytes.data() + surface.size(), sizeof(vRaw));
    // The block holds the centre as it was set; the version-dependent centre comes about in
    // reading.
    EXPECT_EQ(9.0, vRaw[0]);   // centre
    EXPECT_EQ(1.0, vRaw[3]);   // rotation (0, 0)
    EXPECT_EQ(2.0, vRaw[12]);  // scale
    EXPECT_EQ(3.0, vRaw[17]);  // translation z
    EXPECT_EQ(0, bytes[surface.size() + 144]);

    std::stringstream file;
    ASSERT_TRUE(pArchive->WriteSingleFileStream(file));
    auto pRead = std::make_shared<SceneArchive>();
    // A wrong version is set beforehand to show that reading replaces it with the one in the file.
    pRead->SetVersion("fennic 1");
    ASSERT_TRUE(pRead->ReadSingleFileStream(file));
    EXPECT_EQ(3u, pRead->GetVersionNumber());
    const xgm::SerializerRecord* pRecord = pRead->GetSerializer().FindRecord(pStored->GetTypeAndIDString());
    ASSERT_NE(nullptr, pRecord);
    auto pRestored = std::make_shared<MeshSO>();
    ASSERT_TRUE(pRestored->Restore(pRead, *pRecord));
    EXPECT_EQ(surface, surftest::StoredBytes(*pRestored->GetSurface()));
}

// A mesh holding two triangles on the same three vertices would not read
// again: the archive holding it refuses to be written, so a save fails and
// the file on disk keeps the object as it was, rather than reopening
// without it.
TEST(MeshSOStoreTest, AMeshWithTwinTrianglesLeavesTheArchiveUnwritable)
{
    auto pObject = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    xgm::VFTriangleMesh& mesh = *pObject->GetSurface()->GetMesh();
    const unsigned* t = mesh.GetTriangle(*mesh.TrianglesBegin());
    // The corners are the same with the last two swapped, so the new triangle covers the first one
    // with the opposite winding. It goes through the call that admits twins.
    ASSERT_TRUE(mesh.InsertTriangleAllowingTwins(mesh.GetMaxTriangleID(), t[0], t[2], t[1]));
    auto pArchive = std::make_shared<SceneArchive>();
    xgm::SerializerRecord& record = *pArchive->GetSerializer().AddRecord(pObject->GetTypeAndIDString(), "MeshSO");
    {
        xgm::DebugOutputCapture quiet;
        pObject->Store(pArchive, record);
    }
    EXPECT_TRUE(pArchive->HasStoreFailure());
    // The failure text names the object, so a message about the failed save can say which one is
    // to blame.
    EXPECT_NE(pArchive->GetStoreFailure().find(pObject->GetTypeAndIDString()), std::string::npos);
    std::stringstream file;
    EXPECT_FALSE(pArchive->WriteSingleFileStream(file));
    // Not a single byte may be written before the failure is noticed; otherwise a target that was
    // already open would be left cut short.
    EXPECT_EQ(file.str().size(), 0u);
}

// A file transform as an archive gives it back (its centre minus its
// translation) stores again as the same text and the same raw bytes: a zero
// translation must not come back as a centre of -0.
TEST(MeshSOStoreTest, AReadFileTransformStoresAgainAsItWasRead)
{
    // The list mixes zero and non-zero components. The 1e-300 is representable in double but would
    // become zero in float, so it also shows that nothing on the way narrows the values.
    const Wm4::Vector3d translations[] = {{0, 0, 0}, {0, 5, 0}, {-2.5, 0, 1e-300}, {7, -3, 0.125}};
    for (const Wm4::Vector3d& vTranslation : translations) {
        SCOPED_TRACE(::testing::Message() << vTranslation[0] << " " << vTranslation[1] << " " << vTranslation[2]);
        xgm::XForm3d transform;
        transform.SetTranslation(vTranslation);
        // Subtracting from 0.0 is not the same as negating: 0.0 - 0.0 is +0, while -(0.0) is -0.
        // For a component of 5 both give -5.
        transform.SetCenter(Wm4::Vector3d(0.0 - vTranslation[0], 0.0 - vTranslation[1], 0.0 - vTranslation[2]));
        const std::shared_ptr<MeshSO> pStored = MakeStoredObject();
        pStored->SetFileTransform(transform, false);

        // The record's text of the transform and the block's raw bytes of it.
        auto store = [](MeshSO& object, const std::shared_ptr<SceneArchive>& pArchive, xgm::SerializerRecord& record,
                        std::string& sText, std::vector<unsigned char>& raw) {
            object.Store(pArchive, record);
            EXPECT_TRUE(record.GetString("FileTransform", sText));
            uint32_t nBlock = 0;
            EXPECT_TRUE(record.GetUInt("MeshBlockID", nBlock, 0));
            const std::vector<unsigned char>& bytes = pArchive->GetDataBlock(nBlock)->GetSerializer().GetBuffer();
            // The transform is the last 152 bytes of the block, behind the surface, so it is taken
            // from the end without the need to know the surface's size.
            raw.assign(bytes.end() - 152, bytes.end());
        };
        auto pArchive = std::make_shared<SceneArchive>();
        xgm::SerializerRecord record("MeshSO");
        std::string sText;
        std::vector<unsigned char> raw;
        store(*pStored, pArchive, record, sText, raw);
        auto pRestored = std::make_shared<MeshSO>();
        ASSERT_TRUE(pRestored->Restore(pArchive, record));
        for (int i = 0; i < 3; ++i) {
            // The signs are compared apart from the values because -0 == 0 holds, so an equality
            // check would let a centre of -0 pass.
            EXPECT_EQ(std::signbit(transform.GetCenter()[i]), std::signbit(pRestored->GetFileTransform().GetCenter()[i]));
        }
        auto pArchiveAgain = std::make_shared<SceneArchive>();
        xgm::SerializerRecord recordAgain("MeshSO");
        std::string sTextAgain;
        std::vector<unsigned char> rawAgain;
        // The restored object goes into a new archive, and both forms must match the first: the
        // text in the record and the raw bytes in the block. A value that drifted with each save
        // would show here.
        store(*pRestored, pArchiveAgain, recordAgain, sTextAgain, rawAgain);
        EXPECT_EQ(sText, sTextAgain);
        EXPECT_EQ(raw, rawAgain);
    }
}

TEST(MeshSOStoreTest, ADamagedBlockFailsAndLeavesTheSurface)
{
    const std::shared_ptr<MeshSO> pStored = MakeStoredObject();
    auto pArchive = std::make_shared<SceneArchive>();
    xgm::SerializerRecord record("MeshSO");
    pStored->Store(pArchive, record);
    uint32_t nBlock = 0;
    record.GetUInt("MeshBlockID", nBlock, 0);
    xgm::BinarySerializer& block = pArchive->GetDataBlock(nBlock)->GetSerializer();
    std::vector<unsigned char> bytes = block.GetBuffer();
    // Half of the block is cut off while the record stays complete, so the failure can come only
    // from reading the block.
    bytes.resize(bytes.size() / 2);
    block.SetBuffer(bytes);

    auto pObject = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    EXPECT_FALSE(pObject->Restore(pArchive, record));
    // The object had a surface before the restore and must keep the same one. Restore may install
    // the new surface only once the block has been read.
    EXPECT_EQ(pSurface, pObject->GetSurface());
}

// ---- seeds of the fuzz target ---------------------------------------------------------------

// One-file scene archives holding mesh-object records: each seed by file name.
std::map<std::string, std::string> MeshSOSeeds()
{
    std::map<std::string, std::string> seeds;
    auto Archive = [](const std::vector<std::shared_ptr<MeshSO>>& vObjects, const char* pVersion,
                      const char* pDropKey) {
        auto pArchive = std::make_shared<SceneArchive>();
        for (const auto& pObject : vObjects) {
            // The object stores into a temporary record first, because the key has to be dropped
            // before the rest is copied into the archive's own record. The mesh block goes into
            // the archive directly.
            xgm::SerializerRecord record("MeshSO");
            pObject->Store(pArchive, record);
            const std::unique_ptr<xgm::SerializerRecord> pKept = Without(record, pDropKey);
            xgm::SerializerRecord* pAdded =
                pArchive->GetSerializer().AddRecord(pObject->GetTypeAndIDString(), "MeshSO");
            std::vector<std::string> vKeys;
            pKept->GetKeys(vKeys);
            for (const std::string& k : vKeys) {
                std::string sValue;
                pKept->GetString(k, sValue);
                pAdded->SetString(k, sValue);
            }
        }
        // Sets the version text to be written; the records and blocks above were stored before it,
        // so only the label and the dropped key differ between versions.
        pArchive->SetVersion(pVersion);
        std::ostringstream out;
        pArchive->WriteSingleFileStream(out);
        return out.str();
    };
    const auto pBox = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 2, 3));
    seeds["box_v3"] = Archive({pBox}, "fennic 3", "");
    // Version 1 restores without a file transform, so dropping that key gives a seed that still
    // reads. The version 2 seed below drops the frame, which is optional.
    seeds["box_v1"] = Archive({pBox}, "fennic 1", "FileTransform");
    seeds["no_frame_v2"] = Archive({pBox}, "fennic 2", "LocalFrame");
    seeds["sample_and_box_v3"] = Archive({MakeStoredObject(), pBox}, "fennic 3", "");
    return seeds;
}

// With FENNIC_WRITE_MESHSO_CORPUS=1 the seeds are (re)written into the fuzz
// target's corpus folder; the seeds there must read and restore.
TEST(MeshSOCorpusTest, SeedArchivesRestore)
{
#ifdef MESHSO_CORPUS_DIR
    const std::string dir = MESHSO_CORPUS_DIR;
#else
    const std::string dir;
#endif
    if (dir.empty()) {
        GTEST_SKIP() << "no corpus folder configured";
    }
    const char* pWrite = std::getenv("FENNIC_WRITE_MESHSO_CORPUS");
    for (const auto& seed : MeshSOSeeds()) {
        const std::string path = dir + "/" + seed.first;
        // Writing comes before reading, so a run that renews the seeds also checks the new ones.
        // Any value other than "1" leaves the folder untouched.
        if (pWrite != nullptr && std::string(pWrite) == "1") {
            // The temporary stream is closed at the end of this statement, so the data is in the
            // file before it is opened for reading. Binary mode keeps line ends from being
            // translated on Windows.
            std::ofstream(path, std::ios::binary) << seed.second;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path << " is missing; run with FENNIC_WRITE_MESHSO_CORPUS=1";
        auto pArchive = std::make_shared<SceneArchive>();
        ASSERT_TRUE(pArchive->ReadSingleFileStream(in)) << seed.first;
        const xgm::Serializer& records = pArchive->GetSerializer();
        for (size_t i = 0; i < records.GetRecordCount(); ++i) {
            // Records of other types are passed over; those of this type must all restore.
            if (records.GetRecordAt(i)->GetType() == "MeshSO") {
                EXPECT_TRUE(std::make_shared<MeshSO>()->Restore(pArchive, *records.GetRecordAt(i))) << seed.first;
            }
        }
    }
}

TEST(SceneArchiveTest, VersionTextsGiveTheirNumber)
{
    // Blanks before the word and a tab before the number are accepted, and text after the number
    // is ignored: "  fennic\t12 more" gives 12. The value 99999999999 does not fit into 32 bits,
    // whose largest is 4294967295, so it is refused instead of wrapping round.
    struct
    {
        const char* pText;
        bool bParsed;
        uint32_t nVersion;
    } cases[] = {
        {"fennic 3", true, 3}, {"  fennic\t12 more", true, 12}, {"fennic", false, 0}, {"", false, 0},
        {"fennic x3", false, 0}, {"fennic 99999999999", false, 0}, {"DefaultVersion", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t nVersion = 0;
        EXPECT_EQ(c.bParsed, SceneArchive::ParseVersion(c.pText, nVersion)) << c.pText;
        EXPECT_EQ(c.nVersion, nVersion) << c.pText;
    }
    SceneArchive archive;
    EXPECT_EQ("fennic 3", archive.GetVersion());
    EXPECT_EQ(3u, archive.GetVersionNumber());
    archive.SetVersion("DefaultVersion");
    // A text that cannot be parsed leaves the archive at number 3.
    EXPECT_EQ(3u, archive.GetVersionNumber());
    EXPECT_FALSE(archive.GetSharedResource());
}

// ---- patch topology upkeep ---------------------------------------------------------------

TEST(MeshSOPatchTopologyTest, KeptUpToDateWhileSwitchedOn)
{
    MeshRig rig;
    xgm::VFTriangleMesh& mesh = rig.Mesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // The twelve triangles are split by ID into two groups, 0 to 5 and 6 upwards, so the
        // topology should have two faces.
        mesh.SetTriangleGroup(*it, *it < 6 ? 1u : 2u);
    }
    int nSignals = 0;
    xgm::ScopedSignalConnection connection(
        rig.pObject->GetPatchTopologyChangedSignal().Connect([&nSignals](std::shared_ptr<MeshSO>) { ++nSignals; }));
    // Fetched once and used to the end: the topology is updated in place, so this pointer keeps
    // showing the current state.
    auto pTopology = rig.Surface().GetPatchTopology();
    EXPECT_TRUE(pTopology->IsEmpty());

    // Switching it on builds the topology at once and announces it; until then it is empty even
    // though the mesh has groups.
    rig.pObject->SetMaintainPatchTopology(true);
    EXPECT_EQ(nSignals, 1);
    EXPECT_EQ(pTopology->GetFaceCount(), 2u);
    rig.pObject->SetMaintainPatchTopology(true);  // no change, no signal
    EXPECT_EQ(nSignals, 1);

    // A mesh change: the moved box's triangles are all in one group.
    rig.pObject->ApplyMeshChange(MoveChangeFor(rig.Surface()));
    EXPECT_EQ(nSignals, 2);
    std::set<unsigned> groups;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        groups.insert(mesh.GetTriangleGroup(*it));
    }
    // The face count is checked against the groups actually found in the mesh, so the test does
    // not rely on the group number the new triangles received.
    EXPECT_EQ(pTopology->GetFaceCount(), groups.size());
    EXPECT_TRUE(pTopology->FindFaceForGroup(*groups.begin()));

    // Vertex changes leave the graph alone.
    rig.pObject->ApplyVertexChange(MoveVertices(mesh));
    EXPECT_EQ(nSignals, 2);

    // A direct edit: rebuilt.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        mesh.SetTriangleGroup(*it, 7u);
    }
    // Setting groups directly on the mesh tells nobody, so the object has to be notified before
    // the topology follows.
    rig.pObject->NotifyMeshChanged(false);
    EXPECT_EQ(nSignals, 3);
    EXPECT_EQ(pTopology->GetFaceCount(), 1u);
    EXPECT_TRUE(pTopology->FindFaceForGroup(7u));

    // Switching it off empties the topology and counts as a change, so that nobody goes on working
    // with faces that are no longer kept up to date.
    rig.pObject->SetMaintainPatchTopology(false);
    EXPECT_EQ(nSignals, 4);
    EXPECT_TRUE(pTopology->IsEmpty());
}


}  // namespace
}  // namespace test
}  // namespace fc
