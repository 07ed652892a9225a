#pragma once
// The filters with which the volume brush restricts a stamp's region: a
// triangle filter (one face group, and triangles the stamp reaches), a vertex
// filter (no face-group borders, nothing inside an exclusion object) and the
// exterior-surface triangle filter.

#include <memory>

#include "mesh/core/MeshIndexUtil.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class ScalarStamp3D;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

/// Accepts a triangle when (the group test is off, or its face group is the
/// group id) and (the stamp test is off, or the stamp is above 0.0001 at one
/// of its three corners).
class VBT_TriangleROIFilter : public xgm::ValidityFunction<unsigned>
{
public:
    explicit VBT_TriangleROIFilter(const xgm::VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& tID) override;

    void SetGroupTest(bool bEnabled, unsigned nGroupID)
    {
        m_bGroupTest = bEnabled;
        m_nGroupID = nGroupID;
    }
    void SetStampTest(bool bEnabled, const std::shared_ptr<xgm::ScalarStamp3D>& pStamp)
    {
        m_bStampTest = bEnabled;
        m_pStamp = pStamp;
    }

private:
    const xgm::VFTriangleMesh* m_pMesh;
    bool m_bGroupTest = false;
    unsigned m_nGroupID = 0;
    bool m_bStampTest = false;
    std::shared_ptr<xgm::ScalarStamp3D> m_pStamp;
};

/// Accepts a vertex unless the group-border test is on and the vertex lies
/// on a face-group border, or the exclusion test is on and an enabled
/// exclusion object contains the vertex.
class VBT_VertexROIFilter : public xgm::ValidityFunction<unsigned>
{
public:
    /// A region of space whose vertices the brush must leave alone.
    class Exclusion
    {
    public:
        virtual ~Exclusion() {}
        virtual bool IsEnabled() const = 0;
        virtual bool Contains(const Wm4::Vector3f& vPoint) const = 0;
    };

    explicit VBT_VertexROIFilter(const xgm::VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& vID) override;

    void SetGroupBorderTest(bool bEnabled) { m_bGroupBorderTest = bEnabled; }
    /// pExclusion is not owned and must outlive its use here.
    void SetExclusionTest(bool bEnabled, const Exclusion* pExclusion)
    {
        m_bExclusionTest = bEnabled;
        m_pExclusion = pExclusion;
    }

private:
    const xgm::VFTriangleMesh* m_pMesh;
    bool m_bGroupBorderTest = false;
    bool m_bExclusionTest = false;
    const Exclusion* m_pExclusion = nullptr;
};

/// Accepts a live triangle without a back face group.
class ExteriorSurfaceTriangleROIFilter : public xgm::ValidityFunction<unsigned>
{
public:
    explicit ExteriorSurfaceTriangleROIFilter(const xgm::VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& tID) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
};

}  // namespace fc
