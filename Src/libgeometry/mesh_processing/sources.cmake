# Mesh utilities over VFTriangleMesh: the graph distance solver, boundary
# loops, connected components, sub-mesh extraction and small copies.
list(APPEND XGM_SOURCES
  mesh_processing/GraphDistanceSolver.cpp
  mesh_processing/MeshUtilsBoundaryLoops.cpp
  mesh_processing/MeshUtilsComponents.cpp
  mesh_processing/MeshUtilsCopies.cpp
  mesh_processing/MeshUtilsSubMesh.cpp
)
# Headers: mesh_processing/GraphDistanceSolver.h, mesh_processing/MeshUtils.h and
# the MeshUtils*.h it includes
