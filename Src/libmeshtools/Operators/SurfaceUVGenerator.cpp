/*
 * Flattens selected mesh regions into UV patches, scales them and gives them a one-colour texture.
 * ApplyEdit parameterizes the edit mesh, normalizes the result to the unit square and shrinks it
 * about the origin. FinalizeEdit must come after it, because it reads that patch's bounds to size
 * the image. The setters invalidate the edit, since a finished patch depends on their values.
 * Results travel in m_vUVROIs, one entry per region, while the palette counter is shared by the
 * whole process.
 */
#include "Operators/SurfaceUVGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "Core/MeshToolsAssert.h"
#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "parameterization/PlanarParameterization.h"

namespace xgm {

namespace {

// The palette runs on across operators and edits for the whole process.
std::atomic<unsigned> g_nPaletteIndex{0};

// Unsigned, so a UV triangle that is flipped over still adds its area instead of cancelling
// others.
double TriangleArea(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c)
{
    return 0.5 * static_cast<double>((b - a).Cross(c - a).Length());
}

double MeshArea(const VFTriangleMesh& mesh)
{
    double fArea = 0.0;
    Wm4::Vector3f v[3];
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        mesh.GetTriVertices(*it, v);
        fArea += TriangleArea(v[0], v[1], v[2]);
    }
    return fArea;
}

}  // namespace

SurfaceUVGenerator::~SurfaceUVGenerator() = default;

void SurfaceUVGenerator::InitializeParameters()
{
    m_nMapType = FreeBoundary;
    m_fInputSmoothingAlpha = 0.01f;
    // Measured once here; ApplyEdit divides by this value later. Without a surface it is 0, which
    // switches the share-of-surface scaling off.
    m_fTotalArea = m_pSurface != nullptr ? static_cast<float>(MeshArea(Mesh())) : 0.0f;
    InvalidateEdit();
}

void SurfaceUVGenerator::SetMapType(unsigned nType)
{
    m_nMapType = nType;
    InvalidateEdit();
}

void SurfaceUVGenerator::SetInputSmoothingAlpha(float fAlpha)
{
    // Zero or a negative value makes ApplyEdit skip the smoothing altogether.
    m_fInputSmoothingAlpha = fAlpha;
    InvalidateEdit();
}

unsigned SurfaceUVGenerator::PeekPaletteIndex()
{
    return g_nPaletteIndex.load();
}

float SurfaceUVGenerator::MaxPatchScale(unsigned nTextureSize)
{
    // Keeps the unsigned subtraction below from wrapping around and the division from meeting a
    // zero size. For 4096 the result is 4088 / 4096, about 0.998.
    if (nTextureSize <= MarginTexels) {
        return 1.0f;
    }
    return static_cast<float>(nTextureSize - MarginTexels) / static_cast<float>(nTextureSize);
}

unsigned SurfaceUVGenerator::DefaultTextureSize() const
{
    const std::shared_ptr<MaterialSet> pSet = m_pSurface != nullptr ? m_pSurface->GetMaterialSet() : nullptr;
    return pSet ? pSet->GetDefaultTextureSize() : 4096u;
}

void SurfaceUVGenerator::ResizeROIData(unsigned nCount)
{
    m_vUVGenROIs.clear();
    m_vUVGenROIs.resize(nCount);
}

bool SurfaceUVGenerator::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    // Needs the region's ROITriangleMap filled beforehand, as it translates surface triangle ids
    // into ids of the region's mesh.
    UVGenROI& uvroi = m_vUVGenROIs[nROI];
    uvroi.vTriangles.clear();
    for (unsigned tID : m_vComponents[nROI].sTriangles) {
        uvroi.vTriangles.insert(m_vROIs[nROI].ROITriangleMap.GetNew(tID));
    }
    fcASSERT(uvroi.vTriangles.find(IMesh::InvalidID) == uvroi.vTriangles.end());
    return true;
}

float SurfaceUVGenerator::ComponentUVScale(unsigned nROI) const
{
    const VFTriangleMesh& mesh = Mesh();
    const UVLayerMesh* pLayer = m_pSurface->GetUVLayerCount() > 0 ? m_pSurface->GetUVLayer(0, false) : nullptr;
    if (pLayer == nullptr) {
        return 1.0f;
    }
    double fUV = 0.0, f3D = 0.0;
    for (unsigned tID : m_vComponents[nROI].sTriangles) {
        // A triangle lacking in either mesh is left out of both sums, so that the ratio compares
        // the same triangles.
        if (!mesh.IsTriangle(tID) || !pLayer->IsTriangle(tID)) {
            continue;
        }
        Wm4::Vector3f v[3], uv[3];
        mesh.GetTriVertices(tID, v);
        pLayer->GetTriVertices(tID, uv);
        f3D += TriangleArea(v[0], v[1], v[2]);
        fUV += TriangleArea(uv[0], uv[1], uv[2]);
    }
    // The root turns an area ratio into a length ratio: UV area 0.04 over 3-D area 4 gives 0.1 UV
    // units per unit of length. A zero 3-D area yields infinity or NaN here, which the next line
    // replaces by 1.
    const double s = std::sqrt(fUV / f3D);
    return fUV > 0.0 && f3D > 0.0 && std::isfinite(s) ? static_cast<float>(s) : 1.0f;
}

bool SurfaceUVGenerator::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    VFTriangleMesh& editMesh = eroi.EditMesh;
    PlanarParameterization param;
    if (m_fInputSmoothingAlpha > 0.0f) {
        param.SetPositionSmoothing(true, m_fInputSmoothingAlpha);
    }
    param.SetMesh(&editMesh);
    if (m_nMapType == AsRigidAsPossible) {
        param.SetMethod(8);
    } else {
        param.SetMethod(7);
        param.m_nBoundaryMode = 3;
    }
    param.m_nOutputMode = 1;
    if (!param.Compute()) {
        return false;
    }
    // Sized by the largest vertex id, not the vertex count, because the array is indexed by id and
    // ids may have gaps.
    std::vector<Wm4::Vector2f> vUVs(editMesh.GetMaxVertexID(), Wm4::Vector2f::ZERO);
    for (auto it = editMesh.VerticesBegin(); it != editMesh.VerticesEnd(); ++it) {
        Wm4::Vector2f uv;
        // A single vertex without a finite UV rejects the whole region.
        if (!param.GetUV(*it, uv) || !std::isfinite(uv.X()) || !std::isfinite(uv.Y())) {
            return false;
        }
        vUVs[*it] = uv;
    }
    UVLayerMesh& uvMesh = m_vUVROIs[nROI].UVEditMesh;
    uvMesh.BuildFromUVArray(editMesh, vUVs, -1);
    uvMesh.SetBaseMesh(&editMesh);
    // A new patch: none of its UV vertices stands for one of the layer's, so
    // nothing is welded onto the UVs around the region.
    m_vUVROIs[nROI].bUVRenumbered = true;
    m_vUVROIs[nROI].UVEditToNewMap = IDMap(IDMap::Sparse);

    // Into the unit square: larger extent 1, centred on (0.5, 0.5).
    if (!UVLayerMeshUtils::NormalizeToUnitSquare(uvMesh)) {
        return false;
    }

    // The density of the UVs around, or the region's share of the surface.
    const ROI& roi = m_vROIs[nROI];
    const double fArea = MeshArea(editMesh);
    // The negated comparisons also catch NaN areas, which a plain "<= 0" would let through.
    if (!(fArea > 0.0) || !(MeshArea(uvMesh) > 0.0)) {
        // Nothing to spread texels over: the region keeps what it had.
        return false;
    }
    double d = 1.0;
    // With UVs on all of the region's triangles, the patch takes the component's old density.
    // Example: 3-D area 4 and patch area 0.64 give a ratio of 0.16, so 0.4 UV units per length; an
    // old density of 0.1 makes d = 0.25.
    if (roi.UVMesh.GetTriangleCount() == roi.ROIMesh.GetTriangleCount()) {
        const double fRatio = MeshArea(uvMesh) / fArea;
        d = ComponentUVScale(nROI) / std::sqrt(fRatio);
    } else if (m_fTotalArea > 0.0f) {
        // A region with a quarter of the total area gets d = 0.5, half the unit square's side.
        d = std::sqrt(fArea / static_cast<double>(m_fTotalArea));
    }
    const float fMax = MaxPatchScale(DefaultTextureSize());
    // An unusable d falls back to the largest scale that still leaves the margin.
    const float fScale = std::isfinite(d) && d > 0.0 ? std::min(static_cast<float>(d), fMax) : fMax;
    // Scaling about the origin, not the patch's centre, keeps the patch in the corner square that
    // FinalizeEdit relies on.
    for (auto it = uvMesh.VerticesBegin(); it != uvMesh.VerticesEnd(); ++it) {
        uvMesh.GetVertexRef(*it) *= fScale;
    }
    m_vUVROIs[nROI].bUVEdited = true;
    return true;
}

bool SurfaceUVGenerator::FinalizeEdit(unsigned nROI)
{
    const unsigned n = DefaultTextureSize();
    const UVLayerMesh& uvMesh = m_vUVROIs[nROI].UVEditMesh;
    // The patch lies in [0, scale]^2: its texture covers that square from the origin.
    const Wm4::AxisAlignedBox3f box = uvMesh.GetBounds();
    // Rounds up so that the last partly covered texel is included, and yields at least 1. It takes
    // the box maximum, not the extent: a half-wide patch spans 0.25 to 0.75, at scale 0.25 ends at
    // 0.1875, and so gets 768 of 4096 texels.
    auto Texels = [n](float fMax) {
        const float f = std::ceil(std::max(fMax, 0.0f) * static_cast<float>(n));
        return std::max(1u, std::min(n, static_cast<unsigned>(f)));
    };
    const unsigned nWidth = Texels(box.Max[0]);
    const unsigned nHeight = Texels(box.Max[1]);
    fcASSERT(nWidth <= n && nHeight <= n);

    // The atomic fetch_add reads and advances in one step, so two regions cannot draw the same
    // number even from different threads.
    const Wm4::Vector4f vColor = MeshUtils::GetFaceGroupColor(g_nPaletteIndex.fetch_add(1));
    unsigned char rgba[4];
    for (int c = 0; c < 4; ++c) {
        // Clamped before the conversion, since a channel outside 0 to 1 would not fit a byte.
        rgba[c] = static_cast<unsigned char>(std::lround(std::min(std::max(vColor[c], 0.0f), 1.0f) * 255.0f));
    }
    auto pImage = std::make_shared<Image>(nWidth, nHeight, 4);
    for (unsigned y = 0; y < nHeight; ++y) {
        for (unsigned x = 0; x < nWidth; ++x) {
            std::copy(rgba, rgba + 4, pImage->GetPixel(x, y));
        }
    }
    m_vUVROIs[nROI].pMatImage = pImage;
    return true;
}

}  // namespace xgm
