// The binary stream: checking a whole stream, and the helpers of both forms.

#include "base/SysUtils.h"
#include "formstream/FormCursor.h"
#include "formstream/FormTree.h"

namespace cl::stream {

std::string AtOffset(std::size_t offset) {
  return " at offset " + std::to_string(offset);
}
std::string AtLine(std::size_t line) {
  return " at line " + std::to_string(line);
}

// Tries the narrowest range first: 127 gives Int8, 128 gives Int16.
TValueType IntegerTypeFor(std::int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX)
    return TValueType::Int8;
  if (value >= INT16_MIN && value <= INT16_MAX)
    return TValueType::Int16;
  if (value >= INT32_MIN && value <= INT32_MAX)
    return TValueType::Int32;
  return TValueType::Int64;
}

bool IsIntegerType(TValueType type) {
  return type == TValueType::Int8 || type == TValueType::Int16 || type == TValueType::Int32 ||
         type == TValueType::Int64;
}

bool FitsIntegerType(TValueType type, std::int64_t value) {
  switch (type) {
    case TValueType::Int8:
      return value >= INT8_MIN && value <= INT8_MAX;
    case TValueType::Int16:
      return value >= INT16_MIN && value <= INT16_MAX;
    case TValueType::Int32:
      return value >= INT32_MIN && value <= INT32_MAX;
    case TValueType::Int64:
      return true;
    // Types that are not integers hold no integer value, so the answer is false, not an error.
    default:
      return false;
  }
}

namespace {

// Walks one object by the cursor's own reads, whose checks do the validating. The recursion is
// bounded because Object refuses a depth past MaxNesting.
void ValidateObject(TFormCursor& in, int depth) {
  in.Object(depth);
  while (in.More()) {
    in.PropertyName();
    // Value stops after the head of a list or collection; Skip reads the rest, so that the next
    // More sees the following property.
    in.Skip(in.Value(depth + 1), depth + 1);
  }
  // The first loop has consumed the zero byte that ends the properties; this one consumes the one
  // that ends the children.
  while (in.More())
    ValidateObject(in, depth + 1);
}

}  // namespace

// Null data is accepted only with size 0, which then fails in Signature as an empty stream.
void ValidateBinaryForm(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr && size != 0)
    throw EReadError("No data" + AtOffset(0));
  TFormCursor in(data, size);
  in.Signature();
  ValidateObject(in, 1);
  in.Finish();
}

}  // namespace cl::stream
