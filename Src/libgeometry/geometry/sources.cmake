list(APPEND XGM_SOURCES
  geometry/VectorUtil.cpp
)
