fennic_add_gtest(xgm_mesh_utils_tests LIBS xgm SOURCES
  GraphDistanceSolverTest.cpp
  MeshUtilsBoundaryLoopsTest.cpp
  MeshUtilsComponentsTest.cpp
  MeshUtilsSubMeshTest.cpp
  MeshUtilsCopiesTest.cpp
)
