// The text form, parsed into the tree of a binary stream.
#include <cstdint>
#include <deque>
#include <limits>

#include "base/SysUtils.h"
#include "formstream/BinaryWriter.h"
#include "formstream/FormTree.h"
#include "formstream/RealText.h"
#include "formstream/TextSyntax.h"

namespace cl::stream {

namespace {

// The lexer makes one of these for each token and the parser branches on it. End is an ordinary
// token: once the text runs out each further scan returns it again, so looking ahead past the end
// is harmless.
enum class TTokenKind { End, Ident, Number, String, Binary, RawReal, Symbol };

// One token with its text still undecoded except for hex data. Number keeps its digits as text, so
// that the parser can choose integer, currency or real by the suffix before converting. The text
// given to the lexer must outlive the token, because Raw points into it.
struct TToken {
  TTokenKind Kind = TTokenKind::End;
  // Ident: the name; Number: the digits (with sign, fraction, exponent);
  // Symbol: the character; Binary and RawReal: the decoded bytes.
  std::string Text;
  // Number: the letters after the digits; String and RawReal: the kind
  // letter in front, if any.
  std::string Suffix;
  // String: its quoted runs and #NN codes as they stand in the text, checked
  // by the lexer and decoded by ForEachPiece. A view rather than the decoded
  // pieces, which would cost a node for every two characters of "#1#1...".
  std::string_view Raw;
  // The line where the token starts, counted from 1. A token of hex data may span several lines
  // and still reports its first.
  std::size_t Line = 0;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Takes hex digits only, so callers test with IsHexDigit first. Lower case letters come after
// upper case in ASCII, so one comparison with 'a' separates them: 'f' gives 15 and 'B' gives 11.
unsigned HexValue(char c) {
  if (IsDigit(c))
    return static_cast<unsigned>(c - '0');
  if (c >= 'a')
    return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Calls `text(run)` for each run of bytes between quotes (a doubled quote
// splits a run and comes as a run of its own) and `code(n)` for each #NN, in
// order, for the Raw of a string token that the lexer accepted.
template <class TText, class TCode>
void ForEachPiece(std::string_view raw, TText text, TCode code) {
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '\'') {
      ++i;
      for (;;) {
        std::size_t quote = raw.find('\'', i);
        // An empty run is not reported, so '' makes no call at all and the string simply stays
        // empty.
        if (quote > i)
          text(raw.substr(i, quote - i));
        i = quote + 1;
        if (i < raw.size() && raw[i] == '\'') {
          text(raw.substr(quote, 1));
          ++i;
          continue;
        }
        break;
      }
    } else {
      ++i;
      bool hex = raw[i] == '$';
      if (hex)
        ++i;
      std::uint32_t n = 0;
      // Cannot overflow: ScanString refused every code above 0x10FFFF while reading the same
      // digits.
      while (i < raw.size() && (hex ? IsHexDigit(raw[i]) : IsDigit(raw[i]))) {
        n = n * (hex ? 16 : 10) + (hex ? HexValue(raw[i]) : static_cast<unsigned>(raw[i] - '0'));
        ++i;
      }
      code(n);
    }
  }
}

// Splits the text into tokens on demand. Scan reads one token at FPos, Peek keeps tokens read
// early in FAhead, and Next takes them from there, so the parser can look ahead without the text
// being scanned twice.
class TLexer {
 public:
  explicit TLexer(std::string_view text) : FText(text) {
    // Editors may put a byte order mark in front of UTF-8 text.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF")
      FPos = 3;
  }

  // The reference stays valid while further tokens are peeked, because push_back on a deque does
  // not move its elements, but it dies when Next removes that token. Callers may hold Peek()
  // across Peek(1), not across Next().
  const TToken& Peek(std::size_t ahead = 0) {
    while (FAhead.size() <= ahead)
      FAhead.push_back(Scan());
    return FAhead[ahead];
  }

  TToken Next() {
    Peek();
    TToken t = std::move(FAhead.front());
    FAhead.pop_front();
    return t;
  }

  [[noreturn]] void Fail(const std::string& what, std::size_t line) const {
    throw EReadError(what + AtLine(line));
  }

 private:
  bool More() const { return FPos < FText.size(); }
  char Cur() const { return FText[FPos]; }
  bool At(char c) const { return More() && Cur() == c; }

  // Only '\n' counts as a line, with '\r' skipped as a blank, so "\r\n" advances the line number
  // once.
  void SkipBlanks() {
    while (More()) {
      char c = Cur();
      if (c == '\n')
        ++FLine;
      else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
        return;
      ++FPos;
    }
  }

  static std::string Show(char c) {
    // The cast keeps bytes above 127 from turning negative where char is signed: 0xC3 is shown as
    // #195.
    auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127)
      return std::string("'") + c + "'";
    // Appended rather than "#" + ...: GCC 12 at -O3 inlines that operator+
    // into a false -Wrestrict warning about its own memcpy.
    std::string code = "#";
    code += std::to_string(b);
    return code;
  }

  TToken Scan() {
    SkipBlanks();
    TToken t;
    t.Line = FLine;
    if (!More())
      return t;
    char c = Cur();
    if (IsIdentStart(c)) {
      // A minus sign belongs to a number only with a digit right behind it. A lone '-' is not
      // among the symbols either, so it ends in the error below.
      ScanIdent(t);
    } else if (IsDigit(c) || (c == '-' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
      ScanNumber(t);
    } else if (c == '\'' || c == '#') {
      ScanString(t);
    } else if (c == '{') {
      t.Kind = TTokenKind::Binary;
      t.Text = ScanHex();
    } else if (std::string_view("=:[](),<>+").find(c) != std::string_view::npos) {
      t.Kind = TTokenKind::Symbol;
      t.Text = std::string(1, c);
      ++FPos;
    } else {
      Fail("Unexpected character " + Show(c), FLine);
    }
    return t;
  }

  void ScanIdent(TToken& t) {
    t.Kind = TTokenKind::Ident;
    std::size_t start = FPos;
    for (;;) {
      while (More() && IsIdentChar(Cur()))
        ++FPos;
      // A dot joins the name only when another name part follows, so Font.Size is one token. In
      // "Font." the dot is left over and the next scan refuses it.
      if (At('.') && FPos + 1 < FText.size() && IsIdentStart(FText[FPos + 1]))
        ++FPos;
      else
        break;
    }
    t.Text = std::string(FText.substr(start, FPos - start));
    // A kind letter directly in front of a string or of a raw real.
    if (t.Text.size() == 1 && (At('\'') || At('#'))) {
      // Clearing bit 0x20 turns a lower case ASCII letter into upper case, so l'x' and L'x' mean
      // the same. The letter must touch the quote: with a blank between, it is an ordinary name
      // followed by a string.
      char kind = static_cast<char>(t.Text[0] & ~0x20);
      if (kind != 'L' && kind != 'U' && kind != 'W')
        Fail("Unknown string kind " + t.Text, t.Line);
      ScanString(t);
      // ScanString sets only Kind and Raw, so the letter can be stored after it. Raw starts at the
      // quote and does not include the letter.
      t.Suffix = std::string(1, kind);
    } else if (t.Text.size() == 1 && At('{')) {
      char kind = static_cast<char>(t.Text[0] & ~0x20);
      if (kind != 'X' && kind != 'S' && kind != 'R' && kind != 'D')
        Fail("Unknown real kind " + t.Text, t.Line);
      t.Kind = TTokenKind::RawReal;
      t.Suffix = std::string(1, kind);
      t.Text = ScanHex();
    }
  }

  void ScanNumber(TToken& t) {
    t.Kind = TTokenKind::Number;
    std::size_t start = FPos;
    if (At('-'))
      ++FPos;
    while (More() && IsDigit(Cur()))
      ++FPos;
    if (At('.')) {
      ++FPos;
      if (!More() || !IsDigit(Cur()))
        Fail("Digits expected after '.'", FLine);
      while (More() && IsDigit(Cur()))
        ++FPos;
    }
    // The 'e' is consumed only if digits follow, after an optional sign. In "1e" it stays behind
    // and becomes the suffix, which Number then refuses as unknown.
    if (At('e') || At('E')) {
      std::size_t k = FPos + 1;
      if (k < FText.size() && (FText[k] == '+' || FText[k] == '-'))
        ++k;
      if (k < FText.size() && IsDigit(FText[k])) {
        FPos = k;
        while (More() && IsDigit(Cur()))
          ++FPos;
      }
    }
    t.Text = std::string(FText.substr(start, FPos - start));
    // Everything name-like that touches the digits is the suffix, whether known or not: "5i16"
    // gives Text 5 and Suffix i16, "1.5c" gives 1.5 and c. Number decides which suffixes are
    // valid.
    std::size_t suffix = FPos;
    while (More() && IsIdentChar(Cur()))
      ++FPos;
    t.Suffix = std::string(FText.substr(suffix, FPos - suffix));
  }

  // Checks a string's pieces; the parser decodes them from Raw.
  void ScanString(TToken& t) {
    t.Kind = TTokenKind::String;
    std::size_t begin = FPos;
    // Quoted runs and codes that touch form one token, so 'a'#13'b' needs no '+'. Its pieces must
    // be accepted here exactly as ForEachPiece walks them, so a change to one needs the same
    // change in the other.
    while (At('\'') || At('#')) {
      if (Cur() == '\'') {
        ++FPos;
        for (;;) {
          // A quoted run may not cross a line end. A missing quote is thus reported on its own
          // line and does not swallow the following ones.
          if (!More() || Cur() == '\n' || Cur() == '\r')
            Fail("Unterminated string", t.Line);
          if (Cur() == '\'') {
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          ++FPos;
        }
      } else {
        ++FPos;
        std::uint32_t code = 0;
        bool hex = At('$');
        if (hex)
          ++FPos;
        std::size_t start = FPos;
        while (More() && (hex ? IsHexDigit(Cur()) : IsDigit(Cur()))) {
          code = code * (hex ? 16 : 10) + (hex ? HexValue(Cur()) : Cur() - '0');
          // Testing after each digit also prevents overflow: a code of at most 0x10FFFF times 16
          // plus 15 still fits in 32 bits. The tighter limits of narrow and wide strings are
          // applied by String, which knows the kind.
          if (code > 0x10FFFF)
            Fail("Character code out of range", FLine);
          ++FPos;
        }
        if (FPos == start)
          Fail("Character code expected after '#'", FLine);
      }
    }
    t.Raw = FText.substr(begin, FPos - begin);
  }

  // Decodes from the opening brace to the closing one, for both binary data and raw reals. Empty
  // braces give no bytes; whether that length is acceptable is left to the caller.
  std::string ScanHex() {
    std::size_t line = FLine;
    ++FPos;  // the brace
    std::string bytes;
    // Two hex digits a byte, up to the closing brace.
    std::size_t close = FText.find('}', FPos);
    // Blanks and line ends between the digits make this an upper estimate, so the string need not
    // grow while it is filled.
    if (close != std::string_view::npos)
      bytes.reserve((close - FPos) / 2);
    // Holds the first digit of a byte until its second arrives, or -1 between bytes. It survives
    // blanks and line ends, so "4 1" is the single byte 0x41.
    int pending = -1;
    for (;;) {
      if (!More())
        Fail("Unterminated binary data", line);
      char c = Cur();
      ++FPos;
      if (c == '}')
        break;
      if (c == '\n') {
        ++FLine;
      } else if (IsHexDigit(c)) {
        if (pending < 0) {
          pending = static_cast<int>(HexValue(c));
        } else {
          bytes += static_cast<char>(pending * 16 + static_cast<int>(HexValue(c)));
          pending = -1;
        }
      } else if (c != ' ' && c != '\t' && c != '\r') {
        Fail("Unexpected character " + Show(c) + " in binary data", FLine);
      }
    }
    if (pending >= 0)
      Fail("Odd number of hex digits in binary data", line);
    return bytes;
  }

  std::string_view FText;
  std::size_t FPos = 0;
  std::size_t FLine = 1;
  std::deque<TToken> FAhead;
};

// Low byte first: 0x20AC is stored as AC 20. The unit must be at most 0xFFFF, or its upper bits
// are lost.
void AppendUtf16(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Decodes the UTF-8 of a quoted run of a wide string into UTF-16 units.
bool AppendWideText(std::string& out, std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The sequence length follows from the lead byte. Continuation bytes, C0, C1 and F5 upwards
    // cannot start a sequence and give 0.
    std::size_t n = b < 0x80                 ? 1
                    : b >= 0xC2 && b <= 0xDF ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || s.size() - i < n)
      return false;
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Refuses forms longer than needed, such as E0 80 80 for zero, as well as surrogates and
    // values past U+10FFFF. A lone surrogate can still be written as a #NN code, which does not
    // pass through here.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (cp >= 0x10000) {
      // Above U+FFFF a character takes two units, each carrying 10 bits of the value less 0x10000.
      // U+1F600 leaves 0xF600, which gives D83D and DE00.
      AppendUtf16(out, 0xD800 + ((cp - 0x10000) >> 10));
      AppendUtf16(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      AppendUtf16(out, cp);
    }
    i += n;
  }
  return true;
}

// Recursive descent over the tokens, writing to FOut as it goes. Each container opened in the
// writer must be closed by its own End call, so the order of the FOut calls is the structure of
// the stream. After an error the output is left incomplete.
class TTextParser {
 public:
  TTextParser(std::string_view text, TBinaryWriter& out) : FLex(text), FOut(out) {}

  // Writes the stream that the text stands for to the writer.
  void Parse() {
    const TToken& first = FLex.Peek();
    if (first.Kind == TTokenKind::End)
      FLex.Fail("Empty text", first.Line);
    if (!IsObjectWord(first))
      FLex.Fail("'object' expected", first.Line);
    Object(1);
    const TToken& rest = FLex.Peek();
    if (rest.Kind != TTokenKind::End)
      FLex.Fail("Text after the end of the root object", rest.Line);
  }

 private:
  [[noreturn]] void Fail(const std::string& what, std::size_t line) const { FLex.Fail(what, line); }

  // Every recursive path through Object, Value and Item passes this test before going deeper,
  // which bounds the use of the call stack for hostile or broken nesting.
  void CheckDepth(int depth, std::size_t line) const {
    if (depth > MaxNesting)
      Fail("Nesting deeper than " + std::to_string(MaxNesting) + " levels", line);
  }

  static bool IsWord(const TToken& t, std::string_view word) {
    return t.Kind == TTokenKind::Ident && SameWord(t.Text, word);
  }
  static bool IsSymbol(const TToken& t, char c) {
    return t.Kind == TTokenKind::Symbol && t.Text[0] == c;
  }
  static bool IsObjectWord(const TToken& t) {
    return IsWord(t, "object") || IsWord(t, "inherited") || IsWord(t, "inline");
  }
  // A keyword stands at the start of a line of an object's body unless an
  // '=' follows it, which makes it the name of a property.
  bool KeywordAhead(bool (*test)(const TToken&)) {
    return test(FLex.Peek()) && !IsSymbol(FLex.Peek(1), '=');
  }

  void Expect(char symbol) {
    TToken t = FLex.Next();
    if (!IsSymbol(t, symbol))
      Fail(std::string("'") + symbol + "' expected", t.Line);
  }

  // `what` begins the error message. The length limit of 255 is tested apart from the form of the
  // name, so that each gets its own message.
  std::string PlainName(const char* what) {
    TToken t = FLex.Next();
    if (t.Kind != TTokenKind::Ident || !IsIdentifier(t.Text, false))
      Fail(std::string(what) + " expected", t.Line);
    if (t.Text.size() > 255)
      Fail(std::string(what) + " longer than 255 characters", t.Line);
    return t.Text;
  }

  // Each piece goes to the stream as soon as it is read; an object's head
  // once its child position is known.
  void Object(int depth) {
    TToken keyword = FLex.Next();
    TObjectHead obj;
    CheckDepth(depth, keyword.Line);
    if (IsWord(keyword, "inherited"))
      obj.Flags |= FlagInherited;
    if (IsWord(keyword, "inline"))
      obj.Flags |= FlagInline;
    // "inherited inline X..." has both flags; in "inherited inline: T" and a
    // bare "inherited inline", the word is the object's name or class.
    if ((obj.Flags & FlagInherited) != 0 && IsWord(FLex.Peek(), "inline") &&
        FLex.Peek(1).Kind == TTokenKind::Ident && FLex.Peek(1).Line == FLex.Peek().Line) {
      FLex.Next();
      obj.Flags |= FlagInline;
    }
    std::string first = PlainName("Class name");
    if (IsSymbol(FLex.Peek(), ':')) {
      FLex.Next();
      obj.Name = first;
      obj.ClassName = PlainName("Class name");
    } else {
      obj.ClassName = first;
    }
    // Stricter than the 255 that PlainName allows: 0xF0 is 240, so 239 characters pass and 240 are
    // refused. The object's name keeps the wider limit.
    if (obj.ClassName.size() >= 0xF0)
      Fail("Class name longer than 239 characters", keyword.Line);
    if (IsSymbol(FLex.Peek(), '[')) {
      FLex.Next();
      obj.Flags |= FlagChildPos;
      obj.Position = IntegerValue(depth + 1);
      Expect(']');
    }
    // From here on the head is fixed in the output, so flags, position and both names must be
    // complete before this call.
    FOut.Object(obj.Flags, obj.Position, obj.ClassName, obj.Name);
    bool children = false;
    for (;;) {
      const TToken& t = FLex.Peek();
      if (KeywordAhead([](const TToken& k) { return IsWord(k, "end"); })) {
        FLex.Next();
        break;
      }
      if (KeywordAhead(IsObjectWord)) {
        // An object holds two lists, properties and then children, each closed by one End. The
        // first child closes the property list, and later children must not close it again.
        if (!children)
          FOut.End();
        children = true;
        Object(depth + 1);
        continue;
      }
      if (t.Kind == TTokenKind::End)
        Fail("'end' of the object begun at line " + std::to_string(keyword.Line) + " expected",
             t.Line);
      // The property list is already closed in the stream once a child was written, so a later
      // property has nowhere to go.
      if (children)
        Fail("Property after a child object", t.Line);
      Property(depth);
    }
    // Without children the property list is still open and is closed here; the second End closes
    // the child list, empty or not. Every object thus makes exactly two End calls of its own.
    if (!children)
      FOut.End();
    FOut.End();
  }

  void Property(int depth) {
    TToken name = FLex.Next();
    // Only the token kind is tested, unlike in PlainName, so a dotted name such as Font.Size is
    // accepted.
    if (name.Kind != TTokenKind::Ident)
      Fail("Property name expected", name.Line);
    if (name.Text.size() > 255)
      Fail("Property name longer than 255 characters", name.Line);
    Expect('=');
    FOut.PropertyName(name.Text);
    Value(depth + 1);
  }

  // An integer with an optional width marker, as the child position and the
  // order of a collection item need.
  TFormValue IntegerValue(int depth) {
    TToken t = FLex.Next();
    CheckDepth(depth, t.Line);
    if (t.Kind != TTokenKind::Number)
      Fail("Integer expected", t.Line);
    // Number fills this only for a real, and a real is refused below, so the returned value never
    // views the local string.
    std::string unused;
    TFormValue v = Number(t, unused);
    if (!IsIntegerType(v.Type))
      Fail("Integer expected", t.Line);
    return v;
  }

  // A real's payload goes to `payload`, which the value's Bytes then view.
  TFormValue Number(const TToken& t, std::string& payload) {
    TFormValue v;
    v.Where = t.Line;
    bool integral = t.Text.find_first_of(".eE") == std::string::npos;
    const std::string& s = t.Suffix;
    // A width suffix counts only on plain digits: "1.0i16" falls through and ends as an unknown
    // suffix. Plain digits with a real's letter, such as "5s", go on to the reals below.
    if (integral && (s.empty() || SameWord(s, "i16") || SameWord(s, "i32") || SameWord(s, "i64"))) {
      v.Int = ParseInteger(t);
      v.Type = s.empty()            ? IntegerTypeFor(v.Int)
               : SameWord(s, "i16") ? TValueType::Int16
               : SameWord(s, "i32") ? TValueType::Int32
                                    : TValueType::Int64;
      // Matters for an explicit width only: "70000i16" is refused rather than cut to 16 bits.
      if (!FitsIntegerType(v.Type, v.Int))
        Fail(t.Text + " does not fit in " + s, t.Line);
      return v;
    }
    if (SameWord(s, "c")) {
      v.Type = TValueType::Currency;
      if (!TextToCurrency(t.Text, v.Int))
        Fail("Invalid currency value " + t.Text, t.Line);
      return v;
    }
    // With no suffix the text has a '.' or an exponent here, because plain digits returned above
    // as an integer.
    if (s.empty())
      v.Type = TValueType::Extended;
    else if (SameWord(s, "s"))
      v.Type = TValueType::Single;
    else if (SameWord(s, "r"))
      v.Type = TValueType::Double;
    else if (SameWord(s, "d"))
      v.Type = TValueType::Date;
    else
      Fail("Unknown number suffix '" + s + "'", t.Line);
    if (!TextToReal(v.Type, t.Text, payload))
      Fail("Real number out of range: " + t.Text, t.Line);
    v.Bytes = payload;
    return v;
  }

  std::int64_t ParseInteger(const TToken& t) {
    std::size_t i = 0;
    bool negative = t.Text[0] == '-';
    if (negative)
      i = 1;
    // The negative range reaches one further than the positive, so "-9223372036854775808" is
    // accepted while the same digits without the sign are not.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; i < t.Text.size(); ++i) {
      auto d = static_cast<std::uint64_t>(t.Text[i] - '0');
      // Tests before multiplying, so that the product cannot wrap. At 922337203685477580 a last
      // digit of 7 passes for a positive number, while 8 lowers the bound to 922337203685477579
      // and fails.
      if (magnitude > (limit - d) / 10)
        Fail("Integer out of range: " + t.Text, t.Line);
      magnitude = magnitude * 10 + d;
    }
    // Negates in unsigned arithmetic, because the magnitude 2^63 of the smallest value has no
    // positive int64 to negate.
    return negative ? static_cast<std::int64_t>(~magnitude + 1)
                    : static_cast<std::int64_t>(magnitude);
  }

  // A string token and the pieces joined to it with '+'.
  void String(TToken t) {
    TFormValue v;
    v.Where = t.Line;
    std::string bytes;
    // Taken from the first piece before `t` is replaced by later ones. It holds for the whole
    // string, which is why a piece after '+' may not bring a letter of its own.
    char kind = t.Suffix.empty() ? 0 : t.Suffix[0];
    bool wide = kind == 'W';
    for (;;) {
      // A piece decodes to at most as many bytes as it has characters, two
      // each for a wide string; reserving that spares the copies of growing
      // one long string step by step.
      bytes.reserve(bytes.size() + (wide ? 2 : 1) * t.Raw.size());
      ForEachPiece(
          t.Raw,
          [&](std::string_view run) {
            if (!wide)
              bytes += run;
            else if (!AppendWideText(bytes, run))
              Fail("Invalid UTF-8 in a wide string", t.Line);
          },
          [&](std::uint32_t code) {
            if (wide) {
              // A wide code is one UTF-16 unit, so a character above U+FFFF needs two codes. In
              // the other kinds a code is one byte: #255 passes and #256 does not.
              if (code > 0xFFFF)
                Fail("Character code out of range for a wide string", t.Line);
              AppendUtf16(bytes, code);
            } else {
              if (code > 0xFF)
                Fail("Character code out of range for a string", t.Line);
              bytes += static_cast<char>(code);
            }
          });
      if (!IsSymbol(FLex.Peek(), '+'))
        break;
      FLex.Next();
      t = FLex.Next();
      if (t.Kind != TTokenKind::String || !t.Suffix.empty())
        Fail("String expected after '+'", t.Line);
    }
    switch (kind) {
      case 'L':
        v.Type = TValueType::LString;
        break;
      case 'U':
        v.Type = TValueType::Utf8String;
        break;
      case 'W':
        v.Type = TValueType::WString;
        break;
      default:
        // The length is that of all joined pieces after decoding: 255 bytes give a String, 256 an
        // LString.
        v.Type = bytes.size() > 255 ? TValueType::LString : TValueType::String;
        break;
    }
    v.Bytes = bytes;
    FOut.Value(v);
  }

  void Value(int depth) {
    TToken t = FLex.Next();
    CheckDepth(depth, t.Line);
    TFormValue v;
    v.Where = t.Line;
    switch (t.Kind) {
      case TTokenKind::Number: {
        std::string payload;
        FOut.Value(Number(t, payload));
        return;
      }
      case TTokenKind::String:
        String(std::move(t));
        return;
      case TTokenKind::Binary:
        v.Type = TValueType::Binary;
        v.Bytes = t.Text;
        FOut.Value(v);
        return;
      case TTokenKind::RawReal:
        v.Type = t.Suffix == "X"   ? TValueType::Extended
                 : t.Suffix == "S" ? TValueType::Single
                 : t.Suffix == "R" ? TValueType::Double
                                   : TValueType::Date;
        // The bytes are taken over without conversion, so their number is the only thing tested.
        if (t.Text.size() != RealPayloadSize(v.Type))
          Fail("A raw " + t.Suffix + " real needs " + std::to_string(RealPayloadSize(v.Type)) +
                   " bytes",
               t.Line);
        v.Bytes = t.Text;
        FOut.Value(v);
        return;
      case TTokenKind::Ident:
        if (SameWord(t.Text, "True")) {
          v.Type = TValueType::True;
        } else if (SameWord(t.Text, "False")) {
          v.Type = TValueType::False;
        } else if (SameWord(t.Text, "nil")) {
          v.Type = TValueType::Nil;
        } else {
          if (t.Text.size() > 255)
            Fail("Identifier longer than 255 characters", t.Line);
          v.Type = TValueType::Ident;
          v.Bytes = t.Text;
        }
        FOut.Value(v);
        return;
      case TTokenKind::Symbol:
        switch (t.Text[0]) {
          case '[':
            Set();
            return;
          case '(':
            v.Type = TValueType::List;
            FOut.Value(v);
            // Elements follow one another without a separator. The test for the end of the text
            // lets the error name the missing ')' rather than a missing value.
            while (!IsSymbol(FLex.Peek(), ')')) {
              if (FLex.Peek().Kind == TTokenKind::End)
                Fail("')' expected", FLex.Peek().Line);
              Value(depth + 1);
            }
            FLex.Next();
            FOut.End();
            return;
          case '<':
            v.Type = TValueType::Collection;
            FOut.Value(v);
            // Needs no test for the end of the text, since Item refuses any token other than the
            // word item.
            while (!IsSymbol(FLex.Peek(), '>'))
              Item(depth + 1);
            FLex.Next();
            FOut.End();
            return;
          default:
            break;
        }
        break;
      case TTokenKind::End:
        break;
    }
    Fail("Value expected", t.Line);
  }

  void Set() {
    TFormValue v;
    v.Type = TValueType::Set;
    FOut.Value(v);
    // The empty set is handled apart because the loop starts by demanding a member. For the same
    // reason a comma before the ']' is an error, as in "[a,]".
    if (IsSymbol(FLex.Peek(), ']')) {
      FLex.Next();
      FOut.End();
      return;
    }
    for (;;) {
      FOut.SetMember(PlainName("Set member"));
      TToken t = FLex.Next();
      if (IsSymbol(t, ']')) {
        FOut.End();
        return;
      }
      if (!IsSymbol(t, ','))
        Fail("',' or ']' expected", t.Line);
    }
  }

  void Item(int depth) {
    TToken t = FLex.Next();
    CheckDepth(depth, t.Line);
    if (!IsWord(t, "item"))
      Fail("'item' or '>' expected", t.Line);
    TFormItem item;
    item.Where = t.Line;
    if (IsSymbol(FLex.Peek(), '[')) {
      FLex.Next();
      // Type and value are both kept, so an order written as "3i32" keeps its width.
      TFormValue order = IntegerValue(depth + 1);
      item.HasOrder = true;
      item.OrderType = order.Type;
      item.Order = order.Int;
      Expect(']');
    }
    FOut.Item(item);
    for (;;) {
      // An item holds properties only and so needs a single End, unlike an object. A word such as
      // object is not special here and is read as a property name.
      if (KeywordAhead([](const TToken& k) { return IsWord(k, "end"); })) {
        FLex.Next();
        FOut.End();
        return;
      }
      if (FLex.Peek().Kind == TTokenKind::End)
        Fail("'end' of the item begun at line " + std::to_string(t.Line) + " expected",
             FLex.Peek().Line);
      Property(depth);
    }
  }

  // The head of an object as it is read, until it can be written.
  struct TObjectHead {
    std::uint8_t Flags = 0;
    TFormValue Position;
    std::string ClassName;
    std::string Name;
  };

  TLexer FLex;
  TBinaryWriter& FOut;
};

}  // namespace

std::vector<std::uint8_t> ParseTextForm(std::string_view text) {
  TBinaryWriter out;
  // An error leaves by exception, so the caller gets either the whole stream or nothing.
  TTextParser(text, out).Parse();
  return out.Take();
}

std::size_t ParseTextForm(std::string_view text,
                          const std::function<void(std::string_view)>& sink) {
  TBinaryWriter out(&sink);
  TTextParser(text, out).Parse();
  // Must follow a completed parse and is skipped when Parse throws, though the sink may have
  // received pieces by then. The returned size lets the caller apply its limit; none is tested
  // here.
  out.Finish();
  return out.Size();
}

}  // namespace cl::stream
