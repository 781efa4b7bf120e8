// A heap in which every freed block becomes inaccessible, for tests of code that a handler may
// free while it runs. Wine has no page heap to switch on, so a program that links GuardHeap.cpp
// replaces its global operator new and delete (every form):
//   - while a TGuardHeapScope lives, each allocation gets pages of its own, committed from one
//     region reserved at the first scope; delete decommits them and keeps them reserved, so the
//     address is never given out again and any later touch faults;
//   - outside a scope allocations come from malloc; delete tells the two apart by address, so a
//     block may be freed inside or outside the scope it was made in.
// A touch of a freed block ends the program at once with kGuardHeapFaultCode and a line on
// stderr naming the address and the running test (Wine would otherwise wait for its debugger, or
// ignore the fault inside a window procedure); any other unhandled exception ends it the same way.
#pragma once

#include <cstddef>

namespace testsupport {

// The exit code of a program that touched a freed block (or crashed otherwise).
inline constexpr unsigned kGuardHeapFaultCode = 0xBADF;

class TGuardHeapScope {
public:
  TGuardHeapScope();
  ~TGuardHeapScope();
  TGuardHeapScope(const TGuardHeapScope&) = delete;
  TGuardHeapScope& operator=(const TGuardHeapScope&) = delete;
};

}  // namespace testsupport
