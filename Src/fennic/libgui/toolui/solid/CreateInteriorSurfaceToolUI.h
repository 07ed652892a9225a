#pragma once
// The user interface of the interior-surface tool ("Generate Complex"): the
// user points at the target mesh to pick the borders between its face groups.
//
//   hover         the border near the pointer (within 10 pixels of a
//                 face-group boundary edge), else the face-group region under
//                 it, becomes the hovered element, which the renderer shows;
//   click         on a border makes it the tool's current surface;
//   double-click  on a border toggles its mode between fill and none; on a
//                 region gives every border of the region's group an offset
//                 shell on that group's side.
//
// Picking uses a cache of regions (connected triangles of one group) and
// border loops built from the target mesh at the first pick after binding; a
// group split into several regions maps to the last of them, and a pair of
// groups meeting along several loops to the first loop found. Loops touching
// the mesh's open boundary, or separating more than two groups, are left out.
// No widgets, no settings.

#include <map>
#include <memory>
#include <vector>

#include "Operators/CreateInteriorSurface.h"
#include "libgui/toolui/ToolUI.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class CreateInteriorSurfaceTool;

class CreateInteriorSurfaceToolUI : public ToolUI
{
public:
    typedef xgm::CreateInteriorSurface::BoundaryID GroupPair;

    /// The connected triangles of one face group.
    struct GroupRegion
    {
        int nGroupID = 0;
        std::vector<unsigned> vTriangles;
    };
    /// A loop of vertices along which the two groups of the pair meet.
    struct GroupBoundary
    {
        GroupPair pair;
        std::vector<unsigned> vLoop;
    };

    CreateInteriorSurfaceToolUI();
    ~CreateInteriorSurfaceToolUI() override;

    /// Press picking: handled on a hit of the target, else not handled.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    /// A border pressed and released on: the tool's current surface. Handled.
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// Hover picking. Handled.
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    bool WantsDoubleClick() override;
    /// As OnMouseDown.
    InteractionResult OnMouseDoubleClick(const MouseEvent& event) override;
    /// The toggles of the file comment. Handled.
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, the tool (reported as "m_pTool" when it is another
    /// class), hover and press state cleared, caches to be rebuilt.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Base shutdown, then the widget set is emptied.
    void Shutdown() override;
    /// The tool's own failure (no interior surfaces at accept) says so;
    /// other codes get the generic texts.
    void GetFatalErrorMessage(unsigned int nErrorCode, QString& sTitle, QString& sText) override;

    /// The hovered region's triangles (null when none) and its index (-1).
    const std::vector<unsigned>* GetHoveredRegion(int& nIndex) const;
    /// The hovered border's loop (null when none) and its index (-1).
    const std::vector<unsigned>* GetHoveredBoundary(int& nIndex) const;

    std::shared_ptr<CreateInteriorSurfaceTool> GetInteriorTool() const { return m_pTool; }
    const std::vector<GroupRegion>& GetRegions() { BuildCache(); return m_vRegions; }
    const std::vector<GroupBoundary>& GetBoundaries() { BuildCache(); return m_vBoundaries; }

    /// The pair of the two groups on the sides of the edge between the
    /// vertices (the invalid id for a missing side, so second); both ids
    /// invalid, reported, when the vertices share no edge.
    static GroupPair GetEdgeGroupPair(const xgm::VFTriangleMesh& mesh, unsigned a, unsigned b);

    /// The region of the triangle's group (index out), null when none.
    const std::vector<unsigned>* PickRegion(unsigned tHit, int& nIndex);
    /// The cached border near the hit point on the hit triangle (index out),
    /// null when none is within 10 pixels.
    const std::vector<unsigned>* PickBoundary(unsigned tHit, const Wm4::Vector3f& vHit, int& nIndex);

private:
    void BuildCache();
    /// The ray of the event against the target: the hit triangle and point.
    bool CastRay(const MouseEvent& event, unsigned& tHit, Wm4::Vector3f& vHit) const;
    void ClearHover();

    bool m_bCacheInitialized = false;
    const std::vector<unsigned>* m_pHoveredRegion = nullptr;
    int m_nHoveredRegion = -1;
    const std::vector<unsigned>* m_pHoveredBoundary = nullptr;
    int m_nHoveredBoundary = -1;
    int m_nPressedRegion = -1;
    int m_nPressedBoundary = -1;
    std::vector<GroupRegion> m_vRegions;
    std::map<int, int> m_RegionIndexByGroup;
    std::vector<GroupBoundary> m_vBoundaries;
    std::map<GroupPair, int> m_BoundaryIndexByPair;
    std::shared_ptr<CreateInteriorSurfaceTool> m_pTool;
};

}  // namespace fc
