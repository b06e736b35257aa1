#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qn {
namespace {

TEST(Base64Decode, StrictTable) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"", std::string()},
      {"TQ==", "M"},
      {"TWE=", "Ma"},
      {"TWFu", "Man"},
      {"TQ=", std::nullopt},
      {"T===", std::nullopt},
      {"TQ==TWFu", std::nullopt},
      {"TW=u", std::nullopt},
      {"TW Fu", std::nullopt},
      {"TWF-", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = base64_decode(c.text);
    ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(std::string(got->begin(), got->end()), *c.bytes) << c.text;
    }
  }
}

}  // namespace
}  // namespace qn
