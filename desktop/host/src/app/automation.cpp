#include "app/automation.hpp"

#include "core/settings.hpp"

namespace qn {

void enable_automation(WebKitWebContext* context, std::function<WebKitWebView*()> main_view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto* holder = new std::function<WebKitWebView*()>(std::move(main_view));  // lives as long as the process
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, kProductName);
                     webkit_application_info_set_version(info, 3, 18, 0);
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                                        auto& main_view = *static_cast<std::function<WebKitWebView*()>*>(d);
                                        // A driver can ask before the main window exists: let start-up catch up.
                                        while (!main_view()) g_main_context_iteration(nullptr, TRUE);
                                        return main_view();
                                      }),
                                      data);
                   }),
                   holder);
}

}  // namespace qn
