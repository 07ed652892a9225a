#pragma once
// Prepares a drop tool for a part taken from a part library, before the tool
// is activated: loads the part, fits its size to the target, checks (and for
// a part stored without boundary UVs, completes) an open part's boundary,
// places the decal at the drop point and hands the part to the tool.
//
// The open-part drop tool (10) and the solid-part drop tool (11) are served;
// any other tool aborts the activation without a report. Every refusal is
// reported to the tool with its code and aborts the activation (16):
//   0     the tool is not of the class its type says
//   1001  the library does not hold the entry
//   1002  the open part's loop is empty, or the part has no extent to fit
//   1003  the boundary has no valid UVs
//   1004  the boundary's UV box does not hold the origin
//   1005  a loop vertex is not a vertex of the part's mesh
//   1006  the tool refused the part
// A 3-D loop length more than five times (or less than a fifth of) the UV
// length asks the continue question 1101; "no" aborts without a report.
//
// Sizing: with the scale at its initial value (the largest float) the part's
// largest side becomes a quarter of the target's mean side; SetScale(1) keeps
// the stored size. A solid part with the fixed-size hint is stored in
// millimetres and always scaled to scene units. Made for one activation; it
// keeps the library alive. UI thread only.

#include <cstdint>
#include <memory>

#include "Core/ToolInitializer.h"
#include "geometry/Frame3.h"
#include "libraries/PartLibrary.h"

namespace fc {

class MeshSO;

class PartLibraryInitializer : public ToolInitializer
{
public:
    enum ErrorCode : unsigned int
    {
        WrongTool = 0,
        MissingEntry = 1001,
        EmptyLoop = 1002,
        NoUVs = 1003,
        OriginOutsideUVs = 1004,
        InvalidLoopVertex = 1005,
        PartRefused = 1006,
        InconsistentLengths = 1101
    };

    PartLibraryInitializer(std::shared_ptr<PartLibrary> pLibrary, PartLibrary::PartHandle hPart,
                           const xgm::Frame3f& placement);

    /// 1 keeps the part's stored size.
    void SetScale(float fScale) { m_fScale = fScale; }
    float GetScale() const { return m_fScale; }

    /// Continue (2) or AbortAll (16).
    int32_t OnBeforeActivate(const std::shared_ptr<Tool>& pTool) override;

private:
    int32_t InitializeOpenPart(const std::shared_ptr<Tool>& pTool);
    int32_t InitializeSolidPart(const std::shared_ptr<Tool>& pTool);
    /// The factor of the automatic fit, or of the scale field; false, with
    /// nothing computed, when the part has no extent to fit.
    bool ComputeScale(const xgm::MeshPart& part, const MeshSO& target, float& fScale) const;
    std::shared_ptr<xgm::Image> LoadIcon();
    /// The drop tool of its type with the library's part for it and the
    /// part's icon; null, with the failure reported, when either is missing.
    template <class TDrop>
    std::shared_ptr<TDrop> LoadPartFor(const std::shared_ptr<Tool>& pTool, xgm::MeshPart& part,
                                       std::shared_ptr<xgm::Image>& pIcon);
    /// Places the decal with the radius, gives the part its icon and hands it
    /// to the tool: Continue, or AbortAll with the refusal reported.
    template <class TDrop>
    int32_t HandOver(TDrop& drop, xgm::MeshPart& part, float fRadius, const std::shared_ptr<xgm::Image>& pIcon);

    std::shared_ptr<PartLibrary> m_pLibrary;
    PartLibrary::PartHandle m_hPart;
    xgm::Frame3f m_Placement;
    float m_fScale;
};

}  // namespace fc
