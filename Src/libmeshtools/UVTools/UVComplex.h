#pragma once
// The strips painted on one surface, in painting order. Partition resolves
// their overlaps; PackIntoUVLayer writes them into UV layer 0 and packs one
// image per strip into the surface's material set.

#include <memory>
#include <vector>

namespace xgm {
class GSurface;
class MaterialSet;
class ProgressMonitor;
class SurfaceChange;
class UVLayerMesh;
}

namespace fc {

struct UVStrip;

class UVComplex
{
public:
    explicit UVComplex(std::shared_ptr<xgm::GSurface> pSurface);

    const std::shared_ptr<xgm::GSurface>& GetSurface() const { return m_pSurface; }
    const std::vector<std::shared_ptr<UVStrip>>& GetStrips() const { return m_vStrips; }
    void AddStrip(std::shared_ptr<UVStrip> pStrip) { m_vStrips.push_back(std::move(pStrip)); }

    // A new complex on the same surface with a copy of every strip, each
    // keeping only the triangles for which its centre line (the segment from
    // (0, 0) to (length, 0) in its UVs) is nearer, by the mean over the
    // triangle's corners, than that of any other strip; ties go to the
    // earlier strip.
    // With a monitor it reports one step per strip and gives null once it
    // is cancelled.
    std::shared_ptr<UVComplex> Partition(xgm::ProgressMonitor* pMonitor = nullptr) const;

    // Creates UV layer 0 and the material set when missing; then for every
    // strip appends its strip-mesh vertices to the layer, points its
    // triangles' layer triangles at them, packs an image of the strip's
    // face-group colour (sides trunc(extent * 1024 / D), at least 1, D the
    // largest UV extent of any strip) into the material set, gives the
    // triangles that material's id as face group and maps the new vertices
    // onto the image's rectangle. False, after the strips that fit, when an
    // image is as large as the set's texture size or finds no place.
    // With pChange, it receives one surface change that undoes all of it
    // (the material set's making, its materials and texture pixels, and UV
    // layer 0 with its face groups, or the layer's making) and redoes it.
    // With a monitor it reports one step per strip and stops before the next
    // strip once it is cancelled (false, the change covering what was done).
    bool PackIntoUVLayer(std::shared_ptr<xgm::SurfaceChange>* pChange = nullptr,
                         xgm::ProgressMonitor* pMonitor = nullptr);

private:
    bool PackStrips(xgm::UVLayerMesh& layer, xgm::MaterialSet& materials, xgm::ProgressMonitor* pMonitor) const;

    std::shared_ptr<xgm::GSurface> m_pSurface;
    std::vector<std::shared_ptr<UVStrip>> m_vStrips;
};

}  // namespace fc
