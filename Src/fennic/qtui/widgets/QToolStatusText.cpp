/*
 * Fills a help panel from a database by tool id and animates it in two independent ways. SetTool
 * runs windowOpacity between 0.0 and 0.7, while a mouse press runs the minimizeWidget property
 * between 0.0 and 1.0. setMinimizeWidget alone turns that fraction into position, text
 * transparency and background shade, using the parent size stored by OnUpdatePosition, which
 * therefore has to come first. The text of the more/less button doubles as the expanded state,
 * read by both onMoreLessClicked and sizeHint.
 */
#include "qtui/widgets/QToolStatusText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "libgui/toolui/HelpDatabase.h"

namespace fc {

namespace {

QFont PixelFont(int nPixels, bool bBold)
{
    QFont font;
    font.setPixelSize(nPixels);
    font.setBold(bBold);
    return font;
}

}  // namespace

QToolStatusText::QToolStatusText(bool bFade, QWidget* pParent) : QWidget(pParent), m_bFade(bFade)
{
    setObjectName(QStringLiteral("ToolStatusText"));
    m_WindowPalette.setColor(QPalette::Window, QColor(240, 240, 240, 255));
    m_TextPalette.setColor(QPalette::WindowText, QColor(130, 130, 130, 255));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(4, 4, 4, 4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // Kept for readers of the description; never placed, so never shown.
    m_pDescription = new QLabel(tr("(Tool Description)"));
    m_pDescription->setParent(this);
    m_pDescription->hide();

    m_pHeader = new QWidget(this);
    auto* pHeaderLayout = new QHBoxLayout(m_pHeader);
    pHeaderLayout->setSpacing(0);
    pHeaderLayout->setContentsMargins(0, 0, 0, 0);
    m_pTitle = new QLabel(tr("(Tool Name)"), m_pHeader);
    m_pTitle->setFont(PixelFont(16, true));
    m_pTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_pTitle->setPalette(m_TextPalette);
    pHeaderLayout->addWidget(m_pTitle);
    pHeaderLayout->addSpacerItem(new QSpacerItem(10, 5, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pMoreLess = new QPushButton(QStringLiteral("+"), m_pHeader);
    m_pMoreLess->setFlat(true);
    m_pMoreLess->setMaximumSize(15, 15);
    m_pMoreLess->setFont(PixelFont(10, false));
    m_pMoreLess->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    connect(m_pMoreLess, &QPushButton::clicked, this, &QToolStatusText::onMoreLessClicked);
    pHeaderLayout->addWidget(m_pMoreLess);

    m_pHelp = new QTextEdit(this);
    m_pHelp->setFont(PixelFont(10, false));
    m_pHelp->setAlignment(Qt::AlignJustify);
    m_pHelp->setReadOnly(true);
    m_pHelp->setPalette(m_TextPalette);
    m_pHelp->setMaximumWidth(PanelWidth);
    // sizeHint adds this minimum height to the header's when the help is expanded, so it also sets
    // how far the panel grows.
    m_pHelp->setMinimumHeight(HelpHeight);
    QSizePolicy helpPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    helpPolicy.setVerticalStretch(50);
    m_pHelp->setSizePolicy(helpPolicy);
    m_pHelp->setText(tr("(tool help)"));
    // The help view starts as a hidden child outside the layout; onMoreLessClicked inserts it on
    // the first expansion.
    m_pHelp->hide();

    pLayout->addWidget(m_pHeader);
    setPalette(m_WindowPalette);
    setFixedWidth(PanelWidth);
    pLayout->activate();
    resize(sizeHint());
    // A fading panel starts fully transparent, the value from which SetTool animates; a plain one
    // gets its final opacity at once. Both start hidden, and no method here shows the panel again.
    setWindowOpacity(m_bFade ? 0.0 : 0.7);
    hide();
}

QToolStatusText::~QToolStatusText() = default;

void QToolStatusText::SetHelpDatabase(const std::shared_ptr<HelpDatabase>& pDatabase)
{
    m_pDatabase = pDatabase;
}

void QToolStatusText::SetTool(unsigned int nToolType, const std::shared_ptr<Tool>& pTool)
{
    // Held weakly, so the panel does not keep a tool alive; GetTool returns null once the tool is
    // gone.
    m_pTool = pTool;
    QPropertyAnimation* pAnimation = nullptr;
    if (m_bFade) {
        pAnimation = new QPropertyAnimation(this, "windowOpacity", this);
        pAnimation->setDuration(FadeDurationMs);
    }
    if (pTool != nullptr) {
        if (m_pDatabase != nullptr) {
            m_pDescription->setText(m_pDatabase->GetShortDescription(nToolType));
            m_pTitle->setText(m_pDatabase->GetToolTitle(nToolType));
            // Kept apart from the text view, which turns what it is given into a document and
            // would not hand back the same string.
            m_sHelpText = m_pDatabase->GetHelpText(nToolType);
        } else {
            m_pDescription->clear();
            m_pTitle->clear();
            m_sHelpText.clear();
        }
        m_pHelp->setText(m_sHelpText);
        if (pAnimation != nullptr) {
            setWindowOpacity(0.0);
            pAnimation->setStartValue(0.0);
            pAnimation->setEndValue(0.7);
        }
    } else {
        m_pDescription->clear();
        m_pTitle->clear();
        m_sHelpText.clear();
        m_pHelp->clear();
        if (pAnimation != nullptr) {
            pAnimation->setStartValue(0.7);
            pAnimation->setEndValue(0.0);
            // Hiding waits for the end of the fade, since a hidden panel could not be seen fading;
            // without an animation it happens immediately.
            connect(pAnimation, &QPropertyAnimation::finished, this, &QToolStatusText::onFadeOutFinished);
        } else {
            hide();
        }
    }
    if (pAnimation != nullptr) {
        // The animation deletes itself when it stops; otherwise each call would leave one more
        // child on the panel until its destruction.
        pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// The id 0 is never looked up, because a null tool takes the clearing branch.
void QToolStatusText::ClearTool() { SetTool(0, nullptr); }

QString QToolStatusText::GetTitle() const { return m_pTitle->text(); }

QString QToolStatusText::GetShortDescription() const { return m_pDescription->text(); }

void QToolStatusText::OnUpdatePosition(const QSize& size)
{
    m_ParentSize = size;
    move(size.width() - PanelWidth, 0);
    // Places the panel again for the current fraction, so a slid-away panel stays so when the
    // parent is resized. With a parent 1000 px wide, the move above gives x = 750 and, at fraction
    // 1.0, this call gives x = 990.
    setMinimizeWidget(m_fMinimize);
}

// Applies one step of the slide and can be called with any fraction from 0.0 to 1.0. With a parent
// 1000 px wide and 0.5, x is 750 + 120 = 870, the text alpha is 127 (127.5 cut) and the darkening
// factor is 125; at 0.0 the factor is 100, which leaves the colour as it is.
void QToolStatusText::setMinimizeWidget(float fValue)
{
    m_fMinimize = fValue;
    move(static_cast<int>(static_cast<float>(m_ParentSize.width() - PanelWidth) + fValue * 240.0f), 0);
    QColor text = m_TextPalette.color(QPalette::WindowText);
    text.setAlpha(static_cast<int>((1.0f - fValue) * 255.0f));
    m_TextPalette.setColor(QPalette::WindowText, text);
    m_pTitle->setPalette(m_TextPalette);
    m_pHelp->setPalette(m_TextPalette);
    QPalette palette;
    // The shade is computed from m_WindowPalette, which is not modified here, so repeated steps do
    // not darken the colour cumulatively.
    palette.setColor(QPalette::Window,
                     m_WindowPalette.color(QPalette::Window).darker(static_cast<int>(fValue * 50.0f + 100.0f)));
    setPalette(palette);
    // The exact comparison works because the slide ends on 1.0f itself; a fraction in between
    // counts as not minimized.
    m_bMinimized = fValue == 1.0f;
}

void QToolStatusText::onMoreLessClicked()
{
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* pLayout = static_cast<QVBoxLayout*>(layout());
    if (m_pMoreLess->text() == QLatin1String("+")) {
        pLayout->addWidget(m_pHelp);
        m_pHelp->show();
        m_pMoreLess->setText(QStringLiteral("-"));
    } else {
        m_pHelp->hide();
        // Removal from the layout neither deletes the view nor changes its parent, so the same
        // widget can be added again later.
        pLayout->removeWidget(m_pHelp);
        m_pMoreLess->setText(QStringLiteral("+"));
    }
    pLayout->activate();
    // sizeHint reads the button's text, so the new text has to be set before this resize.
    resize(sizeHint());
}

void QToolStatusText::onFadeOutFinished() { hide(); }

QSize QToolStatusText::sizeHint() const
{
    // With a header hint of 20 px, the result is 250 x 20 collapsed and 250 x 270 expanded.
    int nHeight = m_pHeader->sizeHint().height();
    if (m_pMoreLess->text() == QLatin1String("-")) {
        nHeight += m_pHelp->minimumHeight();
    }
    return QSize(PanelWidth, nHeight);
}

void QToolStatusText::mousePressEvent(QMouseEvent* pEvent)
{
    // The base handler gets the first chance at the press. If it accepts the event the slide is
    // skipped; normally it leaves it ignored.
    pEvent->ignore();
    QWidget::mousePressEvent(pEvent);
    if (pEvent->isAccepted()) {
        return;
    }
    if (m_bFade) {
        auto* pAnimation = new QPropertyAnimation(this, "minimizeWidget", this);
        pAnimation->setDuration(FadeDurationMs);
        // Runs from the current end state to the opposite one. The float literals match the
        // property's type.
        pAnimation->setStartValue(m_bMinimized ? 1.0f : 0.0f);
        pAnimation->setEndValue(m_bMinimized ? 0.0f : 1.0f);
        pAnimation->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        setMinimizeWidget(m_bMinimized ? 0.0f : 1.0f);
    }
    // Stops the press from passing on to the parent widget.
    pEvent->accept();
}

void QToolStatusText::mouseReleaseEvent(QMouseEvent* pEvent) { QWidget::mouseReleaseEvent(pEvent); }

void QToolStatusText::mouseMoveEvent(QMouseEvent* pEvent) { QWidget::mouseMoveEvent(pEvent); }

}  // namespace fc
