fennic_add_gtest(xgm_geometry_tests LIBS xgm SOURCES
  VectorUtilTest.cpp
)
