#pragma once
// Makes a solid library part from a selection of a surface's triangles: a copy
// of the triangles, a frame at the centre of their bounds with Z axis +Y, and
// on request the copy scaled uniformly about that centre. The source surface
// is never modified.
//
// A solid is closed: a selection with a rim (a patch of the surface rather
// than a whole shell) has each of its boundary loops filled in the copy, so
// that the part encloses a volume. A copy that still has open or non-manifold
// edges after that makes no part (IsClosed false, GetPart fails).

#include <set>

#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class MeshPart;

class SolidPartMaker
{
public:
    SolidPartMaker();
    SolidPartMaker(const SolidPartMaker&) = delete;
    SolidPartMaker& operator=(const SolidPartMaker&) = delete;

    /// The source surface; not owned, never modified. Always true.
    bool SetSurface(GSurface* pSurface);
    GSurface* GetSourceSurface() const { return m_pSurface; }

    /// Copies the selected triangles (ids that are not triangles of the source
    /// are left out), fills the copy's boundary loops and places the frame.
    /// False only without a source surface.
    bool SetSelection(const std::set<unsigned>& triangles);
    /// Whether the copy is a closed, manifold solid with triangles.
    bool IsClosed() const { return m_bClosed; }
    /// Nothing to compute: marks the maker valid. Always true.
    bool Validate();
    bool IsValid() const { return m_bValid; }
    /// The part surface (marks the maker valid).
    const GSurface& GetSurface();
    /// Fills the part: type 1, a copy of the part surface scaled by fScale
    /// about the frame's origin, the frame, the source's materials used by UV
    /// layer 0. Boundary, icon, units, hint and preference are left alone.
    /// False, with the part untouched, when the copy is not closed.
    bool GetPart(MeshPart& part, double fScale);

    const Frame3f& GetFrame() const { return m_Frame; }
    const Wm4::AxisAlignedBox3f& GetBounds() const { return m_Bounds; }
    const IDMap& GetPartVertexMap() const { return m_PartVertexMap; }
    const BitSet& GetSelectedTriangles() const { return m_SelectedTriangles; }

private:
    GSurface* m_pSurface;
    BitSet m_SelectedTriangles;
    GSurface m_PartSurface;
    IDMap m_PartVertexMap;
    Wm4::AxisAlignedBox3f m_Bounds;
    Frame3f m_Frame;
    bool m_bValid;
    bool m_bClosed = false;
};

}  // namespace xgm
