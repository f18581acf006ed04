// The text form and its conversion to and from the binary stream.
#include "formstream/TextForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "StreamBytes.h"
#include "base/SysUtils.h"

namespace streamtest {
namespace {

using ::testing::HasSubstr;

const char* const TargetText = R"(object Form1: TForm1
  Left = 193
  Top = 109
  Width = 435
  Height = 300
  Caption = 'Form1'
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnResize = FormResize
  PixelsPerInch = 96
  TextHeight = 13
end
)";

std::string ToText(const std::vector<std::uint8_t>& bytes) {
  return cl::ObjectBinaryToText(bytes.data(), bytes.size());
}

TEST(TextFormTest, TargetFormIs238BytesWithTheSmallestIntegerWidths) {
  std::vector<std::uint8_t> binary = cl::ObjectTextToBinary(TargetText);
  TBytes expected;
  expected.Signature()
      .Object("TForm1", "Form1")
      .Prop("Left")
      .Int16(193)
      .Prop("Top")
      .Int8(109)
      .Prop("Width")
      .Int16(435)
      .Prop("Height")
      .Int16(300)
      .Prop("Caption")
      .Str("Form1")
      .Prop("Font.Color")
      .Ident("clWindowText")
      .Prop("Font.Height")
      .Int8(-11)
      .Prop("Font.Name")
      .Str("MS Sans Serif")
      .Prop("Font.Style")
      .Byte(11)
      .End()
      .Prop("OnCreate")
      .Ident("FormCreate")
      .Prop("OnDestroy")
      .Ident("FormDestroy")
      .Prop("OnResize")
      .Ident("FormResize")
      .Prop("PixelsPerInch")
      .Int8(96)
      .Prop("TextHeight")
      .Int8(13)
      .End()
      .End();
  ASSERT_EQ(binary.size(), 238u);
  EXPECT_EQ(binary, expected.Data());
  // A few landmarks by offset: Left's type byte and its 16-bit value, and
  // the two zero bytes that close the property list and the (empty) list of
  // child objects.
  EXPECT_EQ(binary[22], 3);
  EXPECT_EQ(binary[23] | (binary[24] << 8), 193);
  EXPECT_EQ(binary[236], 0);
  EXPECT_EQ(binary[237], 0);
  EXPECT_EQ(ToText(binary), TargetText);
}

// Ten bytes of an 80-bit extended: significand, then sign and exponent.
std::string Extended(std::uint64_t significand, std::uint16_t signExponent) {
  std::string s(10, '\0');
  std::memcpy(s.data(), &significand, 8);
  std::memcpy(s.data() + 8, &signExponent, 2);
  return s;
}

template <class T>
std::string RawOf(T value) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &value, sizeof(T));
  return s;
}

// One value of every type the stream knows, kept in non-canonical widths
// and with payloads no decimal holds, an object with all three flags and one
// with only the inherited flag.
TEST(TextFormTest, EveryValueTypeSurvivesBinaryToTextAndBack) {
  TBytes b;
  b.Signature().Byte(0xF7).Int16(5).Object("TBar", "Foo");
  b.Prop("I8").Int8(-5).Prop("I16").Int16(300).Prop("I32").Int32(70000);
  b.Prop("I64").Int64(std::int64_t{1} << 40);
  b.Prop("Wide16").Int16(5).Prop("Wide32").Int32(-1).Prop("Wide64").Int64(7);
  b.Prop("Ext").Byte(5).Raw(Extended(0xC000000000000000u, 0x3FFF));       // 1.5
  b.Prop("ExtTiny").Byte(5).Raw(Extended(1, 0));                          // least denormal
  b.Prop("ExtInf").Byte(5).Raw(Extended(0x8000000000000000u, 0xFFFF));    // -infinity
  b.Prop("Unnormal").Byte(5).Raw(Extended(0x4000000000000000u, 0x3FFF));  // integer bit off
  b.Prop("Sgl").Byte(15).Raw(RawOf(0.1f));
  b.Prop("SglNaN").Byte(15).Raw(RawOf(std::uint32_t{0x7FC00001u}));
  b.Prop("Cur").Byte(16).LE(static_cast<std::uint64_t>(std::int64_t{-15000}), 8);
  b.Prop("Dt").Byte(17).Raw(RawOf(45000.25));
  b.Prop("Dbl").Byte(21).Raw(RawOf(0.1));
  b.Prop("Big").Byte(21).Raw(RawOf(1e300));
  b.Prop("S").Str("it's\r\n\xC3\xBC\xFF");
  b.Prop("LS").LStr("short").Prop("U").Utf8("\xC3\xBC");
  b.Prop("W").Wide(u"a\u00FC\u20AC\U0001D11E" + std::u16string(1, char16_t{0xD800}));
  b.Prop("Id").Ident("Other.Thing").Prop("No").False().Prop("Yes").True().Prop("None").Nil();
  b.Prop("Bin").Byte(10).LE(3, 4).Raw(std::string("\x00\x01\xFF", 3));
  b.Prop("St").Byte(11).Short("a").Short("b").End();
  b.Prop("Lst").Byte(1).Int8(1).Byte(1).Str("x").End().End();
  b.Prop("Col").Byte(14).Int8(3).Byte(1).Prop("X").Int8(1).End().Byte(1).End().End();
  b.End();
  b.Byte(0xF1).Object("TKid", "Kid").End().End();
  b.End();

  const std::string expected = R"(inherited inline Foo: TBar [5i16]
  I8 = -5
  I16 = 300
  I32 = 70000
  I64 = 1099511627776
  Wide16 = 5i16
  Wide32 = -1i32
  Wide64 = 7i64
  Ext = 1.5
  ExtTiny = 4E-4951
  ExtInf = X{0000000000000080FFFF}
  Unnormal = X{0000000000000040FF3F}
  Sgl = 0.1s
  SglNaN = S{0100C07F}
  Cur = -1.5c
  Dt = 45000.25d
  Dbl = 0.1r
  Big = 1E300r
  S = 'it''s'#13#10'ü'#255
  LS = L'short'
  U = U'ü'
  W = W'aü€𝄞'#55296
  Id = Other.Thing
  No = False
  Yes = True
  None = nil
  Bin = {
    0001FF}
  St = [a, b]
  Lst = (
    1
    (
      'x'))
  Col = <
    item [3]
      X = 1
    end
    item
    end>
  inherited Kid: TKid
  end
end
)";
  std::string text = ToText(b);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(cl::ObjectTextToBinary(text), b.Data());
}

// The byte a value of `valueText` gets as its type, when it is the only
// property: it follows "TPF0", "T", "A" and "P", each with its length byte.
std::uint8_t TypeOf(const std::string& valueText) {
  std::vector<std::uint8_t> b =
      cl::ObjectTextToBinary("object A: T\n  P = " + valueText + "\nend\n");
  return b.at(10);
}

TEST(TextFormTest, TextGoesBackToTheSmallestTypeUnlessMarked) {
  struct Case {
    std::string Text;
    int Type;
  } cases[] = {
      {"127", 2},         {"-128", 2},        {"128", 3},    {"-129", 3},
      {"32767", 3},       {"32768", 4},       {"-32769", 4}, {"2147483647", 4},
      {"-2147483648", 4}, {"2147483648", 19}, {"5i16", 3},   {"5I32", 4},
      {"5i64", 19},       {"1.5", 5},         {"1E3", 5},    {"1.5s", 15},
      {"2d", 17},         {"1.5r", 21},       {"1.5c", 16},  {"''", 6},
      {"L''", 12},        {"U'x'", 20},       {"W'x'", 18},  {"True", 9},
      {"false", 8},       {"NIL", 13},        {"clRed", 7},  {"[]", 11},
      {"()", 1},          {"<>", 14},         {"{}", 10},    {"X{0000000000000000FF7F}", 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypeOf(c.Text), c.Type) << c.Text;
  EXPECT_EQ(TypeOf("'" + std::string(255, 'x') + "'"), 6);
  EXPECT_EQ(TypeOf("'" + std::string(256, 'x') + "'"), 12);
}

TEST(TextFormTest, ReadsTheLooserSpellingsOfHandWrittenText) {
  // A byte order mark, CRLF line ends, upper-case words, strings joined with '+' across lines,
  // #$hex codes, an unnamed object, and properties called like keywords.
  std::string text =
      "\xEF\xBB\xBFOBJECT Form1 : TForm1\r\n"
      "  Caption = 'a' +\r\n"
      "    'b'#$41\r\n"
      "  end = 1\r\n"
      "  object = 2\r\n"
      "  Object TPanel\r\n"
      "  END\r\n"
      "End\r\n";
  EXPECT_EQ(ToText(cl::ObjectTextToBinary(text)),
            "object Form1: TForm1\n"
            "  Caption = 'abA'\n"
            "  end = 1\n"
            "  object = 2\n"
            "  object TPanel\n"
            "  end\n"
            "end\n");
}

TEST(TextFormTest, BadTextNamesTheLine) {
  struct Case {
    const char* Text;
    int Line;
    const char* What;
  } cases[] = {
      {"", 1, "Empty text"},
      {"thing A: T\nend\n", 1, "'object' expected"},
      {"object A: T\n  P = 'abc\nend\n", 2, "Unterminated string"},
      {"object A: T\n  P = 1\n", 3, "'end' of the object begun at line 1"},
      {"object A: T\n  P = )\nend\n", 2, "Value expected"},
      {"object A: T\n  P 1\nend\n", 2, "'=' expected"},
      {"object A: T\n  P = 5q\nend\n", 2, "Unknown number suffix"},
      {"object A: T\n  P = 70000i16\nend\n", 2, "does not fit"},
      {"object A: T\n  P = 9223372036854775808\nend\n", 2, "Integer out of range"},
      {"object A: T\n  P = 1.5E99999\nend\n", 2, "Real number out of range"},
      {"object A: T\n  P = 1.23456c\nend\n", 2, "Invalid currency"},
      {"object A: T\n  P = {\n  0A1\n  }\nend\n", 2, "Odd number of hex digits"},
      {"object A: T\n  P = {0G}\nend\n", 2, "in binary data"},
      {"object A: T\n  P = X{00}\nend\n", 2, "needs 10 bytes"},
      {"object A: T\n  P = Q'x'\nend\n", 2, "Unknown string kind"},
      {"object A: T\n  P = #256\nend\n", 2, "out of range for a string"},
      {"object A: T\n  P = W#65536\nend\n", 2, "out of range for a wide string"},
      {"object A: T\n  P = W'\xC3'\nend\n", 2, "Invalid UTF-8"},
      {"object A: T\n  P = 'a' + 1\nend\n", 2, "String expected after '+'"},
      {"object A: T\n  P = [a b]\nend\n", 2, "',' or ']' expected"},
      {"object A: T\n  P = (1\nend\n", 4, "')' expected"},
      {"object A: T\n  P = <\n    thing\n  >\nend\n", 3, "'item' or '>' expected"},
      {"object A: T\n  object B: T\n  end\n  P = 1\nend\n", 4, "Property after a child object"},
      {"object A: T\nend\nobject B: T\nend\n", 3, "Text after the end of the root object"},
      {"object A: T\n  P = ?\nend\n", 2, "Unexpected character '?'"},
      {"object A: T [x]\nend\n", 1, "Integer expected"},
  };
  for (const Case& c : cases) {
    try {
      cl::ObjectTextToBinary(c.Text);
      ADD_FAILURE() << "accepted: " << c.Text;
    } catch (const cl::EReadError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.What)) << c.Text;
      EXPECT_THAT(e.Message(), HasSubstr("at line " + std::to_string(c.Line))) << c.Text;
    }
  }
}

TEST(TextFormTest, LongNamesThatTheStreamCannotHoldAreRefused) {
  std::string longName(256, 'a');
  EXPECT_THROW(cl::ObjectTextToBinary("object A: T\n  " + longName + " = 1\nend\n"),
               cl::EReadError);
  EXPECT_THROW(cl::ObjectTextToBinary("object A: T\n  P = " + longName + "\nend\n"),
               cl::EReadError);
  // A class name's length byte of 0xF0 or more would read as an object prefix.
  EXPECT_THROW(cl::ObjectTextToBinary("object A: " + std::string(240, 'T') + "\nend\n"),
               cl::EReadError);
  EXPECT_NO_THROW(cl::ObjectTextToBinary("object A: " + std::string(239, 'T') + "\nend\n"));
}

struct BinaryCase {
  std::vector<std::uint8_t> Bytes;
  std::size_t Offset;
  const char* What;
};

void ExpectBinaryError(const BinaryCase& c) {
  try {
    ToText(c.Bytes);
    ADD_FAILURE() << "accepted: " << c.What;
  } catch (const cl::EReadError& e) {
    EXPECT_THAT(e.Message(), HasSubstr(c.What));
    EXPECT_THAT(e.Message(), HasSubstr("at offset " + std::to_string(c.Offset))) << e.Message();
  }
}

TBytes Header() {
  TBytes b;
  b.Signature().Object("T", "A");  // the first property starts at offset 8
  return b;
}

TEST(TextFormTest, BadBinaryNamesTheOffset) {
  BinaryCase cases[] = {
      {TBytes().Raw("TPF1").Object("T", "A").End().End(), 0, "Wrong signature"},
      {TBytes(), 0, "Empty stream"},
      {Header().Prop("P").Byte(22).End().End(), 10, "Unknown value type 22"},
      {Header().Prop("P").Byte(0).End().End(), 10, "Unexpected end of list"},
      {Header().Prop("P").Byte(6).Byte(200).Raw("abc"), 11, "String runs past the end"},
      {Header().Prop("P").Byte(12).LE(1000, 4).Raw("abc"), 11, "Length 1000 runs past the end"},
      {Header().Prop("P").Byte(10).LE(0xFFFFFFFFu, 4), 11, "Negative length -1"},
      {Header().Prop("P").Byte(18).LE(0x7FFFFFFF, 4).Raw("ab"), 11, "runs past the end"},
      {Header().Prop("P").Byte(14).Byte(6).Short("x").End().End().End(), 11,
       "Collection item is not a list"},
      {TBytes().Signature().Byte(0xF0).Object("T", "A").End().End(), 4,
       "Object prefix without flags"},
      {TBytes().Signature().Byte(0xF8).Object("T", "A").End().End(), 4, "Unknown object flags"},
      {TBytes().Signature().Byte(0xF2).Str("x").Object("T", "A").End().End(), 5,
       "Child position is not an integer"},
      {TBytes().Signature().Short("").Short("A").End().End(), 4, "Class name expected"},
      {Header().End().End().Byte(0), 10, "Data after the end of the root object"},
      // What the text form cannot spell.
      {Header().Prop("P").Ident("True").End().End(), 10, "Identifier 'True' cannot be written"},
      {Header().Prop("P").Ident("").End().End(), 10, "Identifier '' cannot be written"},
      {Header().Prop("Two words").Int8(1).End().End(), 8, "Property name 'Two words'"},
      {Header().Prop("P").Byte(11).Short("a-b").End().End().End(), 11, "Set member 'a-b'"},
      {TBytes().Signature().Object("T", "1A").End().End(), 4, "Object name '1A'"},
  };
  for (const BinaryCase& c : cases)
    ExpectBinaryError(c);
}

TEST(TextFormTest, EveryTruncationOfAStreamIsAReadError) {
  std::vector<std::uint8_t> full = cl::ObjectTextToBinary(TargetText);
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::vector<std::uint8_t> prefix(full.begin(), full.begin() + static_cast<long>(n));
    try {
      ToText(prefix);
      ADD_FAILURE() << "accepted a prefix of " << n << " bytes";
    } catch (const cl::EReadError& e) {
      EXPECT_THAT(e.Message(), HasSubstr("at offset ")) << n;
    }
  }
}

// A property holding `depth` lists, one inside the other. The root object
// counts as one level and the property's value as the first list.
std::vector<std::uint8_t> NestedLists(std::size_t depth) {
  TBytes b = Header();
  b.Prop("P");
  for (std::size_t i = 0; i < depth; ++i)
    b.Byte(1);
  for (std::size_t i = 0; i < depth; ++i)
    b.End();
  return b.End().End();
}

TEST(TextFormTest, NestingIsBoundedAt256LevelsInBothForms) {
  std::vector<std::uint8_t> atLimit = NestedLists(255);
  std::string text = ToText(atLimit);
  EXPECT_EQ(cl::ObjectTextToBinary(text), atLimit);
  ExpectBinaryError({NestedLists(256), 8 + 2 + 255, "Nesting deeper than 256 levels"});

  // A million levels of lists and of objects, in both forms: refused, with
  // the stack intact.
  ExpectBinaryError({NestedLists(1000000), 8 + 2 + 255, "Nesting deeper"});
  TBytes objects;
  objects.Signature();
  for (int i = 0; i < 1000000; ++i)
    objects.Object("T", "").End();
  ExpectBinaryError({objects, 4 + 256 * 4, "Nesting deeper"});

  std::string lists = "object A: T\n  P = " + std::string(1000000, '(') + "\nend\n";
  EXPECT_THROW(
      {
        try {
          cl::ObjectTextToBinary(lists);
        } catch (const cl::EReadError& e) {
          EXPECT_THAT(e.Message(), HasSubstr("Nesting deeper than 256 levels at line 2"));
          throw;
        }
      },
      cl::EReadError);
  std::string nestedObjects;
  for (int i = 0; i < 1000000; ++i)
    nestedObjects += "object T\n";
  EXPECT_THROW(
      {
        try {
          cl::ObjectTextToBinary(nestedObjects);
        } catch (const cl::EReadError& e) {
          EXPECT_THAT(e.Message(), HasSubstr("Nesting deeper than 256 levels at line 257"));
          throw;
        }
      },
      cl::EReadError);
}

// With a cap on its size, a result is given in full up to the very byte of
// the cap and refused one byte below it, whichever piece of text comes last:
// the end of an object, a list item, a collection item or a line of hex.
TEST(TextFormTest, ACappedResultFitsToTheByte) {
  TBytes deep = Header();
  deep.Prop("L").Byte(1).Byte(1).False().Nil().End().Int8(7).End();
  deep.Prop("C").Byte(14).Byte(2).Byte(0).Byte(1).Prop("X").True().End().End();
  deep.Prop("B").Byte(10).LE(40, 4).Raw(std::string(40, 'z'));
  deep.End().Object("TChild", "Kid").Prop("Q").Str("q").End().End().End();
  const std::vector<std::vector<std::uint8_t>> streams = {deep, Header().End().End(),
                                                          cl::ObjectTextToBinary(TargetText)};
  for (const std::vector<std::uint8_t>& bytes : streams) {
    const std::string text = ToText(bytes);
    EXPECT_EQ(cl::ObjectBinaryToText(bytes.data(), bytes.size(), text.size()), text);
    try {
      cl::ObjectBinaryToText(bytes.data(), bytes.size(), text.size() - 1);
      ADD_FAILURE() << "accepted one byte over the cap:\n" << text;
    } catch (const cl::EReadError& e) {
      EXPECT_THAT(e.Message(), HasSubstr("Text longer than the limit of " +
                                         std::to_string(text.size() - 1) + " bytes at offset "));
    }
    EXPECT_EQ(cl::ObjectTextToBinary(text, bytes.size()), bytes);
    EXPECT_THROW(
        {
          try {
            cl::ObjectTextToBinary(text, bytes.size() - 1);
          } catch (const cl::EReadError& e) {
            EXPECT_THAT(e.Message(), HasSubstr("Binary stream longer than the limit of " +
                                               std::to_string(bytes.size() - 1) + " bytes"));
            throw;
          }
        },
        cl::EReadError);
  }
}

// 250 lists deep, every 1-byte value becomes a line of about 500 bytes. The
// capped writer gives up near the start of the values, where the text first
// passes 16 times the input, instead of building all of it.
TEST(TextFormTest, ACappedWriterStopsWhereTheTextPassesTheCap) {
  TBytes b = Header();
  b.Prop("P");
  for (int i = 0; i < 250; ++i)
    b.Byte(1);
  for (int i = 0; i < 100000; ++i)
    b.False();
  for (int i = 0; i < 250; ++i)
    b.End();
  b.End().End();
  const std::size_t cap = 16 * b.Size();
  try {
    cl::ObjectBinaryToText(b.Data().data(), b.Size(), cap);
    ADD_FAILURE() << "accepted";
  } catch (const cl::EReadError& e) {
    // The text of the lists' openings comes first: the property's line up to
    // its first '(', then a line for each list inside it, indented by two
    // spaces a level from level 2 on. Each value then takes a line of its
    // own at level 251. The first value (at offset 8 + 2 + 250) whose line
    // passes the cap is the one named.
    std::size_t opening = std::string("object A: T\n  P = (").size();
    for (std::size_t level = 2; level <= 250; ++level)
      opening += 1 + 2 * level + 1;
    const std::size_t valueLine = 1 + 2 * 251 + 5;
    const std::size_t firstValue = 8 + 2 + 250;
    const std::size_t lastWritten = firstValue + (cap - opening) / valueLine;
    EXPECT_THAT(e.Message(), HasSubstr("Text longer than the limit of " + std::to_string(cap) +
                                       " bytes at offset " + std::to_string(lastWritten)));
  }
}

// What a conversion hands to a sink, piece by piece: joined, the very result
// of the whole conversion; a long result in several pieces of about a
// megabyte, and a long string as it stands, so that a caller that writes
// them out never holds the result; the same error when the result is
// refused after pieces went out; and the sink's own exception unchanged.
TEST(TextFormTest, ASinkGetsTheResultInPiecesWithTheSameErrors) {
  struct TCollected {
    std::string Joined;
    std::size_t Pieces = 0;
    std::size_t Largest = 0;
  };
  auto into = [](TCollected& c) {
    return [&c](std::string_view piece) {
      c.Joined += piece;
      ++c.Pieces;
      c.Largest = std::max(c.Largest, piece.size());
    };
  };
  auto message = [](auto convert) -> std::string {
    try {
      convert();
    } catch (const cl::EReadError& e) {
      return e.Message();
    }
    return "accepted";
  };
  const std::size_t none = std::numeric_limits<std::size_t>::max();
  const std::size_t megabyte = std::size_t{1} << 20;

  // 400000 values of one byte become 4 MB of text.
  TBytes b = Header();
  b.Prop("P").Byte(1);
  for (int i = 0; i < 400000; ++i)
    b.False();
  b.End().End().End();
  TCollected text;
  cl::ObjectBinaryToText(b.Data().data(), b.Size(), none, into(text));
  EXPECT_EQ(text.Joined, ToText(b.Data()));
  EXPECT_GE(text.Pieces, 3u);
  EXPECT_LT(text.Largest, megabyte + 100);
  const std::size_t cap = 2 * b.Size();
  std::string refused =
      message([&] { cl::ObjectBinaryToText(b.Data().data(), b.Size(), cap, [](auto) {}); });
  EXPECT_THAT(refused, HasSubstr("Text longer than the limit"));
  EXPECT_EQ(refused, message([&] { cl::ObjectBinaryToText(b.Data().data(), b.Size(), cap); }));

  // A string of 3 MB between two properties.
  std::string form = "object A: T\n  P = '" + std::string(3 * megabyte, 'a') + "'\n  Q = 1\nend\n";
  TCollected binary;
  cl::ObjectTextToBinary(form, none, into(binary));
  std::vector<std::uint8_t> whole = cl::ObjectTextToBinary(form);
  EXPECT_EQ(binary.Joined, std::string(whole.begin(), whole.end()));
  EXPECT_EQ(binary.Pieces, 3u);
  EXPECT_EQ(binary.Largest, 3 * megabyte);
  // Refused at the end, after the string went out.
  struct TRefusal {
    std::string Text;
    std::size_t Limit;
    const char* Error;
  };
  for (const TRefusal& bad :
       {TRefusal{form + "x", none, "Text after the end of the root object"},
        TRefusal{form, 3 * megabyte, "Binary stream longer than the limit"}}) {
    TCollected partial;
    std::string error =
        message([&] { cl::ObjectTextToBinary(bad.Text, bad.Limit, into(partial)); });
    EXPECT_THAT(error, HasSubstr(bad.Error));
    EXPECT_EQ(error, message([&] { cl::ObjectTextToBinary(bad.Text, bad.Limit); }));
    EXPECT_THAT(partial.Joined, HasSubstr(std::string(3 * megabyte, 'a')));
  }

  EXPECT_THROW(cl::ObjectTextToBinary(form, none, [](auto) { throw cl::EAbort("stop"); }),
               cl::EAbort);
}

}  // namespace
}  // namespace streamtest
