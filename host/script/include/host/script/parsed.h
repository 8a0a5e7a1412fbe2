#pragma once

#include <optional>
#include <string>
#include <utility>

namespace host::script {

// A value read from user input, or the message that says why it could not be read.
template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string error;

  static Parsed Ok(T v) { return Parsed{std::move(v), {}}; }
  static Parsed Fail(std::string message) { return Parsed{std::nullopt, std::move(message)}; }
  explicit operator bool() const { return value.has_value(); }
};

}  // namespace host::script
