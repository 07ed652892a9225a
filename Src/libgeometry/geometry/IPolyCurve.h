#pragma once
// What code walking a curve needs to know about a vertex's neighbours, whether
// the curve is closed (PolyLoop3) or open (the polylines of the UV code).

namespace xgm {

class IPolyCurve
{
public:
    // The indices of the vertices before and after vertex i (i below the
    // vertex count). A closed curve wraps around; an open one answers at its
    // ends as it defines.
    virtual void GetNeighbours(unsigned i, int& nPrev, int& nNext) const = 0;

protected:
    // Curves are values owned as their concrete type; the interface is never
    // used to delete one, so its destructor is neither public nor virtual.
    ~IPolyCurve() = default;
};

}  // namespace xgm
