fennic_add_gtest(xgm_image_tests LIBS xgm SOURCES
  ImageTest.cpp
  ImageStoreTest.cpp
  ImageIOTest.cpp
  ImagePackerTest.cpp
  ImageCorpusTest.cpp
  MaterialSetTest.cpp
  MaterialSetChangeTest.cpp
  MaterialTexturesTest.cpp
)
if(TARGET xgm_image_tests)
  # The corpus test checks (and on request rewrites) the fuzz target's seeds.
  target_compile_definitions(xgm_image_tests PRIVATE
    IMAGE_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/xgm_image_fuzz")
endif()
