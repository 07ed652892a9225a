#include "mesh_processing/ParticleGrid.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace xgm {

namespace {

// Voxels come from the pool in blocks of this many (about 64 kB).
constexpr unsigned kVoxelBlockSize = 1638;

// floor((x - origin) / size) as an int32. A zero or non-finite cell size (or
// any other NaN quotient) gives 0, so that every point of a set without extent
// shares one cell; quotients beyond the int range saturate.
template <class Coord>
int32_t CellCoordinate(Coord x, Coord fOrigin, Coord fCellSize)
{
    if (!(fCellSize > Coord(0)) || !std::isfinite(fCellSize)) {
        return 0;
    }
    const double q = std::floor(static_cast<double>((x - fOrigin) / fCellSize));
    if (std::isnan(q)) {
        return 0;
    }
    if (q >= static_cast<double>(INT32_MAX)) {
        return INT32_MAX;
    }
    if (q <= static_cast<double>(INT32_MIN)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(q);
}

}  // namespace

template <class IdType, class Coord>
ParticleGrid<IdType, Coord>::ParticleGrid()
    : m_vOrigin(Coord(0), Coord(0), Coord(0)), m_fCellSize(Coord(1)), m_nMaxPerCell(0), m_VoxelPool(kVoxelBlockSize)
{
}

template <class IdType, class Coord>
ParticleGrid<IdType, Coord>::~ParticleGrid() = default;

template <class IdType, class Coord>
void ParticleGrid<IdType, Coord>::Reset(const Point& vOrigin, Coord fCellSize)
{
    m_vOrigin = vOrigin;
    m_fCellSize = fCellSize;
    Clear();
}

template <class IdType, class Coord>
void ParticleGrid<IdType, Coord>::Clear()
{
    m_CellMap.clear();
    m_VoxelPool.Clear();
    m_nMaxPerCell = 0;
}

template <class IdType, class Coord>
typename ParticleGrid<IdType, Coord>::CellKey ParticleGrid<IdType, Coord>::GetCellIndex(const Point& vPoint) const
{
    CellKey key;
    key.i = CellCoordinate(vPoint[0], m_vOrigin[0], m_fCellSize);
    key.j = CellCoordinate(vPoint[1], m_vOrigin[1], m_fCellSize);
    key.k = CellCoordinate(vPoint[2], m_vOrigin[2], m_fCellSize);
    return key;
}

template <class IdType, class Coord>
typename ParticleGrid<IdType, Coord>::Voxel* ParticleGrid<IdType, Coord>::FindVoxel(const Point& vPoint, bool bCreate)
{
    const CellKey key = GetCellIndex(vPoint);
    auto it = m_CellMap.find(key);
    if (it != m_CellMap.end()) {
        return it->second;
    }
    if (!bCreate) {
        return nullptr;
    }
    // A reused record still holds its earlier contents.
    Voxel* pVoxel = m_VoxelPool.Allocate();
    pVoxel->key = key;
    pVoxel->vIDs.clear();
    m_CellMap.emplace(key, pVoxel);
    return pVoxel;
}

template <class IdType, class Coord>
const typename ParticleGrid<IdType, Coord>::Voxel* ParticleGrid<IdType, Coord>::FindVoxel(const CellKey& key) const
{
    auto it = m_CellMap.find(key);
    return it != m_CellMap.end() ? it->second : nullptr;
}

template <class IdType, class Coord>
void ParticleGrid<IdType, Coord>::Insert(IdType nID, const Point& vPoint)
{
    Voxel* pVoxel = FindVoxel(vPoint, true);
    pVoxel->vIDs.push_back(nID);
    m_nMaxPerCell = std::max(m_nMaxPerCell, static_cast<unsigned>(pVoxel->vIDs.size()));
}

template <class IdType, class Coord>
ParticleGrid<IdType, Coord>::BoxIterator::BoxIterator(const ParticleGrid& grid, const Point& vCenter, Coord fRadius)
{
    const Point vRadius(fRadius, fRadius, fRadius);
    const CellKey lo = grid.GetCellIndex(vCenter - vRadius);
    const CellKey hi = grid.GetCellIndex(vCenter + vRadius);
    if (hi.i < lo.i || hi.j < lo.j || hi.k < lo.k) {
        return;
    }
    const double fCells = (double(hi.i) - lo.i + 1.0) * (double(hi.j) - lo.j + 1.0) * (double(hi.k) - lo.k + 1.0);

    if (fCells <= static_cast<double>(grid.m_CellMap.size())) {
        // Few cells in the box: look each one up, in walking order.
        CellKey key;
        for (int64_t k = lo.k; k <= hi.k; ++k) {
            for (int64_t j = lo.j; j <= hi.j; ++j) {
                for (int64_t i = lo.i; i <= hi.i; ++i) {
                    key.i = static_cast<int32_t>(i);
                    key.j = static_cast<int32_t>(j);
                    key.k = static_cast<int32_t>(k);
                    const Voxel* pVoxel = grid.FindVoxel(key);
                    if (pVoxel != nullptr && !pVoxel->vIDs.empty()) {
                        m_vVoxels.push_back(pVoxel);
                    }
                }
            }
        }
        return;
    }
    // A box larger than the occupied set (a large radius against a small or
    // zero cell size): pick the occupied cells inside it and put them into the
    // same walking order, so the cost stays bounded by the occupied cells.
    for (const auto& entry : grid.m_CellMap) {
        const CellKey& key = entry.first;
        if (key.i >= lo.i && key.i <= hi.i && key.j >= lo.j && key.j <= hi.j && key.k >= lo.k && key.k <= hi.k &&
            !entry.second->vIDs.empty()) {
            m_vVoxels.push_back(entry.second);
        }
    }
    std::sort(m_vVoxels.begin(), m_vVoxels.end(), [](const Voxel* pA, const Voxel* pB) {
        return std::tie(pA->key.k, pA->key.j, pA->key.i) < std::tie(pB->key.k, pB->key.j, pB->key.i);
    });
}

template <class IdType, class Coord>
void ParticleGrid<IdType, Coord>::BoxIterator::Next()
{
    if (Done()) {
        return;
    }
    if (++m_nID >= m_vVoxels[m_nVoxel]->vIDs.size()) {
        m_nID = 0;
        ++m_nVoxel;
    }
}

template class ParticleGrid<unsigned, float>;
template class ParticleGrid<unsigned, double>;

}  // namespace xgm
