/* font_data.S - the embedded font files' bytes, between begin and end labels. */
#ifdef _WIN32
#define KD_RODATA .section .rdata,"dr"
#else
#define KD_RODATA .section .rodata
#endif

#define KD_EMBED(name, file) \
  .balign 16;                \
  .global name##_begin;      \
  name##_begin:              \
  .incbin file;              \
  .global name##_end;        \
  name##_end:                \
  .byte 0

KD_RODATA
KD_EMBED(kd_ui_noto_sans_regular, KD_FONT_REGULAR)
KD_EMBED(kd_ui_noto_sans_bold, KD_FONT_BOLD)

#ifndef _WIN32
.section .note.GNU-stack,"",@progbits
#endif
