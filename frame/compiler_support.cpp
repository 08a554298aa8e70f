// The routines GCC may call in a module built without a C runtime, under
// the names it calls them by. This file is compiled apart from the modules'
// link-time optimisation and without loop-to-call rewriting (see
// frame/CMakeLists.txt), so that neither folds a routine into a call to
// itself.
#include <cstddef>
#include <cstdint>

#include "frame/compiler_support.h"

namespace runtime = orvel::frame::runtime;

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
  runtime::CopyBytes(static_cast<unsigned char*>(to), static_cast<const unsigned char*>(from), count);
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  runtime::MoveBytes(static_cast<unsigned char*>(to), static_cast<const unsigned char*>(from), count);
  return to;
}

void* memset(void* to, int value, size_t count) {
  runtime::FillBytes(static_cast<unsigned char*>(to), static_cast<unsigned char>(value), count);
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  return runtime::CompareBytes(static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(b), count);
}

#if defined(__i386__)
uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
  // A division by zero stops here, as the processor's own division would.
  if (divisor == 0) __builtin_trap();
  return runtime::DivideUnsigned(dividend, divisor, remainder);
}

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) { return __udivmoddi4(dividend, divisor, nullptr); }

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
  uint64_t remainder = 0;
  __udivmoddi4(dividend, divisor, &remainder);
  return remainder;
}

int64_t __divmoddi4(int64_t dividend, int64_t divisor, int64_t* remainder) {
  if (divisor == 0) __builtin_trap();
  return runtime::DivideSigned(dividend, divisor, remainder);
}

int64_t __divdi3(int64_t dividend, int64_t divisor) { return __divmoddi4(dividend, divisor, nullptr); }

int64_t __moddi3(int64_t dividend, int64_t divisor) {
  int64_t remainder = 0;
  __divmoddi4(dividend, divisor, &remainder);
  return remainder;
}
#endif

}  // extern "C"

// The stack probe GCC calls before it opens a frame of a page or more, with
// the frame's size in EAX (RAX): Windows grows a thread's stack one guard
// page at a time, so every page of the new frame is touched in order, from
// the caller's stack pointer down. Every register is kept.
#if defined(__i386__)
asm(R"(
  .text
  .globl ___chkstk_ms
___chkstk_ms:
  pushl %ecx
  pushl %eax
  leal 12(%esp), %ecx
1:
  cmpl $0x1000, %eax
  jb 2f
  subl $0x1000, %ecx
  orl $0, (%ecx)
  subl $0x1000, %eax
  jmp 1b
2:
  subl %eax, %ecx
  orl $0, (%ecx)
  popl %eax
  popl %ecx
  ret
)");
#elif defined(__x86_64__)
asm(R"(
  .text
  .globl ___chkstk_ms
___chkstk_ms:
  pushq %rcx
  pushq %rax
  leaq 24(%rsp), %rcx
1:
  cmpq $0x1000, %rax
  jb 2f
  subq $0x1000, %rcx
  orq $0, (%rcx)
  subq $0x1000, %rax
  jmp 1b
2:
  subq %rax, %rcx
  orq $0, (%rcx)
  popq %rax
  popq %rcx
  ret
)");
#endif
