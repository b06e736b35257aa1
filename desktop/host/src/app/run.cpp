#include "app/run.hpp"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/host_operations.hpp"
#include "core/asset_server.hpp"
#include "core/environment.hpp"
#include "core/facility.hpp"
#include "core/navigation_policy.hpp"
#include "core/notification_request.hpp"
#include "core/resource_dir.hpp"
#include "core/settings.hpp"
#include "platform/bridge.hpp"
#include "platform/main_window.hpp"
#include "platform/media_peers.hpp"
#include "platform/notifier.hpp"
#include "platform/opener.hpp"
#include "platform/page_scripts.hpp"
#include "platform/scheme_handler.hpp"
#include "platform/single_instance.hpp"
#include "platform/tray.hpp"
#include "platform/tray_animation.hpp"
#include "platform/downloads.hpp"
#include "platform/view_guard.hpp"
#include "platform/window_state_store.hpp"

namespace qn {
namespace {

constexpr int kStartupFailure = 101;
constexpr const char* kTrayId = "main-tray";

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

std::filesystem::path executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

struct App {
  AppSettings settings;
  RunOptions options;
  std::string exe_name = "quillnest";
  FacilityRegistry facilities;
  std::unique_ptr<AssetServer> assets;
  ObjectPtr<WebKitUserContentManager> content;
  std::unique_ptr<Bridge> bridge;
  std::unique_ptr<WindowStateStore> window_state;
  std::unique_ptr<SingleInstanceGuard> instance_guard;
  std::unique_ptr<DesktopNotifier> notifier;
  std::unique_ptr<Tray> tray;
  std::unique_ptr<TrayAnimation> animation;  // shows frames on `tray`, so it goes first
  MainWindow main;
  std::unique_ptr<ViewGuard> view_guard;
  std::unique_ptr<DownloadSaver> downloads;
  std::unique_ptr<MediaPeers> voice;
  SignalGuard voice_reload, voice_crash;  // the page's peers end with its document
  SignalGuard close_to_tray;
  int exit_code = 0;

  Tray* tray_by_id(const std::string& id) { return tray && tray->id() == id ? tray.get() : nullptr; }
  bool developer_tools() const { return settings.dev_server || options.developer_tools; }

  void show_main_window() {
    if (main.window && main.label == "main") present_window(main.window);
  }

  void request_exit(int code) {
    exit_code = code;
    g_idle_add(
        [](gpointer) -> gboolean {
          gtk_main_quit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
};

void on_tray_menu(App& app, const std::string& item) {
  if (item == "show")
    app.show_main_window();
  else if (item == "quit")
    app.request_exit(0);
}

void start_animation(App& app) {
  const auto resources = resource_dir(executable_path(), [](const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
  });
  auto loaded = resources ? load_tray_frames(tray_frames_dir(*resources))
                          : decltype(load_tray_frames({})){std::string("cannot resolve the resource directory")};
  if (auto* error = std::get_if<std::string>(&loaded)) {
    std::fprintf(stderr, "[Quillnest] Animation icône tray désactivée (chargement frames échoué) : %s\n", error->c_str());
    return;
  }
  try {
    app.tray->prepare_frames(std::get<0>(loaded));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[Quillnest] Animation icône tray désactivée (chargement frames échoué) : %s\n", e.what());
    return;
  }
  app.animation = std::make_unique<TrayAnimation>([&app](size_t index) {
    if (Tray* tray = app.tray_by_id(kTrayId)) tray->set_frame(index);
  });
}

// Tray, animation, then the close request that hides instead of ending the program.
void setup(App& app) {
  try {
    app.tray = std::make_unique<Tray>(kTrayId, default_icon_pixbuf().get(), app.settings.product_name,
                                      [&app](const std::string& item) { on_tray_menu(app, item); });
  } catch (const std::exception& e) {
    fail(std::string("Failed to setup app: ") + e.what());
  }
  start_animation(app);
  if (!app.main.window || app.main.label != "main") fail("Failed to setup app: main window not found");
  app.close_to_tray = connect_signal(
      app.main.window, "delete-event",
      +[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
        gtk_widget_hide(w);
        return TRUE;
      },
      nullptr);
}

// GStreamer is loaded at the first voice operation, not at start-up: most sessions never call.
void serve_voice(App& app, Op op, const nlohmann::json& args, BridgeResponder r) {
  if (!app.voice) {
    std::string why;
    if (!MediaPeers::init(&why)) {
      // The page falls back to having no voice; the rest of the app runs.
      g_warning("voice unavailable: %s", why.c_str());
      r.fail("voice unavailable: " + why);
      return;
    }
    app.voice = std::make_unique<MediaPeers>([&app](const nlohmann::json& event) { app.bridge->deliver_event(event); },
                                             MediaPeers::Options{.fake_sink = app.options.media_fake_sink});
  }
  auto responder = std::make_shared<BridgeResponder>(std::move(r));
  app.voice->call(op, args, [responder](MediaPeers::Result result) {
    if (result.error.empty())
      responder->ok(result.value);
    else
      responder->fail(result.error);
  });
}

gboolean on_loop_ready(gpointer data) {
  auto& app = *static_cast<App*>(data);
  app.main = create_main_window(app.settings.main_window, webkit_web_context_get_default(), app.content.get(),
                                app.developer_tools(), app.options.view_controlled_by_automation);
  app.view_guard = std::make_unique<ViewGuard>(
      app.main.view, NavigationPolicy(app.settings.page_origin), app.settings.main_window.url,
      [](const std::string& uri) { open_external(uri); }, app.developer_tools());
  app.downloads = std::make_unique<DownloadSaver>(webkit_web_context_get_default(), DownloadSaver::default_folder());
  app.bridge->set_view(app.main.view);
  // The page's peers end with its document; GStreamer starts at the first voice call, so these only
  // act once it has.
  app.voice_reload = connect_signal(
      app.main.view, "load-changed",
      +[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto& voice = static_cast<App*>(data)->voice;
        if (event == WEBKIT_LOAD_COMMITTED && voice) voice->close_all();
      },
      &app);
  app.voice_crash = connect_signal(
      app.main.view, "web-process-terminated",
      +[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
        if (auto& voice = static_cast<App*>(data)->voice) voice->close_all();
      },
      &app);
  webkit_web_view_load_uri(app.main.view, app.settings.main_window.url.c_str());
  try {
    HostServices services;
    services.notify = [&app](DesktopNotification n, std::string key) {
      app.notifier->notify(std::move(n), std::move(key));
    };
    services.voice = [&app](Op op, const nlohmann::json& args, BridgeResponder r) {
      serve_voice(app, op, args, std::move(r));
    };
    register_host_operations(*app.bridge, app.settings, app.main, app.developer_tools(), std::move(services));
  } catch (const std::exception& e) {
    fail(std::string("Failed to setup app: ") + e.what());
  }
  if (const auto unserved = app.bridge->unhandled(); !unserved.empty())
    fail("Failed to setup app: no handler for " + std::string(operation(unserved.front()).name));
  app.window_state->restore(app.main.label, app.main.window,
                            {app.settings.main_window.min_width, app.settings.main_window.min_height});
  if (app.settings.main_window.visible) gtk_widget_show_all(GTK_WIDGET(app.main.window));
  setup(app);
  if (app.options.on_main_window) app.options.on_main_window(app.main.view);
  return G_SOURCE_REMOVE;
}

void register_facilities(App& app) {
  app.facilities.add({"window-state",
                      [&app] {
                        app.window_state = std::make_unique<WindowStateStore>(window_state_file(app.settings.identifier));
                        app.window_state->load();
                        return FacilityOutcome::Continue;
                      },
                      [&app] {
                        if (app.window_state) app.window_state->save();  // errors at exit are ignored
                      }});
  // No URL scheme is configured, so nothing is registered with the desktop and no link is ever raised.
  app.facilities.add({"deep-link", {}, {}});
  app.facilities.add({"single-instance",
                      [&app] {
                        app.instance_guard = std::make_unique<SingleInstanceGuard>(
                            app.settings.identifier, [&app] { app.show_main_window(); });
                        return app.instance_guard->acquire() == InstanceRole::Second ? FacilityOutcome::ExitNow
                                                                                     : FacilityOutcome::Continue;
                      },
                      {}});
  app.facilities.add({"opener",
                      [&app] {
                        app.bridge->add_page_script(app.content.get(), kLinkScript);
                        return FacilityOutcome::Continue;
                      },
                      {}});
  app.facilities.add(
      {"notification",
       [&app] {
         app.notifier = std::make_unique<DesktopNotifier>(app.exe_name, [&app](const std::string& key) {
           app.show_main_window();
           app.bridge->deliver_event({{"kind", "notification-click"}, {"key", key}});
         });
         app.bridge->add_page_script(app.content.get(), kNotificationScript);
         return FacilityOutcome::Continue;
       },
       {}});
  app.facilities.add({"voice",
                      {},
                      [&app] {
                        app.voice_reload.reset();
                        app.voice_crash.reset();
                        app.voice.reset();
                      }});
}

}  // namespace

int run(const RunOptions& options) {
  prepare_environment();
  App app;
  app.options = options;
  if (auto exe = executable_path(); !exe.empty()) app.exe_name = exe.filename().string();
  register_facilities(app);
  app.settings = build_settings_on_thread();

  if (!gtk_init_check(nullptr, nullptr))
    fail("Erreur lors du lancement de Quillnest Desktop: failed to initialize GTK (cannot open display)");
  app.assets = std::make_unique<AssetServer>(embedded_assets(), app.settings.content_policy, random_u64,
                                             [](std::string_view line) {
                                               g_debug("%.*s", static_cast<int>(line.size()), line.data());
                                             });
  register_app_scheme(webkit_web_context_get_default(), kAppScheme, *app.assets);
  if (app.options.on_context) app.options.on_context(webkit_web_context_get_default(), [&app] { return app.main.view; });
  app.content = ObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  app.bridge = std::make_unique<Bridge>(app.settings.main_window.label,
                                        BridgePolicy(app.settings.main_window.label, app.settings.page_origin,
                                                     app.settings.capabilities),
                                        app.settings.page_origin);
  app.bridge->attach(app.content.get());
  if (app.facilities.init_all() == FacilityOutcome::ExitNow) return 0;

  g_idle_add(on_loop_ready, &app);
  gtk_main();
  // Before anything of the application goes: frames still queued are not shown.
  app.animation.reset();
  app.facilities.exit_all();
  return app.exit_code;
}

}  // namespace qn
