/* Quendal: packs the 70-digit send string into 45 symbols and back.
 *
 * The digit string has 70 characters: 1-55 are decimal digits that pass
 * through unchanged, 56-70 are flags "0" or "1" (character 70 is bit 0).
 * The symbol string has 45 characters of QUENDAL_ALPHABET: 15 runs of 3
 * symbols, each run one group of 4 digits written in base 24 (most
 * significant symbol first, the symbol of value 0 filling on the left).
 *
 * Both functions take a NUL-terminated text, leave it unchanged and return
 * a new NUL-terminated text allocated with malloc (46 bytes for a packing,
 * 71 for an unpacking) that the caller releases with free(). Any invalid
 * input, a null pointer included, gives the text "0" in such a buffer; a
 * null pointer comes back only when the buffer cannot be allocated.
 * The library keeps no state: both may be called from any thread at once.
 */
#ifndef KORVA_PACKER_QUENDAL_H
#define KORVA_PACKER_QUENDAL_H

/* The 24 symbols in order of value (position 0 is the filler symbol). Every
 * packer and unpacker that exchanges these strings must use this order. */
#define QUENDAL_ALPHABET "0123456789ABCDEFGHJKLMNP"

#if defined(__GNUC__)
#define QUENDAL_API __attribute__((visibility("default")))
#else
#define QUENDAL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 70-character digit string -> 45-character symbol string, or "0". */
QUENDAL_API char* comprime_cadena_mxr(const char* cadena);

/* 45-character symbol string -> 70-character digit string, or "0". */
QUENDAL_API char* descomprime_cadena_mxr(const char* cadena);

#ifdef __cplusplus
}
#endif

#endif
