# Minimum distances between meshes, the UV bounding-volume tree, the mesh point
# sampler, the discrete exponential map, the 2-D Delaunay triangulation and its
# UV projector, and the triangle displacement grid.
list(APPEND XGM_SOURCES
  spatial/IMeshUVBVTree.cpp
  spatial/MinDistances.cpp
)
# Headers: spatial/IMeshUVBVTree.h, spatial/MinDistances.h
list(APPEND XGM_SOURCES
  mesh_processing/MeshPointSampler.cpp
)
# Headers: mesh_processing/MeshPointSampler.h
list(APPEND XGM_SOURCES
  mesh_processing/MeshExpMap.cpp
)
# Headers: mesh_processing/MeshExpMap.h
list(APPEND XGM_SOURCES
  mesh_processing/VEMesh.cpp
  mesh_processing/Delaunay2.cpp
)
# Headers: mesh_processing/VEMesh.h, mesh_processing/Delaunay2.h
list(APPEND XGM_SOURCES
  mesh_processing/DelaunayProjector.cpp
  mesh_processing/TriangleDisplacementGrid.cpp
)
# Headers: mesh_processing/ISurfaceProjector.h, mesh_processing/DelaunayProjector.h,
# mesh_processing/TriangleDisplacementGrid.h
