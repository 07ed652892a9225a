# Whole remeshing steps with every pass on, over a table of caller settings
# crossed with small fixtures.
fennic_add_gtest(xgm_refine_steps_tests LIBS xgm SOURCES
  MeshRefinementStepsTest.cpp
)
