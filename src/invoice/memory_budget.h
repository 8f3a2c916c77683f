// A cap on the heap memory that reading one file may hold. While a budget is open on a thread,
// every allocation made there through operator new, and through the counted C functions below
// (which expat is given), counts against it; one that would pass the cap is refused
// (std::bad_alloc, or null from the C functions). The cap covers whatever a library does on its
// own, such as qpdf inflating object and cross-reference streams, so a bomb of any kind costs
// its file, not the machine.
#pragma once

#include <cstddef>
#include <string>

class MemoryBudget {
 public:
  // `description` is the failure that check() throws once an allocation was refused.
  MemoryBudget(std::size_t limit, std::string description);
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Throws the description when an allocation was refused, also where the reading code caught
  // the refusal and went on: what it read after that is incomplete.
  void check() const;

 private:
  std::string description_;
};

// malloc, realloc and free that count against the thread's open budget.
void* counted_malloc(std::size_t size) noexcept;
void* counted_realloc(void* block, std::size_t size) noexcept;
void counted_free(void* block) noexcept;
