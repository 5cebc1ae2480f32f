/*
 * Keeps services in a vector in registration order; add and find search it linearly by exact name,
 * and page_scripts concatenates each service's scripts in that order.
 */
#include "core/service.h"

#include <algorithm>

namespace orlune {

void ServiceRegistry::add(Service service) {
  auto it = std::find_if(services_.begin(), services_.end(),
                         [&](const Service& s) { return s.name == service.name; });
  if (it != services_.end()) {
    *it = std::move(service);
  } else {
    // A new name goes at the end, which fixes its place in the script order.
    services_.push_back(std::move(service));
  }
}

const Service* ServiceRegistry::find(std::string_view name) const {
  auto it = std::find_if(services_.begin(), services_.end(),
                         [&](const Service& s) { return s.name == name; });
  return it == services_.end() ? nullptr : &*it;
}

std::vector<std::string> ServiceRegistry::page_scripts() const {
  std::vector<std::string> out;
  for (const auto& s : services_)
    out.insert(out.end(), s.page_scripts.begin(), s.page_scripts.end());
  return out;
}

}  // namespace orlune
