fennic_add_gtest(xgm_refine_tip_tests LIBS xgm SOURCES
  MeshRefinementTipTest.cpp
)
