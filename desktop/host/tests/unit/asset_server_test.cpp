/*
 * Drives the asset server over small in-memory tables and checks which entry answers a request,
 * what is logged on the way, and which content policy goes out with HTML. The fixture shares one
 * table, a log and a number source among the lookup and policy tests. The nonce and failure tests
 * build their own tables, since they need placeholders, a missing entry page or damaged data.
 */
#include "core/asset_server.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "test_table.hpp"

namespace qn {
namespace {

// The docs and guide pages exist so that the intermediate fallbacks have something to hit: `/docs`
// resolves by adding `.html`, `/guide/` by adding `/index.html`.
const std::map<std::string, std::string> kFiles{
    {"/index.html", "<!doctype html><title>Quillnest</title>"},
    {"/assets/index-AbCd1234.js", "console.log(1)"},
    {"/assets/index-AbCd1234.css", "body{}"},
    {"/favicon-frames/f0.png", std::string("\x89PNG\r\n\x1a\n", 8) + "frame"},
    {"/manifest.json", "{}"},
    {"/icon.svg", "<svg/>"},
    {"/docs.html", "<p>docs</p>"},
    {"/guide/index.html", "<p>guide</p>"},
};

// Member order matters: the server is built from the table, and its callbacks use the counter and
// the log, so it is declared after all three.
struct ServerFixture : ::testing::Test {
  test::Table t{kFiles, {"'sha256-aaa='", "'sha256-bbb='"}};
  std::vector<std::string> logged;
  std::uint64_t counter = 1000;
  AssetServer server{t.table, configured_policy("https://chat.example.org"), [this] { return counter++; },
                     [this](std::string_view l) { logged.emplace_back(l); }};
};

struct LookupCase {
  std::string request, key, mime;
};

// GoogleTest finds this by argument-dependent lookup and shows the request in place of a raw dump
// of the struct.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }

// ServerFixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Lookup : public ServerFixture, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, AnswersFromTheExpectedEntry) {
  const auto& c = GetParam();
  const ServeResult r = server.serve(c.request);
  ASSERT_TRUE(r.response) << c.request;
  EXPECT_EQ(r.response->key, c.key) << c.request;
  EXPECT_EQ(r.response->mime, c.mime) << c.request;
  // The policy follows the entry that answered, not the request: `/login` gets one because
  // `/index.html` is served, while the script gets none.
  EXPECT_EQ(r.response->content_policy.has_value(), c.key.ends_with(".html")) << c.request;
}

// Besides exact names, these cover an empty path, a trailing slash and percent-escapes (`%2D`
// matches a hyphen). Bytes that are not UTF-8 and a cut-off escape must end at the entry page too,
// not in an error.
INSTANTIATE_TEST_SUITE_P(
    Paths, Lookup,
    ::testing::Values(LookupCase{"/", "/index.html", "text/html"}, LookupCase{"", "/index.html", "text/html"},
                      LookupCase{"/index.html", "/index.html", "text/html"},
                      LookupCase{"/assets/index-AbCd1234.js", "/assets/index-AbCd1234.js", "text/javascript"},
                      LookupCase{"/assets/index-AbCd1234.js/", "/assets/index-AbCd1234.js", "text/javascript"},
                      LookupCase{"/assets/index%2DAbCd1234.css", "/assets/index-AbCd1234.css", "text/css"},
                      LookupCase{"/favicon%2Dframes/f0.png", "/favicon-frames/f0.png", "image/png"},
                      LookupCase{"/manifest.json", "/manifest.json", "application/json"},
                      LookupCase{"/icon.svg", "/icon.svg", "image/svg+xml"},
                      LookupCase{"/docs", "/docs.html", "text/html"},
                      LookupCase{"/guide/", "/guide/index.html", "text/html"},
                      // client routes and missing files are answered with the entry page, as HTML
                      LookupCase{"/login", "/index.html", "text/html"},
                      LookupCase{"/servers/12/channels/34", "/index.html", "text/html"},
                      LookupCase{"/icons/icon-192.png", "/index.html", "text/html"},
                      LookupCase{"/assets/gone-00000000.js", "/index.html", "text/html"},
                      LookupCase{"/%FF%FE", "/index.html", "text/html"},
                      LookupCase{"/%", "/index.html", "text/html"}));

// Comparing the whole vector fixes the order and the number of lines: three misses, and nothing
// for the final hit on the entry page. Names are logged without their leading slash.
TEST_F(ServerFixture, LogsEachMissBeforeFallingBack) {
  server.serve("/login");
  EXPECT_EQ(logged, (std::vector<std::string>{"Asset `login` not found; fallback to login.html",
                                              "Asset `login.html` not found; fallback to login/index.html",
                                              "Asset `login/index.html` not found; fallback to index.html"}));
}

// The full string is compared, so a changed directive or order fails here. The one configured
// origin appears as https in three directives and also as wss in connect-src. This page has no
// nonce placeholders, so no nonce appears.
TEST_F(ServerFixture, HtmlPolicyListsEveryScriptHashAfterTheConfiguredSources) {
  const auto r = server.serve("/");
  ASSERT_TRUE(r.response && r.response->content_policy);
  EXPECT_EQ(*r.response->content_policy,
            "default-src 'self'; "
            "img-src 'self' https://chat.example.org data: blob: https:; "
            "media-src 'self' https://chat.example.org blob: mediastream:; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'unsafe-inline' 'sha256-aaa=' 'sha256-bbb='; "
            "connect-src 'self' https://chat.example.org wss://chat.example.org https://tenor.googleapis.com; "
            "worker-src 'self' blob:; frame-src 'none'");
  EXPECT_EQ(r.response->body, kFiles.at("/index.html"));
}

// Numbers go to the script placeholders first and then to the style ones, whatever their place in
// the page. Starting at 7, the scripts get 7 and 8 and the style between them gets 9, so the body
// reads 7, 9, 8.
TEST(AssetServer, NoncePlaceholdersGetFreshNumbersInTheBodyAndThePolicy) {
  test::Table t{{{"/index.html", "<script nonce=\"__QN_SCRIPT_NONCE__\">a()</script><style "
                                 "nonce=\"__QN_STYLE_NONCE__\"></style><script nonce=\"__QN_SCRIPT_NONCE__\"></script>"}},
                {"'sha256-file='"},
                {"'sha256-inline='"},
                {"'sha256-style='"}};
  std::uint64_t n = 7;
  AssetServer server(t.table, configured_policy("https://x.org"), [&n] { return n++; });
  const auto first = server.serve("/");
  ASSERT_TRUE(first.response);
  EXPECT_EQ(first.response->body, "<script nonce=\"7\">a()</script><style nonce=\"9\"></style><script nonce=\"8\"></script>");
  const std::string& csp = *first.response->content_policy;
  // Nonces come before hashes, and the closing semicolon in the search text proves that nothing
  // follows the last hash.
  EXPECT_NE(csp.find("script-src 'self' 'unsafe-inline' 'nonce-7' 'nonce-8' 'sha256-file=' 'sha256-inline=';"),
            std::string::npos)
      << csp;
  EXPECT_NE(csp.find("style-src 'self' 'unsafe-inline' 'nonce-9' 'sha256-style=';"), std::string::npos) << csp;
  // A second request must draw new numbers, so neither the filled-in body nor its nonces may be
  // reused.
  const auto second = server.serve("/");
  EXPECT_NE(second.response->body, first.response->body);
}

// With no entry page the fallback chain has nowhere to end, which gives NotFound. An entry that
// exists but cannot be unpacked must give Corrupt instead, with no partial body.
TEST(AssetServer, MissingEntryPageAndCorruptEntriesFail) {
  test::Table no_index{{{"/a.js", "x"}}};
  AssetServer s1(no_index.table, configured_policy("https://x.org"), [] { return 1; });
  EXPECT_FALSE(s1.serve("/nothing").response);
  EXPECT_EQ(s1.serve("/nothing").error, ServeError::NotFound);

  test::Table t{{{"/index.html", "<p>hello</p>"}}};
  t.blobs["/index.html"].resize(3);  // truncated stream
  // The entry is pointed at the shortened data again, so that its length is the three bytes left
  // and not the size from when the table was built.
  t.entries[0].compressed = t.blobs["/index.html"];
  AssetServer s2(t.table, configured_policy("https://x.org"), [] { return 1; });
  const auto r = s2.serve("/");
  EXPECT_FALSE(r.response);
  EXPECT_EQ(r.error, ServeError::Corrupt);
}

}  // namespace
}  // namespace qn
