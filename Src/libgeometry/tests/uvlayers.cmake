fennic_add_gtest(xgm_uvlayers_tests LIBS xgm SOURCES
  UVLayerMeshTest.cpp
  UVLayerEditMirrorTest.cpp
  MeshPolygonsTest.cpp
)
if(TARGET xgm_uvlayers_tests)
  # The polygon tests check (and on request rewrite) the fuzz target's seeds.
  target_compile_definitions(xgm_uvlayers_tests PRIVATE
    MESH_POLYGONS_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/xgm_mesh_polygons_fuzz")
endif()
