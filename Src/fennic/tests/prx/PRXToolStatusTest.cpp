// The print tool's per-object status and the selection states the side panel
// shows: repaired, hollowed and thickened, with their values; the print
// objects' materials.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PrintTestPrinters.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"

namespace prx {
namespace {

// The print objects take the active printer's material.
using PRXToolStatusTest = test::FreshPrinters;

// Each of the three builders starts from a default status and sets one flag, here with its value,
// so an object in the tables below differs from an untouched one in a single respect.
PrintObjectStatus Hollowed(float f)
{
    PrintObjectStatus s;
    s.bHollowed = true;
    s.fHollowValue = f;
    return s;
}

PrintObjectStatus Thickened(float f)
{
    PrintObjectStatus s;
    s.bThickened = true;
    s.fThickenValue = f;
    return s;
}

// A repair has no value to compare, so the repair column below needs only 1, 0 and -1, not the 2
// that stands for differing values.
PrintObjectStatus Repaired()
{
    PrintObjectStatus s;
    s.bRepaired = true;
    return s;
}

TEST_F(PRXToolStatusTest, ANewPrintObjectHasNothingDoneAndKeepsItsStatusAcrossARebuild)
{
    auto pA = std::make_shared<fc::MeshSO>();
    PRXTool tool;
    // Two scene objects go in and one print object comes out: the pivot is dropped because it is
    // not a mesh.
    tool.SetPrintObjects({pA, std::make_shared<fc::PivotSO>()});
    ASSERT_EQ(tool.GetPrintObjects().size(), 1u);
    EXPECT_FALSE(tool.IsRepaired(pA));
    EXPECT_FALSE(tool.IsHollowed(pA));
    // For a given object, -1 means that nothing was done to it; the bed's threshold does not stand
    // in here as it does when the object is null.
    EXPECT_EQ(tool.GetThickenValue(pA), -1.0f);
    EXPECT_EQ(tool.GetHollowValue(pA), -1.0f);
    tool.SetObjectStatus(pA, Hollowed(2.0f));
    // Emptying the list and adding the same object again must not lose its status, so the status
    // may not be dropped with the list entry.
    tool.SetPrintObjects({});
    tool.SetPrintObjects({pA});
    EXPECT_TRUE(tool.IsHollowed(pA));
    EXPECT_EQ(tool.GetHollowValue(pA), 2.0f);
}

TEST_F(PRXToolStatusTest, TheSelectionStatesTellAllSameValueDifferentValuesOrMixed)
{
    const PrintObjectStatus none;
    // NaN is unequal even to itself, so two objects hollowed by NaN count as hollowed by different
    // values: state 2, not 1.
    const float fNaN = std::nanf("");
    const struct
    {
        const char* pName;
        std::vector<PrintObjectStatus> vSelected;
        // The expected states: 0 when no selected object has it done, 1 when all have it with the
        // same value, 2 when all have it with different values, -1 when only some have it. So 2.0
        // with 2.0 gives 1, 2.0 with 2.5 gives 2, and 2.0 with an untouched object gives -1. An
        // empty selection gives 0, not 1.
        int nRepair, nHollow, nThicken;
    } cases[] = {
        {"nothing selected", {}, 0, 0, 0},
        {"none done", {none, none}, 0, 0, 0},
        {"hollowed 2.0 and 2.0", {Hollowed(2.0f), Hollowed(2.0f)}, 0, 1, 0},
        {"hollowed 2.0 and 2.5", {Hollowed(2.0f), Hollowed(2.5f)}, 0, 2, 0},
        {"hollowed and not", {Hollowed(2.0f), none}, 0, -1, 0},
        {"hollowed by NaN twice", {Hollowed(fNaN), Hollowed(fNaN)}, 0, 2, 0},
        {"thickened 1.0 and 1.0", {Thickened(1.0f), Thickened(1.0f)}, 0, 0, 1},
        {"thickened and not", {none, Thickened(1.0f)}, 0, 0, -1},
        {"all repaired", {Repaired(), Repaired()}, 1, 0, 0},
        {"some repaired", {Repaired(), none, Repaired()}, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        PRXTool tool;
        std::vector<std::shared_ptr<fc::SceneObject>> vObjects;
        for (const PrintObjectStatus& status : c.vSelected) {
            auto pObject = std::make_shared<fc::MeshSO>();
            // The status is set before the object is in the print list, so the SetPrintObjects
            // call after the loop has to keep it.
            tool.SetObjectStatus(pObject, status);
            vObjects.push_back(pObject);
        }
        tool.SetPrintObjects(vObjects);
        tool.SetSelectionFromScene(vObjects);
        EXPECT_EQ(tool.GetSelectionRepairState(), c.nRepair);
        EXPECT_EQ(tool.GetSelectionHollowState(), c.nHollow);
        EXPECT_EQ(tool.GetSelectionThickenState(), c.nThicken);
    }
}

using PRXToolBedStatusTest = test::FreshPrinters;

TEST_F(PRXToolBedStatusTest, TheSelectionsValueIsItsFirstDoneObjectsOrTheBedsThreshold)
{
    InitializePrinterBed();
    // Read from the bed rather than written as a number, so the expected fallback follows whatever
    // printer the bed was set up for.
    const float fThreshold = static_cast<float>(GetPrinterBed()->GetThinnessThreshold());
    auto pA = std::make_shared<fc::MeshSO>();
    auto pB = std::make_shared<fc::MeshSO>();
    PRXTool tool;
    tool.SetPrintObjects({pA, pB});
    // A null object asks for the value of the selection. With nothing selected there is no value
    // to take, and the threshold answers.
    EXPECT_EQ(tool.GetThickenValue(nullptr), fThreshold) << "nothing selected";
    tool.SetObjectStatus(pB, Thickened(1.5f));
    // The first selected object has nothing done, so the search must pass over it to reach the 1.5
    // of the second.
    tool.SetSelectionFromScene({pA, pB});
    EXPECT_EQ(tool.GetThickenValue(nullptr), 1.5f) << "mixed: the first thickened one";
    EXPECT_EQ(tool.GetHollowValue(nullptr), fThreshold) << "none hollowed";
}

}  // namespace
}  // namespace prx

namespace prx {
namespace {

using PRXToolMaterialTest = test::FreshPrinters;

TEST_F(PRXToolMaterialTest, ANewMaterialForTheSelectionMustFitThePrintersMaterialCount)
{
    struct Case
    {
        // With a limit of two materials, what counts is what the unselected objects keep. Changing
        // the first leaves B and B, and C makes two, which fits. Changing the third leaves A and
        // B, and C would make three, so it is refused and the objects stay as they were.
        const char* pName;
        size_t nSelected;
        std::vector<std::string> vAfter;
        int nResult;
    };
    const Case cases[] = {
        {"first selected: the others use B only", 0, {"C", "B", "B"}, PRXTool::MaterialApplied},
        {"third selected: the others use A and B", 2, {"A", "B", "B"}, PRXTool::MaterialRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        InitializePrinterBed();
        // The results in the table hold only for a limit of two.
        ASSERT_EQ(GetPrinterBed()->GetMaxMaterials(), 2);
        PRXTool tool;
        std::vector<std::shared_ptr<fc::SceneObject>> vObjects;
        for (int i = 0; i < 3; ++i) {
            vObjects.push_back(std::make_shared<fc::MeshSO>());
        }
        tool.SetPrintObjects(vObjects);
        const std::vector<std::shared_ptr<fc::MeshSO>> vPrint = tool.GetPrintObjects();
        const std::string sActive = tool.GetObjectMaterial(vPrint[0]);
        EXPECT_FALSE(sActive.empty()) << "new objects take the active material";
        EXPECT_EQ(tool.GetMaterialColors().size(), 3u);
        // A, B and B already use up the limit, so C fits only where it replaces the last use of
        // another material.
        tool.SetObjectMaterial(vPrint[0], "A");
        tool.SetObjectMaterial(vPrint[1], "B");
        tool.SetObjectMaterial(vPrint[2], "B");
        tool.SetSelectionFromScene({vObjects[c.nSelected]});
        EXPECT_EQ(tool.SelectMaterial("C", true), c.nResult);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(tool.GetObjectMaterial(vPrint[i]), c.vAfter[i]) << i;
        }
        EXPECT_EQ(tool.GetMaterialColors()[vPrint[0]][3], 1.0f);
    }
}

TEST_F(PRXToolMaterialTest, AOneMaterialPrinterGivesTheMaterialToEveryObject)
{
    // The limit is set on the listed printer before that printer is made active and the bed is set
    // up, so that the bed takes it over.
    Fake().AddPrinter("Mono", 100, 100, 100, 0, {"Resin", "Clear"}).params.max_materials = 1;
    PrintersData::Instance()->SetActivePrinter("Mono", false);
    InitializePrinterBed();
    ASSERT_EQ(GetPrinterBed()->GetMaxMaterials(), 1);
    PRXTool tool;
    const std::vector<std::shared_ptr<fc::SceneObject>> vObjects = {std::make_shared<fc::MeshSO>(),
                                                                    std::make_shared<fc::MeshSO>()};
    tool.SetPrintObjects(vObjects);
    // Only the first object is selected. Were the second to keep another material, the printer
    // would need two, so the change has to reach it as well.
    tool.SetSelectionFromScene({vObjects[0]});
    EXPECT_EQ(tool.SelectMaterial("Clear", true), PRXTool::MaterialApplied);
    EXPECT_EQ(tool.GetSelectionMaterial(), "Clear");
    EXPECT_EQ(tool.GetObjectMaterial(tool.GetPrintObjects()[1]), "Clear");
}

}  // namespace
}  // namespace prx

namespace prx {
namespace {

using PRXToolSupportPrinterTest = test::FreshPrinters;

TEST_F(PRXToolSupportPrinterTest, SupportsSwitchToAMakerBotPrinterOnlyWhenOneIsListed)
{
    const struct
    {
        const char* pName;
        bool bKeepReplicator;
        std::string sActive;
        // The result tells whether the printer was changed, not whether a suitable one is active:
        // it is false in the first case, where none is needed, and in the last, where none can be
        // found.
        bool bSwitched;
        std::string sAfter;
    } cases[] = {
        {"already a MakerBot", true, "MakerBot Replicator 2", false, "MakerBot Replicator 2"},
        {"another printer, a MakerBot listed", true, "Plain", true, "MakerBot Replicator 2"},
        {"no MakerBot listed", false, "Plain", false, "Plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        Fake().Reset();
        // The next Instance() call then makes a new object, after this case's printers are listed,
        // so no active printer is left from the case before.
        PrintersData::DiscardInstance();
        if (!c.bKeepReplicator) {
            Fake().vPrinters.clear();
        }
        Fake().AddPrinter("Plain", 100, 100, 100);
        // A second unsuitable printer shows that the switch does not simply take another entry
        // from the list.
        Fake().AddPrinter("Other", 100, 100, 100);
        PrintersData::Instance()->SetActivePrinter(QString::fromStdString(c.sActive), false);
        ASSERT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), c.sActive);
        PRXTool tool;
        EXPECT_EQ(tool.SwitchToSupportPrinter(), c.bSwitched);
        EXPECT_EQ(PrintersData::Instance()->GetActivePrinterName().toStdString(), c.sAfter)
            << "never an empty printer name";
    }
}

}  // namespace
}  // namespace prx
