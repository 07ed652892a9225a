/*
 * Maps a track position to a value by a square law and back; over 0..100, position 0.5 gives 25.
 */
#include "qtui/panels/BrushSizeValueMapping.h"

#include <cmath>

BrushSizeValueMapping::BrushSizeValueMapping(double fMinimum, double fMaximum)
    : m_fMaximum(fMaximum), m_fMinimum(fMinimum), m_fSpan(fMaximum - fMinimum)
{
}

double BrushSizeValueMapping::ToSlider(double fValue) const
{
    // Written negated so that NaN also returns 0.
    if (!(m_fSpan > 0.0) || !(fValue > m_fMinimum)) {
        return 0.0;
    }
    return std::sqrt((fValue - m_fMinimum) / m_fSpan);
}

double BrushSizeValueMapping::ToValue(double fInternal) const { return m_fMinimum + m_fSpan * fInternal * fInternal; }
