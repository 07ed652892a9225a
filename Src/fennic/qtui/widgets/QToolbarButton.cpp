/*
 * Makes a square tool button whose look comes from two style sheets, one active and one inactive.
 * SetButtonSize builds both for a size kind, and SetActive switches between them. The active flag
 * is separate from Qt's enabled state: an enabled but inactive button still takes clicks and
 * reports them through a different signal.
 */
#include "qtui/widgets/QToolbarButton.h"

#include "sys/UIStyle.h"

namespace fc {

namespace {

QFont TinyFont()
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    // Without a style instance the application's default font is used.
    return pStyle != nullptr ? pStyle->GetTinyFont() : QFont();
}

}  // namespace

QToolbarButton::QToolbarButton(const QString& sText, const QString& sToolTip, const QString& sIconName,
                               int nFontSizeOffset, bool bTallPadding, QWidget* pParent)
    : QPushButton(sText, pParent), m_sIconName(sIconName), m_nFontSizeOffset(nFontSizeOffset),
      m_bTallPadding(bTallPadding)
{
    // Needs the caption and the members from the initializer list, since the icon name depends on
    // whether the caption is empty.
    SetButtonSize(0);
    QFont font = TinyFont();
    // pixelSize is -1 for a font sized in points; such a font is left as it is.
    if (m_nFontSizeOffset > 0 && font.pixelSize() > 0) {
        font.setPixelSize(font.pixelSize() + m_nFontSizeOffset);
    }
    setFont(font);
    setFlat(true);
    setCheckable(true);
    setToolTip(sToolTip);
    setFixedSize(64, 64);
    setObjectName(sText);
    connect(this, &QPushButton::clicked, this, &QToolbarButton::onClick);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Starts disabled, so no click arrives until the button is enabled.
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
}

void QToolbarButton::SetButtonSize(int nKind)
{
    // An icon named brush stays brush beside a caption and becomes brush_center when the caption
    // is empty.
    const QString sIcon = m_sIconName + (text().isEmpty() ? QStringLiteral("_center") : QString());
    const QString sBase = QStringLiteral("QPushButton { color : #6b6864; text-align:bottom; border-image: "
                                         "url(:/%1.png); background-image: url(:/%2.png);");
    QString sPadding;
    if (nKind == 2) {
        sPadding = m_bTallPadding ? QStringLiteral("padding-bottom : 2px; }") : QStringLiteral("padding-bottom : 0px; }");
    } else {
        sPadding = m_bTallPadding ? QStringLiteral("padding-bottom : 4px; }") : QStringLiteral("padding-bottom : 1px; }");
    }
    const QString sLooks = QStringLiteral(
        "QPushButton:hover { border-image: url(:/%1.png); background-image: url(:/%3.png) 0 0 0 0 stretch stretch; "
        "}QPushButton:checked { border-image: url(:/%1.png); background-image: url(:/%4.png) 0 0 0 0 stretch "
        "stretch; }");
    const QString sActive = sBase + sPadding + sLooks;
    // Leaves out the hover and checked rules, so an inactive button keeps its normal background in
    // those states. It has just the markers %1 and %2, hence the two arguments below against four
    // for the active sheet.
    const QString sInactive = sBase + sPadding;
    struct SizeKind
    {
        int nSize;
        const char* pSuffix;
        bool bOffset;
    };
    // Indexed by size kind: side in pixels, suffix of the background images, and whether the font
    // offset applies. Kind 1 gives a 54 px button with tool-background-normal-54x54.
    static const SizeKind kinds[] = {{64, "", true}, {54, "-54x54", true}, {44, "-44x44", false}};
    if (nKind < 0 || nKind > 2) {
        m_sActiveSheet = sActive;
        m_sInactiveSheet = sInactive;
    } else {
        const SizeKind& kind = kinds[nKind];
        const QString sSuffix = QLatin1String(kind.pSuffix);
        const QString sNormal = QStringLiteral("tool-background-normal") + sSuffix;
        m_sActiveSheet = sActive.arg(sIcon, sNormal, QStringLiteral("tool-background-hover") + sSuffix,
                                     QStringLiteral("tool-background-active") + sSuffix);
        m_sInactiveSheet = sInactive.arg(sIcon, sNormal);
        // Starts from the unmodified tiny font each time, so the offset does not add up over
        // repeated calls. With a 10 px font and an offset of 2, kinds 0 and 1 use 12 px and kind 2
        // uses 10 px.
        QFont font = TinyFont();
        if (kind.bOffset && m_nFontSizeOffset > 0 && font.pixelSize() > 0) {
            font.setPixelSize(font.pixelSize() + m_nFontSizeOffset);
        }
        setFont(font);
        setFixedSize(kind.nSize, kind.nSize);
    }
    // Keeps the current active state across a change of size.
    setStyleSheet(m_bActive ? m_sActiveSheet : m_sInactiveSheet);
}

void QToolbarButton::SetActive(bool bActive)
{
    m_bActive = bActive;
    setStyleSheet(m_bActive ? m_sActiveSheet : m_sInactiveSheet);
    // Draws at once instead of waiting for the event loop.
    repaint();
}

void QToolbarButton::SetStyleSheets(const QString& sActive, const QString& sInactive)
{
    // These sheets last until the next SetButtonSize, which builds both anew.
    m_sActiveSheet = sActive;
    m_sInactiveSheet = sInactive;
    setStyleSheet(m_sActiveSheet);
}

void QToolbarButton::onClick(bool)
{
    if (m_bActive) {
        emit onButtonClicked();
    } else {
        emit onDisabledButtonClicked();
    }
}

}  // namespace fc
