/* A .COM program: one segment, loaded at offset 0x100 after the program
   segment prefix, and run from its first byte. The ELF that this makes
   is turned into the .COM by objcopy -O binary. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The program segment prefix, at the start of the segment. */
dos_psp = 0;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.* .data.rel.ro .data.rel.ro.*) }
  /* Nothing would run static constructors. */
  .init_array : {
    __init_array_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __init_array_end = .;
  }
  /* Not in the file: the start-up code zeroes it. */
  .bss : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(__init_array_end == __init_array_start,
       "static constructors: nothing would run them")
/* Room for the stack above the program, which DOS starts at the top of
   the segment. */
ASSERT(__bss_end <= 0xE000, "the program does not fit in one segment")
