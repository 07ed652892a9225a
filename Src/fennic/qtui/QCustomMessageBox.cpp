/*
 * Builds a dialog whose push buttons are added after construction and numbered from 0. The number
 * is kept as a property on the button and also becomes the dialog's result when it is pressed, so
 * GetButton and the result code agree.
 */
#include "qtui/QCustomMessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

QCustomMessageBox::QCustomMessageBox(const QString& sHeading, const QString& sText, int /*nIcon*/, bool bCheckBox,
                                     QWidget* pParent, int nMinimumTextHeight)
    : QDialog(pParent)
{
    // The box must be created with new, and its pointer must not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Fennic"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pHeading = new QLabel(sHeading, this);
    pHeading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    pLayout->addWidget(pHeading);
    auto* pText = new QLabel(sText, this);
    pText->setWordWrap(true);
    pText->setFixedWidth(414);
    // Only a negative height selects the default; 0 is passed on as it is.
    pText->setMinimumHeight(nMinimumTextHeight < 0 ? 50 : nMinimumTextHeight);
    pLayout->addWidget(pText);
    if (bCheckBox) {
        m_pCheckBox = new QCheckBox(tr("Flip Z-Y on Import/Export"), this);
        pLayout->addWidget(m_pCheckBox);
    }
    m_pButtonRow = new QHBoxLayout;
    // The stretch comes first and takes the spare width, pushing later buttons to the row's end.
    m_pButtonRow->addStretch(1);
    pLayout->addLayout(m_pButtonRow);
}

QPushButton* QCustomMessageBox::GetButton(int nIndex) const
{
    const QList<QPushButton*> vButtons = findChildren<QPushButton*>();
    for (QPushButton* pButton : vButtons) {
        // A push button without the property would read as 0 and could match the first index.
        if (pButton->property("fennicButtonIndex").toInt() == nIndex) {
            return pButton;
        }
    }
    return nullptr;
}

void QCustomMessageBox::reject()
{
    // QDialog's own reject would end with 0, which here is the first button's index.
    done(-1);
}

QPushButton* AddDialogButton(QCustomMessageBox* pBox, const QString& sCaption, int nMinimumWidth, int nMinimumHeight)
{
    const int nIndex = pBox->m_nButtons++;
    auto* pButton = new QPushButton(sCaption, pBox);
    pButton->setProperty("fennicButtonIndex", nIndex);
    pButton->setStyleSheet(QStringLiteral("padding-left: 10px; padding-right: 10px; font-size: 12px;"));
    pButton->setMinimumSize(nMinimumWidth, nMinimumHeight);
    // Push buttons in a dialog are auto-default otherwise, and Enter could then press one.
    pButton->setAutoDefault(false);
    QObject::connect(pButton, &QPushButton::clicked, pBox, [pBox, nIndex] { pBox->done(nIndex); });
    pBox->m_pButtonRow->addWidget(pButton);
    return pButton;
}
