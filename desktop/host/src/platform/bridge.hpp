#pragma once
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/bridge_policy.hpp"
#include "platform/gobject_ptr.hpp"

namespace qn {

// Answers one bridge call exactly once; main thread only.
// An unanswered call resolves to undefined in the page.
class BridgeResponder {
 public:
  BridgeResponder(WebKitScriptMessageReply* reply, JSCContext* context);
  void ok(const nlohmann::json& value = nullptr);
  void fail(const std::string& message);

 private:
  UniqueFree<WebKitScriptMessageReply, webkit_script_message_reply_unref> reply_;
  ObjectPtr<JSCContext> context_;
};

// The page's way to the host: a global object in the page, relayed through a script in a private
// world to a message handler in that world. Only the top frame gets the scripts.
class Bridge {
 public:
  using Handler = std::function<void(const nlohmann::json& args, BridgeResponder responder)>;

  Bridge(std::string window_label, BridgePolicy policy);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registers the handler and the scripts on the content manager of the window's web view.
  void attach(WebKitUserContentManager* manager);
  void set_view(WebKitWebView* view) { view_ = view; }
  // Operations outside the capability list can never be reached, whatever is registered.
  void handle(const std::string& op, Handler handler) { handlers_[op] = std::move(handler); }
  // Posts {tag, dir: "event", event} to the page scripts.
  void deliver_event(const nlohmann::json& event);
  // Extra page-world script injected at document start in the top frame.
  void add_page_script(WebKitUserContentManager* manager, const std::string& source);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  void dispatch(JSCValue* value, WebKitScriptMessageReply* reply);

  std::string window_label_;
  BridgePolicy policy_;
  WebKitWebView* view_ = nullptr;
  SignalGuard message_signal_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

inline constexpr const char* kBridgeWorld = "quillnest-host";
inline constexpr const char* kBridgeHandler = "quillnest";

}  // namespace qn
