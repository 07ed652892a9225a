# Whole-mesh face-group assignment of the triangle mesh.
list(APPEND XGM_SOURCES
  mesh/VFTriangleMeshGroups.cpp
)
