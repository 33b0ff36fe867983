/* kd_dynlib.h - the platform's dynamic loader, for the bridge alone. */
#ifndef KD_CONVERTER_KD_DYNLIB_H
#define KD_CONVERTER_KD_DYNLIB_H

/* Loads the library at a UTF-8 path; null on failure. */
void* kd_dynlib_open(const char* path);
/* The named entry of a loaded library, or null. */
void* kd_dynlib_symbol(void* library, const char* name);

#endif
