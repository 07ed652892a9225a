#pragma once
// Dense scalar grid over cubic cells, sampled at the cell centres.
//
// Cell (i, j, k) covers [origin + (i, j, k) h, origin + (i + 1, j + 1, k + 1) h)
// and its value is the sample at the cell centre origin + (i + 0.5, j + 0.5,
// k + 0.5) h. Values are stored in one contiguous vector, x fastest, then y,
// then z: cell (i, j, k) is element i + nx (j + ny k). The volumetric operators
// keep signed distances here (negative inside), splat spheres into it, smooth
// it (VoxelGridSmoothing.h) and sample it trilinearly.
//
// Compiled for float values over float coordinates; other instances fail at
// link time.

#include <cstdint>
#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class Value, class Coord>
class VoxelGrid
{
public:
    using Point = Wm4::Vector3<Coord>;

    // Origin (0, 0, 0), cell size 1, no cells.
    VoxelGrid();
    virtual ~VoxelGrid();

    // Stores the geometry and replaces the values by nx * ny * nz zeros.
    void Initialize(const Point& vOrigin, Coord fCellSize, unsigned nx, unsigned ny, unsigned nz);
    // Stores the geometry and frees the values: a grid that only describes
    // cells whose values are kept elsewhere (no value may be read).
    void InitializeGeometry(const Point& vOrigin, Coord fCellSize, unsigned nx, unsigned ny, unsigned nz);

    const Point& GetOrigin() const { return m_vOrigin; }
    Coord GetCellSize() const { return m_fCellSize; }
    unsigned GetCountX() const { return m_nCountX; }
    unsigned GetCountY() const { return m_nCountY; }
    unsigned GetCountZ() const { return m_nCountZ; }
    // Count along axis 0, 1 or 2.
    unsigned GetCount(int nAxis) const;
    std::vector<Value>& GetValues() { return m_vValues; }
    const std::vector<Value>& GetValues() const { return m_vValues; }

    Point GetCellCenter(int i, int j, int k) const;
    // floor((p - origin) / h) per axis; not clamped (far-away points saturate
    // at the int range).
    void GetCellIndex(const Point& vPoint, int& i, int& j, int& k) const;
    // GetCellIndex, then ClampCellIndex.
    void GetClampedCellIndex(const Point& vPoint, int nBorder, int& i, int& j, int& k) const;
    // Per axis: below nBorder becomes nBorder, then at or above n - nBorder
    // becomes n - nBorder - 1 (so on an axis too short for the border the
    // second rule wins).
    void ClampCellIndex(int& i, int& j, int& k, int nBorder) const;
    // min = origin - c h, max = origin + (nx, ny, nz) h + c h.
    Wm4::AxisAlignedBox3<Coord> GetBounds(int nBorderCells) const;

    // No bounds check.
    Value* GetValuePtr(int i, int j, int k) { return &m_vValues[Offset(i, j, k)]; }
    const Value* GetValuePtr(int i, int j, int k) const { return &m_vValues[Offset(i, j, k)]; }

    // Trilinear blend of the eight cell centres around p. The fractions are not
    // clamped, so beyond the outer centres the field extrapolates linearly from
    // the last two samples. The gradient, when asked for, holds the partial
    // derivatives with respect to the three fractions (not divided by h: use
    // its direction or normalise it). An empty grid gives 0 and a zero gradient.
    Value TrilinearValue(const Point& vPoint, Wm4::Vector3<Value>* pGradient = nullptr) const;
    // The samples TrilinearValue blends at p: per axis the lower and upper
    // cell index and the fraction towards the upper one. Needs only the
    // geometry (the values may have been handed elsewhere).
    void GetTrilinearStencil(const Point& vPoint, int n0[3], int n1[3], Value f[3]) const;
    // The blend of TrilinearValue from the eight samples v[x + 2 y + 4 z] at
    // the stencil's corners (x, y, z of 0 lower, 1 upper) and its fractions.
    static Value BlendTrilinear(const Value v[8], const Value f[3], Wm4::Vector3<Value>* pGradient);

    // Union of a sphere with a signed-distance field: every cell of the sphere's
    // box, widened by nMargin cells and clamped to the grid, takes the smaller
    // of its value and its centre's distance to the sphere.
    void SplatSphere(const Point& vCenter, Coord fRadius, int nMargin);

private:
    size_t Offset(int i, int j, int k) const
    {
        return static_cast<size_t>(i) +
               static_cast<size_t>(m_nCountX) * (static_cast<size_t>(j) + static_cast<size_t>(m_nCountY) * k);
    }

    Point m_vOrigin;
    Coord m_fCellSize;
    unsigned m_nCountX;
    unsigned m_nCountY;
    unsigned m_nCountZ;
    std::vector<Value> m_vValues;
};

extern template class VoxelGrid<float, float>;

}  // namespace xgm
