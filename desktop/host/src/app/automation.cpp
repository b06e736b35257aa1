#include "app/automation.hpp"

#include <memory>

#include "core/settings.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {
namespace {

using MainView = std::function<WebKitWebView*()>;
using ApplicationInfoPtr = UniqueFree<WebKitApplicationInfo, webkit_application_info_unref>;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& main_view = *static_cast<MainView*>(data);
  // A driver can ask before the main window exists: let start-up catch up.
  while (!main_view()) g_main_context_iteration(nullptr, TRUE);
  return main_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const ApplicationInfoPtr info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), kProductName);
  webkit_application_info_set_version(info.get(), 3, 18, 0);
  webkit_automation_session_set_application_info(session, info.get());
  // Sessions belong to the context, whose handler owns `data`.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void enable_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The connection owns the callback and frees it with itself.
  g_signal_connect_data(context, "automation-started", G_CALLBACK(on_automation_started),
                        new MainView(std::move(main_view)),
                        +[](gpointer data, GClosure*) { std::unique_ptr<MainView> owned(static_cast<MainView*>(data)); },
                        GConnectFlags(0));
}

}  // namespace qn
