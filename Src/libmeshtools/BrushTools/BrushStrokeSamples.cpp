/*
 * Holds a stroke's waiting samples first in, first out, with flags that Clear leaves alone and
 * BeginStroke resets.
 */
#include "BrushTools/BrushStrokeSamples.h"

namespace fc {

void BrushStrokeSamples::BeginStroke()
{
    m_Queue.clear();
    m_Last = BrushStrokeSample();
    m_bTaken = false;
    m_bPressStamped = false;
    m_nRestingTicks = 0;
}

BrushStrokeSample BrushStrokeSamples::Pop()
{
    // The queue must not be empty, as front() is then undefined; the stroke loops test HasQueued
    // first.
    BrushStrokeSample sample = m_Queue.front();
    m_Queue.pop_front();
    return sample;
}

void BrushStrokeSamples::NoteTaken(const BrushStrokeSample& sample)
{
    m_Last = sample;
    m_bTaken = true;
}

bool BrushStrokeSamples::TakePressRepeat()
{
    const bool bRepeat = m_bPressStamped;
    m_bPressStamped = false;
    return bRepeat;
}

}  // namespace fc
