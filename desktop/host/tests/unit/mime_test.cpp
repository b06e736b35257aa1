/*
 * Checks how mime_for chooses a content type from a path and the bytes behind it. The extension
 * decides first, a path without one counts as a page, and an image extension must also be borne
 * out by the content.
 */
#include "core/mime.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(Mime, ByExtensionAndContent) {
  // The eight-byte PNG signature followed by filler, enough for a .png path to be served as an
  // image. The same extension over "<html>" falls back to application/octet-stream.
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
  // Only the last path segment counts for the extension: "/dir.with.dot/file" has dots in its
  // directory, yet is a page.
  for (const auto& c : cases) EXPECT_EQ(mime_for(c.path, c.content), c.mime) << c.path;
}

}  // namespace
}  // namespace qn
