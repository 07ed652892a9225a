fennic_add_gtest(xgm_queries_tests LIBS xgm SOURCES
  MeshOctreeQueriesTest.cpp
  MeshBVTreeTest.cpp
  ViewFrustumTest.cpp
  GeometryBufferTest.cpp
  BlockJobsTest.cpp
  Wm4TriangleQueriesTest.cpp
)
