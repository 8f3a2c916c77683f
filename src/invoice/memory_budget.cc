#include "invoice/memory_budget.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

struct Budget {
  bool open = false;
  bool refused = false;
  bool ran_out = false;  // the C library itself had no memory to give
  std::int64_t limit = 0;
  // Blocks freed while open that were allocated before count too, so this may go below zero.
  std::int64_t used = 0;
  std::int64_t highest = 0;
};

// One per thread: a budget counts only the reading on its own thread.
constinit thread_local Budget budget;

// Once an allocation was refused the reading is lost, but code that caught the refusal may go
// on. Small blocks (messages, clean-up) still get the cap and a reserve beyond it; large ones
// only the reserve, so a retry fails again soon instead of filling the cap once more.
constexpr std::int64_t reserve_after_refusal = std::int64_t{16} << 20;
constexpr std::size_t small_block = 4096;

// A reading that held more than this gives its freed memory back to the system at its end.
constexpr std::int64_t return_threshold = std::int64_t{64} << 20;

// What a block costs the heap: its usable size and the heap's header beside it (8 bytes with
// glibc, 16 with the Windows heap), which on millions of small blocks, such as the entries of a
// huge cross-reference table, adds a quarter to their size.
constexpr std::int64_t block_header = 16;

std::int64_t block_size(void* block) {
#ifdef _WIN32
  return static_cast<std::int64_t>(_msize(block)) + block_header;
#else
  return static_cast<std::int64_t>(malloc_usable_size(block)) + block_header;
#endif
}

void return_free_memory() {
#ifdef _WIN32
  _heapmin();
#else
  malloc_trim(0);
#endif
}

bool admits(std::size_t size) {
  if (!budget.open) return true;
  // Requests beyond any cap are refused alike, without overflowing the sum.
  const auto request = static_cast<std::int64_t>(std::min(size, std::size_t{1} << 60));
  const auto after = budget.used + request;
  if (!budget.refused) {
    if (after <= budget.limit) return true;
    budget.refused = true;
    return false;
  }
  return after <= (size <= small_block ? budget.limit : 0) + reserve_after_refusal;
}

// Counts what `size` bytes asked of the C library gave: `block`, which replaces `before` bytes
// already counted, or nothing, when the library itself had none to give.
void counted(void* block, std::size_t size, std::int64_t before = 0) {
  if (!budget.open) return;
  if (block != nullptr) {
    budget.used += block_size(block) - before;
    budget.highest = std::max(budget.highest, budget.used);
  } else if (size != 0)
    budget.ran_out = true;
}

void uncounted(void* block) {
  if (block != nullptr && budget.open) budget.used -= block_size(block);
}

}  // namespace

MemoryBudget::MemoryBudget(std::size_t limit, std::string description, std::string out_of_memory)
    : description_(std::move(description)), out_of_memory_(std::move(out_of_memory)) {
  budget = {true, false, false, static_cast<std::int64_t>(limit), 0, 0};
}

MemoryBudget::~MemoryBudget() {
  const bool large = budget.highest > return_threshold;
  budget = {};
  // The C library keeps freed memory for later, where blocks still in use lie between it; after
  // a large reading that would add to the next file's cost whatever it was.
  if (large) return_free_memory();
}

void MemoryBudget::check() const {
  if (budget.refused) throw std::runtime_error(description_);
  if (budget.ran_out) throw std::runtime_error(out_of_memory_);
}

void* counted_malloc(std::size_t size) noexcept {
  if (!admits(size)) return nullptr;
  void* block = std::malloc(size);
  counted(block, size);
  return block;
}

void* counted_realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr) return counted_malloc(size);
  // A size of 0 frees the block, as the C libraries here do, and it leaves the count with it.
  if (size == 0) {
    counted_free(block);
    return nullptr;
  }
  const auto before = budget.open ? block_size(block) : 0;
  if (budget.open && size > static_cast<std::size_t>(before) &&
      !admits(size - static_cast<std::size_t>(before)))
    return nullptr;
  void* moved = std::realloc(block, size);
  counted(moved, size, before);
  return moved;
}

void counted_free(void* block) noexcept {
  uncounted(block);
  std::free(block);
}
