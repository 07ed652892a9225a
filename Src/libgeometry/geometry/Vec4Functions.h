#pragma once
// Functions that yield four floats (a colour, or a point with a spare fourth
// component), one interface per kind of argument: a UV point, a surface point
// with its normal, or one scalar parameter. Bakers and samplers evaluate them
// one at a time or in batches.
//
// Batch inputs are packed arrays: two floats per UV sample, three per point and
// per normal. Outputs are four floats per sample, sample i at 4i .. 4i+3, in
// increasing i. The batch and vector-argument forms are implemented here once
// and always dispatch through the abstract Evaluate, so a concrete function only
// implements that.
//
// Evaluation never changes the function: one function object may be evaluated
// from several threads at once, as long as nobody configures it meanwhile.
// Whoever creates a function owns it; samplers and jobs keep plain pointers.

#include <cstddef>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class IVec4Function
{
public:
    virtual ~IVec4Function() {}
};

class IFunctionUVToVec4 : public IVec4Function
{
public:
    // A subclass that implements the two-float form brings this one back into
    // scope with `using IFunctionUVToVec4::Evaluate;`.
    virtual Wm4::Vector4f Evaluate(const Wm4::Vector2f& vUV) const;
    virtual Wm4::Vector4f Evaluate(float u, float v) const = 0;
    // pUV holds 2 * nCount floats.
    virtual void EvaluateBatch(const float* pUV, size_t nCount, Wm4::Vector4f* pValues) const;
    virtual void EvaluateBatch(const float* pUV, size_t nCount, float* pValues) const;
};

class IFunctionPointNormalToVec4 : public IVec4Function
{
public:
    virtual Wm4::Vector4f Evaluate(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal) const;
    virtual Wm4::Vector4f Evaluate(float x, float y, float z, float nx, float ny, float nz) const = 0;
    // pPoints and pNormals hold 3 * nCount floats each.
    virtual void EvaluateBatch(const float* pPoints, const float* pNormals, size_t nCount, float* pValues) const;
    virtual void EvaluateBatch(const float* pPoints, const float* pNormals, size_t nCount,
                               Wm4::Vector4f* pValues) const;
};

class IFunctionScalarToVec4 : public IVec4Function
{
public:
    virtual Wm4::Vector4f Evaluate(float t) const = 0;
};

}  // namespace xgm
