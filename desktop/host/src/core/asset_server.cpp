#include "core/asset_server.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/brotli_codec.hpp"
#include "core/mime.hpp"
#include "core/percent_decode.hpp"

namespace qn {

std::optional<AssetEntry> AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return std::nullopt;
  return *it;
}

InlineHashes AssetTable::inline_hashes(std::string_view html_path) const {
  for (const auto& h : inline_hashes_)
    if (h.html_path == html_path) return h;
  return InlineHashes{html_path, {}, {}};
}

AssetServer::AssetServer(const AssetTable& table, ContentPolicy policy, Random random, Logger debug_log)
    : table_(table), policy_(std::move(policy)), random_(std::move(random)), debug_log_(std::move(debug_log)) {}

namespace {

// Trailing slash removed, percent-decoded, leading slash dropped; empty means the entry page.
std::string normalise(std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode_lossy(request_path);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

}  // namespace

std::optional<std::string> AssetServer::resolve(std::string_view request_path) const {
  const std::string path = normalise(request_path);
  const std::array<std::string, 4> candidates{"/" + path, "/" + path + ".html", "/" + path + "/index.html",
                                              "/index.html"};
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (table_.find(candidates[i])) return candidates[i];
    if (debug_log_ && i + 1 < candidates.size())
      debug_log_("Asset `" + candidates[i].substr(1) + "` not found; fallback to " + candidates[i + 1].substr(1));
  }
  return std::nullopt;
}

std::string AssetServer::policy_for(std::string_view html_key, std::string& body) const {
  ContentPolicy policy = policy_;
  const InlineHashes inline_hashes = table_.inline_hashes(html_key);

  auto fill_nonces = [&](std::string_view placeholder) {
    std::vector<std::string> nonces;
    for (size_t at = body.find(placeholder); at != std::string::npos; at = body.find(placeholder, at)) {
      nonces.push_back(std::to_string(random_()));
      body.replace(at, placeholder.size(), nonces.back());
      at += nonces.back().size();
    }
    return nonces;
  };
  const auto script_nonces = fill_nonces(kScriptNoncePlaceholder);
  const auto style_nonces = fill_nonces(kStyleNoncePlaceholder);

  // Once a directive holds a hash, browsers ignore 'unsafe-inline', so the page's own inline
  // scripts must be hashed there too or they would stop running.
  std::vector<std::string_view> script_hashes(table_.script_hashes().begin(), table_.script_hashes().end());
  script_hashes.insert(script_hashes.end(), inline_hashes.scripts.begin(), inline_hashes.scripts.end());
  extend_directive(policy, "script-src", script_nonces, script_hashes);
  extend_directive(policy, "style-src", style_nonces, inline_hashes.styles);
  return policy.header();
}

ServeResult AssetServer::serve(std::string_view request_path) const {
  const auto key = resolve(request_path);
  if (!key) return {std::nullopt, ServeError::NotFound};
  const auto entry = table_.find(*key);
  auto body = brotli_decompress(entry->compressed);
  if (!body) return {std::nullopt, ServeError::Corrupt};

  AssetResponse response;
  response.key = *key;
  response.body = std::move(*body);
  const std::string path = normalise(request_path);
  const bool entry_page_fallback = *key == "/index.html" && path != "index.html";
  // A missing file answered with the entry page is HTML whatever its name says.
  response.mime = entry_page_fallback ? "text/html" : std::string(mime_for(path, response.body));
  if (key->ends_with(".html")) response.content_policy = policy_for(*key, response.body);
  return {std::move(response), ServeError::NotFound};
}

}  // namespace qn
