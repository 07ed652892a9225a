// The print tool's supports over the fake flat API: tagged support groups
// taken out of the objects and written back as one undo step, supports from
// the back end stopping at the first object it fails on, and supports
// forgotten when the printer prints another way.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PrintToolScene.h"
#include "SceneGraph/SemanticDB.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/IDMap.h"
#include "AnalysisTools/OverhangTool.h"
#include "libgui/toolui/analysis/OverhangToolUI.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "prx/model/OverhangErrorHandler.h"
#include "sys/ModalBoxes.h"

namespace prx {
namespace {

using PRXToolSupportsTest = test::PrintToolScene;
using test::Box;

// Keeps every text it is given.
class TextMonitor : public xgm::ProgressMonitor
{
public:
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override
    {
        // A text repeated in direct succession is kept once, while one that comes back after
        // another is kept again. The list expected for two objects below relies on both.
        if (vTexts.empty() || vTexts.back() != sText) {
            vTexts.push_back(sText);
        }
    }
    std::vector<std::string> vTexts;
};

// The ID is looked up by name in the given scene's own database, so a tag has to be made with the
// scene that holds the object.
uint32_t SupportTag(fc::Scene& scene) { return uint32_t(scene.GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY")); }

// A coarse support box in a new face group of the object, tagged as supports.
void AddTaggedBox(fc::Scene& scene, fc::MeshSO& object, const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    // A copy, because its groups are rewritten below and the box it comes from is a temporary that
    // is gone after this statement.
    xgm::VFTriangleMesh part(*Box(vMin, vMax)->GetSurface()->GetMesh());
    xgm::VFTriangleMesh& mesh = *object.GetSurface()->GetMesh();
    // Allocated in the target mesh, not in the part, so the number cannot clash with a group the
    // object already has.
    const unsigned g = mesh.AllocateGroupID();
    FaceGroupUtils::SetAllTrianglesGroup(part, g);
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    xgm::IDMap groupMap(xgm::IDMap::Shift);
    // A shift of 0 keeps the part's group number through the insertion, so the tag added at the
    // end names the group that the new triangles carry.
    groupMap.SetShift(0);
    mesh.InsertMeshAtIDs(part, vertexMap, nullptr, nullptr, &groupMap, nullptr, false);
    object.GetSurface()->GetTagMap().AddTag(SupportTag(scene), g);
}

TEST_F(PRXToolSupportsTest, TwoTaggedGroupsComeOutAsOneSupportSurfaceAndMergeBackAsOneStep)
{
    // The object starts at height 2 and the two support boxes fill the space from 0 to 2 below it,
    // so the whole already stands on the floor.
    const auto pA = Add(Wm4::Vector3f(0, 2, 0), Wm4::Vector3f(10, 12, 10));
    AddTaggedBox(Scene(), *pA, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 2, 1));
    AddTaggedBox(Scene(), *pA, Wm4::Vector3f(8, 0, 8), Wm4::Vector3f(9, 2, 9));
    // Three coarse boxes of 12 triangles each: 12 for the object and 24 for its supports.
    ASSERT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 36u);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    const uint32_t nTag = SupportTag(Scene());

    // Activation took them out: the object is its box alone and has no tag.
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_TRUE(pA->GetSurface()->GetTagMap().GetIndices(nTag).empty());
    std::shared_ptr<xgm::GSurface> pSupports;
    // Both groups end up in one surface, yet stay two tagged groups: 24 triangles, two indices.
    ASSERT_TRUE(pTool->GetSupportSurface(pA, pSupports));
    EXPECT_EQ(pSupports->GetMesh()->GetTriangleCount(), 24u);
    EXPECT_EQ(pSupports->GetTagMap().GetIndices(nTag).size(), 2u);
    EXPECT_TRUE(pTool->SelectionHasSupports());
    EXPECT_EQ(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 24u);

    // Merged: two new tagged groups, and the graph entry kept with the scene.
    pTool->MergeSupportsIntoObjects();
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 36u);
    EXPECT_EQ(pA->GetSurface()->GetTagMap().GetIndices(nTag).size(), 2u);
    EXPECT_TRUE(pTool->HasSupports(pA)) << "the tool keeps its copy";
    // The undo takes the supports out of the mesh again, 36 back to 12. The merge that follows
    // works from the copy the tool still holds.
    History()->Undo(true);
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u) << "one undo step";

    // Taken out again after a new merge: as before.
    pTool->MergeSupportsIntoObjects();
    EXPECT_TRUE(pTool->ExtractSupportsFromPrintObjects());
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_TRUE(pTool->HasSupports(pA));
    // The graph entry has to leave the database together with the merged triangles, or the scene
    // would describe supports that its mesh no longer has.
    EXPECT_EQ(Scene().GetSemanticDB()->FindElement(pA, "SUPPORT_GRAPH_SEMANTICDB_TAG"), nullptr);
}

TEST_F(PRXToolSupportsTest, TheBackEndFailingAtTheSecondOfThreeObjectsLeavesSupportsOnTheFirstOnly)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const auto pB = Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    const auto pC = Add(Wm4::Vector3f(40, 0, 0), Wm4::Vector3f(50, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    pTool->SetSelectionFromScene({pA, pB, pC});
    // The number of objects the fake back end serves before it fails: 1 lets the first through and
    // stops at the second. The -1 set further down turns the failure off.
    Fake().nSupportsBeforeFailure = 1;
    TextMonitor monitor;
    EXPECT_FALSE(pTool->GenerateSupportsWithBackEnd(&monitor));
    EXPECT_TRUE(pTool->HasSupports(pA));
    EXPECT_FALSE(pTool->HasSupports(pB));
    EXPECT_FALSE(pTool->HasSupports(pC));
    // Four texts for the first object and three for the second, which fails while generating and
    // so never gets to the rendering update. None follow for the third, since the run ends at the
    // failure.
    EXPECT_EQ(monitor.vTexts, (std::vector<std::string>{"Translate geometry", "Repair geometry..", "Generate supports",
                                                        "Update rendering", "Translate geometry", "Repair geometry..",
                                                        "Generate supports"}));
    // Made again without a failure: every object, the preview with them.
    Fake().nSupportsBeforeFailure = -1;
    // The first object still has its supports from the failed run. The preview of 36 triangles, 12
    // for each of three objects, shows that they are replaced; added on top, they would make 48.
    EXPECT_TRUE(pTool->GenerateSupportsWithBackEnd(nullptr));
    EXPECT_TRUE(pTool->HasSupports(pB) && pTool->HasSupports(pC));
    EXPECT_EQ(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 36u);
}

TEST_F(PRXToolSupportsTest, APrinterThatPrintsAnotherWayClearsTheSupports)
{
    // One printer differs in technology, the other only in its name and size, so the test shows
    // that the technology clears the supports and not the change of printer as such.
    Fake().AddPrinter("Resin Box", 120, 70, 150).params.technology = "stereolithography";
    Fake().AddPrinter("Other Extruder", 200, 150, 100);
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->GenerateSupportsWithBackEnd(nullptr));
    pTool->SelectPrinter("Other Extruder", false);
    EXPECT_TRUE(pTool->HasSupports(pA)) << "the same way of printing";
    pTool->SelectPrinter("Resin Box", false);
    EXPECT_FALSE(pTool->HasSupports(pA));
    EXPECT_EQ(pTool->GetSupportPreviewSurface()->GetMesh()->GetTriangleCount(), 0u);
}

// A column under a wider slab, as one object of two overlapping boxes: the
// slab's underside overhangs.
std::shared_ptr<fc::MeshSO> TableTop()
{
    // The column is 4 wide and ends at height 10, inside the slab that spans 9 to 11. The slab
    // runs from -4 to 8, so it juts out by 4 on every side, with its underside at height 9. The
    // boxes are only put into one mesh, not joined into one solid.
    const auto pObject = Box(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(4, 10, 4));
    const auto pSlab = Box(Wm4::Vector3f(-4, 9, -4), Wm4::Vector3f(8, 11, 8));
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    pObject->GetSurface()->GetMesh()->InsertMeshAtIDs(*pSlab->GetSurface()->GetMesh(), vertexMap, nullptr, nullptr,
                                                      nullptr, nullptr, true);
    return pObject;
}

TEST_F(PRXToolSupportsTest, TheOverhangToolsSupportsComeAsOneUndoStepPerObjectAndLeaveTheObjectAsItWas)
{
    const auto pA = TableTop();
    Scene().AddSceneObject(pA, false);
    const auto pB = TableTop();
    Scene().AddSceneObject(pB, false);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // Counted after activation, so that a change made on entering print preparation is not
    // mistaken for one made by the support generation.
    const unsigned nTriangles = pA->GetSurface()->GetMesh()->GetTriangleCount();
    // The supports are made for the selection. Selecting one object at a time gives two runs and
    // so two undo steps, which the history checks below take apart.
    pTool->SetSelectionFromScene({pA});
    ASSERT_TRUE(pTool->GenerateSupportsWithOverhangTool(nullptr));
    pTool->SetSelectionFromScene({pB});
    ASSERT_TRUE(pTool->GenerateSupportsWithOverhangTool(nullptr));
    EXPECT_TRUE(pTool->HasSupports(pA) && pTool->HasSupports(pB));
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles) << "made on a copy";
    std::shared_ptr<xgm::GSurface> pSupports;
    ASSERT_TRUE(pTool->GetSupportSurface(pA, pSupports));
    EXPECT_FALSE(pSupports->GetTagMap().GetIndices(SupportTag(Scene())).empty()) << "tagged for this scene";

    // As Ctrl+Z and Ctrl+Y step.
    History()->Undo(false);
    // The steps come off in reverse order: the second object loses its supports first and the
    // first one keeps them until the next undo.
    EXPECT_TRUE(pTool->HasSupports(pA));
    EXPECT_FALSE(pTool->HasSupports(pB));
    History()->Redo(false);
    EXPECT_TRUE(pTool->HasSupports(pB));
    History()->Undo(false);
    History()->Undo(false);
    EXPECT_FALSE(pTool->HasSupports(pA));
    History()->Redo(false);
    EXPECT_TRUE(pTool->HasSupports(pA));

    // Merged for saving: the supports go into the object.
    pTool->MergeSupportsIntoObjects();
    // Only an increase is checked, as the number of support triangles is up to the overhang tool.
    // The last redo matters here: it gave the object back the supports that are merged.
    EXPECT_GT(pA->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles);
}

TEST_F(PRXToolSupportsTest, ABoxOnTheFloorNeedsNoSupportsAndTheOverhangToolSaysSo)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    struct Boxes : fc::IModalBoxPresenter
    {
        int Run(const fc::ModalBoxRequest& r) override
        {
            vShown.push_back((r.sHeading + " / " + r.sText).toStdString());
            // Answers as if no button had been chosen; the test only needs the text of the box.
            return -1;
        }
        std::vector<std::string> vShown;
    } boxes;
    fc::IModalBoxPresenter* pPrevious = fc::SetModalBoxPresenter(&boxes);
    EXPECT_FALSE(pTool->GenerateSupportsWithOverhangTool(nullptr));
    // Put back before the checks, because the presenter is a local object and the pointer to it
    // must not outlive this test.
    fc::SetModalBoxPresenter(pPrevious);
    EXPECT_EQ(boxes.vShown,
              std::vector<std::string>{"No Overhangs! / This mesh has no overhangs that need to be supported"});
    EXPECT_FALSE(pTool->SelectionHasSupports());
    pTool->SetSelectionFromScene({});
    // Checked by the result alone: the recording presenter is already gone, so a box shown here
    // would not be noticed.
    EXPECT_FALSE(pTool->GenerateSupportsWithOverhangTool(nullptr)) << "nothing selected";
    EXPECT_FALSE(pTool->SelectionHasSupports());
}

TEST(PRXToolSupportPresets, ThePrintersBrandChoosesThePresetWithItsLetterCase)
{
    // The brand is looked for inside the name and its letter case counts: the all lower-case name
    // gets -1, meaning no preset. A name with two brands gets 1 rather than 6, although the brand
    // for 6 comes first in it, so the order of the checks decides and not the place in the name.
    const std::pair<const char*, int> cases[] = {{"MakerBot Replicator 2", 1}, {"makerbot replicator", -1},
                                                 {"Dremel 3D45", 6},           {"Halvard Lanthorn", 8},
                                                 {"Dremel MakerBot", 1},       {"Generic", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PRXTool::SupportPresetForPrinter(c.first), c.second) << c.first;
    }
}

// Answers every box with the given button index and keeps what it showed.
struct AnsweringBoxes : fc::IModalBoxPresenter
{
    // Installs itself and keeps the presenter it replaced, which the destructor puts back. Two of
    // these in nested scopes therefore have to end in reverse order.
    explicit AnsweringBoxes(int n) : nAnswer(n), pPrevious(fc::SetModalBoxPresenter(this)) {}
    ~AnsweringBoxes() override { fc::SetModalBoxPresenter(pPrevious); }
    int Run(const fc::ModalBoxRequest& r) override
    {
        // Heading, text and button captions are joined into one string, so a single comparison
        // also covers which buttons were offered.
        vShown.push_back((r.sHeading + " / " + r.sText + " / " + r.vCaptions.join(",")).toStdString());
        return nAnswer;
    }
    int nAnswer;
    fc::IModalBoxPresenter* pPrevious;
    std::vector<std::string> vShown;
};

TEST(OverhangErrorHandler, ReportsTakeTheOverhangToolUIsTextsAndOnlyYesAgrees)
{
    // This test has no fixture, so it sets up the application itself before it creates the tool's
    // user interface.
    fc::test::LazyTestApplication("fennic_prx_tests");
    OverhangErrorHandler handler(std::make_shared<fc::OverhangToolUI>());
    {
        // Index 0 is the first caption: "Yes" in the questions, "Ok" in the reports.
        AnsweringBoxes boxes(0);
        handler.ReportWarning(nullptr, fc::OverhangTool::WarningNoOverhangs);
        // An unknown code still shows a box, with an empty heading and text, so only the
        // separators and the button remain in the string.
        handler.ReportWarning(nullptr, 999);
        EXPECT_TRUE(handler.AskYesNo("Go on?"));
        EXPECT_TRUE(handler.AskAbortOrContinue(nullptr, 7));
        ASSERT_EQ(boxes.vShown.size(), 4u);
        EXPECT_EQ(boxes.vShown[0], "No Overhangs! / This mesh has no overhangs that need to be supported / Ok");
        EXPECT_EQ(boxes.vShown[1], " /  / Ok") << "a warning it does not know";
        EXPECT_EQ(boxes.vShown[2], "Warning! / Go on? / Yes,No");
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix. The text between the prefix and the buttons is left open.
        EXPECT_EQ(boxes.vShown[3].rfind("Continue? / ", 0), 0u) << boxes.vShown[3];
        // The last 9 characters: 3 for the separator and 6 for "Yes,No". Likewise the 8 below
        // covers "Error" and its separator.
        EXPECT_EQ(boxes.vShown[3].substr(boxes.vShown[3].size() - 9), " / Yes,No");
        handler.ReportFatalError(nullptr, 3);
        EXPECT_EQ(boxes.vShown.back().substr(0, 8), "Error / ");
    }
    // Index 1 is "No" and -1 is no button at all. Both have to count as a refusal; a check for
    // "not No" would take -1 as agreement.
    for (const int nAnswer : {1, -1}) {
        AnsweringBoxes boxes(nAnswer);
        EXPECT_FALSE(handler.AskYesNo("Go on?")) << nAnswer;
        EXPECT_FALSE(handler.AskAbortOrContinue(nullptr, 7)) << nAnswer;
    }
}

}  // namespace
}  // namespace prx
