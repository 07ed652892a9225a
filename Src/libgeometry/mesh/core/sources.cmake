# The triangle mesh and its edits, id maps and compaction, the mesh record,
# index utilities, UV layer meshes, polygons, displacement and the change
# tracker that long mesh edits report to.
list(APPEND XGM_SOURCES
  mesh/core/BorrowedFlagBit.cpp
  mesh/core/IDMap.cpp
  mesh/core/IMesh.cpp
  mesh/core/IndexTagMap.cpp
  mesh/core/LengthUnits.cpp
  mesh/core/MeshChangeTracker.cpp
  mesh/core/MeshDisplacement.cpp
  mesh/core/MeshIndexUtil.cpp
  mesh/core/MeshPolygons.cpp
  mesh/core/PackedMeshArrays.cpp
  mesh/core/UVLayerEditMirror.cpp
  mesh/core/UVLayerMesh.cpp
  mesh/core/VFTriangleMesh.cpp
  mesh/core/VFTriangleMeshAttributes.cpp
  mesh/core/VFTriangleMeshCollapse.cpp
  mesh/core/VFTriangleMeshCompact.cpp
  mesh/core/VFTriangleMeshCopy.cpp
  mesh/core/VFTriangleMeshGroups.cpp
  mesh/core/VFTriangleMeshInsertMesh.cpp
  mesh/core/VFTriangleMeshOBJ.cpp
  mesh/core/VFTriangleMeshOpenEdges.cpp
  mesh/core/VFTriangleMeshQueries.cpp
  mesh/core/VFTriangleMeshRecord.cpp
  mesh/core/VFTriangleMeshRepair.cpp
  mesh/core/VFTriangleMeshSplitFlip.cpp
  mesh/core/VertexColorFunction.cpp
  mesh/core/VertexFunction.cpp
)
