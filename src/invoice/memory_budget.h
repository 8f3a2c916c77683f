// A cap on the heap memory that reading one file may hold. While a budget is open on a thread,
// every allocation made there through the counted C functions below counts against it; one that
// would pass the cap is refused (null from them, std::bad_alloc from operator new). Through them
// go operator new and delete of the programs that read files (budgeted_allocation.cc replaces
// them), expat's allocations, and each zlib inflater's state and window, which qpdf allocates
// for every /FlateDecode layer of any stream, object and cross-reference streams included. So
// the cap covers whatever qpdf does on its own, and a bomb of any kind costs its file, not the
// machine. Not counted: the aligned forms of operator new (which nothing here uses), the C
// library's stdio buffers and exception objects, a few KB each. Each block counts with the
// heap's header beside it. A refused reading may go on to the cap plus a reserve of 16 MiB. As
// measured with the hostile files and a 512 MiB cap (537 MB), one file's whole process peaked at
// 487 MB at most (a cross-reference table of 10 million entries, refused), and the hostile
// suite's whole run at 556 MB (Linux) and 562 MB (Windows under Wine).
#pragma once

#include <cstddef>
#include <string>

class MemoryBudget {
 public:
  // `description` is the failure that check() throws once an allocation was refused;
  // `out_of_memory` the one it throws once the C library itself had none to give.
  MemoryBudget(std::size_t limit, std::string description,
               std::string out_of_memory = "beim Lesen der Datei ging der Speicher aus");
  ~MemoryBudget();
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // Throws the description when an allocation was refused or failed, also where the reading code
  // caught the failure and went on: what it read after that is incomplete.
  void check() const;

 private:
  std::string description_;
  std::string out_of_memory_;
};

// malloc, realloc and free that count against the thread's open budget.
void* counted_malloc(std::size_t size) noexcept;
void* counted_realloc(void* block, std::size_t size) noexcept;
void counted_free(void* block) noexcept;
