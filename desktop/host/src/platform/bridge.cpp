#include "platform/bridge.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace qn {
namespace {

// Defines the global the client detects; requests travel by window messages to the private world.
constexpr const char* kPageScript = R"JS((() => {
  if (window.__QUILLNEST__) return;
  const TAG = 'quillnest-bridge';
  const pending = new Map();
  let next = 1;
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window || !d || d.tag !== TAG || d.dir !== 'reply') return;
    const p = pending.get(d.id);
    if (!p) return;
    pending.delete(d.id);
    if (d.ok) p.resolve(d.value); else p.reject(new Error(d.error));
  });
  const invoke = (op, args) => new Promise((resolve, reject) => {
    const id = next++;
    pending.set(id, { resolve, reject });
    window.postMessage({ tag: TAG, dir: 'request', id, op: String(op), args: args === undefined ? {} : args }, '*');
  });
  Object.defineProperty(window, '__QUILLNEST__', {
    value: Object.freeze({ invoke, host: 'desktop' }),
    configurable: false, enumerable: false, writable: false,
  });
})();)JS";

constexpr const char* kWorldScript = R"JS((() => {
  const TAG = 'quillnest-bridge';
  // The host calls this, in this world only, to pass events to the page scripts.
  window.__qnHostEvent = (event) => window.postMessage({ tag: TAG, dir: 'event', event }, '*');
  window.addEventListener('message', (e) => {
    const d = e.data;
    if (e.source !== window || !d || d.tag !== TAG || d.dir !== 'request') return;
    const reply = (ok, value, error) =>
      window.postMessage({ tag: TAG, dir: 'reply', id: d.id, ok, value, error }, '*');
    let body;
    try { body = JSON.stringify({ op: d.op, args: d.args }); }
    catch (err) { reply(false, undefined, 'arguments are not serialisable'); return; }
    window.webkit.messageHandlers.quillnest.postMessage(body).then(
      (text) => reply(true, typeof text === 'string' ? JSON.parse(text) : null),
      (err) => reply(false, undefined, String((err && err.message) || err)));
  });
})();)JS";

// Keeps log lines short and printable whatever the page sent.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 64)) out += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ? c : '?';
  return out;
}

}  // namespace

using UserScriptPtr = UniqueFree<WebKitUserScript, webkit_user_script_unref>;

BridgeResponder::BridgeResponder(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(ObjectPtr<JSCContext>::ref(context)) {}

void BridgeResponder::ok(const nlohmann::json& value) {
  if (!reply_) return;
  auto v = ObjectPtr<JSCValue>::adopt(jsc_value_new_string(context_.get(), value.dump().c_str()));
  webkit_script_message_reply_return_value(reply_.get(), v.get());
  reply_.reset();
}

void BridgeResponder::fail(const std::string& message) {
  if (!reply_) return;
  webkit_script_message_reply_return_error_message(reply_.get(), message.c_str());
  reply_.reset();
}

Bridge::Bridge(std::string window_label, BridgePolicy policy, std::string page_origin)
    : window_label_(std::move(window_label)),
      policy_(std::move(policy)),
      script_pattern_(user_script_pattern(page_origin)) {}

void Bridge::attach(WebKitUserContentManager* manager) {
  message_signal_ = connect_signal(manager, "script-message-with-reply-received::quillnest", on_message, this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandler, kBridgeWorld);
  add_page_script(manager, kPageScript);
  add_script(manager, kWorldScript, kBridgeWorld);
}

void Bridge::set_view(WebKitWebView* view) {
  view_ = view;
  committed_uri_.clear();
  load_signal_ = connect_signal(view, "load-changed", on_load_changed, this);
}

void Bridge::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<Bridge*>(self)->committed_uri_ = uri ? uri : "";
}

// `world`: nullptr for the page's own world.
void Bridge::add_script(WebKitUserContentManager* manager, const char* source, const char* world) {
  // Never injected into a page off the app, should one ever load.
  const char* const allowed[] = {script_pattern_.c_str(), nullptr};
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  UserScriptPtr script(world ? webkit_user_script_new_for_world(source, frames, time, world, allowed, nullptr)
                             : webkit_user_script_new(source, frames, time, allowed, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void Bridge::handle(Op op, Handler handler) {
  auto& slot = handlers_[static_cast<size_t>(op)];
  if (slot) throw std::logic_error("bridge: a second handler for " + std::string(operation(op).name));
  slot = std::move(handler);
}

void Bridge::handle_group(OpGroup group, GroupHandler handler) {
  auto shared = std::make_shared<GroupHandler>(std::move(handler));
  for (const auto& op : kOperations)
    if (op.group == group)
      handle(op.id, [shared, id = op.id](const nlohmann::json& args, BridgeResponder r) {
        (*shared)(id, args, std::move(r));
      });
}

std::vector<Op> Bridge::unhandled() const {
  std::vector<Op> out;
  for (const auto& op : kOperations)
    if (!handlers_[static_cast<size_t>(op.id)]) out.push_back(op.id);
  return out;
}

void Bridge::deliver_event(const nlohmann::json& event) {
  if (!view_) return;
  const std::string script = "window.__qnHostEvent(" + event.dump() + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

void Bridge::add_page_script(WebKitUserContentManager* manager, const std::string& source) {
  add_script(manager, source.c_str(), nullptr);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer self) {
  try {
    static_cast<Bridge*>(self)->dispatch(value, reply);
  } catch (const std::exception& e) {
    g_warning("bridge: handler failed: %s", e.what());
    webkit_script_message_reply_return_error_message(reply, "host error");
  }
  return TRUE;
}

void Bridge::dispatch(JSCValue* value, WebKitScriptMessageReply* reply) {
  BridgeMessage message;
  message.window_label = view_ ? window_label_ : std::string();
  message.page_uri = committed_uri_;
  if (jsc_value_is_string(value)) {
    GCharPtr text(jsc_value_to_string(value));
    message.body = text.get();
  }
  BridgeDecision d = policy_.decide(message);
  if (d.verdict != BridgeVerdict::Accept) {
    g_warning("bridge: refused %s: %s", printable(d.op).c_str(), std::string(verdict_name(d.verdict)).c_str());
    webkit_script_message_reply_return_error_message(reply, "refused");
    return;
  }
  BridgeResponder responder(reply, jsc_value_get_context(value));
  const auto op = find_operation(d.op);
  if (!op || !handlers_[static_cast<size_t>(*op)]) {  // start-up makes sure this does not happen
    responder.fail("not supported on this platform: " + d.op);
    return;
  }
  handlers_[static_cast<size_t>(*op)](d.args, std::move(responder));
}

}  // namespace qn
