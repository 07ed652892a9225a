#pragma once
// The region UV generator behind the Set UV tool: every selected region is
// flattened (free boundary or as-rigid-as-possible), its patch fitted into the
// unit square at the texel density of the UVs around it (or, without UVs, at
// its share of the surface's area, never wider than the default texture less
// an 8-texel margin), and given a flat texture of its own in the next palette
// colour, placed into a material of the surface. A region that cannot be
// flattened stays as it was. The palette runs on across edits for the whole
// process; the first region gets face-group colour 0 (white).

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class SurfaceUVGenerator : public MultiComponentMeshEdit
{
public:
    enum MapType
    {
        FreeBoundary = 0,
        AsRigidAsPossible = 1
    };

    struct UVGenROI
    {
        /// The component's triangles as ROIMesh ids.
        std::set<unsigned> vTriangles;
    };

    /// Texels kept free around a patch in the default-size texture.
    static constexpr unsigned MarginTexels = 8;

    SurfaceUVGenerator() = default;
    ~SurfaceUVGenerator() override;

    /// Map type 0, smoothing 0.01, total area from the surface.
    void InitializeParameters();
    void SetMapType(unsigned nType);
    void SetInputSmoothingAlpha(float fAlpha);

    unsigned GetMapType() const { return m_nMapType; }
    float GetInputSmoothingAlpha() const { return m_fInputSmoothingAlpha; }
    float GetTotalArea() const { return m_fTotalArea; }
    const std::vector<UVGenROI>& GetUVGenROIs() const { return m_vUVGenROIs; }

    /// The palette number the next finalized region takes.
    static unsigned PeekPaletteIndex();
    /// The largest patch scale for a default texture size.
    static float MaxPatchScale(unsigned nTextureSize);

    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool PreserveUVs() override { return true; }
    bool RequireMaterialSet() override { return true; }
    bool RequireUVLayer() override { return true; }
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    bool FinalizeEdit(unsigned nROI) override;

private:
    unsigned DefaultTextureSize() const;
    /// Square root of UV area over 3-D area of the component in UV layer 0 (1 when undefined).
    float ComponentUVScale(unsigned nROI) const;

    unsigned m_nMapType = FreeBoundary;
    float m_fInputSmoothingAlpha = 0.01f;
    float m_fTotalArea = 0.0f;
    std::vector<UVGenROI> m_vUVGenROIs;
};

}  // namespace xgm
