/*
 * Supplies both directions, number to name and name to number, for the colour and cursor maps.
 * Colours are passed on to ColorToIdent and IdentToColor, while cursors are looked up by a linear
 * scan of CursorNames. A false result means that nothing matched, and the caller has to deal with
 * the raw number or text itself.
 */
#include "classlib/Idents.h"

#include <array>
#include <utility>

#include "graphics/Color.h"

namespace cl {

namespace {

// The size must equal the number of entries: a larger one would leave a null name at the end for
// SameText to read. No value occurs twice, so the order of entries does not affect a lookup.
constexpr std::array<std::pair<int, const char*>, 23> CursorNames{{
    {0, "crDefault"},     {-1, "crNone"},     {-2, "crArrow"},      {-3, "crCross"},
    {-4, "crIBeam"},      {-5, "crSizeNESW"}, {-6, "crSizeNS"},     {-7, "crSizeNWSE"},
    {-8, "crSizeWE"},     {-9, "crUpArrow"},  {-11, "crHourGlass"}, {-12, "crDrag"},
    {-13, "crNoDrop"},    {-14, "crHSplit"},  {-15, "crVSplit"},    {-16, "crMultiDrag"},
    {-17, "crSQLWait"},   {-18, "crNo"},      {-19, "crAppStart"},  {-20, "crHelp"},
    {-21, "crHandPoint"}, {-22, "crSizeAll"}, {-10, "crSize"},
}};

}  // namespace

const TIdentMap ColorIdents{"TColor",
                            [](std::int64_t value, std::string& ident) {
                              return ColorToIdent(static_cast<TColor>(value), ident);
                            },
                            [](std::string_view ident, std::int64_t& value) {
                              TColor c;
                              if (!IdentToColor(ident, c))
                                return false;
                              // Written only on success, so a failed lookup leaves the caller's
                              // value as it was.
                              value = c;
                              return true;
                            }};

const TIdentMap CursorIdents{"TCursor",
                             [](std::int64_t value, std::string& ident) {
                               // The comparison widens v to 64 bits, so a number too large for an
                               // int matches no entry instead of being cut down to one.
                               for (auto& [v, name] : CursorNames)
                                 if (v == value) {
                                   ident = name;
                                   return true;
                                 }
                               return false;
                             },
                             [](std::string_view ident, std::int64_t& value) {
                               for (auto& [v, name] : CursorNames)
                                 if (SameText(ident, name)) {
                                   value = v;
                                   return true;
                                 }
                               return false;
                             }};

}  // namespace cl
