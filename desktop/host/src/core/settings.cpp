#include "core/settings.hpp"

#include <stdexcept>

#include "build_config.hpp"
#include "core/capabilities.hpp"

namespace qn {

BuildInputs compiled_build_inputs() {
  return {build::kAppId, build::kServiceOrigin, build::kAdminMail, build::kLegalUrl, build::kTenorKey,
          build::kDevServer};
}

std::string service_origin_setting(std::string_view configured) {
  // The client drops trailing slashes from the same setting; both sides must name the same origin.
  while (configured.ends_with('/')) configured.remove_suffix(1);
  const std::string origin(configured);
  const auto host_at = origin.starts_with("https://") ? 8u : origin.starts_with("http://") ? 7u : 0u;
  if (host_at == 0 || origin.size() == host_at)
    throw std::invalid_argument("service origin must be an http(s) origin: '" + origin + "'");
  return origin;
}

AppSettings build_settings(const BuildInputs& in) {
  if (in.identifier.empty() || in.identifier.find('.') == std::string::npos)
    throw std::invalid_argument("application identifier must be a reverse-domain name: '" + in.identifier + "'");
  const std::string service_origin = service_origin_setting(in.service_origin);

  AppSettings s;
  s.identifier = in.identifier;
  s.service_origin = service_origin;
  s.admin_mail = in.admin_mail;
  s.legal_url = in.legal_url;
  s.tenor_key = in.tenor_key;
  s.dev_server = in.dev_server;
  s.page_origin = in.dev_server ? kDevServerUrl : kAppOrigin;
  s.main_window.url = in.dev_server ? std::string(kDevServerUrl) + "/" : std::string(kAppOrigin) + "/";  // the scheme answers "/" with index.html; the client routes from "/"
  s.main_window.user_agent = s.product_name + "/" + s.version + " (Desktop)";
  s.content_policy = configured_policy(service_origin);
  s.capabilities = capability_list();
  return s;
}

}  // namespace qn
