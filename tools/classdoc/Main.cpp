// classdoc [OUT]: writes the reference of the registered classes
// (docs/classes.md) from the class registry, to OUT or to standard output.
//
// The classes are the ones a program on the aligning panel registers: the
// class library's and the standard controls' (RegisterStandardClasses) and
// TAligningPanel. Every fact in the reference is read from the registry
// (TypInfo.h), never from a table of this tool's own, so that the reference
// follows the classes: the test command compares docs/classes.md with what
// this tool writes, and `cmake --build build --target classes-doc` writes it
// again. The output holds nothing that changes from run to run or from
// build to build (no addresses, no dates, no paths).
//
// OUT is replaced only by the complete new reference (cl::TOutputFile, as
// formconv and formview write). Exit status: 0 on success, 1 when OUT cannot
// be written or two events give one type name to two shapes (below), 2 for
// a wrong command line; --help (or -h) prints the usage.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "alpanel/AlPanel.h"
#include "base/OutputFile.h"
#include "base/SysUtils.h"
#include "classlib/TypInfo.h"
#include "controls/StandardControls.h"

namespace {

using cl::TClassInfo;
using cl::TPropInfo;
using cl::TTypeKind;

const char* const Usage =
    "usage: classdoc [OUT]\n"
    "       classdoc --help\n"
    "Writes the reference of the registered classes (their ancestry, published\n"
    "properties and events) as Markdown to OUT, or to standard output.\n"
    "OUT is replaced only once the whole reference is written.\n";

// Registers what a program on the aligning panel registers (the program's
// own form class aside, which publishes nothing of its own).
void RegisterClasses() {
  cl::RegisterStandardClasses();
  cl::RegisterClass(alpanel::TAligningPanel::StaticClassInfo());
}

// A table cell: a '|' would end the cell early.
std::string Cell(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '|')
      out += '\\';
    out += ch;
  }
  return out;
}

// The anchor GitHub-style Markdown gives a heading that is one class name.
std::string Anchor(const std::string& className) {
  std::string out;
  for (char ch : className)
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::string Link(const std::string& className) {
  return "[" + className + "](#" + Anchor(className) + ")";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names)
    out += (out.empty() ? "" : ", ") + name;
  return out;
}

std::string TypeText(const TPropInfo& p) {
  switch (p.Kind) {
    case TTypeKind::Integer: {
      std::string text = p.TypeName;
      if (p.MinValue != INT32_MIN || p.MaxValue != INT32_MAX)
        text += " (" + cl::IntToStr(p.MinValue) + " to " + cl::IntToStr(p.MaxValue) + ")";
      return text;
    }
    case TTypeKind::Enumeration:
    case TTypeKind::Set:
      return p.TypeName + ": " + Joined(p.Enum->Names);
    case TTypeKind::Class:
      return Link(p.RefClass->Name()) + " (nested object)";
    case TTypeKind::Component:
      return Link(p.RefClass->Name()) + " (reference)";
    case TTypeKind::Boolean:
    case TTypeKind::String:
    case TTypeKind::StringList:
    case TTypeKind::Method:
      return p.TypeName;
  }
  return p.TypeName;
}

// The value a stored form leaves out, as a stored form would write it.
std::string DefaultText(const TPropInfo& p) {
  if (p.StoredWhen == "never")
    return "-";
  switch (p.Kind) {
    case TTypeKind::Integer:
    case TTypeKind::Boolean:
    case TTypeKind::Enumeration:
    case TTypeKind::Set:
      break;
    case TTypeKind::String:
      return "''";
    case TTypeKind::StringList:
      return "empty";
    case TTypeKind::Component:
      return "nil";
    case TTypeKind::Class:
    case TTypeKind::Method:
      return "-";
  }
  if (!p.Default)
    return "none";
  std::int64_t value = *p.Default;
  std::string ident;
  switch (p.Kind) {
    case TTypeKind::Boolean:
      return value != 0 ? "True" : "False";
    case TTypeKind::Enumeration:
      if (value >= 0 && static_cast<std::uint64_t>(value) < p.Enum->Names.size())
        return p.Enum->Names[static_cast<std::size_t>(value)];
      // A default outside the enumeration is a fault of the class; show it
      // as it is rather than hide it.
      return cl::IntToStr(value) + " (no value of " + p.TypeName + ")";
    case TTypeKind::Set: {
      std::vector<std::string> members;
      for (std::size_t bit = 0; bit < 64; ++bit)
        if ((static_cast<std::uint64_t>(value) >> bit) & 1)
          members.push_back(bit < p.Enum->Names.size() ? p.Enum->Names[bit]
                                                       : cl::IntToStr(bit) + " (no member)");
      // Appended in steps: g++ 12's -Wrestrict misreads "[" + a temporary
      // at -O3.
      std::string text = "[";
      text += Joined(members);
      text += "]";
      return text;
    }
    default:
      if (p.Idents != nullptr && p.Idents->ToIdent(value, ident))
        return ident;
      return cl::IntToStr(value);
  }
}

// When a stored form holds the property: FormWriter stores it when its
// stored test passes and its value is not the default (a nested object by
// its own properties).
std::string StoredText(const TPropInfo& p) {
  if (p.StoredWhen == "never")
    return "never";
  bool hasDefault = p.Kind == TTypeKind::String || p.Kind == TTypeKind::StringList ||
                    p.Kind == TTypeKind::Component || p.Default.has_value();
  std::string test = p.StoredWhen.empty() ? "" : "if " + p.StoredWhen;
  if (p.Kind == TTypeKind::Class)
    return (test.empty() ? "always" : test) + ", by its properties";
  if (!hasDefault)
    return test.empty() ? "always" : test;
  return test.empty() ? "unless default" : test + ", unless default";
}

std::string Ancestry(const TClassInfo& info) {
  std::string text = info.Name();
  for (const TClassInfo* c = info.Parent(); c != nullptr; c = c->Parent())
    text += " → " + c->Name();
  return text;
}

void ClassSection(std::ostream& out, const TClassInfo& info, bool registered) {
  out << "## " << info.Name() << "\n\n" << Ancestry(info) << ".";
  if (!registered)
    out << " Not registered: stored as part of the property that holds it.";
  else if (info.Creator() != nullptr)
    out << " A stored form may make it by name.";
  else
    out << " Not made by name: a stored form makes only its descendants.";
  out << "\n\n";
  std::vector<const TPropInfo*> props;
  std::vector<const TPropInfo*> events;
  for (const TPropInfo* p : info.Properties())
    (p->Kind == TTypeKind::Method ? events : props).push_back(p);
  if (props.empty()) {
    out << "No published properties.\n\n";
  } else {
    out << "| Property | Type | Default | Stored |\n|---|---|---|---|\n";
    for (const TPropInfo* p : props)
      out << "| " << Cell(p->Name) << " | " << Cell(TypeText(*p)) << " | " << Cell(DefaultText(*p))
          << " | " << Cell(StoredText(*p)) << " |\n";
    out << "\n";
  }
  if (events.empty()) {
    out << "No published events.\n\n";
  } else {
    out << "| Event | Type |\n|---|---|\n";
    for (const TPropInfo* p : events)
      out << "| " << Cell(p->Name) << " | " << Cell(p->TypeName) << " |\n";
    out << "\n";
  }
}

// Nested objects that no registry entry names, reached through the Class
// properties of `classes` and of those objects in turn, by name.
std::vector<const TClassInfo*> NestedClasses(const std::vector<const TClassInfo*>& classes) {
  std::set<std::string> registered;
  for (const TClassInfo* c : classes)
    registered.insert(c->Name());
  std::vector<const TClassInfo*> found;
  std::set<std::string> seen;
  std::vector<const TClassInfo*> todo = classes;
  while (!todo.empty()) {
    const TClassInfo* c = todo.back();
    todo.pop_back();
    for (const TPropInfo* p : c->Properties())
      if (p->Kind == TTypeKind::Class && !registered.count(p->RefClass->Name()) &&
          seen.insert(p->RefClass->Name()).second) {
        found.push_back(p->RefClass);
        todo.push_back(p->RefClass);
      }
  }
  std::sort(found.begin(), found.end(),
            [](const TClassInfo* a, const TClassInfo* b) { return a->Name() < b->Name(); });
  return found;
}

// An event's type name is written by hand beside its registration, since
// the registry cannot see a C++ alias. Two events that give one name to two
// shapes show that one of those names is wrong: raises then, naming both.
void CheckEventTypeNames(const std::vector<const TClassInfo*>& classes) {
  std::map<std::string, std::pair<std::type_index, std::string>> shapes;
  for (const TClassInfo* c : classes)
    for (const TPropInfo* p : c->Properties()) {
      if (p->Kind != TTypeKind::Method)
        continue;
      std::string where = c->Name() + "." + p->Name;
      auto [it, inserted] = shapes.emplace(p->TypeName, std::pair(p->Signature, where));
      if (!inserted && it->second.first != p->Signature)
        throw cl::Exception("the events " + it->second.second + " and " + where +
                            " are both called " + p->TypeName + " but differ in shape");
    }
}

std::string Reference() {
  RegisterClasses();
  std::vector<const TClassInfo*> classes = cl::RegisteredClasses();
  std::vector<const TClassInfo*> nested = NestedClasses(classes);
  CheckEventTypeNames(classes);
  std::ostringstream out;
  out << "*Generated from the class registry by tools/classdoc; do not edit. Regenerate it "
         "with `cmake --build build --target classes-doc`.*\n\n"
      << "# Registered classes\n\n"
      << "Every class a stored form may name, as the class registry (src/classlib/TypInfo.h) "
         "describes it after `RegisterStandardClasses()` and the registration of "
         "`TAligningPanel`, in alphabetical order, followed by the nested objects their "
         "properties hold. Each class shows its ancestry, its published properties (those of "
         "its ancestors first, in declaration order) and its events.\n\n"
      << "- Type: an enumeration with its values, a set with the enumeration of its members, "
         "an Integer with its range where it has one.\n"
      << "- Default: the value a stored form leaves out (an empty string, an empty list, no "
         "component); none where the class declares no default, so that the value is always "
         "stored; - where there is nothing to leave out.\n"
      << "- Stored: when a stored form holds the property: unless it has its default, only if "
         "the class's stored test passes, always, or never (the name of a component is in its "
         "object's header instead). A nested object is stored by its own properties.\n\n";
  for (const TClassInfo* c : classes)
    out << "- " << Link(c->Name()) << "\n";
  for (const TClassInfo* c : nested)
    out << "- " << Link(c->Name()) << " (nested object)\n";
  out << "\n";
  for (const TClassInfo* c : classes)
    ClassSection(out, *c, true);
  for (const TClassInfo* c : nested)
    ClassSection(out, *c, false);
  std::string text = out.str();
  // One newline at the end, not the blank line every section leaves.
  while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
    text.pop_back();
  return text;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(Usage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "classdoc: '%s' is not an output\n", argv[argc > 2 ? 2 : 1]);
    std::fputs(Usage, stderr);
    return 2;
  }
  try {
    std::string text = Reference();
    if (argc == 1) {
      if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
          std::fflush(stdout) != 0) {
        std::fprintf(stderr, "classdoc: standard output cannot be written\n");
        return 1;
      }
      return 0;
    }
    cl::TOutputFile file(argv[1]);
    std::FILE* stream = file.Stream();
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
      throw cl::EOutputFileError(argv[1], "the write failed");
    file.Commit();
  } catch (const cl::Exception& e) {
    std::fprintf(stderr, "classdoc: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
