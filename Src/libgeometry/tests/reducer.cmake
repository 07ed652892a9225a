fennic_add_gtest(xgm_reducer_tests LIBS xgm SOURCES
  MeshReducerTest.cpp
)
