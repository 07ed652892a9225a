# Constraint sets along face-group borders for the remesher and the reducer.
list(APPEND XGM_SOURCES
  mesh_processing/RefinementConstraintBuilders.cpp
)
# Headers: mesh_processing/RefinementConstraintBuilders.h
