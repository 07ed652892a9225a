# Queries and walks of the mesh octree, the view frustum, and the triangle
# bounding-volume tree.
list(APPEND XGM_SOURCES
  spatial/IMeshBVTree.cpp
  spatial/IMeshOctreeQueries.cpp
  spatial/ViewFrustum.cpp
)
# Headers: spatial/IMeshBVTree.h, spatial/IMeshOctreeTraversals.h, spatial/ViewFrustum.h
