fennic_add_gtest(xgm_changes_tests LIBS xgm SOURCES
  MeshChangeTest.cpp
  ChangeRecordsTest.cpp
  SurfaceChangeScriptTest.cpp
)
