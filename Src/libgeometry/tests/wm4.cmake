fennic_add_gtest(xgm_wm4_tests LIBS xgm SOURCES
  Wm4ValuesTest.cpp
  Wm4QueriesTest.cpp
)
