fennic_add_gtest(xgm_containers_tests LIBS xgm SOURCES
  DVectorTest.cpp
  SpVectorTest.cpp
  RefCountedVectorTest.cpp
  PoolsTest.cpp
  BitSetTest.cpp
)
