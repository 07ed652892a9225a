#pragma once
// Per-vertex function objects: values attached to the vertex ids of a point set.
//
// IVertexFunctionBase holds the point set; IVertexFunction adds the number of
// values per vertex and two evaluation operations whose meaning the concrete
// functions set; VertexFunction stores one value per vertex id, sized to the
// point set's vertex bound when it is made (ids at or above it lie outside).

#include <vector>

#include "mesh/core/IPointSet.h"

namespace xgm {

class IVertexFunctionBase
{
public:
    explicit IVertexFunctionBase(const IPointSet* pPointSet) : m_pPointSet(pPointSet) {}
    virtual ~IVertexFunctionBase() {}

    const IPointSet* GetPointSet() const { return m_pPointSet; }

protected:
    const IPointSet* m_pPointSet;
};

template<class Real>
class IVertexFunction : public IVertexFunctionBase
{
public:
    explicit IVertexFunction(const IPointSet* pPointSet) : IVertexFunctionBase(pPointSet) {}

    // Number of values per vertex.
    virtual unsigned GetDimension() const = 0;
    // The values of vertex vID, GetDimension() of them, written to pValues.
    virtual void Evaluate(unsigned vID, Real* pValues) const = 0;
    virtual void EvaluateAt(unsigned vID, Real* pValues) const = 0;
};

template<class Real>
class VertexFunction : public IVertexFunction<Real>
{
public:
    // Sizes the values to the point set's GetMaxVertexID(), all zero.
    explicit VertexFunction(const IPointSet* pPointSet);

    unsigned GetDimension() const override { return 1; }
    virtual Real GetValue(unsigned vID) const { return m_vValues[vID]; }
    // The value at index vID + k (a one-value function reads its neighbour's slot).
    virtual Real GetComponent(unsigned vID, unsigned k) const { return m_vValues[vID + k]; }
    virtual Real GetComponentAt(unsigned vID, unsigned k) const { return m_vValues[vID + k]; }

    void SetValue(unsigned vID, Real fValue) { m_vValues[vID] = fValue; }
    size_t GetSize() const { return m_vValues.size(); }

protected:
    std::vector<Real> m_vValues;
};

extern template class IVertexFunction<float>;
extern template class IVertexFunction<double>;
extern template class VertexFunction<float>;
extern template class VertexFunction<double>;

}  // namespace xgm
