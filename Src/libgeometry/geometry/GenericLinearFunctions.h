#pragma once
// Piecewise-linear four-float functions given by keys (t, value): the ramp
// GenericLerpFunction of one scalar, and GenericBilerpFunction, which blends two
// such key lists by a second parameter.
//
// Keys are kept ordered by t; keys of equal t are ordered by the sixteen bytes
// of their values compared as unsigned bytes, first byte first, and a key equal
// to a stored one in t and in every byte is not stored again. Between keys the
// value is linear, outside the key range it is clamped. At a t shared by several
// keys the value is that of the last of them, just below it the function runs
// towards the first of them: two keys at one t make a step.
//
// Evaluation walks the keys from the smallest t and only reads them, so it may
// run on several threads at once; adding keys meanwhile is not supported.

#include <set>

#include "geometry/Vec4Functions.h"

namespace xgm {

struct LerpKey
{
    float t;
    Wm4::Vector4f vValue;
};

// Orders by t, then by the value's bytes (see above).
struct LerpKeyLess
{
    bool operator()(const LerpKey& a, const LerpKey& b) const;
};

using LerpKeySet = std::set<LerpKey, LerpKeyLess>;

class GenericLerpFunction : public IFunctionScalarToVec4
{
public:
    enum Mode { Clamped = 0, Periodic = 1 };

    GenericLerpFunction();
    ~GenericLerpFunction() override;

    // Inserts the key (once) and widens the key range to t.
    void AddValue(float t, const Wm4::Vector4f& vValue);

    // Without keys: reports "! m_Values.empty()" and gives FLT_MAX in every
    // component. In the periodic mode (reported, as no caller should use it) t
    // is first moved into the key range by whole periods; a range without width
    // has no period and t is used as it is.
    Wm4::Vector4f Evaluate(float t) const override;

    const LerpKeySet& GetKeys() const { return m_Values; }
    float GetMinKey() const { return m_fMinKey; }
    float GetMaxKey() const { return m_fMaxKey; }

    // 0 clamps outside the key range, 1 is periodic; users set it directly.
    int m_nMode;

private:
    LerpKeySet m_Values;
    float m_fMinKey;
    float m_fMaxKey;
};

class GenericBilerpFunction
{
public:
    void AddValue0(float t, const Wm4::Vector4f& vValue);
    void AddValue1(float t, const Wm4::Vector4f& vValue);

    // (1 - s) * (list 0 at t) + s * (list 1 at t); s is not limited to [0, 1].
    // An empty list reports "! m_Values0.empty() && ! m_Values1.empty()" and
    // counts as FLT_MAX in every component, as an empty ramp does.
    Wm4::Vector4f Evaluate(float t, float s) const;

private:
    LerpKeySet m_Values0;
    LerpKeySet m_Values1;
};

}  // namespace xgm
