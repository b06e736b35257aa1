#include "platform/scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>

#include "platform/gobject_ptr.hpp"

namespace qn {
namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& server = *static_cast<const AssetServer*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  ServeResult result = server.serve(path ? path : "");
  if (!result.response) {
    const bool corrupt = result.error == ServeError::Corrupt;
    GErrorPtr error(g_error_new(G_IO_ERROR, corrupt ? G_IO_ERROR_INVALID_DATA : G_IO_ERROR_NOT_FOUND, "%s: %s",
                                corrupt ? "corrupt asset" : "not found", path ? path : ""));
    g_warning("asset request failed: %s", error->message);
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  auto& r = *result.response;
  const gsize size = r.body.size();
  auto body = std::make_unique<std::string>(std::move(r.body));
  const char* bytes_start = body->data();
  // The bytes own the body from here.
  GBytesPtr bytes(g_bytes_new_with_free_func(
      bytes_start, size, [](gpointer p) { std::unique_ptr<std::string> owned(static_cast<std::string*>(p)); }, body.release()));
  auto stream = ObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = ObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), r.mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // With explicit headers, fetch() only sees a content type that is among them.
  soup_message_headers_replace(headers, "Content-Type", r.mime.c_str());
  if (r.content_policy) soup_message_headers_replace(headers, "Content-Security-Policy", r.content_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const char* scheme, const AssetServer& server) {
  webkit_web_context_register_uri_scheme(context, scheme, answer, const_cast<AssetServer*>(&server), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

}  // namespace qn
