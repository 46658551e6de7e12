# Writes INPUT as a C++ byte array named kAsset_NAME into OUTPUT.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; edit that file, not this one.\n"
  "#include <cstddef>\n"
  "extern const unsigned char kAsset_${NAME}[] = {${bytes}};\n"
  "extern const std::size_t kAsset_${NAME}_size = ${size};\n")
