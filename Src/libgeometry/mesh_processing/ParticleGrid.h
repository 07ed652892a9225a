#pragma once
// Sparse hash of point ids by cubic cell, for neighbourhood queries.
//
// The grid is unbounded: the cell of a point p is floor((p - origin) / size)
// per axis, and only cells that received an id exist (kept in an ordered map by
// (i, j, k), their records drawn from a pool). A query walks the cells that
// overlap a cube and yields the ids stored there; callers test the actual
// distances themselves.
//
// A cell size that is not positive and finite puts every point in cell (0, 0, 0),
// which is what a point set with no extent needs; quotients beyond the int
// range saturate at it.
//
// Compiled for unsigned ids over float and over double coordinates.

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "base/MemoryPool.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

template <class IdType, class Coord>
class ParticleGrid
{
public:
    using Point = Wm4::Vector3<Coord>;

    // Cell index; ordered by i, then j, then k.
    struct CellKey
    {
        int32_t i = 0;
        int32_t j = 0;
        int32_t k = 0;

        bool operator<(const CellKey& other) const
        {
            return std::tie(i, j, k) < std::tie(other.i, other.j, other.k);
        }
        bool operator==(const CellKey& other) const { return i == other.i && j == other.j && k == other.k; }
    };

    // One occupied cell: its key and the ids inserted into it, in insertion order.
    struct Voxel
    {
        CellKey key;
        std::vector<IdType> vIDs;
    };

    // Origin (0, 0, 0), cell size 1, no cells.
    ParticleGrid();
    ParticleGrid(const ParticleGrid&) = delete;
    ParticleGrid& operator=(const ParticleGrid&) = delete;
    virtual ~ParticleGrid();

    // Stores the geometry and empties the grid (Clear).
    void Reset(const Point& vOrigin, Coord fCellSize);
    // The sampler's name for Reset.
    void Initialize(const Point& vOrigin, Coord fCellSize) { Reset(vOrigin, fCellSize); }
    // Forgets every cell and id; the pool keeps its blocks for reuse and the
    // largest occupancy goes back to 0. Origin and cell size stay.
    void Clear();

    const Point& GetOrigin() const { return m_vOrigin; }
    Coord GetCellSize() const { return m_fCellSize; }
    // The largest number of ids one cell has held since the last reset.
    unsigned GetMaxParticlesPerCell() const { return m_nMaxPerCell; }
    // Number of occupied cells.
    size_t GetCellCount() const { return m_CellMap.size(); }

    CellKey GetCellIndex(const Point& vPoint) const;
    // The voxel of the point's cell; when there is none, a new empty one when
    // bCreate is set, else null.
    Voxel* FindVoxel(const Point& vPoint, bool bCreate);
    // The voxel of a cell, or null; never creates one.
    const Voxel* FindVoxel(const CellKey& key) const;
    // The sampler's names for the two lookups.
    Voxel* GetVoxel(const Point& vPoint, bool bCreate) { return FindVoxel(vPoint, bCreate); }
    const Voxel* GetVoxel(const CellKey& key) const { return FindVoxel(key); }

    // Appends the id to its cell (created when missing).
    void Insert(IdType nID, const Point& vPoint);

    // Walks the ids of every existing cell from floor((p - r - origin) / size)
    // to floor((p + r - origin) / size) on each axis, x fastest, then y, then z,
    // the ids of a cell in insertion order. The grid must not change while an
    // iterator is in use.
    class BoxIterator
    {
    public:
        BoxIterator(const ParticleGrid& grid, const Point& vCenter, Coord fRadius);

        bool Done() const { return m_nVoxel >= m_vVoxels.size(); }
        // The current id; only while not Done().
        IdType Current() const { return m_vVoxels[m_nVoxel]->vIDs[m_nID]; }
        void Next();

    private:
        // The non-empty voxels of the box, in walking order.
        std::vector<const Voxel*> m_vVoxels;
        size_t m_nVoxel = 0;
        size_t m_nID = 0;
    };

private:
    Point m_vOrigin;
    Coord m_fCellSize;
    unsigned m_nMaxPerCell;
    std::map<CellKey, Voxel*> m_CellMap;
    MemoryPool<Voxel> m_VoxelPool;
};

extern template class ParticleGrid<unsigned, float>;
extern template class ParticleGrid<unsigned, double>;

}  // namespace xgm
