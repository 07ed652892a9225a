fennic_add_gtest(xgm_regions_tests LIBS xgm SOURCES
  MeshUtilsROITest.cpp
  MeshUtilsRegionRingsTest.cpp
  MeshUtilsRegionSplitTest.cpp
  MeshUtilsCleanupTest.cpp
  MeshUtilsMergeTest.cpp
)
