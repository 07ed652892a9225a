fennic_add_gtest(xgm_spatial_tests LIBS xgm SOURCES
  MeshOctreeTest.cpp
  OverlapTestsTest.cpp
  SignalTest.cpp
)
