#pragma once
// The steps the object tools share when they move triangles of a mesh object
// into an object of their own (separate, separate shells): a new surface
// made of the triangles with the UV layers and the materials they use, and
// the removal of the triangles from the source recorded as one mesh change;
// and where every tool that makes a new object puts its frame.

#include <memory>
#include <vector>

namespace xgm {
class GSurface;
}

namespace fc {

class MeshSO;

/// A new surface holding a copy of the listed triangles of the source: the
/// mesh part, every UV layer's part (same layer order), and a copy of every
/// material of the source whose id a copied triangle uses in some layer (ids
/// and names kept). No material set when the source has none or no id is
/// used. Ids that are no triangles of the source are skipped.
std::shared_ptr<xgm::GSurface> CopyTrianglesToNewSurface(xgm::GSurface& source,
                                                         const std::vector<unsigned>& vTriangles);

/// Removes the listed triangles from the object's mesh and from every UV
/// layer in one mesh change, applied forward (octree and polygons updated) and
/// recorded by the object (MeshSO::EndExternalMeshChange with the two flags).
/// Nothing for an empty list.
void RemoveTrianglesRecorded(MeshSO& object, const std::vector<unsigned>& vTriangles, bool bAccumulateBounds,
                             bool bCaptureAddedUVs);

/// Moves the origin of the object's frame to the centre of its mesh's bounds,
/// keeping the frame's axes; the mesh stays where it is. An object's frame
/// stays inside its bounds, where reopening a saved scene puts it too. Nothing
/// for an object without vertices.
void PutFrameAtBoundsCentre(MeshSO& object);

}  // namespace fc
