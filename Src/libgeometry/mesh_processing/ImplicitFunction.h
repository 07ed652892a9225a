#pragma once
// A scalar field whose level set at the iso value is a surface, as the
// implicit-surface polygonizer samples it.
//
// The polygonizer starts its cube walk at the seed points (points near the
// surface), so a function without seeds yields no surface. Fields that get
// value and gradient from one evaluation (grid-backed ones) override
// ValueAndGradient; ValueAndGradientFromIso then follows it.

#include "wm4/Wm4Vector3.h"

namespace xgm {

class ImplicitFunction
{
public:
    explicit ImplicitFunction(float fIsoValue) : m_fIsoValue(fIsoValue) {}
    virtual ~ImplicitFunction();

    virtual float Value(const Wm4::Vector3f& vPoint) const = 0;
    // Writes the gradient to vGradient and returns it.
    virtual Wm4::Vector3f& Gradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient) const = 0;
    virtual int GetSeedCount() const = 0;
    // Writes x, y, z of one seed after another while seeds remain and fewer
    // than nCapacity floats were written; nCount receives the number of floats
    // written.
    virtual void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const = 0;
    // Value and Gradient.
    virtual void ValueAndGradient(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient, float& fValue) const;
    // ValueAndGradient, with the iso value taken off the value.
    virtual void ValueAndGradientFromIso(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vGradient, float& fValue) const;

    float GetIsoValue() const { return m_fIsoValue; }

protected:
    float m_fIsoValue;
};

}  // namespace xgm
