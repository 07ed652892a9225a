/*
 * Builds the licence dialog in code and records the user's answer in one flag. The constructor
 * lays out header, agreement pane and buttons, then calls SetTexts, which changeEvent calls again
 * when the language changes. Both buttons end in close(), so the dialog result is the same for
 * either answer and only the flag tells them apart.
 */
#include "qtui/dialogs/fcLicenseSplashScreen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "qtui/dialogs/AboutDocument.h"
#include "sys/UIStyle.h"

namespace {

// Size and weight of the incoming font are replaced, so the two header labels differ only in
// boldness.
QLabel* HeaderLabel(QWidget* pParent, const char* pName, const QFont& base, bool bBold)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setAlignment(Qt::AlignLeft);
    pLabel->setStyleSheet(QStringLiteral("color: #444240;"));
    QFont font = base;
    font.setPixelSize(30);
    font.setBold(bBold);
    pLabel->setFont(font);
    return pLabel;
}

QPushButton* Button(QWidget* pParent, const char* pName, const QFont& font)
{
    auto* pButton = new QPushButton(pParent);
    pButton->setObjectName(QLatin1String(pName));
    pButton->setStyleSheet(QLatin1String(fc::kAboutButtonStyle));
    // With default and auto-default both off, Enter pressed in the agreement text does not trigger
    // a button, so a stray key press cannot answer the dialog.
    pButton->setDefault(false);
    pButton->setAutoDefault(false);
    pButton->setFlat(true);
    pButton->setFixedSize(92, 21);
    pButton->setFont(font);
    return pButton;
}

}  // namespace

fcLicenseSplashScreen::fcLicenseSplashScreen(QWidget* pParent) : QDialog(pParent)
{
    setWindowIcon(QIcon(QStringLiteral(":/face.ico")));
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcLicenseSplashScreen"));
    }
    resize(506, 554);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Active, QPalette::Window, QColor(237, 232, 228));
    setPalette(palette);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    // Spacing is 0, so the gaps around the agreement pane come from the spacer items: at least 20
    // px above it and 10 px below.
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(15, 18, 10, 16);

    const UIStyle& style = *UIStyle::GetInstance();
    auto* pHeader = new QHBoxLayout;
    pHeader->setObjectName(QStringLiteral("closeButtonLayout"));
    pHeader->setSpacing(0);
    pHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setContentsMargins(0, 0, 0, 0);
    m_pHeaderLabel1 = HeaderLabel(this, "headerLabel1", style.GetSmallFont(), false);
    m_pHeaderLabel2 = HeaderLabel(this, "headerLabel2", style.GetSmallFont(), true);
    pHeader->addWidget(m_pHeaderLabel1);
    pHeader->addWidget(m_pHeaderLabel2);
    pLayout->addLayout(pHeader);
    pLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pContentView = new QScrollArea(this);
    m_pContentView->setObjectName(QStringLiteral("contentView"));
    // Created without a parent: setWidget below hands the label to the scroll area, which then
    // owns it.
    m_pContentLabel = new QLabel;
    m_pContentLabel->setOpenExternalLinks(true);
    m_pContentLabel->setTextFormat(Qt::RichText);
    m_pContentLabel->setWordWrap(true);
    m_pContentLabel->setText(fc::ReadAboutDocument(tr("<font color=\"F0F0F0\">ERROR: EULA MISSING</font>")));
    m_pContentView->setStyleSheet(style.GetPanelWidgetStyle() + QLatin1String(fc::kAboutScrollBarStyle));
    m_pContentView->setAttribute(Qt::WA_DeleteOnClose);
    m_pContentView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The label follows the width of the viewport, so with word wrap on the text breaks to fit and
    // the horizontal scroll bar can stay off.
    m_pContentView->setWidgetResizable(true);
    m_pContentView->setWidget(m_pContentLabel);
    pLayout->addWidget(m_pContentView);
    pLayout->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* pButtons = new QHBoxLayout;
    pButtons->setObjectName(QStringLiteral("closeButtonLayout1"));
    pButtons->setSpacing(10);
    pButtons->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pButtons->setContentsMargins(0, 0, 0, 0);
    m_pAgreeButton = Button(this, "agreeButton", style.GetSmallFont());
    m_pDoNotAgreeButton = Button(this, "doNotAgreeButton", style.GetSmallFont());
    pButtons->addWidget(m_pAgreeButton);
    pButtons->addWidget(m_pDoNotAgreeButton);
    pLayout->addLayout(pButtons);

    // Has to come after the labels and buttons are made, since SetTexts uses their pointers
    // unchecked.
    SetTexts();
    connect(m_pAgreeButton, &QPushButton::clicked, this, &fcLicenseSplashScreen::acceptButtonClicked);
    connect(m_pDoNotAgreeButton, &QPushButton::clicked, this, &fcLicenseSplashScreen::rejectButtonClicked);
    m_bAccepted = false;
}

fcLicenseSplashScreen::~fcLicenseSplashScreen() = default;

void fcLicenseSplashScreen::SetTexts()
{
    setWindowTitle(tr("Halvard Fennic EULA"));
    m_pHeaderLabel1->setText(tr("Halvard |"));
    m_pHeaderLabel2->setText(tr(" Fennic"));
    m_pAgreeButton->setText(tr("Accept"));
    m_pDoNotAgreeButton->setText(tr("Decline"));
}

// The fade runs from the event loop: start() returns at once, so the flag is already true while
// the window is still fading, and the close follows when the animation reports that it has
// finished. DeleteWhenStopped frees the animation.
void fcLicenseSplashScreen::acceptButtonClicked()
{
    auto* pFade = new QPropertyAnimation(this, "windowOpacity");
    pFade->setDuration(200);
    pFade->setStartValue(1.0);
    pFade->setEndValue(0.0);
    connect(pFade, &QPropertyAnimation::finished, this, &QDialog::close);
    pFade->start(QAbstractAnimation::DeleteWhenStopped);
    m_bAccepted = true;
}

void fcLicenseSplashScreen::rejectButtonClicked()
{
    m_bAccepted = false;
    close();
}

void fcLicenseSplashScreen::changeEvent(QEvent* pEvent)
{
    QDialog::changeEvent(pEvent);
    // Other change events, such as the one setPalette sends from the constructor, arrive while the
    // labels are still null; this test keeps SetTexts away from them.
    if (pEvent->type() == QEvent::LanguageChange) {
        SetTexts();
    }
}
