// Checks the table generated from the real client bundle (generated/embedded_assets.cpp).
#include <gtest/gtest.h>

#include <set>

#include "core/asset_server.hpp"
#include "core/brotli_codec.hpp"

namespace qn {
namespace {

size_t count_tokens(const std::string& directive_line, std::string_view token_prefix) {
  size_t n = 0;
  for (size_t at = directive_line.find(token_prefix); at != std::string::npos;
       at = directive_line.find(token_prefix, at + 1))
    ++n;
  return n;
}

TEST(EmbeddedBundle, HoldsTheClientFilesSortedAndIntact) {
  const AssetTable& t = embedded_assets();
  std::set<std::string_view> paths;
  std::string_view previous;
  for (const auto& e : t.entries()) {
    EXPECT_TRUE(e.path.starts_with("/")) << e.path;
    EXPECT_LT(previous, e.path);
    previous = e.path;
    paths.insert(e.path);
    EXPECT_TRUE(brotli_decompress(e.compressed)) << e.path;
  }
  for (const char* p : {"/index.html", "/manifest.json", "/version.json", "/sw.js", "/noise-gate-worklet.js",
                        "/icon.svg", "/icons/icon.svg", "/favicon-frames/f0.png", "/favicon-frames/f7.png"})
    EXPECT_TRUE(paths.contains(p)) << p;
}

TEST(EmbeddedBundle, EntryPagePolicyHashesEveryScriptFile) {
  const AssetTable& t = embedded_assets();
  size_t scripts = 0;
  for (const auto& e : t.entries()) scripts += e.path.ends_with(".js");
  EXPECT_EQ(t.script_hashes().size(), scripts);
  EXPECT_GE(scripts, 3u);

  AssetServer server(t, configured_policy("https://chat.example.org"), [] { return 1; });
  for (const char* path : {"/", ""}) {
    const auto r = server.serve(path);
    ASSERT_TRUE(r.response && r.response->content_policy);
    const std::string& csp = *r.response->content_policy;
    const auto start = csp.find("script-src ");
    const std::string line = csp.substr(start, csp.find(';', start) - start);
    EXPECT_EQ(count_tokens(line, "'sha256-"), scripts + t.inline_hashes("/index.html").scripts.size());
    EXPECT_TRUE(line.starts_with("script-src 'self' 'unsafe-inline' 'sha256-")) << line;
  }
  EXPECT_FALSE(server.serve("/manifest.json").response->content_policy);
}

}  // namespace
}  // namespace qn
