fennic_add_gtest(xgm_foundations_tests LIBS xgm SOURCES
  VoxelGridTest.cpp
  ParticleGridTest.cpp
  ImplicitFunctionTest.cpp
  RefinementConstraintTest.cpp
)
