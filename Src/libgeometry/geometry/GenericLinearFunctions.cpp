#include "geometry/GenericLinearFunctions.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

const Wm4::Vector4f kNoValue(FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX);

// The keys' value at t: clamped outside, linear between keys, factor 0 over an
// interval of zero width. The set must not be empty.
Wm4::Vector4f Interpolate(const LerpKeySet& keys, float t)
{
    auto it = keys.begin();
    if (t < it->t) {
        return it->vValue;
    }
    auto prev = it;
    for (++it; it != keys.end(); prev = it, ++it) {
        if (it->t > t) {
            const float fWidth = it->t - prev->t;
            const float f = fWidth == 0.0f ? 0.0f : (t - prev->t) / fWidth;
            const float g = 1.0f - f;
            const Wm4::Vector4f& v0 = prev->vValue;
            const Wm4::Vector4f& v1 = it->vValue;
            return Wm4::Vector4f(g * v0[0] + f * v1[0], g * v0[1] + f * v1[1], g * v0[2] + f * v1[2],
                                 g * v0[3] + f * v1[3]);
        }
    }
    return prev->vValue;
}

}  // namespace

bool LerpKeyLess::operator()(const LerpKey& a, const LerpKey& b) const
{
    if (a.t != b.t) {
        return a.t < b.t;
    }
    // memcmp compares as unsigned bytes, first byte first.
    return std::memcmp(static_cast<const float*>(a.vValue), static_cast<const float*>(b.vValue),
                       4 * sizeof(float)) < 0;
}

GenericLerpFunction::GenericLerpFunction() : m_nMode(Clamped), m_fMinKey(FLT_MAX), m_fMaxKey(-FLT_MAX) {}

GenericLerpFunction::~GenericLerpFunction() {}

void GenericLerpFunction::AddValue(float t, const Wm4::Vector4f& vValue)
{
    m_Values.insert(LerpKey{t, vValue});
    m_fMinKey = std::fmin(m_fMinKey, t);
    m_fMaxKey = std::fmax(m_fMaxKey, t);
}

Wm4::Vector4f GenericLerpFunction::Evaluate(float t) const
{
    if (m_nMode == Periodic) {
        lgASSERT(false);
        // Stepping period by period never ends for a range without width (or
        // for a t so far out that a step does not change it): reduce directly.
        const float fPeriod = m_fMaxKey - m_fMinKey;
        if (fPeriod > 0.0f && std::isfinite(fPeriod) && std::isfinite(t) && (t < m_fMinKey || t > m_fMaxKey)) {
            float fOffset = std::fmod(t - m_fMinKey, fPeriod);
            if (fOffset < 0.0f) {
                fOffset += fPeriod;
            }
            t = m_fMinKey + fOffset;
        }
    }
    if (m_Values.empty()) {
        lgASSERT(! m_Values.empty());
        return kNoValue;
    }
    return Interpolate(m_Values, t);
}

void GenericBilerpFunction::AddValue0(float t, const Wm4::Vector4f& vValue)
{
    m_Values0.insert(LerpKey{t, vValue});
}

void GenericBilerpFunction::AddValue1(float t, const Wm4::Vector4f& vValue)
{
    m_Values1.insert(LerpKey{t, vValue});
}

Wm4::Vector4f GenericBilerpFunction::Evaluate(float t, float s) const
{
    lgASSERT(! m_Values0.empty() && ! m_Values1.empty());
    const Wm4::Vector4f a = m_Values0.empty() ? kNoValue : Interpolate(m_Values0, t);
    const Wm4::Vector4f b = m_Values1.empty() ? kNoValue : Interpolate(m_Values1, t);
    const float g = 1.0f - s;
    return Wm4::Vector4f(g * a[0] + s * b[0], g * a[1] + s * b[1], g * a[2] + s * b[2], g * a[3] + s * b[3]);
}

}  // namespace xgm
