/*
 * Keeps one number and its text entry in step. A changed range and a committed entry both end in
 * setValue, which clamps, rounds, stores, shows and then signals, so slots that read the row see
 * the new value. The accepted bounds drive both that clamping and the entry's validator, so code
 * that changes them must also call rebuildValidator. Focus events of the entry register and clear
 * the row as the application's focused entry, and losing focus also commits the text.
 */
#include "qtui/widgets/QNumericLineEditWithLabel.h"

#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/TypedNumbers.h"
#include "sys/UIStyle.h"

#include "geometry/VectorUtil.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The properties panel's width before the style is set up.
constexpr int DefaultPanelWidth = 172;

// Only the font's slant depends on the state. The transparent border is as wide as the visible
// one, so the text does not shift when the pointer enters the entry.
QString EntryStyle(bool bEnabled)
{
    return QStringLiteral(
               "QLineEdit { color: #6b6864; text-align : right; background-color: transparent; border: 1px solid "
               "transparent; font : %1 11px; }QLineEdit:hover { background-color: transparent; border: 1px solid "
               "#c2bdb9; border-radius: 0px; }QLineEdit:focus { background-color: #ffffff; border: 1px solid #c2bdb9; "
               "border-radius: 0px;}")
        .arg(bEnabled ? QStringLiteral("normal") : QStringLiteral("italic"));
}

// At most 6 significant digits, cut to 6 characters.
QString DisplayText(double fValue) { return QString::number(fValue, 'g', 6).left(6); }

}  // namespace

QNumericLineEditWithLabel::QNumericLineEditWithLabel(QWidget* pParent)
    : QWidget(pParent), m_sLabel(QStringLiteral("Numeric"))
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    // A width of 0 or less means the style has none yet, so the default applies. With 172 the row
    // is 148 wide, the caption 86 and the entry 52.
    m_nPanelWidth = pStyle->GetPropertiesPanelWidth() > 0 ? pStyle->GetPropertiesPanelWidth() : DefaultPanelWidth;
    m_Font = pStyle->GetSmallFont().family().isEmpty() ? font() : pStyle->GetSmallFont();
    setFixedWidth(m_nPanelWidth - 24);
    m_fAcceptedMin = std::min(0.0, m_fMin);
    m_fAcceptedMax = std::max(1.0, m_fMax);

    m_pLabel = new QLabel(m_sLabel, this);
    m_pLabel->setFixedWidth(m_nPanelWidth - 86);
    m_pLabel->setFont(m_Font);

    m_pLineEdit = new QSliderBarLineEdit(this);
    m_pLineEdit->setFont(m_Font);
    m_pLineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pLineEdit->setFixedSize(52, 16);
    m_pLineEdit->setAlignment(Qt::AlignRight);
    m_pLineEdit->setStyleSheet(EntryStyle(true));
    // Needs the entry to exist, because rebuildValidator returns without effect while m_pLineEdit
    // is null.
    rebuildValidator();
    connect(m_pLineEdit, &QSliderBarLineEdit::onFocusIn, this, &QNumericLineEditWithLabel::onLineEditFocusIn);
    connect(m_pLineEdit, &QSliderBarLineEdit::onFocusOut, this, &QNumericLineEditWithLabel::onLineEditFocusOut);
    connect(m_pLineEdit, &QLineEdit::editingFinished, this, &QNumericLineEditWithLabel::onLineEditUpdateValue);

    m_pSuffix = new QLabel(QStringLiteral("mm"), this);
    m_pSuffix->setStyleSheet(QStringLiteral("padding-bottom : 1px;"));
    m_pSuffix->setFixedWidth(22);
    m_pSuffix->setFont(m_Font);

    auto* pRow = new QHBoxLayout();
    pRow->setContentsMargins(0, 0, 0, 0);
    pRow->addWidget(m_pLabel, 0, Qt::AlignLeft);
    pRow->addWidget(m_pLineEdit, 0, Qt::AlignRight);
    pRow->addWidget(m_pSuffix, 0, Qt::AlignRight | Qt::AlignBottom);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setAlignment(Qt::AlignLeft);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addLayout(pRow);
    m_pSuffix->hide();
}

QNumericLineEditWithLabel::~QNumericLineEditWithLabel()
{
    // The focused entry is a shared pointer to a live row; left set, it would point to a destroyed
    // object.
    if (GetFocused() == this) {
        SetFocused(nullptr);
    }
}

void QNumericLineEditWithLabel::setLabelText(const QString& sText)
{
    m_sLabel = sText;
    m_pLabel->setText(sText);
    update();
}

void QNumericLineEditWithLabel::setSuffixText(const QString& sText)
{
    m_sSuffix = sText;
    if (sText.isEmpty()) {
        return;
    }
    m_pSuffix->setText(sText);
    // The caption gives up 22 pixels, exactly the width of the suffix label: at panel width 172 it
    // goes from 86 to 64, and the three parts still add up to 138.
    m_pLabel->setFixedWidth(m_nPanelWidth - 108);
    m_pSuffix->show();
}

void QNumericLineEditWithLabel::setTextFont(const QFont& font)
{
    m_Font = font;
    update();
}

// Equal bounds return before the accepted range is touched, so an earlier widening by
// setVisibleRange survives such a call, while new bounds discard it. On a new row, setRange(0, 10)
// clamps the large initial value to 10 and reports that through valueChanged.
void QNumericLineEditWithLabel::setRange(double fMin, double fMax)
{
    if (fMin == m_fMin && fMax == m_fMax) {
        return;
    }
    m_fMin = fMin;
    m_fMax = fMax;
    m_fAcceptedMin = fMin;
    m_fAcceptedMax = fMax;
    rebuildValidator();
    setValue(m_fValue);
}

// Starts from the range, not from the last accepted range, so a second call replaces the first:
// for a range of 0 to 1, (-5, 5) accepts -5 to 5, and a following (0, 2) accepts 0 to 2. The
// current value is not clamped again until it is next assigned.
void QNumericLineEditWithLabel::setVisibleRange(double fLow, double fHigh)
{
    m_fAcceptedMin = std::min(fLow, m_fMin);
    m_fAcceptedMax = std::max(fHigh, m_fMax);
    rebuildValidator();
}

void QNumericLineEditWithLabel::setPrecision(int nDecimals)
{
    nDecimals = xgm::Clamp<int>(nDecimals, 0, 6);
    if (nDecimals != m_nPrecision) {
        // The stored value keeps its digits; the new precision applies from the next setValue.
        m_nPrecision = nDecimals;
        update();
    }
}

void QNumericLineEditWithLabel::setValueType(int nType)
{
    m_nValueType = nType;
    rebuildValidator();
    update();
}

void QNumericLineEditWithLabel::setValue(double fValue)
{
    double v = std::min(fValue, m_fAcceptedMax);
    // NaN passes through std::min unchanged and would also fail every later comparison, so it is
    // replaced by the lower bound.
    v = std::isnan(v) ? m_fAcceptedMin : std::max(v, m_fAcceptedMin);
    if (m_nPrecision > 0 && m_nValueType == 0) {
        v = xgm::RoundDecimals(v, m_nPrecision);
    }
    // An unchanged value returns without touching the entry, which is why a commit writes the text
    // itself afterwards.
    if (v == m_fValue) {
        return;
    }
    m_fValue = v;
    m_pLineEdit->setText(DisplayText(v));
    emit valueChanged(v);
    update();
}

// The cast alone would drop the fraction, so the value is rounded first: 2.7 gives 3, not 2.
int QNumericLineEditWithLabel::intValue() const { return static_cast<int>(xgm::RoundDecimals(m_fValue, 0)); }

void QNumericLineEditWithLabel::setTextValue(double fShown) { m_pLineEdit->setText(DisplayText(fShown)); }

void QNumericLineEditWithLabel::onLineEditFocusIn() { SetFocused(this); }

// Commits directly because QLineEdit holds back editingFinished while its validator does not
// accept the text. The registration is cleared only if it still names this row, so that of another
// entry is kept.
void QNumericLineEditWithLabel::onLineEditFocusOut()
{
    if (GetFocused() == this) {
        SetFocused(nullptr);
    }
    onLineEditUpdateValue();
}

void QNumericLineEditWithLabel::onLineEditUpdateValue()
{
    // The user's decimal separator counts as the point of the partial entries.
    QString sText = m_pLineEdit->text();
    const QString sPoint = fc::TypedNumberWithPoint(sText);
    // These texts hold no digit, so the old value is shown again and no signal is sent.
    if (sPoint.isEmpty() || sPoint == QLatin1String("-") || sPoint == QLatin1String(".") ||
        sPoint == QLatin1String("-.")) {
        m_pLineEdit->setText(DisplayText(m_fValue));
        return;
    }
    // Steps on the way to a number such as 0.5; committed as they stand, they count as zero.
    if (sPoint == QLatin1String("0.") || sPoint == QLatin1String("-0") || sPoint == QLatin1String("-0.")) {
        sText = QStringLiteral("0");
    }
    double fTyped = 0.0;
    if (m_nValueType == 1) {
        // Bounds lose their fraction for whole numbers: with 0 to 9.9 accepted, a typed 12 becomes
        // 9.
        const int nLow = static_cast<int>(std::trunc(m_fAcceptedMin));
        const int nHigh = static_cast<int>(std::trunc(m_fAcceptedMax));
        fTyped = static_cast<double>(std::max(nLow, std::min(fc::ReadTypedInt(sText), nHigh)));
    } else {
        fTyped = std::max(m_fAcceptedMin, std::min(fc::ReadTypedDouble(sText), m_fAcceptedMax));
    }
    setValue(fTyped);
    // A clamped entry at the value it already had would otherwise keep
    // showing the typed text.
    m_pLineEdit->setText(DisplayText(m_fValue));
    emit valueEdited(m_fValue);
    emit editingFinished();
}

void QNumericLineEditWithLabel::rebuildValidator()
{
    if (m_pLineEdit == nullptr) {
        return;
    }
    QValidator* pValidator = nullptr;
    if (m_nValueType == 1) {
        pValidator = new fc::TypedIntValidator(static_cast<int>(std::trunc(m_fAcceptedMin)),
                                               static_cast<int>(std::trunc(m_fAcceptedMax)), this);
    } else {
        pValidator = new fc::TypedDoubleValidator(m_fAcceptedMin, m_fAcceptedMax, 4, this);
    }
    // QLineEdit does not own its validator, so the old one is deleted here, and only after the new
    // one is in place, so that the entry does not refer to a deleted object. On the first call
    // pOld is null, which delete permits.
    const QValidator* pOld = m_pLineEdit->validator();
    m_pLineEdit->setValidator(pValidator);
    delete pOld;
}

bool QNumericLineEditWithLabel::TakeKeyboardFocus()
{
    m_pLineEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

bool QNumericLineEditWithLabel::HandleEscape()
{
    if (GetFocused() == nullptr || m_pLineEdit == nullptr) {
        return false;
    }
    setFocus(Qt::OtherFocusReason);  // takes the focus from the entry, which commits it
    return true;
}

void QNumericLineEditWithLabel::changeEvent(QEvent* pEvent)
{
    // Also arrives when a parent is enabled or disabled, so the look follows isEnabled() and not a
    // flag of the row's own.
    if (pEvent->type() == QEvent::EnabledChange) {
        QFont labelFont = m_Font;
        labelFont.setItalic(!isEnabled());
        m_pLabel->setFont(labelFont);
        m_pLineEdit->setEnabled(isEnabled());
        m_pLineEdit->setStyleSheet(EntryStyle(isEnabled()));
    }
    QWidget::changeEvent(pEvent);
}
