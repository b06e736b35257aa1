#include "core/percent_encode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qn {
namespace {

TEST(PercentEncode, KeepsUnreservedOnly) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a@b:c/d", "a%40b%3Ac%2Fd"},
      {"p w%", "p%20w%25"},
      {"?#[]!$&'()*+,;=", "%3F%23%5B%5D%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
      {"\xc3\xa9\x01\x7f", "%C3%A9%01%7F"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qn
