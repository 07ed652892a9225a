# The XML record serializer and the data store. pugixml is an implementation
# detail of the serializer: its headers stay inside the .cpp files, so it is
# linked privately.
find_package(pugixml REQUIRED)
list(APPEND XGM_SOURCES
  base/SerializerRecord.cpp
  base/Serializer.cpp
  base/DataStore.cpp
)
list(APPEND XGM_PRIVATE_LIBS pugixml::pugixml)
