// The allocation functions that make every allocation on a thread with an open MemoryBudget
// count against it: operator new and delete, and the allocator of each zlib inflater, to which
// qpdf leaves zlib's default, plain malloc. Linked only into the programs that read files, so
// that everything else keeps the sanitizers' own operator new, and with it their check that what
// new[] gave is not freed with delete.
#include <zlib.h>

#include <cstddef>
#include <new>

#include "invoice/memory_budget.h"

namespace {

// C++ wants a distinct pointer for zero bytes.
void* allocate(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size) {
  void* block = allocate(size, std::nothrow);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

voidpf zlib_allocate(voidpf, uInt items, uInt size) {
  return counted_malloc(std::size_t{items} * std::size_t{size});
}

void zlib_free(voidpf, voidpf block) { counted_free(block); }

}  // namespace

// The aligned forms, which nothing here uses, keep the library's own.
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

// The linker sends every call of inflateInit_ here (--wrap, set where this file is built): an
// inflater without an allocator of its own gets the counted one.
extern "C" int __real_inflateInit_(z_streamp stream, const char* version, int stream_size);
extern "C" int __wrap_inflateInit_(z_streamp stream, const char* version, int stream_size) {
  if (stream != nullptr && stream->zalloc == Z_NULL && stream->zfree == Z_NULL) {
    stream->zalloc = zlib_allocate;
    stream->zfree = zlib_free;
  }
  return __real_inflateInit_(stream, version, stream_size);
}
