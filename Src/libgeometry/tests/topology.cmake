fennic_add_gtest(xgm_topology_tests LIBS xgm SOURCES
  FaceGroupUtilsTest.cpp
  PatchTopologyTest.cpp
  MeshEditsTest.cpp
  EdgeWelderTest.cpp
)
