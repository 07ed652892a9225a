# Material sets, materials and their undo records.
list(APPEND XGM_SOURCES
  mesh/MaterialSet.cpp
  mesh/MaterialSetChange.cpp
)
# Headers: mesh/MaterialSet.h, mesh/MaterialSetChange.h
