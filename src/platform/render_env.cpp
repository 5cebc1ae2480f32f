#include "platform/render_env.h"

#include <dlfcn.h>

#include <cstdlib>

namespace orlune::platform {

std::vector<std::string> choose_software_rendering() {
  std::vector<std::string> set;
  for (const auto& [name, value] : kSoftwareRenderingEnv) {
    const std::string n(name);
    if (std::getenv(n.c_str())) continue;
    if (::setenv(n.c_str(), std::string(value).c_str(), 0) == 0) set.push_back(n);
  }
  return set;
}

bool keep_gl_drivers_out() {
  constexpr const char* kVendorFiles = "__EGL_VENDOR_LIBRARY_FILENAMES";
  if (std::getenv(kVendorFiles)) return false;
  // Only the loader the engine brought in: without it there is nothing to keep out.
  void* egl = ::dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!egl) return false;
  using QueryString = const char* (*)(void* display, int name);
  auto query = reinterpret_cast<QueryString>(::dlsym(egl, "eglQueryString"));
  bool read = false;
  if (query && ::setenv(kVendorFiles, "", 1) == 0) {
    // The client extensions of no display: the cheapest call that makes the loader read its list.
    constexpr int kExtensions = 0x3055;  // EGL_EXTENSIONS
    query(nullptr, kExtensions);
    ::unsetenv(kVendorFiles);
    read = true;
  }
  ::dlclose(egl);
  return read;
}

}  // namespace orlune::platform
