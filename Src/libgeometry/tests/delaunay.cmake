# The 2-D Delaunay triangulation and its cavity polygons.
fennic_add_gtest(xgm_delaunay_tests LIBS xgm SOURCES
  Delaunay2Test.cpp
)
