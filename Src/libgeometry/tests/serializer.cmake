fennic_add_gtest(xgm_serializer_tests LIBS xgm SOURCES
  BinarySerializerTest.cpp
)
