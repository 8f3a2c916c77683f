#include "invoice/memory_budget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fails_with.h"
#include "invoice/xml_tree.h"

#if defined(__SANITIZE_ADDRESS__)
// A request that no machine can meet comes back as null, as from the C library, instead of
// stopping the test.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// The address escapes, so the compiler cannot leave out an allocation that is never used.
char* volatile last_block;

std::unique_ptr<char[]> block(std::size_t size) {
  std::unique_ptr<char[]> allocated(new char[size]);  // not zeroed: only counted
  last_block = allocated.get();
  return allocated;
}

TEST(MemoryBudget, RefusesWhatWouldPassTheCapAndSaysSoAfterwards) {
  MemoryBudget budget(64 * mib, "too much");
  std::vector<std::unique_ptr<char[]>> held;
  for (int i = 0; i < 6; ++i) held.push_back(block(10 * mib));  // 60 MiB
  budget.check();
  EXPECT_THROW(held.push_back(block(10 * mib)), std::bad_alloc);
  EXPECT_TRUE(fails_with<std::runtime_error>([&] { budget.check(); }, "too much"));
}

TEST(MemoryBudget, FreedMemoryIsAvailableAgain) {
  MemoryBudget budget(64 * mib, "too much");
  for (int i = 0; i < 20; ++i) block(40 * mib);
  budget.check();
}

TEST(MemoryBudget, AfterARefusalLargeBlocksGetOnlyASmallReserve) {
  MemoryBudget budget(256 * mib, "too much");
  EXPECT_THROW(block(300 * mib), std::bad_alloc);
  // Whatever caught the refusal may retry: it gets a little, not the cap once more.
  EXPECT_THROW(block(100 * mib), std::bad_alloc);
  block(8 * mib);
  std::vector<std::string> messages(1000, std::string(200, 'x'));  // small blocks still go
  EXPECT_THROW(budget.check(), std::runtime_error);
}

TEST(MemoryBudget, CountsOnlyWhileOpen) {
  { MemoryBudget budget(16 * mib, "too much"); }
  EXPECT_NO_THROW(block(64 * mib));  // after the budget: no cap
}

TEST(MemoryBudget, CountedCFunctionsReturnNullPastTheCap) {
  MemoryBudget budget(32 * mib, "too much");
  void* block = counted_malloc(16 * mib);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(counted_malloc(20 * mib), nullptr);
  // A growth that is refused leaves the block as it was, to be freed by its owner.
  EXPECT_EQ(counted_realloc(block, 40 * mib), nullptr);
  counted_free(block);
  EXPECT_THROW(budget.check(), std::runtime_error);
}

TEST(MemoryBudget, ReallocOfNothingFreesAndOfTooMuchIsRefused) {
  MemoryBudget budget(32 * mib, "too much", "out of memory");
  void* block = counted_malloc(20 * mib);
  ASSERT_NE(block, nullptr);
  // Freed through a size of 0, the block no longer counts: the next one fits.
  EXPECT_EQ(counted_realloc(block, 0), nullptr);
  block = counted_malloc(20 * mib);
  ASSERT_NE(block, nullptr);
  budget.check();
  // Beyond any cap, however large the number: a refusal, not the C library's failure.
  EXPECT_EQ(counted_realloc(block, std::size_t{1} << 63), nullptr);
  EXPECT_EQ(counted_realloc(block, SIZE_MAX), nullptr);
  counted_free(block);
  EXPECT_TRUE(fails_with<std::runtime_error>([&] { budget.check(); }, "too much"));
}

// A refusal inside one of the parser's handlers comes out of the parse as itself, once expat has
// returned, instead of unwinding through expat's C frames.
TEST(MemoryBudget, ARefusalInsideTheParsersHandlersLeavesTheParse) {
  const std::string xml = "<r>" + std::string(3 * mib, 'x') + "</r>";
  MemoryBudget budget(2 * mib, "too much");
  EXPECT_THROW(parse_xml(xml), std::bad_alloc);
  EXPECT_THROW(budget.check(), std::runtime_error);
}

TEST(MemoryBudget, CoversTheXmlParser) {
  // expat holds an unfinished piece of markup whole, in memory of its own.
  const std::string xml = "<r><!--" + std::string(3 * mib, 'x') + "--></r>";
  MemoryBudget budget(2 * mib, "too much");
  EXPECT_TRUE(fails_with([&] { parse_xml(xml); }, "out of memory"));
  EXPECT_THROW(budget.check(), std::runtime_error);
}

TEST(MemoryBudget, CoversZlibsInflaters) {
  // qpdf gives every /FlateDecode layer of a stream an inflater with zlib's default allocator,
  // plain malloc; the linker sends those calls through the counted one, as it does this.
  const auto init = [](std::size_t limit) {
    MemoryBudget budget(limit, "too much");
    z_stream stream{};
    const auto result = inflateInit(&stream);
    if (result == Z_OK) inflateEnd(&stream);
    budget.check();
    return result;
  };
  EXPECT_EQ(init(mib), Z_OK);
  // Less than zlib's state of about 7 KiB.
  EXPECT_TRUE(fails_with([&] { EXPECT_EQ(init(4096), Z_MEM_ERROR); }, "too much"));
}

TEST(MemoryBudget, AFailureOfTheCLibraryFailsTheReadingToo) {
  MemoryBudget budget(std::size_t{1} << 62, "too much", "out of memory");
  // Within the budget, beyond any machine.
  EXPECT_THROW(block(std::size_t{1} << 50), std::bad_alloc);
  EXPECT_TRUE(fails_with<std::runtime_error>([&] { budget.check(); }, "out of memory"));
}

}  // namespace
