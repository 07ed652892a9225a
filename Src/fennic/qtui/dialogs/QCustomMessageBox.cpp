/*
 * Builds a message box whose result is the index of the pressed button, or -1 when it is
 * dismissed. The constructor lays out a content widget with an empty button row, and
 * AddDialogButton then fills the row and gives each button the next index as its id in the button
 * group. Clicks, keys and closing all end in done(), so buttons have to be added before the box is
 * run for the indices to mean anything.
 */
#include "qtui/dialogs/QCustomMessageBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "sys/Config.h"

namespace {

QFont PixelFont(const QFont& base, int nPixels, bool bBold)
{
    QFont font(base);
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

}  // namespace

QCustomMessageBox::QCustomMessageBox(const QString& sHeading, const QString& sText, int /*nIcon*/, bool bCheckBox,
                                     QWidget* pParent, int nMinimumTextHeight)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Closing deletes the box, so pointers to it, its buttons or its check box must not be used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Fennic"));
    setWindowIcon(QApplication::windowIcon());

    // The dialog itself has no layout; the content widget is a plain child, which is why its size
    // is adjusted by hand here and again after each added button.
    m_pContent = new QWidget(this);
    auto* pLayout = new QVBoxLayout(m_pContent);
    pLayout->setContentsMargins(30, 30, 30, 30);
    pLayout->setSpacing(20);
    pLayout->setAlignment(Qt::AlignTop);

    auto* pHeading = new QLabel(sHeading, m_pContent);
    pHeading->setObjectName(QStringLiteral("heading"));
    pHeading->setFont(PixelFont(pHeading->font(), 14, true));
    pLayout->addWidget(pHeading);

    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(20);
    pRow->setContentsMargins(0, 0, 0, 0);
    auto* pImage = new QWidget(m_pContent);
    pImage->setObjectName(QStringLiteral("image"));
    pImage->setFixedSize(44, 44);
    pImage->setStyleSheet(QStringLiteral("QWidget{border-image:url(:/face.png);}"));
    pImage->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    auto* pText = new QLabel(sText, m_pContent);
    pText->setObjectName(QStringLiteral("text"));
    pText->setFont(PixelFont(pText->font(), 14, false));
    pText->setFixedWidth(414);
    // Only -1 selects the default of 50; 0 is taken as given and sets no minimum.
    pText->setMinimumHeight(nMinimumTextHeight == -1 ? 50 : nMinimumTextHeight);
    pText->setWordWrap(true);
    pText->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pRow->addWidget(pImage);
    pRow->addWidget(pText);
    pLayout->addLayout(pRow);

    m_pButtonRow = new QHBoxLayout;
    m_pButtonRow->setContentsMargins(0, 0, 0, 0);
    m_pButtonRow->setSpacing(10);
    m_pButtonRow->setAlignment(Qt::AlignRight);
    // A strut of no width keeps the button row 24 px high even before a button is added.
    auto* pStrut = new QWidget(m_pContent);
    pStrut->setFixedSize(0, 24);
    m_pButtonRow->addWidget(pStrut);
    pLayout->addLayout(m_pButtonRow);

    if (bCheckBox) {
        m_pCheckBox = new QCheckBox(tr("Flip Z-Y on Import/Export"), m_pContent);
        m_pCheckBox->setFont(PixelFont(m_pCheckBox->font(), 12, false));
        // Ticked before the signal is connected, so the initial state does not reach the slot.
        m_pCheckBox->setChecked(Config::GetInstance()->GetUpDirection() == 1);
        connect(m_pCheckBox, &QCheckBox::stateChanged, this, &QCustomMessageBox::checkBoxStateChanged);
        pLayout->addWidget(m_pCheckBox);
    }
    m_pContent->adjustSize();

    m_pButtons = new QButtonGroup(m_pContent);
    connect(m_pButtons, &QButtonGroup::idClicked, this, &QCustomMessageBox::buttonClicked);
}

int QCustomMessageBox::GetButtonCount() const
{
    return m_pButtons->buttons().size();
}

QPushButton* QCustomMessageBox::GetButton(int nIndex) const
{
    // An index without a button gives null.
    return qobject_cast<QPushButton*>(m_pButtons->button(nIndex));
}

void QCustomMessageBox::buttonClicked(int nId)
{
    done(nId);
}

void QCustomMessageBox::checkBoxStateChanged(int /*nState*/)
{
    // The flip box is shown for information; its state is not used.
}

void QCustomMessageBox::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape) {
        pEvent->accept();
        done(-1);
        return;
    }
    // A box with one button (a message to take note of) takes Return as that
    // button; with a choice to make, Return chooses nothing.
    if ((pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) && GetButtonCount() == 1) {
        pEvent->accept();
        done(0);
        return;
    }
    // Other keys are not passed to QDialog::keyPressEvent, so its own handling of Return and
    // Escape never comes into play.
    pEvent->ignore();
}

void QCustomMessageBox::closeEvent(QCloseEvent* pEvent)
{
    pEvent->accept();
    // A close that arrives when the box is already hidden must not replace the result it ended
    // with by -1.
    if (isVisible()) {
        done(-1);
    }
}

void QCustomMessageBox::reject()
{
    // QDialog::reject would end with 0, which here is the index of the first button.
    done(-1);
}

QPushButton* AddDialogButton(QCustomMessageBox* pBox, const QString& sCaption, int nMinimumWidth, int nMinimumHeight)
{
    auto* pButton = new QPushButton(sCaption, pBox->m_pContent);
    pButton->setStyleSheet(QStringLiteral("padding-left:10px; padding-right:10px;"));
    pButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pButton->setMinimumSize(nMinimumWidth, nMinimumHeight);
    pButton->setFont(PixelFont(pButton->font(), 12, false));
    // Push buttons in a dialog are auto-default otherwise, and Return would press one instead of
    // reaching the rule in keyPressEvent.
    pButton->setAutoDefault(false);
    pBox->m_pButtonRow->addWidget(pButton);
    // Content first, then the box, since the box takes its size from the content.
    pBox->m_pContent->adjustSize();
    pBox->adjustSize();
    // The count is read before the button joins the group, so ids run 0, 1, 2 in the order of
    // adding, matching GetButton and the result of done().
    pBox->m_pButtons->addButton(pButton, pBox->GetButtonCount());
    return pButton;
}
