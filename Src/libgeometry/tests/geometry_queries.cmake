fennic_add_gtest(xgm_geometry_queries_tests LIBS xgm SOURCES
  GeometryQueriesTest.cpp
  PolyLoop3Test.cpp
  Polygon2Test.cpp
  TranslationProviderTest.cpp
  SurfacePickingTest.cpp
)
