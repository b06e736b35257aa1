#pragma once
#include <webkit2/webkit2.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bridge_policy.hpp"
#include "core/capabilities.hpp"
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
  using GroupHandler = std::function<void(Op op, const nlohmann::json& args, BridgeResponder responder)>;

  // `page_origin`: the only origin whose pages get the scripts.
  Bridge(std::string window_label, BridgePolicy policy, std::string page_origin);
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Registers the handler and the scripts on the content manager of the window's web view.
  void attach(WebKitUserContentManager* manager);
  // Calls are answered only for the document the view last committed.
  void set_view(WebKitWebView* view);
  // One handler per operation: a second one for the same operation throws std::logic_error.
  void handle(Op op, Handler handler);
  // Every operation of `group` to one handler.
  void handle_group(OpGroup group, GroupHandler handler);
  // Operations that nothing serves yet, in table order.
  std::vector<Op> unhandled() const;
  // Posts {tag, dir: "event", event} to the page scripts.
  void deliver_event(const nlohmann::json& event);
  // Extra page-world script injected at document start in the top frame.
  void add_page_script(WebKitUserContentManager* manager, const std::string& source);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void add_script(WebKitUserContentManager* manager, const char* source, const char* world);
  void dispatch(JSCValue* value, WebKitScriptMessageReply* reply);

  std::string window_label_;
  BridgePolicy policy_;
  std::string script_pattern_;
  WebKitWebView* view_ = nullptr;
  std::string committed_uri_;  // not webkit_web_view_get_uri: that already names a pending load
  SignalGuard message_signal_, load_signal_;
  std::array<Handler, kOperationCount> handlers_;
};

inline constexpr const char* kBridgeWorld = "quillnest-host";
inline constexpr const char* kBridgeHandler = "quillnest";

}  // namespace qn
