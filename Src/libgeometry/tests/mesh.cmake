fennic_add_gtest(xgm_mesh_tests LIBS xgm SOURCES
  VFTriangleMeshModelTest.cpp
  VFTriangleMeshElementsTest.cpp
  VFTriangleMeshQueriesTest.cpp
  VFTriangleMeshAttributesTest.cpp
  VFTriangleMeshEditsTest.cpp
)
