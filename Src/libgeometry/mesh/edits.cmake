# Topological edits of the triangle mesh: edge collapse, edge split, edge flip
# and triangle poke.
list(APPEND XGM_SOURCES
  mesh/VFTriangleMeshCollapse.cpp
  mesh/VFTriangleMeshSplitFlip.cpp
)
