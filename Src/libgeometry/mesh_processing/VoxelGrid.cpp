/*
 * Maps points to cells, samples values between cell centres and merges spheres into the stored
 * field. Sampling runs from GetCellIndex through the border clamp to GetTrilinearStencil, which
 * picks two samples per axis, and ends in BlendTrilinear, which weighs the eight corners. The
 * geometry and the value vector are separate: after InitializeGeometry the index and stencil
 * methods still work, while TrilinearValue and SplatSphere see an empty vector and return early.
 * Initialize has to run before values can be read or written through GetValuePtr, which does no
 * checks.
 */
#include "mesh_processing/VoxelGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace xgm {

namespace {

// floor(q) as an int, saturating at the int range; a NaN quotient (a zero or
// non-finite cell size) lands in cell 0 rather than in undefined behaviour.
int FloorToInt(double q)
{
    if (std::isnan(q)) {
        return 0;
    }
    // Floors instead of truncating, so a quotient of -0.3 gives -1, outside the grid, and not cell
    // 0.
    const double fFloor = std::floor(q);
    if (fFloor >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (fFloor <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(fFloor);
}

// The lower bound is applied last and wins if the range is empty. Working in 64 bits lets callers
// add a margin to a saturated index without overflow.
int ClampToRange(int64_t v, int64_t nMin, int64_t nMax)
{
    return static_cast<int>(std::max(nMin, std::min(v, nMax)));
}

}  // namespace

template <class Value, class Coord>
VoxelGrid<Value, Coord>::VoxelGrid()
    : m_vOrigin(Coord(0), Coord(0), Coord(0)), m_fCellSize(Coord(1)), m_nCountX(0), m_nCountY(0), m_nCountZ(0)
{
}

template <class Value, class Coord>
VoxelGrid<Value, Coord>::~VoxelGrid() = default;

// The product is checked before any member changes, so a length_error from that check leaves the
// grid as it was.
template <class Value, class Coord>
void VoxelGrid<Value, Coord>::Initialize(const Point& vOrigin, Coord fCellSize, unsigned nx, unsigned ny, unsigned nz)
{
    size_t nXY = 0;
    size_t nTotal = 0;
    if (__builtin_mul_overflow(static_cast<size_t>(nx), static_cast<size_t>(ny), &nXY) ||
        __builtin_mul_overflow(nXY, static_cast<size_t>(nz), &nTotal)) {
        throw std::length_error("VoxelGrid::Initialize: cell count overflows");
    }
    m_vValues.clear();
    // The old buffer is given up before the new one is requested, so that two large grids need not
    // exist at once.
    m_vValues.shrink_to_fit();
    m_vValues.assign(nTotal, Value(0));
    m_vOrigin = vOrigin;
    m_fCellSize = fCellSize;
    m_nCountX = nx;
    m_nCountY = ny;
    m_nCountZ = nz;
}

template <class Value, class Coord>
void VoxelGrid<Value, Coord>::InitializeGeometry(const Point& vOrigin, Coord fCellSize, unsigned nx, unsigned ny,
                                                 unsigned nz)
{
    // Swapping with a temporary frees the memory for certain, which clear() alone would not. The
    // empty vector is also what TrilinearValue and SplatSphere test for.
    std::vector<Value>().swap(m_vValues);
    m_vOrigin = vOrigin;
    m_fCellSize = fCellSize;
    m_nCountX = nx;
    m_nCountY = ny;
    m_nCountZ = nz;
}

template <class Value, class Coord>
unsigned VoxelGrid<Value, Coord>::GetCount(int nAxis) const
{
    return nAxis == 0 ? m_nCountX : (nAxis == 1 ? m_nCountY : m_nCountZ);
}

template <class Value, class Coord>
typename VoxelGrid<Value, Coord>::Point VoxelGrid<Value, Coord>::GetCellCenter(int i, int j, int k) const
{
    return Point(m_vOrigin[0] + (Coord(i) + Coord(0.5)) * m_fCellSize,
                 m_vOrigin[1] + (Coord(j) + Coord(0.5)) * m_fCellSize,
                 m_vOrigin[2] + (Coord(k) + Coord(0.5)) * m_fCellSize);
}

template <class Value, class Coord>
void VoxelGrid<Value, Coord>::GetCellIndex(const Point& vPoint, int& i, int& j, int& k) const
{
    i = FloorToInt(static_cast<double>((vPoint[0] - m_vOrigin[0]) / m_fCellSize));
    j = FloorToInt(static_cast<double>((vPoint[1] - m_vOrigin[1]) / m_fCellSize));
    k = FloorToInt(static_cast<double>((vPoint[2] - m_vOrigin[2]) / m_fCellSize));
}

template <class Value, class Coord>
void VoxelGrid<Value, Coord>::GetClampedCellIndex(const Point& vPoint, int nBorder, int& i, int& j, int& k) const
{
    GetCellIndex(vPoint, i, j, k);
    ClampCellIndex(i, j, k, nBorder);
}

// With 10 cells and a border of 1, nUpper is 9: index 12 becomes 8 and -3 becomes 1. With a single
// cell nUpper is 0, so every index ends up at -1; callers must expect that on short axes.
template <class Value, class Coord>
void VoxelGrid<Value, Coord>::ClampCellIndex(int& i, int& j, int& k, int nBorder) const
{
    int* pIndex[3] = {&i, &j, &k};
    for (int a = 0; a < 3; ++a) {
        const int64_t nUpper = static_cast<int64_t>(GetCount(a)) - nBorder;
        int64_t v = *pIndex[a];
        if (v < nBorder) {
            v = nBorder;
        }
        if (v >= nUpper) {
            v = nUpper - 1;
        }
        *pIndex[a] = static_cast<int>(v);
    }
}

// With origin 0, cell size 0.5, 4 cells and one border cell, an axis spans -0.5 to 2.5.
template <class Value, class Coord>
Wm4::AxisAlignedBox3<Coord> VoxelGrid<Value, Coord>::GetBounds(int nBorderCells) const
{
    const Coord fBorder = Coord(nBorderCells) * m_fCellSize;
    Wm4::AxisAlignedBox3<Coord> box;
    for (int a = 0; a < 3; ++a) {
        box.Min[a] = m_vOrigin[a] - fBorder;
        box.Max[a] = m_vOrigin[a] + Coord(GetCount(a)) * m_fCellSize + fBorder;
    }
    return box;
}

// Samples sit at cell centres, so a point in the lower half of its cell blends with the previous
// cell. With origin 0, cell size 1 and 10 cells, 3.2 lies below centre 3.5 and gives samples 2 and
// 3 with fraction 0.7. Near the ends the border clamp keeps both samples inside: 9.8 gives samples
// 8 and 9 with fraction 1.3, and 0.2 gives samples 0 and 1 with fraction -0.3.
template <class Value, class Coord>
void VoxelGrid<Value, Coord>::GetTrilinearStencil(const Point& vPoint, int n0[3], int n1[3], Value f[3]) const
{
    int nCell[3];
    GetClampedCellIndex(vPoint, 1, nCell[0], nCell[1], nCell[2]);
    for (int a = 0; a < 3; ++a) {
        const int nLast = static_cast<int>(GetCount(a)) - 1;
        Coord fCenter = m_vOrigin[a] + (Coord(nCell[a]) + Coord(0.5)) * m_fCellSize;
        int i0 = nCell[a];
        if (vPoint[a] < fCenter) {
            i0 = std::max(nCell[a] - 1, 0);
            fCenter -= m_fCellSize;
        }
        // On axes of fewer than three cells the border clamp can leave the
        // index outside the grid; the samples themselves always come from it.
        i0 = std::max(0, std::min(i0, nLast));
        n0[a] = i0;
        // On an axis of one cell both samples are cell 0, so the fraction has no effect on the
        // blended value.
        n1[a] = std::min(i0 + 1, nLast);
        f[a] = static_cast<Value>((vPoint[a] - fCenter) / m_fCellSize);
    }
}

// The eight weights sum to 1. Each gradient component blends the four sample differences along its
// axis by the other two fractions. With fractions (0.25, 0, 0), v[0] = 2 and v[1] = 6, the value
// is 0.75 * 2 + 0.25 * 6 = 3 and the x component is 4.
template <class Value, class Coord>
Value VoxelGrid<Value, Coord>::BlendTrilinear(const Value v[8], const Value f[3], Wm4::Vector3<Value>* pGradient)
{
    const Value v000 = v[0];
    const Value v100 = v[1];
    const Value v010 = v[2];
    const Value v110 = v[3];
    const Value v001 = v[4];
    const Value v101 = v[5];
    const Value v011 = v[6];
    const Value v111 = v[7];

    const Value fx = f[0];
    const Value fy = f[1];
    const Value fz = f[2];
    const Value gx = Value(1) - fx;
    const Value gy = Value(1) - fy;
    const Value gz = Value(1) - fz;

    if (pGradient != nullptr) {
        (*pGradient)[0] = gy * gz * (v100 - v000) + fy * gz * (v110 - v010) + gy * fz * (v101 - v001) +
                          fy * fz * (v111 - v011);
        (*pGradient)[1] = gx * gz * (v010 - v000) + fx * gz * (v110 - v100) + gx * fz * (v011 - v001) +
                          fx * fz * (v111 - v101);
        (*pGradient)[2] = gx * gy * (v001 - v000) + fx * gy * (v101 - v100) + gx * fy * (v011 - v010) +
                          fx * fy * (v111 - v110);
    }
    return gx * gy * gz * v000 + fx * gy * gz * v100 + gx * fy * gz * v010 + fx * fy * gz * v110 +
           gx * gy * fz * v001 + fx * gy * fz * v101 + gx * fy * fz * v011 + fx * fy * fz * v111;
}

template <class Value, class Coord>
Value VoxelGrid<Value, Coord>::TrilinearValue(const Point& vPoint, Wm4::Vector3<Value>* pGradient) const
{
    if (m_vValues.empty()) {
        if (pGradient != nullptr) {
            *pGradient = Wm4::Vector3<Value>(Value(0), Value(0), Value(0));
        }
        return Value(0);
    }
    // Per axis the two samples to blend and the fraction towards the second.
    int n0[3];
    int n1[3];
    Value f[3];
    GetTrilinearStencil(vPoint, n0, n1, f);
    // The order must be x fastest, then y, then z, because BlendTrilinear tells the corners apart
    // by position alone.
    const Value v[8] = {
        *GetValuePtr(n0[0], n0[1], n0[2]), *GetValuePtr(n1[0], n0[1], n0[2]), *GetValuePtr(n0[0], n1[1], n0[2]),
        *GetValuePtr(n1[0], n1[1], n0[2]), *GetValuePtr(n0[0], n0[1], n1[2]), *GetValuePtr(n1[0], n0[1], n1[2]),
        *GetValuePtr(n0[0], n1[1], n1[2]), *GetValuePtr(n1[0], n1[1], n1[2]),
    };
    return BlendTrilinear(v, f, pGradient);
}

// Cells outside the widened box keep their value, so distances are only updated near the sphere.
// Initialize leaves zeros, over which only negative distances register; a field that should also
// hold outside distances has to be filled with large positive values first.
template <class Value, class Coord>
void VoxelGrid<Value, Coord>::SplatSphere(const Point& vCenter, Coord fRadius, int nMargin)
{
    if (m_vValues.empty()) {
        return;
    }
    int nLo[3];
    int nHi[3];
    for (int a = 0; a < 3; ++a) {
        const double fLo = static_cast<double>((vCenter[a] - fRadius - m_vOrigin[a]) / m_fCellSize);
        const double fHi = static_cast<double>((vCenter[a] + fRadius - m_vOrigin[a]) / m_fCellSize);
        const int64_t nLast = static_cast<int64_t>(GetCount(a)) - 1;
        // With origin 0, cell size 0.5, centre 5, radius 1 and margin 2, the axis runs from cell 8
        // - 2 = 6 to 12 + 2 = 14.
        nLo[a] = ClampToRange(static_cast<int64_t>(FloorToInt(fLo)) - nMargin, 0, nLast);
        nHi[a] = ClampToRange(static_cast<int64_t>(FloorToInt(fHi)) + nMargin, 0, nLast);
    }
    const double cx = vCenter[0];
    const double cy = vCenter[1];
    const double cz = vCenter[2];
    for (int k = nLo[2]; k <= nHi[2]; ++k) {
        for (int j = nLo[1]; j <= nHi[1]; ++j) {
            for (int i = nLo[0]; i <= nHi[0]; ++i) {
                const Point vCell = GetCellCenter(i, j, k);
                const double dx = static_cast<double>(vCell[0]) - cx;
                const double dy = static_cast<double>(vCell[1]) - cy;
                const double dz = static_cast<double>(vCell[2]) - cz;
                const Value fDistance =
                    static_cast<Value>(std::sqrt(dx * dx + dy * dy + dz * dz) - static_cast<double>(fRadius));
                Value* pValue = GetValuePtr(i, j, k);
                *pValue = std::min(*pValue, fDistance);
            }
        }
    }
}

// The template bodies live here, so another pair of types needs its own line here and an extern
// one in the header.
template class VoxelGrid<float, float>;

}  // namespace xgm
