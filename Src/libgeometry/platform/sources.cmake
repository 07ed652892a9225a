list(APPEND XGM_SOURCES
  platform/DebugOutput.cpp
  platform/DebuggerBreak.cpp
)
