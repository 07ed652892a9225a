# 3D-printing support structures: the printer-kind support policies and the
# support post graph with its stored record.
list(APPEND XGM_SOURCES
  fabrication/Generic3DPrintPolicy.cpp
  fabrication/StandardSupportPolicies.cpp
  fabrication/SupportGenPolicy.cpp
  fabrication/SupportPostGraph.cpp
  fabrication/SupportPostGraphPaths.cpp
  fabrication/SupportPostGraphRecord.cpp
)
