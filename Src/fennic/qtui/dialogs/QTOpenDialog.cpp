/*
 * Runs the dialog in which the user browses the online gallery and their own projects and imports
 * a model. Each list is paged: a query builder takes the page number and advances it, a search
 * object sends the query, and a found-slot adds the tiles and lowers the flag that bars a second
 * request. Scrolling to the end asks for the next page; a new filter empties the list and starts
 * at page 1. A click copies the tile's data into the selection members, and the opening slots work
 * from those, with asset id -1 for nothing chosen.
 */
#include "qtui/dialogs/QTOpenDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>

#include "qtui/UIManager.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/dialogs/QMarketplaceSearch.h"
#include "qtui/dialogs/QTAssetDelegate.h"
#include "qtui/dialogs/QTAssetListWidgetItem.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/OptionsDialog.h"

using kelGA::AssetInformationPtr;
using kelGA::QMarketplaceManager;
using kelGA::QTAssetListWidgetItem;

namespace {

// A request of the list is on the way (one flag per list, for the process).
bool s_bGallerySearchInFlight = false;
bool s_bMyProjectsSearchInFlight = false;

const char* kEmptyText = "We came up empty handed. Please try searching again.";
const char* kNotConnectedText =
    "Not connected to internet, please make sure you are connected to Internet and try again !!";

QFont Arial(int nPoints, bool bBold = false, bool bUnderline = false)
{
    QFont font(QStringLiteral("Arial"), nPoints);
    font.setBold(bBold);
    font.setUnderline(bUnderline);
    return font;
}

// The object name is more than a label: style rules select by it and SetEmptyPanelText finds its
// text label by it.
template <class W>
W* Make(QWidget* pParent, const char* pName, const QRect& geometry)
{
    auto* pWidget = new W(pParent);
    pWidget->setObjectName(QLatin1String(pName));
    pWidget->setGeometry(geometry);
    return pWidget;
}

QLabel* Label(QWidget* pParent, const char* pName, const QRect& geometry, const QString& sText)
{
    QLabel* pLabel = Make<QLabel>(pParent, pName, geometry);
    pLabel->setText(sText);
    return pLabel;
}

QPushButton* Button(QWidget* pParent, const char* pName, const QRect& geometry, const QString& sText)
{
    QPushButton* pButton = Make<QPushButton>(pParent, pName, geometry);
    pButton->setText(sText);
    pButton->setCursor(Qt::PointingHandCursor);
    return pButton;
}

// A fixed panel that shows one centred text in a grid layout.
QFrame* TextPanel(QWidget* pParent, const char* pName, const QRect& geometry, const char* pLayout,
                  const char* pLabelName, const QString& sText, int nSpacing, int nMargins)
{
    QFrame* pPanel = Make<QFrame>(pParent, pName, geometry);
    pPanel->setFixedSize(geometry.size());
    auto* pLayoutObject = new QGridLayout(pPanel);
    pLayoutObject->setObjectName(QLatin1String(pLayout));
    pLayoutObject->setSpacing(nSpacing);
    pLayoutObject->setContentsMargins(nMargins, nMargins, nMargins, nMargins);
    auto* pLabel = new QLabel(sText, pPanel);
    pLabel->setObjectName(QLatin1String(pLabelName));
    pLabel->setAlignment(Qt::AlignCenter);
    pLayoutObject->addWidget(pLabel, 0, 0);
    return pPanel;
}

// Five columns of 170 take 850 of the 891 pixels, which leaves 41 for the scroll bar.
QListWidget* AssetList(QWidget* pParent, const char* pName, bool bAdjusting)
{
    QListWidget* pList = Make<QListWidget>(pParent, pName, QRect(24, 51, 891, 453));
    pList->setViewMode(QListView::IconMode);
    pList->setGridSize(QSize(170, 170));
    pList->setFlow(QListView::LeftToRight);
    pList->setResizeMode(bAdjusting ? QListView::Adjust : QListView::Fixed);
    pList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pList->setFrameShape(QFrame::NoFrame);
    // Icon mode lets items be dragged by default, so dragging is switched off after the mode is
    // set.
    pList->setDragDropMode(QAbstractItemView::NoDragDrop);
    pList->setDragEnabled(false);
    pList->setAcceptDrops(false);
    // setItemDelegate does not take ownership; the list as parent deletes the delegate.
    pList->setItemDelegate(new kelGA::QTAssetDelegate(pList));
    return pList;
}

// Encodes the UTF-8 bytes of the text, so "a&b=c" becomes "a%26b%3Dc". The result is plain ASCII,
// which makes the Latin-1 conversion lossless.
QString Percent(const QString& sText)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(sText));
}

}  // namespace

QTOpenDialog* QTOpenDialog::GetInstance()
{
    // The dialog goes with its window; a later window gets a new one.
    static QPointer<QTOpenDialog> s_pDialog;
    // The pointer turns null by itself when the main window deletes the dialog as its child, so
    // callers should fetch the instance anew and not keep it.
    if (s_pDialog.isNull()) {
        s_pDialog = new QTOpenDialog(fc::MainWindow::GetInstance());
    }
    return s_pDialog.data();
}

bool QTOpenDialog::IsGallerySearchInFlight()
{
    return s_bGallerySearchInFlight;
}

bool QTOpenDialog::IsMyProjectsSearchInFlight()
{
    return s_bMyProjectsSearchInFlight;
}

QTOpenDialog::QTOpenDialog(QWidget* pParent) : QDialog(pParent)
{
    BuildForm();
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowOpacity(1.0);
    m_pTabs->setCurrentIndex(0);
    m_pGalleryProgress->hide();
    // Both stay off until assetClicked records a tile.
    m_pAppend->setEnabled(false);
    m_pReplace->setEnabled(false);
    m_pGalleryEmpty->hide();
    m_pMyProjectsEmpty->hide();
    // Connected last: filling the filter boxes in BuildForm emits currentIndexChanged, which would
    // otherwise clear lists and start searches while the dialog is half built.
    Connect();
}

// The flags belong to the process, not to the dialog. Left raised, they would make the next dialog
// drop its searches.
QTOpenDialog::~QTOpenDialog()
{
    // The answers of its searches can no longer arrive here.
    s_bGallerySearchInFlight = false;
    s_bMyProjectsSearchInFlight = false;
}

// Lays the form out in fixed pixels: the title in the top 50, the tab frame from 50 to 610 and the
// button bar below it. Widgets made later lie above earlier siblings, which lets the message
// panels cover the lists.
void QTOpenDialog::BuildForm()
{
    setObjectName(QStringLiteral("QTOpenDialog"));
    setWindowTitle(tr("Dialog"));
    resize(915, 670);
    setMinimumSize(915, 670);
    // The "#name" rules match the object names given below, so renaming a widget there loses its
    // style here.
    setStyleSheet(QStringLiteral(
        "QTOpenDialog { background-color: rgb(200, 194, 191); border: 1px solid rgb(175, 161, 157); }"
        "QFrame#frame { background-color: rgb(225, 220, 217); }"
        "QTabWidget::pane { background-color: rgb(237, 232, 228); }"
        "QTabWidget::tab-bar { alignment: left; }"
        "QTabBar::tab { width: 170px; height: 50px; background: rgb(225, 220, 217); color: rgb(150, 150, 150); }"
        "QTabBar::tab:selected, QTabBar::tab:hover { background: rgb(237, 232, 228); color: rgb(58, 55, 55); }"
        "QComboBox { background-color: rgb(237, 232, 228); }"
        "QLabel { color: rgb(58, 55, 55); }"
        "QLabel#galleryProgressLabel, QLabel#myProjectsProgressLabel { background-color: rgb(250, 255, 174);"
        " border: 1px solid rgb(204, 204, 204); border-radius: 3px; }"
        "QFrame#frame_2 { background-color: rgb(224, 219, 215); }"
        "QPushButton#cancel, QPushButton#replaceButton, QPushButton#appendButton {"
        " background-color: rgb(175, 161, 157); color: white; border: 1px solid rgb(175, 161, 157); }"
        "QPushButton#MoreModels { color: rgb(0, 161, 208); }"
        "QPushButton#createAccountButton { color: blue; }"));

    m_pFrame = Make<QFrame>(this, "frame", QRect(0, 50, 915, 560));
    m_pFrame->setFixedSize(915, 560);
    m_pFrame->setFrameShape(QFrame::StyledPanel);
    m_pFrame->setFrameShadow(QFrame::Raised);
    m_pTabs = Make<QTabWidget>(m_pFrame, "tabWidget", QRect(0, 1, 915, 558));
    m_pTabs->setFont(Arial(12, true));
    // The tab pages start without a parent; addTab gives them one.
    auto* pGalleryTab = new QWidget;
    pGalleryTab->setObjectName(QStringLiteral("galleryTab"));
    auto* pMyProjectsTab = new QWidget;
    pMyProjectsTab->setObjectName(QStringLiteral("myProjectsTab"));
    m_pTabs->addTab(pGalleryTab, tr("Open from Gallery"));
    m_pTabs->addTab(pMyProjectsTab, tr("My Projects"));

    // The gallery tab.
    m_pGalleryContent = Make<QFrame>(pGalleryTab, "galleryContent", QRect(0, 0, 915, 505));
    m_pGalleryContent->setFrameShape(QFrame::NoFrame);
    m_pGalleryResultsCount = Label(m_pGalleryContent, "galleryResultsCount", QRect(20, 15, 121, 25), tr("000 results"));
    m_pGalleryResultsCount->setFont(Arial(10, true));
    m_pSearch = Button(m_pGalleryContent, "search", QRect(870, 11, 30, 30), QString());
    m_pSearch->setIcon(QIcon(QStringLiteral(":/searchButton.png")));
    m_pSearch->setIconSize(QSize(26, 27));
    m_pSearch->setDefault(true);
    m_pGalleryProgress = Label(m_pGalleryContent, "galleryProgressLabel", QRect(400, 13, 135, 30), tr("Loading..."));
    m_pGalleryProgress->setFont(Arial(12, true));
    m_pGalleryProgress->setAlignment(Qt::AlignCenter);
    m_pGalleryList = AssetList(m_pGalleryContent, "galleryAssetlistWidget", true);
    m_pGalleryFilter = Make<QComboBox>(m_pGalleryContent, "galleryFilterCombobox", QRect(230, 15, 111, 25));
    // The order is a contract: the index of the chosen entry is what BuildGalleryQuery switches
    // on, 0 for featured to 3 for premium.
    m_pGalleryFilter->addItems({tr("featured"), tr("popular"), tr("recent"), tr("premium")});
    QLabel* pSortBy = Label(m_pGalleryContent, "label_4", QRect(140, 15, 75, 25), tr("sort by"));
    pSortBy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFrame* pLine2 = Make<QFrame>(m_pGalleryContent, "line_2", QRect(0, 50, 915, 1));
    pLine2->setFrameShape(QFrame::HLine);
    m_pSearchText = Make<QLineEdit>(m_pGalleryContent, "searchText", QRect(730, 11, 141, 30));
    // Covers the same area as the list, and is shown only while the list has no tiles. Its label
    // name is the one foundSearchResults passes on to set the text.
    m_pGalleryEmpty = TextPanel(m_pGalleryContent, "galleryEmptyWidget", QRect(0, 51, 915, 454), "gridLayout",
                                "label_9", tr(kEmptyText), 6, 11);
    // A child of the tab, not of the content frame, so it can be seen while the content is hidden.
    m_pGalleryNotConnected = TextPanel(pGalleryTab, "galleryNotConnectedWidget", QRect(0, 0, 915, 505),
                                       "gridLayout_3", "label_5", tr(kNotConnectedText), 6, 11);

    // The My Projects tab.
    m_pMyProjectsContent = Make<QFrame>(pMyProjectsTab, "myProjectsContent", QRect(0, 0, 915, 505));
    m_pMyProjectsContent->setFrameShape(QFrame::NoFrame);
    m_pMyProjectsFilter = Make<QComboBox>(m_pMyProjectsContent, "myProjectsFilterCombobox", QRect(100, 13, 101, 25));
    // BuildMyProjectsQuery switches on this index: 0 latest, 1 oldest, 2 name.
    m_pMyProjectsFilter->addItems({tr("latest"), tr("oldest"), tr("name")});
    QFrame* pLine3 = Make<QFrame>(m_pMyProjectsContent, "line_3", QRect(0, 50, 915, 1));
    pLine3->setFrameShape(QFrame::HLine);
    m_pMyProjectsList = AssetList(m_pMyProjectsContent, "myProjectsAssetlistWidget", false);
    QLabel* pCaption = Label(m_pMyProjectsContent, "myProjectsResultsCount", QRect(20, 10, 71, 31), tr("sort by"));
    pCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pMyProjectsProgress =
        Label(m_pMyProjectsContent, "myProjectsProgressLabel", QRect(390, 13, 141, 30), tr("Loading..."));
    m_pMyProjectsProgress->setFont(Arial(12, true));
    m_pMyProjectsProgress->setAlignment(Qt::AlignCenter);
    m_pMyProjectsProgress->hide();
    m_pMyProjectsEmpty = TextPanel(m_pMyProjectsContent, "myProjectsEmptyWidget", QRect(0, 51, 915, 454),
                                   "gridLayout_4", "label_10", tr(kEmptyText), 0, 0);
    // Takes the place of the projects content while nobody is signed in; PrepareForShow shows one
    // or the other.
    m_pSignIn = Make<QFrame>(pMyProjectsTab, "signInWidget", QRect(0, 0, 915, 505));
    QLabel* pPlease =
        Label(m_pSignIn, "label", QRect(56, 200, 800, 30), tr("Please sign in so we can access your projects."));
    pPlease->setFont(Arial(14, true));
    pPlease->setAlignment(Qt::AlignCenter);
    m_pSignInButton = Button(m_pSignIn, "signInButton", QRect(305, 245, 300, 50), tr("Sign In"));
    m_pSignInButton->setFont(Arial(11, true));
    Label(m_pSignIn, "label_2", QRect(220, 310, 191, 25), tr("Not a member?"));
    m_pCreateAccountButton =
        Button(m_pSignIn, "createAccountButton", QRect(430, 310, 271, 23), tr("Create a New Account >>"));
    m_pCreateAccountButton->setFlat(true);
    m_pCreateAccountButton->setFont(Arial(9, false, true));
    m_pMyProjectsNotConnected = TextPanel(pMyProjectsTab, "myProjectsNotConnectedWidget", QRect(0, 0, 915, 505),
                                          "gridLayout_5", "label_3", tr(kNotConnectedText), 6, 11);

    // Title, close button and the bottom bar.
    QLabel* pTitle = Label(this, "dialogTypeLabel", QRect(20, 10, 231, 31), tr("Import from Velto"));
    pTitle->setFont(Arial(15, true));
    m_pClose = Button(this, "closeButton", QRect(890, 10, 15, 15), QString());
    m_pClose->setFlat(true);
    m_pClose->setIcon(QIcon(QStringLiteral(":/close1.png")));
    QFrame* pBar = Make<QFrame>(this, "frame_2", QRect(0, 610, 915, 61));
    m_pMoreModels = Button(pBar, "MoreModels", QRect(270, 16, 321, 28), tr("More models on ") + QStringLiteral("Velto"));
    m_pMoreModels->setFlat(true);
    m_pMoreModels->setFont(Arial(11, true, true));
    m_pCancel = Button(pBar, "cancel", QRect(790, 13, 80, 35), tr("Cancel"));
    m_pReplace = Button(pBar, "replaceButton", QRect(700, 13, 80, 35), tr("Replace"));
    m_pAppend = Button(pBar, "appendButton", QRect(610, 13, 80, 35), tr("Append"));
    m_pFlip = Make<QCheckBox>(pBar, "checkBox", QRect(30, 16, 211, 28));
    m_pFlip->setText(tr("Flip Z-Y on import"));

    // Each call places the second widget right after the first, so the chain has to be set from
    // front to back.
    QWidget::setTabOrder(m_pTabs, m_pGalleryFilter);
    QWidget::setTabOrder(m_pGalleryFilter, m_pSearchText);
    QWidget::setTabOrder(m_pSearchText, m_pSearch);
    QWidget::setTabOrder(m_pSearch, m_pGalleryList);
    QWidget::setTabOrder(m_pGalleryList, m_pFlip);
    QWidget::setTabOrder(m_pFlip, m_pMoreModels);
    QWidget::setTabOrder(m_pMoreModels, m_pAppend);
    QWidget::setTabOrder(m_pAppend, m_pReplace);
    QWidget::setTabOrder(m_pReplace, m_pCancel);
    QWidget::setTabOrder(m_pCancel, m_pClose);
    QWidget::setTabOrder(m_pClose, m_pMyProjectsFilter);
    QWidget::setTabOrder(m_pMyProjectsFilter, m_pMyProjectsList);
    QWidget::setTabOrder(m_pMyProjectsList, m_pSignInButton);
    QWidget::setTabOrder(m_pSignInButton, m_pCreateAccountButton);
}

// These string-based connections are resolved at run time: a renamed slot or changed signature
// still compiles and then only logs a warning.
void QTOpenDialog::Connect()
{
    connect(m_pAppend, SIGNAL(clicked()), this, SLOT(onAppendButton()));
    connect(m_pReplace, SIGNAL(clicked()), this, SLOT(onReplaceButton()));
    connect(m_pFlip, SIGNAL(toggled(bool)), this, SLOT(onZYimportChecked(bool)));
    connect(m_pCancel, SIGNAL(clicked()), this, SLOT(onClose()));
    connect(m_pClose, SIGNAL(clicked()), this, SLOT(onClose()));
    // The scroll bar drives the paging, since its value tells when the end of the list is reached.
    connect(m_pGalleryList->verticalScrollBar(), SIGNAL(valueChanged(int)), this, SLOT(galleryWidgetScrolled(int)));
    connect(m_pGalleryList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(assetClicked(QListWidgetItem*)));
    connect(m_pGalleryList, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this,
            SLOT(assetDoubleClicked(QListWidgetItem*)));
    connect(m_pMyProjectsList->verticalScrollBar(), SIGNAL(valueChanged(int)), this,
            SLOT(myProjectsWidgetScrolled(int)));
    connect(m_pMyProjectsList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(assetClicked(QListWidgetItem*)));
    connect(m_pMyProjectsList, SIGNAL(itemDoubleClicked(QListWidgetItem*)), this,
            SLOT(assetDoubleClicked(QListWidgetItem*)));
    connect(m_pMyProjectsFilter, SIGNAL(currentIndexChanged(int)), this, SLOT(myProjectsFilterChanged(int)));
    connect(m_pGalleryFilter, SIGNAL(currentIndexChanged(int)), this, SLOT(galleryFilterChanged(int)));
    connect(m_pSearchText, SIGNAL(textChanged(QString)), this, SLOT(searchTextChanged(QString)));
    connect(m_pSearchText, SIGNAL(returnPressed()), this, SLOT(searchPressed()));
    connect(m_pSearch, SIGNAL(clicked()), this, SLOT(searchPressed()));
    connect(m_pSignInButton, SIGNAL(clicked()), this, SLOT(signInClicked()));
    connect(m_pCreateAccountButton, SIGNAL(clicked()), this, SLOT(createAccountClicked()));
    connect(m_pMoreModels, SIGNAL(clicked()), this, SLOT(moreModelsClicked()));
    connect(m_pTabs, SIGNAL(currentChanged(int)), this, SLOT(tabWidgetClicked()));
}

bool QTOpenDialog::IsNetworkAvailable()
{
    return QMarketplaceManager::GetInstance()->IsNetworkAvailable();
}

void QTOpenDialog::HideStartDialog()
{
    fc::fcAppOpenDialog* pStart = fc::fcAppOpenDialog::GetInstance();
    if (pStart != nullptr && pStart->isVisible()) {
        pStart->hide();
    }
}

// ---- Showing and closing ------------------------------------------------------------

int QTOpenDialog::Run()
{
    return ShowCentered();
}

void QTOpenDialog::showDialog()
{
    ShowCentered();
}

int QTOpenDialog::ShowCentered()
{
    kelGA::CommandSignal()("Fennic.VeltoGallery.Open");
    // Centres the dialog on its window, with a small shift. A window at x 100 and 1200 wide gives
    // 100 + 600 - 457 + 8 = 251; the dialog is 915 wide and the halves are whole numbers.
    if (QWidget* pWindow = parentWidget()) {
        QPoint corner(pWindow->x() + pWindow->width() / 2 - width() / 2 + 8,
                      pWindow->y() + pWindow->height() / 2 - height() / 2 + 24);
        // Over a window smaller than the dialog it stays on the screen.
        if (const QScreen* pScreen = pWindow->screen()) {
            const QRect area = pScreen->availableGeometry();
            // right() is the last pixel inside the area, hence the + 1. The outer max makes the
            // left edge win when the screen is too narrow: 800 pixels give 799 + 1 - 915 = -115,
            // and the corner goes to 0.
            corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - width())));
            corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - height())));
        }
        move(corner);
    }
    // Must come before exec(), which returns only after the dialog closes. The searches started
    // here are answered inside its event loop.
    PrepareForShow();
    return exec();
}

void QTOpenDialog::PrepareForShow()
{
    fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
    // With an empty scene there is nothing to append to, so one button remains. It reads "Import"
    // but still runs onReplaceButton.
    if (pWindow->HasSceneObjects()) {
        m_pAppend->show();
        m_pReplace->setText(tr("Replace"));
    } else {
        m_pAppend->hide();
        m_pReplace->setText(tr("Import"));
    }
    if (IsNetworkAvailable()) {
        m_pMyProjectsNotConnected->hide();
        m_pGalleryNotConnected->hide();
        m_pGalleryContent->show();
        const bool bSignedIn = pWindow->IsSignedIn();
        m_pSignIn->setVisible(!bSignedIn);
        m_pMyProjectsContent->setVisible(bSignedIn);
        // Showing does not empty the lists, so a later showing adds the next page below the tiles
        // already there.
        RunGallerySearch();
        if (bSignedIn) {
            RunMyProjectsSearch();
        }
        m_pMoreModels->setEnabled(true);
    } else {
        ShowNotConnected();
    }
}

// PrepareForShow is what brings the content back, so these panels stay until the dialog is shown
// again with a network.
void QTOpenDialog::ShowNotConnected()
{
    m_pMyProjectsNotConnected->show();
    m_pGalleryNotConnected->show();
    m_pMyProjectsContent->hide();
    m_pSignIn->hide();
    m_pGalleryContent->hide();
    m_pMoreModels->setEnabled(false);
}

void QTOpenDialog::CloseAndReport()
{
    kelGA::CommandSignal()("Fennic.VeltoGallery.Close");
    // Hiding a dialog ends its exec() loop, but the slot that called this runs to its end first.
    // The import slots rely on that: they hide the dialog and then carry on with the work.
    hide();
}

// Escape and closing the window come in through reject(), so they report the closing just as the
// buttons do.
void QTOpenDialog::reject()
{
    CloseAndReport();
}

void QTOpenDialog::onClose()
{
    CloseAndReport();
}

void QTOpenDialog::browseButtonClicked()
{
    // Closed first, because the dialog is application modal and would block input to the window
    // that opens next.
    CloseAndReport();
    fc::MainWindow::GetInstance()->OnOpenFile();
}

void QTOpenDialog::onParentActivated()
{
    raise();
    activateWindow();
}

// The id -1 is what the opening slots test for, and source 3 matches neither list (1 gallery, 0
// own projects). The buttons are left as they are; their slots find the -1 and switch them off.
void QTOpenDialog::ResetSelection()
{
    m_nSelectedAssetId = -1;
    m_bSelectedPremium = false;
    m_nSelectedSource = 3;
    m_nSelectedArtistId = -1;
    m_sSelectedName.clear();
    m_sSelectedMediaType.clear();
}

// ---- Searches and pages ---------------------------------------------------------------

QStringList QTOpenDialog::BuildGalleryQuery()
{
    // Building the query moves the page on: after a filter change the first call sends page_num=1
    // and leaves 2. Call it once per request, or a page is skipped. The two file_type_ids are the
    // format IDs that ReadModelFileIds picks out of an asset record.
    QStringList vQuery = {QStringLiteral("page_size=15"), QStringLiteral("sort_order=desc"),
                          QStringLiteral("page_num=") + QString::number(m_nGalleryPage++),
                          QStringLiteral("thumbnail_size=") + m_sThumbnailSize,
                          QStringLiteral("file_type_list =stl,obj"), QStringLiteral("file_type_ids=197,119")};
    // Recent and premium differ only in content; popular sorts by favorites instead of date. An
    // index outside 0 to 3 adds none of the three parameters.
    switch (m_nGalleryFilter) {
    case 0:
        vQuery << QStringLiteral("display_filter=f") << QStringLiteral("sort_by=date") << QStringLiteral("content=all");
        break;
    case 1:
        vQuery << QStringLiteral("display_filter=g") << QStringLiteral("sort_by=favorite_count")
               << QStringLiteral("content=all");
        break;
    case 2:
        vQuery << QStringLiteral("display_filter=g") << QStringLiteral("sort_by=date") << QStringLiteral("content=all");
        break;
    case 3:
        vQuery << QStringLiteral("display_filter=g") << QStringLiteral("sort_by=date")
               << QStringLiteral("content=premium");
        break;
    default:
        break;
    }
    if (!m_sSearchText.isEmpty()) {
        // One value, whatever "&" or "=" it holds.
        vQuery << QStringLiteral("keyword=") + Percent(m_sSearchText);
    }
    return vQuery;
}

QStringList QTOpenDialog::BuildMyProjectsQuery()
{
    // Advances its own page number in the same way as the gallery query.
    QStringList vQuery = {QStringLiteral("file_type_ids=197,119"), QStringLiteral("file_type_list =stl,obj"),
                          QStringLiteral("thumbnail_size=") + m_sThumbnailSize,
                          QStringLiteral("page_num=") + QString::number(m_nMyProjectsPage++),
                          QStringLiteral("page_size=15")};
    // The sort order is chosen here and not in the fixed part, because latest runs downwards while
    // oldest and name run upwards.
    switch (m_nMyProjectsSort) {
    case 0:
        vQuery << QStringLiteral("sort_by=date") << QStringLiteral("sort_order=desc");
        break;
    case 1:
        vQuery << QStringLiteral("sort_by=date") << QStringLiteral("sort_order=asc");
        break;
    case 2:
        vQuery << QStringLiteral("sort_by=asset_name") << QStringLiteral("sort_order=asc");
        break;
    default:
        break;
    }
    return vQuery;
}

void QTOpenDialog::RunGallerySearch()
{
    // A request made during another is dropped, not queued. The test stands before
    // BuildGalleryQuery, so a dropped request does not use up a page number.
    if (s_bGallerySearchInFlight) {
        return;
    }
    m_pGalleryProgress->show();
    s_bGallerySearchInFlight = true;
    // Has no parent and deletes itself once it has emitted its results, so no pointer to it is
    // kept.
    auto* pSearch = new kelGA::QMarketplaceSearch;
    // The reason arrives before the results, so it is already stored when foundSearchResults sets
    // the panel text.
    connect(pSearch, &kelGA::QMarketplaceSearch::searchFailed, this, &QTOpenDialog::gallerySearchFailed);
    // The records travel by reference to a vector that is local to the sender, so the slot has to
    // run directly during the emission, not through a queue.
    connect(pSearch, SIGNAL(searchResults(std::vector<kelGA::AssetInformationPtr>&, int)), this,
            SLOT(foundSearchResults(std::vector<kelGA::AssetInformationPtr>&, int)));
    pSearch->RunQuery(0, BuildGalleryQuery());
}

void QTOpenDialog::RunMyProjectsSearch()
{
    if (s_bMyProjectsSearchInFlight) {
        return;
    }
    m_pMyProjectsProgress->show();
    // A flag of its own lets this search run beside a gallery search, as happens when the dialog
    // is shown to a signed-in user.
    s_bMyProjectsSearchInFlight = true;
    auto* pSearch = new kelGA::QMarketplaceSearch;
    connect(pSearch, &kelGA::QMarketplaceSearch::searchFailed, this, &QTOpenDialog::myProjectsSearchFailed);
    connect(pSearch, SIGNAL(searchResults(std::vector<kelGA::AssetInformationPtr>&, int)), this,
            SLOT(foundMyProjectsResults(std::vector<kelGA::AssetInformationPtr>&, int)));
    pSearch->RunQuery(1, BuildMyProjectsQuery());
}

void QTOpenDialog::AddTiles(QListWidget* pList, const std::vector<AssetInformationPtr>& assets, int nSource)
{
    for (const AssetInformationPtr& pAsset : assets) {
        // The constructor puts the tile into the list, which then owns it.
        auto* pItem = new QTAssetListWidgetItem(pList);
        pItem->setData(QTAssetListWidgetItem::AssetRole_Name, pAsset->GetName());
        pItem->setData(Qt::DecorationRole, QPixmap());
        pItem->setData(QTAssetListWidgetItem::AssetRole_AssetId, pAsset->GetAssetId());
        // Decides later which badge the delegate draws and whether a replaced scene can count as
        // the user's own online project.
        pItem->setData(QTAssetListWidgetItem::AssetRole_Source, nSource);
        pItem->setData(QTAssetListWidgetItem::AssetRole_ThumbnailUrl, pAsset->GetThumbnailPath());
        pItem->setData(QTAssetListWidgetItem::AssetRole_Shared, pAsset->IsGalleryAsset());
        pItem->setData(QTAssetListWidgetItem::AssetRole_Featured, pAsset->IsFeatured());
        pItem->setData(QTAssetListWidgetItem::AssetRole_Premium, pAsset->IsPremium());
        pItem->setData(QTAssetListWidgetItem::AssetRole_ArtistId, pAsset->GetArtistId());
        // Comes after the roles are set, because it reads the thumbnail address from one of them.
        pItem->StartIconDownload();
    }
}

namespace {

// The results panel's text: why the search failed, or that it found nothing.
void SetEmptyPanelText(QFrame* pPanel, const char* pLabel, const QString& sFailure)
{
    // A label that is not found leaves the panel with its former text.
    if (auto* pText = pPanel->findChild<QLabel*>(QLatin1String(pLabel))) {
        pText->setText(sFailure.isEmpty() ? QTOpenDialog::tr(kEmptyText)
                                          : QTOpenDialog::tr("Could not reach the library: %1").arg(sFailure));
    }
}

}  // namespace

void QTOpenDialog::gallerySearchFailed(const QString& sReason)
{
    // Kept only until foundSearchResults, which the same search triggers next.
    m_sGalleryFailure = sReason;
}

void QTOpenDialog::myProjectsSearchFailed(const QString& sReason)
{
    m_sMyProjectsFailure = sReason;
}

void QTOpenDialog::foundSearchResults(std::vector<AssetInformationPtr>& assets, int nTotal)
{
    // A failed request reports a total of 0, and the label then falls back on the tiles already
    // listed: if the second page fails after 15 tiles, it reads "15 results".
    const int nShown = nTotal != 0 ? nTotal : m_pGalleryList->count();
    m_pGalleryResultsCount->setText(tr("%1 results").arg(nShown));
    AddTiles(m_pGalleryList, assets, 1);
    // Results are emitted after a failure too, so the flag falls in both cases and the next search
    // can run.
    s_bGallerySearchInFlight = false;
    m_pGalleryProgress->hide();
    SetEmptyPanelText(m_pGalleryEmpty, "label_9", m_sGalleryFailure);
    // Cleared once used, so that a later empty result is not explained by an old failure.
    m_sGalleryFailure.clear();
    // If a later page fails, the earlier tiles stay in view and the panel with the reason stays
    // hidden.
    m_pGalleryEmpty->setVisible(m_pGalleryList->count() == 0);
}

// Works like foundSearchResults for the other list; the total is left unnamed because this tab
// shows no count.
void QTOpenDialog::foundMyProjectsResults(std::vector<AssetInformationPtr>& assets, int)
{
    AddTiles(m_pMyProjectsList, assets, 0);
    s_bMyProjectsSearchInFlight = false;
    m_pMyProjectsProgress->hide();
    SetEmptyPanelText(m_pMyProjectsEmpty, "label_10", m_sMyProjectsFailure);
    m_sMyProjectsFailure.clear();
    m_pMyProjectsEmpty->setVisible(m_pMyProjectsList->count() == 0);
}

void QTOpenDialog::galleryFilterChanged(int nIndex)
{
    m_pGalleryList->clear();
    // Clearing the list deleted its tiles, so a selection taken from one of them is dropped as
    // well.
    ResetSelection();
    m_nGalleryPage = 1;
    // The query builder reads the stored index, so it is set before the search. Index and page are
    // also set when the network is missing, and so hold for the next search.
    m_nGalleryFilter = nIndex;
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    kelGA::CommandWithParamsSignal()("Fennic.VeltoGallery.FilterChanged", {{"Filter", kelGA::CommandValue(nIndex)}});
    RunGallerySearch();
}

void QTOpenDialog::myProjectsFilterChanged(int nIndex)
{
    // Follows the same steps as galleryFilterChanged, without reporting the change.
    m_pMyProjectsList->clear();
    ResetSelection();
    m_nMyProjectsPage = 1;
    m_nMyProjectsSort = nIndex;
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    RunMyProjectsSearch();
}

void QTOpenDialog::searchTextChanged(const QString& sText)
{
    // Only stored, so typing sends no requests; the text is used when the next gallery query is
    // built.
    m_sSearchText = sText;
}

void QTOpenDialog::searchPressed()
{
    // A new keyword makes the old pages meaningless, so the list restarts at page 1. The filter
    // stays in force and is combined with the keyword.
    m_pGalleryList->clear();
    ResetSelection();
    m_nGalleryPage = 1;
    kelGA::CommandSignal()("Fennic.VeltoGallery.ModelSearchPressed");
    RunGallerySearch();
}

void QTOpenDialog::galleryWidgetScrolled(int nValue)
{
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    // The end of the list is reached when the value equals the maximum. A first page of 15 tiles
    // makes three rows of 170, 510 pixels in a list 453 high, so scrolling about 57 pixels asks
    // for the second page.
    if (nValue == m_pGalleryList->verticalScrollBar()->maximum()) {
        RunGallerySearch();
    }
}

void QTOpenDialog::myProjectsWidgetScrolled(int nValue)
{
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    // Same end test as in the gallery, but for the projects' own page number and flag.
    if (nValue == m_pMyProjectsList->verticalScrollBar()->maximum()) {
        RunMyProjectsSearch();
    }
}

// ---- Selection and opening -----------------------------------------------------------

void QTOpenDialog::RecordSelection(QListWidgetItem* pItem)
{
    // Values are copied out of the tile, so the selection does not depend on the tile staying
    // alive while an import runs.
    m_nSelectedAssetId = pItem->data(QTAssetListWidgetItem::AssetRole_AssetId).toInt();
    m_nSelectedSource = pItem->data(QTAssetListWidgetItem::AssetRole_Source).toInt();
    m_sSelectedName = pItem->data(QTAssetListWidgetItem::AssetRole_Name).toString();
    // Tiles of the two lists carry source 0 or 1 and have these roles filled by AddTiles; another
    // source gets the neutral values of ResetSelection.
    if (m_nSelectedSource < 2) {
        m_bSelectedPremium = pItem->data(QTAssetListWidgetItem::AssetRole_Premium).toBool();
        m_nSelectedArtistId = pItem->data(QTAssetListWidgetItem::AssetRole_ArtistId).toInt();
    } else {
        m_bSelectedPremium = false;
        m_nSelectedArtistId = -1;
    }
}

void QTOpenDialog::assetClicked(QListWidgetItem* pItem)
{
    m_pAppend->setEnabled(true);
    m_pReplace->setEnabled(true);
    RecordSelection(pItem);
}

void QTOpenDialog::assetDoubleClicked(QListWidgetItem* pItem)
{
    // Recorded first, since openAsset works from the selection members and takes no item.
    RecordSelection(pItem);
    openAsset();
}

void QTOpenDialog::tabWidgetClicked()
{
    // With nothing chosen there is no highlight to remove and the buttons need no change.
    if (m_nSelectedAssetId == -1) {
        return;
    }
    // Both tabs share one selection, so highlights are removed from both lists. setSelected() does
    // not emit itemClicked, so this does not record a selection again.
    for (QListWidget* pList : {m_pGalleryList, m_pMyProjectsList}) {
        for (QListWidgetItem* pItem : pList->selectedItems()) {
            pItem->setSelected(false);
        }
    }
    ResetSelection();
    m_pAppend->setEnabled(false);
    m_pReplace->setEnabled(false);
}

void QTOpenDialog::openAsset()
{
    if (m_nSelectedAssetId == -1) {
        m_pAppend->setEnabled(false);
        m_pReplace->setEnabled(false);
        return;
    }
    CloseAndReport();
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    HideStartDialog();
    // An empty scene makes append and replace the same, so the question is skipped.
    if (!fc::MainWindow::GetInstance()->HasSceneObjects()) {
        onReplaceButton();
        return;
    }
    std::vector<fc::DialogCheckBox> vNoBoxes;
    const QString sAnswer = ShowOptionsDialog(
        tr("Append or Replace?"), tr("You can append the imported mesh to the current mesh or replace the current mesh."),
        {{QStringLiteral("Append"), tr("Append")}, {QStringLiteral("Replace"), tr("Replace")},
         {QStringLiteral("Cancel"), tr("Cancel")}},
        vNoBoxes, 0, false, QString(), fc::MainWindow::GetInstance());
    // Either the translated caption or the plain key is accepted as the answer. Anything else,
    // such as Cancel, imports nothing.
    if (sAnswer == tr("Append") || sAnswer == QLatin1String("Append")) {
        onAppendButton();
    } else if (sAnswer == tr("Replace") || sAnswer == QLatin1String("Replace")) {
        onReplaceButton();
    }
}

void QTOpenDialog::onAppendButton()
{
    // The button can still be enabled after a filter change or new search has reset the selection,
    // so the id is tested here.
    if (m_nSelectedAssetId == -1) {
        m_pAppend->setEnabled(false);
        return;
    }
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    CloseAndReport();
    HideStartDialog();
    // Hiding the dialog does not touch the selection, so the id is still valid at this point.
    ImportAsset(QString::number(m_nSelectedAssetId), true);
    UseTexturedShader();
}

void QTOpenDialog::onReplaceButton()
{
    if (m_nSelectedAssetId == -1) {
        m_pReplace->setEnabled(false);
        return;
    }
    if (!IsNetworkAvailable()) {
        ShowNotConnected();
        return;
    }
    fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
    CloseAndReport();
    // Read before the import, which changes the answer; it is compared further down to tell
    // whether the scene was empty until now.
    const bool bHadObjects = pWindow->HasSceneObjects();
    HideStartDialog();
    const QString sId = QString::number(m_nSelectedAssetId);
    const bool bImported = ImportAsset(sId, false);
    // Has to follow ImportAsset, which sets the media type. An asset from the user's own projects
    // with type "FenNic" keeps its id as the current project; a gallery asset or another type
    // stores an empty id.
    pWindow->SetCurrentOnlineProjectId(m_nSelectedSource == 0 && m_sSelectedMediaType == "FenNic" ? sId : QString());
    fc::fcAppOpenDialog* pStart = fc::fcAppOpenDialog::GetInstance();
    if (pWindow->HasSceneObjects()) {
        // The start overview is put away only when this import filled an empty scene and the
        // active context is not "PRX".
        if (!bHadObjects && pWindow->GetActiveContextName() != QLatin1String("PRX") && bImported && pStart != nullptr) {
            pStart->ShowOverView(false);
        }
    } else {
        // The scene is still empty, so the overview returns and the project id set above is taken
        // back.
        if (pStart != nullptr) {
            pStart->ShowOverView(true);
        }
        pWindow->SetCurrentOnlineProjectId(QString());
    }
    UseTexturedShader();
}

void QTOpenDialog::onZYimportChecked(bool bChecked)
{
    // The choice reaches the import through the configuration alone; the import calls here do not
    // pass it on.
    Config::GetInstance()->SetUpDirection(bChecked ? 1 : 0);
}

void QTOpenDialog::UseTexturedShader()
{
    // Depends on the texture setting, which ImportAsset may just have turned on, so the callers
    // run this after the import.
    if (!Config::GetInstance()->GetAlwaysImportTextures() || !fc::UIManager::GetInstance()->IsUIEnabled()) {
        return;
    }
    if (fc::GraphicsViewScene3D* pScene = fc::MainWindow::GetInstance()->GetGraphicsViewScene()) {
        pScene->SetShaderByName(QStringLiteral("//TEXTURED_UNLIT"));
    }
}

bool QTOpenDialog::DownloadAndImport(const QString& sAssetId, const QMap<QString, QString>& files, bool bTextures,
                                     bool bAppend)
{
    fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
    // Override cursors form a stack, so this call needs exactly one restoreOverrideCursor; do not
    // return between the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pWindow->ShowProgressDialog(tr("Please wait. This may take while..."));
    QString sModel;
    const bool bDownloaded = QMarketplaceManager::GetInstance()->DownloadAssetFiles(sAssetId, files, sModel, bTextures);
    pWindow->CloseProgressDialog();
    QApplication::restoreOverrideCursor();
    // Without a completed download the import is not tried. The progress box and the wait cursor
    // are gone by the time it runs.
    return bDownloaded && pWindow->ImportAssetModel(sModel, bAppend);
}

bool QTOpenDialog::ImportAsset(const QString& sAssetId, bool bAppend)
{
    QMap<QString, QString> files;
    QString sStlFileId;
    QString sMediaType;
    QMarketplaceManager::GetInstance()->GetAssetFiles(sAssetId, files, sStlFileId, sMediaType);
    // Asked only when there is more than one file to fetch and the setting is off. Yes, answer 0,
    // turns the setting on, so later imports do not ask; No changes nothing and the question comes
    // again.
    if (!Config::GetInstance()->GetAlwaysImportTextures() && files.size() > 1) {
        const int nAnswer = ShowModalChoiceBox(tr("Import texture?"), tr(" Do you want to import materials and textures? "),
                                               {tr("Yes"), tr("No")}, false, fc::ModalIconNone, 0);
        if (nAnswer == 0) {
            Config::GetInstance()->SetAlwaysImportTextures(true);
        }
    }
    // Kept for onReplaceButton, which decides by it whether the asset becomes the current online
    // project.
    m_sSelectedMediaType = sMediaType.toStdString();
    bool bImported = false;
    // The listed files are tried first. An empty map leaves bImported false and goes straight on
    // to the STL file.
    if (!files.isEmpty()) {
        bImported = DownloadAndImport(sAssetId, files, Config::GetInstance()->GetAlwaysImportTextures(), bAppend);
    }
    // Second attempt, for when the listed files are absent, fail to download or cannot be
    // imported. It fetches the one STL file without textures.
    if (!bImported && !sStlFileId.isEmpty()) {
        QMap<QString, QString> stl;
        // The map goes from file id to file name, and the name is made from the tile's: "Chair" is
        // fetched as "Chair.stl".
        stl.insert(sStlFileId, m_sSelectedName + QStringLiteral(".stl"));
        bImported = DownloadAndImport(sAssetId, stl, false, bAppend);
    }
    if (!bImported) {
        ShowModalMessageBox(QStringLiteral("Fennic"), tr("Oops..! Download failed. Supported model files may be broken..!!"),
                            fc::ModalIconNone, tr("Ok"));
        kelGA::CommandSignal()("Fennic.VeltoGallery.Import.Failed");
        fc::fcAppOpenDialog* pStart = fc::fcAppOpenDialog::GetInstance();
        // The callers have hidden the start dialog by now, so with an empty scene its overview is
        // brought back.
        if (!fc::MainWindow::GetInstance()->HasSceneObjects() && pStart != nullptr) {
            pStart->ShowOverView(true);
        }
        return false;
    }
    kelGA::CommandSignal()("Fennic.VeltoGallery.Import.Successful");
    return true;
}

// ---- Web pages --------------------------------------------------------------------------

void QTOpenDialog::signInClicked()
{
    // The modal dialog is closed before the main window takes over the sign-in.
    CloseAndReport();
    fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
    pWindow->OnSignInfromOpenDialog(pWindow->GetSignInUrl());
}

void QTOpenDialog::createAccountClicked()
{
    CloseAndReport();
    fc::MainWindow* pWindow = fc::MainWindow::GetInstance();
    // The language code goes along as the locale parameter of the page.
    pWindow->OnSignInfromOpenDialog(QMarketplaceManager::GetInstance()->GetApiUrlHttp() +
                                    QStringLiteral("/Login/Index.cfm?join=1&locale=") + pWindow->GetLanguageCode());
}

void QTOpenDialog::moreModelsClicked()
{
    CloseAndReport();
    // Handed to the desktop's default browser, unlike the two pages above, which go through the
    // main window.
    QDesktopServices::openUrl(QUrl(QMarketplaceManager::GetInstance()->GetWebsiteUrl() +
                                   QStringLiteral("/Gallery/content/all")));
}
