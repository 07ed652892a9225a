/*
 * Unpacks vector arguments and packed arrays into calls of the abstract per-component Evaluate,
 * then writes the results as vectors or as plain floats. Each batch loop makes one virtual call
 * per sample, and an nCount of 0 touches neither input nor output.
 */
#include "geometry/Vec4Functions.h"

namespace xgm {

namespace {

void Store(const Wm4::Vector4f& v, float* pOut)
{
    pOut[0] = v[0];
    pOut[1] = v[1];
    pOut[2] = v[2];
    pOut[3] = v[3];
}

}  // namespace

Wm4::Vector4f IFunctionUVToVec4::Evaluate(const Wm4::Vector2f& vUV) const
{
    return Evaluate(vUV[0], vUV[1]);
}

// The output array must have room for nCount vectors.
void IFunctionUVToVec4::EvaluateBatch(const float* pUV, size_t nCount, Wm4::Vector4f* pValues) const
{
    for (size_t i = 0; i < nCount; ++i) {
        pValues[i] = Evaluate(pUV[2 * i], pUV[2 * i + 1]);
    }
}

void IFunctionUVToVec4::EvaluateBatch(const float* pUV, size_t nCount, float* pValues) const
{
    // Sample 2 reads pUV[4] and pUV[5] and fills pValues[8] to pValues[11], so pValues needs 4 *
    // nCount floats.
    for (size_t i = 0; i < nCount; ++i) {
        Store(Evaluate(pUV[2 * i], pUV[2 * i + 1]), pValues + 4 * i);
    }
}

Wm4::Vector4f IFunctionPointNormalToVec4::Evaluate(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vNormal) const
{
    return Evaluate(vPoint[0], vPoint[1], vPoint[2], vNormal[0], vNormal[1], vNormal[2]);
}

void IFunctionPointNormalToVec4::EvaluateBatch(const float* pPoints, const float* pNormals, size_t nCount,
                                               float* pValues) const
{
    // Points and normals advance together: sample 2 takes floats 6 to 8 of both arrays.
    for (size_t i = 0; i < nCount; ++i) {
        const float* p = pPoints + 3 * i;
        const float* n = pNormals + 3 * i;
        Store(Evaluate(p[0], p[1], p[2], n[0], n[1], n[2]), pValues + 4 * i);
    }
}

void IFunctionPointNormalToVec4::EvaluateBatch(const float* pPoints, const float* pNormals, size_t nCount,
                                               Wm4::Vector4f* pValues) const
{
    for (size_t i = 0; i < nCount; ++i) {
        const float* p = pPoints + 3 * i;
        const float* n = pNormals + 3 * i;
        pValues[i] = Evaluate(p[0], p[1], p[2], n[0], n[1], n[2]);
    }
}

}  // namespace xgm
