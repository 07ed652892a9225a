// What the print side panel decides without its widgets: the wall
// thickness entries' text ("02.50") and what a typed text reads as, the
// thinnest wall of a service material in the scene's units, the Send tile's
// caption, the services' order from a seeded generator, a printer material
// past the printer's material limit (the question, Yes and No), and the six
// help flyouts: their texts, the ja_JP width, the close button and where a
// flyout goes beside a button near the view's bottom; the check box that
// an amount entry switches on, whose next release then flips nothing.

#include <gtest/gtest.h>

#include <QAction>
#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KeptBoxes.h"
#include "LazyTestApplication.h"
#include "PrintTestPrinters.h"
#include "SceneGraph/MeshSO.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrinterBed.h"
#include "qtui/printpanel/PRXHelpFlyouts.h"
#include "qtui/printpanel/PRXPrinterChoice.h"
#include "qtui/printpanel/PRXWallThicknessEntry.h"
#include "qtui/widgets/QCustomCheckBox.h"
#include "qtui/widgets/QFlyoutWidget.h"

namespace prx {
namespace {

TEST(PrintPanelWallThicknessTest, AmountsShowTwoDecimalsInFiveCharactersAndOnlyPositiveNumbersRead)
{
    const struct
    {
        double dAmount;
        const char* pShown;
    } shown[] = {{2.5, "02.50"}, {1.96, "01.96"}, {12.345, "12.35"}, {0.08, "00.08"}, {123.4, "123.40"}};
    // Five characters is a minimum width filled with leading zeros, not a limit: 2.5 gains a zero,
    // while 123.4 needs six characters and keeps them all.
    for (const auto& c : shown) {
        EXPECT_EQ(FormatWallThickness(c.dAmount).toStdString(), c.pShown) << c.dAmount;
        // Whatever the entry shows must also read as an amount, leading zeros included.
        ASSERT_TRUE(ParseWallThickness(FormatWallThickness(c.dAmount)).has_value()) << c.pShown;
    }
    const struct
    {
        const char* pText;
        std::optional<double> amount;
    } typed[] = {{"2.5", 2.5},           {" 02.50 ", 2.5},      {"0.3", 0.3},          {"", std::nullopt},
                 {"abc", std::nullopt},  {"2,5", std::nullopt}, {"2.5mm", std::nullopt}, {"0", std::nullopt},
                 {"-1", std::nullopt},   {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt}};
    // Spaces around the number are accepted, but the rest of the text must be a number in full, so
    // "2.5mm" and the comma in "2,5" are refused. Zero, negative, non-finite and overflowing
    // values give no amount either.
    for (const auto& c : typed) {
        EXPECT_EQ(ParseWallThickness(QString::fromLatin1(c.pText)), c.amount) << '"' << c.pText << '"';
    }
}

TEST(PrintPanelWallThicknessTest, AServiceMaterialsMinimumWallIsInTheScenesUnits)
{
    // 1 centimetres, 2 inches, 3 millimetres.
    EXPECT_EQ(FormatWallThickness(ServiceMinimumWall(0.8, 1)).toStdString(), "00.08");
    // The minimum comes in millimetres, and 0.8 mm is 0.08 cm. In inches, below, it is 0.8 / 25.4,
    // about 0.0315.
    EXPECT_NEAR(ServiceMinimumWall(0.8, 1), 0.08, 1e-8);
    EXPECT_NEAR(ServiceMinimumWall(0.8, 3), 0.8, 1e-12);
    EXPECT_NEAR(ServiceMinimumWall(0.8, 2), 0.8 / 25.4, 1e-6);
    // The two wall conversions undo each other: 2.5 cm goes to 25 mm and 25 mm comes back as 2.5
    // cm. With millimetre scenes the amount is unchanged.
    EXPECT_NEAR(WallToMillimetres(2.5, 1), 25.0, 1e-9);
    EXPECT_NEAR(WallFromMillimetres(25.0, 1), 2.5, 1e-9);
    EXPECT_NEAR(WallToMillimetres(2.5, 3), 2.5, 1e-12);
}

TEST(PrintPanelPrinterChoiceTest, TheSendTileNamesItsTargetCutAfterSevenCharactersPastTen)
{
    const struct
    {
        bool bDirect;
        const char* pPrinter;
        const char* pApplication;
        const char* pCaption;
    } cases[] = {
        {true, "Halvard Lanthorn Printer", "", "Send To Halvard..."},  // 24 characters
        {true, "Replicator", "MakerWare", "Send To Replicator"},        // 10 characters
        {true, "Replicator2", "", "Send To Replica..."},
        {false, "Replicator 2", "MakerWare", "Send To MakerWare"},
        {false, "Dremel Idea Builder", "Dremel3D", "Send To Dremel3D"},
        {false, "Desk Printer", "", "Send To Printer"},
    };
    // A direct printer is named itself; otherwise the application is named, with "Printer" when
    // there is none. A name of up to ten characters stays whole, a longer one keeps its first
    // seven and gets dots: "Replicator" has 10 and stays, "Replicator2" has 11 and becomes
    // "Replica...".
    for (const auto& c : cases) {
        const QString sTarget =
            SendTarget(c.bDirect, QString::fromLatin1(c.pPrinter), QString::fromLatin1(c.pApplication));
        EXPECT_EQ(SendToCaption(sTarget).toStdString(), c.pCaption) << c.pPrinter;
    }
}

TEST(PrintPanelPrinterChoiceTest, TheServicesOrderIsTurnedRoundAboutHalfOfTheTimes)
{
    const QStringList vServices = {QStringLiteral("i.materialise"), QStringLiteral("Sculpteo"),
                                   QStringLiteral("Shapeways"), QStringLiteral("3D HUBS")};
    // The names are all different, so the reversed list can't equal the given one and each draw
    // counts towards exactly one of the two totals.
    QStringList vReversed = vServices;
    std::reverse(vReversed.begin(), vReversed.end());
    for (uint32_t nSeed : {1u, 20261229u}) {
        xgm::LegacyRandom random(nSeed);
        int nAsGiven = 0, nReversed = 0;
        std::vector<bool> vDraws;
        for (int i = 0; i < 200; ++i) {
            const QStringList vShown = ShownServiceOrder(vServices, random);
            nAsGiven += vShown == vServices ? 1 : 0;
            nReversed += vShown == vReversed ? 1 : 0;
            vDraws.push_back(vShown == vReversed);
        }
        EXPECT_EQ(nAsGiven + nReversed, 200) << "no other order";
        // About 100 of the 200 draws are expected on each side; 70 leaves wide room for chance.
        // The seeds are fixed, so the counts do not vary between runs.
        EXPECT_GT(nReversed, 70) << nSeed;
        EXPECT_GT(nAsGiven, 70) << nSeed;
        // The same seed gives the same orders.
        random.Seed(nSeed);
        // The replay depends on the draws being the generator's only use since seeding: one extra
        // draw in between would shift the sequence against vDraws.
        for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(ShownServiceOrder(vServices, random) == vReversed, vDraws[size_t(i)]) << i;
        }
    }
    // An empty list has nothing to turn round and must come back empty.
    xgm::LegacyRandom random(7);
    EXPECT_TRUE(ShownServiceOrder(QStringList(), random).isEmpty());
}

using PrintPanelMaterialTest = test::FreshPrinters;

// Each case starts with materials A and B on three objects, which already fills the printer's
// limit of two, so C would be a third.
TEST_F(PrintPanelMaterialTest, AMaterialPastThePrintersLimitAsksAndYesGivesItToEveryObject)
{
    const struct
    {
        const char* pName;
        int nAnswer;
        bool bApplied;
        std::vector<std::string> vAfter;
    } cases[] = {
        {"Yes", 0, true, {"C", "C", "C"}},
        {"No", 1, false, {"A", "B", "B"}},
        {"box closed", -1, false, {"A", "B", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // Every case begins with a newly initialised bed and a new tool, so an answer given in one
        // case can't affect the next.
        InitializePrinterBed();
        ASSERT_EQ(GetPrinterBed()->GetMaxMaterials(), 2);
        auto pTool = std::make_shared<PRXTool>();
        std::vector<std::shared_ptr<fc::SceneObject>> vObjects;
        for (int i = 0; i < 3; ++i) {
            vObjects.push_back(std::make_shared<fc::MeshSO>());
        }
        pTool->SetPrintObjects(vObjects);
        // The materials are set and read through the tool's own list of print objects, whose order
        // matches the order in which they were made.
        const std::vector<std::shared_ptr<fc::MeshSO>> vPrint = pTool->GetPrintObjects();
        pTool->SetObjectMaterial(vPrint[0], "A");
        pTool->SetObjectMaterial(vPrint[1], "B");
        pTool->SetObjectMaterial(vPrint[2], "B");
        // Only the third object is selected. This tells a material given to the selection from one
        // given to every object.
        pTool->SetSelectionFromScene({vObjects[2]});
        PRXActionHandler handler(pTool);
        test::KeptBoxes boxes;
        // The answer is the index of the pressed button in the captions checked below: 0 is Yes
        // and 1 is No. Closing the box gives -1 and must act like No.
        boxes.qAnswers = {c.nAnswer};
        EXPECT_EQ(ApplyPrinterMaterial(handler, QStringLiteral("C"), QStringLiteral("Desk Printer")), c.bApplied);
        // Checked before the request is read, since indexing an empty list would be undefined
        // behaviour.
        ASSERT_EQ(boxes.vRequests.size(), 1u);
        EXPECT_EQ(boxes.vRequests[0].sHeading.toStdString(), "Materials limit exceeded for Desk Printer");
        EXPECT_EQ(boxes.vRequests[0].sText.toStdString(),
                  "The selected printer does not permit use of more materials. Do you want to apply this material "
                  "to all the objects?");
        EXPECT_EQ(boxes.vRequests[0].vCaptions, QStringList({QStringLiteral("Yes"), QStringLiteral("No")}));
        // Yes changes the two unselected objects as well. After No or a closed box even the
        // selected one keeps B.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pTool->GetObjectMaterial(vPrint[i]), c.vAfter[i]) << i;
        }
    }
    // Within the limit nothing is asked.
    auto pTool = std::make_shared<PRXTool>();
    const std::vector<std::shared_ptr<fc::SceneObject>> vObjects = {std::make_shared<fc::MeshSO>(),
                                                                    std::make_shared<fc::MeshSO>()};
    pTool->SetPrintObjects(vObjects);
    // These objects were given no material beforehand, so C fits within the limit and goes
    // straight to the selection.
    pTool->SetSelectionFromScene({vObjects[0]});
    PRXActionHandler handler(pTool);
    test::KeptBoxes boxes;
    EXPECT_TRUE(ApplyPrinterMaterial(handler, QStringLiteral("C"), QStringLiteral("Desk Printer")));
    EXPECT_TRUE(boxes.vRequests.empty());
    EXPECT_EQ(pTool->GetSelectionMaterial(), "C");
}

class PrintPanelHelpTest : public ::testing::Test
{
protected:
    // Qt widgets can be built only once a QApplication exists, so this has to come before any test
    // body.
    void SetUp() override { fc::test::LazyTestApplication("fennic_prx_tests"); }
    static QString LabelText(QWidget* pFlyout, const char* pName)
    {
        // A missing label yields a marker text instead of a null access. An empty text would not
        // do as the marker, because the unknown key's case expects an empty title.
        auto* pLabel = pFlyout->findChild<QLabel*>(QString::fromLatin1(pName));
        return pLabel != nullptr ? pLabel->text() : QStringLiteral("(no label)");
    }
};

TEST_F(PrintPanelHelpTest, EachHelpKeyShowsItsTextsAndAnUnknownKeyAnEmptyFlyout)
{
    // The bodies by length and MD5, so that every space counts.
    const struct
    {
        const char* pKey;
        const char* pTitle;
        int nBodyLength;
        const char* pBodyMd5;
    } cases[] = {
        {"help_separate_shells", "<b>Separate Shells:<b>", 103, "4480811bb9c8de1705757351a741a845"},
        {"help_printer_panel", "<b>Transform Tool Panel:<b>", 783, "052a231e095fb1a80e4d82013365194a"},
        {"help_repair_panel", "<b>Repair Tool Panel:</b>", 582, "84cebe3e0b15590be5290997893762c5"},
        {"help_analysis_panel", "<b>Analysis Tool Panel:</b>", 777, "f6e5eef4f68b981898986e0c67a756d9"},
        {"help_support_panel", "<b>Support Tool Panel:</b>", 906, "0bd9cf91cbd6d5eeb984f14db3528c00"},
        {"help_services_panel", "<b>Printing Services Help Panel:</b>", 130, "4efd40b804c55cefdab230156f9c5f8b"},
        {"help_unknown_panel", "", 0, "d41d8cd98f00b204e9800998ecf8427e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pKey);
        // The caller owns the returned flyout. Deleting it at the end of each pass also deletes
        // its child labels, so no pointer to a label may outlive the pass.
        std::unique_ptr<fc::QFlyoutWidget> pFlyout(BuildHelpFlyout(QString::fromLatin1(c.pKey), QString()));
        // Building does not show the flyout; that is left to the caller.
        EXPECT_FALSE(pFlyout->isVisible());
        EXPECT_EQ(LabelText(pFlyout.get(), "helpTitle").toStdString(), c.pTitle);
        const QString sBody = LabelText(pFlyout.get(), "helpBody");
        EXPECT_EQ(sBody.size(), c.nBodyLength);
        // The digest is taken over the UTF-8 bytes, whereas the length above counts QString's
        // UTF-16 units. Any edit to a help text, even to one space, needs both values renewed in
        // the table.
        EXPECT_EQ(QCryptographicHash::hash(sBody.toUtf8(), QCryptographicHash::Md5).toHex().toStdString(),
                  c.pBodyMd5);
        EXPECT_EQ(pFlyout->findChild<QLabel*>(QStringLiteral("helpBody"))->textFormat(), Qt::RichText);
        // The labels are 20 pixels narrower than the content: 220 and 200 here, 260 and 240 for
        // ja_JP.
        EXPECT_EQ(pFlyout->content()->width(), 220);
        EXPECT_EQ(pFlyout->findChild<QLabel*>(QStringLiteral("helpBody"))->width(), 200);
    }
}

TEST_F(PrintPanelHelpTest, JapaneseTextsAreWiderAndTheCloseButtonHidesTheFlyout)
{
    std::unique_ptr<fc::QFlyoutWidget> pFlyout(BuildHelpFlyout(QStringLiteral("help_repair_panel"),
                                                               QStringLiteral("ja_JP")));
    EXPECT_EQ(pFlyout->content()->width(), 260);
    EXPECT_EQ(pFlyout->findChild<QLabel*>(QStringLiteral("helpTitle"))->width(), 240);
    EXPECT_EQ(pFlyout->findChild<QLabel*>(QStringLiteral("helpBody"))->width(), 240);
    // Moving the mouse away must not close this flyout, so the close button has to work.
    EXPECT_FALSE(pFlyout->m_bHideOnLeave);
    // Shown and checked first, because a flyout that was never visible would pass the final check
    // without the button doing anything.
    pFlyout->show();
    ASSERT_TRUE(pFlyout->isVisible());
    auto* pClose = pFlyout->findChild<QPushButton*>(QStringLiteral("helpClose"));
    ASSERT_NE(pClose, nullptr);
    pClose->click();
    EXPECT_FALSE(pFlyout->isVisible());
}

// With room below, the flyout goes 30 right of and 15 above the button's point with an arrow
// offset of 22. Otherwise its bottom edge is put on the view's bottom and the arrow offset takes
// up the difference. For a button at y = 560 the top is 600 - 150 = 450 and the offset is 560 + 7
// - 450 = 117.
TEST_F(PrintPanelHelpTest, AFlyoutNearTheViewsBottomEndsThereWithItsArrowStillAtTheButton)
{
    const struct
    {
        const char* pName;
        QPoint button;
        int nFlyoutHeight, nViewHeight;
        QPoint position;
        int nArrowOffset;
    } cases[] = {
        {"room below", QPoint(200, 100), 150, 600, QPoint(230, 85), 22},
        {"just room", QPoint(200, 449), 150, 600, QPoint(230, 434), 22},
        {"at the bottom", QPoint(200, 450), 150, 600, QPoint(230, 450), 7},
        {"near the bottom", QPoint(200, 560), 150, 600, QPoint(230, 450), 117},
        {"taller than the view", QPoint(200, 100), 700, 600, QPoint(230, -100), 207},
    };
    // The change falls between y = 449 and y = 450, where button y plus flyout height goes from
    // 599 to 600. A flyout taller than the view still ends at the bottom, so its top becomes
    // negative: 600 - 700 = -100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        const HelpFlyoutPlacement placement = PlaceHelpFlyout(c.button, c.nFlyoutHeight, c.nViewHeight);
        EXPECT_EQ(placement.position, c.position);
        EXPECT_EQ(placement.nArrowOffset, c.nArrowOffset);
        // This sum holds in both placements: 85 + 22 and -100 + 207 both give 107 for a button at
        // y = 100.
        EXPECT_EQ(placement.position.y() + placement.nArrowOffset, c.button.y() + 7) << "the arrow at the button";
    }
    // The offset is the constructor's: the arrow's top one pixel above it;
    // a negative one leaves the arrow.
    fc::QFlyoutWidget flyout(22);
    // The arrow's place is compared with this starting value, so the test needs no absolute pixel
    // position. Going from offset 22 to 117 moves it down by 95.
    const int nTop = flyout.arrowY();
    SetHelpFlyoutArrow(flyout, 117);
    EXPECT_EQ(flyout.arrowY(), nTop + 117 - 22);
    // The expected value is the same as before the call, so the arrow stays where 117 put it and
    // does not return to its starting place.
    SetHelpFlyoutArrow(flyout, -5);
    EXPECT_EQ(flyout.arrowY(), nTop + 117 - 22);
}

using PrintPanelCheckBoxTest = PrintPanelHelpTest;

TEST_F(PrintPanelCheckBoxTest, AReleaseAfterAnEditingFlipsNothingAndEveryOtherClickIsReportedOnce)
{
    fc::QCustomCheckBox box;
    box.setText(QStringLiteral("Hollow with wall thickness"));
    box.setFixedSize(200, 20);
    box.show();
    // The action serves as the click's receiver: its trigger() slot emits triggered, which the spy
    // counts.
    QAction owner(nullptr);
    QSignalSpy clicks(&owner, &QAction::triggered);
    bool bIgnoreNextRelease = false;
    // This call only stores the target. The box also keeps the flag's address and resets the flag
    // through it, so the flag must stay alive while clicks can arrive.
    box.SetClickTarget(&owner, SLOT(trigger()), &bIgnoreNextRelease);
    EXPECT_FALSE(box.IsClickConnected()) << "made by the first release";

    // Connecting on a release must happen once only: a second connection would make the count run
    // ahead of i. Three clicks, an odd number, leave the box checked for the next step.
    for (int i = 1; i <= 3; ++i) {
        QTest::mouseClick(&box, Qt::LeftButton);
        EXPECT_EQ(box.isChecked(), i % 2 == 1) << i;
        EXPECT_EQ(clicks.count(), i) << "once per click";
    }
    ASSERT_TRUE(box.isChecked());

    // The entry switched the box on and asked to ignore the release.
    bIgnoreNextRelease = true;
    // The ignored release still lifts the button, but it neither flips the check nor reaches the
    // target. The box clears the flag itself, so just one release is swallowed.
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(box.isDown());
    EXPECT_FALSE(bIgnoreNextRelease);
    EXPECT_EQ(clicks.count(), 3);

    // The entry's focus disconnects and disables; entering enables and the
    // next click connects again, once.
    box.DisconnectClick();
    box.setEnabled(false);
    // A disabled widget gets no mouse clicks, so the box must enable itself when the pointer
    // enters. The event is sent directly and handled before sendEvent returns, without moving a
    // real pointer.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&box, &enter);
    EXPECT_TRUE(box.isEnabled());
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_FALSE(box.isChecked());
    // One more than before: the click after the disconnect is reported, and by a single
    // connection.
    EXPECT_EQ(clicks.count(), 4);
    EXPECT_TRUE(box.IsClickConnected());
}

}  // namespace
}  // namespace prx
