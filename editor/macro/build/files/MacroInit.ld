/* Linker script of a macro image. The editor gives the code address with -Ttext and the
 * data address with -Tdata. The flat image holds the code, the read-only data and then the
 * initial values of the data, which MacroInit_entry copies to the data address; a macro
 * has 2048 bytes of data. */
ENTRY(MacroInit_entry)
SECTIONS
{
  .text : {
    KEEP(*(.text.macro_entry))
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
  }
  .data : AT(ADDR(.text) + SIZEOF(.text)) {
    __macro_data_start = .;
    *(.data .data.*)
    . = ALIGN(4);
    __macro_data_end = .;
  }
  __macro_data_load = LOADADDR(.data);
  .bss (NOLOAD) : {
    __macro_bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __macro_bss_end = .;
  }
  ASSERT(__macro_bss_end - ADDR(.data) <= 0x800, "the macro's data is larger than 2048 bytes")
  /DISCARD/ : { *(.ARM.exidx*) *(.comment) }
}
