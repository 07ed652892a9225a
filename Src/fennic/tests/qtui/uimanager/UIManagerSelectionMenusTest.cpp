// The face selection's pop-up menus and the select-edit panel, with fake
// builders deciding which tools can start: the rows, their shortcuts and
// enabled state, the root-override rows, the places of the menus, the menus
// built once, and the hover that moves from one menu to another.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPushButton>

#include <set>
#include <utility>
#include <vector>

#include "FennicTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "sys/UIStyle.h"

namespace fc {
namespace test {
namespace {

using SelectionMenusTest = UIManagerTest;

// Holds the id of each row the edit menu can show, 19 in all. The order doesn't matter to the
// tests, since PrepareTools only registers one fake builder per id.
const int kEditTools[] = {ToolTypeId::Replace,       ToolTypeId::Discard,        ToolTypeId::Reduce,
                          ToolTypeId::Remesh,        ToolTypeId::Extrude,        ToolTypeId::Extract,
                          ToolTypeId::Offset,        ToolTypeId::Handle,         ToolTypeId::Bridge,
                          ToolTypeId::JoinBoundary,  ToolTypeId::StitchBoundary, ToolTypeId::Separate,
                          ToolTypeId::FacePlanarCut, ToolTypeId::AlignToTarget,  ToolTypeId::AttractToTarget,
                          ToolTypeId::FlipNormals,   ToolTypeId::FitPrimitive,   ToolTypeId::Hair,
                          ToolTypeId::SetUV};
const int kDeformTools[] = {ToolTypeId::Smooth, ToolTypeId::FaceTransform, ToolTypeId::FaceVariationalMove,
                            ToolTypeId::Deform};

struct RowView
{
    QString sText;
    QString sShortcut;
    bool bEnabled;
    QString sTextStyle;
};

// Searches below the menu's content widget at any depth, so each push button there counts as a
// row, in child order. The text and shortcut comparisons rest on that order. A null menu gives an
// empty list.
std::vector<QPushButton*> Rows(QFlyoutWidget* pMenu)
{
    return pMenu != nullptr ? pMenu->content()->findChildren<QPushButton*>().toVector().toStdVector()
                            : std::vector<QPushButton*>();
}

// Each row must hold a label named MenuRowText, because the result of findChild is used at once.
std::vector<QString> Texts(QFlyoutWidget* pMenu)
{
    std::vector<QString> vTexts;
    for (QPushButton* pRow : Rows(pMenu)) {
        vTexts.push_back(pRow->findChild<QLabel*>("MenuRowText")->text());
    }
    return vTexts;
}

// Runs parallel to Texts: entry i belongs to row i. A row without a shortcut still has the label
// and yields an empty string, so the two lists keep the same length.
std::vector<QString> Shortcuts(QFlyoutWidget* pMenu)
{
    std::vector<QString> vShortcuts;
    for (QPushButton* pRow : Rows(pMenu)) {
        vShortcuts.push_back(pRow->findChild<QLabel*>("MenuRowShortcut")->text());
    }
    return vShortcuts;
}

// Matches the whole text and gives the first hit, or null when no row has it.
QPushButton* RowOf(QFlyoutWidget* pMenu, const QString& sText)
{
    for (QPushButton* pRow : Rows(pMenu)) {
        if (pRow->findChild<QLabel*>("MenuRowText")->text() == sText) {
            return pRow;
        }
    }
    return nullptr;
}

// The menu must not be null here, unlike in Rows.
int Separators(QFlyoutWidget* pMenu)
{
    int n = 0;
    // QLabel derives from QFrame, so this search also returns the labels of the rows; the shape
    // test keeps only the horizontal lines.
    for (QFrame* pFrame : pMenu->content()->findChildren<QFrame*>()) {
        if (pFrame->frameShape() == QFrame::HLine) {
            ++n;
        }
    }
    return n;
}

// Reads the position of the proxy that embeds the menu in the graphics scene. A menu that is null
// or has no proxy gives (-1, -1), which can't equal an expected place, since those have a y of 2,
// 34, 66 or 98.
QPointF Place(QWidget* pMenu)
{
    return pMenu != nullptr && pMenu->graphicsProxyWidget() != nullptr ? pMenu->graphicsProxyWidget()->pos()
                                                                        : QPointF(-1, -1);
}

// Builders are registered once, but they look into m_Allowed each time they are asked, so a test
// can change the answer between two openings without touching the registry.
class ScriptedMenus : public SelectionMenusTest
{
protected:
    // One visible object selected; every menu tool a fake whose start the
    // set m_Allowed decides.
    void PrepareTools()
    {
        // Prepare fills in m_pManager and m_pScene, which Objects and AddTool use, so it has to
        // come first.
        Prepare();
        Objects(1, 1);
        for (const int* pList : {kEditTools, kDeformTools}) {
            // The arrays have decayed to pointers in the loop's list, so the count is regained by
            // comparing addresses: 19 for the edit tools, 4 for the deform tools.
            const size_t n = pList == kEditTools ? sizeof(kEditTools) / sizeof(int) : sizeof(kDeformTools) / sizeof(int);
            for (size_t i = 0; i < n; ++i) {
                const int nType = pList[i];
                // The id is captured by value, as nType ends with the iteration.
                AddTool(nType)->m_CanBuild = [this, nType](const ToolSelectionSummary&) {
                    return m_Allowed.count(nType) != 0;
                };
            }
        }
    }
    std::set<int> m_Allowed;
};

TEST_F(ScriptedMenus, TheEditMenuShowsTheActionsAndFollowsTheToolManagerAtEveryOpening)
{
    REQUIRE_DISPLAY();
    // A non-empty value brings the last two rows, Grow Hair and SetUV, and has to be in place
    // before the menu is first opened.
    ScopedEnvironment root("_HLVD_ROOT", TemporaryRoot().toUtf8().constData());
    PrepareTools();
    // Not Stitch Boundary, Attract To Target or Align To Target.
    m_Allowed = {ToolTypeId::Replace,     ToolTypeId::Discard,      ToolTypeId::Reduce,   ToolTypeId::Remesh,
                 ToolTypeId::Extrude,     ToolTypeId::Extract,      ToolTypeId::Offset,   ToolTypeId::Handle,
                 ToolTypeId::Bridge,      ToolTypeId::JoinBoundary, ToolTypeId::Separate, ToolTypeId::FacePlanarCut,
                 ToolTypeId::FlipNormals, ToolTypeId::FitPrimitive, ToolTypeId::Hair,     ToolTypeId::SetUV};
    UI()->OnShowEditsMenu();
    QFlyoutWidget* pMenu = UI()->GetEditsMenu();
    ASSERT_NE(pMenu, nullptr);
    EXPECT_TRUE(pMenu->isVisible());
    EXPECT_FALSE(pMenu->m_bHideOnLeave);
    EXPECT_EQ(pMenu->content()->width(), UIStyle::GetInstance()->GetPropertiesPanelInnerWidth() + 20);
    // The menu stands 5 to the right of the properties panel. The four menus lie 32 apart, at 2,
    // 34, 66 and 98.
    EXPECT_EQ(Place(pMenu), QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 2));
    EXPECT_EQ(Texts(pMenu), (std::vector<QString>{"Erase & Fill", "Discard", "Reduce", "Remesh", "Extrude", "Extract",
                                                  "Offset", "Tube Handle", "Bridge", "Join", "Weld Boundaries",
                                                  "Separate", "Plane Cut", "Align To Target", "Attract To Target",
                                                  "Flip Normals", "Fit Primitive", "Grow Hair", "SetUV"}));
    EXPECT_EQ(Shortcuts(pMenu), (std::vector<QString>{"F", "X", "Shift+R", "R", "D", "Shift+D", "Ctrl+D", "", "Ctrl+B",
                                                      "J", "", "Y", "", "", "", "", "P", "", ""}));
    EXPECT_EQ(Separators(pMenu), 1);
    for (QPushButton* pRow : Rows(pMenu)) {
        const QString sText = pRow->findChild<QLabel*>("MenuRowText")->text();
        SCOPED_TRACE(sText.toStdString());
        // These three are the ids left out of m_Allowed, so 16 of the 19 rows must be enabled.
        const bool bGreyed = sText == "Weld Boundaries" || sText == "Attract To Target" || sText == "Align To Target";
        EXPECT_EQ(pRow->isEnabled(), !bGreyed);
        EXPECT_EQ(pRow->focusPolicy(), Qt::NoFocus);
        for (QLabel* pLabel : pRow->findChildren<QLabel*>()) {
            EXPECT_EQ(pLabel->styleSheet(), bGreyed ? QString("color : #b7b4b2;") : QString("color : #6b6864;"));
        }
    }

    // Opened again with nothing startable: the same rows, all greyed.
    const std::vector<QPushButton*> vFirst = Rows(pMenu);
    // Hidden first, so that the visibility check at the end can only pass if the second call shows
    // the menu again.
    pMenu->hide();
    m_Allowed.clear();
    UI()->OnShowEditsMenu();
    EXPECT_EQ(UI()->GetEditsMenu(), pMenu);
    // Comparing the pointers, not the texts, shows that the rows were updated in place and not
    // rebuilt.
    EXPECT_EQ(Rows(pMenu), vFirst);
    for (QPushButton* pRow : vFirst) {
        EXPECT_FALSE(pRow->isEnabled());
    }
    EXPECT_TRUE(pMenu->isVisible());
}

TEST_F(ScriptedMenus, TheRootOverrideRowsComeOnlyWhenSetAtTheFirstOpening)
{
    REQUIRE_DISPLAY();
    PrepareTools();
    {
        // An empty value counts as no override: 19 rows less the two extra ones leaves 17, and the
        // separator goes with them.
        ScopedEnvironment root("_HLVD_ROOT", "");
        UI()->OnShowEditsMenu();
    }
    ASSERT_NE(UI()->GetEditsMenu(), nullptr);
    EXPECT_EQ(Texts(UI()->GetEditsMenu()).size(), 17u);
    EXPECT_EQ(Texts(UI()->GetEditsMenu()).back(), QString("Fit Primitive"));
    EXPECT_EQ(Separators(UI()->GetEditsMenu()), 0);
    // Set only after the menu exists, so the second opening must still show 17 rows. The variable
    // decides the rows when the menu is built, while their enabled state is renewed at each
    // opening.
    ScopedEnvironment root("_HLVD_ROOT", TemporaryRoot().toUtf8().constData());
    UI()->OnShowEditsMenu();
    EXPECT_EQ(Texts(UI()->GetEditsMenu()).size(), 17u);
}

TEST_F(ScriptedMenus, TheDeformMenuTestsItsRowsAndTheOtherTwoNever)
{
    REQUIRE_DISPLAY();
    PrepareTools();
    // With a single id allowed, exactly one of the four deform rows may be enabled, which would
    // also expose a row that asked about another row's tool.
    m_Allowed = {23};
    UI()->OnShowDeformMenu();
    QFlyoutWidget* pDeform = UI()->GetDeformMenu();
    ASSERT_NE(pDeform, nullptr);
    EXPECT_EQ(Texts(pDeform), (std::vector<QString>{"Smooth", "Transform", "Soft Transform", "Warp"}));
    EXPECT_EQ(Shortcuts(pDeform), (std::vector<QString>{"Ctrl+F", "T", "Shift+T", ""}));
    for (QPushButton* pRow : Rows(pDeform)) {
        EXPECT_EQ(pRow->isEnabled(), pRow == RowOf(pDeform, "Warp"));
    }
    EXPECT_EQ(Place(pDeform), QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 66));

    // m_Allowed stays as it is from here on. The rows of this menu and the next are enabled all
    // the same, so their state doesn't follow the builders.
    UI()->OnShowConvertToMenu();
    QFlyoutWidget* pConvert = UI()->GetConvertToMenu();
    ASSERT_NE(pConvert, nullptr);
    EXPECT_EQ(Texts(pConvert),
              (std::vector<QString>{"Convert to Open Part", "Convert to Solid Part", "Convert to Stamp"}));
    EXPECT_EQ(Shortcuts(pConvert), (std::vector<QString>{"", "", ""}));
    EXPECT_EQ(Place(pConvert), QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 34));
    // All three conversions are built.
    EXPECT_TRUE(RowOf(pConvert, "Convert to Open Part")->isEnabled());
    EXPECT_TRUE(RowOf(pConvert, "Convert to Solid Part")->isEnabled());
    EXPECT_TRUE(RowOf(pConvert, "Convert to Stamp")->isEnabled());

    UI()->OnShowSelectionMenu();
    QFlyoutWidget* pModify = UI()->GetSelectionMenu();
    ASSERT_NE(pModify, nullptr);
    EXPECT_EQ(Texts(pModify), (std::vector<QString>{"Select All", "Select Visible", "Expand Ring", "Contract Ring",
                                                    "Expand to Connected", "Expand to Groups", "Invert",
                                                    "Invert (Connected)", "Optimize Boundary", "Smooth Boundary",
                                                    "Create FaceGroup", "Clear FaceGroup"}));
    EXPECT_EQ(Shortcuts(pModify), (std::vector<QString>{"Ctrl+A", "", ">", "<", "E", "G", "I", "Shift+I", "O", "B",
                                                        "Ctrl+G", "Ctrl+Shift+G"}));
    EXPECT_EQ(Separators(pModify), 3);
    for (QPushButton* pRow : Rows(pModify)) {
        EXPECT_TRUE(pRow->isEnabled());
    }
    EXPECT_EQ(Place(pModify), QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 98));
}

TEST_F(ScriptedMenus, WithANonManifoldObjectThePanelHasNoConvertToAndTheMenusKeepTheirPlaces)
{
    REQUIRE_DISPLAY();
    PrepareTools();
    struct Case
    {
        bool bNonManifold;
        bool bConvertTo;
        // The expected values are 2 at the top, 32 per button, then 12: four buttons give 142,
        // three give 110.
        int nPanelTop;
    };
    for (const Case& c : {Case{false, true, 2 + 4 * 32 + 12}, Case{true, false, 2 + 3 * 32 + 12}}) {
        SCOPED_TRACE(c.bNonManifold ? "non-manifold" : "mesh");
        std::shared_ptr<MeshSO> pObject =
            c.bNonManifold ? std::make_shared<NonManifoldMeshSO>() : std::make_shared<MeshSO>();
        pObject->SetSurface(MakeBoxSurface(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 1, 1)));
        m_pScene->AddSceneObject(pObject, false);
        // The box from PrepareTools and, in the second pass, the mesh of the first are still in
        // the scene; clearing leaves the new object as the only selected one.
        m_pScene->ClearSelection();
        m_pScene->SelectObject(pObject, false, false);
        // Both passes share one UI manager, so the panel of the first is removed before the next
        // is built.
        UI()->ClearPanel();
        UI()->SetPanelMode(Number(PanelMode::SelectEdit));
        UI()->CreateSelectEditPanel();
        EXPECT_EQ(UI()->GetPanelTop(), c.nPanelTop);
        ASSERT_NE(UI()->GetEditsMenuButton(), nullptr);
        // In the second pass this must be null although the first pass made such a button, so a
        // stale pointer would show up here.
        EXPECT_EQ(UI()->GetConvertToMenuButton() != nullptr, c.bConvertTo);
        ASSERT_NE(UI()->GetDeformMenuButton(), nullptr);
        ASSERT_NE(UI()->GetSelectionMenuButton(), nullptr);
        // No Brush/Lasso strip under the buttons.
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            EXPECT_NE(pPanel->objectName(), QString("BrushLassoStrip"));
        }
        emit UI()->GetDeformMenuButton()->pressed();
        // The panel is one button shorter in the second pass, yet this menu stays at 66 and
        // doesn't move up to 34.
        EXPECT_EQ(Place(UI()->GetDeformMenu()), QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 66));
        emit UI()->GetSelectionMenuButton()->pressed();
        EXPECT_EQ(Place(UI()->GetSelectionMenu()),
                  QPointF(UIStyle::GetInstance()->GetPropertiesPanelWidth() + 5, 98));
        // The menu hands its rows to its button, so that a drag from the
        // button can choose one.
        EXPECT_EQ(UI()->GetSelectionMenuButton()->GetMenuButtons().size(), 12);
    }
}

TEST_F(ScriptedMenus, EnteringAnotherMenuButtonMovesToItsMenu)
{
    REQUIRE_DISPLAY();
    PrepareTools();
    UI()->ClearPanel();
    UI()->SetPanelMode(Number(PanelMode::SelectEdit));
    UI()->CreateSelectEditPanel();
    QToolPaneMenuButton* pEdit = UI()->GetEditsMenuButton();
    QToolPaneMenuButton* pDeform = UI()->GetDeformMenuButton();
    ASSERT_NE(pEdit, nullptr);
    ASSERT_NE(pDeform, nullptr);
    EXPECT_EQ(UI()->FindOpenMenu(), nullptr);
    QEvent enter(QEvent::Enter);
    // Entering a button while no menu is open already opens its menu, without a press. sendEvent
    // doesn't take the event over, so the one on the stack can be sent twice.
    QApplication::sendEvent(pEdit, &enter);
    ASSERT_NE(UI()->GetEditsMenu(), nullptr);
    EXPECT_EQ(UI()->FindOpenMenu(), UI()->GetEditsMenu());
    QApplication::sendEvent(pDeform, &enter);
    EXPECT_FALSE(UI()->GetEditsMenu()->isVisible());
    EXPECT_EQ(UI()->FindOpenMenu(), UI()->GetDeformMenu());
    EXPECT_EQ(UI()->OpenMenuForButton(nullptr), nullptr);
    // A panel switch hides the menus.
    UI()->SetPanelMode(Number(PanelMode::None));
    UI()->UpdateToolPanel();
    EXPECT_EQ(UI()->FindOpenMenu(), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc
