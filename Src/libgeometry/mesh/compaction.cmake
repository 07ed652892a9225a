# Element id maps, compaction, copies, whole-mesh insertion and repairs of the
# triangle mesh.
list(APPEND XGM_SOURCES
  mesh/IDMap.cpp
  mesh/VFTriangleMeshCompact.cpp
  mesh/VFTriangleMeshCopy.cpp
  mesh/VFTriangleMeshInsertMesh.cpp
  mesh/VFTriangleMeshRepair.cpp
)
# Headers: mesh/IDMap.h
