// A library that the load/free soak calls from several threads at once (library_soak_test.cpp): each
// call throws and catches across frames, builds a function-local static whose first initialiser
// throws, and on i686 runs a std::call_once whose first callable throws. Each finds what it made
// through the module runtime (ModuleRuntime.h): the guard, and on i686 the once the link redirects;
// on x86_64 std::call_once reaches the threads library's once, which no library may use.
#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "classlib/ModuleRuntime.h"

namespace {

volatile LONG g_StaticAttempts = 0;
volatile LONG g_StaticsMade = 0;

struct TShared {
  int Value;
  TShared() : Value(42) {
    Sleep(2);  // the other threads arrive while it is made
    if (InterlockedIncrement(&g_StaticAttempts) == 1) throw std::runtime_error("first attempt");
    InterlockedIncrement(&g_StaticsMade);
  }
};

// The static, made by the first initialiser that does not throw; nullptr while they all threw.
const TShared* Shared() {
  try {
    static const TShared Instance;
    return &Instance;
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

int Deep(int Depth, int Value) {
  if (Depth == 0) throw std::runtime_error(std::to_string(Value));
  return Deep(Depth - 1, Value) + 1;  // not a tail call: every frame stays
}

#if defined(__i386__)
std::once_flag g_Once;
volatile LONG g_OnceAttempts = 0;
volatile LONG g_OnceValue = 0;

// Runs the once; true when it ran to the end (here or in another thread), false when it threw.
bool RunOnce() {
  try {
    std::call_once(g_Once, [] {
      Sleep(2);
      if (InterlockedIncrement(&g_OnceAttempts) == 1) throw std::runtime_error("first attempt");
      InterlockedExchange(&g_OnceValue, 42);
    });
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}
#endif

}  // namespace

// One thread's work; 0 when everything held, else the number of the first thing that did not.
extern "C" __declspec(dllexport) int WINAPI SoakThreadsWork(int Thread) {
  try {
    for (int I = 0; I < 20; ++I) {
      try {
        Deep(40, Thread * 100 + I);
        return 1;
      } catch (const std::runtime_error& E) {
        if (E.what() != std::to_string(Thread * 100 + I)) return 2;
      }
    }
    const TShared* Made = Shared();
    if (Made == nullptr) Made = Shared();  // the first initialiser threw here: the next one runs
    if (Made == nullptr || Made->Value != 42 || g_StaticsMade != 1) return 3;
#if defined(__i386__)
    if (!RunOnce() && !RunOnce()) return 4;  // after the throwing first attempt the callable runs again
    if (g_OnceValue != 42 || g_OnceAttempts != 2) return 5;
#endif
    return 0;
  } catch (...) {
    return 6;
  }
}

VD_LIBRARY_DLLMAIN
