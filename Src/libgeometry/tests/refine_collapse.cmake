fennic_add_gtest(xgm_refine_collapse_tests LIBS xgm SOURCES
  MeshRefinementCollapseTest.cpp
)
