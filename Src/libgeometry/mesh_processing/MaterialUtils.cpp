/*
 * Moves colour between a surface's material textures, small patch textures, loop samples and
 * vertex colours. For a new patch, GeneratePatchTexture cuts out a sub-mesh with its UVs,
 * BuildPatchTexture bakes the colours found along its boundary into an image, and
 * PlacePatchTexture puts that image into the material set and rewrites the UVs to match. The bake
 * and the placement each fit the UVs into the same small square, so they must see the same
 * triangles and the same default texture size. Throughout, a layer triangle shares its id with the
 * mesh triangle, and its group is its material id.
 */
#include "mesh_processing/MaterialUtils.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/DebugAssert.h"
#include "geometry/GenericLinearFunctions.h"
#include "geometry/VectorUtil.h"
#include "image/Image.h"
#include "image/SurfaceUVPatchSampler.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshSurfaceFunction.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

const unsigned kInvalid = IMesh::InvalidID;
// 1/32 of the UV range: with a default texture size of 1024 the larger side of a patch covers 32
// texels.
const float kPatchUVExtent = 0.03125f;

// ---- Patch square ------------------------------------------------------------------

// The UV box of the triangles' layer vertices (x = u, y = v); false when empty.
bool TrianglesUVBox(const UVLayerMesh& layer, const std::vector<unsigned>& vTriangles, Wm4::Vector2f& vMin,
                    Wm4::Vector2f& vMax)
{
    // The box starts inverted, so the first vertex sets both ends, negative UVs included. When
    // nothing is found it stays inverted, and callers must go by the return value.
    vMin = Wm4::Vector2f(FLT_MAX, FLT_MAX);
    vMax = Wm4::Vector2f(-FLT_MAX, -FLT_MAX);
    bool bAny = false;
    for (unsigned tID : vTriangles) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        unsigned v[3];
        layer.GetTriangle(tID, v);
        for (unsigned vID : v) {
            const Wm4::Vector3f& p = layer.GetVertexRef(vID);
            vMin[0] = std::min(vMin[0], p[0]);
            vMin[1] = std::min(vMin[1], p[1]);
            vMax[0] = std::max(vMax[0], p[0]);
            vMax[1] = std::max(vMax[1], p[1]);
            bAny = true;
        }
    }
    return bAny;
}

// The map from layer UVs to the patch square: the larger side of the box
// becomes 1/32 starting at 0, the smaller one is centred in it.
struct PatchSquareFit
{
    Wm4::Vector2f vMin = Wm4::Vector2f(0.0f, 0.0f);
    Wm4::Vector2f vOffset = Wm4::Vector2f(0.0f, 0.0f);
    float fScale = 1.0f;

    // For a box of 0.5 by 0.25 the scale is 0.03125 / 0.5 = 0.0625 and the offset is (0,
    // 0.0078125), so v runs from 0.0078125 to 0.0234375, centred in the square. A refused box
    // leaves the map as it was.
    bool Initialize(const Wm4::Vector2f& vBoxMin, const Wm4::Vector2f& vBoxMax)
    {
        const float w = vBoxMax[0] - vBoxMin[0];
        const float h = vBoxMax[1] - vBoxMin[1];
        const float fLarger = std::max(w, h);
        // Written as a negated comparison so that a NaN side is refused along with a side of 0,
        // which could not be divided by.
        if (!(fLarger > 0.0f) || !std::isfinite(fLarger)) {
            return false;
        }
        vMin = vBoxMin;
        fScale = kPatchUVExtent / fLarger;
        vOffset = Wm4::Vector2f(0.5f * (fLarger - w) * fScale, 0.5f * (fLarger - h) * fScale);
        return true;
    }
    Wm4::Vector2f Apply(float u, float v) const
    {
        return Wm4::Vector2f((u - vMin[0]) * fScale + vOffset[0], (v - vMin[1]) * fScale + vOffset[1]);
    }
};

// Fits every vertex of the layer's listed triangles into the patch square.
bool FitIntoPatchSquare(UVLayerMesh& layer, const std::vector<unsigned>& vTriangles)
{
    // The layer stays untouched when there is no usable box.
    Wm4::Vector2f vMin, vMax;
    PatchSquareFit fit;
    if (!TrianglesUVBox(layer, vTriangles, vMin, vMax) || !fit.Initialize(vMin, vMax)) {
        return false;
    }
    std::vector<unsigned> vVertices;
    MeshIndexUtil::TrianglesToVertices(layer, vTriangles, vVertices);
    // Positions are overwritten in place, so each vertex has to be mapped once however many
    // triangles share it; mapping it again would shrink it a second time.
    for (unsigned vID : vVertices) {
        Wm4::Vector3f& p = layer.GetVertexRef(vID);
        const Wm4::Vector2f q = fit.Apply(p[0], p[1]);
        p = Wm4::Vector3f(q[0], q[1], 0.0f);
    }
    return true;
}

std::vector<unsigned> LayerTriangles(const UVLayerMesh& layer)
{
    std::vector<unsigned> vTriangles;
    for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
        vTriangles.push_back(*it);
    }
    return vTriangles;
}

// Takes triangles out of a surface's octree and puts them back on every way
// out of the scope, exceptions included.
class OctreeExclusion
{
public:
    // Keeps references only, so the octree and the caller's list must outlive this object, and the
    // list must not change meanwhile: the destructor puts back what the list then holds. An empty
    // list leaves the octree alone at both ends.
    OctreeExclusion(IMeshOctree& octree, const std::vector<unsigned>& vTriangles)
        : m_Octree(octree), m_vTriangles(vTriangles)
    {
        if (m_vTriangles.empty()) {
            return;
        }
        // A tree built later would file the excluded triangles again.
        if (m_Octree.GetRoot() == nullptr) {
            m_Octree.Rebuild();
        }
        m_Octree.RemoveTriangles(m_vTriangles);
    }
    ~OctreeExclusion()
    {
        if (!m_vTriangles.empty()) {
            m_Octree.InsertTriangles(m_vTriangles, IMesh::InvalidID);
        }
    }
    // A copy would insert the same triangles a second time when it is destroyed.
    OctreeExclusion(const OctreeExclusion&) = delete;
    OctreeExclusion& operator=(const OctreeExclusion&) = delete;

private:
    IMeshOctree& m_Octree;
    const std::vector<unsigned>& m_vTriangles;
};

// Bytes / 255 by channel count: grey repeated, a missing alpha 1.
Wm4::Vector4f ColorFromChannels(const float* pValues, uint32_t nChannels, float fScale)
{
    Wm4::Vector4f c;
    // A missing alpha is set to 255 before scaling, so a scale of 1/255 turns it into 1. The last
    // case reads four values, so the buffer must hold at least that many.
    switch (nChannels) {
    case 1:
        c = Wm4::Vector4f(pValues[0], pValues[0], pValues[0], 255.0f);
        break;
    case 2:
        c = Wm4::Vector4f(pValues[0], pValues[0], pValues[0], pValues[1]);
        break;
    case 3:
        c = Wm4::Vector4f(pValues[0], pValues[1], pValues[2], 255.0f);
        break;
    default:
        c = Wm4::Vector4f(pValues[0], pValues[1], pValues[2], pValues[3]);
        break;
    }
    for (int k = 0; k < 4; ++k) {
        c[k] = std::min(std::max(c[k] * fScale, 0.0f), 1.0f);
    }
    return c;
}

// Folds every way of having no texture into null: no set, no material id, no material, no map, or
// a map without texels. Callers can therefore divide by the width and height of whatever they get.
std::shared_ptr<Image> TexturedMap(const MaterialSet* pSet, unsigned nMaterialID)
{
    if (pSet == nullptr || nMaterialID == kInvalid) {
        return std::shared_ptr<Image>();
    }
    std::shared_ptr<Material> pMaterial = pSet->GetMaterial(static_cast<int32_t>(nMaterialID));
    if (!pMaterial || !pMaterial->DiffuseMap()) {
        return std::shared_ptr<Image>();
    }
    const std::shared_ptr<Image>& pMap = pMaterial->DiffuseMap();
    if (pMap->Width() == 0 || pMap->Height() == 0 || pMap->Channels() == 0) {
        return std::shared_ptr<Image>();
    }
    return pMap;
}

// The usable diffuse map of a layer triangle's material, with the triangle's
// mesh and layer corners read into vMesh and vUV; null (corners unread) when
// the material has none.
std::shared_ptr<Image> TexturedTriangle(const VFTriangleMesh& mesh, const UVLayerMesh& uvLayer,
                                        const MaterialSet* pSet, unsigned tID, unsigned vMesh[3], unsigned vUV[3])
{
    // One id is used for both meshes, so the caller must have checked that tID is a triangle in
    // each. Corner k of vMesh and corner k of vUV then describe the same corner.
    std::shared_ptr<Image> pMap = TexturedMap(pSet, uvLayer.GetTriangleGroup(tID));
    if (pMap) {
        mesh.GetTriangle(tID, vMesh);
        uvLayer.GetTriangle(tID, vUV);
    }
    return pMap;
}

UVLayerMesh* FirstUVLayer(GSurface& surface)
{
    return surface.GetUVLayerCount() > 0 ? surface.GetUVLayer(0, false) : nullptr;
}

// For each connected UV island of the region, cuts the used rectangle out of the island's texture,
// has the destination set place it, and points the island's triangles and UVs at the new spot.
// Islands without a box, a material or a usable map are skipped. A failed placement ends the work
// with false, and islands handled before it stay changed.
bool CopyComponents(const MaterialSet& source, UVLayerMesh& uvLayer, MaterialSet& destination,
                    const std::set<unsigned>& roi, const std::map<int, int>* pIDMap, int nMargin)
{
    std::vector<std::vector<unsigned>> vComponents;
    MeshUtils::GetConnectedComponents(uvLayer, roi, vComponents);
    for (size_t i = 0; i < vComponents.size(); ++i) {
        const std::vector<unsigned>& vComponent = vComponents[i];
        DebugPrintf("Component %d has %d faces (ROI has %d, uvlayer has %d)\n", int(i), int(vComponent.size()),
                    int(roi.size()), int(uvLayer.GetTriangleCount()));
        Wm4::Vector2f vMin, vMax;
        if (vComponent.empty() || !TrianglesUVBox(uvLayer, vComponent, vMin, vMax)) {
            continue;
        }
        // The first triangle's material speaks for the whole island.
        unsigned nMaterialID = uvLayer.GetTriangleGroup(vComponent.front());
        if (nMaterialID == kInvalid) {
            continue;
        }
        if (pIDMap != nullptr) {
            // The map leads from the ids in the layer to ids in the source set. An id it lacks is
            // reported and its island keeps its old material and UVs.
            auto found = pIDMap->find(static_cast<int>(nMaterialID));
            const int32_t mSrcID = found == pIDMap->end() ? Material::InvalidID : found->second;
            lgASSERT(mSrcID != Material::InvalidID);
            if (mSrcID == Material::InvalidID) {
                continue;
            }
            nMaterialID = static_cast<unsigned>(mSrcID);
        }
        const std::shared_ptr<Image> pMap = TexturedMap(&source, nMaterialID);
        if (!pMap) {
            continue;
        }
        const int W = int(pMap->Width());
        const int H = int(pMap->Height());
        // The copied rectangle holds every texel the island's UVs can read:
        // the upper bound is exclusive, so it may reach W (H).
        const int x0 = std::min(std::max(int(std::floor(W * vMin[0])) - nMargin, 0), W - 1);
        const int y0 = std::min(std::max(int(std::floor(H * vMin[1])) - nMargin, 0), H - 1);
        // With W = 256, u from 0.25 to 0.5 and a margin of 2, x0 is 62 and x1 is 130, a copy 68
        // texels wide. The lower limit x0 + 1 keeps the rectangle at least one texel wide, even
        // for an island outside the map.
        const int x1 = std::min(std::max(int(std::ceil(W * vMax[0])) + nMargin, x0 + 1), W);
        const int y1 = std::min(std::max(int(std::ceil(H * vMax[1])) + nMargin, y0 + 1), H);
        Image copy;
        pMap->GetSubImage(copy, uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0));
        if (copy.Channels() < 4) {
            copy.ExpandChannels(4, copy.Channels() == 1 ? 1 : 255);
            // The copy has been expanded by now, so the original map is asked how many channels
            // the image came with.
            if (pMap->Channels() == 1 || pMap->Channels() == 2) {
                // Grey (with alpha): the grey into red, green and blue.
                for (uint32_t y = 0; y < copy.Height(); ++y) {
                    for (uint32_t x = 0; x < copy.Width(); ++x) {
                        unsigned char* p = copy.GetPixel(x, y);
                        // In a two-channel map the alpha sits in the second byte, which the next
                        // line overwrites, so it is read first.
                        const unsigned char a = pMap->Channels() == 2 ? p[1] : 255;
                        p[1] = p[0];
                        p[2] = p[0];
                        p[3] = a;
                    }
                }
            }
        }
        const MaterialImagePlacement placement = destination.FindOrAddMaterialForImage(copy);
        if (!placement.pMaterial || !placement.pMaterial->DiffuseMap()) {
            return false;
        }
        // The size is read after placement, because the map that took the copy can be larger than
        // the copy itself.
        const float W2 = float(placement.pMaterial->DiffuseMap()->Width());
        const float H2 = float(placement.pMaterial->DiffuseMap()->Height());
        for (unsigned tID : vComponent) {
            uvLayer.SetTriangleGroup(tID, static_cast<unsigned>(placement.pMaterial->GetID()));
        }
        // Texel (x, y) of the old map is texel (px + x - x0, py + y - y0) of
        // the new one; the UVs follow exactly.
        std::vector<unsigned> vVertices;
        MeshIndexUtil::TrianglesToVertices(uvLayer, vComponent, vVertices);
        for (unsigned vID : vVertices) {
            Wm4::Vector3f& p = uvLayer.GetVertexRef(vID);
            // With W = 256, x0 = 62, a placement at x = 10 and a new width of 512, u = 0.25
            // becomes (64 - 62 + 10) / 512 = 0.0234375. W and H still hold the old map's size, and
            // each vertex may pass here only once, since its UV is replaced in place.
            p[0] = (float(W) * p[0] - float(x0) + float(placement.x)) / W2;
            p[1] = (float(H) * p[1] - float(y0) + float(placement.y)) / H2;
        }
    }
    return true;
}

}  // namespace

// ---- Polygon-weight interpolation --------------------------------------------------------

PolygonWeightsValueInterpUV::PolygonWeightsValueInterpUV()
{
    m_weights.SetWeightType(PolygonWeights<double>::MeanValueTangent);
    // Mean value weights can be negative in a polygon that is not convex; they are kept as they
    // are.
    m_weights.SetClampNegative(false);
}

PolygonWeightsValueInterpUV::~PolygonWeightsValueInterpUV() = default;

// Returns the sum of the polygon points' values, each times its weight at (u, v). m_vValues has to
// run parallel to the polygon's points: value i belongs to point i. An empty polygon gives all
// zeros, alpha included.
Wm4::Vector4f PolygonWeightsValueInterpUV::Evaluate(float u, float v) const
{
    Wm4::Vector4f vSum(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_weights.GetPolygon().empty()) {
        return vSum;
    }
    m_weights.ComputeWeightsWithFallback(PolygonWeights<double>::Point(u, v), m_vWeights,
                                         PolygonWeights<double>::InverseDistance);
    const size_t n = std::min(m_vWeights.size(), m_vValues.size());
    for (size_t i = 0; i < n; ++i) {
        const float w = static_cast<float>(m_vWeights[i]);
        for (int k = 0; k < 4; ++k) {
            vSum[k] += w * m_vValues[i][k];
        }
    }
    return vSum;
}

namespace MaterialUtils {

float GetPatchUVExtent()
{
    return kPatchUVExtent;
}

// Walks the closed loop, last edge included, and cuts each edge that is long enough in UV space
// into equal pieces. Position, normal and UV are interpolated at the same parameter. Results are
// appended to out, so several loops can be gathered into one polygon.
void ResampleLoop(const BoundaryLoop& loop, float fSpacing, BoundaryLoop& out)
{
    const size_t n = std::min(loop.positions.size(), std::min(loop.normals.size(), loop.uvs.size()));
    for (size_t k = 0; k < n; ++k) {
        const size_t k1 = (k + 1) % n;
        const float h = (loop.uvs[k1] - loop.uvs[k]).Length();
        // A short edge, or a spacing that is not positive, contributes just its start point, so no
        // vertex of the loop is lost.
        if (!(fSpacing <= h) || !(fSpacing > 0.0f)) {
            out.positions.push_back(loop.positions[k]);
            out.normals.push_back(loop.normals[k]);
            out.uvs.push_back(loop.uvs[k]);
            continue;
        }
        // The extra piece keeps the step below the spacing: h = 1 and a spacing of 0.3 give 3 + 1
        // = 4 pieces of 0.25. The far end is not written, as the next edge begins with it.
        const int c = int(h / fSpacing) + 1;
        for (int j = 0; j < c; ++j) {
            const float t = float(j) / float(c);
            out.positions.push_back((1.0f - t) * loop.positions[k] + t * loop.positions[k1]);
            Wm4::Vector3f vNormal = (1.0f - t) * loop.normals[k] + t * loop.normals[k1];
            const float fLength = vNormal.Length();
            // Two opposed normals can cancel out halfway; the result is then a zero vector instead
            // of a division by nearly 0.
            vNormal = fLength > 1e-6f ? vNormal / fLength : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
            out.normals.push_back(vNormal);
            out.uvs.push_back((1.0f - t) * loop.uvs[k] + t * loop.uvs[k1]);
        }
    }
}

// Bakes a smooth fill for the patch from the surface's colours along the patch boundary. The
// patch's UVs are fitted on a copy, so patchUVs is not changed. On each early return pImage and
// pImageOrigin keep what the caller put there.
void BuildPatchTexture(GSurface& surface, const std::vector<unsigned>& vExclude, VFTriangleMesh& patchMesh,
                       const UVLayerMesh& patchUVs, std::shared_ptr<Image>& pImage, const std::vector<unsigned>* pLoop,
                       Wm4::Vector2f* pImageOrigin)
{
    const std::shared_ptr<MaterialSet> pSet = surface.GetMaterialSet();
    if (!pSet || pSet->GetMaterialCount() == 0) {
        return;
    }
    // 1. The patch's UVs fitted into the patch square.
    UVLayerMesh uvs(patchUVs);
    const std::vector<unsigned> vTriangles = LayerTriangles(uvs);
    if (!FitIntoPatchSquare(uvs, vTriangles)) {
        return;
    }
    const unsigned s = pSet->GetDefaultTextureSize();

    // 2. The grid, and one texel in UV units.
    SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patchMesh, &uvs);
    sampler.SetResolution(s);
    const float fOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The grid's bounds are needed before the boundary can be resampled, and a constant function
    // is enough to lay the grid out. The real one is set at step 7.
    sampler.InitializeConstant(4, fOnes);
    int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    sampler.GetPixelBounds(true, gx0, gy0, gx1, gy1);
    int lx0 = 0, ly0 = 0, lx1 = 0, ly1 = 0;
    sampler.GetPixelBounds(false, lx0, ly0, lx1, ly1);
    Wm4::Vector2f vFitMin, vFitMax;
    TrianglesUVBox(uvs, vTriangles, vFitMin, vFitMax);
    // A fitted width of 0.03125 over 32 columns gives 0.0009765625, one texel of a 1024 map. A
    // patch without width in u gives 0, and ResampleLoop then keeps just the loop's own vertices.
    const float d = lx1 > 0 ? (vFitMax[0] - vFitMin[0]) / float(lx1) : 1.0f / float(s);

    // 3. The boundary: the given loop or every loop of the patch, resampled
    //    one texel apart into one polygon. A mesh vertex takes the UV of its
    //    corner in the layer triangle of the same id.
    std::map<unsigned, Wm4::Vector2f> cornerUVs;
    for (unsigned tID : vTriangles) {
        if (!patchMesh.IsTriangle(tID)) {
            continue;
        }
        unsigned vMesh[3], vUV[3];
        patchMesh.GetTriangle(tID, vMesh);
        uvs.GetTriangle(tID, vUV);
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& p = uvs.GetVertexRef(vUV[k]);
            // emplace keeps the first entry, so a vertex on a UV seam takes its UV from the first
            // triangle that reaches it.
            cornerUVs.emplace(vMesh[k], Wm4::Vector2f(p[0], p[1]));
        }
    }
    std::vector<std::vector<unsigned>> vLoops;
    if (pLoop != nullptr) {
        // The given loop must use patchMesh's vertex ids; GeneratePatchTexture translates them
        // before the call.
        vLoops.push_back(*pLoop);
    } else {
        MeshUtils::FindBoundaryLoops(patchMesh, vLoops);
    }
    BoundaryLoop points;
    for (const std::vector<unsigned>& vLoop : vLoops) {
        BoundaryLoop loop;
        for (unsigned vID : vLoop) {
            auto found = cornerUVs.find(vID);
            // A vertex without a corner UV is dropped and its neighbours in the loop are joined
            // directly.
            if (vID == kInvalid || !patchMesh.IsVertex(vID) || found == cornerUVs.end()) {
                continue;
            }
            Wm4::Vector3f vPosition, vNormal;
            patchMesh.GetVertex(vID, vPosition, &vNormal);
            loop.positions.push_back(vPosition);
            loop.normals.push_back(vNormal);
            loop.uvs.push_back(found->second);
        }
        // All loops end up in one list of points, which step 6 reads as a single polygon.
        ResampleLoop(loop, d, points);
    }

    std::vector<unsigned char> vBytes;
    int nWidth = 0, nHeight = 0;
    {
        // 4. The old, textured surface only, for the lookups.
        OctreeExclusion exclusion(surface.GetOctree(), vExclude);
        // 5. The colour source.
        MeshMaterialSurfaceFunction colors;
        colors.SetMesh(surface.GetMesh(), &surface.GetOctree());
        colors.SetMaterials(FirstUVLayer(surface), pSet.get());
        // 6. The boundary colours over the patch polygon.
        PolygonWeightsValueInterpUV interp;
        for (size_t k = 0; k < points.uvs.size(); ++k) {
            // Point and value are added together to keep the indices parallel, as
            // PolygonWeightsValueInterpUV::Evaluate expects.
            interp.m_weights.AddPoint(PolygonWeights<double>::Point(points.uvs[k][0], points.uvs[k][1]));
            interp.m_vValues.push_back(colors.Evaluate(points.positions[k], points.normals[k]));
        }
        // 7. Baked.
        const float fDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // interp ends with this block, so the sampling that calls it has to finish here too. The
        // texture is read from the sampler only afterwards.
        sampler.SetFunction(&interp, fDefaults);
        sampler.InitializeGrids();
        sampler.EvaluateBatch();
        sampler.SplatBatch();
        // 8. The excluded triangles go back as the scope ends.
    }
    // 9. The image.
    sampler.GetTexture(vBytes, nWidth, nHeight, 4);
    if (nWidth <= 0 || nHeight <= 0) {
        return;
    }
    pImage = std::make_shared<Image>();
    pImage->InitializeFromBuffer(uint32_t(nWidth), uint32_t(nHeight), 4, vBytes.data(), Image::ChannelOrderRGBA,
                                 false);
    // PlacePatchTexture subtracts this origin and multiplies by s, which brings grid column gx0 to
    // image column 0: for gx0 = 3 and s = 1024 the origin is 3 / 1024.
    if (pImageOrigin != nullptr) {
        *pImageOrigin = Wm4::Vector2f(float(gx0) / float(s), float(gy0) / float(s));
    }
}

// Bakes the surface's existing texture onto the patch, where BuildPatchTexture only spreads
// boundary colours inward. The image begins at texel (0, 0) of the patch square, so it goes with
// an image origin of (0, 0). pImage is left alone when there is no textured material, no UV layer
// or no usable patch.
void TransferPatchTexture(GSurface& surface, const VFTriangleMesh& patchMesh, const UVLayerMesh& patchUVs,
                          std::shared_ptr<Image>& pImage)
{
    const std::shared_ptr<MaterialSet> pSet = surface.GetMaterialSet();
    UVLayerMesh* pLayer = FirstUVLayer(surface);
    if (!pSet || pLayer == nullptr ||
        std::none_of(pSet->GetMaterials().begin(), pSet->GetMaterials().end(),
                     [](const std::shared_ptr<Material>& pMaterial) { return pMaterial && pMaterial->DiffuseMap(); })) {
        return;
    }
    // 1. The patch's UVs fitted into the patch square.
    UVLayerMesh uvs(patchUVs);
    const std::vector<unsigned> vTriangles = LayerTriangles(uvs);
    if (!FitIntoPatchSquare(uvs, vTriangles)) {
        return;
    }
    // 2. Every texel the patch covers shows the surface's texel nearest to its
    // patch point. The octree is built here, before any sample asks it.
    surface.GetOctree().GetBounds();
    MeshMaterialSurfaceFunction colors;
    colors.SetMesh(surface.GetMesh(), &surface.GetOctree());
    colors.SetMaterials(pLayer, pSet.get());
    SurfaceUVPatchSampler sampler;
    sampler.SetSource(&patchMesh, &uvs);
    // Sampled in the fitted layer's own triangles, whose ids must also be valid in patchMesh.
    sampler.SetTriangles(vTriangles);
    sampler.SetResolution(pSet->GetDefaultTextureSize());
    const float fDefaults[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    sampler.SetFunction(&colors, fDefaults);
    sampler.InitializeGrids();
    sampler.EvaluateBatch();
    sampler.SplatBatch();
    std::vector<unsigned char> vGrid;
    int nWidth = 0, nHeight = 0;
    sampler.GetTexture(vGrid, nWidth, nHeight, 4);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    sampler.GetPixelBounds(true, x0, y0, x1, y1);
    // Ensures that the grid, moved to (x0, y0), ends within x1 columns and y1 rows; the row copies
    // below depend on it.
    if (nWidth <= 0 || nHeight <= 0 || x1 < x0 + nWidth || y1 < y0 + nHeight) {
        return;
    }
    // 3. The image from texel (0, 0) on: the grid starts at (x0, y0), the
    // texels before it stay white.
    std::vector<unsigned char> vBytes(size_t(x1) * size_t(y1) * 4, 255);
    for (int y = 0; y < nHeight; ++y) {
        // Grid row y goes to image row y0 + y, starting at column x0. With x1 = 33, x0 = 3 and y0
        // = 2, row 0 begins at byte (2 * 33 + 3) * 4 = 276.
        std::copy(vGrid.begin() + ptrdiff_t(y) * nWidth * 4, vGrid.begin() + ptrdiff_t(y + 1) * nWidth * 4,
                  vBytes.begin() + (ptrdiff_t(y0 + y) * x1 + x0) * 4);
    }
    pImage = std::make_shared<Image>();
    pImage->InitializeFromBuffer(uint32_t(x1), uint32_t(y1), 4, vBytes.data(), Image::ChannelOrderRGBA, false);
}

// Adds the image to the surface's material set, then gives the triangles its material and the UVs
// that show it. False means that nothing was assigned to the layer.
bool PlacePatchTexture(const std::shared_ptr<Image>& pImage, GSurface& surface, UVLayerMesh& uvLayer,
                       const std::vector<unsigned>& vTriangles, const Wm4::Vector2f& vImageOrigin)
{
    const std::shared_ptr<MaterialSet> pSet = surface.GetMaterialSet();
    if (!pImage || !pSet) {
        return false;
    }
    const MaterialImagePlacement placement = pSet->FindOrAddMaterialForImage(*pImage);
    if (!placement.pMaterial || !placement.pMaterial->DiffuseMap()) {
        return false;
    }
    for (unsigned tID : vTriangles) {
        if (uvLayer.IsTriangle(tID)) {
            uvLayer.SetTriangleGroup(tID, static_cast<unsigned>(placement.pMaterial->GetID()));
        }
    }
    // Repeats the fit made for the bake. The box depends on the list, so vTriangles must be the
    // triangles the image was baked from, or the texture would appear shifted or scaled. When no
    // fit is possible the triangles keep their UVs with the new material.
    if (!FitIntoPatchSquare(uvLayer, vTriangles)) {
        return true;
    }
    // The fitted UV w shows texel w s - origin s of the image, which sits at
    // (px, py) in a map of W' x H'.
    const float s = float(pSet->GetDefaultTextureSize());
    const float W2 = float(placement.pMaterial->DiffuseMap()->Width());
    const float H2 = float(placement.pMaterial->DiffuseMap()->Height());
    std::vector<unsigned> vVertices;
    MeshIndexUtil::TrianglesToVertices(uvLayer, vTriangles, vVertices);
    for (unsigned vID : vVertices) {
        Wm4::Vector3f& p = uvLayer.GetVertexRef(vID);
        // With s = 1024, an origin of 0, a placement at x = 100 and a map 2048 wide, the fitted u
        // = 0.03125 becomes (32 + 100) / 2048 = 0.064453125.
        p[0] = ((p[0] - vImageOrigin[0]) * s + float(placement.x)) / W2;
        p[1] = ((p[1] - vImageOrigin[1]) * s + float(placement.y)) / H2;
    }
    return true;
}

// Works on a copy of the listed triangles: a sub-mesh and a matching UV layer are built, baked and
// then applied to the original layer. vKept collects the original ids of the triangles that
// reached the copy, so bake and placement fit the same set.
void GeneratePatchTexture(std::shared_ptr<Image>& pImage, GSurface& surface,
                          const std::vector<std::vector<unsigned>>& vLoops, VFTriangleMesh& mesh,
                          const std::vector<unsigned>& vTriangles, UVLayerMesh& uvLayer)
{
    VFTriangleMesh patchMesh;
    IDMap vertexMap;
    IDMap triangleMap;
    MeshUtils::GetSubMesh(mesh, patchMesh, vTriangles, &vertexMap, &triangleMap, false);

    // The listed triangles the layer has, copied under the patch's ids.
    UVLayerMesh patchUVs;
    patchUVs.SetBaseMesh(&patchMesh);
    std::vector<unsigned> vKept;
    std::map<unsigned, unsigned> uvVertexMap;
    for (unsigned tID : vTriangles) {
        const unsigned tNew = triangleMap.GetNew(tID);
        if (!uvLayer.IsTriangle(tID) || tNew == kInvalid) {
            continue;
        }
        unsigned v[3], w[3];
        uvLayer.GetTriangle(tID, v);
        for (int k = 0; k < 3; ++k) {
            // Each UV vertex is copied once and then reused, so triangles joined in the layer stay
            // joined in the copy and seams stay open.
            auto found = uvVertexMap.find(v[k]);
            if (found == uvVertexMap.end()) {
                found = uvVertexMap.emplace(v[k], patchUVs.AppendVertex(uvLayer.GetVertexRef(v[k]))).first;
            }
            w[k] = found->second;
        }
        // The triangle is inserted under its sub-mesh id because BuildPatchTexture looks up
        // corners by equal ids in patchMesh and patchUVs.
        if (patchUVs.InsertTriangle(tNew, w[0], w[1], w[2])) {
            patchUVs.SetTriangleGroup(tNew, uvLayer.GetTriangleGroup(tID));
            vKept.push_back(tID);
        }
    }

    // Cleared first so that a bake that returns early leaves null, which PlacePatchTexture answers
    // with false before touching the layer.
    pImage.reset();
    const std::vector<unsigned> vNoExclusion;
    Wm4::Vector2f vOrigin(0.0f, 0.0f);
    // A single loop is translated into sub-mesh ids; vertices without a counterpart are dropped in
    // BuildPatchTexture. With any other number of loops the ones passed in are not used, and the
    // boundary is found from the sub-mesh instead.
    if (vLoops.size() == 1) {
        std::vector<unsigned> vLoop;
        for (unsigned vID : vLoops.front()) {
            vLoop.push_back(vertexMap.GetNew(vID));
        }
        BuildPatchTexture(surface, vNoExclusion, patchMesh, patchUVs, pImage, &vLoop, &vOrigin);
    } else {
        BuildPatchTexture(surface, vNoExclusion, patchMesh, patchUVs, pImage, nullptr, &vOrigin);
    }
    PlacePatchTexture(pImage, surface, uvLayer, vKept, vOrigin);
}

bool CopyComponentTextures(UVLayerMesh& uvLayer, const std::shared_ptr<MaterialSet>& pSet,
                           const std::set<unsigned>& roi, int nMargin)
{
    if (!pSet) {
        return false;
    }
    // Source and destination are the same set, so the islands' material ids need no translation.
    return CopyComponents(*pSet, uvLayer, *pSet, roi, nullptr, nMargin);
}

bool CopyComponentTexturesToSet(const std::shared_ptr<MaterialSet>& pSource, UVLayerMesh& uvLayer,
                                const std::shared_ptr<MaterialSet>& pDestination, const std::set<unsigned>& roi,
                                const std::map<int, int>* pIDMap, int nMargin)
{
    if (!pSource || !pDestination) {
        return false;
    }
    return CopyComponents(*pSource, uvLayer, *pDestination, roi, pIDMap, nMargin);
}

// Divides the texel length of the loop's edges by their length in space, both summed over all
// textured triangles at those edges. An edge 2 units long that spans 100 texels gives 50. An edge
// with two textured sides counts twice in both sums, and the two sides of a seam are each measured
// with their own UVs. Returns -1 when nothing could be measured.
float EstimateLoopTexelDensity(const VFTriangleMesh& mesh, const UVLayerMesh& uvLayer,
                               const std::shared_ptr<MaterialSet>& pSet, const std::vector<unsigned>& vLoop,
                               bool bClosed)
{
    const size_t n = vLoop.size();
    // An open chain of n vertices has n - 1 edges; a closed one has one more, from the last vertex
    // to the first.
    const size_t nPairs = bClosed ? n : (n > 0 ? n - 1 : 0);
    double fTexelLength = 0.0;
    double fLength = 0.0;
    bool bAny = false;
    std::vector<unsigned> vTris;
    for (size_t k = 0; k < nPairs && n >= 2; ++k) {
        const unsigned a = vLoop[k];
        const unsigned b = vLoop[(k + 1) % n];
        if (!mesh.IsVertex(a) || !mesh.IsVertex(b)) {
            lgASSERT_AS(false, "ValidE(eID)");
            continue;
        }
        const unsigned eID = mesh.FindEdge(b, a);
        // Two loop vertices without an edge between them: the pair is left out.
        lgASSERT_AS(eID != kInvalid, "ValidE(eID)");
        if (eID == kInvalid) {
            continue;
        }
        vTris.clear();
        mesh.GetEdgeTriangles(eID, vTris);
        for (unsigned tID : vTris) {
            if (tID == kInvalid || !mesh.IsTriangle(tID) || !uvLayer.IsTriangle(tID)) {
                continue;
            }
            unsigned vMesh[3], vUV[3];
            const std::shared_ptr<Image> pMap = TexturedTriangle(mesh, uvLayer, pSet.get(), tID, vMesh, vUV);
            if (!pMap) {
                continue;
            }
            // The layer has vertex ids of its own, so the edge's corners are located by mesh id
            // and their indices then pick the UV vertices.
            int ia = -1, ib = -1;
            for (int c = 0; c < 3; ++c) {
                if (vMesh[c] == a) {
                    ia = c;
                }
                if (vMesh[c] == b) {
                    ib = c;
                }
            }
            if (ia < 0 || ib < 0) {
                lgASSERT_AS(false, "pTri[2] == v1");
                continue;
            }
            const Wm4::Vector3f& ua = uvLayer.GetVertexRef(vUV[ia]);
            const Wm4::Vector3f& ub = uvLayer.GetVertexRef(vUV[ib]);
            const double W = pMap->Width();
            const double H = pMap->Height();
            // Each axis is scaled by its own map size before the length is taken, since a map need
            // not be square.
            const double du = W * ub[0] - W * ua[0];
            const double dv = H * ub[1] - H * ua[1];
            fTexelLength += std::sqrt(du * du + dv * dv);
            fLength += (mesh.GetVertexRef(b) - mesh.GetVertexRef(a)).Length();
            bAny = true;
        }
    }
    if (!bAny || !(fLength > 0.0)) {
        return -1.0f;
    }
    return float(fTexelLength / fLength);
}

// Finds the surface point nearest to vPoint and evaluates the material colour in the triangle it
// lies on. A failed search is reported and yields the function's default colour.
Wm4::Vector4f SampleSurfaceColor(GSurface& surface, const Wm4::Vector3f& vPoint)
{
    MeshMaterialSurfaceFunction colors;
    colors.SetMesh(surface.GetMesh(), &surface.GetOctree());
    colors.SetMaterials(FirstUVLayer(surface), surface.GetMaterialSet().get());
    Wm4::Vector3f vNearest;
    unsigned tNearest = kInvalid;
    // The triangle test runs only after a successful search, so tNearest is not looked up while it
    // is still the invalid id.
    const bool bOK = surface.GetOctree().FindNearestPoint(vPoint, vNearest, tNearest) &&
                     surface.GetMesh()->IsTriangle(tNearest);
    lgASSERT(bOK);
    if (!bOK) {
        return colors.GetDefaultValue();
    }
    const VFTriangleMesh& mesh = *surface.GetMesh();
    unsigned v[3];
    mesh.GetTriangle(tNearest, v);
    Wm4::Vector3f vBary;
    // The weights are those of the nearest point, not of vPoint, which may lie off the surface.
    BarycentricCoords(mesh.GetVertexRef(v[0]), mesh.GetVertexRef(v[1]), mesh.GetVertexRef(v[2]), vNearest, vBary[0],
                      vBary[1], vBary[2]);
    return colors.EvaluateAtTriangle(vPoint, Wm4::Vector3f(0.0f, 0.0f, 0.0f), vNearest, tNearest, v, vBary);
}

namespace {

bool LoopIsValid(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    if (vLoop.empty()) {
        return false;
    }
    for (unsigned vID : vLoop) {
        if (!mesh.IsVertex(vID)) {
            return false;
        }
    }
    return true;
}

// Keys the loop's positions by arc length over n + e walked vertices; the
// arc length of every walked vertex goes to vArcs. False, with nothing
// walked, for an empty loop or one with a vertex that is not in the mesh.
bool WalkLoop(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop, int nExtraSteps,
              GenericLerpFunction& lerp, std::vector<float>& vArcs, std::vector<unsigned>& vWalked)
{
    if (!LoopIsValid(mesh, vLoop)) {
        return false;
    }
    const size_t n = vLoop.size();
    // A negative number of extra steps counts as 0. On a unit square without extra steps the keys
    // are 0, 1, 2 and 3, so the closing edge is missing; one extra step adds the first vertex
    // again at 4, the full perimeter.
    const size_t nSteps = n + size_t(std::max(nExtraSteps, 0));
    float s = 0.0f;
    for (size_t j = 0; j < nSteps; ++j) {
        const unsigned vID = vLoop[j % n];
        const Wm4::Vector3f& p = mesh.GetVertexRef(vID);
        lerp.AddValue(s, Wm4::Vector4f(p[0], p[1], p[2], 0.0f));
        vArcs.push_back(s);
        vWalked.push_back(vID);
        // The length is added after the vertex is recorded, so the first vertex has key 0 and each
        // later one the distance walked to reach it.
        s += (mesh.GetVertexRef(vLoop[(j + 1) % n]) - p).Length();
    }
    return true;
}

// Appends the surface colour at a loop point, keyed by its arc length.
void AppendColorSample(GSurface& surface, const Wm4::Vector3f& vPosition, float fArcLength,
                       std::vector<LoopColorSample>& vSamples)
{
    LoopColorSample sample;
    sample.position = vPosition;
    sample.arcLength = fArcLength;
    sample.color = SampleSurfaceColor(surface, sample.position);
    vSamples.push_back(sample);
}

}  // namespace

// Takes colours at even steps of arc length along the walked loop and appends them to vSamples; a
// loop that cannot be walked adds none. For a length of 10 and a spacing of 3 there are floor(10 /
// 3) = 3 samples, at 0, 3 and 6.
void SampleLoopColors(GSurface& surface, const std::vector<unsigned>& vLoop, float fSpacing,
                      std::vector<LoopColorSample>& vSamples, int nExtraSteps)
{
    GenericLerpFunction lerp;
    std::vector<float> vArcs;
    std::vector<unsigned> vWalked;
    if (!WalkLoop(*surface.GetMesh(), vLoop, nExtraSteps, lerp, vArcs, vWalked)) {
        return;
    }
    const float L = lerp.GetMaxKey();
    // A spacing that is not positive and finite is replaced by the whole length, which gives two
    // samples, at 0 and at the end.
    const float d = fSpacing > 0.0f && std::isfinite(fSpacing) ? fSpacing : std::max(L, 0.0f);
    // The count stays a double until it has been limited, because converting a value too large for
    // int is undefined.
    const double fCount = d > 0.0f ? std::floor(double(L) / double(d)) : 0.0;
    // A spacing far below the loop's length would ask for more samples than
    // anyone can use; the count stays bounded by a million.
    const int c = int(std::min(std::max(fCount, 2.0), 1.0e6));
    for (int i = 0; i < c; ++i) {
        const float t = float(i) * d;
        const Wm4::Vector4f p = lerp.Evaluate(t);
        AppendColorSample(surface, Wm4::Vector3f(p[0], p[1], p[2]), t, vSamples);
    }
}

// Takes one sample at each walked vertex instead of at even steps. The arc lengths come from the
// same walk as in SampleLoopColors, so samples from both can be compared by arcLength if
// nExtraSteps is equal. One extra step repeats the first vertex at the full perimeter.
void SampleLoopVertexColors(GSurface& surface, const std::vector<unsigned>& vLoop,
                            std::vector<LoopColorSample>& vSamples, int nExtraSteps)
{
    GenericLerpFunction lerp;
    std::vector<float> vArcs;
    std::vector<unsigned> vWalked;
    if (!WalkLoop(*surface.GetMesh(), vLoop, nExtraSteps, lerp, vArcs, vWalked)) {
        return;
    }
    for (size_t j = 0; j < vWalked.size(); ++j) {
        AppendColorSample(surface, surface.GetMesh()->GetVertexRef(vWalked[j]), vArcs[j], vSamples);
    }
}

// Reads each textured triangle's map at its three corners and writes the result to the mesh
// vertices. A vertex is written once per textured triangle around it, so on a seam the last
// triangle in layer order decides. Vertices with no textured triangle keep their colour.
void TransferTextureToVertexColors(const UVLayerMesh& uvLayer, const std::shared_ptr<MaterialSet>& pSet,
                                   VFTriangleMesh& mesh)
{
    for (auto it = uvLayer.TrianglesBegin(); it != uvLayer.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned vMesh[3], vUV[3];
        const std::shared_ptr<Image> pMap = TexturedTriangle(mesh, uvLayer, pSet.get(), tID, vMesh, vUV);
        if (!pMap) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& uv = uvLayer.GetVertexRef(vUV[k]);
            float fValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // The map is sampled in texel coordinates, so the UVs are multiplied by its size: u =
            // 0.5 on a map 512 wide reads at 256.
            pMap->SampleBilinear(float(pMap->Width()) * uv[0], float(pMap->Height()) * uv[1], fValues);
            mesh.SetVertexColor(vMesh[k], ColorFromChannels(fValues, pMap->Channels(), 1.0f / 255.0f));
        }
    }
}

// Averages, over the textured triangles, the UV area divided by the number of texels in the
// triangle's map. A triangle of UV area 0.5 on a 100 by 100 map contributes 0.00005. Each triangle
// counts the same whatever its size, and a layer without textured triangles gives 1.
float ComputeMeanUVAreaPerTexel(const UVLayerMesh& uvLayer, const std::shared_ptr<MaterialSet>& pSet)
{
    double fSum = 0.0;
    size_t nCount = 0;
    for (auto it = uvLayer.TrianglesBegin(); it != uvLayer.TrianglesEnd(); ++it) {
        const std::shared_ptr<Image> pMap = TexturedMap(pSet.get(), uvLayer.GetTriangleGroup(*it));
        if (!pMap) {
            continue;
        }
        unsigned v[3];
        uvLayer.GetTriangle(*it, v);
        const Wm4::Vector3f& a = uvLayer.GetVertexRef(v[0]);
        const Wm4::Vector3f& b = uvLayer.GetVertexRef(v[1]);
        const Wm4::Vector3f& c = uvLayer.GetVertexRef(v[2]);
        // Half the absolute cross product of two sides, so triangles mirrored in UV space count as
        // positive area too.
        const double fArea =
            0.5 * std::fabs(double(b[0] - a[0]) * double(c[1] - a[1]) - double(c[0] - a[0]) * double(b[1] - a[1]));
        fSum += fArea / (double(pMap->Width()) * double(pMap->Height()));
        ++nCount;
    }
    return nCount == 0 ? 1.0f : float(fSum / double(nCount));
}

}  // namespace MaterialUtils

}  // namespace xgm
