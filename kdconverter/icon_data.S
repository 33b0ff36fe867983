/* icon_data.S - the embedded icon PNG's bytes, between begin and end labels. */
#ifdef _WIN32
.section .rdata,"dr"
#else
.section .rodata
#endif

.balign 16
.global kd_app_icon_png_begin
kd_app_icon_png_begin:
.incbin KD_ICON_PNG
.global kd_app_icon_png_end
kd_app_icon_png_end:
.byte 0

#ifndef _WIN32
.section .note.GNU-stack,"",@progbits
#endif
