#pragma once
// The pointer samples of one brush stroke that wait for the per-frame step.
//
// A brush tool takes one sample at a time: the sample becomes pending and the
// next stroke step gathers the regions and applies it. Samples that arrive
// while one is pending are queued here in arrival order instead of being
// dropped, so that every sample of a drag is applied, however slowly the
// frames come. The queue also keeps what the end of a stroke needs: the last
// sample taken (taken again at the release so that the stamps, which lag one
// sample behind the pointer, reach the release point) and whether the stamp of
// the press was just applied (the next sample's stamp lies on the press point
// again and is not applied twice), and how long the pointer has rested (the
// held button's repeat ticks stamp only where the pointer rests).

#include <cstddef>
#include <deque>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

struct BrushStrokeSample
{
    /// Pointer position in view pixels (origin top left).
    Wm4::Vector2f vScreen = Wm4::Vector2f(0.0f, 0.0f);
    /// The pixel ray of the pointer position, in world coordinates.
    Wm4::Vector3f vRayOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f vRayDirection = Wm4::Vector3f(0.0f, 0.0f, -1.0f);
    /// A sample given as a point in space instead of a ray (scripted strokes).
    bool bAtPoint = false;
    Wm4::Vector3f vPoint = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    float fPressure = 1.0f;
    /// False for a sample that moves the brush without stamping.
    bool bApply = true;
};

class BrushStrokeSamples
{
public:
    /// Forgets the queue and the bookkeeping of the last stroke.
    void BeginStroke();

    void Push(const BrushStrokeSample& sample) { m_Queue.push_back(sample); }
    /// Queues the sample before every queued one: it is taken next.
    void PushFront(const BrushStrokeSample& sample) { m_Queue.push_front(sample); }
    bool HasQueued() const { return !m_Queue.empty(); }
    size_t GetQueuedCount() const { return m_Queue.size(); }
    /// The oldest queued sample, removed from the queue.
    BrushStrokeSample Pop();
    void Clear() { m_Queue.clear(); }

    /// A sample became the pending one after the press.
    void NoteTaken(const BrushStrokeSample& sample);
    /// A sample was taken since the press (the pointer moved).
    bool HasTakenSince() const { return m_bTaken; }
    const BrushStrokeSample& GetLastTaken() const { return m_Last; }

    /// The pointer moved (a drag sample, not a repeat of the held button).
    void NoteMotion() { m_nRestingTicks = 0; }
    /// One repeat tick of the held button; true once the pointer has rested
    /// for more than kRestingTicks ticks in a row.
    bool TakeHeldTick() { return ++m_nRestingTicks > kRestingTicks; }

    /// The stamp of the press was applied.
    void NotePressStamp() { m_bPressStamped = true; }
    /// True once, for the first sample consumed after the press stamp: its
    /// stamp lies on the press point again.
    bool TakePressRepeat();

    /// Repeat ticks (10 ms each in the view) the pointer must rest before the
    /// held button stamps: the ticks that fall between the samples of a slow
    /// drag, or in the short pause at its start and end, stamp nothing.
    static constexpr int kRestingTicks = 10;

private:
    std::deque<BrushStrokeSample> m_Queue;
    BrushStrokeSample m_Last;
    bool m_bTaken = false;
    bool m_bPressStamped = false;
    int m_nRestingTicks = 0;
};

}  // namespace fc
