/*
 * Keeps one internal value within a range and shows it both on an integer track and as text, while
 * a mapping converts between it and the value callers see. Edits by track or entry go through
 * setValue, which reports them; setRange, setValueMapping and setMappedValue only update the
 * display. Show does the clamping, and its m_bShowing flag stops its own track update from coming
 * back as an edit.
 */
#include "qtui/QSliderBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Steps of the track between the range's ends.
constexpr int TrackSteps = 10000;

}  // namespace

QSliderBar::QSliderBar(QWidget* pParent)
    : QWidget(pParent),
      m_pLabel(new QLabel(this)),
      m_pLineEdit(new QLineEdit(this)),
      m_pTrack(new QSlider(Qt::Horizontal, this)),
      m_pMapping(std::make_unique<IdentityValueMapping>())
{
    m_pTrack->setRange(0, TrackSteps);
    m_pTrack->setFocusPolicy(Qt::NoFocus);
    m_pLineEdit->setMaximumWidth(60);
    auto* pTop = new QHBoxLayout();
    pTop->setContentsMargins(0, 0, 0, 0);
    pTop->addWidget(m_pLabel);
    pTop->addStretch(1);
    pTop->addWidget(m_pLineEdit);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addLayout(pTop);
    pLayout->addWidget(m_pTrack);
    connect(m_pTrack, &QSlider::valueChanged, this, &QSliderBar::onTrackMoved);
    connect(m_pTrack, &QSlider::sliderReleased, this, &QSliderBar::onTrackReleased);
    connect(m_pLineEdit, &QLineEdit::editingFinished, this, &QSliderBar::onTextEntered);
    Show(m_fValue);
}

QSliderBar::~QSliderBar() = default;

void QSliderBar::setRange(double fMin, double fMax)
{
    m_fMin = fMin;
    // A maximum below the minimum collapses the range: (5, 2) becomes 5 to 5.
    m_fMax = std::max(fMin, fMax);
    Show(m_fValue);
}

void QSliderBar::setLabel(const QString& sLabel) { m_pLabel->setText(sLabel); }

QString QSliderBar::label() const { return m_pLabel->text(); }

// Takes ownership of the mapping; null restores the identity. The range returns to 0 to 1, so a
// different range has to be set afterwards.
void QSliderBar::setValueMapping(ValueMapping* pMapping)
{
    m_pMapping.reset(pMapping != nullptr ? pMapping : new IdentityValueMapping());
    setRange(0.0, 1.0);
}

void QSliderBar::setMappedValue(double fValue) { Show(m_pMapping->ToSlider(fValue)); }

double QSliderBar::mappedValue() const { return m_pMapping->ToValue(m_fValue); }

void QSliderBar::setValue(double fInternal)
{
    Show(fInternal);
    // Sends the value after clamping, and does so even when it has not changed.
    emit valueChanged(mappedValue());
}

void QSliderBar::onTrackMoved(int nPosition)
{
    // Without this, showing 0.12344 on a 0 to 1 range would set position 1234 and read back
    // 0.1234, losing precision.
    if (m_bShowing) {
        return;
    }
    setValue(InternalAt(nPosition));
}

void QSliderBar::onTrackReleased() { emit editingFinished(); }

void QSliderBar::onTextEntered()
{
    bool bOk = false;
    const double fTyped = QLocale::c().toDouble(m_pLineEdit->text().trimmed(), &bOk);
    // The parser accepts "inf" and "nan", hence the second test.
    if (!bOk || !std::isfinite(fTyped)) {
        Show(m_fValue);  // an unreadable entry shows the value again
        return;
    }
    // The typed number is in the caller's units, so it is mapped first and then clamped.
    setValue(m_pMapping->ToSlider(fTyped));
    emit editingFinished();
}

// Shows an internal value on the track and in the entry without reporting it.
void QSliderBar::Show(double fInternal)
{
    // Even positive infinity goes to the minimum here, not to the maximum.
    if (!std::isfinite(fInternal)) {
        fInternal = m_fMin;
    }
    m_fValue = std::min(m_fMax, std::max(m_fMin, fInternal));
    m_bShowing = true;
    m_pTrack->setValue(TrackPosition(m_fValue));
    // Four significant digits: 0.123456 shows as 0.1235. QLineEdit's setText does not emit
    // editingFinished, so this needs no guard.
    m_pLineEdit->setText(QLocale::c().toString(mappedValue(), 'g', 4));
    m_bShowing = false;
}

int QSliderBar::TrackPosition(double fInternal) const
{
    const double fSpan = m_fMax - m_fMin;
    // On a range of 0 to 2, 0.5 gives position 2500. An empty span gives 0 instead of dividing by
    // zero.
    return fSpan > 0.0 ? static_cast<int>(std::lround((fInternal - m_fMin) / fSpan * TrackSteps)) : 0;
}

double QSliderBar::InternalAt(int nPosition) const
{
    // Inverse of TrackPosition up to rounding: 2500 on 0 to 2 gives 0.5.
    return m_fMin + (m_fMax - m_fMin) * static_cast<double>(nPosition) / TrackSteps;
}
