fennic_add_gtest(xgm_indexutil_tests LIBS xgm SOURCES
  MeshIndexUtilTest.cpp
  MeshFloodFillTest.cpp
  MeshUtilsPaletteTest.cpp
  MeshSelectionTest.cpp
  LengthUnitsTest.cpp
  PackedMeshArraysTest.cpp
)
