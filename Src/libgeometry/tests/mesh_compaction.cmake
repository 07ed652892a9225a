fennic_add_gtest(xgm_mesh_compaction_tests LIBS xgm SOURCES
  IDMapTest.cpp
  VFTriangleMeshCompactTest.cpp
  VFTriangleMeshCopyTest.cpp
  VFTriangleMeshInsertMeshTest.cpp
  VFTriangleMeshRepairTest.cpp
)
