#pragma once

#include <string>
#include <string_view>

namespace vuepage::cases {

// Two texts line by line in two columns under their titles, each line that differs marked
// with '*' in the margin.
std::string SideBySide(std::string_view leftTitle, std::string_view left,
                       std::string_view rightTitle, std::string_view right);

}  // namespace vuepage::cases
