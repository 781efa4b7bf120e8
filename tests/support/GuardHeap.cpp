// The guard heap (GuardHeap.h): the program's operator new and delete, and the fault report.
#include "tests/support/GuardHeap.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

constexpr size_t kPage = 4096;
// Never reused, so the region bounds how much a program may allocate in scopes in all; i686 has
// 2 GB of addresses.
#ifdef _WIN64
constexpr size_t kRegionSize = size_t(1) << 30;
#else
constexpr size_t kRegionSize = size_t(256) << 20;
#endif

std::atomic<char*> g_Region{nullptr};
std::atomic<size_t> g_NextPage{0};
std::atomic<int> g_Scopes{0};

bool InRegion(const void* P) noexcept {
  const char* Region = g_Region.load();
  return Region && P >= Region && static_cast<const char*>(P) < Region + kRegionSize;
}

[[noreturn]] void Die(const char* What, const void* Address) noexcept {
  const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
  char Line[512];
  const int N = std::snprintf(Line, sizeof Line, "guard heap: %s at %p in %s.%s\n", What, Address,
                              Test ? Test->test_suite_name() : "-", Test ? Test->name() : "-");
  DWORD Written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), Line, N > 0 ? static_cast<DWORD>(N) : 0, &Written, nullptr);
  TerminateProcess(GetCurrentProcess(), testsupport::kGuardHeapFaultCode);
  std::abort();
}

// First in line, before any frame handler (Wine's callback dispatcher ignores faults in window
// procedures): a fault in the region is a touch of a freed block.
LONG CALLBACK OnFault(EXCEPTION_POINTERS* E) {
  const EXCEPTION_RECORD* R = E->ExceptionRecord;
  if (R->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && R->NumberParameters >= 2 &&
      InRegion(reinterpret_cast<const void*>(R->ExceptionInformation[1])))
    Die("a freed block was touched", reinterpret_cast<const void*>(R->ExceptionInformation[1]));
  return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* E) {
  Die("unhandled exception", E->ExceptionRecord->ExceptionAddress);
}

// In front of each block: where its pages start and how many there are.
struct THeader {
  size_t Offset;
  size_t Pages;
};

void* GuardedAlloc(size_t Size, size_t Align) noexcept {
  const size_t Offset = ((sizeof(THeader) + Align - 1) / Align) * Align;
  if (Size > kRegionSize - Offset) return nullptr;
  const size_t Pages = (Offset + Size + kPage - 1) / kPage;
  const size_t First = g_NextPage.fetch_add(Pages);
  if (First + Pages > kRegionSize / kPage) Die("region used up", nullptr);
  char* Base = g_Region.load() + First * kPage;
  if (!VirtualAlloc(Base, Pages * kPage, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
  char* Block = Base + Offset;
  *reinterpret_cast<THeader*>(Block - sizeof(THeader)) = {Offset, Pages};
  return Block;
}

void GuardedFree(void* P) noexcept {
  char* Block = static_cast<char*>(P);
  const THeader H = *reinterpret_cast<THeader*>(Block - sizeof(THeader));
  VirtualFree(Block - H.Offset, H.Pages * kPage, MEM_DECOMMIT);
}

void* Allocate(size_t Size, size_t Align) noexcept {
  if (Size == 0) Size = 1;
  if (g_Scopes.load() > 0) return GuardedAlloc(Size, Align);
  if (Align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(Size);
  return _aligned_malloc(Size, Align);
}

void Release(void* P, size_t Align) noexcept {
  if (!P) return;
  if (InRegion(P)) GuardedFree(P);
  else if (Align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) std::free(P);
  else _aligned_free(P);
}

void* AllocateOrThrow(size_t Size, size_t Align) {
  if (void* P = Allocate(Size, Align)) return P;
  throw std::bad_alloc();
}

constexpr size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
size_t Of(std::align_val_t A) { return static_cast<size_t>(A); }

}  // namespace

namespace testsupport {

TGuardHeapScope::TGuardHeapScope() {
  if (!g_Region.load()) {
    void* Region = VirtualAlloc(nullptr, kRegionSize, MEM_RESERVE, PAGE_NOACCESS);
    if (!Region) Die("no region to reserve", nullptr);
    g_Region.store(static_cast<char*>(Region));
    AddVectoredExceptionHandler(1, &OnFault);
    SetUnhandledExceptionFilter(&OnUnhandled);
  }
  ++g_Scopes;
}

TGuardHeapScope::~TGuardHeapScope() { --g_Scopes; }

}  // namespace testsupport

void* operator new(size_t Size) { return AllocateOrThrow(Size, kDefault); }
void* operator new[](size_t Size) { return AllocateOrThrow(Size, kDefault); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size, kDefault); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return Allocate(Size, kDefault); }
void* operator new(size_t Size, std::align_val_t A) { return AllocateOrThrow(Size, Of(A)); }
void* operator new[](size_t Size, std::align_val_t A) { return AllocateOrThrow(Size, Of(A)); }
void* operator new(size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept { return Allocate(Size, Of(A)); }
void* operator new[](size_t Size, std::align_val_t A, const std::nothrow_t&) noexcept { return Allocate(Size, Of(A)); }

void operator delete(void* P) noexcept { Release(P, kDefault); }
void operator delete[](void* P) noexcept { Release(P, kDefault); }
void operator delete(void* P, size_t) noexcept { Release(P, kDefault); }
void operator delete[](void* P, size_t) noexcept { Release(P, kDefault); }
void operator delete(void* P, const std::nothrow_t&) noexcept { Release(P, kDefault); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { Release(P, kDefault); }
void operator delete(void* P, std::align_val_t A) noexcept { Release(P, Of(A)); }
void operator delete[](void* P, std::align_val_t A) noexcept { Release(P, Of(A)); }
void operator delete(void* P, size_t, std::align_val_t A) noexcept { Release(P, Of(A)); }
void operator delete[](void* P, size_t, std::align_val_t A) noexcept { Release(P, Of(A)); }
void operator delete(void* P, std::align_val_t A, const std::nothrow_t&) noexcept { Release(P, Of(A)); }
void operator delete[](void* P, std::align_val_t A, const std::nothrow_t&) noexcept { Release(P, Of(A)); }
