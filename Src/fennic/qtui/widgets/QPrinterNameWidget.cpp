/*
 * Builds a clickable row from a layout of optional check box, icon and caption, and colours it
 * through a style sheet. Selection and check state are independent: a press on the row changes
 * only the first, the check box only the second. The row can select itself but does not deselect
 * itself, so its owner has to call SetSelected(false) on the row that loses the selection.
 */
#include "qtui/widgets/QPrinterNameWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOption>

#include "sys/UIStyle.h"

namespace fc {

QPrinterNameWidget::QPrinterNameWidget(const QString& sName, const QString& sCaption, const QString& sIconPath,
                                       bool bWithCheckBox, int nWidth, int nHeight, QWidget* pParent)
    : QWidget(pParent), m_sName(sName), m_sIconPath(sIconPath)
{
    setFixedSize(nWidth, nHeight);
    auto* pRow = new QHBoxLayout(this);
    pRow->setContentsMargins(10, 0, 10, 0);
    pRow->setSpacing(5);
    pRow->setAlignment(Qt::AlignLeft);
    if (bWithCheckBox) {
        m_pCheckBox = new QCheckBox;
        m_pCheckBox->setStyleSheet(UIStyle::GetInstance()->GetCheckBoxStyle());
        m_pCheckBox->setFocusPolicy(Qt::NoFocus);
        m_pCheckBox->setFixedSize(20, 20);
        // Set before the connect below, so the initial check is not reported through checkToggled.
        m_pCheckBox->setChecked(true);
        pRow->addWidget(m_pCheckBox, 0, Qt::AlignVCenter);
        connect(m_pCheckBox, &QCheckBox::toggled, this, &QPrinterNameWidget::checkToggled);
    }
    auto* pIcon = new QLabel;
    pIcon->setObjectName(QStringLiteral("RowIcon"));
    const QSize iconSize(sIconPath.contains(QLatin1String("stratasys"), Qt::CaseInsensitive) ? 80 : 20, 20);
    pIcon->setFixedSize(iconSize);
    // The picture keeps its proportions inside the box: 40 by 20 pixels in a 20 by 20 box becomes
    // 20 by 10.
    pIcon->setPixmap(QPixmap(sIconPath).scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pRow->addWidget(pIcon);
    m_pCaption = new QLabel(sCaption);
    m_pCaption->setObjectName(QStringLiteral("RowCaption"));
    m_pCaption->setFont(UIStyle::GetInstance()->GetSmallFont());
    m_pCaption->setStyleSheet(QStringLiteral("color : #6b6864;"));
    pRow->addWidget(m_pCaption);
}

QPrinterNameWidget::QPrinterNameWidget(const QString& sName, const QString& sIconPath, bool bWithCheckBox, int nWidth,
                                       int nHeight, QWidget* pParent)
    : QPrinterNameWidget(sName, sName, sIconPath, bWithCheckBox, nWidth, nHeight, pParent)
{
}

// A real change is reported through checkToggled just like a click; setting the state it already
// has is silent.
void QPrinterNameWidget::setChecked(bool bChecked)
{
    if (m_pCheckBox != nullptr) {
        m_pCheckBox->setChecked(bChecked);
    }
}

bool QPrinterNameWidget::isChecked() const { return m_pCheckBox == nullptr || m_pCheckBox->isChecked(); }

// Replaces the caption too, even one that was given separately from the name at construction.
void QPrinterNameWidget::setName(const QString& sName)
{
    m_sName = sName;
    m_pCaption->setText(sName);
}

void QPrinterNameWidget::SetSelected(bool bSelected)
{
    m_bSelected = bSelected;
    setStyleSheet(bSelected ? QStringLiteral("QWidget { background-color : #a5a19d; color: white} QWidget:hover { "
                                             "background-color : #D0CCC8; color: white; }")
                            : QStringLiteral("QWidget:hover {  background-color : #D0CCC8; color: white; }"));
}

void QPrinterNameWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // Accepted even when the row is already selected, so the press does not go on to the parent
    // widget.
    pEvent->accept();
    if (m_bSelected) {
        return;
    }
    // Comes before the signal, so a slot already finds the row selected and may deselect it again.
    SetSelected(true);
    emit OnSelected(m_sName);
}

void QPrinterNameWidget::paintEvent(QPaintEvent* /*pEvent*/)
{
    // Style-sheet backgrounds of a plain QWidget subclass.
    QStyleOption option;
    // Copies the row's rectangle and state, including whether the pointer is over it, which the
    // style needs to choose the hover colour.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace fc
