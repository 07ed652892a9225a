fennic_add_gtest(xgm_trackers_tests LIBS xgm SOURCES
  MeshChangeTrackerTest.cpp
  VertexChangeTrackerTest.cpp
)
