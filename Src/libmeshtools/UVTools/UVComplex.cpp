/*
 * Lays the flattened strips of a surface out in its UV layer 0, each strip in its own rectangle of
 * a material texture. Partition gives a triangle claimed by several strips to a single one and
 * returns the result as a new complex. PackIntoUVLayer writes the layer through PackStrips and, if
 * asked, wraps that work in an undoable change. Both read a strip's UVs from the aux pairs of its
 * strip mesh, which has its own triangle ids, reached through TriangleMap; the layer's triangles
 * use the ids in vTriangles.
 */
#include "UVTools/UVComplex.h"

#include <cfloat>
#include <cmath>
#include <map>

#include "UVTools/UVStrip.h"
#include "base/ProgressMonitor.h"
#include "image/Image.h"
#include "mesh/changes/ISurfaceChangeRecord.h"
#include "mesh/changes/MaterialSetMadeChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4DistVector2Segment2.h"

namespace fc {

namespace {

// Box of the vertex UVs (the aux pairs) of the mesh's vertices; false
// without vertices.
bool StripUVBounds(const xgm::VFTriangleMesh& mesh, Wm4::Vector2f& vMin, Wm4::Vector2f& vMax)
{
    bool bAny = false;
    // Starts inverted so that the first vertex sets both corners. Without vertices it stays
    // inverted, and the caller has to replace it.
    vMin = Wm4::Vector2f(FLT_MAX, FLT_MAX);
    vMax = Wm4::Vector2f(-FLT_MAX, -FLT_MAX);
    const unsigned nMax = mesh.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        const Wm4::Vector2f& uv = mesh.GetVertexAux(vID);
        for (int k = 0; k < 2; ++k) {
            vMin[k] = std::min(vMin[k], uv[k]);
            vMax[k] = std::max(vMax[k], uv[k]);
        }
        bAny = true;
    }
    return bAny;
}

// Size of the strip's UV box; pMin, if given, receives the lower corner. A strip mesh without
// vertices counts as a zero-sized box at the origin, which keeps the inverted FLT_MAX box out of
// the scale computations.
Wm4::Vector2f StripExtent(const UVStrip& strip, Wm4::Vector2f* pMin = nullptr)
{
    Wm4::Vector2f vMin, vMax;
    if (!StripUVBounds(strip.StripMesh, vMin, vMax)) {
        vMin = vMax = Wm4::Vector2f(0.0f, 0.0f);
    }
    if (pMin) {
        *pMin = vMin;
    }
    return Wm4::Vector2f(vMax[0] - vMin[0], vMax[1] - vMin[1]);
}

// Mean distance of the triangle's strip-mesh corners to the strip's centre
// line; FLT_MAX when the strip mesh lacks the triangle.
float DistanceToCentreLine(const UVStrip& strip, unsigned tID)
{
    const unsigned tStrip = strip.TriangleMap.GetNew(tID);
    if (tStrip == xgm::IDMap::InvalidID || !strip.StripMesh.IsTriangle(tStrip)) {
        return FLT_MAX;
    }
    // The centre line from (0, 0) to (length, 0) in centre form.
    const float fHalf = 0.5f * std::max(strip.fLength, 0.0f);
    // A strip of length 10 gives centre (5, 0) and half-length 5. Distances go to the segment, not
    // to an endless line: corners at (3, 1), (4, -2) and (12, 0) are 1, 2 and 2 away, so the mean
    // is about 1.67.
    const Wm4::Segment2f kLine(Wm4::Vector2f(fHalf, 0.0f), Wm4::Vector2f(1.0f, 0.0f), fHalf);
    unsigned nTri[3];
    strip.StripMesh.GetTriangle(tStrip, nTri);
    float fSum = 0.0f;
    for (unsigned vID : nTri) {
        Wm4::DistVector2Segment2f kQuery(strip.StripMesh.GetVertexAux(vID), kLine);
        fSum += kQuery.Get();
    }
    return fSum / 3.0f;
}

// A copy of every field; the strip mesh's parameterisation (its vertex UVs,
// kept as the vertices' aux pairs) is copied by hand, as mesh copies leave
// vertex attributes behind.
std::shared_ptr<UVStrip> CopyStrip(const UVStrip& strip)
{
    auto pCopy = std::make_shared<UVStrip>(strip);
    const xgm::VFTriangleMesh& from = strip.StripMesh;
    xgm::VFTriangleMesh& to = pCopy->StripMesh;
    const unsigned nMax = from.GetMaxVertexID();
    for (unsigned vID = 0; vID < nMax; ++vID) {
        if (from.IsVertex(vID)) {
            // Source and copy are addressed with the same vertex id, so this relies on the mesh
            // copy keeping ids.
            to.SetVertexAux(vID, from.GetVertexAux(vID));
        }
    }
    return pCopy;
}

// UV layer 0 before and after the layout, as whole copies (same ids, face
// groups included); a layer that the layout made is removed again on undo.
class UVLayerZeroChange final : public xgm::ISurfaceChangeRecord
{
public:
    UVLayerZeroChange(std::unique_ptr<xgm::UVLayerMesh> pBefore, const xgm::UVLayerMesh& after)
        : m_pBefore(std::move(pBefore)), m_After(after)
    {
    }
    uint64_t GetMemorySize() const override
    {
        return sizeof(*this) + m_After.GetMemoryUsage() + (m_pBefore ? m_pBefore->GetMemoryUsage() : 0);
    }
    void Apply(xgm::GSurface& surface, bool bForward, bool /*bUpdateOctree*/) override
    {
        // A null m_pBefore means that layer 0 did not exist before the layout, so undo has no
        // content to restore. The layers are removed only if layer 0 is the sole one.
        if (!bForward && !m_pBefore) {
            if (surface.GetUVLayerCount() == 1) {
                surface.RemoveUVLayers();
            }
            return;
        }
        xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, true);
        const xgm::UVLayerMesh& from = bForward ? m_After : *m_pBefore;
        // The assignment overwrites the whole layer with a stored copy, so the live layer's base
        // mesh pointer is saved first and put back afterwards.
        xgm::VFTriangleMesh* pBase = pLayer->GetBaseMesh();
        *pLayer = from;
        pLayer->SetBaseMesh(pBase);
    }
    // Only texture coordinates change, so no part of the surface's geometry is reported as
    // touched.
    void GetBounds(xgm::ChangeBounds& bounds) const override { bounds.SetEmpty(); }

private:
    std::unique_ptr<xgm::UVLayerMesh> m_pBefore;
    xgm::UVLayerMesh m_After;
};


}  // namespace

UVComplex::UVComplex(std::shared_ptr<xgm::GSurface> pSurface) : m_pSurface(std::move(pSurface)) {}

std::shared_ptr<UVComplex> UVComplex::Partition(xgm::ProgressMonitor* pMonitor) const
{
    // One step per strip for the owners, one per strip for the copies.
    if (pMonitor != nullptr) {
        pMonitor->SetStepCount(static_cast<unsigned>(2 * m_vStrips.size()));
    }
    // Reports progress and polls for cancelling in one call. True means stop; without a monitor it
    // is always false.
    auto stopped = [pMonitor](size_t nStep) {
        if (pMonitor == nullptr) {
            return false;
        }
        if (pMonitor->IsCancelled()) {
            return true;
        }
        pMonitor->SetCurrentStep(static_cast<unsigned>(nStep));
        return false;
    };
    struct Owner
    {
        float fDistance;
        size_t nStrip;
    };
    // Triangle id -> the strip whose centre line is nearest so far, with that distance.
    std::map<unsigned, Owner> mOwner;
    for (size_t i = 0; i < m_vStrips.size(); ++i) {
        if (stopped(i)) {
            return nullptr;
        }
        for (unsigned tID : m_vStrips[i]->vTriangles) {
            const float fDistance = DistanceToCentreLine(*m_vStrips[i], tID);
            auto it = mOwner.find(tID);
            if (it == mOwner.end()) {
                mOwner.emplace(tID, Owner{fDistance, i});
            } else if (fDistance < it->second.fDistance) {
                // Strictly nearer only, so on a tie the earlier strip keeps the triangle. With
                // distances 0.4 in strip 0 and 0.25 in strip 1 the owner becomes 1; with 0.4 in
                // both it stays 0. A triangle that its strip mesh lacks enters with FLT_MAX and
                // loses to any strip with a smaller distance.
                it->second = Owner{fDistance, i};
            }
        }
    }
    auto pResult = std::make_shared<UVComplex>(m_pSurface);
    for (size_t j = 0; j < m_vStrips.size(); ++j) {
        // The copies continue the step count of the first pass: with 3 strips, copying strip 1 is
        // step 4 of 6.
        if (stopped(m_vStrips.size() + j)) {
            return nullptr;
        }
        std::shared_ptr<UVStrip> pCopy = CopyStrip(*m_vStrips[j]);
        // Only the triangle list is trimmed. The strip mesh and its map stay whole, so the copy
        // keeps its full UV extent when packed, and a strip that lost every triangle is still
        // added.
        pCopy->vTriangles.clear();
        for (unsigned tID : m_vStrips[j]->vTriangles) {
            // The first pass visited these same lists, so the entry exists and the lookup inserts
            // nothing.
            if (mOwner[tID].nStrip == j) {
                pCopy->vTriangles.push_back(tID);
            }
        }
        pResult->AddStrip(pCopy);
    }
    return pResult;
}

bool UVComplex::PackIntoUVLayer(std::shared_ptr<xgm::SurfaceChange>* pChange, xgm::ProgressMonitor* pMonitor)
{
    if (!m_pSurface) {
        return false;
    }
    std::unique_ptr<xgm::UVLayerMesh> pLayerBefore;
    // The snapshot has to be taken before GetUVLayer(0, true) below can create the layer. If there
    // is no layer yet it stays null, which tells undo to remove the new one.
    if (pChange && m_pSurface->GetUVLayerCount() > 0) {
        pLayerBefore = std::make_unique<xgm::UVLayerMesh>(*m_pSurface->GetUVLayer(0, false));
    }
    // Read before GetMaterialSet(true) creates a missing set; afterwards the two cases could not
    // be told apart.
    const bool bHadMaterials = static_cast<bool>(m_pSurface->GetMaterialSet());
    xgm::UVLayerMesh* pLayer = m_pSurface->GetUVLayer(0, true);
    std::shared_ptr<xgm::MaterialSet> pMaterials = m_pSurface->GetMaterialSet(true);
    // Opened before PackStrips and closed by EndChange after it, so that the images added to the
    // materials in between fall inside the recorded change.
    if (pChange) {
        pMaterials->BeginChange();
    }
    const bool bAllPlaced = PackStrips(*pLayer, *pMaterials, pMonitor);
    // The change is handed out even if packing returned false, because strips placed before a
    // cancel, or beside ones left out, are already in the layer. Without a surface, pChange is
    // left untouched.
    if (pChange) {
        auto pSurfaceChange = std::make_shared<xgm::SurfaceChange>();
        if (!bHadMaterials) {
            pSurfaceChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(
                std::make_shared<xgm::MaterialSetMadeChange>(pMaterials)));
        }
        pSurfaceChange->AddChange(std::shared_ptr<xgm::MaterialSetChange>(pMaterials->EndChange()));
        pSurfaceChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(
            std::make_shared<UVLayerZeroChange>(std::move(pLayerBefore), *pLayer)));
        *pChange = pSurfaceChange;
    }
    return bAllPlaced;
}

bool UVComplex::PackStrips(xgm::UVLayerMesh& layer, xgm::MaterialSet& materials, xgm::ProgressMonitor* pMonitor) const
{
    xgm::UVLayerMesh* pLayer = &layer;
    xgm::MaterialSet* pMaterials = &materials;
    const int nMapSize = static_cast<int>(pMaterials->GetDefaultTextureSize());

    // One scale serves all strips, so their relative sizes survive. The longest UV side maps to
    // 1024 pixels: with a largest extent of 4 the scale is 256, and a strip of 4 x 0.5 gets a 1024
    // x 128 image.
    float fMaxDim = 0.0f;
    for (const auto& pStrip : m_vStrips) {
        const Wm4::Vector2f vExtent = StripExtent(*pStrip);
        fMaxDim = std::max(fMaxDim, std::max(vExtent[0], vExtent[1]));
    }
    // Strips without UV extent (all collapsed) get one-pixel images.
    const float fPixelScale = fMaxDim > 0.0f ? 1024.0f / fMaxDim : 0.0f;
    xgm::DebugPrintf("fMaxDim is %f, map size %d, UVToPixelScale is %f\n", static_cast<double>(fMaxDim), nMapSize,
                     static_cast<double>(fPixelScale));

    bool bAllPlaced = true;
    if (pMonitor != nullptr) {
        pMonitor->SetStepCount(static_cast<unsigned>(m_vStrips.size()));
    }
    for (size_t i = 0; i < m_vStrips.size(); ++i) {
        if (pMonitor != nullptr) {
            if (pMonitor->IsCancelled()) {
                // Strips already written stay in the layer; nothing is rolled back here.
                return false;
            }
            pMonitor->SetCurrentStep(static_cast<unsigned>(i));
        }
        const UVStrip& strip = *m_vStrips[i];
        const xgm::VFTriangleMesh& mesh = strip.StripMesh;
        xgm::DebugPrintf("Strip %d has %d vertices and %d tris\n", static_cast<int>(i),
                         static_cast<int>(mesh.GetVertexCount()), static_cast<int>(strip.vTriangles.size()));

        Wm4::Vector2f vMin;
        const Wm4::Vector2f vExtent = StripExtent(strip, &vMin);
        // Truncated to whole pixels, but at least 1, so that a strip that is thin or flat in one
        // direction still gets a valid image.
        const int nWidth = std::max(1, static_cast<int>(vExtent[0] * fPixelScale));
        const int nHeight = std::max(1, static_cast<int>(vExtent[1] * fPixelScale));
        if (!(nWidth < nMapSize && nHeight < nMapSize)) {
            xgm::DebugPrintf("Strip %d needs a %d x %d image, not below the texture size %d; left out\n",
                             static_cast<int>(i), nWidth, nHeight, nMapSize);
            bAllPlaced = false;
            continue;
        }
        xgm::Image image(static_cast<uint32_t>(nWidth), static_cast<uint32_t>(nHeight), 4);
        // A solid image claims the strip's rectangle in the texture. Colours are numbered from 1,
        // so strip 0 uses index 1.
        image.Fill(MeshUtils::GetFaceGroupColor(static_cast<unsigned>(i + 1)));
        const xgm::MaterialImagePlacement placed = pMaterials->FindOrAddMaterialForImage(image);
        if (!placed.pMaterial || !placed.pMaterial->DiffuseMap()) {
            xgm::DebugPrintf("Strip %d found no place in the materials; left out\n", static_cast<int>(i));
            bAllPlaced = false;
            continue;
        }
        xgm::DebugPrintf("Strip %d is packed into material %d at [%d %d %d %d]\n", static_cast<int>(i),
                         placed.pMaterial->GetID(), placed.x, placed.y, placed.nWidth, placed.nHeight);
        // The texture's actual size is used for the UVs from here on; nMapSize only served the
        // size test and the log.
        const float fMapW = static_cast<float>(placed.pMaterial->DiffuseMap()->Width());
        const float fMapH = static_cast<float>(placed.pMaterial->DiffuseMap()->Height());
        // Maps the strip's extent onto exactly the whole-pixel width. An extent of 4 on 1024
        // pixels of a 2048 texture gives 1024 / 4 / 2048 = 0.125, so the strip spans 0.5 in U;
        // placed at x = 512, it covers 0.25 to 0.75. A zero extent gets scale 0, which avoids the
        // division and puts every vertex on the offset.
        const float fScaleU = vExtent[0] > 0.0f ? static_cast<float>(nWidth) / vExtent[0] / fMapW : 0.0f;
        const float fScaleV = vExtent[1] > 0.0f ? static_cast<float>(nHeight) / vExtent[1] / fMapH : 0.0f;
        const float fOffsetU = static_cast<float>(placed.x) / fMapW;
        const float fOffsetV = static_cast<float>(placed.y) / fMapH;
        xgm::DebugPrintf("Scaling UV rect %f x %f by %f,%f  (should be %f x %f)\n", static_cast<double>(vExtent[0]),
                         static_cast<double>(vExtent[1]), static_cast<double>(fScaleU),
                         static_cast<double>(fScaleV), static_cast<double>(nWidth) / fMapW,
                         static_cast<double>(nHeight) / fMapH);

        // Strip-mesh vertex -> layer vertex, each placed in the image's rectangle.
        std::map<unsigned, unsigned> mLayerVertex;
        const Wm4::Vector3f vUp(0.0f, 0.0f, 1.0f);
        const unsigned nMaxVertex = mesh.GetMaxVertexID();
        for (unsigned vID = 0; vID < nMaxVertex; ++vID) {
            if (!mesh.IsVertex(vID)) {
                continue;
            }
            const Wm4::Vector2f& uv = mesh.GetVertexAux(vID);
            const float fU = (uv[0] - vMin[0]) * fScaleU + fOffsetU;
            const float fV = (uv[1] - vMin[1]) * fScaleV + fOffsetV;
            // Each strip appends vertices of its own, so neighbouring strips share none in the
            // layer and can lie in different places. All strip-mesh vertices are added, even those
            // that no listed triangle uses.
            mLayerVertex[vID] = pLayer->AppendVertex(Wm4::Vector3f(fU, fV, 0.0f), &vUp);
        }
        std::vector<unsigned> vPlaced;
        for (unsigned tID : strip.vTriangles) {
            const unsigned tStrip = strip.TriangleMap.GetNew(tID);
            if (tStrip == xgm::IDMap::InvalidID || !mesh.IsTriangle(tStrip)) {
                continue;
            }
            unsigned nTri[3];
            mesh.GetTriangle(tStrip, nTri);
            const unsigned a = mLayerVertex[nTri[0]], b = mLayerVertex[nTri[1]], c = mLayerVertex[nTri[2]];
            // An existing layer triangle is redirected to the new vertices, a missing one is
            // inserted under the same id. If two strips list the same triangle, the later strip
            // therefore wins; after Partition a triangle that was listed once per strip has one
            // owner.
            const bool bSet = pLayer->IsTriangle(tID) ? pLayer->SetTriangle(tID, a, b, c)
                                                      : pLayer->InsertTriangle(tID, a, b, c);
            if (bSet) {
                vPlaced.push_back(tID);
            }
        }
        // The group of a layer triangle holds the id of the material whose texture its UVs refer
        // to. Triangles that could not be set are not in vPlaced and keep their group.
        pLayer->SetTriangleGroup(vPlaced, static_cast<unsigned>(placed.pMaterial->GetID()));
        const float fU0 = fOffsetU, fU1 = fOffsetU + vExtent[0] * fScaleU;
        const float fV0 = fOffsetV, fV1 = fOffsetV + vExtent[1] * fScaleV;
        xgm::DebugPrintf("Resulting UV bounds should be x[%f %f] y[%f %f]\n", static_cast<double>(fU0),
                         static_cast<double>(fU1), static_cast<double>(fV0), static_cast<double>(fV1));
        xgm::DebugPrintf(" (in pixels) x[%f %f] y[%f %f]\n", static_cast<double>(fU0 * nMapSize),
                         static_cast<double>(fU1 * nMapSize), static_cast<double>(fV0 * nMapSize),
                         static_cast<double>(fV1 * nMapSize));
    }
    // A cancel during the last strip is not seen by the test at the top of the loop, so it is
    // checked once more.
    return bAllPlaced && (pMonitor == nullptr || !pMonitor->IsCancelled());
}

}  // namespace fc
