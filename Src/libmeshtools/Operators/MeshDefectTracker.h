#pragma once
// The defects of one surface and the tracker that finds, merges and repairs
// them.
//
// A defect is one place where the surface falls short of a clean closed
// manifold: an open boundary loop (BoundaryDefect), a non-manifold area
// (NonManifoldDefect) or a small disconnected component
// (SmallComponentDefect). Each draws itself into preview geometry, gives a
// spot for its marker, lists the triangles it covers and tries to repair
// itself, writing the edit into the surface and into an undo record. Its ids
// are the surface's ids when it was found; after any edit of the surface the
// ids of other defects may be stale until the tracker searches again.
//
// MeshDefectTracker keeps the defects in detection order (merged defects are
// appended when made) with an index from triangle to defect, and repairs one
// defect or all of them in repeated passes. Its index keeps naming defects
// that RemoveDefect or TryRepair took out of the list until the next
// FindDefects.
//
// Threads: the tracker has no lock. The inspector's repair-all runs
// TryAutoRepairAll on a worker while the UI thread waits; both signals are
// then emitted on that worker, so a UI subscriber must hand them over to the
// UI thread itself. Every other use is on one thread.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GeometryBuffer;
class GSurface;
class ProgressMonitor;
class SurfaceChange;

class MeshDefect
{
public:
    enum Type
    {
        OpenBoundary = 1,
        NonManifold = 2,
        SmallComponent = 3
    };

    virtual ~MeshDefect() = default;

    /// One of Type.
    virtual int GetType() const = 0;
    /// Appends the defect's preview geometry in the buffer's current colours and width.
    virtual void Draw(GeometryBuffer& buffer) const = 0;
    /// Writes the marker's spot into vPosition and, when pNormal is given, a normal there.
    virtual Wm4::Vector3f& GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const = 0;
    /// Hands out the triangles the defect covers (see each kind for append or replace).
    virtual void GetTriangles(std::vector<unsigned>& vTriangles) const = 0;
    /// Tries to repair the defect; on success the edit is in the surface and
    /// recorded inside pChange.
    virtual bool Repair(const std::shared_ptr<SurfaceChange>& pChange) = 0;
};

}  // namespace xgm

/// One closed open-boundary loop (type 1).
class BoundaryDefect : public xgm::MeshDefect
{
public:
    BoundaryDefect(const std::shared_ptr<xgm::GSurface>& pSurface, const std::vector<unsigned>& vLoop,
                   int nFillType);
    ~BoundaryDefect() override;

    int GetType() const override { return OpenBoundary; }
    /// One line loop through the loop's vertices.
    void Draw(xgm::GeometryBuffer& buffer) const override;
    /// The first loop vertex and its normal.
    Wm4::Vector3f& GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const override;
    /// Appends every triangle with a vertex on the loop (ascending, no repeats).
    void GetTriangles(std::vector<unsigned>& vTriangles) const override;
    /// Replace with 0-3 rings, then (when removal is allowed) remove and replace with 1-3 rings.
    bool Repair(const std::shared_ptr<xgm::SurfaceChange>& pChange) override;

    /// The loop region grown by nRings replaced; null on failure.
    virtual std::shared_ptr<xgm::SurfaceChange> MakeReplaceChange(int nRings);
    /// The loop region removed and the band around it (nRings wide) replaced;
    /// null, with the surface as it was, on failure.
    virtual std::shared_ptr<xgm::SurfaceChange> MakeRemoveAndReplaceChange(int nRings);

    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::vector<unsigned> m_vLoop;
    bool m_bAllowRemoval = true;
    int m_nFillType = 1;
};

/// A non-manifold area (type 2): from a loop through a vertex where two
/// boundary fans meet, from non-manifold edges, or from merged defects.
class NonManifoldDefect : public xgm::MeshDefect
{
public:
    NonManifoldDefect(const std::shared_ptr<xgm::GSurface>& pSurface, const std::vector<unsigned>& vTriangles,
                      int nFillType, const std::vector<unsigned>& vLoop = {});
    NonManifoldDefect(const std::shared_ptr<xgm::GSurface>& pSurface, const std::set<unsigned>& triangles,
                      int nFillType, const std::vector<unsigned>& vLoop = {});
    ~NonManifoldDefect() override;

    int GetType() const override { return NonManifold; }
    /// A line loop through the loop vertices (empty without a loop), then the
    /// still valid triangles with their vertex normals.
    void Draw(xgm::GeometryBuffer& buffer) const override;
    /// The first triangle's centroid and unit normal.
    Wm4::Vector3f& GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const override;
    /// Appends m_vTriangles.
    void GetTriangles(std::vector<unsigned>& vTriangles) const override;
    /// Replace with 0-2 rings (only boundary-only areas with fill type 0 or 1),
    /// then remove and replace with 0-2 rings.
    bool Repair(const std::shared_ptr<xgm::SurfaceChange>& pChange) override;

    virtual std::shared_ptr<xgm::SurfaceChange> MakeRemoveAndReplaceChange(int nRings);
    virtual std::shared_ptr<xgm::SurfaceChange> MakeReplaceChange(int nRings);

    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::vector<unsigned> m_vTriangles;
    std::vector<unsigned> m_vLoop;
    int m_nFillType = 1;
    bool m_bBoundaryOnly = false;
};

/// A connected component whose area is below the tracker's threshold (type 3).
class SmallComponentDefect : public xgm::MeshDefect
{
public:
    SmallComponentDefect(const std::shared_ptr<xgm::GSurface>& pSurface, const std::vector<unsigned>& vTriangles);
    SmallComponentDefect(const std::shared_ptr<xgm::GSurface>& pSurface, const std::set<unsigned>& triangles);
    ~SmallComponentDefect() override;

    int GetType() const override { return SmallComponent; }
    /// The component's triangles with their vertex normals.
    void Draw(xgm::GeometryBuffer& buffer) const override;
    Wm4::Vector3f& GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const override;
    /// Replaces the vector's contents with m_vTriangles.
    void GetTriangles(std::vector<unsigned>& vTriangles) const override;
    /// Removes the component; always true.
    bool Repair(const std::shared_ptr<xgm::SurfaceChange>& pChange) override;

    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::vector<unsigned> m_vTriangles;
};

namespace xgm {

class MeshDefectTracker
{
public:
    typedef std::shared_ptr<MeshDefect> DefectPtr;
    typedef std::list<DefectPtr> DefectList;
    /// Ordered by address, as the merge collects them.
    typedef std::set<DefectPtr> DefectSet;

    /// No surface, repair type 1, threshold 0.01 (the float value widened).
    MeshDefectTracker();
    virtual ~MeshDefectTracker();
    MeshDefectTracker(const MeshDefectTracker&) = delete;
    MeshDefectTracker& operator=(const MeshDefectTracker&) = delete;

    /// Emitted at the end of every FindDefects.
    Signal<> m_sigDefectsChanged;
    /// Emitted by TryRepair after a successful repair, with the repaired defect.
    Signal<DefectPtr> m_sigDefectRepaired;

    /// Stores the surface; neither searches nor clears the list.
    void SetSurface(const std::shared_ptr<GSurface>& pSurface) { m_pSurface = pSurface; }
    std::shared_ptr<GSurface> GetSurface() const { return m_pSurface; }
    /// When it differs: stores it and rewrites the fill type of every listed
    /// boundary and non-manifold defect.
    void SetRepairType(int nType);
    int GetRepairType() const { return m_nRepairType; }
    /// Stores the value when it differs (NaN counts as different); the previous value.
    double SetSmallComponentThreshold(double dThreshold);
    double GetSmallComponentThreshold() const { return m_dSmallComponentThreshold; }

    /// The defects in order (its size is the defect count).
    const DefectList& GetDefects() const { return m_listDefects; }
    /// Rebuilds list and index from the surface; emits m_sigDefectsChanged.
    void FindDefects();
    /// The defect the index names for the triangle, or null.
    DefectPtr FindDefectForTriangle(unsigned tID) const;
    /// Repairs one listed defect into pChange; false (list unchanged) when it
    /// is not listed or its repair fails.
    bool TryRepair(const DefectPtr& pDefect, const std::shared_ptr<SurfaceChange>& pChange);
    /// Repairs in passes (each successful repair nested in pChange), finding
    /// the defects again after each pass when bRecompute; the number left.
    uint64_t TryAutoRepairAll(const std::shared_ptr<SurfaceChange>& pChange, int nMaxIterations, bool bRecompute,
                              ProgressMonitor* pMonitor = nullptr);

    /// Unlinks the defect when it is listed (by pointer).
    void RemoveDefect(const DefectPtr& pDefect);
    void AddToTriangleMap(const std::vector<unsigned>& vTriangles, const DefectPtr& pDefect, bool bCheck);
    void AddToTriangleMap(const std::set<unsigned>& triangles, const DefectPtr& pDefect, bool bCheck);
    /// Merges the defects owning vTriangles (and, with nRings > 0, owning the
    /// triangles within nRings of them); false when there are none.
    bool AbsorbIntoNearbyDefects(const std::vector<unsigned>& vTriangles, int nRings);
    /// Replaces the defects by one made of their triangles and the extra ones.
    void MergeDefects(const DefectSet& defects, const std::set<unsigned>* pExtraTriangles = nullptr);

protected:
    std::shared_ptr<GSurface> m_pSurface;
    int m_nRepairType = 1;
    double m_dSmallComponentThreshold;
    DefectList m_listDefects;
    std::map<unsigned, DefectPtr> m_mapT;
};

}  // namespace xgm
