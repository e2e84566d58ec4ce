/* Start-up module of every macro image: compiled into MacroInit.o and linked first, so that
 * its entry lies at the image's first byte (the code address the editor links the macro
 * at). It copies the macro's initialised data from behind the code to the data address,
 * clears the zero-initialised data and runs the macro. */
extern void Macro_main(void);

extern unsigned int __macro_data_load[];
extern unsigned int __macro_data_start[];
extern unsigned int __macro_data_end[];
extern unsigned int __macro_bss_start[];
extern unsigned int __macro_bss_end[];

__attribute__((section(".text.macro_entry"), used)) void MacroInit_entry(void) {
  volatile unsigned int* to = __macro_data_start;
  const unsigned int* from = __macro_data_load;
  while (to < __macro_data_end) *to++ = *from++;
  for (to = __macro_bss_start; to < __macro_bss_end;) *to++ = 0;
  Macro_main();
}
