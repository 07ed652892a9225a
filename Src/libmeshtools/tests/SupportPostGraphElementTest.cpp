// The support graph scene element: its stored form, damaged blobs, the
// database's prototype, following its object's transforms, and a scene saved
// to a one-file archive and read again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/SupportPostGraphElement.h"
#include "CorpusCheck.h"
#include "FakeSceneObject.h"
#include "ScratchFolder.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SemanticDB.h"
#include "SceneTestUtil.h"
#include "SupportGraphTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/MeshTransform.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {
namespace {

// Checks that a support graph element survives being stored and read back, refuses damaged bytes,
// and keeps its graph moving with the mesh object it is bound to. The helpers make the sample
// graph and turn elements into bytes and back, so a test can compare whole blobs instead of single
// fields. The unqualified StoredBytes writes an element, a presence byte and then the graph, while
// supporttest::StoredBytes writes the bare graph record. The scene test runs the same path through
// an archive file, and the last part builds named byte blobs and compares them with the corpus
// folder.
const char* const kGraphKey = "SUPPORT_GRAPH_SEMANTICDB_TAG";

std::shared_ptr<xgm::SupportPostGraph> SampleGraph()
{
    auto pGraph = std::make_shared<xgm::SupportPostGraph>();
    supporttest::BuildSampleGraph(*pGraph);
    return pGraph;
}

std::vector<unsigned char> StoredBytes(const IStorableElement& element)
{
    xgm::BinarySerializer serializer;
    element.Store(serializer);
    return serializer.GetBuffer();
}

// Returns only what Restore reports. Bytes left over after the element go unnoticed here, so a
// test that cares about them has to look at the cursor itself.
bool RestoreBytes(IStorableElement& element, const std::vector<unsigned char>& vBytes)
{
    xgm::BinarySerializer serializer;
    serializer.SetBuffer(vBytes);
    return element.Restore(serializer);
}

std::shared_ptr<xgm::MeshTransform> Shift(const Wm4::Vector3d& vShift)
{
    xgm::XForm3d xform;
    xform.SetTranslation(vShift);
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Set(xform);
    return pTransform;
}

// Restores the break mode a test changes.
class BreakModeScope
{
public:
    // The old mode is read in the initialiser list, before the body sets the new one. Swapped, the
    // scope would save its own mode and restore nothing.
    explicit BreakModeScope(int nMode) : m_nOld(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    ~BreakModeScope() { lgSetBreakMode(m_nOld); }

private:
    int m_nOld;
};

TEST(SupportPostGraphElementTest, AnElementWithoutAGraphIsTheSingleByteZero)
{
    SupportPostGraphElement element;
    EXPECT_EQ("SupportPostGraphElement", element.TypeName());
    EXPECT_TRUE(element.IsStorable());
    EXPECT_EQ(std::vector<unsigned char>{0}, StoredBytes(element));

    // The element starts with a graph, so the null graph checked at the end shows that reading a
    // zero byte clears what was there before.
    SupportPostGraphElement read(SampleGraph());
    xgm::BinarySerializer serializer;
    // The 7 is not part of the element. A cursor of 1 after the read shows that Restore takes the
    // presence byte and leaves what follows to the next reader.
    serializer.SetBuffer(std::vector<unsigned char>{0, 7});
    EXPECT_TRUE(read.Restore(serializer));
    EXPECT_EQ(1u, serializer.GetCursor());
    EXPECT_FALSE(read.GetGraph());
}

TEST(SupportPostGraphElementTest, AGraphFollowsItsPresenceByteInItsOwnFormat)
{
    const auto pGraph = SampleGraph();
    const SupportPostGraphElement element(pGraph);
    // The expected blob is put together by hand, a 1 followed by the graph's own record, so a
    // change to either part of the layout fails here.
    std::vector<unsigned char> vExpected{1};
    const std::vector<unsigned char> vRecord = supporttest::StoredBytes(*pGraph);
    vExpected.insert(vExpected.end(), vRecord.begin(), vRecord.end());
    EXPECT_EQ(vExpected, StoredBytes(element));

    SupportPostGraphElement read;
    ASSERT_TRUE(RestoreBytes(read, vExpected));
    ASSERT_TRUE(read.GetGraph());
    // Different pointers prove that reading made a new graph; the byte comparison then shows that
    // its stored content is the same.
    EXPECT_NE(pGraph, read.GetGraph());
    EXPECT_EQ(vRecord, supporttest::StoredBytes(*read.GetGraph()));
}

TEST(SupportPostGraphElementTest, CloneSharesTheGraphButNotTheTarget)
{
    const auto pObject = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    SupportPostGraphElement element(SampleGraph());
    element.SetTargetObject(pObject);
    const std::unique_ptr<IStorableElement> pClone = element.Clone();
    const auto& clone = dynamic_cast<const SupportPostGraphElement&>(*pClone);
    // Both elements hold the same graph pointer, so a change made to the graph through one is seen
    // through the other.
    EXPECT_EQ(element.GetGraph(), clone.GetGraph());
    EXPECT_FALSE(clone.GetTargetObject());
    EXPECT_EQ(pObject, element.GetTargetObject());
}

TEST(SupportPostGraphElementTest, EveryDatabaseMakesSupportGraphElementsWithoutAGraph)
{
    SemanticDB db(nullptr);
    const std::unique_ptr<IStorableElement> pMade = db.FindTypeFactory("SupportPostGraphElement");
    ASSERT_TRUE(pMade);
    const auto* pElement = dynamic_cast<const SupportPostGraphElement*>(pMade.get());
    ASSERT_NE(nullptr, pElement);
    EXPECT_FALSE(pElement->GetGraph());
    // The registration adds no type name.
    bool bExisted = true;
    // The first name asked for gets id 1 and is reported as new. The flag starts out true, so the
    // false must come from the call.
    EXPECT_EQ(1, db.GetTypeID("SUPPORT_GEOMETRY", &bExisted));
    EXPECT_FALSE(bExisted);
}

TEST(SupportPostGraphElementTest, OnlyAMeshObjectCanBeTheTarget)
{
    SupportPostGraphElement element(SampleGraph());
    for (const std::shared_ptr<SceneObject>& pObject :
         {std::shared_ptr<SceneObject>(), std::shared_ptr<SceneObject>(std::make_shared<FakeSceneObject>())}) {
        // A new capture for each candidate, the null pointer and the object that is no mesh, so
        // the message of the first cannot satisfy the check for the second.
        xgm::DebugOutputCapture capture;
        element.SetTargetObject(pObject);
        EXPECT_NE(std::string::npos, capture.Text().find("] - m_pTargetObject\n"));
        EXPECT_FALSE(element.GetTargetObject());
    }
}

TEST(SupportPostGraphElementTest, MovingTheTargetMovesTheGraphBothWays)
{
    const auto pObject = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    const auto pGraph = SampleGraph();
    // Copied by value before anything moves, since the transforms change the graph's nodes in
    // place.
    const Wm4::Vector3f vTip = pGraph->Nodes.front().vPosition;
    const float fY = pGraph->Nodes.front().fY;
    auto pElement = std::make_shared<SupportPostGraphElement>(pGraph);
    pElement->SetTargetObject(pObject);

    const auto pShift = Shift(Wm4::Vector3d(3, -2, 1));
    pObject->ApplyTransform(pShift);
    EXPECT_EQ(vTip + Wm4::Vector3f(3, -2, 1), pGraph->Nodes.front().vPosition);
    // The sample's base frame starts at (0.5, -1, 0.25); adding the shift (3, -2, 1) gives this
    // origin. The node's fY stays as it was, although the shift has a y part.
    EXPECT_EQ(Wm4::Vector3f(3.5f, -3.0f, 1.25f), pGraph->BaseFrame.GetOrigin());
    EXPECT_EQ(fY, pGraph->Nodes.front().fY);

    // Undo applies the transform backward.
    pObject->ApplyTransformDirect(pShift, false);
    EXPECT_EQ(vTip, pGraph->Nodes.front().vPosition);

    // A second binding replaces the first; a released element follows nothing.
    const auto pOther = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1));
    pElement->SetTargetObject(pOther);
    pObject->ApplyTransform(pShift);
    // Were the first binding still alive, the node would now be at the tip plus (3, -2, 1).
    EXPECT_EQ(vTip, pGraph->Nodes.front().vPosition);
    // Drops the test's only pointer to the element. The graph is still held by pGraph, so its node
    // can be read after the second object moves.
    pElement.reset();
    pOther->ApplyTransform(pShift);
    EXPECT_EQ(vTip, pGraph->Nodes.front().vPosition);
}

class SupportPostGraphElementDamageTest : public ::testing::TestWithParam<int>
{
};

TEST_P(SupportPostGraphElementDamageTest, ABlobCutAtAnyByteIsRefused)
{
    BreakModeScope mode(GetParam());
    const std::vector<unsigned char> vBytes = StoredBytes(SupportPostGraphElement(SampleGraph()));
    // Lengths run from 0, the empty blob, to one byte short of the full size; the full blob is
    // valid and is left out. Each cut is read into a new element, so no state carries over.
    for (size_t nLength = 0; nLength < vBytes.size(); ++nLength) {
        SupportPostGraphElement element;
        EXPECT_FALSE(RestoreBytes(element, std::vector<unsigned char>(vBytes.begin(), vBytes.begin() + nLength)))
            << nLength;
    }
    // A node count far beyond the bytes behind it.
    std::vector<unsigned char> vOversized = vBytes;
    const uint32_t nCount = 0x7FFFFFFFu;
    // The count lies 126 bytes into the graph record, and the 1 skips the presence byte. A change
    // to the record's layout ahead of the node count has to be followed here and in the seed
    // below.
    std::memcpy(&vOversized[1 + 126], &nCount, 4);
    SupportPostGraphElement element;
    EXPECT_FALSE(RestoreBytes(element, vOversized));
}

// Runs the damage test once under break mode 0 and once under 1, since the refusal must not depend
// on the mode.
INSTANTIATE_TEST_SUITE_P(BreakModes, SupportPostGraphElementDamageTest, ::testing::Values(0, 1));

TEST(SupportPostGraphElementSceneTest, AStoredGraphComesBackThroughASceneFileAndFollowsItsObject)
{
    testsupport::ScratchFolder folder("fc_support_graph_element");
    const std::string sPath = folder.File("supports.fnx");
    const auto pGraph = SampleGraph();
    const std::vector<unsigned char> vRecord = supporttest::StoredBytes(*pGraph);
    {
        SceneRig source;
        const auto pObject = MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(4, 4, 4));
        source.pScene->AddSceneObject(pObject, false);
        auto pElement = std::make_shared<SupportPostGraphElement>(pGraph);
        pElement->SetTargetObject(pObject);
        // The key given here is the one used to find the element again after reading.
        ASSERT_TRUE(source.pScene->GetSemanticDB()->AddElement(pObject, pElement, kGraphKey));
        auto pStore = std::make_shared<SceneArchive>();
        source.pScene->Store(pStore);
        ASSERT_TRUE(pStore->WriteSingleFile(sPath));
    }
    // The source scene and its objects are gone by now, so whatever is found below came from the
    // file.
    auto pRead = std::make_shared<SceneArchive>();
    ASSERT_TRUE(pRead->ReadSingleFile(sPath));
    SceneRig target;
    ASSERT_TRUE(target.pScene->Restore(pRead));
    ASSERT_EQ(1u, target.pScene->GetObjects().size());
    const auto pObject = std::dynamic_pointer_cast<MeshSO>(target.pScene->GetObjects().front());
    const auto pElement =
        std::dynamic_pointer_cast<SupportPostGraphElement>(target.pScene->GetSemanticDB()->FindElement(pObject, kGraphKey));
    ASSERT_TRUE(pElement);
    ASSERT_TRUE(pElement->GetGraph());
    EXPECT_EQ(vRecord, supporttest::StoredBytes(*pElement->GetGraph()));
    // The test never binds the element it read; reading the scene has to do that, and to the new
    // object rather than the old one.
    EXPECT_EQ(pObject, pElement->GetTargetObject());

    pObject->ApplyTransform(Shift(Wm4::Vector3d(0, 5, 0)));
    // The graph in pGraph was never moved, so it still gives the stored position to which the
    // shift is added.
    EXPECT_EQ(pGraph->Nodes.front().vPosition + Wm4::Vector3f(0, 5, 0),
              pElement->GetGraph()->Nodes.front().vPosition);
}

// ---- seeds of the fuzz target over the graph record and the element blob -----------------------

std::map<std::string, std::vector<unsigned char>> SupportGraphSeeds()
{
    std::map<std::string, std::vector<unsigned char>> seeds;
    seeds["element_without_graph"] = StoredBytes(SupportPostGraphElement());
    seeds["element_sample"] = StoredBytes(SupportPostGraphElement(SampleGraph()));
    seeds["record_sample"] = supporttest::StoredBytes(*SampleGraph());
    seeds["record_version_1_0"] = supporttest::RecordBytes(supporttest::ChainRecord("SupportPostGraph 1.0", false));
    supporttest::HandRecord unknown = supporttest::ChainRecord("SupportPostGraph 1.1", true);
    unknown.vNodes[0].nNext = 99;
    // Three origins, two targets and one tag, so the arrays disagree in length as well as naming
    // the id 99.
    unknown.vOrigins = {7, 99, 8};
    unknown.vTargets = {8, 8};
    unknown.vTags = {5};
    seeds["record_unknown_ids_short_arrays"] = supporttest::RecordBytes(unknown);
    // A copy, so the overwritten count does not spoil the sample seed stored above.
    std::vector<unsigned char> vOversized = seeds["element_sample"];
    const uint32_t nCount = 0x7FFFFFFFu;
    std::memcpy(&vOversized[1 + 126], &nCount, 4);
    seeds["element_oversized_node_count"] = vOversized;
    return seeds;
}

// With FENNIC_WRITE_SUPPORT_GRAPH_CORPUS=1 the seeds are (re)written into the
// fuzz target's corpus folder.
TEST(SupportGraphCorpusTest, TheSeedsAreCheckedIn)
{
#ifdef SUPPORT_GRAPH_CORPUS_DIR
    const std::string dir = SUPPORT_GRAPH_CORPUS_DIR;
#else
    // Without the macro the folder name is empty, and the test is skipped rather than failed.
    const std::string dir;
#endif
    if (dir.empty()) {
        GTEST_SKIP() << "no corpus folder configured";
    }
    for (const auto& seed : SupportGraphSeeds()) {
        SCOPED_TRACE(seed.first);
        EXPECT_TRUE(testsupport::SeedFileMatches(dir, "FENNIC_WRITE_SUPPORT_GRAPH_CORPUS", seed));
    }
}

}  // namespace
}  // namespace test
}  // namespace fc
