/* Start-up module of every macro image: compiled into MacroInit.o and linked first, so that
 * its entry lies at the image's first byte (the code address the editor links the macro
 * at). The panel calls it with the address of its macro pointer slots, which the built-in
 * functions that need the panel read (MacroLib.a; a macro that calls none of them does not
 * carry the word, so its data stays as it wrote it). It copies the macro's initialised data
 * from behind the code to the data address, clears the zero-initialised data and runs the
 * macro. */
extern void Macro_main(void);

extern unsigned int __macro_data_load[];
extern unsigned int __macro_data_start[];
extern unsigned int __macro_data_end[];
extern unsigned int __macro_bss_start[];
extern unsigned int __macro_bss_end[];

extern const unsigned char* MacroSlots __attribute__((weak));

__attribute__((section(".text.macro_entry"), used)) void MacroInit_entry(const unsigned char* slots) {
  volatile unsigned int* to = __macro_data_start;
  const unsigned int* from = __macro_data_load;
  while (to < __macro_data_end) *to++ = *from++;
  for (to = __macro_bss_start; to < __macro_bss_end;) *to++ = 0;
  if (&MacroSlots != 0) MacroSlots = slots;
  Macro_main();
}
