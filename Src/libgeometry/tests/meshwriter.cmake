fennic_add_gtest(xgm_meshwriter_tests LIBS xgm SOURCES
  MeshFileWriterTest.cpp
)
