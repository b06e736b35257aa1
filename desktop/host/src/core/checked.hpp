#pragma once
#include <optional>
#include <string>

namespace qn {

// A value or the short reason it was refused.
template <class T>
struct Checked {
  std::optional<T> value;
  std::string error;
  static Checked ok(T v) { return {std::move(v), {}}; }
  static Checked refuse(std::string why) { return {std::nullopt, std::move(why)}; }
  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

}  // namespace qn
