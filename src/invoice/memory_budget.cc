#include "invoice/memory_budget.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

struct Budget {
  bool open = false;
  bool refused = false;
  std::int64_t limit = 0;
  // Blocks freed while open that were allocated before count too, so this may go below zero.
  std::int64_t used = 0;
};

// One per thread: a budget counts only the reading on its own thread.
constinit thread_local Budget budget;

// Once an allocation was refused the reading is lost, but code that caught the refusal may go
// on. Small blocks (messages, clean-up) still get the cap and a reserve beyond it; large ones
// only the reserve, so a retry fails again soon instead of filling the cap once more.
constexpr std::int64_t reserve_after_refusal = std::int64_t{16} << 20;
constexpr std::size_t small_block = 4096;

std::int64_t block_size(void* block) {
#ifdef _WIN32
  return static_cast<std::int64_t>(_msize(block));
#else
  return static_cast<std::int64_t>(malloc_usable_size(block));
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

void counted(void* block) {
  if (block != nullptr && budget.open) budget.used += block_size(block);
}

void uncounted(void* block) {
  if (block != nullptr && budget.open) budget.used -= block_size(block);
}

void* allocate(std::size_t size) {
  if (!admits(size)) throw std::bad_alloc();
  // C++ wants a distinct pointer for zero bytes.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  counted(block);
  return block;
}

void* allocate(std::size_t size, const std::nothrow_t&) noexcept {
  if (!admits(size)) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  counted(block);
  return block;
}

}  // namespace

MemoryBudget::MemoryBudget(std::size_t limit, std::string description)
    : description_(std::move(description)) {
  budget = {true, false, static_cast<std::int64_t>(limit), 0};
}

MemoryBudget::~MemoryBudget() { budget = {}; }

void MemoryBudget::check() const {
  if (budget.refused) throw std::runtime_error(description_);
}

void* counted_malloc(std::size_t size) noexcept { return allocate(size, std::nothrow); }

void* counted_realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr) return counted_malloc(size);
  const auto before = budget.open ? block_size(block) : 0;
  if (budget.open && static_cast<std::int64_t>(size) > before &&
      !admits(size - static_cast<std::size_t>(before)))
    return nullptr;
  void* moved = std::realloc(block, size);
  if (moved != nullptr && budget.open) budget.used += block_size(moved) - before;
  return moved;
}

void counted_free(void* block) noexcept {
  uncounted(block);
  std::free(block);
}

// The program's allocations all pass through here; the aligned forms, which nothing here uses,
// keep the library's own.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  return allocate(size, tag);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return allocate(size, tag);
}
void operator delete(void* block) noexcept { counted_free(block); }
void operator delete[](void* block) noexcept { counted_free(block); }
void operator delete(void* block, std::size_t) noexcept { counted_free(block); }
void operator delete[](void* block, std::size_t) noexcept { counted_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { counted_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { counted_free(block); }
