/*
 * Zero-fills one slot per vertex id, or none for a null point set, and instantiates both function
 * templates for float and double.
 */
#include "mesh/core/VertexFunction.h"

namespace xgm {

template<class Real>
VertexFunction<Real>::VertexFunction(const IPointSet* pPointSet)
    : IVertexFunction<Real>(pPointSet), m_vValues(pPointSet != nullptr ? pPointSet->GetMaxVertexID() : 0, Real(0))
{
}

template class IVertexFunction<float>;
template class IVertexFunction<double>;
template class VertexFunction<float>;
template class VertexFunction<double>;

}  // namespace xgm
