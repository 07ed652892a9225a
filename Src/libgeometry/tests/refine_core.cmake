# The remesher's step, region, constraints and split pass.
fennic_add_gtest(xgm_refine_core_tests LIBS xgm SOURCES
  MeshRefinementTest.cpp
  MeshRefinementSplitTest.cpp
)
