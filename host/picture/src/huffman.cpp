#include "huffman.h"

#include <algorithm>
#include <array>

namespace host::picture {
namespace {

constexpr size_t kMaxSymbols = 320;
constexpr int kMaxDepth = static_cast<int>(kMaxSymbols);

struct Leaf {
  uint32_t count;
  uint16_t symbol;
};

// The depth of each leaf (sorted by count, least first) in a Huffman tree of them, built with
// two queues: the leaves, and the joined nodes, which come out in order of weight.
void TreeDepths(std::span<const Leaf> leaves, std::span<int> depths) {
  const size_t n = leaves.size();
  std::array<uint64_t, kMaxSymbols> weights{};
  std::array<uint16_t, kMaxSymbols * 2> parents{};
  size_t nextLeaf = 0;
  size_t nextNode = 0;
  // Takes the lighter of the two queues' heads: leaves are nodes 0..n-1, joined ones n and up.
  auto take = [&](size_t made) {
    if (nextLeaf < n && (nextNode >= made || leaves[nextLeaf].count <= weights[nextNode])) {
      const size_t leaf = nextLeaf++;
      return std::pair<size_t, uint64_t>{leaf, leaves[leaf].count};
    }
    const size_t node = nextNode++;
    return std::pair<size_t, uint64_t>{n + node, weights[node]};
  };
  for (size_t made = 0; made + 1 < n; ++made) {
    const auto [first, firstWeight] = take(made);
    const auto [second, secondWeight] = take(made);
    weights[made] = firstWeight + secondWeight;
    parents[first] = static_cast<uint16_t>(n + made);
    parents[second] = static_cast<uint16_t>(n + made);
  }
  // The root is the last node made; every other node lies one below its parent.
  std::array<int, kMaxSymbols * 2> depth{};
  const size_t root = 2 * n - 2;
  depth[root] = 0;
  for (size_t node = root; node-- > 0;) depth[node] = depth[parents[node]] + 1;
  for (size_t i = 0; i < n; ++i) depths[i] = depth[i];
}

// Moves codes from past maxLength to it, then lengthens the longest shorter codes until the
// lengths fit a complete code again.
void LimitLengths(std::span<int> lengthCounts, int maxLength) {
  for (int length = maxLength + 1; length <= kMaxDepth; ++length) {
    lengthCounts[maxLength] += lengthCounts[length];
    lengthCounts[length] = 0;
  }
  uint64_t total = 0;
  for (int length = 1; length <= maxLength; ++length) {
    total += static_cast<uint64_t>(lengthCounts[length]) << (maxLength - length);
  }
  const uint64_t full = uint64_t{1} << maxLength;
  while (total > full) {
    --lengthCounts[maxLength];
    for (int length = maxLength - 1; length > 0; --length) {
      if (lengthCounts[length] != 0) {
        --lengthCounts[length];
        lengthCounts[length + 1] += 2;
        break;
      }
    }
    --total;
  }
}

}  // namespace

void HuffmanLengths(std::span<const uint32_t> counts, int maxLength, std::span<uint8_t> lengths) {
  std::array<Leaf, kMaxSymbols> leaves{};
  size_t n = 0;
  for (size_t symbol = 0; symbol < counts.size(); ++symbol) {
    lengths[symbol] = 0;
    if (counts[symbol] != 0) leaves[n++] = {counts[symbol], static_cast<uint16_t>(symbol)};
  }
  for (uint16_t stand = 0; n < 2; ++stand) {
    if (counts[stand] == 0) leaves[n++] = {1, stand};
  }
  const std::span<Leaf> used(leaves.data(), n);
  std::stable_sort(used.begin(), used.end(),
                   [](const Leaf& a, const Leaf& b) { return a.count < b.count; });
  std::array<int, kMaxSymbols> depths{};
  TreeDepths(used, depths);
  std::array<int, kMaxDepth + 1> lengthCounts{};
  for (size_t i = 0; i < n; ++i) ++lengthCounts[depths[i]];
  LimitLengths(lengthCounts, maxLength);
  // The least counted symbols take the longest codes.
  size_t next = 0;
  for (int length = maxLength; length > 0; --length) {
    for (int k = 0; k < lengthCounts[length]; ++k) {
      lengths[used[next++].symbol] = static_cast<uint8_t>(length);
    }
  }
}

void CanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes) {
  constexpr int kLongest = 15;
  std::array<uint16_t, kLongest + 2> lengthCounts{};
  for (uint8_t length : lengths) ++lengthCounts[length];
  lengthCounts[0] = 0;
  std::array<uint16_t, kLongest + 2> next{};
  uint32_t code = 0;
  for (int length = 1; length <= kLongest; ++length) {
    code = (code + lengthCounts[length - 1]) << 1;
    next[length] = static_cast<uint16_t>(code);
  }
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    codes[symbol] = 0;
    if (length == 0) continue;
    uint32_t value = next[length]++;
    uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit, value >>= 1) reversed = reversed << 1 | (value & 1);
    codes[symbol] = static_cast<uint16_t>(reversed);
  }
}

}  // namespace host::picture
