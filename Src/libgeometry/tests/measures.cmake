fennic_add_gtest(xgm_measures_tests LIBS xgm SOURCES
  MeshUtilsNormalsTest.cpp
  MeshUtilsMeasuresTest.cpp
  MeshUtilsWeightsTest.cpp
  MeshUtilsEditsTest.cpp
)
