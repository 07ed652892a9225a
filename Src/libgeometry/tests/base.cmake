fennic_add_gtest(xgm_base_tests LIBS xgm SOURCES
  DebugAssertTest.cpp
  DebugGeometryTest.cpp
  PlatformTest.cpp
)
