// The print tool's object operations: an object split into its shells,
// named after it, as one undo step; deleting refused when it would empty
// the bed; both doing nothing without a selection; the combined object; the
// export of the print objects through the back end in a private folder; a
// part the user hid left out of all of it until it is shown.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "KeptBoxes.h"
#include "PrintToolScene.h"
#include "prx/model/PrintExport.h"
#include "sys/ModalBoxes.h"

namespace prx {
namespace {

using PRXToolObjectsTest = test::PrintToolScene;
using test::BoundsOf;
using test::Box;

using test::KeptBoxes;

// Boxes of the given sizes side by side, all in one object.
std::shared_ptr<fc::MeshSO> Shells(const std::vector<float>& vSizes)
{
    auto pObject = std::make_shared<fc::MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>());
    float x = 0.0f;
    for (float f : vSizes) {
        const auto pBox = Box(Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(x + f, f, f));
        // A new map for each box, since the vertex IDs of every box start over while their places
        // in the joined mesh do not.
        xgm::IDMap vertexMap(xgm::IDMap::Dense);
        pObject->GetSurface()->GetMesh()->InsertMeshAtIDs(*pBox->GetSurface()->GetMesh(), vertexMap, nullptr,
                                                          nullptr, nullptr, nullptr, true);
        // Sizes 4, 10 and 6 give boxes from 0 to 4, 9 to 19 and 24 to 30. The gap of 5 keeps them
        // separate shells.
        x += f + 5.0f;
    }
    return pObject;
}

TEST(PRXToolShellNames, ShellsAreNumberedByAreaAfterTheObject)
{
    const struct
    {
        std::wstring sName;
        std::vector<std::wstring> vExpected;
    } cases[] = {
        {L"Bunny", {L"Bunny (shell 1)", L"Bunny (shell 2)", L"Bunny (shell 3)"}},
        {L"Bunny (shell)", {L"Bunny (shell_1)", L"Bunny (shell_2)", L"Bunny (shell_3)"}},
        {L"Bunny (shell 2)", {L"Bunny (shell 2) (shell 1)", L"Bunny (shell 2) (shell 2)", L"Bunny (shell 2) (shell 3)"}},
    };
    // A name ending in "(shell)" takes the number inside its brackets, after an underscore. Other
    // names get a new suffix, even one that already carries a shell number, so splitting a shell
    // again keeps the earlier name readable.
    for (const auto& c : cases) {
        EXPECT_EQ(PRXTool::MakeShellNames(c.sName, 3), c.vExpected);
    }
}

TEST_F(PRXToolObjectsTest, SeparatingShellsLeavesTheLargestInTheObjectAsOneUndoStep)
{
    // The largest box is neither first nor last, so keeping it cannot come from picking an end of
    // the list.
    const auto pA = Shells({4, 10, 6});
    Scene().AddSceneObject(pA, false);
    Scene().SetObjectName(pA, L"Bunny", false);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->SeparateShells());
    ASSERT_EQ(Scene().GetObjects().size(), 3u);
    EXPECT_EQ(pA->GetName(), L"Bunny (shell 1)");
    // A box is as high as its size, so a top at 10 identifies the shell that stayed.
    EXPECT_NEAR(BoundsOf({pA}).Max[1], 10.0f, 1e-4f) << "the largest shell";
    EXPECT_EQ(Scene().GetObjects()[1]->GetName(), L"Bunny (shell 2)");
    EXPECT_EQ(Scene().GetObjects()[2]->GetName(), L"Bunny (shell 3)");
    EXPECT_EQ(pTool->GetPrintObjects().size(), 3u);
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u);

    // A single undo has to take back three things together: the two added objects, the reduced
    // surface and the new name.
    History()->Undo(true);
    EXPECT_EQ(Scene().GetObjects().size(), 1u);
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 36u);
    EXPECT_EQ(pA->GetName(), L"Bunny");
}

TEST_F(PRXToolObjectsTest, OfTwoEqualShellsTheLaterKeepsTheObjectAndOneShellIsNoSplit)
{
    const auto pA = Shells({5, 5});
    Scene().AddSceneObject(pA, false);
    const auto pOne = Add(Wm4::Vector3f(0, 0, 40), Wm4::Vector3f(5, 5, 45));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // Read after the start, because placing the objects on the bed shifts them.
    const float fFirstMin = BoundsOf({pA}).Min[0];
    ASSERT_TRUE(pTool->SeparateShells());
    // The boxes run from 0 to 5 and from 10 to 15, so an object left with the second one starts 10
    // further along.
    EXPECT_NEAR(BoundsOf({pA}).Min[0], fFirstMin + 10.0f, 1e-4f) << "the second box stays";
    pTool->SetSelectionFromScene({pOne});
    EXPECT_FALSE(pTool->SeparateShells());
    // Two objects from the split and the single box, which the refused split left as it was.
    EXPECT_EQ(Scene().GetObjects().size(), 3u);
}

TEST_F(PRXToolObjectsTest, DeletingRefusesToEmptyTheBedAndWithoutASelectionDoesNothing)
{
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const auto pB = Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    // Collects the texts of the message boxes, so that the refusal can be compared as text.
    KeptBoxes boxes;
    pTool->SetSelectionFromScene({pA, pB});
    EXPECT_FALSE(pTool->DeleteSelectedObjects());
    EXPECT_EQ(boxes.vTexts, std::vector<std::string>{"Can not keep the Printer Bed empty."});
    EXPECT_EQ(Scene().GetObjects().size(), 2u);

    pTool->SetSelectionFromScene({});
    // Without a selection the call returns false as the refusal does, but shows no message: the
    // number of texts stays at 1 below.
    EXPECT_FALSE(pTool->DeleteSelectedObjects());
    EXPECT_FALSE(pTool->SeparateShells());
    EXPECT_EQ(Scene().GetObjects().size(), 2u);
    EXPECT_EQ(boxes.vTexts.size(), 1u);

    pTool->SetSelectionFromScene({pB});
    EXPECT_TRUE(pTool->DeleteSelectedObjects());
    EXPECT_EQ(pTool->GetPrintObjects(), std::vector<std::shared_ptr<fc::MeshSO>>{pA});
}

TEST_F(PRXToolObjectsTest, TheCombinedObjectHoldsTheRepairedSupportsAndEveryObject)
{
    Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Add(Wm4::Vector3f(20, 0, 0), Wm4::Vector3f(30, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->GenerateSupportsWithBackEnd(nullptr));
    const std::shared_ptr<fc::MeshSO> pCombined = pTool->BuildCombinedPrintObject();
    // Two cubes of 12 triangles and 12 for the supports make 36.
    EXPECT_EQ(pCombined->GetSurface()->GetMesh()->GetTriangleCount(), 36u);
    // The combined object is handed to the caller alone: adding it to the scene would make it a
    // third thing to print.
    EXPECT_EQ(Scene().GetObjects().size(), 2u) << "in no scene";
}

TEST_F(PRXToolObjectsTest, ExportWritesTheFileAndTheCombinedOneInPrivateFoldersRemovedAfter)
{
    QTemporaryDir out;
    // The capital extension is deliberate input: the file is expected as part.stl below.
    const std::string sPath = (out.path() + QStringLiteral("/part.STL")).toStdString();
    // More than one object is needed here, since a single one gets no combined file.
    for (int i = 0; i < 3; ++i) {
        Add(Wm4::Vector3f(20.0f * i, 0, 0), Wm4::Vector3f(20.0f * i + 10, 10, 10));
    }
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_TRUE(pTool->ExportPrintObjects(sPath, false, true));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/part.stl")));
    EXPECT_TRUE(QFile::exists(out.path() + QStringLiteral("/part_combined.stl")));
    EXPECT_TRUE(pTool->ExportPrintObjects(sPath, false, true));
    // Two exports with two files each, the plain one and the combined one, so entries 0 and 1
    // belong to the first export and 2 and 3 to the second.
    ASSERT_EQ(Fake().vSaveFolders.size(), 4u);
    EXPECT_EQ(Fake().vSaveFolders[0], Fake().vSaveFolders[1]) << "one folder per export";
    EXPECT_NE(Fake().vSaveFolders[0], Fake().vSaveFolders[2]);
    // The folders must be gone once the export returns, while the finished files stay in the
    // target folder.
    for (const std::string& sFolder : Fake().vSaveFolders) {
        EXPECT_FALSE(QDir(QString::fromStdString(sFolder)).exists()) << sFolder;
    }
    EXPECT_FALSE(pTool->ExportPrintObjects(std::string(), false, true)) << "an empty path";
}

TEST_F(PRXToolObjectsTest, ExportOfOneObjectWritesOneFileAndKeepsTheSupportsApart)
{
    QTemporaryDir out;
    const auto pA = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    ASSERT_TRUE(pTool->GenerateSupportsWithBackEnd(nullptr));
    EXPECT_TRUE(pTool->ExportPrintObjects((out.path() + QStringLiteral("/one.stl")).toStdString(), true, true))
        << ::testing::PrintToString(Fake().vLog);
    // The combined file is asked for, yet with one object it would repeat the first file and is
    // left out.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("one.stl")});
    EXPECT_TRUE(pTool->HasSupports(pA));
    // The supports go into the export without being merged into the object, which still has the 12
    // triangles of its cube.
    EXPECT_EQ(pA->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
}

// A part the user hid before printing (Make Solid's source, first in the
// list) beside the one the user sees, hidden or shown again: only shown
// objects are selected, placed on the bed, handed to the back end, combined
// and exported, and the last shown one is not deleted.
struct HiddenPartCase
{
    const char* pName;
    bool bHidden;
    // With both parts shown the tool starts with the first in the list selected. A hidden first
    // part is passed over for the next one shown.
    std::vector<std::wstring> vSelectedAtStart;
    std::vector<std::wstring> vSelectedOfBoth;
    size_t nExported;
    QStringList vFiles;
    unsigned nCombinedTriangles;
    // False when the seen part is the last one shown: a hidden part does not count as keeping the
    // bed filled.
    bool bDeletesTheSeenPart;
};

// GoogleTest finds this overload through the namespace of the type and prints the case by name.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const HiddenPartCase& c, std::ostream* pOut) { *pOut << c.pName; }

class PRXToolHiddenPartTest : public test::PrintToolScene, public ::testing::WithParamInterface<HiddenPartCase>
{
};

std::vector<std::wstring> NamesOf(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    std::vector<std::wstring> vNames;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        vNames.push_back(pObject->GetName());
    }
    return vNames;
}

TEST_P(PRXToolHiddenPartTest, OnlyShownPartsAreSelectedPlacedExportedAndCombined)
{
    const HiddenPartCase& c = GetParam();
    // The hidden part far off to the side, as a source left where it was.
    const auto pHidden = Add(Wm4::Vector3f(200, 0, 0), Wm4::Vector3f(260, 30, 10));
    const auto pSeen = Add(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(10, 10, 10));
    Scene().SetObjectName(pHidden, L"source", false);
    Scene().SetObjectName(pSeen, L"solid", false);
    // Set before the start, because the first selection and the placement on the bed already
    // depend on what is shown.
    pHidden->SetVisible(!c.bHidden);
    const std::shared_ptr<PRXTool> pTool = Start();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetPrintObjects().size(), 2u) << "the list keeps both";
    EXPECT_EQ(NamesOf(pTool->GetSelectedObjects()), c.vSelectedAtStart);
    // Both parts are asked for, and the tool itself drops the hidden one from the selection.
    pTool->SetSelectionFromScene({pHidden, pSeen});
    EXPECT_EQ(NamesOf(pTool->GetSelectedObjects()), c.vSelectedOfBoth);

    // Placed by what is seen: the seen part alone is centred on the bed.
    const Wm4::AxisAlignedBox3f placed = BoundsOf(c.bHidden ? std::vector<std::shared_ptr<fc::MeshSO>>{pSeen}
                                                            : std::vector<std::shared_ptr<fc::MeshSO>>{pHidden, pSeen});
    // The two bounds add up to zero when the middle lies at x = 0.
    EXPECT_NEAR(placed.Min[0] + placed.Max[0], 0.0f, 1e-3f);
    EXPECT_NEAR(placed.Min[1], 0.0f, 1e-4f);
    // The hidden part does not count for the placement but is moved by the same amount, so the
    // distance of 200 between the two parts survives.
    EXPECT_NEAR(BoundsOf({pHidden}).Min[0] - BoundsOf({pSeen}).Min[0], 200.0f, 1e-3f) << "moved along";

    QTemporaryDir out;
    EXPECT_TRUE(pTool->ExportPrintObjects((out.path() + QStringLiteral("/part.stl")).toStdString(), true, true));
    // The fake still holds the assembly it was last given, so its size tells how many objects the
    // export handed over.
    EXPECT_EQ(Fake().assembly.meshes.size(), c.nExported);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name).join(QLatin1Char(' ')).toStdString(),
              c.vFiles.join(QLatin1Char(' ')).toStdString());
    // No supports were made, so the count is 12 for each shown part.
    EXPECT_EQ(pTool->BuildCombinedPrintObject()->GetSurface()->GetMesh()->GetTriangleCount(), c.nCombinedTriangles);

    KeptBoxes boxes;
    pTool->SetSelectionFromScene({pSeen});
    // With the other part hidden this would clear the last shown object and is refused with one
    // message. With both shown it goes through silently.
    EXPECT_EQ(pTool->DeleteSelectedObjects(), c.bDeletesTheSeenPart);
    EXPECT_EQ(boxes.vTexts.size(), c.bDeletesTheSeenPart ? 0u : 1u);
}

// The case name becomes part of the test name, so it has to be unique and may hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Parts, PRXToolHiddenPartTest,
    ::testing::Values(HiddenPartCase{"hidden", true, {L"solid"}, {L"solid"}, 1, {QStringLiteral("part.stl")}, 12, false},
                      HiddenPartCase{"shown",
                                     false,
                                     {L"source"},
                                     {L"source", L"solid"},
                                     2,
                                     {QStringLiteral("part.stl"), QStringLiteral("part_combined.stl")},
                                     24,
                                     true}),
    [](const ::testing::TestParamInfo<HiddenPartCase>& info) { return std::string(info.param.pName); });

TEST(PrintExportNames, TheCombinedFileSitsBesideTheFileWithItsExtension)
{
    EXPECT_EQ(CombinedFileName("out/part.STL"), "out/part_combined.STL");
    // The dot belongs to the folder and not to the file, so there is no extension and the suffix
    // goes at the very end.
    EXPECT_EQ(CombinedFileName("/a.b/part"), "/a.b/part_combined");
    EXPECT_EQ(MakeTempFolderName().size(), 32);
    // Two calls must give different names, or two exports could end up sharing a folder that the
    // first to finish removes.
    EXPECT_NE(MakeTempFolderName(), MakeTempFolderName());
}

}  // namespace
}  // namespace prx
