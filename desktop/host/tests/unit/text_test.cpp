#include <gtest/gtest.h>

#include <cstdlib>

#include "core/environment.hpp"
#include "core/mime.hpp"
#include "core/percent_decode.hpp"

namespace qn {
namespace {

TEST(PercentDecode, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"/plain/path", "/plain/path"},
      {"/a%2Db", "/a-b"},
      {"/a%2db", "/a-b"},
      {"/caf%C3%A9", "/caf\xC3\xA9"},
      {"/%FF", "/\xEF\xBF\xBD"},                 // invalid UTF-8 becomes U+FFFD
      {"/%C3", "/\xEF\xBF\xBD"},                 // truncated sequence
      {"/%C0%AF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"/100%", "/100%"},
      {"/%zz", "/%zz"},
      {"/%4", "/%4"},
      {"/a%20b", "/a b"},
      {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << c.in;
}

TEST(Mime, ByExtensionAndContent) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "data";
  struct Case {
    std::string path, content, mime;
  } cases[] = {
      {"/index.html", "", "text/html"},
      {"/login", "", "text/html"},
      {"/servers/1/channels/2", "", "text/html"},
      {"/assets/index-AbCd1234.js", "", "text/javascript"},
      {"/sw.js", "", "text/javascript"},
      {"/assets/index-AbCd1234.css", "", "text/css"},
      {"/manifest.json", "", "application/json"},
      {"/version.json", "", "application/json"},
      {"/icons/icon.svg", "", "image/svg+xml"},
      {"/favicon-frames/f0.png", png, "image/png"},
      {"/favicon-frames/F0.PNG", png, "image/png"},
      {"/fake.png", "<html>", "application/octet-stream"},
      {"/archive.bin", "", "application/octet-stream"},
      {"/dir.with.dot/file", "", "text/html"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_for(c.path, c.content), c.mime) << c.path;
}

TEST(Environment, DmabufSwitchIsSetOnlyWhenAbsent) {
  struct Case {
    const char* before;  // nullptr: unset
    const char* after;
  } cases[] = {{nullptr, "1"}, {"0", "0"}, {"1", "1"}, {"", ""}, {"yes", "yes"}};
  for (const auto& c : cases) {
    if (c.before)
      setenv("WEBKIT_DISABLE_DMABUF_RENDERER", c.before, 1);
    else
      unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    prepare_environment();
    const char* v = getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, c.after) << (c.before ? c.before : "(unset)");
  }
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
}

}  // namespace
}  // namespace qn
