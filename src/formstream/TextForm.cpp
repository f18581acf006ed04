// The text form, written from the tree of a binary stream.
#include "formstream/TextForm.h"

#include <functional>
#include <limits>

#include "base/SysUtils.h"
#include "formstream/FormCursor.h"
#include "formstream/FormTree.h"
#include "formstream/RealText.h"
#include "formstream/TextSyntax.h"

namespace cl {

namespace stream {

namespace {

// The length of the UTF-8 sequence at `i` when it is well formed (shortest
// form, no surrogates) and encodes a code point from U+00A0 up, else 0. Such
// sequences may stand in quotes as they are; everything else becomes #NN.
std::size_t PrintableUtf8Length(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  std::size_t n;
  char32_t cp;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  if (s.size() - i < n)
    return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  bool shortest = (n == 2 && cp >= 0x80) || (n == 3 && cp >= 0x800) || (n == 4 && cp >= 0x10000);
  if (!shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0xA0)
    return 0;
  return n;
}

// Appends the quoted-runs-and-codes spelling of a string to `out` piece by
// piece. The text of one long string can be several times its bytes, so
// `spill` is called every SpillEvery bytes of it, to let the writer hand on
// what it holds instead of growing it by the whole string.
class TQuoter {
 public:
  static constexpr std::size_t SpillEvery = 65536;

  TQuoter(std::string& out, const std::function<void()>& spill) : FOut(out), FSpill(spill) {}

  // Called before each character of the source.
  void Next(std::size_t index) {
    if (index % SpillEvery == 0 && index != 0)
      FSpill();
  }
  void Char(char c) {
    Open();
    if (c == '\'')
      FOut += '\'';
    FOut += c;
  }
  void Text(std::string_view s) {
    Open();
    FOut += s;
  }
  void Code(unsigned code) {
    Close();
    FOut += '#';
    FOut += std::to_string(code);
  }
  void Finish() {
    if (!FAny)
      FOut += "''";
    Close();
  }

 private:
  void Open() {
    if (!FQuoted)
      FOut += '\'';
    FQuoted = true;
    FAny = true;
  }
  void Close() {
    if (FQuoted)
      FOut += '\'';
    FQuoted = false;
    FAny = true;
  }
  std::string& FOut;
  const std::function<void()>& FSpill;
  bool FQuoted = false;
  bool FAny = false;
};

void QuoteBytes(std::string& out, std::string_view s, const std::function<void()>& spill) {
  TQuoter q(out, spill);
  for (std::size_t i = 0; i < s.size(); ++i) {
    q.Next(i);
    auto b = static_cast<unsigned char>(s[i]);
    if (b >= 32 && b < 127) {
      q.Char(s[i]);
    } else if (std::size_t n = PrintableUtf8Length(s, i); n != 0) {
      q.Text(s.substr(i, n));
      i += n - 1;
    } else {
      q.Code(b);
    }
  }
  q.Finish();
}

// `units` holds UTF-16 code units as little-endian byte pairs.
void QuoteWide(std::string& out, std::string_view units, const std::function<void()>& spill) {
  std::size_t count = units.size() / 2;
  auto unit = [&](std::size_t k) -> char32_t {
    return static_cast<unsigned char>(units[2 * k]) |
           (static_cast<char32_t>(static_cast<unsigned char>(units[2 * k + 1])) << 8);
  };
  TQuoter q(out, spill);
  for (std::size_t i = 0; i < count; ++i) {
    q.Next(i);
    char32_t u = unit(i);
    if (u >= 32 && u < 127) {
      q.Char(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
               unit(i + 1) <= 0xDFFF) {
      std::string utf8;
      AppendUtf8(utf8, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      q.Text(utf8);
      ++i;
    } else if (u >= 0xA0 && (u < 0xD800 || u > 0xDFFF)) {
      std::string utf8;
      AppendUtf8(utf8, u);
      q.Text(utf8);
    } else {
      q.Code(static_cast<unsigned>(u));
    }
  }
  q.Finish();
}

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Writes the text of a stream and hands it to a sink in pieces of about
// SpillSize bytes, so that what it holds stays small however long the text.
class TTextWriter {
 public:
  static constexpr std::size_t SpillSize = std::size_t{1} << 20;

  TTextWriter(std::size_t maxSize, const TConversionSink& sink) : FMaxSize(maxSize), FSink(sink) {}

  // Writes the text of a stream that ValidateBinaryForm accepted.
  void Write(const std::uint8_t* data, std::size_t size) {
    TFormCursor in(data, size);
    in.Signature();
    Object(in, 0);
    Hand();
  }

 private:
  [[noreturn]] static void Fail(const std::string& what, std::size_t offset) {
    throw EReadError(what + " cannot be written as text" + AtOffset(offset));
  }

  // Called after each piece of text, so that a deep or hostile stream is
  // refused after at most one value past the limit rather than after its
  // whole text has been built.
  void CheckSize(std::size_t where) {
    if (FHanded + FOut.size() > FMaxSize)
      throw EReadError("Text longer than the limit of " + std::to_string(FMaxSize) + " bytes" +
                       AtOffset(where));
    Spill();
  }

  void Spill() {
    if (FOut.size() >= SpillSize)
      Hand();
  }

  // Hands on all the text held, and keeps the buffer for the next.
  void Hand() {
    if (FOut.empty())
      return;
    FSink(FOut);
    FHanded += FOut.size();
    FOut.clear();
  }

  static std::string Indent(int level) {
    return std::string(static_cast<std::size_t>(level) * 2, ' ');
  }

  // `level` is the indentation; an object's depth in the stream is one more.
  void Object(TFormCursor& in, int level) {
    TFormObject obj = in.Object(level + 1);
    if (!IsIdentifier(obj.ClassName, false))
      Fail("Class name '" + std::string(obj.ClassName) + "'", obj.Where);
    if (!obj.Name.empty() && !IsIdentifier(obj.Name, false))
      Fail("Object name '" + std::string(obj.Name) + "'", obj.Where);
    FOut += Indent(level);
    bool inherited = (obj.Flags & FlagInherited) != 0;
    bool isInline = (obj.Flags & FlagInline) != 0;
    FOut += inherited && isInline ? "inherited inline "
            : inherited           ? "inherited "
            : isInline            ? "inline "
                                  : "object ";
    if (!obj.Name.empty()) {
      FOut += obj.Name;
      FOut += ": ";
    }
    FOut += obj.ClassName;
    if ((obj.Flags & FlagChildPos) != 0)
      FOut += " [" + Integer(obj.Position.Type, obj.Position.Int) + "]";
    FOut += '\n';
    CheckSize(obj.Where);
    while (in.More()) {
      FOut += Indent(level + 1);
      std::size_t where = Property(in, level + 1);
      FOut += '\n';
      CheckSize(where);
    }
    while (in.More())
      Object(in, level + 1);
    FOut += Indent(level) + "end\n";
    CheckSize(obj.Where);
  }

  // Writes the property at the cursor, at indentation `level` (its value's
  // depth in the stream is one more), and gives the offset of its name.
  std::size_t Property(TFormCursor& in, int level) {
    TFormProperty p = in.PropertyName();
    if (!IsIdentifier(p.Name, true))
      Fail("Property name '" + std::string(p.Name) + "'", p.Where);
    FOut += p.Name;
    FOut += " = ";
    Value(in, in.Value(level + 1), level);
    return p.Where;
  }

  static std::string Integer(TValueType type, std::int64_t value) {
    std::string text = std::to_string(value);
    if (IntegerTypeFor(value) != type)
      text += IntegerSuffix(type);
    return text;
  }

  // Writes `v`, whose head the cursor has just read, and the elements that
  // follow it.
  void Value(TFormCursor& in, const TFormValue& v, int level) {
    switch (v.Type) {
      case TValueType::Null:
        Fail("A null value", v.Where);
      case TValueType::Int8:
      case TValueType::Int16:
      case TValueType::Int32:
      case TValueType::Int64:
        FOut += Integer(v.Type, v.Int);
        break;
      case TValueType::Extended:
      case TValueType::Single:
      case TValueType::Double:
      case TValueType::Date: {
        std::string text = RealToText(v.Type, v.Bytes);
        if (text.empty())
          FOut += RawRealLetter(v.Type) + ("{" + Hex(v.Bytes) + "}");
        else
          FOut += text + RealSuffix(v.Type);
        break;
      }
      case TValueType::Currency:
        FOut += CurrencyToText(v.Int) + "c";
        break;
      case TValueType::String:
        QuoteBytes(FOut, v.Bytes, FSpill);
        break;
      case TValueType::LString:
        if (v.Bytes.size() <= 255)
          FOut += 'L';
        QuoteBytes(FOut, v.Bytes, FSpill);
        break;
      case TValueType::Utf8String:
        FOut += 'U';
        QuoteBytes(FOut, v.Bytes, FSpill);
        break;
      case TValueType::WString:
        FOut += 'W';
        QuoteWide(FOut, v.Bytes, FSpill);
        break;
      case TValueType::Ident:
        if (!IsIdentifier(v.Bytes, true) || IsValueWord(v.Bytes))
          Fail("Identifier '" + std::string(v.Bytes) + "'", v.Where);
        FOut += v.Bytes;
        break;
      case TValueType::False:
        FOut += "False";
        break;
      case TValueType::True:
        FOut += "True";
        break;
      case TValueType::Nil:
        FOut += "nil";
        break;
      case TValueType::Binary:
        FOut += '{';
        for (std::size_t i = 0; i < v.Bytes.size(); i += HexLineBytes) {
          FOut += '\n' + Indent(level + 1) + Hex(std::string_view(v.Bytes).substr(i, HexLineBytes));
          CheckSize(v.Where);
        }
        FOut += '}';
        break;
      case TValueType::Set: {
        FOut += '[';
        bool first = true;
        ForEachSetMember(v, [&](std::string_view name, std::size_t where) {
          if (!IsIdentifier(name, false))
            Fail("Set member '" + std::string(name) + "'", where);
          if (!first)
            FOut += ", ";
          first = false;
          FOut += name;
          Spill();
        });
        FOut += ']';
        break;
      }
      case TValueType::List:
        FOut += '(';
        while (in.More()) {
          FOut += '\n' + Indent(level + 1);
          // An element's depth is its list's plus one, and so is its level.
          TFormValue item = in.Value(level + 2);
          Value(in, item, level + 1);
          CheckSize(item.Where);
        }
        FOut += ')';
        break;
      case TValueType::Collection:
        FOut += '<';
        while (in.More()) {
          TFormItem item = in.Item(level + 2);
          FOut += '\n' + Indent(level + 1) + "item";
          if (item.HasOrder)
            FOut += " [" + Integer(item.OrderType, item.Order) + "]";
          while (in.More()) {
            FOut += '\n' + Indent(level + 2);
            std::size_t where = Property(in, level + 2);
            CheckSize(where);
          }
          FOut += '\n' + Indent(level + 1) + "end";
          CheckSize(item.Where);
        }
        FOut += '>';
        break;
    }
  }

  std::size_t FMaxSize;
  const TConversionSink& FSink;
  const std::function<void()> FSpill = [this] { Spill(); };
  // What has gone to the sink so far, and what is held.
  std::size_t FHanded = 0;
  std::string FOut;
};

}  // namespace

}  // namespace stream

namespace {

void CheckBinarySize(std::size_t size, std::size_t maxSize) {
  if (size > maxSize)
    throw EReadError("Binary stream longer than the limit of " + std::to_string(maxSize) +
                     " bytes");
}

}  // namespace

std::string ObjectBinaryToText(const std::uint8_t* data, std::size_t size) {
  return ObjectBinaryToText(data, size, std::numeric_limits<std::size_t>::max());
}

std::vector<std::uint8_t> ObjectTextToBinary(std::string_view text) {
  return ObjectTextToBinary(text, std::numeric_limits<std::size_t>::max());
}

std::string ObjectBinaryToText(const std::uint8_t* data, std::size_t size, std::size_t maxSize) {
  std::string text;
  ObjectBinaryToText(data, size, maxSize, [&](std::string_view piece) { text += piece; });
  return text;
}

std::vector<std::uint8_t> ObjectTextToBinary(std::string_view text, std::size_t maxSize) {
  std::vector<std::uint8_t> binary = stream::ParseTextForm(text);
  CheckBinarySize(binary.size(), maxSize);
  return binary;
}

void ObjectBinaryToText(const std::uint8_t* data, std::size_t size, std::size_t maxSize,
                        const TConversionSink& sink) {
  stream::ValidateBinaryForm(data, size);
  stream::TTextWriter(maxSize, sink).Write(data, size);
}

void ObjectTextToBinary(std::string_view text, std::size_t maxSize, const TConversionSink& sink) {
  CheckBinarySize(stream::ParseTextForm(text, sink), maxSize);
}

}  // namespace cl
