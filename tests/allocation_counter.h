// Counts what operator new hands out: a measure of copying work that does
// not depend on the machine's speed. A test program that uses it links
// allocation_counter.cc, which replaces the global operator new and delete.
#ifndef BRINDLEMARK_TESTS_ALLOCATION_COUNTER_H_
#define BRINDLEMARK_TESTS_ALLOCATION_COUNTER_H_

#include <cstddef>

namespace bm::testing {

/// The bytes allocated with operator new on this thread while it lives.
/// Counters do not nest.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_ALLOCATION_COUNTER_H_
