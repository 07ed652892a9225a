fennic_add_gtest(xgm_meshdebug_tests LIBS xgm SOURCES
  VFTriangleMeshOBJTest.cpp
  MeshDebugTest.cpp
)
