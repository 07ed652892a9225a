# Elastic rods: material frames, the rod and its time step, and the simulator
# that keeps rods off surfaces.
list(APPEND XGM_SOURCES
  curve/DiscreteRod.cpp
  curve/DiscreteRodSimulator.cpp
  curve/DiscreteRodSolve.cpp
  curve/RodFrames.cpp
)
