#include "platform/opener.hpp"

#include <glib.h>

#include <vector>

#include "core/link_validation.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {

bool open_external(const std::string& url) {
  if (!is_openable_link(url)) {
    g_warning("opener: refused an address that is not an http(s), mailto or tel link");
    return false;
  }
  const std::vector<std::vector<const char*>> openers{
      {"xdg-open"}, {"gio", "open"}, {"gnome-open"}, {"kde-open5"}, {"kde-open"}, {"exo-open"}};
  for (const auto& opener : openers) {
    GCharPtr program(g_find_program_in_path(opener[0]));
    if (!program) continue;
    std::vector<char*> argv{program.get()};
    for (size_t i = 1; i < opener.size(); ++i) argv.push_back(const_cast<char*>(opener[i]));
    argv.push_back(const_cast<char*>(url.c_str()));
    argv.push_back(nullptr);
    GError* error = nullptr;
    const bool ok = g_spawn_async(nullptr, argv.data(), nullptr,
                                  GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                                  nullptr, &error);
    GErrorPtr owned(error);
    return ok;
  }
  return false;
}

}  // namespace qn
