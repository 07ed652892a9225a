# The remesher's edge flips.
fennic_add_gtest(xgm_refine_flip_tests LIBS xgm SOURCES
  MeshRefinementFlipTest.cpp
)
