/*
 * Edits one number by dragging a track or typing in an entry. The number is held as an internal
 * value, which a ValueMapping translates to and from the value reported to users of the bar.
 * Dragging, typing, setMappedValue and setRange all lead to setSliderValue, which limits and snaps
 * the value, redraws knob and text, and then emits sliderValueSet followed by valueChanged. The
 * QSlider only displays a position from 0 to 100; its mouse events are handed to the bar's
 * TrackPress, TrackMove and TrackRelease. The end of a drag and a commit of the entry are reported
 * through editingFinished.
 */
#include "qtui/widgets/QSliderBar.h"

#include "qtui/widgets/QSliderBarLineEdit.h"
#include "qtui/widgets/TypedNumbers.h"
#include "sys/UIStyle.h"

#include "geometry/VectorUtil.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The bar's track: Qt draws it, the bar handles its mouse.
class Slider : public QSlider
{
public:
    explicit Slider(QSliderBar* pBar) : QSlider(Qt::Horizontal, pBar), m_pBar(pBar) {}

protected:
    // QSlider's own handler is not called here or in the next two, so the knob moves only when the
    // bar sets it.
    void mousePressEvent(QMouseEvent* pEvent) override { m_pBar->TrackPress(pEvent); }
    void mouseMoveEvent(QMouseEvent* pEvent) override { m_pBar->TrackMove(pEvent); }
    void mouseReleaseEvent(QMouseEvent* pEvent) override { m_pBar->TrackRelease(pEvent); }
    // The second press of a double click arrives here and starts no drag. Its release then finds
    // m_bDragging false and does not report editingFinished a second time.
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override { pEvent->accept(); }
    // Accepted without effect: the wheel neither changes the value nor goes on to scroll a parent
    // widget.
    void wheelEvent(QWheelEvent* pEvent) override { pEvent->accept(); }

private:
    // Not owned; the bar is the track's parent and deletes it.
    QSliderBar* m_pBar;
};

namespace {

// The properties panel's width before the style is set up.
constexpr int DefaultPanelWidth = 172;
// Pixels left of the track where the mouse's range starts.
constexpr float TrackInset = 5.0f;
// Vertical pixels from the press beyond which a drag turns fine.
constexpr float FineModeDistance = 25.0f;

const char* const EntryStyle =
    "QLineEdit { color: #6b6864; text-align : right; background-color: transparent; border: 1px solid "
    "transparent; font : normal 11px; margin-right: 3px; }QLineEdit:hover { background-color: transparent; "
    "border: 1px solid #c2bdb9; border-radius: 0px; }QLineEdit:focus { background-color: #ffffff; border: 1px "
    "solid #c2bdb9; border-radius: 0px;}";

// Halves away from zero.
double RoundHalfAway(double x) { return x > 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5); }

// The user's decimal separator counts as the point of the partial entries.
bool IsIncompleteNumber(const QString& sText)
{
    static const QStringList Incomplete = {"-", ".", "-.", "0.", "-0.", "-0"};
    return Incomplete.contains(fc::TypedNumberWithPoint(sText));
}

}  // namespace

QSliderBar::QSliderBar(QWidget* pParent)
    : QWidget(pParent),
      m_fValue(static_cast<double>(0.12345679f)),
      m_pMapping(std::make_unique<IdentityValueMapping>())
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    m_nPanelWidth = pStyle->GetPropertiesPanelWidth() > 0 ? pStyle->GetPropertiesPanelWidth() : DefaultPanelWidth;
    // The distance the mouse has to cover for the full range. At panel width 172 it is 138 in a
    // track 148 wide, which leaves 5 pixels on either side, matching TrackInset.
    m_nTrackLength = m_nPanelWidth - 34;
    setFixedWidth(m_nPanelWidth - 24);
    if (!pStyle->GetSmallFont().family().isEmpty()) {
        setFont(pStyle->GetSmallFont());
    }

    m_pCaption = new QLabel(QStringLiteral("SliderBar"), this);
    m_pCaption->setFixedWidth(m_nPanelWidth - 76);

    m_pTrack = new Slider(this);
    // Whole percent of the range, whatever the bounds of the value are.
    m_pTrack->setRange(0, 100);
    m_pTrack->setFixedSize(m_nPanelWidth - 24, 20);
    m_pTrack->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pTrack->setFocusPolicy(Qt::NoFocus);

    m_pLineEdit = new QSliderBarLineEdit(this);
    m_pLineEdit->setStyleSheet(QString::fromLatin1(EntryStyle));
    m_pLineEdit->setFixedSize(42, 16);
    m_pLineEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pLineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    UpdateValidator();
    connect(m_pLineEdit, &QSliderBarLineEdit::onFocusIn, this, &QSliderBar::onLineEditFocusIn);
    connect(m_pLineEdit, &QSliderBarLineEdit::onFocusOut, this, &QSliderBar::onLineEditFocusOut);
    connect(m_pLineEdit, &QLineEdit::editingFinished, this, &QSliderBar::onLineEditUpdateValue);

    m_pUnits = new QLabel(this);
    m_pUnits->setFixedWidth(22);
    m_pUnits->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pUnits->setStyleSheet(QStringLiteral("padding-bottom : 1px;"));
    m_pUnits->hide();

    auto* pTop = new QHBoxLayout();
    pTop->setContentsMargins(0, 0, 0, 0);
    pTop->addWidget(m_pCaption, 0, Qt::AlignLeft);
    pTop->addWidget(m_pLineEdit, 0, Qt::AlignRight);
    pTop->addWidget(m_pUnits, 0, Qt::AlignRight | Qt::AlignBottom);
    auto* pBottom = new QHBoxLayout();
    pBottom->setContentsMargins(0, 0, 0, 0);
    pBottom->addWidget(m_pTrack, 0, Qt::AlignLeft);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setAlignment(Qt::AlignLeft);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addLayout(pTop);
    pLayout->addLayout(pBottom);
    // The setFont call above sends a font change before the labels and the entry exist, and
    // ApplyFont returns early then. This call gives them the font.
    ApplyFont();
}

QSliderBar::~QSliderBar()
{
    // Otherwise the shared focused-entry pointer would outlive the bar.
    if (GetFocused() == this) {
        SetFocused(nullptr);
    }
}

QSlider* QSliderBar::track() const { return m_pTrack; }

void QSliderBar::setLabel(const QString& sLabel)
{
    m_pCaption->setText(sLabel);
    update();
}

QString QSliderBar::label() const { return m_pCaption->text(); }

// The bounds are internal values, before the mapping. New bounds also reset the visible range, so
// setVisibleRange has to be called after this, not before.
void QSliderBar::setRange(double fMin, double fMax)
{
    if (fMin == m_fMin && fMax == m_fMax) {
        return;
    }
    m_fMin = fMin;
    m_fMax = fMax;
    m_fVisibleMin = fMin;
    m_fVisibleMax = fMax;
    UpdateValidator();
    setSliderValue(m_fValue);
    update();
}

// Lets values go beyond the ends of the track. With a range of 0 to 1 and a visible range of 0 to
// 2, the value 1.5 is kept while the knob stays at its right end.
void QSliderBar::setVisibleRange(double fLow, double fHigh)
{
    m_fVisibleMin = std::min(fLow, m_fMin);
    m_fVisibleMax = std::max(fHigh, m_fMax);
    UpdateValidator();
}

void QSliderBar::setValueType(int nKind)
{
    m_nValueType = nKind;
    UpdateValidator();
    update();
}

void QSliderBar::setPrecision(int nDecimals)
{
    nDecimals = xgm::Clamp<int>(nDecimals, 0, 6);
    if (nDecimals != m_nPrecision) {
        m_nPrecision = nDecimals;
        update();
    }
}

// Used by type 2 only; the text already shown changes with the next update of the entry.
void QSliderBar::setUnitsScale(float fScale) { m_fUnitsScale = fScale; }

void QSliderBar::setUnitsText(const QString& sText)
{
    m_sUnits = sText;
    if (sText.isEmpty()) {
        return;
    }
    m_pUnits->setText(sText);
    m_pCaption->setFixedWidth(m_nPanelWidth - 98);
    m_pUnits->show();
}

// The bar takes ownership and deletes the mapping, so the caller must not. Null selects the
// identity mapping. The range goes back to 0 to 1, so another range has to be set afterwards.
void QSliderBar::setValueMapping(ValueMapping* pMapping)
{
    setRange(0.0, 1.0);
    m_pMapping.reset(pMapping != nullptr ? pMapping : new IdentityValueMapping());
}

void QSliderBar::addSnapValue(double fValue, double fTolerance)
{
    // The point is converted with the mapping in force now, so set the mapping first. The
    // tolerance is not converted and counts in internal units.
    m_vSnapPoints.emplace_back(m_pMapping->ToSlider(fValue), fTolerance);
}

void QSliderBar::setMappedValue(double fValue) { setSliderValue(m_pMapping->ToSlider(fValue)); }

double QSliderBar::mappedValue() const { return m_pMapping->ToValue(m_fValue); }

int QSliderBar::roundedValue() const { return static_cast<int>(RoundHalfAway(mappedValue())); }

void QSliderBar::setSliderValue(double fInternal)
{
    // The order of the arguments matters for NaN: std::min hands it on, and std::max then returns
    // its first argument, the lower bound.
    double v = std::max(m_fVisibleMin, std::min(fInternal, m_fVisibleMax));
    if (m_nPrecision > 0 && m_nValueType == 2) {
        v = xgm::RoundDecimals(v, m_nPrecision);
    }
    // Tested before snapping, so an input that snaps back to the current value still emits both
    // signals; slots have to accept a repeated value.
    if (v == m_fValue) {
        return;
    }
    // The first point in the order of adding wins, not the nearest. The distance must be below the
    // tolerance: with a point at 0.5 and a tolerance of 0.05, 0.53 becomes 0.5 and 0.56 stays.
    for (const auto& [fSnap, fTolerance] : m_vSnapPoints) {
        if (fTolerance > std::abs(v - fSnap)) {
            v = fSnap;
            break;
        }
    }
    m_fValue = v;
    UpdateKnobAndText(v);
    emit sliderValueSet(v);
    emit valueChanged(m_pMapping->ToValue(v));
    update();
}

// Moves the knob to an internal value and shows its number in the entry.
void QSliderBar::UpdateKnobAndText(double fInternal)
{
    const double fSpan = m_fMax - m_fMin;
    // Position in whole percent of the range; an empty range gives 0 instead of a division by
    // zero.
    const double p = fSpan != 0.0 ? RoundHalfAway((fInternal - m_fMin) / fSpan * 100.0) : 0.0;
    double fShown = 0.0;
    double fKnob = 0.0;
    switch (m_nValueType) {
    case 1:
        // Percent measured from the middle: in a range of 0 to 1, the value 0.25 gives p = 25,
        // shown as -25 with the knob at 25.
        fShown = fInternal == m_fMin ? -50.0 : fInternal == m_fMax ? 50.0 : p - 50.0;
        fKnob = fShown + 50.0;
        break;
    case 2:
        fKnob = p;
        // The entry shows scaled units while the knob ignores the scale: an internal 1.5 with a
        // scale of 10 reads 15.
        fShown = fInternal * static_cast<double>(m_fUnitsScale);
        break;
    case 3:
        fKnob = p;
        fShown = RoundHalfAway(fInternal);
        break;
    default:
        fShown = fInternal == m_fMin ? 0.0 : fInternal == m_fMax ? 100.0 : p;
        fKnob = fShown;
        break;
    }
    if (fSpan == 0.0) {
        fKnob = 0.0;
    }
    // Keeps the track from announcing this as a change of its own to whoever listens to it. Its
    // setValue also limits the knob to 0 to 100.
    const QSignalBlocker block(m_pTrack);
    m_pTrack->setValue(static_cast<int>(fKnob));
    setTextValue(fShown);
}

// Changes only the text, not the value. The cut to six characters keeps it inside the narrow
// entry: -0.123456 becomes -0.123.
void QSliderBar::setTextValue(double fShown)
{
    // + 0.0 turns a negative zero into "0".
    m_pLineEdit->setText(QString::asprintf("%g", fShown + 0.0).left(6));
}

void QSliderBar::onLineEditFocusIn() { SetFocused(this); }

void QSliderBar::onLineEditFocusOut()
{
    if (GetFocused() == this) {
        SetFocused(nullptr);
    }
    onLineEditUpdateValue();
}

// editingFinished follows in each case, even when the text was empty or incomplete and the value
// stayed as it was.
void QSliderBar::onLineEditUpdateValue()
{
    const QString sText = m_pLineEdit->text();
    if (sText.isEmpty()) {
        UpdateKnobAndText(m_fValue);
    } else {
        SetValueFromText(sText);
    }
    emit editingFinished();
}

// Reads a typed text in the kind's units and assigns its internal value.
void QSliderBar::SetValueFromText(const QString& sText)
{
    if (sText.isEmpty() || IsIncompleteNumber(sText)) {
        return;
    }
    const float fVisibleSpan = static_cast<float>(m_fVisibleMax - m_fVisibleMin);
    double fInternal = 0.0;
    if (m_nValueType == 2) {
        const double fScale = static_cast<double>(m_fUnitsScale);
        // Limits the number in the units the user sees, then divides the scale out: with a visible
        // range of 0 to 2 and a scale of 10, a typed 25 becomes 20 and then 2.
        const double y = std::max(m_fVisibleMin * fScale, std::min(fc::ReadTypedDouble(sText), m_fVisibleMax * fScale));
        fInternal = m_pMapping->ToSlider(y / fScale);
    } else {
        const int m = fc::ReadTypedInt(sText);  // not a whole number: 0
        if (m_nValueType == 0) {
            // The text is a percentage of the visible span: 25 in a span from 0 to 1 gives 0.25.
            const float w = static_cast<float>(m_fVisibleMin) + static_cast<float>(m) / 100.0f * fVisibleSpan;
            fInternal = m_pMapping->ToSlider(static_cast<float>(m_pMapping->ToValue(w)));
        } else if (m_nValueType == 1) {
            // Adding 50 undoes the shift used for display: with both ranges at 0 to 1, a typed -25
            // gives 0.25.
            const float w =
                static_cast<float>(m_fVisibleMin) + static_cast<float>(m + 50) / 100.0f * fVisibleSpan;
            fInternal = m_pMapping->ToSlider(w);
        } else {
            fInternal = m_pMapping->ToSlider(m);
        }
    }
    setSliderValue(fInternal);
}

// Types 0 and 1 have fixed limits because their entry holds a percentage; the other types follow
// the visible range, so every change of that range or of the type must come through here.
void QSliderBar::UpdateValidator()
{
    if (m_pLineEdit == nullptr) {
        return;
    }
    QValidator* pValidator = nullptr;
    switch (m_nValueType) {
    case 1:
        pValidator = new fc::TypedIntValidator(-50, 50, this);
        break;
    case 2:
        pValidator = new fc::TypedDoubleValidator(m_fVisibleMin, m_fVisibleMax, 4, this);
        break;
    case 3:
        pValidator = new fc::TypedIntValidator(static_cast<int>(std::trunc(m_fVisibleMin)),
                                               static_cast<int>(std::trunc(m_fVisibleMax)), this);
        break;
    default:
        pValidator = new fc::TypedIntValidator(0, 100, this);
        break;
    }
    // The entry does not own its validator. The old one is deleted after the exchange, so the
    // entry does not keep a pointer to a deleted object.
    const QValidator* pOld = m_pLineEdit->validator();
    m_pLineEdit->setValidator(pValidator);
    delete pOld;
}

bool QSliderBar::TakeKeyboardFocus()
{
    m_pLineEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

bool QSliderBar::HandleEscape()
{
    if (GetFocused() == nullptr || m_pLineEdit == nullptr) {
        return false;
    }
    setFocus(Qt::OtherFocusReason);  // takes the focus from the entry, which commits it
    return true;
}

// ApplyFont sets fonts on the children only, so handling a font change here does not trigger
// another one on the bar.
void QSliderBar::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::EnabledChange) {
        ApplyFont();
        m_pTrack->setEnabled(isEnabled());
    } else if (pEvent->type() == QEvent::FontChange) {
        ApplyFont();
    }
    QWidget::changeEvent(pEvent);
}

void QSliderBar::ApplyFont()
{
    if (m_pCaption == nullptr || m_pLineEdit == nullptr || m_pUnits == nullptr) {
        return;  // still being built
    }
    QFont captionFont = font();
    captionFont.setItalic(!isEnabled());
    m_pCaption->setFont(captionFont);
    m_pLineEdit->setFont(font());
    m_pUnits->setFont(font());
}

void QSliderBar::TrackPress(QMouseEvent* pEvent)
{
    // Cleared first, so that a press ignored below cannot leave an old drag open for TrackRelease
    // to finish.
    m_bDragging = false;
    if (!rect().contains(m_pTrack->mapTo(this, pEvent->pos()))) {
        pEvent->ignore();
        return;
    }
    pEvent->accept();
    m_fPressY = static_cast<float>(pEvent->localPos().y());
    m_bFineMode = false;
    m_fDragOriginX = 0.0f;
    m_fFineStartValue = static_cast<float>(mappedValue());
    // With Control held the drag is fine from the start. The origin is the pressed point, so the
    // offset is 0 and the value does not jump to the pointer.
    if ((pEvent->modifiers() & Qt::ControlModifier) != 0) {
        m_bFineMode = true;
        m_fDragOriginX = static_cast<float>(pEvent->localPos().x()) - TrackInset;
    }
    // Handles the press like a move, so a plain press takes the value to the pointer at once.
    TrackMove(pEvent);
    m_bDragging = true;
}

void QSliderBar::TrackMove(QMouseEvent* pEvent)
{
    pEvent->accept();
    const float x = static_cast<float>(pEvent->localPos().x());
    const float dy = std::abs(static_cast<float>(pEvent->localPos().y()) - m_fPressY);
    // Moving away vertically switches to fine mode. Origin and start value are taken at this
    // moment, so the value carries on from where it is. The mode lasts until the next press, even
    // if the pointer returns to the track.
    if (!m_bFineMode && dy > FineModeDistance) {
        m_bFineMode = true;
        m_fDragOriginX = x - TrackInset;
        m_fFineStartValue = static_cast<float>(mappedValue());
    }
    const double fOffset = static_cast<double>(x - TrackInset - m_fDragOriginX);
    const double fSpan = m_fMax - m_fMin;
    double fInternal = 0.0;
    if (!m_bFineMode) {
        // Positions beyond either end give the exact bound. With a length of 138 and a range of 0
        // to 1, x = 74 is an offset of 69 and gives 0.5.
        fInternal = fOffset < 0.0              ? m_fMin
                    : fOffset > m_nTrackLength ? m_fMax
                                               : m_fMin + fSpan * fOffset / m_nTrackLength;
    } else {
        // Half the normal speed: 69 pixels of 138 move a range of 0 to 1 by 0.25. Vertical
        // distance slows it further: at dy = 135 the factor is 1 - 110 / 275 = 0.6, so the same 69
        // pixels give 0.15. The reduction stops at 0.9, which leaves a tenth of the speed.
        double fSpeed = fSpan / m_nTrackLength * 0.5;
        if (dy > FineModeDistance) {
            fSpeed *= 1.0 - xgm::Clamp<float>((dy - FineModeDistance) / 275.0f, 0.0f, 0.9f);
        }
        // The offset is added to the mapped start value, and the sum is converted back to an
        // internal one.
        fInternal = m_pMapping->ToSlider(m_fFineStartValue + fSpeed * fOffset);
    }
    setSliderValue(fInternal);
}

void QSliderBar::TrackRelease(QMouseEvent* pEvent)
{
    pEvent->accept();
    if (m_bDragging) {
        // The value is where the button was let go: while a slow preview
        // keeps the program busy, the moves before it may have been merged.
        TrackMove(pEvent);
        emit editingFinished();
    }
    m_bDragging = false;
}
