# Assertions and debug geometry, containers, the binary and XML record
# serializers, the data store, progress monitoring, text translation and
# timestamps. pugixml stays inside the record serializer's .cpp files, so it is
# linked privately.
find_package(pugixml REQUIRED)
list(APPEND XGM_PRIVATE_LIBS pugixml::pugixml)
list(APPEND XGM_SOURCES
  base/AtomicFileWriter.cpp
  base/BinarySerializer.cpp
  base/BitSet.cpp
  base/DataStore.cpp
  base/DebugAssert.cpp
  base/DebugGeometry.cpp
  base/EdgeNetwork3.cpp
  base/SpatialGraph.cpp
  base/ProgressMonitor.cpp
  base/RegularFile.cpp
  base/Serializer.cpp
  base/SerializerRecord.cpp
  base/Timestamp.cpp
  base/TranslationProvider.cpp
)
