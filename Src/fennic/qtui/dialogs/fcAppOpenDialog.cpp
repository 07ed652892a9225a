#include "qtui/dialogs/fcAppOpenDialog.h"

#include <QEvent>
#include <QMutex>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include "qtui/UIManager.h"
#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"

namespace fc {

namespace {

const char* const kFirstRowStyle =
    "QPushButton { background-color: #888480; color: #444240; border-width: 1px; border-style: solid; "
    "border-color: #6b6864; text-align : bottom center; padding-bottom : 15px; image : url(:/%1); "
    "image-position : top center; padding-top: 15px;}QPushButton:hover { background-color:  #ede8e4; "
    "border-color: #6b6864; }";
const char* const kSecondRowStyle =
    "QPushButton { background-color: #888480; color: transparent; border-width: 1px; border-style: solid; "
    "border-color: #6b6864; image : url(:/%1);}QPushButton:hover { background-color:  #ede8e4; color: #444240; "
    "border-color: #6b6864; image : url(:/none.png); }";

// Held while a button's action runs; shared by all seven buttons. A click
// arriving from inside a running action (a file dialog's event loop) comes on
// the same thread: QMutex refuses it rather than locking twice.
QMutex& ActionLock()
{
    static QMutex s_Lock;
    return s_Lock;
}

// The window's launch panel.
QPointer<fcAppOpenDialog>& TheDialog()
{
    static QPointer<fcAppOpenDialog> s_pDialog;
    return s_pDialog;
}

std::function<void()>& OnlineLibraryOpener()
{
    static std::function<void()> s_Opener;
    return s_Opener;
}

QHBoxLayout* Row(const char* pName)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QLatin1String(pName));
    pRow->setSpacing(12);
    pRow->setContentsMargins(0, 0, 0, 0);
    return pRow;
}

QPushButton* Button(QWidget* pParent, const char* pName, int nWidth, const QFont& font, const char* pStyle,
                    const char* pImage)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QLatin1String(pName));
    pButton->setFlat(true);
    pButton->setFixedSize(nWidth, 102);
    pButton->setFont(font);
    pButton->setStyleSheet(QString::fromLatin1(pStyle).arg(QLatin1String(pImage)));
    return pButton;
}

}  // namespace

fcAppOpenDialog* fcAppOpenDialog::GetInstance()
{
    QPointer<fcAppOpenDialog>& s_pDialog = TheDialog();
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr) {
        return nullptr;
    }
    if (s_pDialog == nullptr || s_pDialog->parent() != pWindow) {
        s_pDialog = new fcAppOpenDialog(pWindow);
    }
    return s_pDialog;
}

void fcAppOpenDialog::SetOnlineLibraryOpener(std::function<void()> opener)
{
    OnlineLibraryOpener() = std::move(opener);
    if (TheDialog() != nullptr) {
        TheDialog()->UpdateOnlineLibraryTile();
    }
}

void fcAppOpenDialog::UpdateOnlineLibraryTile()
{
    m_pMarketPlaceButton->setEnabled(true);
    m_pMarketPlaceButton->setToolTip(QString());
}

fcAppOpenDialog::fcAppOpenDialog(QWidget* pParent) : QWidget(pParent)
{
    BuildForm();
    UpdateOnlineLibraryTile();
    if (auto* pWindow = qobject_cast<MainWindow*>(pParent)) {
        connect(pWindow, &MainWindow::onWindowMoved, this, &fcAppOpenDialog::onMainWindowMoved);
    }
    setObjectName(QStringLiteral("ImportDialog"));
    setStyleSheet(QStringLiteral("QWidget#ImportDialog { background-color: ") +
                  Config::GetInstance()->GetBackgroundColorTop().name() + QStringLiteral(" }"));
    hide();
}

void fcAppOpenDialog::BuildForm()
{
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcAppOpenDialog"));
    }
    resize(444, 216);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Active, QPalette::Window, QColor(237, 232, 228));
    setPalette(palette);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setSpacing(12);
    pLayout->setContentsMargins(0, 0, 0, 0);

    QFont firstFont(QStringLiteral("Arial"));
    firstFont.setPixelSize(14);
    firstFont.setBold(true);
    QFont secondFont(QStringLiteral("Arial"));
    secondFont.setPixelSize(Config::GetInstance()->GetLocale() == QLatin1String("ja_JP") ? 13 : 15);
    secondFont.setBold(false);

    QHBoxLayout* pFirstRow = Row("closeButtonLayout");
    m_pImportButton = Button(this, "importButton", 140, firstFont, kFirstRowStyle, "import1.png");
    m_pOpenButton = Button(this, "openButton", 140, firstFont, kFirstRowStyle, "open.png");
    m_pMarketPlaceButton = Button(this, "marketPlaceButton", 140, firstFont, kFirstRowStyle, "cloud.png");
    pFirstRow->addWidget(m_pImportButton);
    pFirstRow->addWidget(m_pOpenButton);
    pFirstRow->addWidget(m_pMarketPlaceButton);
    pLayout->addLayout(pFirstRow);

    QHBoxLayout* pSecondRow = Row("closeButtonLayout1");
    m_pBunnyButton = Button(this, "bunnyButton", 102, secondFont, kSecondRowStyle, "bunny.png");
    m_pSphereButton = Button(this, "sphereButton", 102, secondFont, kSecondRowStyle, "sphere.png");
    m_pPlaneButton = Button(this, "planeButton", 102, secondFont, kSecondRowStyle, "plane.png");
    m_pKeyboardButton = Button(this, "keyboardButton", 102, secondFont, kSecondRowStyle, "keyboard_shortcuts.png");
    pSecondRow->addWidget(m_pBunnyButton);
    pSecondRow->addWidget(m_pSphereButton);
    pSecondRow->addWidget(m_pPlaneButton);
    pSecondRow->addWidget(m_pKeyboardButton);
    pLayout->addLayout(pSecondRow);

    SetFirstRowTexts();
    m_pBunnyButton->setText(tr("Import\nBunny"));
    m_pSphereButton->setText(tr("Import\nSphere"));
    m_pPlaneButton->setText(tr("Import\nPlane"));
    m_pKeyboardButton->setText(tr("Keyboard\nShortcuts"));

    connect(m_pImportButton, &QPushButton::released, this, &fcAppOpenDialog::import);
    connect(m_pOpenButton, &QPushButton::released, this, &fcAppOpenDialog::open);
    connect(m_pMarketPlaceButton, &QPushButton::released, this, &fcAppOpenDialog::_velto);
    connect(m_pBunnyButton, &QPushButton::released, this, &fcAppOpenDialog::bunny);
    connect(m_pSphereButton, &QPushButton::released, this, &fcAppOpenDialog::sphere);
    connect(m_pPlaneButton, &QPushButton::released, this, &fcAppOpenDialog::plane);
    connect(m_pKeyboardButton, &QPushButton::released, this, &fcAppOpenDialog::keyboard);
}

void fcAppOpenDialog::SetFirstRowTexts()
{
    m_pImportButton->setText(tr("Import"));
    m_pOpenButton->setText(tr("Open"));
    m_pMarketPlaceButton->setText(tr("Velto"));
}

void fcAppOpenDialog::ShowOverView(bool bShow)
{
    if (!bShow) {
        hide();
        UIManager::GetInstance()->EnableMainInterface();
        return;
    }
    show();
    raise();
    CentreOverView();
}

void fcAppOpenDialog::onMainWindowMoved()
{
    if (isVisible()) {
        CentreOverView();
    }
}

void fcAppOpenDialog::CentreOverView()
{
    const auto* pWindow = qobject_cast<const MainWindow*>(parentWidget());
    const QWidget* pView = pWindow != nullptr ? pWindow->GetGraphicsView() : nullptr;
    if (pView == nullptr) {
        return;
    }
    // The view's rectangle in the window's coordinates; each half rounds
    // toward zero.
    const QRect view(pView->mapTo(pWindow, QPoint(0, 0)), pView->size());
    move(view.x() + view.width() / 2 - width() / 2, view.y() + view.height() / 2 - height() / 2);
}

void fcAppOpenDialog::RunAction(const char* pCommand, const std::function<void()>& action)
{
    if (!ActionLock().tryLock()) {
        return;
    }
    struct Unlock
    {
        ~Unlock() { ActionLock().unlock(); }
    } unlock;
    if (pCommand != nullptr) {
        kelGA::CommandSignal().Emit(pCommand);
    }
    action();
}

namespace {

// Runs the window's slot when there is a window.
void OnWindow(void (MainWindow::*pSlot)())
{
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        (pWindow->*pSlot)();
    }
}

}  // namespace

void fcAppOpenDialog::import()
{
    RunAction("Fennic.AppLaunchDialog.Import", [] { OnWindow(&MainWindow::OnImportFile); });
}

void fcAppOpenDialog::open()
{
    RunAction("Fennic.AppLaunchDialog.Open", [] { OnWindow(&MainWindow::OnOpenFile); });
}

void fcAppOpenDialog::_velto()
{
    RunAction(nullptr, [] {
        if (!kelGA::QMarketplaceManager::GetInstance()->IsNetworkAvailable()) {
            ShowModalMessageBox(QStringLiteral("Fennic"),
                                tr("Oops..! you are not connected to internet. Please check your internet "
                                   "connectivity and try again later."),
                                ModalIconNone, tr("Ok"));
            return;
        }
        if (OnlineLibraryOpener()) {
            OnlineLibraryOpener()();
        } else {
            OnWindow(&MainWindow::OnVelto);
        }
    });
}

void fcAppOpenDialog::bunny()
{
    RunAction("Fennic.AppLaunchDialog.ImportBunny", [] { OnWindow(&MainWindow::OnOpenFile_Bunny); });
}

void fcAppOpenDialog::sphere()
{
    RunAction("Fennic.AppLaunchDialog.ImportSphere", [] { OnWindow(&MainWindow::OnOpenFile_Sphere); });
}

void fcAppOpenDialog::plane()
{
    RunAction("Fennic.AppLaunchDialog.ImportPlane", [] { OnWindow(&MainWindow::OnOpenFile_Plane); });
}

void fcAppOpenDialog::keyboard()
{
    RunAction(nullptr, [] { OnWindow(&MainWindow::openKeyboardShortcutsDocument); });
}

void fcAppOpenDialog::reject() {}

void fcAppOpenDialog::paintEvent(QPaintEvent*)
{
    // The style-sheet background (the 3D view's top colour) shows through.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void fcAppOpenDialog::changeEvent(QEvent* pEvent)
{
    QWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange) {
        SetFirstRowTexts();
    }
}

}  // namespace fc
