/* The loader's memory at its link address. LINK_ADDRESS and the board's LOAD_ADDRESS come from
   scripts/lib/image.sh. All that lies behind the image moves with the size of the stream. */
ENTRY(startup)

SECTIONS {
  .image LINK_ADDRESS : {
    image_start = .;
    KEEP(*(.startup))
    *(.text .text.*)
    *(.rodata .rodata.*)
    stream_start = .;
    KEEP(*(.stream))
    stream_end = .;
  }

  .work ALIGN(32) (NOLOAD) : {
    . += 512K;
    reserve_end = .;
    globals_start = .;
    *(.bss .bss.*)
    globals_end = .;
    . += 8K;
    stack_top = .;
    probability_area = .;
  }

  .data : { *(.data .data.* .init_array) }
  /DISCARD/ : { *(.MIPS.abiflags .reginfo) }
}

kernel_start = LOAD_ADDRESS;

ASSERT(globals_end - globals_start == 32, "the global area must be the loader's only variables")
ASSERT(SIZEOF(.data) == 0, "the loader cannot have initialised variables")
