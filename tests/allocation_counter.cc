#include "tests/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace bm::testing {
namespace {

thread_local std::size_t* t_bytes = nullptr;

void* Allocate(std::size_t size) {
  if (t_bytes) *t_bytes += size;
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

AllocationCounter::AllocationCounter() { t_bytes = &bytes_; }
AllocationCounter::~AllocationCounter() { t_bytes = nullptr; }

}  // namespace bm::testing

// Every form of new and delete that is not over-aligned goes through malloc
// and free, so memory from one form is never released through another
// allocator. The over-aligned forms stay the library's own and pair among
// themselves.
void* operator new(std::size_t size) {
  if (void* p = bm::testing::Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return bm::testing::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return bm::testing::Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
