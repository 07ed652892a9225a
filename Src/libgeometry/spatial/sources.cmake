# Spatial search: the mesh octree and the box, triangle and ray overlap tests.
# OpenGL is needed only by the octree's debug drawing; its headers stay in
# that .cpp file.
find_package(OpenGL REQUIRED)
list(APPEND XGM_SOURCES
  spatial/IMeshOctree.cpp
  spatial/IMeshOctreeCompact.cpp
  spatial/IMeshOctreeDebugDraw.cpp
  spatial/OverlapTests.cpp
)
list(APPEND XGM_PRIVATE_LIBS OpenGL::GL)
# Headers: spatial/IMeshSpatialDS.h, spatial/IMeshOctree.h, spatial/OverlapTests.h
