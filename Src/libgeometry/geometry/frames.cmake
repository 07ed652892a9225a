list(APPEND XGM_SOURCES
  geometry/Frame3.cpp
  geometry/Frame2.cpp
  geometry/XForm3.cpp
)
