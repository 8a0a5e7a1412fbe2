#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace fileutil {

// A length-counted text of 0 to 80 single-byte characters, taken byte for byte; a longer
// text keeps its first 80.
class FileNameText {
 public:
  static constexpr size_t kCapacity = 80;

  FileNameText() = default;
  explicit FileNameText(std::string_view text) { Assign(text); }

  void Assign(std::string_view text) {
    length_ = static_cast<uint8_t>(std::min(text.size(), kCapacity));
    std::copy_n(text.begin(), length_, chars_.begin());
  }
  std::string_view View() const { return {chars_.data(), length_}; }
  size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  std::array<char, kCapacity> chars_{};
  uint8_t length_ = 0;
};

}  // namespace fileutil
