fennic_add_gtest(xgm_mesh_edits_tests LIBS xgm SOURCES
  VFTriangleMeshCollapseTest.cpp
  VFTriangleMeshSplitFlipTest.cpp
)
