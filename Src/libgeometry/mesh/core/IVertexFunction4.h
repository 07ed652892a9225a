#pragma once
// A four-component value per vertex id (a colour, or a curvature with spare
// components). Both value operations give the same result; EvaluateAt is the
// one the surface functions call, and by default it forwards to Evaluate.

#include "mesh/core/VertexFunction.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

template <class Real>
class IVertexFunction4 : public IVertexFunctionBase
{
public:
    explicit IVertexFunction4(const IPointSet* pPointSet) : IVertexFunctionBase(pPointSet) {}

    virtual Wm4::Vector4<Real> Evaluate(unsigned vID) const = 0;
    virtual Wm4::Vector4<Real> EvaluateAt(unsigned vID) const { return Evaluate(vID); }
};

}  // namespace xgm
