# The geometry buffer: retained preview primitives that tools and analyses fill.
list(APPEND XGM_SOURCES
  mesh/GeometryBuffer.cpp
)
# Headers: mesh/GeometryBuffer.h
