#include "app/run.hpp"

#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/host_operations.hpp"
#include "core/asset_server.hpp"
#include "core/environment.hpp"
#include "core/facility.hpp"
#include "core/settings.hpp"
#include "platform/bridge.hpp"
#include "platform/main_window.hpp"
#include "platform/scheme_handler.hpp"

namespace qn {
namespace {

constexpr int kStartupFailure = 101;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kStartupFailure);
}

struct BuiltSettings {
  std::optional<AppSettings> settings;
  std::string error;
};

// The settings are large constants; they are built on a short-lived thread with a generous stack.
AppSettings build_settings_on_thread() {
  BuiltSettings built;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attr, 8u << 20) == 0 &&
                       pthread_create(
                           &thread, &attr,
                           [](void* p) -> void* {
                             auto& out = *static_cast<BuiltSettings*>(p);
                             try {
                               out.settings = build_settings(compiled_build_inputs());
                             } catch (const std::exception& e) {
                               out.error = e.what();
                             } catch (...) {
                               out.error = "unknown error";
                             }
                             return nullptr;
                           },
                           &built) == 0;
  pthread_attr_destroy(&attr);
  if (!created) fail("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!built.settings) fail("failed to build the application settings: " + built.error);
  return std::move(*built.settings);
}

std::uint64_t random_u64() {
  static std::random_device device;  // the kernel's generator: nonces must not be guessable
  return (static_cast<std::uint64_t>(device()) << 32) | device();
}

struct App {
  AppSettings settings;
  FacilityRegistry facilities;
  std::unique_ptr<AssetServer> assets;
  std::unique_ptr<Bridge> bridge;
  WebKitUserContentManager* content = nullptr;
  MainWindow main;
  int exit_code = 0;
};

// The tray and its animation attach here once they exist; the close request is handled last.
void setup(App& app) {
  if (!app.main.window || app.main.label != "main") fail("Failed to setup app: main window not found");
  g_signal_connect(app.main.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                     gtk_main_quit();
                     return TRUE;
                   }),
                   nullptr);
}

gboolean on_loop_ready(gpointer data) {
  auto& app = *static_cast<App*>(data);
  app.main = create_main_window(app.settings.main_window, webkit_web_context_get_default(), app.content,
                                app.settings.dev_server);
  app.bridge->set_view(app.main.view);
  register_host_operations(*app.bridge, app.settings, app.main);
  setup(app);
  return G_SOURCE_REMOVE;
}

void register_facilities(FacilityRegistry& registry) {
  registry.add({"window-state", {}, {}});
  registry.add({"deep-link", {}, {}});
  registry.add({"single-instance", {}, {}});
  registry.add({"opener", {}, {}});
  registry.add({"notification", {}, {}});
}

}  // namespace

int run() {
  prepare_environment();
  App app;
  register_facilities(app.facilities);
  app.settings = build_settings_on_thread();

  if (!gtk_init_check(nullptr, nullptr))
    fail("Erreur lors du lancement de Quillnest Desktop: failed to initialize GTK (cannot open display)");
  app.assets = std::make_unique<AssetServer>(embedded_assets(), app.settings.content_policy, random_u64,
                                             [](std::string_view line) {
                                               g_debug("%.*s", static_cast<int>(line.size()), line.data());
                                             });
  register_app_scheme(webkit_web_context_get_default(), kAppScheme, *app.assets);
  if (app.facilities.init_all() == FacilityOutcome::ExitNow) return 0;

  app.content = webkit_user_content_manager_new();
  app.bridge = std::make_unique<Bridge>(app.settings.main_window.label,
                                        BridgePolicy(app.settings.main_window.label, app.settings.page_origin,
                                                     app.settings.capabilities));
  app.bridge->attach(app.content);

  g_idle_add(on_loop_ready, &app);
  gtk_main();
  app.facilities.exit_all();
  return app.exit_code;
}

}  // namespace qn
