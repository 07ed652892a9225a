// The side panel's construction and its pages' sections: every widget with
// its size, text, look and the slot its signal reaches.

#include "qtui/printpanel/QPRXPanelWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

#include "Core/ToolManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "prx/model/PRXActionHandler.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/PrintServicesMgr.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QPropertiesPanelWidget.h"
#include "qtui/panels/QSceneGraphWidget.h"
#include "qtui/fcUnitsConfigBar.h"
#include "qtui/printpanel/PRXPanelRecipes.h"
#include "qtui/widgets/QCustomCheckBox.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QDraggableDoubleSpinBox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/QToggleBox.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"
#include "sys/UIStyle.h"

namespace fc {

using namespace prxpanel;

// A count and not a flag, because busy scopes may nest: two of them take it 0, 1, 2, 1, 0, and the
// panel counts as busy until the outermost one ends.
int QPRXPanelWidget::s_nPanelBusy = 0;
// Shared by all instances and not owned. The constructor clears it, and the destructor clears it
// when it points at the dying panel, so that it doesn't outlive the object it names.
IFocusedTextEntryWidget* QPRXPanelWidget::s_pFocusedEntry = nullptr;

// The increment is paired with the decrement in the destructor, so an early return from the
// guarded block still restores the count.
QPRXPanelWidget::BusyScope::BusyScope() { ++s_nPanelBusy; }

QPRXPanelWidget::BusyScope::~BusyScope() { --s_nPanelBusy; }

namespace {

// The instance pointer is dereferenced unchecked, so the style object has to exist before a panel
// or one of its widgets is built.
const UIStyle& Style() { return *UIStyle::GetInstance(); }

// %1 is the text's distance from the tile's left edge and has to clear the icon, which starts 6 px
// in. createFileButtonsRow fills it in for each tile.
const char* const kTileStyle = "QPushButton { padding-left: %1px; text-align: left; background-color: transparent; "
                               "border: none; color : #6b6864;} QPushButton:hover { background-color:  #c2bdb9; }";
// Export tiles carry no visible icon, so their text is centred and needs no left padding.
const char* const kExportTileStyle =
    "QPushButton { text-align: center; background-color: transparent; border: none; color : #6b6864;} "
    "QPushButton:hover { background-color:  #c2bdb9; }";

// A tile of the file row or the send row: a frame of the tile's size
// holding its button.
QWidget* NewTileFrame(QPushButton* pButton, const QString& sStyle)
{
    auto* pTile = new QPropertiesPanelWidget(nullptr, Qt::WindowFlags(), true);
    if (!sStyle.isEmpty()) {
        pTile->setStyleSheet(sStyle);
    }
    // The frame copies the button's present size, so the button must have its final size before it
    // is passed in.
    pTile->setFixedSize(pButton->size());
    auto* pColumn = new QVBoxLayout(pTile);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->addWidget(pButton);
    return pTile;
}

// Borrowed from the main window, not owned. The result is null without a main window, and callers
// test for null as well before they use the list.
QSceneGraphWidget* PrintObjectList()
{
    MainWindow* pWindow = MainWindow::GetInstance();
    return pWindow != nullptr ? pWindow->GetPRXObjectBrowser() : nullptr;
}

}  // namespace

// Sets up the panel's empty column and its event subscription only. The sections are built by the
// create...Page methods, which return a content widget without a parent that the caller has to
// place.
QPRXPanelWidget::QPRXPanelWidget(prx::PRXActionHandler* pActionHandler, QWidget* pParent)
    : QWidget(pParent), m_pActionHandler(pActionHandler)
{
    // A new panel starts with no focused entry, whatever an earlier panel left behind.
    s_pFocusedEntry = nullptr;
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("PRXPanelWidget"));
    setStyleSheet(QStringLiteral("QWidget#PRXPanelWidget {background-color: transparent;}") +
                  Style().GetPanelWidgetStyle());
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(0, 0, 0, 0);
    // Content gathers at the top; without the alignment, spare height would be spread between the
    // items.
    pLayout->setAlignment(Qt::AlignTop);
    subscribeToToolEvents();
}

QPRXPanelWidget::~QPRXPanelWidget()
{
    // Undoes the constructor's subscription, and does so first, so that no tool event arrives
    // while the members below are being released.
    unsubscribeFromToolEvents();
    if (m_pOverhangsSupportPanel != nullptr) {
        // deleteLater leaves the deletion to the event loop instead of deleting here, which
        // matters when the widget is still busy with an event. The member is cleared so that
        // nothing later in the teardown uses it.
        m_pOverhangsSupportPanel->deleteLater();
        m_pOverhangsSupportPanel = nullptr;
    }
    if (m_pPrinterFlyout != nullptr) {
        m_pPrinterFlyout->deleteLater();
        m_pPrinterFlyout = nullptr;
    }
    // Only the panel's own registration is withdrawn; another entry that has taken the focus
    // meanwhile keeps it.
    if (s_pFocusedEntry == this) {
        s_pFocusedEntry = nullptr;
    }
    // The print object list belongs to the main window, which drops it
    // when print preparation ends; it must not go with the panel.
    if (QSceneGraphWidget* pList = PrintObjectList(); pList != nullptr && isAncestorOf(pList)) {
        pList->hide();
        // QWidget's destructor deletes the remaining children after this body has run, so this is
        // the last moment to move the list out. The main window can't be null here, because
        // PrintObjectList has just found the list through it.
        pList->setParent(MainWindow::GetInstance());
    }
}

// The printer bed's units take precedence, and the scene's units serve only while there is no bed.
// The units row picks its starting entry with this, whereas the repair amounts go by the scene's
// units directly.
int QPRXPanelWidget::PrintUnits()
{
    if (const std::shared_ptr<prx::PrinterBed> pBed = prx::GetPrinterBed()) {
        return pBed->GetUnits();
    }
    return SceneUnits();
}

// A QWidget subclass doesn't draw its style sheet background by itself. Drawing PE_Widget through
// the current style does that, so without this override the panel's style sheet background would
// not appear.
void QPRXPanelWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Makes the empty content widget that each page starts from. The widget is returned and its column
// handed out through pLayout, which the section methods then fill from top to bottom.
QWidget* QPRXPanelWidget::NewPageContent(QVBoxLayout*& pLayout) const
{
    auto* pContent = new QWidget;
    // The style below selects by this name, which keeps the transparent, borderless look to the
    // content widget and off its children. Renaming one without the other would lose the look.
    pContent->setObjectName(QStringLiteral("scrollwidget"));
    pContent->setStyleSheet(QStringLiteral(
        "QWidget#scrollwidget { background-color: transparent; border : none; color : #6b6864;}"));
    pLayout = new QVBoxLayout(pContent);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setAlignment(Qt::AlignTop);
    return pContent;
}

// The page for printing on a printer. Sections appear in the order of the calls, so moving a call
// moves its section.
QWidget* QPRXPanelWidget::createPrinterPage()
{
    QVBoxLayout* pLayout = nullptr;
    QWidget* pContent = NewPageContent(pLayout);
    createFileButtonsRow(pLayout);
    createPrinterSection(pLayout);
    createShellsSection(pLayout);
    createTransformRow(pLayout);
    createRepairRow(pLayout);
    createSupportsRow(pLayout);
    return pContent;
}

// Differs from the printer page in two ways: the services section stands where the shells section
// was and has its own shells button, and there is no supports row. Sections used by both pages
// store their widgets in the same members, so after both are built the members point at the later
// page's widgets.
QWidget* QPRXPanelWidget::createServicesPage()
{
    QVBoxLayout* pLayout = nullptr;
    QWidget* pContent = NewPageContent(pLayout);
    createFileButtonsRow(pLayout);
    createPrinterSection(pLayout);
    createServicesSection(pLayout);
    createTransformRow(pLayout);
    createRepairRow(pLayout);
    return pContent;
}

// Holds a single section, whose Done button leaves the page through exitAdvanceTools.
QWidget* QPRXPanelWidget::createTransformPage()
{
    QVBoxLayout* pLayout = nullptr;
    QWidget* pContent = NewPageContent(pLayout);
    createTransformToolsSection(pLayout);
    return pContent;
}

// Analysis comes above the repair tools; the Done button at the end of the repair section serves
// the whole page.
QWidget* QPRXPanelWidget::createRepairPage()
{
    QVBoxLayout* pLayout = nullptr;
    QWidget* pContent = NewPageContent(pLayout);
    createAnalysisSection(pLayout);
    createRepairToolsSection(pLayout);
    return pContent;
}

// Builds three tiles from a table: each gets its button from NewIconTile, a frame around it from
// NewTileFrame, and its slot once the loop is over.
void QPRXPanelWidget::createFileButtonsRow(QVBoxLayout* pLayout)
{
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(3);
    pRow->setContentsMargins(0, 0, 0, 0);
    int vWidths[3];
    // Tile widths depend on the language, since the captions are translated; heights, icons and
    // paddings don't.
    FileTileWidths(Config::GetInstance()->GetLocale(), vWidths);
    // nPadding has to exceed the icon's 6 px inset plus its width. Import needs 6 + 20 = 26 and
    // has 32, leaving a 6 px gap; Open needs 6 + 26 = 32 and has 36, leaving 4.
    struct Tile
    {
        const char* pName;
        QString sText;
        const char* pImage;
        int nIconWidth;
        int nPadding;
    };
    const Tile vTiles[3] = {{"ImportTile", tr("Import"), "prx_import.png", 20, 32},
                            {"OpenTile", tr("Open"), "prx_open.png", 26, 36},
                            {"ModifyTile", tr("Modify"), "prx_exit_prx2x_new.png", 20, 32}};
    QPushButton* vButtons[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Tile& tile = vTiles[i];
        vButtons[i] = NewIconTile(tile.sText, QString::fromLatin1(tile.pImage), tile.nIconWidth, 20, vWidths[i], 40,
                                  QString::fromLatin1(kTileStyle).arg(tile.nPadding));
        vButtons[i]->setObjectName(QString::fromLatin1(tile.pName));
        vButtons[i]->setContentsMargins(2, 0, 0, 0);
        pRow->addWidget(NewTileFrame(vButtons[i], QStringLiteral("background-color: #ede8e4;")));
    }
    // The slots are tied to the tiles by index, so reordering the table means reordering these
    // three lines as well.
    connect(vButtons[0], &QPushButton::clicked, this, &QPRXPanelWidget::OnImportFile);
    connect(vButtons[1], &QPushButton::clicked, this, &QPRXPanelWidget::OnOpenFile);
    connect(vButtons[2], &QPushButton::clicked, this, &QPRXPanelWidget::onBackToFennic);
    pLayout->addLayout(pRow);
}

// Builds the printer button and, unless a print service is in use, the properties button and
// material list below it. The wiring method is called in both cases, after the widgets exist.
void QPRXPanelWidget::createPrinterSection(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QStringLiteral("PrinterSection"));
    m_pPrinterButton = new QToolPaneMenuButton(QString(), nullptr);
    m_pPrinterButton->setObjectName(QStringLiteral("PrinterButton"));
    m_pPrinterButton->setFlat(true);
    m_pPrinterButton->setFixedSize(220, 32);
    m_pPrinterButton->setFont(Style().GetFont());
    m_pPrinterButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    m_pPrinterButton->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; background-color: #ede8e4; border: 0px solid #ede8e4; padding-left: 10px;}"
        "                                      QPushButton:hover { background-color: #c2bdb9; color : #ffffff; }"
        "                                      QPushButton:checked { background-color: #888480; color : #ffffff; }"));
    // The layout sits on the button itself, which makes the arrow a child drawn over the button's
    // right end. A plain QWidget ignores mouse presses, so a click on the arrow still reaches the
    // button.
    auto* pArrowRow = new QHBoxLayout(m_pPrinterButton);
    pArrowRow->setContentsMargins(0, 0, 7, 0);
    auto* pArrow = new QWidget;
    pArrow->setFixedSize(16, 16);
    pArrow->setStyleSheet(QStringLiteral("QWidget{ image: url(:/menu_arrow.png); background-color:none; }"));
    pArrowRow->addWidget(pArrow, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The printer choice opens with the printer flyout.
    m_pPrinterButton->setEnabled(false);
    pColumn->addWidget(m_pPrinterButton);

    // Printer properties and printer materials apply to a local printer only, so this is decided
    // once, at build time. A switch to or from a service shows here only after the section is
    // built again.
    if (!prx::PrintServicesMgr::IsServiceInUse()) {
        m_pPrinterPropertiesBlock = new QWidget;
        m_pPrinterPropertiesBlock->setObjectName(QStringLiteral("PrinterPropertiesBlock"));
        auto* pBlock = new QVBoxLayout(m_pPrinterPropertiesBlock);
        pBlock->setContentsMargins(0, 0, 0, 0);
        QPushButton* pProperties = NewFilledButton(tr("Printer Properties..."), 220, 25);
        pProperties->setObjectName(QStringLiteral("PrinterPropertiesButton"));
        pProperties->setEnabled(false);
        pBlock->addWidget(pProperties);
        m_pPrinterMaterialCombo = new QCustomCombobox(this);
        m_pPrinterMaterialCombo->setObjectName(QStringLiteral("PrinterMaterialCombo"));
        m_pPrinterMaterialCombo->setFont(Style().GetSmallFont());
        m_pPrinterMaterialCombo->setStyleSheet(Style().GetComboBoxStyle());
        m_pPrinterMaterialCombo->setContentsMargins(2, 0, 2, 0);
        m_pPrinterMaterialCombo->setFixedSize(220, 24);
        m_pPrinterMaterialCombo->ApplyListStyle();
        m_pPrinterMaterialCombo->setEnabled(false);
        pBlock->addWidget(m_pPrinterMaterialCombo);
        pColumn->addWidget(m_pPrinterPropertiesBlock);
        WirePrinterSection(pProperties);
    } else {
        // The null block marks that this section has no printer properties, and the null argument
        // tells the wiring the same about the button.
        m_pPrinterPropertiesBlock = nullptr;
        WirePrinterSection(nullptr);
    }
    pLayout->addWidget(pFrame, 0, Qt::AlignTop);
}

void QPRXPanelWidget::createShellsSection(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QStringLiteral("ShellsSection"));
    pFrame->setFixedSize(240, 140);
    // Adding the list to the column makes it a child of this frame, which is why the destructor
    // has to hand it back to the main window. Without a list the section keeps its fixed size and
    // shows only the button row.
    if (QSceneGraphWidget* pList = PrintObjectList()) {
        pColumn->addWidget(pList);
    }
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(10);
    pRow->setAlignment(Qt::AlignRight);
    QPushButton* pShells = NewShellsButton();
    connect(pShells, &QPushButton::clicked, this, &QPRXPanelWidget::onSeparateShells);
    pRow->addWidget(pShells);
    pRow->addWidget(NewHelpButton(QStringLiteral("help_separate_shells")));
    pColumn->addLayout(pRow);
    pLayout->addWidget(pFrame);
}

// Stacks object choice, shells button, material choice, unit price and cart button in one frame.
// The first two sit in an inner column, and the rest go straight into the frame's column.
void QPRXPanelWidget::createServicesSection(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QStringLiteral("ServicesSection"));
    pFrame->setFixedWidth(240);
    auto* pInner = new QVBoxLayout;
    pInner->setContentsMargins(0, 0, 0, 0);
    pInner->setSpacing(10);
    pInner->setAlignment(Qt::AlignTop);
    // Both lists share this look and differ in name and width only.
    auto makeCombo = [this](const char* pName, int nWidth) {
        auto* pCombo = new QCustomCombobox(this);
        pCombo->setObjectName(QString::fromLatin1(pName));
        pCombo->setFont(Style().GetSmallFont());
        pCombo->setStyleSheet(Style().GetComboBoxStyle());
        pCombo->setContentsMargins(2, 0, 2, 0);
        pCombo->setFixedSize(nWidth, 24);
        pCombo->ApplyListStyle();
        // The choice of object and material comes with the services' models.
        pCombo->setEnabled(false);
        return pCombo;
    };
    auto* pObjectRow = new QHBoxLayout;
    pObjectRow->setContentsMargins(0, 0, 0, 0);
    pObjectRow->setSpacing(10);
    // 190 px for the list, 10 for the spacing and 20 for the help button make 220, the 240 px
    // frame less its two 10 px margins.
    m_pServiceObjectCombo = makeCombo("ServiceObjectCombo", 190);
    m_pServicesHelpButton = NewHelpButton(QStringLiteral("help_services_panel"));
    pObjectRow->addWidget(m_pServiceObjectCombo);
    pObjectRow->addWidget(m_pServicesHelpButton, 0, Qt::AlignRight);
    pInner->addLayout(pObjectRow);
    auto* pShellsRow = new QHBoxLayout;
    pShellsRow->setContentsMargins(0, 0, 0, 0);
    pShellsRow->setSpacing(10);
    pShellsRow->setAlignment(Qt::AlignRight);
    QPushButton* pShells = NewShellsButton();
    connect(pShells, &QPushButton::clicked, this, &QPRXPanelWidget::onSeparateShells);
    pShellsRow->addWidget(pShells);
    pShellsRow->addWidget(NewHelpButton(QStringLiteral("help_separate_shells")));
    pInner->addLayout(pShellsRow);
    pColumn->addLayout(pInner);

    m_pServiceMaterialCombo = makeCombo("ServiceMaterialCombo", 220);
    pColumn->addWidget(m_pServiceMaterialCombo);
    // This text stands until a real one is set. A null text from MakeUnitPriceText means that it
    // should stay.
    m_pUnitPriceButton = NewPriceButton(tr("..updating price.."));
    m_pUnitPriceButton->setObjectName(QStringLiteral("UnitPriceButton"));
    // Goes straight to the services manager without a slot of the panel. Qt drops the connection
    // when the button is deleted, so rebuilding the page leaves no stale one behind.
    connect(m_pUnitPriceButton, &QPushButton::clicked, prx::PrintServicesMgr::Instance(),
            &prx::PrintServicesMgr::refreshPrices);
    pColumn->addWidget(m_pUnitPriceButton);
    m_pAddRemoveCartButton = NewFilledButton(tr("Remove from Cart"), 220, 25);
    m_pAddRemoveCartButton->setObjectName(QStringLiteral("AddRemoveCartButton"));
    m_pAddRemoveCartButton->setEnabled(false);
    pColumn->addWidget(m_pAddRemoveCartButton);
    // Runs last because the lists, the price button and the cart button must all be in their
    // members before they can be wired.
    WireServicesSection();
    pLayout->addWidget(pFrame);
}

namespace {

// A 240 x 52 row: icon, action button, optional settings button.
QWidget* NewToolRow(const char* pName, const QString& sIcon, QPushButton* pButton, QPushButton* pSettings)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QString::fromLatin1(pName));
    // The frame's 10 px margins leave 52 - 20 = 32 px of height, enough for the 30 px action
    // button and the 28 px icon.
    pFrame->setFixedSize(240, 52);
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(10);
    pRow->setAlignment(Qt::AlignLeft);
    pRow->addWidget(NewIconWidget(sIcon, 28, 28));
    pRow->addWidget(pButton);
    // A null settings button is allowed and just leaves the right end of the row empty, as in the
    // transform row.
    if (pSettings != nullptr) {
        pRow->addWidget(pSettings);
    }
    pColumn->addLayout(pRow);
    return pFrame;
}

}  // namespace

// The button has no member and no wiring method, since it is enabled from the start and does
// nothing but open the transform page's tools.
void QPRXPanelWidget::createTransformRow(QVBoxLayout* pLayout)
{
    QPushButton* pButton = NewActionButton(tr("Transform"), 158, 30);
    pButton->setObjectName(QStringLiteral("TransformButton"));
    connect(pButton, &QPushButton::clicked, this, &QPRXPanelWidget::onLaunchTransformTools);
    pLayout->addWidget(NewToolRow("TransformRow", QStringLiteral(":/prx_transform.png"), pButton, nullptr));
}

// The repair button starts disabled, but the settings button beside it stays usable, so the repair
// tools can be opened even when nothing can be repaired directly.
void QPRXPanelWidget::createRepairRow(QVBoxLayout* pLayout)
{
    m_pRepairButton = NewActionButton(tr("Repair Selected"), 158, 30);
    m_pRepairButton->setObjectName(QStringLiteral("RepairButton"));
    m_pRepairButton->setEnabled(false);
    // The bar lies over the button rather than beside it, so only the button is added to the row
    // and the row keeps its width while the bar shows.
    m_pRepairProgress = NewOverlayProgress(m_pRepairButton);
    QPushButton* pSettings = NewSettingsButton();
    pSettings->setObjectName(QStringLiteral("RepairToolsButton"));
    connect(pSettings, &QPushButton::clicked, this, &QPRXPanelWidget::onLaunchRepairTools);
    // Needs the button and its bar, so it comes after both are in their members.
    WireRepairRow();
    pLayout->addWidget(NewToolRow("RepairRow", QStringLiteral(":/prx_repair2x.png"), m_pRepairButton, pSettings));
}

// Built like the repair row, except that the settings button starts disabled too. That button has
// no member, so the wiring gets it as an argument.
void QPRXPanelWidget::createSupportsRow(QVBoxLayout* pLayout)
{
    m_pSupportButton = NewActionButton(tr("Add Supports"), 158, 30);
    m_pSupportButton->setObjectName(QStringLiteral("SupportButton"));
    m_pSupportButton->setEnabled(false);
    m_pSupportProgress = NewOverlayProgress(m_pSupportButton);
    QPushButton* pSettings = NewSettingsButton();
    pSettings->setObjectName(QStringLiteral("SupportToolsButton"));
    pSettings->setEnabled(false);
    WireSupportsRow(pSettings);
    pLayout->addWidget(
        NewToolRow("SupportsRow", QStringLiteral(":/prx_support_structure2x.png"), m_pSupportButton, pSettings));
}

// Builds two arrangements of one row: a narrow export tile beside the send tile, and a full-width
// export tile that starts hidden. The narrow pair takes 86 + 4 + 150 = 240 px, exactly the width
// of the wide tile.
void QPRXPanelWidget::createSendToPrinterRow(QVBoxLayout* pLayout)
{
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(4);
    pRow->setContentsMargins(0, 0, 0, 0);
    // Returns the frame together with its button, because each has its own use: the frame is what
    // gets laid out, shown or hidden, while the button is what gets named and connected.
    auto makeTile = [](const QString& sText, const char* pImage, int nIcon, int nWidth, const QString& sStyle) {
        QPushButton* pButton = NewIconTile(sText, QString::fromLatin1(pImage), nIcon, nIcon, nWidth, 40, sStyle);
        QWidget* pTile = NewTileFrame(pButton, QString());
        pTile->setFont(Style().GetSmallFont());
        pTile->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        return std::make_pair(pTile, pButton);
    };
    const QString sExportStyle = QString::fromLatin1(kExportTileStyle);
    // An icon size of 0 leaves the picture no room, so the tile shows its text alone.
    auto [pExportTile, pExport] = makeTile(tr("Export..."), "none.png", 0, 86, sExportStyle);
    // The text starts at 43 px: the icon's 6 px inset and 32 px width take 38, which leaves a gap
    // of 5. The disabled rule has to be spelled out here, since the send button can be switched
    // off.
    auto [pSendTile, pSend] = makeTile(
        tr("Send to Printer"), "prx_print2x.png", 32, 150,
        QStringLiteral("QPushButton { padding-left: 43px; text-align: left; background-color: transparent; border: "
                       "none; color : #6b6864;} QPushButton:hover { background-color:  #c2bdb9; } "
                       "QPushButton:disabled { background-color:  #c2bdb9; color : lightgrey;}"));
    auto [pWideTile, pWideExport] = makeTile(tr("Export..."), "none.png", 0, 240, sExportStyle);
    pSend->setContentsMargins(0, 0, 0, 0);
    pExport->setObjectName(QStringLiteral("ExportTile"));
    pSend->setObjectName(QStringLiteral("SendTile"));
    pWideExport->setObjectName(QStringLiteral("WideExportTile"));
    // The members keep the frames, not the buttons; hiding only a button would leave its empty
    // frame in the row.
    m_pExportTile = pExportTile;
    m_pSendTile = pSendTile;
    m_pWideExportTile = pWideTile;
    connect(pExport, &QPushButton::clicked, this, &QPRXPanelWidget::Save);
    connect(pSend, &QPushButton::clicked, this, &QPRXPanelWidget::onSendToPrinter);
    // Both export tiles lead to Save, so it makes no difference to the user which one is visible.
    connect(pWideExport, &QPushButton::clicked, this, &QPRXPanelWidget::Save);
    pRow->addWidget(m_pExportTile);
    pRow->addWidget(m_pSendTile, 0, Qt::AlignLeft);
    pLayout->addLayout(pRow);
    // Hidden before it joins the column, so it takes no height until it is shown in place of the
    // pair.
    m_pWideExportTile->hide();
    pLayout->addWidget(m_pWideExportTile);
}

// The frame's 45 px less two 10 px margins leaves 25, just the height of the review button. A
// second visible widget in the column would not fit.
void QPRXPanelWidget::createCartRow(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QStringLiteral("CartRow"));
    pFrame->setFixedSize(240, 45);
    // Qt shows the doubled ampersand as a single one; a lone one would vanish and mark the next
    // character as a shortcut.
    QPushButton* pReview = NewFilledButton(tr("Review Cart && Order"), 220, 25);
    pReview->setObjectName(QStringLiteral("ReviewCartButton"));
    pReview->setEnabled(false);
    WireCartRow(pReview);
    pColumn->addWidget(pReview);
    // The total's text is kept current with the cart; the row shows the
    // cart through Review Cart && Order. The row owns the button.
    m_pCartTotalButton = NewPriceButton(tr("..updating total price.."));
    m_pCartTotalButton->setObjectName(QStringLiteral("CartTotalButton"));
    // The button is parented by hand because it never enters a layout, which would otherwise have
    // done it. Without a parent it would be a separate window when shown, and nobody would delete
    // it.
    m_pCartTotalButton->setParent(pFrame);
    m_pCartTotalButton->hide();
    connect(m_pCartTotalButton, &QPushButton::clicked, prx::PrintServicesMgr::Instance(),
            &prx::PrintServicesMgr::refreshPrices);
    pLayout->addWidget(pFrame, 0, Qt::AlignTop);
}

// Builds the Size, Move and Rotate rows together and shows one at a time under the mode buttons.
// The rows must exist before their number boxes are connected, and the uniform toggle before it is
// checked.
void QPRXPanelWidget::createTransformToolsSection(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QStringLiteral("TransformToolsSection"));
    pFrame->setFixedSize(240, 290);
    pFrame->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pColumn->addLayout(
        NewSectionHeader(QStringLiteral(":/prx_transform.png"), tr("Transform:"), QStringLiteral("help_printer_panel")));

    m_pTransformToolsBg = new QWidget;
    m_pTransformToolsBg->setFixedSize(220, 94);
    m_pTransformToolsBg->setObjectName(QStringLiteral("transformToolsBg"));
    m_pTransformToolsBg->setStyleSheet(QStringLiteral(
        "QWidget#transformToolsBg { border-image: url(:/prx_scale_bg.png); background-color:none; } "));
    auto* pBgColumn = new QVBoxLayout(m_pTransformToolsBg);
    pBgColumn->setContentsMargins(0, 0, 0, 0);
    auto* pModes = new QHBoxLayout;
    pModes->setContentsMargins(0, 0, 0, 0);
    pModes->setSpacing(8);
    // Three buttons of 68 px with two gaps of 8 px fill the 220 px background exactly, so a wider
    // button or gap needs a wider background. The lambda appends ".png" itself, so image names are
    // given without it.
    auto makeMode = [](const QString& sText, const char* pImage) {
        auto* pButton = new QToolbarButton(sText, QString(), QString(), 0, false, nullptr);
        pButton->setFont(Style().GetTinyFont());
        pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pButton->setFixedSize(68, 42);
        const QString sStyle = QStringLiteral("QPushButton { background : none; text-align:bottom; border: none; "
                                              "image: url(:/%1.png); padding-bottom : 0px; }")
                                   .arg(QString::fromLatin1(pImage));
        // The same sheet goes in twice, so both of the button's styles look alike.
        pButton->SetStyleSheets(sStyle, sStyle);
        pButton->setEnabled(true);
        return pButton;
    };
    m_pSizeButton = makeMode(tr("Size"), "prx_scale");
    m_pMoveButton = makeMode(tr("Move"), "prx_move");
    m_pRotateButton = makeMode(tr("Rotate"), "prx_rotate");
    // Has to agree with the rows below: the scale row is the one left visible.
    m_pSizeButton->setChecked(true);
    connect(m_pSizeButton, &QToolbarButton::onButtonClicked, this, &QPRXPanelWidget::OnScale);
    connect(m_pMoveButton, &QToolbarButton::onButtonClicked, this, &QPRXPanelWidget::OnMove);
    connect(m_pRotateButton, &QToolbarButton::onButtonClicked, this, &QPRXPanelWidget::OnRotate);
    pModes->addWidget(m_pSizeButton);
    pModes->addWidget(m_pMoveButton);
    pModes->addWidget(m_pRotateButton);
    pBgColumn->addLayout(pModes);

    // The scale and move boxes live in local arrays, just long enough to be connected. The rotate
    // boxes go into members instead, from which ConnectTransformSpins reads them.
    QDoubleSpinBox* vScale[3] = {};
    QDoubleSpinBox* vMove[3] = {};
    // Only the scale row asks for the uniform toggle; the move row passes null and gets none.
    m_pScaleRow = createAxisRow(vScale[0], vScale[1], vScale[2], &m_pUniformScaleToggle);
    m_pScaleRow->setObjectName(QStringLiteral("ScaleRow"));
    m_pMoveRow = createAxisRow(vMove[0], vMove[1], vMove[2], nullptr);
    m_pMoveRow->setObjectName(QStringLiteral("MoveRow"));
    QList<QPushButton*> vRotateButtons;
    m_pRotateRow = createRotateRow(m_pRotateX, m_pRotateY, m_pRotateZ, vRotateButtons);
    m_pRotateRow->setObjectName(QStringLiteral("RotateRow"));
    pBgColumn->addWidget(m_pScaleRow);
    pBgColumn->addWidget(m_pMoveRow);
    pBgColumn->addWidget(m_pRotateRow);
    // The 94 px background holds the 42 px mode buttons and one 43 px row, 85 px together, so at
    // most one of the three rows may be visible at a time.
    m_pMoveRow->hide();
    m_pRotateRow->hide();
    pColumn->addWidget(m_pTransformToolsBg);
    // Must follow createRotateRow, which sets the three rotate members that this call reads.
    ConnectTransformSpins(vScale, vMove);
    // setChecked doesn't emit clicked, so setting the starting state never runs the slot connected
    // on the next line; only a user's click does.
    m_pUniformScaleToggle->setChecked(true);
    connect(m_pUniformScaleToggle, &QPushButton::clicked, this, &QPRXPanelWidget::onUniformScaleToggle);
    // All six buttons share one slot; createRotateRow gives each an object name that tells its
    // direction and axis.
    for (QPushButton* pButton : vRotateButtons) {
        connect(pButton, &QPushButton::clicked, this, &QPRXPanelWidget::onRotateIncrement);
    }

    pColumn->addLayout(createUnitsRow());
    m_pMoveToPlatformButton = NewActionButton(tr("Move to Platform"), 220, 24);
    m_pMoveToPlatformButton->setObjectName(QStringLiteral("MoveToPlatformButton"));
    m_pFitToBuildVolumeButton = NewActionButton(tr("Fit To Build Volume"), 220, 24);
    m_pFitToBuildVolumeButton->setObjectName(QStringLiteral("FitToBuildVolumeButton"));
    connect(m_pMoveToPlatformButton, &QPushButton::clicked, this, &QPRXPanelWidget::onMoveToPrintPlatform);
    connect(m_pFitToBuildVolumeButton, &QPushButton::clicked, this, &QPRXPanelWidget::onFitToBuildVolume);
    pColumn->addWidget(m_pMoveToPlatformButton, 0, Qt::AlignCenter);
    pColumn->addWidget(m_pFitToBuildVolumeButton, 0, Qt::AlignCenter);
    QPushButton* pDone = NewDoneButton();
    connect(pDone, &QPushButton::clicked, this, &QPRXPanelWidget::exitAdvanceTools);
    pColumn->addWidget(pDone, 0, Qt::AlignCenter);
    pLayout->addWidget(pFrame, 0, Qt::AlignTop);
}

// Gives the nine number boxes their ranges and binds each to the action handler in both
// directions. The rows of the table are scale, move and rotate, and within a row the box, the edit
// and the push for one axis share an index.
void QPRXPanelWidget::ConnectTransformSpins(QDoubleSpinBox* const (&vScale)[3], QDoubleSpinBox* const (&vMove)[3])
{
    prx::PRXActionHandler* pHandler = m_pActionHandler;
    QDoubleSpinBox* const vRotate[3] = {m_pRotateX, m_pRotateY, m_pRotateZ};
    using Handler = prx::PRXActionHandler;
    using Edit = void (Handler::*)(double);
    using Push = void (Handler::*)(double);
    struct Row
    {
        // Points at the first of three boxes in an array that belongs to this call or its caller.
        // The table is used only within this function, so the pointer doesn't outlast the array.
        QDoubleSpinBox* const* vSpins;
        int nDecimals;
        // The table's numbers follow this order: value, minimum, maximum, step. Scale thus starts
        // at 1 with steps of 0.1, and rotation at 0 within 0 to 360.
        double fValue, fMin, fMax, fStep;
        Edit vEdits[3];
        Push vPushes[3];
    };
    const Row vRows[3] = {
        {vScale, 1, 1.0, 0.001, 10000.0, 0.1, {&Handler::onScaleChangedX, &Handler::onScaleChangedY, &Handler::onScaleChangedZ},
         {&Handler::Tool_onScaleChangedX, &Handler::Tool_onScaleChangedY, &Handler::Tool_onScaleChangedZ}},
        {vMove, 1, 0.0, -10000.0, 10000.0, 1.0, {&Handler::onOffsetChangedX, &Handler::onOffsetChangedY, &Handler::onOffsetChangedZ},
         {&Handler::Tool_onOffsetChangedX, &Handler::Tool_onOffsetChangedY, &Handler::Tool_onOffsetChangedZ}},
        {vRotate, 2, 0.0, 0.0, 360.0, 1.0, {&Handler::onRotateChangedX, &Handler::onRotateChangedY, &Handler::onRotateChangedZ},
         {&Handler::Tool_onRotateChangedX, &Handler::Tool_onRotateChangedY, &Handler::Tool_onRotateChangedZ}},
    };
    for (const Row& row : vRows) {
        for (int i = 0; i < 3; ++i) {
            QDoubleSpinBox* pSpin = row.vSpins[i];
            // Decimals come first because Qt rounds the range and the value to them. These
            // settings replace the ones made in the axis boxes, whose minimum of 0.1 would keep
            // the move row from taking negative offsets.
            pSpin->setDecimals(row.nDecimals);
            pSpin->setMinimum(row.fMin);
            pSpin->setMaximum(row.fMax);
            pSpin->setSingleStep(row.fStep);
            // Set before the connections are made, so the starting values don't reach the handler
            // as if the user had typed them.
            pSpin->setValue(row.fValue);
            // Without a handler the boxes still show and take numbers, but these have no effect.
            if (pHandler != nullptr) {
                connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), pHandler, row.vEdits[i]);
                // The way back, from handler to box. setValue emits valueChanged only when the
                // value really changes, so an echo of the value just typed ends here instead of
                // circling between the two.
                connect(pHandler, row.vPushes[i], pSpin, &QDoubleSpinBox::setValue);
            }
            // The focus signals exist only in the draggable class, while the table holds the base
            // type. Every box made by NewValueLine passes this cast.
            if (auto* pDraggable = qobject_cast<QDraggableDoubleSpinBox*>(pSpin)) {
                connect(pDraggable, &QDraggableDoubleSpinBox::onFocusIn, this, &QPRXPanelWidget::onLineEditFocusIn);
                connect(pDraggable, &QDraggableDoubleSpinBox::onFocusOut, this, &QPRXPanelWidget::onLineEditFocusOut);
            }
        }
    }
}

// Builds one 220 px row of three axis boxes and returns the boxes through the reference
// parameters. The toggle is made only when the caller passes a place to store it.
QWidget* QPRXPanelWidget::createAxisRow(QDoubleSpinBox*& pX, QDoubleSpinBox*& pY, QDoubleSpinBox*& pZ,
                                        QPushButton** ppUniformToggle)
{
    auto* pRow = new QWidget;
    pRow->setFixedSize(220, 43);
    pRow->setObjectName(tr("panel"));
    pRow->setStyleSheet(QStringLiteral("QWidget#panel { background : none; }"));
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(3, 0, 3, 0);
    pLayout->setSpacing(0);
    // Each box takes 10 + 4 + 2 + 44 = 60 px for label, gap, colour mark and number. Three of
    // them, the 17 px toggle and the 6 px of margins make 203 of the row's 220.
    pLayout->addLayout(createAxisBox(QObject::tr("X:"), QStringLiteral("#FF1D25"), pX));
    pLayout->addLayout(createAxisBox(QObject::tr("Y:"), QStringLiteral("#1BA87D"), pY));
    pLayout->addLayout(createAxisBox(QObject::tr("Z:"), QStringLiteral("#176BAF"), pZ));
    if (ppUniformToggle != nullptr) {
        auto* pToggle = new QPushButton;
        pToggle->setObjectName(QStringLiteral("UniformScaleToggle"));
        // Checkable, so the button itself holds the on or off state and the checked rule of its
        // style shows it.
        pToggle->setCheckable(true);
        pToggle->setFixedSize(17, 17);
        pToggle->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pToggle->setStyleSheet(QStringLiteral("QPushButton { border-image: url(:/prx_Unifrom_scale_1x.png); }"
                                              "QPushButton:checked { border-image: url(:/prx_Uniform_scale_hover_1x.png); }"));
        pLayout->addWidget(pToggle, 0, Qt::AlignVCenter);
        *ppUniformToggle = pToggle;
    }
    return pRow;
}

// Like createAxisRow, but with two quarter-turn buttons under each number and no toggle. The
// buttons are collected in vButtons for the caller to connect.
QWidget* QPRXPanelWidget::createRotateRow(QDoubleSpinBox*& pX, QDoubleSpinBox*& pY, QDoubleSpinBox*& pZ,
                                          QList<QPushButton*>& vButtons)
{
    auto* pRow = new QWidget;
    pRow->setFixedSize(220, 43);
    pRow->setObjectName(tr("panel"));
    pRow->setStyleSheet(QStringLiteral("QWidget#panel { background : none; }"));
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->setContentsMargins(3, 0, 3, 0);
    // Addresses of the caller's pointers, so that the loop can store each new box where the caller
    // expects it.
    QDoubleSpinBox** vSpins[3] = {&pX, &pY, &pZ};
    const char* const vAxes[3] = {"x", "y", "z"};
    const QString vLabels[3] = {QObject::tr("X:"), QObject::tr("Y:"), QObject::tr("Z:")};
    const char* const vColours[3] = {"#FF1D25", "#1BA87D", "#176BAF"};
    for (int i = 0; i < 3; ++i) {
        QPushButton* pClock = nullptr;
        QPushButton* pAnti = nullptr;
        pLayout->addLayout(createRotateAxisBox(vLabels[i], QString::fromLatin1(vColours[i]), *vSpins[i], pClock, pAnti));
        // The names end in the axis letter, for example rotate_clock_x and rotate_anti_x. They
        // identify a button to a slot that several buttons share, so treat them as keys and not as
        // mere labels.
        pClock->setObjectName(QStringLiteral("rotate_clock_%1").arg(QLatin1String(vAxes[i])));
        pAnti->setObjectName(QStringLiteral("rotate_anti_%1").arg(QLatin1String(vAxes[i])));
        // The list runs x clockwise, x anticlockwise, y clockwise and so on.
        vButtons << pClock << pAnti;
    }
    return pRow;
}

namespace {

// The value line of an axis box: label, spacer, colour mark, number box.
QHBoxLayout* NewValueLine(const QString& sLabel, const QString& sColour, QDoubleSpinBox*& pSpin)
{
    auto* pLine = new QHBoxLayout;
    pLine->setSpacing(0);
    pLine->setContentsMargins(0, 0, 0, 0);
    auto* pLabel = new QLabel(sLabel);
    pLabel->setFixedWidth(10);
    pLabel->setFont(Style().GetSmallFont());
    pLine->addWidget(pLabel);
    pLine->addSpacerItem(new QSpacerItem(4, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* pMark = new QWidget;
    pMark->setFixedSize(2, 16);
    pMark->setStyleSheet(QStringLiteral("background-color : ") + sColour);
    pLine->addWidget(pMark);
    auto* pBox = new QDraggableDoubleSpinBox;
    pBox->setFixedSize(44, 16);
    pBox->setStyleSheet(Style().GetSpinBoxStyle());
    pBox->setFont(Style().GetSmallFont());
    // Turns off the focus ring that macOS draws around the field, which would spill over the small
    // 16 px box.
    pBox->setAttribute(Qt::WA_MacShowFocusRect, false);
    pLine->addWidget(pBox);
    // Handed out as the base type; ConnectTransformSpins casts it back to reach the focus signals.
    pSpin = pBox;
    return pLine;
}

}  // namespace

QVBoxLayout* QPRXPanelWidget::createAxisBox(const QString& sLabel, const QString& sColour, QDoubleSpinBox*& pSpin)
{
    auto* pBox = new QVBoxLayout;
    pBox->setContentsMargins(0, 0, 0, 0);
    pBox->addLayout(NewValueLine(sLabel, sColour, pSpin));
    // Starting limits only. ConnectTransformSpins sets decimals, range and step again for each
    // row, so a lasting change belongs in its table.
    pSpin->setDecimals(1);
    pSpin->setMinimum(0.1);
    pSpin->setSingleStep(0.1);
    return pBox;
}

// Puts the value line above the two turn buttons. The 2 px top margin, the 20 px line, 2 px of
// spacing and the 12 px buttons make 36, which fits the row's 43.
QVBoxLayout* QPRXPanelWidget::createRotateAxisBox(const QString& sLabel, const QString& sColour, QDoubleSpinBox*& pSpin,
                                                  QPushButton*& pClockwise, QPushButton*& pAntiClockwise)
{
    auto* pBox = new QVBoxLayout;
    pBox->setContentsMargins(0, 2, 0, 0);
    pBox->setSpacing(2);
    pBox->setAlignment(Qt::AlignTop);
    pBox->addLayout(NewValueLine(sLabel, sColour, pSpin));
    // Replaced later too: the minimum of 0.01 becomes 0 and the step becomes 1 when the boxes are
    // connected.
    pSpin->setDecimals(2);
    pSpin->setMinimum(0.01);
    pSpin->setSingleStep(0.01);
    auto* pButtons = new QHBoxLayout;
    pButtons->setSpacing(2);
    pButtons->setContentsMargins(0, 0, 2, 0);
    pButtons->setAlignment(Qt::AlignRight);
    pAntiClockwise = new QPushButton;
    pAntiClockwise->setFixedSize(20, 12);
    pAntiClockwise->setStyleSheet(
        QStringLiteral("QPushButton { border-image: url(:/prx_Rotate_CounterClockWise_1x.png); }"
                       "QPushButton:hover { border-image: url(:/prx_Rotate_CounterClockWise_Hover_1x.png); }"));
    pClockwise = new QPushButton;
    pClockwise->setFixedSize(20, 12);
    pClockwise->setStyleSheet(QStringLiteral("QPushButton { border-image: url(:/prx_Rotate_ClockWise_1x.png); }"
                                             "QPushButton:hover { border-image: url(:/prx_Rotate_ClockWise_Hover_1x.png); }"));
    pButtons->addWidget(pAntiClockwise);
    pButtons->addWidget(pClockwise);
    pBox->addLayout(pButtons);
    return pBox;
}

// Returns a bare layout, whose widgets get their parent once the caller adds it to a column that
// belongs to a widget.
QHBoxLayout* QPRXPanelWidget::createUnitsRow()
{
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setAlignment(Qt::AlignRight);
    auto* pIcon = new QWidget;
    pIcon->setFixedSize(20, 20);
    pIcon->setStyleSheet(QStringLiteral("border-image: url(:/analysis_measure_icon2x.png);"));
    pIcon->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    auto* pLabel = new QLabel(tr("Units"));
    pLabel->setFixedWidth(30);
    pLabel->setFont(Style().GetSmallFont());
    pLabel->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pUnitsCombo = new QCustomCombobox;
    m_pUnitsCombo->setObjectName(QStringLiteral("UnitsCombo"));
    m_pUnitsCombo->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pUnitsCombo->setFont(Style().GetSmallFont());
    m_pUnitsCombo->setStyleSheet(Style().GetComboBoxStyle());
    // The order of the entries is part of the contract with UnitsConfigBar::RowOfUnits, whose
    // result is used as an index into them. A new unit has to be added in both places.
    m_pUnitsCombo->addItem(tr("cm"));
    m_pUnitsCombo->addItem(tr("mm"));
    m_pUnitsCombo->addItem(tr("in"));
    m_pUnitsCombo->setFixedSize(65, 20);
    const int nRow = UnitsConfigBar::RowOfUnits(PrintUnits());
    // A negative row means that the units are not among the entries; the list then keeps the entry
    // it has.
    if (nRow >= 0) {
        m_pUnitsCombo->setCurrentIndex(nRow);
    }
    // Connected after the starting row is chosen, so that building the page doesn't count as a
    // change of units by the user.
    connect(m_pUnitsCombo, &QCustomCombobox::currentIndexChanged, this, &QPRXPanelWidget::onUnitsChanged);
    pRow->addWidget(pIcon);
    pRow->addWidget(pLabel);
    pRow->addWidget(m_pUnitsCombo, 0, Qt::AlignRight);
    return pRow;
}

void QPRXPanelWidget::createAnalysisSection(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    QWidget* pFrame = NewSectionFrame(pColumn);
    pFrame->setObjectName(QStringLiteral("AnalysisSection"));
    pFrame->setFixedSize(240, 105);
    pColumn->addLayout(NewSectionHeader(QStringLiteral(":/prx_analysis2x.png"), tr("Analysis:"),
                                        QStringLiteral("help_analysis_panel")));
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->setSpacing(7);
    // The buttons are checkable but share no button group, so a click changes only the button
    // clicked; switching the others off is up to the slots. The image name is given with its
    // extension here, unlike in the transform modes.
    auto makeButton = [](const QString& sText, const char* pName, const char* pImage) {
        auto* pButton = new QPushButton(sText);
        pButton->setObjectName(QString::fromLatin1(pName));
        pButton->setFlat(true);
        pButton->setCheckable(true);
        pButton->setFixedSize(69, 43);
        pButton->setFont(Style().GetTinyFont());
        pButton->setStyleSheet(
            QStringLiteral("QPushButton { color : #6b6864; text-align:bottom; border-image: "
                           "url(:/prx_analysis_tools_button_normal_1x.png); image: url(:/%1); padding-bottom : 4px; }"
                           "QPushButton:hover { border-image: url(:/prx_analysis_tools_button_hover_1x.png); }"
                           "QPushButton:checked { border-image: url(:/prx_analysis_tools_button_active_1x.png); }")
                .arg(QString::fromLatin1(pImage)));
        return pButton;
    };
    m_pStrengthButton = makeButton(tr("Strength"), "StrengthButton", "prx_strength.png");
    m_pStabilityButton = makeButton(tr("Stability"), "StabilityButton", "prx_stability.png");
    m_pSlicingButton = makeButton(tr("Slicing"), "SlicingButton", "prx_slicing.png");
    // A click on this button leaves the keyboard focus where it was, so a focused widget doesn't
    // lose it to the button.
    m_pStrengthButton->setFocusPolicy(Qt::NoFocus);
    connect(m_pStrengthButton, &QPushButton::clicked, this, &QPRXPanelWidget::OnAnalysisStrength);
    connect(m_pStabilityButton, &QPushButton::clicked, this, &QPRXPanelWidget::OnAnalysisStability);
    connect(m_pSlicingButton, &QPushButton::clicked, this, &QPRXPanelWidget::OnAnalysisSlicing);
    pRow->addWidget(m_pStrengthButton);
    pRow->addWidget(m_pStabilityButton);
    pRow->addWidget(m_pSlicingButton);
    pColumn->addLayout(pRow);
    pLayout->addWidget(pFrame, 0, Qt::AlignTop);
}

// Builds the hollow row with its bar, the hidden preview toggle, and the thicken row with its bar,
// and wires them at the end. The amount boxes and toggles all start disabled.
void QPRXPanelWidget::createRepairToolsSection(QVBoxLayout* pLayout)
{
    QVBoxLayout* pColumn = nullptr;
    // Spacing 5 instead of the usual 10, since this section stacks more rows than the others in
    // its fixed 160 px.
    m_pRepairToolsSection = NewSectionFrame(pColumn, 5);
    m_pRepairToolsSection->setObjectName(QStringLiteral("RepairToolsSection"));
    m_pRepairToolsSection->setFixedSize(240, 160);
    pColumn->addLayout(
        NewSectionHeader(QStringLiteral(":/prx_repair2x.png"), tr("Repair:"), QStringLiteral("help_repair_panel")));
    pColumn->addSpacerItem(new QSpacerItem(4, 5, QSizePolicy::Minimum, QSizePolicy::Minimum));

    // The amounts are lengths of the scene.
    const int nUnits = SceneUnits();
    // At 148 px the toggle leaves room for the 46 px amount and the 22 px unit in the same row:
    // 216 of 220.
    auto makeToggle = [](const char* pName, const QString& sText) {
        auto* pToggle = new QCustomCheckBox;
        pToggle->setText(sText);
        pToggle->setObjectName(QString::fromLatin1(pName));
        pToggle->setFixedWidth(148);
        pToggle->setFont(Style().GetSmallFont());
        // Hollowing and thickening from the page come with their amounts.
        pToggle->setEnabled(false);
        return pToggle;
    };
    auto makeAmount = [this](const char* pName) {
        auto* pEdit = new QSliderBarLineEdit;
        pEdit->setObjectName(QString::fromLatin1(pName));
        pEdit->setText(QStringLiteral("1.96"));
        pEdit->setFixedWidth(46);
        pEdit->setAlignment(Qt::AlignCenter);
        pEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
        pEdit->setStyleSheet(Style().GetSpinnerLineEditStyle());
        pEdit->setFont(Style().GetSmallFont());
        pEdit->setEnabled(false);
        // The same two focus slots serve the transform boxes, so the panel follows text entry in
        // one way on both pages.
        connect(pEdit, &QSliderBarLineEdit::onFocusIn, this, &QPRXPanelWidget::onLineEditFocusIn);
        connect(pEdit, &QSliderBarLineEdit::onFocusOut, this, &QPRXPanelWidget::onLineEditFocusOut);
        return pEdit;
    };
    // The units are captured by value when the section is built. A code that is neither
    // centimetres nor inches reads "mm", and that includes the 0 which SceneUnits gives without a
    // main window.
    auto makeUnit = [nUnits] {
        auto* pLabel = new QLabel(UnitText(nUnits));
        pLabel->setStyleSheet(QStringLiteral("padding-bottom : 1px;"));
        pLabel->setFixedWidth(22);
        pLabel->setFont(Style().GetSmallFont());
        return pLabel;
    };

    auto* pHollow = new QHBoxLayout;
    pHollow->setSpacing(0);
    pHollow->setContentsMargins(0, 0, 0, 0);
    m_pHollowToggle = makeToggle("HollowToggle", tr("Hollow with wall thickness"));
    m_pHollowAmountEdit = makeAmount("HollowAmountEdit");
    m_pHollowUnitLabel = makeUnit();
    pHollow->addWidget(m_pHollowToggle, 0, Qt::AlignLeft);
    pHollow->addWidget(m_pHollowAmountEdit, 0, Qt::AlignRight);
    pHollow->addWidget(m_pHollowUnitLabel);
    pColumn->addLayout(pHollow);

    // The holder keeps 20 px of height for a bar only 3 px high. As the bar is a child of the
    // holder and not an item of the column, showing or hiding it doesn't shift the rows below.
    m_pHollowProgressHolder = new QWidget;
    m_pHollowProgressHolder->setFixedSize(220, 20);
    m_pHollowProgressHolder->setStyleSheet(QStringLiteral("background-color: transparent;"));
    m_pHollowProgress = NewThinProgress(m_pHollowProgressHolder);
    pColumn->addWidget(m_pHollowProgressHolder, 0, Qt::AlignLeft);

    auto* pPreview = new QHBoxLayout;
    pPreview->setSpacing(0);
    // The 15 px indent sets the preview apart as an option of the hollow row above it.
    pPreview->setContentsMargins(15, 0, 0, 0);
    m_pPreviewWallToggle = new QToggleBox;
    m_pPreviewWallToggle->setObjectName(QStringLiteral("PreviewWallToggle"));
    m_pPreviewWallToggle->setFixedSize(180, 20);
    m_pPreviewWallToggle->setText(tr("Preview Wall Thickeness"));
    m_pPreviewWallToggle->setCaptionFont(Style().GetSmallFont());
    m_pPreviewWallToggle->setEnabled(false);
    // Hidden as well as disabled, so the toggle takes no room in the section until it is shown.
    m_pPreviewWallToggle->hide();
    pPreview->addWidget(m_pPreviewWallToggle, 0, Qt::AlignLeft);
    pColumn->addLayout(pPreview);

    auto* pThicken = new QHBoxLayout;
    pThicken->setSpacing(0);
    pThicken->setContentsMargins(0, 0, 0, 0);
    auto* pThickenColumn = new QVBoxLayout;
    pThickenColumn->setContentsMargins(0, 0, 0, 0);
    pThickenColumn->setSpacing(2);
    m_pThickenToggle = makeToggle("ThickenToggle", tr("Fix for minimum thickness"));
    pThickenColumn->addWidget(m_pThickenToggle);
    pThicken->addLayout(pThickenColumn);
    m_pThickenAmountEdit = makeAmount("ThickenAmountEdit");
    m_pThickenUnitLabel = makeUnit();
    pThicken->addWidget(m_pThickenAmountEdit);
    pThicken->addWidget(m_pThickenUnitLabel);
    pColumn->addLayout(pThicken);

    // Unlike the hollow bar, this one is an item of the column itself and has no holder.
    m_pThickenProgress = NewThinProgress();
    pColumn->addWidget(m_pThickenProgress, 0, Qt::AlignLeft);
    // The handler's wall-thickness bar: the thicken bar until a hollow run
    // hands it the hollow bar.
    if (m_pActionHandler != nullptr) {
        m_pActionHandler->SetHollowThickenProgressBar(m_pThickenProgress);
    }
    // Reset with every build, so a click still marked to be ignored on an earlier page can't
    // swallow the first click on the new toggle.
    m_bIgnoreHollowClick = false;

    QPushButton* pDone = NewDoneButton();
    connect(pDone, &QPushButton::clicked, this, &QPRXPanelWidget::exitAdvanceTools);
    pColumn->addWidget(pDone, 0, Qt::AlignCenter);
    // Comes after every toggle, amount, label and bar has been stored in its member, because the
    // wiring takes no arguments and can reach them only there.
    WireRepairTools();
    pLayout->addWidget(m_pRepairToolsSection, 0, Qt::AlignTop);
}

}  // namespace fc
