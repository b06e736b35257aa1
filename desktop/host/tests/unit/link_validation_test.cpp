/*
 * Pins down which link texts is_openable_link accepts, through one table of URLs and expected
 * answers. The verdict depends on the text alone: scheme, first characters of the host, and
 * absence of spaces and control characters.
 */
#include "core/link_validation.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(LinkValidation, Table) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://example.org", true},
      {"https://example.org/a?b=c#d", true},
      {"http://127.0.0.1:8787/x", true},
      {"mailto:someone@example.org", true},
      {"tel:0123456789", true},
      {"https://ex", true},
      {"https://e", false},  // a word character and at least one more
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https://-x.org", false},
      {"mailto:", false},
      {"tel:+33123", false},
      {"ftp://example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,x", false},
      {"HTTPS://example.org", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/a\nb", false},
      {"https://example.org/a\tb", false},
      {"https://example.org/\x7f", false},
      {std::string("https://example.org/\0x", 22), false},
      {"https://exämple.org", true},
  };
  // Streaming the URL names the failing row, as the rows have no names. EXPECT_EQ, unlike
  // ASSERT_EQ, lets the remaining rows run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(is_openable_link(c.url), c.ok) << c.url;
}

}  // namespace
}  // namespace qn
