/* Fuzzes both packer functions: lengths and buffer sizes of every result,
 * "0" exactly for invalid input (checked against a separate arithmetic
 * model), and the round trip both ways for every valid input. */
#include <sanitizer/allocator_interface.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "packer/quendal.h"

static const char kAlphabet[] = QUENDAL_ALPHABET;

static int value_of(char c) {
    const char* p = c != '\0' ? strchr(kAlphabet, c) : NULL;
    return p ? (int)(p - kAlphabet) : -1;
}

static int valid_digits(const char* t) {
    if (strlen(t) != 70) return 0;
    for (int i = 0; i < 55; ++i)
        if (t[i] < '0' || t[i] > '9') return 0;
    for (int i = 55; i < 70; ++i)
        if (t[i] != '0' && t[i] != '1') return 0;
    return 1;
}

static int valid_symbols(const char* t) {
    if (strlen(t) != 45) return 0;
    long runs[15];
    for (int r = 0; r < 15; ++r) {
        long v = 0;
        for (int k = 0; k < 3; ++k) {
            const int s = value_of(t[r * 3 + k]);
            if (s < 0) return 0;
            v = v * 24 + s;
        }
        if (v > 9999) return 0;
        runs[r] = v;
    }
    /* digits 56-60 of the work string: the last digit of run 14 and run 15 */
    return (runs[13] % 10) * 10000 + runs[14] <= 32767;
}

static void check(int ok) {
    if (!ok) abort();
}

static void exercise(const char* t) {
    char* packed = comprime_cadena_mxr(t);
    check(packed != NULL && __sanitizer_get_allocated_size(packed) == 46);
    if (valid_digits(t)) {
        check(strlen(packed) == 45);
        for (int i = 0; i < 45; ++i) check(value_of(packed[i]) >= 0);
        char* back = descomprime_cadena_mxr(packed);
        check(back != NULL && strcmp(back, t) == 0);
        free(back);
    } else {
        check(strcmp(packed, "0") == 0);
    }
    free(packed);

    char* unpacked = descomprime_cadena_mxr(t);
    check(unpacked != NULL && __sanitizer_get_allocated_size(unpacked) == 71);
    if (valid_symbols(t)) {
        check(valid_digits(unpacked));
        char* back = comprime_cadena_mxr(unpacked);
        check(back != NULL && strcmp(back, t) == 0);
        free(back);
    } else {
        check(strcmp(unpacked, "0") == 0);
    }
    free(unpacked);
}

/* First byte picks how the rest becomes a text: raw bytes, a digit string or
 * a symbol string (the last two mostly valid, so the round trips get work). */
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int mode = data[0] % 3;
    ++data;
    --size;
    if (size > 200) size = 200;
    char text[201];
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (mode == 0 || b >= 0xF8) {
            text[i] = (char)(mode == 0 ? b : "2Aa/:z \x80"[b & 7]);
        } else if (mode == 1) {
            text[i] = i < 55 ? (char)('0' + b % 10) : (char)('0' + (b & 1));
        } else {
            text[i] = kAlphabet[b % 24];
        }
    }
    text[size] = '\0';
    exercise(text);
    return 0;
}
