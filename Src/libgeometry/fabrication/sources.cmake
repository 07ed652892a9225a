# 3D-printing support structures: the printer-kind support policies, the
# support post graph with its stored record, the support forest generator and
# the solid mesher that turns a graph into one printable mesh; the strength
# and deviation (clearance) analyses.
list(APPEND XGM_SOURCES
  fabrication/CrossSectionStrengthAnalysis.cpp
  fabrication/DeviationDefect.cpp
  fabrication/MeshDeviationAnalysis.cpp
  fabrication/MeshCrossSections.cpp
  fabrication/MeshStrengthAnalysis.cpp
  fabrication/Generic3DPrintPolicy.cpp
  fabrication/StandardSupportPolicies.cpp
  fabrication/SupportForestGenerator.cpp
  fabrication/SupportForestGeneratorClearance.cpp
  fabrication/SupportForestGeneratorEditing.cpp
  fabrication/SupportForestGeneratorGrowth.cpp
  fabrication/SupportForestGeneratorMeshes.cpp
  fabrication/SupportForestGeneratorOptimize.cpp
  fabrication/SupportForestGeneratorPasses.cpp
  fabrication/SupportForestGeneratorRecovery.cpp
  fabrication/SupportForestGeneratorRun.cpp
  fabrication/SupportForestGeneratorSampling.cpp
  fabrication/SupportMesher.cpp
  fabrication/SupportMesherGridImplicit.cpp
  fabrication/SupportGenPolicy.cpp
  fabrication/SupportPostCrossingIndex.cpp
  fabrication/SupportPostGraph.cpp
  fabrication/SupportPostGraphPaths.cpp
  fabrication/SupportPostGraphRecord.cpp
)
