#include "qtui/dialogs/fcAboutBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "qtui/dialogs/AboutDocument.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/dialogs/fcUpgradeDialog.h"
#include "sys/AnalyticsSignals.h"
#include "sys/Config.h"
#include "sys/UIStyle.h"

namespace {

const char* const kCheckBoxStyle =
    "QCheckBox { color: #444240; } QCheckBox::indicator { width: 16px; height: 16px; } "
    "QCheckBox::indicator:unchecked { border-image: url(:/checkbox.png); } "
    "QCheckBox::indicator:checked { image: url(:/checkmark.png); border-image: url(:/checkbox.png); }";
QFont Sized(QFont font, int nPixels, bool bBold)
{
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

QHBoxLayout* Row(const char* pName)
{
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QLatin1String(pName));
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 0, 0);
    return pRow;
}

}  // namespace

const char* fcAboutBox::GetVersion()
{
    return fcUpgradeDialog::GetCurrentVersion();
}

fcAboutBox::fcAboutBox(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("fcAboutBox"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    resize(506, 554);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Active, QPalette::Window, QColor(237, 232, 228));
    setPalette(palette);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(15, 18, 10, 16);

    // Header: icon, product name, version.
    QHBoxLayout* pHeader = Row("headerTextLayout");
    auto* pIcon = new QWidget(this);
    pIcon->setObjectName(QStringLiteral("fcIcon"));
    pIcon->setFixedSize(44, 44);
    pIcon->setStyleSheet(QStringLiteral("QWidget{ image:url(:/face.png); }"));
    pHeader->addWidget(pIcon);
    pHeader->addItem(new QSpacerItem(7, 1, QSizePolicy::Minimum, QSizePolicy::Minimum));
    const UIStyle& style = *UIStyle::GetInstance();
    m_pHeaderLabel1 = new QLabel(this);
    m_pHeaderLabel1->setObjectName(QStringLiteral("headerLabel1"));
    m_pHeaderLabel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pHeaderLabel1->setStyleSheet(QStringLiteral("color: #444240;"));
    m_pHeaderLabel1->setFont(Sized(style.GetSmallFont(), 30, false));
    m_pHeaderLabel2 = new QLabel(this);
    m_pHeaderLabel2->setObjectName(QStringLiteral("headerLabel2"));
    m_pHeaderLabel2->setStyleSheet(QStringLiteral("color: #444240;"));
    m_pHeaderLabel2->setFont(Sized(style.GetSmallFont(), 30, true));
    m_pHeaderLabel3 = new QLabel(this);
    m_pHeaderLabel3->setObjectName(QStringLiteral("headerLabel3"));
    m_pHeaderLabel3->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pHeaderLabel3->setStyleSheet(QStringLiteral("color: #444240;"));
    m_pHeaderLabel3->setFont(Sized(style.GetSmallFont(), 10, false));
    m_pHeaderLabel3->setContentsMargins(0, 16, 0, 0);
    m_pHeaderLabel3->setFixedSize(90, 40);
    pHeader->addWidget(m_pHeaderLabel1);
    pHeader->addWidget(m_pHeaderLabel2);
    pHeader->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pHeader->addWidget(m_pHeaderLabel3);
    pLayout->addLayout(pHeader);
    pLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The text pane.
    m_pContentView = new QScrollArea(this);
    m_pContentView->setObjectName(QStringLiteral("contentView"));
    m_pContentLabel = new QLabel;
    m_pContentLabel->setOpenExternalLinks(true);
    m_pContentLabel->setTextFormat(Qt::RichText);
    m_pContentLabel->setWordWrap(true);
    m_pContentLabel->setText(
        fc::ReadAboutDocument(tr("<font color=\"F0F0F0\">ERROR: ABOUT CONTENT MISSING</font>")));
    m_pContentView->setStyleSheet(style.GetPanelWidgetStyle() + QLatin1String(fc::kAboutScrollBarStyle));
    m_pContentView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pContentView->setWidgetResizable(true);
    m_pContentView->setWidget(m_pContentLabel);
    pLayout->addWidget(m_pContentView);
    pLayout->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The update setting and the check-now button.
    QHBoxLayout* pUpdateRow = Row("updateButtonLayout");
    m_pCheckUpdate = new QCheckBox(this);
    m_pCheckUpdate->setObjectName(QStringLiteral("checkUpdate"));
    m_pCheckUpdate->setStyleSheet(QLatin1String(kCheckBoxStyle));
    m_pCheckUpdate->setFont(style.GetFont());
    m_pUpdateButton = new QPushButton(this);
    m_pUpdateButton->setObjectName(QStringLiteral("updateButton"));
    m_pUpdateButton->setStyleSheet(QLatin1String(fc::kAboutButtonStyle));
    m_pUpdateButton->setDefault(false);
    m_pUpdateButton->setAutoDefault(false);
    m_pUpdateButton->setFlat(true);
    m_pUpdateButton->setFixedSize(130, 21);
    m_pUpdateButton->setFont(style.GetSmallFont());
    pUpdateRow->addWidget(m_pCheckUpdate);
    pUpdateRow->addWidget(m_pUpdateButton);
    pLayout->addLayout(pUpdateRow);
    pLayout->addItem(new QSpacerItem(40, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // The usage-data setting and the close button.
    QHBoxLayout* pCloseRow = Row("closeButtonLayout");
    m_pDataCollection = new QCheckBox(this);
    m_pDataCollection->setObjectName(QStringLiteral("dataCollection"));
    m_pDataCollection->setStyleSheet(QLatin1String(kCheckBoxStyle));
    m_pDataCollection->setFont(style.GetFont());
    m_pCloseButton = new QPushButton(this);
    m_pCloseButton->setObjectName(QStringLiteral("closeButton"));
    m_pCloseButton->setStyleSheet(QLatin1String(fc::kAboutButtonStyle));
    m_pCloseButton->setDefault(false);
    m_pCloseButton->setAutoDefault(false);
    m_pCloseButton->setFlat(true);
    m_pCloseButton->setFixedSize(92, 21);
    m_pCloseButton->setFont(style.GetSmallFont());
    pCloseRow->addWidget(m_pDataCollection);
    pCloseRow->addWidget(m_pCloseButton);
    pLayout->addLayout(pCloseRow);

    SetTexts();
    m_pHeaderLabel3->setText(tr("Version: ") + QLatin1String(GetVersion()));

    connect(m_pCloseButton, &QPushButton::clicked, this, &fcAboutBox::closeButtonClicked);
    connect(m_pDataCollection, &QCheckBox::toggled, this, &fcAboutBox::collectionToggled);
    connect(m_pUpdateButton, &QPushButton::clicked, this, &fcAboutBox::updateButtonClicked);
    connect(m_pCheckUpdate, &QCheckBox::toggled, this, &fcAboutBox::checkUpdateToggled);

    setStyleSheet(styleSheet() + QStringLiteral("background-color : #ede8e4;"));
    setMinimumWidth(630);

    // The connections are in place: a setting that is on is stored and
    // reported again, as a user's change would be.
    Config* pConfig = Config::GetInstance();
    m_pDataCollection->setChecked(pConfig->GetCollectingAnalyticsData());
    m_pCheckUpdate->setChecked(pConfig->GetCheckUpdatesAutomatically());
}

fcAboutBox::~fcAboutBox() = default;

void fcAboutBox::SetTexts()
{
    setWindowTitle(tr("About Fennic"));
    m_pHeaderLabel1->setText(tr("Halvard |"));
    m_pHeaderLabel2->setText(tr(" Fennic"));
    m_pCheckUpdate->setText(tr("Check updates automatically"));
    m_pUpdateButton->setText(tr("Check for updates now"));
    m_pDataCollection->setText(tr("Approve collection of usage data"));
    m_pCloseButton->setText(tr("Close"));
}

void fcAboutBox::ScrollToEnd()
{
    QScrollBar* pBar = m_pContentView->verticalScrollBar();
    pBar->setValue(pBar->maximum());
}

void fcAboutBox::closeButtonClicked()
{
    auto* pFade = new QPropertyAnimation(this, "windowOpacity");
    pFade->setDuration(200);
    pFade->setStartValue(1.0);
    pFade->setEndValue(0.0);
    connect(pFade, &QPropertyAnimation::finished, this, &QDialog::close);
    pFade->start(QAbstractAnimation::DeleteWhenStopped);
}

void fcAboutBox::collectionToggled(bool bChecked)
{
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        pWindow->SetCollectingAnalyticsData(bChecked);
    } else {
        Config::GetInstance()->SetCollectingAnalyticsData(bChecked);
    }
}

void fcAboutBox::updateButtonClicked()
{
    kelGA::CommandSignal().Emit("Fennic.AppForceCheckUpdate");
    closeButtonClicked();
    fcUpgradeDialog::GetInstance()->StartVersionCheck(false);
}

void fcAboutBox::checkUpdateToggled(bool bChecked)
{
    kelGA::CommandWithParamsSignal().Emit("Fennic.AppEnableUpdateCheck", {{"Enabled", bChecked ? 1 : 0}});
    Config::GetInstance()->SetCheckUpdatesAutomatically(bChecked);
}

void fcAboutBox::changeEvent(QEvent* pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange) {
        SetTexts();
    }
}
