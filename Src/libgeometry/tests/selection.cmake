fennic_add_gtest(xgm_selection_tests LIBS xgm SOURCES
  SurfaceAreaSelectionTest.cpp
  SurfaceAreaSelectionGrowthTest.cpp
  SurfaceAreaSelectionGeodesicTest.cpp
  SurfaceAreaSelectionCurvesTest.cpp
)
