# Spatial search: the mesh octree with its queries, walks and displacement mode,
# overlap tests, bounding-volume trees, the view frustum, and the octree face
# decomposition with the render-buffer records it fills. OpenGL is needed only
# by the octree's debug drawing; its headers stay in that .cpp file.
find_package(OpenGL REQUIRED)
list(APPEND XGM_PRIVATE_LIBS OpenGL::GL)
list(APPEND XGM_SOURCES
  spatial/IMeshBVTree.cpp
  spatial/IMeshOctree.cpp
  spatial/IMeshOctreeCompact.cpp
  spatial/IMeshOctreeDebugDraw.cpp
  spatial/IMeshOctreeDisplacement.cpp
  spatial/IMeshOctreeQueries.cpp
  spatial/IMeshUVBVTree.cpp
  spatial/InternalBufferAppender.cpp
  spatial/InternalVertex3Buffer.cpp
  spatial/OctreeFaceDecomposition.cpp
  spatial/OctreeFaceDecompositionTraversals.cpp
  spatial/OctreeQueryLayout.cpp
  spatial/OctreeRayTree.cpp
  spatial/OverlapTests.cpp
  spatial/ViewFrustum.cpp
)
