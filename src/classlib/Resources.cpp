/*
 * Keeps the linked resources in one list made on first use, so static initialisers can register in
 * any order; a lookup returns the first match.
 */
#include "classlib/Resources.h"

#include <vector>

#include "classlib/TypInfo.h"

namespace cl {

namespace {
std::vector<TResource>& Table() {
  static std::vector<TResource> table;
  return table;
}
}  // namespace

void RegisterResource(const TResource& resource) {
  Table().push_back(resource);
}

// The pointer holds only until the next registration, which may move the entries.
const TResource* FindResource(TResourceType type, std::string_view name) {
  for (const TResource& r : Table())
    if (r.Type == type && SameText(r.Name, name))
      return &r;
  return nullptr;
}

}  // namespace cl
