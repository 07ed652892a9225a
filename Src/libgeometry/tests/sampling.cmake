# Minimum distances, the UV bounding-volume tree, the point sampler, the
# exponential map, the Delaunay UV projector and the displacement grid.
fennic_add_gtest(xgm_sampling_tests LIBS xgm SOURCES
  MinDistancesTest.cpp
  MeshPointSamplerTest.cpp
  MeshExpMapTest.cpp
  UVTreeProjectorGridTest.cpp
)
