#pragma once
// Keeps textured surfaces textured when edits cut, extrude, offset or paste
// them, component by component (each component has its own UV layer whose
// triangle groups are material ids):
//
// - a new patch (UVs but no image) gets a texture that interpolates, across
//   its UV domain, the colours the old surface shows along the patch's
//   boundary, packed into the surface's material set (BuildPatchTexture,
//   PlacePatchTexture, GeneratePatchTexture);
// - every UV island of an extracted region gets its own copy of the part of
//   its material's diffuse map it uses, and its UVs and material ids follow
//   the copy exactly: a point shows the same texel before and after
//   (CopyComponentTextures);
// - loop texel densities, surface colours along loops, texture colours baked
//   into vertex colours, and the fixed size of a patch's UV square.
//
// Everything runs on the calling thread. BuildPatchTexture takes triangles out
// of the surface's shared octree for the call and always puts them back; no
// other user of that octree may run meanwhile.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "geometry/Vec4Functions.h"
#include "mesh_processing/PolygonWeights.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class GSurface;
class Image;
class MaterialSet;
class UVLayerMesh;
class VFTriangleMesh;

// Per-point values of a polygon in UV space, interpolated by the polygon's
// mean value weights (inverse distance where those fail). The owner appends
// the points (to m_weights) and the values (to m_vValues) pairwise.
class PolygonWeightsValueInterpUV : public IFunctionUVToVec4
{
public:
    PolygonWeightsValueInterpUV();
    ~PolygonWeightsValueInterpUV() override;

    using IFunctionUVToVec4::Evaluate;
    // Sum of weight times value; (0, 0, 0, 0) without points. Not safe for
    // concurrent calls (the weights are kept as scratch).
    Wm4::Vector4f Evaluate(float u, float v) const override;

    PolygonWeights<double> m_weights;
    std::vector<Wm4::Vector4f> m_vValues;
    mutable std::vector<double> m_vWeights;
};

// A closed loop: entry k of each vector belongs to loop point k.
struct BoundaryLoop
{
    std::vector<Wm4::Vector3f> positions;
    std::vector<Wm4::Vector3f> normals;
    std::vector<Wm4::Vector2f> uvs;
};

struct LoopColorSample
{
    Wm4::Vector3f position = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    float arcLength = 0.0f;  // along the loop from its first vertex
    Wm4::Vector4f color = Wm4::Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
};

namespace MaterialUtils {

// The side of a patch's UV square: 1/32 (128 texels at the default 4096).
float GetPatchUVExtent();

// Appends the loop resampled along its UV edges: an edge no longer than the
// spacing gives its start point, a longer one c = trunc(h / d) + 1 points at
// fractions j / c (normals renormalised, zero below 1e-6).
void ResampleLoop(const BoundaryLoop& loop, float fSpacing, BoundaryLoop& out);

// Bakes the patch texture into *pImage (a new four-channel image); nothing
// when the surface has no material set or no material. The patch's UVs are
// first fitted into the patch square: the larger side scaled to 1/32 from 0,
// the smaller one centred. The excluded triangles are hidden from the surface
// lookups for the call. Without a loop, every boundary loop of the patch mesh
// is used, one after the other. pImageOrigin receives the fitted UV of the
// image's first texel corner.
void BuildPatchTexture(GSurface& surface, const std::vector<unsigned>& vExclude, VFTriangleMesh& patchMesh,
                       const UVLayerMesh& patchUVs, std::shared_ptr<Image>& pImage,
                       const std::vector<unsigned>* pLoop = nullptr, Wm4::Vector2f* pImageOrigin = nullptr);
// Packs the image into the surface's material set, gives the triangles its
// material and moves their UVs onto it: fitted into the patch square as
// BuildPatchTexture fits them, then so that the fitted UV vImageOrigin lands
// on the image's first texel. False (nothing changed) when there is no image
// or set, or the set has no room.
bool PlacePatchTexture(const std::shared_ptr<Image>& pImage, GSurface& surface, UVLayerMesh& uvLayer,
                       const std::vector<unsigned>& vTriangles,
                       const Wm4::Vector2f& vImageOrigin = Wm4::Vector2f(0.0f, 0.0f));
// The two above for the listed triangles of the surface mesh.
void GeneratePatchTexture(std::shared_ptr<Image>& pImage, GSurface& surface,
                          const std::vector<std::vector<unsigned>>& vLoops, VFTriangleMesh& mesh,
                          const std::vector<unsigned>& vTriangles, UVLayerMesh& uvLayer);

// Bakes the surface's texture, as the patch mesh sees it (each texel shows the
// texel of the surface point nearest to its patch point), into *pImage (a new
// four-channel image) for the patch's UVs fitted into the patch square as
// BuildPatchTexture fits them. The image's first texel sits at UV (0, 0) of
// the fitted layout, so UVs fitted the same way and then moved by the image's
// place in a map show it. Nothing when the surface has no UV layer or no
// material with a diffuse map, or the patch has no UV area.
void TransferPatchTexture(GSurface& surface, const VFTriangleMesh& patchMesh, const UVLayerMesh& patchUVs,
                          std::shared_ptr<Image>& pImage);

// Copies, per UV island of the ROI, the part of its material's map the island
// uses (plus a margin of p texels) into the set as a new image, and moves the
// island's UVs and material id onto it so that every point keeps its texel.
// False when the set cannot place a copy (islands done before keep their changes).
bool CopyComponentTextures(UVLayerMesh& uvLayer, const std::shared_ptr<MaterialSet>& pSet,
                           const std::set<unsigned>& roi, int nMargin);
// The same, reading the source set (ids mapped through pIDMap when given) and
// packing into the destination set.
bool CopyComponentTexturesToSet(const std::shared_ptr<MaterialSet>& pSource, UVLayerMesh& uvLayer,
                                const std::shared_ptr<MaterialSet>& pDestination, const std::set<unsigned>& roi,
                                const std::map<int, int>* pIDMap, int nMargin);

// Texels per unit length along the loop; -1 when no loop edge has a textured triangle.
float EstimateLoopTexelDensity(const VFTriangleMesh& mesh, const UVLayerMesh& uvLayer,
                               const std::shared_ptr<MaterialSet>& pSet, const std::vector<unsigned>& vLoop,
                               bool bClosed);

// The texel colour at the point's nearest surface point (white where no texel applies).
Wm4::Vector4f SampleSurfaceColor(GSurface& surface, const Wm4::Vector3f& vPoint);
// At least two samples spaced d apart along the loop walked n + e vertices far.
void SampleLoopColors(GSurface& surface, const std::vector<unsigned>& vLoop, float fSpacing,
                      std::vector<LoopColorSample>& vSamples, int nExtraSteps);
// One sample per walked vertex.
void SampleLoopVertexColors(GSurface& surface, const std::vector<unsigned>& vLoop,
                            std::vector<LoopColorSample>& vSamples, int nExtraSteps);

// Every corner of a textured triangle gives its mesh vertex the bilinear texel colour.
void TransferTextureToVertexColors(const UVLayerMesh& uvLayer, const std::shared_ptr<MaterialSet>& pSet,
                                   VFTriangleMesh& mesh);
// Mean of UV area / (map width x map height) over textured triangles; 1 with none.
float ComputeMeanUVAreaPerTexel(const UVLayerMesh& uvLayer, const std::shared_ptr<MaterialSet>& pSet);

}  // namespace MaterialUtils

}  // namespace xgm
