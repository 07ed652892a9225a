# The remesher (one file per pass) and the edge-collapse reducer.
list(APPEND XGM_SOURCES
  mesh_processing/MeshReducer.cpp
  mesh_processing/MeshRefinement.cpp
  mesh_processing/MeshRefinementCollapse.cpp
  mesh_processing/MeshRefinementFlip.cpp
  mesh_processing/MeshRefinementSmooth.cpp
  mesh_processing/MeshRefinementSplit.cpp
  mesh_processing/MeshRefinementTipCollapse.cpp
)
# Headers: mesh_processing/MeshRefinement.h, mesh_processing/MeshReducer.h,
# geometry/ScalarFunctions.h
