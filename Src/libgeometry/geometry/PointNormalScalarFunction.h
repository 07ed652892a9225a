#pragma once
// A scalar field over surface points with their normals, evaluated one point at
// a time or in batches (three floats per point and per normal, one value out
// per point). The batch form dispatches through the single form.

#include <cstddef>

namespace xgm {

class IFunctionPointNormalToScalar
{
public:
    virtual ~IFunctionPointNormalToScalar() {}

    virtual float Evaluate(float x, float y, float z, float nx, float ny, float nz) const = 0;
    virtual void EvaluateBatch(const float* pPoints, const float* pNormals, size_t nCount, float* pValues) const
    {
        for (size_t i = 0; i < nCount; ++i) {
            const float* p = pPoints + 3 * i;
            const float* n = pNormals + 3 * i;
            pValues[i] = Evaluate(p[0], p[1], p[2], n[0], n[1], n[2]);
        }
    }
};

}  // namespace xgm
