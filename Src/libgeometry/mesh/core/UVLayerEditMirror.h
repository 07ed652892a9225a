#pragma once
// Runs an edge split, flip or collapse of a base mesh together with the same
// edit on each of its UV layers, in the order the layers depend on:
//
//  split     the layer edges of the base edge are looked up BEFORE the base
//            split (afterwards the edge's triangles no longer hold it), then
//            the base edge is split, then every layer repeats the split;
//  flip      refused up front when the edge is a seam in some layer, or when a
//            layer has only one of its two triangles (neither edit could be
//            mirrored); otherwise the base flips, then every layer that has the
//            two triangles;
//  collapse  every layer is asked first; when the base mesh or any layer
//            refuses, nothing changes at all; otherwise the base collapses,
//            then every layer.
//
// Every layer must have the base mesh as its base (SetBaseMesh).

#include <vector>

#include "mesh/core/UVLayerMesh.h"

namespace xgm {

class UVLayerEditMirror
{
public:
    // False, changing nothing, when the base split is refused (see
    // VFTriangleMesh::SplitEdge). When a layer cannot repeat the split (a
    // broken layer) the failure is reported and the result is false, but the
    // base mesh stays split. pInfo receives the base split.
    static bool SplitEdge(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, unsigned eID,
                          bool bAllowBoundary, VFTriangleMesh::EdgeSplitInfo* pInfo = nullptr);

    // The base edge between t0 and t1 can be flipped in every layer: each layer
    // has both triangles with a shared side, or neither of them.
    static bool CanFlipInLayers(const std::vector<UVLayerMesh*>& vLayers, unsigned t0, unsigned t1);
    // False, changing nothing, for a non-edge, an edge the base mesh cannot flip,
    // or an edge that CanFlipInLayers refuses.
    static bool FlipEdge(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, unsigned eID);

    // Collapses eID as the record says (fill it with FillCollapseInfo). False,
    // changing nothing, when the base mesh or any layer refuses.
    static bool CollapseEdge(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, unsigned eID,
                             const VFTriangleMesh::EdgeCollapseInfo& info);
};

}  // namespace xgm
