/*
 * Hands out zero-filled blocks, reusing those kept by the same thread before mapping new ones.
 */
#include "pc/bios/memory.h"

#include <sys/mman.h>

#include <bit>
#include <cstring>
#include <new>

namespace pc::bios {

namespace {
constexpr uint32_t kPageSize = 1u << Memory::kPageBits;
// Enough for the machines a thread has alive at once; blocks past these are unmapped.
constexpr size_t kKeptBlocks = 4;
}  // namespace

void Memory::Unmap::operator()(uint8_t* bytes) const {
  ::munmap(bytes, kSize);
}

std::vector<Memory::Block>& Memory::KeptBlocks() {
  thread_local std::vector<Block> kept;
  return kept;
}

Memory::Block Memory::TakeBlock() {
  auto& kept = KeptBlocks();
  if (!kept.empty()) {
    Block block = std::move(kept.back());
    kept.pop_back();
    return block;
  }
  void* bytes = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) throw std::bad_alloc();
  return Block(static_cast<uint8_t*>(bytes));
}

// `dirty` must name each page written since the block was taken: only those are zeroed, and
// TakeBlock passes kept blocks on as they are, alongside fresh mappings that the system zeroes.
void Memory::GiveBackBlock(Block block, const DirtyPages& dirty) {
  auto& kept = KeptBlocks();
  if (kept.size() >= kKeptBlocks) return;
  for (size_t word = 0; word < dirty.size(); ++word) {
    // Clearing the lowest set bit steps through the marked pages: 0b1010 in word 1 gives pages 65
    // and 67.
    for (uint64_t pages = dirty[word]; pages != 0; pages &= pages - 1) {
      size_t page = word * 64 + static_cast<size_t>(std::countr_zero(pages));
      std::memset(block.get() + page * kPageSize, 0, kPageSize);
    }
  }
  kept.push_back(std::move(block));
}

}  // namespace pc::bios
