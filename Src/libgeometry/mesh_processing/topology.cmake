# Face-group utilities and tag change records, the patch topology of face
# groups, topological edits (vertex splits, bridges, loop spokes), edge
# welding and the boundary-loop split.
list(APPEND XGM_SOURCES
  mesh_processing/FaceGroupUtils.cpp
  mesh/IndexTagMapChange.cpp
  mesh_processing/MeshEdits.cpp
  mesh_processing/EdgeWelder.cpp
  mesh_processing/BoundaryLoopSplit.cpp
)
# Headers: mesh_processing/FaceGroupUtils.h, mesh/IndexTagMapChange.h,
# mesh/PatchTopology.h (built with the surface), mesh_processing/MeshEdits.h,
# mesh_processing/EdgeWelder.h, mesh_processing/BoundaryLoopSplit.h
