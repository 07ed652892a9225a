fennic_add_gtest(xgm_records_tests LIBS xgm SOURCES
  SerializerRecordTest.cpp
  SerializerTest.cpp
  DataStoreTest.cpp
)
