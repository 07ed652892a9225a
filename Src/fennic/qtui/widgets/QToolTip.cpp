/*
 * Builds a fixed-size tip box from nested widgets: an inner frame that holds the text and the help
 * button, and an outline laid over that frame's edge. Presses that the children leave unhandled
 * travel up to the box, which reports them through pressed. Losing the focus hides the box but
 * does not delete it, so its owner can show it again.
 */
#include "qtui/widgets/QToolTip.h"

#include <QHBoxLayout>
#include <QLabel>

#include "sys/UIStyle.h"

namespace fc {

namespace {

const int kWidth = 424;
const int kHeight = 55;

}  // namespace

QToolTip::QToolTip(const QString& sText, QWidget* pParent) : QWidget(pParent)
{
    setFixedSize(kWidth, kHeight);
    // Leaves the area outside the rounded corners see-through instead of filling it with a
    // background.
    setAttribute(Qt::WA_TranslucentBackground);

    // The white-bordered inner frame, and over its edge a thin grey outer
    // frame outside any layout.
    auto* pInner = new QWidget(this);
    pInner->setFixedSize(kWidth, kHeight);
    // The style sheet selects by this name, which keeps the border and background off the child
    // widgets.
    pInner->setObjectName(QStringLiteral("ToolTipInnerWidget"));
    pInner->setStyleSheet(QStringLiteral(
        "QWidget#ToolTipInnerWidget{ background-color: #ede8e4; border: 4px solid white ; border-radius: 4px; }"));
    // Created before the text and the button, so these are stacked above it and the button still
    // gets the pointer for its hover image.
    auto* pOuter = new QWidget(pInner);
    pOuter->setFixedSize(kWidth, kHeight);
    pOuter->move(0, 0);
    pOuter->setObjectName(QStringLiteral("ToolTipOuterWidget"));
    pOuter->setStyleSheet(QStringLiteral(
        "QWidget#ToolTipOuterWidget{ background-color: transparent; border: 1px solid #96938f ; border-radius: 4px; }"));

    auto* pLayout = new QHBoxLayout(pInner);
    pLayout->setContentsMargins(20, 15, 15, 15);
    pLayout->setSpacing(0);
    auto* pText = new QLabel(sText);
    pText->setFont(UIStyle::GetInstance()->GetSmallFont());
    pText->setStyleSheet(QStringLiteral("QLabel{color: #6b6864}"));
    pText->setWordWrap(true);
    pLayout->addWidget(pText);
    m_pHelpButton = new QWidget;
    m_pHelpButton->setFixedSize(20, 20);
    m_pHelpButton->setStyleSheet(QStringLiteral("QWidget{ image: url(:/help_button2x); background-color:none }"
                                                "                 "
                                                "QWidget:hover{ image: url(:/help_button2x_hover); }"));
    pLayout->addWidget(m_pHelpButton);
}

// A hidden widget takes no room in the layout, so the text widens into the freed space.
void QToolTip::HideHelpButton() { m_pHelpButton->hide(); }

void QToolTip::mousePressEvent(QMouseEvent* /*pEvent*/) { emit pressed(); }

void QToolTip::focusOutEvent(QFocusEvent* pEvent)
{
    QWidget::focusOutEvent(pEvent);
    hide();
}

}  // namespace fc
