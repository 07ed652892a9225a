# UV layer utilities and the remesher's smoothing pass.
fennic_add_gtest(xgm_refine_smooth_tests LIBS xgm SOURCES
  UVLayerMeshUtilsTest.cpp
  MeshRefinementSmoothTest.cpp
)
