#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/asset_table.hpp"
#include "core/content_policy.hpp"

namespace qn {

inline constexpr std::string_view kScriptNoncePlaceholder = "__QN_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__QN_STYLE_NONCE__";

struct AssetResponse {
  std::string key;   // the table path that answered, e.g. "/index.html"
  std::string body;  // decompressed bytes
  std::string mime;
  std::optional<std::string> content_policy;  // HTML responses only
};

enum class ServeError { NotFound, Corrupt };

struct ServeResult {
  std::optional<AssetResponse> response;
  ServeError error = ServeError::NotFound;
};

// Answers request paths of the app's URL scheme from the asset table.
class AssetServer {
 public:
  using Random = std::function<std::uint64_t()>;
  using Logger = std::function<void(std::string_view)>;

  AssetServer(const AssetTable& table, ContentPolicy policy, Random random, Logger debug_log = {});

  ServeResult serve(std::string_view request_path) const;

  // The table key that answers a path after decoding and fallbacks, or nullopt.
  std::optional<std::string> resolve(std::string_view request_path) const;

 private:
  std::string policy_for(std::string_view html_key, std::string& body) const;

  const AssetTable& table_;
  ContentPolicy policy_;
  Random random_;
  Logger debug_log_;
};

}  // namespace qn
