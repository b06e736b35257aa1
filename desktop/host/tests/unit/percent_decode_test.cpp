#include "core/percent_decode.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qn
