fennic_add_gtest(xgm_surface_tests LIBS xgm SOURCES
  GSurfaceTest.cpp
  GSurfaceArchiveTest.cpp
  GSurfaceTargetWrapperTest.cpp
)
if(TARGET xgm_surface_tests)
  # The archive tests check (and on request rewrite) the fuzz target's seeds.
  target_compile_definitions(xgm_surface_tests PRIVATE
    SURFACE_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/xgm_surface_fuzz")
endif()
