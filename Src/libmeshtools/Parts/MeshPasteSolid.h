#pragma once
// Places a solid part (a closed mesh) on a base surface: a copy of the part,
// centred at its vertex centroid and optionally mirrored, is scaled, turned
// so that its +Y axis follows the surface normal at the drop point (the
// exponential map's seed frame) and its +X axis the frame's X axis, and
// lifted by the offset along that normal. The commit appends it to the base
// as a separate shell in one MeshChange: nothing of the base is removed and
// no base vertex is shared.
//
// The appended triangles take the face groups allocated from the base for the
// part's groups when the part was set, so that they never merge into groups
// the base already uses.
//
// Two flags make the work lazy: meshes valid (the result mesh is placed) and
// result valid (set from the placement when a result is asked for). Every
// setter clears both. The operator runs on the calling thread.

#include <memory>

#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {

class GSurface;
class MeshExpMap;
class MeshPolygons;
class SurfaceChange;

class MeshPasteSolid
{
public:
    static constexpr int StatusInvalid = 0;
    static constexpr int StatusValid = 2;

    MeshPasteSolid();
    MeshPasteSolid(const MeshPasteSolid&) = delete;
    MeshPasteSolid& operator=(const MeshPasteSolid&) = delete;
    ~MeshPasteSolid();

    // The base (not owned, changed only by a commit) and the exponential map
    // whose seed frame is the drop frame (not owned). Takes one group id from
    // the base; clears both flags.
    void SetBaseSurface(GSurface* pSurface, MeshExpMap* pExpMap);
    // Copies the part and sets it up with the flip setting. Call after
    // SetBaseSurface: the part's groups get new base group ids.
    void SetPart(const GSurface& part);
    void InitializePart(const GSurface& part, bool bFlip);
    bool HasPart() const { return m_bPartSet; }

    void SetFlip(bool bFlip);
    void SetScale(float fScale);
    void SetOffset(float fOffset);
    bool GetFlip() const { return m_bFlip; }
    float GetScale() const { return m_fScale; }
    float GetOffset() const { return m_fOffset; }
    // Clears both flags (the drop frame moved or turned).
    void Invalidate(int nReason = 0);

    // Places the part; true once a part and a map are bound.
    bool ValidateMeshes();
    // Validates when needed and stores the outcome in *pbValid; always the
    // result mesh.
    const VFTriangleMesh* GetResultMesh(bool* pbValid = nullptr);
    int GetStatus();
    // Validates, then ComputeChange on the bound base; afterwards the base is
    // forgotten, whatever the outcome.
    bool GetChange(SurfaceChange& change);
    // False, leaving surface and change untouched, when the result cannot be
    // made valid.
    bool ComputeChange(GSurface& surface, SurfaceChange& change);
    // R2 R1: R1 turns (0, 1, 0) onto the frame's Z axis, R2 turns R1 (1, 0, 0)
    // onto the frame's X axis.
    static Wm4::Matrix3f ComputePlacementRotation(const Frame3f& frame);

    // The part as placed before the drop: centred, mirrored when flipped.
    const GSurface& GetCentredPartSurface() const { return *m_pCentredPart; }
    // The rotation of the current placement (identity before a base is bound).
    Wm4::Matrix3f GetPlacementRotation() const;
    const IDMap& GetGroupMap() const { return m_GroupMap; }
    unsigned GetReservedGroup() const { return m_nReservedGroup; }
    GSurface* GetBaseSurface() const { return m_pBaseSurface; }
    bool AreMeshesValid() const { return m_bMeshesValid; }
    bool IsResultValid() const { return m_bResultValid; }

private:
    void ClearFlags();

    float m_fOffset;
    float m_fScale;
    bool m_bFlip;
    GSurface* m_pBaseSurface;
    VFTriangleMesh* m_pBaseMesh;
    MeshPolygons* m_pBasePolygons;
    float m_fBaseSize;
    MeshExpMap* m_pExpMap;
    bool m_bPartSet;
    unsigned m_nReservedGroup;
    IDMap m_GroupMap;
    std::unique_ptr<GSurface> m_pKeptPart;
    std::unique_ptr<GSurface> m_pCentredPart;
    VFTriangleMesh m_ResultMesh;
    bool m_bResultValid;
    bool m_bMeshesValid;
};

}  // namespace xgm
