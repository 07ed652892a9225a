list(APPEND XGM_SOURCES
  base/DebugAssert.cpp
  base/DebugGeometry.cpp
  base/BitSet.cpp
  base/BinarySerializer.cpp
)
# Header-only containers: base/dvector.h, base/spvector.h, base/RefCountedVector.h,
# base/MemoryPool.h, base/ListPool.h, base/InlineIDList.h
