// The print tool's per-object status and the selection states the side panel
// shows: repaired, hollowed and thickened, with their values.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PrintTestPrinters.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"

namespace prx {
namespace {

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

PrintObjectStatus Repaired()
{
    PrintObjectStatus s;
    s.bRepaired = true;
    return s;
}

TEST(PRXToolStatusTest, ANewPrintObjectHasNothingDoneAndKeepsItsStatusAcrossARebuild)
{
    auto pA = std::make_shared<fc::MeshSO>();
    PRXTool tool;
    tool.SetPrintObjects({pA, std::make_shared<fc::PivotSO>()});
    ASSERT_EQ(tool.GetPrintObjects().size(), 1u);
    EXPECT_FALSE(tool.IsRepaired(pA));
    EXPECT_FALSE(tool.IsHollowed(pA));
    EXPECT_EQ(tool.GetThickenValue(pA), -1.0f);
    EXPECT_EQ(tool.GetHollowValue(pA), -1.0f);
    tool.SetObjectStatus(pA, Hollowed(2.0f));
    tool.SetPrintObjects({});
    tool.SetPrintObjects({pA});
    EXPECT_TRUE(tool.IsHollowed(pA));
    EXPECT_EQ(tool.GetHollowValue(pA), 2.0f);
}

TEST(PRXToolStatusTest, TheSelectionStatesTellAllSameValueDifferentValuesOrMixed)
{
    const PrintObjectStatus none;
    const float fNaN = std::nanf("");
    const struct
    {
        const char* pName;
        std::vector<PrintObjectStatus> vSelected;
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
    const float fThreshold = static_cast<float>(GetPrinterBed()->GetThinnessThreshold());
    auto pA = std::make_shared<fc::MeshSO>();
    auto pB = std::make_shared<fc::MeshSO>();
    PRXTool tool;
    tool.SetPrintObjects({pA, pB});
    EXPECT_EQ(tool.GetThickenValue(nullptr), fThreshold) << "nothing selected";
    tool.SetObjectStatus(pB, Thickened(1.5f));
    tool.SetSelectionFromScene({pA, pB});
    EXPECT_EQ(tool.GetThickenValue(nullptr), 1.5f) << "mixed: the first thickened one";
    EXPECT_EQ(tool.GetHollowValue(nullptr), fThreshold) << "none hollowed";
}

}  // namespace
}  // namespace prx
