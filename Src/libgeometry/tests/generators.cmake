fennic_add_gtest(xgm_generators_tests LIBS xgm SOURCES
  MeshGeneratorsTest.cpp
  SupportStrutsTest.cpp
)
