#pragma once
// The brush-size mapping of size sliders: value = minimum + span * t^2 for a
// track position t in 0..1, so that small sizes get most of the track.

#include "qtui/widgets/QSliderBar.h"

class BrushSizeValueMapping : public QSliderBar::ValueMapping
{
public:
    BrushSizeValueMapping(double fMinimum, double fMaximum);

    /// sqrt((v - minimum) / span), 0 for values at or below the minimum.
    double ToSlider(double fValue) const override;
    double ToValue(double fInternal) const override;

private:
    double m_fMaximum;
    double m_fMinimum;
    double m_fSpan;
};
