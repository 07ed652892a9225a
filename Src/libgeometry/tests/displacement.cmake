# The brush displacement overlay and the octree's displacement mode.
fennic_add_gtest(xgm_displacement_tests LIBS xgm SOURCES
  MeshDisplacementTest.cpp
  OctreeDisplacementTest.cpp
)
