/*
 * Builds an option dialog and answers with the caption of the chosen button. The caller constructs
 * it, adds buttons and check boxes, and then asks for the answer, which comes from the
 * configuration or from running the dialog. Button ids count up from 0 and are also the dialog's
 * results, while -1 stands for no button. Check box states live in a map that the toggle signal
 * keeps current, so they can be read after the dialog has ended.
 */
#include "qtui/dialogs/QCustomMessageBox2.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sys/Config.h"

namespace {

void SetPixelFont(QWidget* pWidget, int nPixels, bool bBold)
{
    QFont font(pWidget->font());
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    pWidget->setFont(font);
}

}  // namespace

QCustomMessageBox2::QCustomMessageBox2(const QString& sHeading, const QString& sText, int nDialogID,
                                       QWidget* pParent)
    : QDialog(pParent), m_nDialogID(nDialogID)
{
    // The form "fcCustomMessageBox".
    if (objectName().isEmpty()) {
        setObjectName(QStringLiteral("fcCustomMessageBox"));
    }
    resize(600, 180);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Equal minimum and maximum widths fix the width at 600; the maximum height is Qt's largest
    // widget size, so the height can follow the wrapped text.
    setMinimumSize(600, 0);
    setMaximumSize(600, 16777215);
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QString());
    auto* pDialogLayout = new QVBoxLayout(this);
    pDialogLayout->setObjectName(QStringLiteral("dialogLayout"));
    pDialogLayout->setSpacing(10);
    pDialogLayout->setContentsMargins(20, 20, 20, 20);
    auto* pTop = new QVBoxLayout;
    pTop->setObjectName(QStringLiteral("verticalLayout"));
    pTop->setSpacing(10);
    m_pTitle = new QLabel(QStringLiteral("TextLabel"), this);
    m_pTitle->setObjectName(QStringLiteral("labelTitle"));
    m_pTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pTitle->setMinimumHeight(25);
    pTop->addWidget(m_pTitle);
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout"));
    pRow->setSpacing(20);
    auto* pLogo = new QLabel(this);
    pLogo->setObjectName(QStringLiteral("logo"));
    pLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pLogo->setMinimumSize(44, 44);
    m_pText = new QLabel(QStringLiteral("TextLabel"), this);
    m_pText->setObjectName(QStringLiteral("labelText"));
    m_pText->setMinimumHeight(44);
    pRow->addWidget(pLogo);
    pRow->addWidget(m_pText);
    pTop->addLayout(pRow);
    pDialogLayout->addLayout(pTop);
    auto* pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("pushButtonGroupWidget"));
    m_pButtonRow = new QHBoxLayout(pButtons);
    m_pButtonRow->setObjectName(QStringLiteral("horizontalLayoutPushButtons"));
    pDialogLayout->addWidget(pButtons);
    m_pCheckBoxColumn = new QVBoxLayout;
    m_pCheckBoxColumn->setObjectName(QStringLiteral("verticalLayoutCheckBox"));
    pDialogLayout->addLayout(m_pCheckBoxColumn);
    setWindowTitle(tr("Fennic"));

    // Replaces all window flags, leaving a title bar with a close button. Changing flags hides a
    // visible window, so this belongs before the dialog is shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Fennic"));
    setWindowIcon(QApplication::windowIcon());
    m_pButtonRow->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pCheckBoxColumn->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_pButtonGroup = new QButtonGroup(this);
    connect(m_pButtonGroup, &QButtonGroup::idClicked, this,
            &QCustomMessageBox2::buttonClicked);
    m_pText->setWordWrap(true);
    pLogo->setStyleSheet(QStringLiteral("QWidget{border-image:url(:/face.png);}"));
    // The "TextLabel" captions set above are replaced here by the real heading and text.
    m_pTitle->setText(sHeading);
    SetPixelFont(m_pTitle, 14, true);
    m_pText->setText(sText);
    SetPixelFont(m_pText, 12, false);
}

int QCustomMessageBox2::addButton(const QString& sText, bool bIsReturnButton, bool bIsEscapeButton)
{
    auto* pButton = new QPushButton(sText, this);
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pButton->setMinimumSize(80, 30);
    SetPixelFont(pButton, 12, false);
    // Without this the dialog could let Return press a focused or first button, bypassing the
    // Return button chosen by id.
    pButton->setAutoDefault(false);
    m_pButtonRow->addWidget(pButton);
    // Taken before the button joins the group: for "Yes", "No", "Cancel" the ids are 0, 1, 2.
    // Should several buttons claim the Return or Escape role, the last one added has it.
    const int nID = m_pButtonGroup->buttons().size();
    m_pButtonGroup->addButton(pButton, nID);
    if (bIsReturnButton) {
        m_nReturnButtonID = nID;
    }
    if (bIsEscapeButton) {
        m_nEscapeButtonID = nID;
    }
    return nID;
}

void QCustomMessageBox2::addCheckBox(const QString& sText, bool bChecked)
{
    auto* pCheckBox = new QCheckBox(sText, this);
    pCheckBox->setChecked(bChecked);
    SetPixelFont(pCheckBox, 12, false);
    m_pCheckBoxColumn->addWidget(pCheckBox);
    // Stored by hand because the tick was set before the signal is connected. The caption is the
    // key, so two boxes with the same caption share one entry.
    m_CheckStates[sText] = bChecked;
    connect(pCheckBox, &QCheckBox::toggled, this, &QCustomMessageBox2::onCheckboxToggled);
}

bool QCustomMessageBox2::isChecked(const QString& sText)
{
    // QMap's operator[] inserts false for an unknown caption, which is why this method is not
    // const.
    return m_CheckStates[sText];
}

QString QCustomMessageBox2::execAndGetAnswer()
{
    if (m_nDialogID != 0) {
        const QString sStored = Config::GetInstance()->GetDialogActiveOption(m_nDialogID);
        // The comparison is exact. Any other stored text is returned as it is, without being
        // matched against the captions of the added buttons.
        if (sStored != QLatin1String("Ask")) {
            return sStored;
        }
    }
    const int nID = exec();
    // No button has the id -1, so a dialog dismissed without an Escape button finds null here and
    // answers with an empty string.
    QAbstractButton* pButton = m_pButtonGroup->button(nID);
    return pButton != nullptr ? pButton->text() : QString();
}

void QCustomMessageBox2::buttonClicked(int nId)
{
    // The slot is public; an id that belongs to no button leaves the dialog open.
    if (qobject_cast<QPushButton*>(m_pButtonGroup->button(nId)) != nullptr) {
        done(nId);
    }
}

void QCustomMessageBox2::onCheckboxToggled(bool bChecked)
{
    // sender() is null when the slot is called directly instead of through a signal; the map then
    // stays unchanged.
    if (auto* pCheckBox = qobject_cast<QCheckBox*>(sender())) {
        m_CheckStates[pCheckBox->text()] = bChecked;
    }
}

void QCustomMessageBox2::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pEvent->accept();
        // With no Return button set this is -1: the dialog still closes, with an empty answer.
        done(m_nReturnButtonID);
        return;
    case Qt::Key_Escape:
        pEvent->accept();
        done(m_nEscapeButtonID);
        return;
    default:
        pEvent->ignore();
    }
}

// Ends with the Escape id because QDialog::reject would end with 0, and the answer would then be
// the first button's caption.
void QCustomMessageBox2::reject()
{
    // The window's close button.
    done(m_nEscapeButtonID);
}
