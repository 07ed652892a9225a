fennic_add_gtest(xgm_mesh_record_tests LIBS xgm SOURCES
  VFTriangleMeshRecordTest.cpp
  IndexTagMapTest.cpp
)
if(TARGET xgm_mesh_record_tests)
  # The record tests check (and on request rewrite) the fuzz target's seeds.
  target_compile_definitions(xgm_mesh_record_tests PRIVATE
    MESH_RECORD_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/xgm_mesh_record_fuzz")
endif()
