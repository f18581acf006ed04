# Writes a C++ source holding the bytes of IN as resource NAME of TYPE.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT}
"// Generated from a resource file of the tree; do not edit.
#include \"classlib/Resources.h\"

namespace {
const std::uint8_t Data[${size} + 1] = {
    ${bytes}0};
const bool Registered = (cl::RegisterResource({cl::TResourceType::${TYPE}, \"${NAME}\", Data, ${size}}), true);
}  // namespace
")
