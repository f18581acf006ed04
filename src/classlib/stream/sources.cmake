# The stored-form layer: the binary stream, its text form, and reading and
# writing components through the published-property tables. Paths are
# relative to src/classlib.
set(CL_STREAM_SOURCES
  stream/BigNatural.cpp
  stream/BinaryForm.cpp
  stream/BinaryWriter.cpp
  stream/FormCursor.cpp
  stream/FormReader.cpp
  stream/FormWriter.cpp
  stream/RealText.cpp
  stream/TextForm.cpp
  stream/TextFormParser.cpp)
