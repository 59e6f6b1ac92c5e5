// What a C run-time library would give a DOS .COM program, which has none
// here: every .COM the build makes links this file (cmake/platform-dos.cmake).

#include <cstddef>

// The start-up code, which DOS runs from the first byte of the .COM (the
// linker script puts .text.start there). gcc's 16-bit code addresses the
// stack through ESP, whose top half DOS leaves undefined. The string
// instructions that gcc emits assume the direction flag clear, which DOS
// does not promise. Nothing in the file holds the bss, and DOS does not
// clear the memory after it. Then main's status goes back to DOS.
asm(R"(
  .section .text.start, "ax"
  .globl _start
_start:
  movzwl %sp, %esp
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  calll main
  movb $0x4c, %ah
  int $0x21
  .text
)");

// GCC expects even a freestanding program to supply memcpy, memmove, memset
// and memcmp, and may call them at any optimisation level for a plain loop
// or a copy of an object. strlen is called by the C++ library's
// char_traits<char>::length, which makes a string_view of a C string, when
// the optimizer does not inline it (in a Debug build). Each is the plain
// loop: the program calls them with a few dozen bytes at the most, and
// GCC makes no call of a function out of that function's own loop. With
// --gc-sections, those that nothing calls are left out of the .COM.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<unsigned char*>(to);
  auto* in = static_cast<const unsigned char*>(from);
  while (size-- != 0) *out++ = *in++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<unsigned char*>(to);
  auto* in = static_cast<const unsigned char*>(from);
  if (out <= in) {
    while (size-- != 0) *out++ = *in++;
  } else {
    // The copy may overlap its source's end: from the last byte down.
    while (size-- != 0) out[size] = in[size];
  }
  return to;
}

void* memset(void* to, int value, std::size_t size) {
  auto* out = static_cast<unsigned char*>(to);
  while (size-- != 0) *out++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t size) {
  auto* left = static_cast<const unsigned char*>(a);
  auto* right = static_cast<const unsigned char*>(b);
  for (; size != 0; --size, ++left, ++right) {
    if (*left != *right) return *left - *right;
  }
  return 0;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // extern "C"
