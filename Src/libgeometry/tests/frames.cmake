fennic_add_gtest(xgm_frames_tests LIBS xgm SOURCES
  Frame3Test.cpp
  Frame2Test.cpp
  XForm3Test.cpp
)
