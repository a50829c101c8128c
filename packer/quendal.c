#include "packer/quendal.h"

#include <stdlib.h>
#include <string.h>

enum {
    kDigitsLength = 70,  /* unpacked form */
    kPassLength = 55,    /* leading digits that pass through unchanged */
    kFlagCount = 15,     /* trailing one-bit flags */
    kWorkLength = 60,    /* 55 digits + the flag value in 5 digits */
    kSymbolsLength = 45, /* packed form */
    kGroupCount = 15,
    kGroupDigits = 4,
    kRunSymbols = 3,
    kBase = 24,
    kMaxGroup = 9999,
    kMaxFlags = 32767
};

static const char kAlphabet[] = QUENDAL_ALPHABET;

/* Value of a symbol, or -1 when it is not in the alphabet. */
static int symbol_value(char c) {
    for (int i = 0; i < kBase; ++i) {
        if (kAlphabet[i] == c) return i;
    }
    return -1;
}

/* Length of text, but never reading past limit + 1 characters: a caller's
 * overlong text need not be walked to its end to be refused. */
static size_t bounded_length(const char* text, size_t limit) {
    size_t n = 0;
    while (n <= limit && text[n] != '\0') ++n;
    return n;
}

static int valida_numerica(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return 0;
    }
    return 1;
}

static int valida_alfabeto(const char* text) {
    for (; *text != '\0'; ++text) {
        if (symbol_value(*text) < 0) return 0;
    }
    return 1;
}

/* Mode 4: the 4 digits in buffer become their run of 3 symbols.
 * Mode 3: the 3 symbols in buffer become their 4 digits; returns 0 when the
 * run is worth more than 9999 (the buffer is then left as it was).
 * buffer holds at least 5 characters. */
static int convierte_bloque(char* buffer, int mode) {
    int v = 0;
    if (mode == 4) {
        for (int i = 0; i < kGroupDigits; ++i) v = v * 10 + (buffer[i] - '0');
        for (int i = 0; i < kRunSymbols; ++i) buffer[i] = kAlphabet[0];
        for (int pos = kRunSymbols - 1; v >= 1; --pos) {
            buffer[pos] = kAlphabet[v % kBase];
            v /= kBase;
        }
        buffer[kRunSymbols] = '\0';
        return 1;
    }
    for (int i = 0; i < kRunSymbols; ++i) v = v * kBase + symbol_value(buffer[i]);
    if (v > kMaxGroup) return 0;
    memcpy(buffer, "0000", kGroupDigits + 1);
    for (int pos = kGroupDigits - 1; v >= 1; --pos) {
        buffer[pos] = (char)('0' + v % 10);
        v /= 10;
    }
    return 1;
}

/* Mode 1: 60 digits -> 45 symbols. Mode 0: 45 symbols -> 60 digits; returns 0
 * when a run is worth more than 9999. destination is NUL-terminated. */
static int convierte_cadena(const char* source, char* destination, int mode) {
    const int in = mode == 1 ? kGroupDigits : kRunSymbols;
    const int out = mode == 1 ? kRunSymbols : kGroupDigits;
    char block[kGroupDigits + 1];
    for (int g = 0; g < kGroupCount; ++g) {
        memcpy(block, source + g * in, (size_t)in);
        block[in] = '\0';
        if (!convierte_bloque(block, mode == 1 ? 4 : 3)) return 0;
        memcpy(destination + g * out, block, (size_t)out);
    }
    destination[kGroupCount * out] = '\0';
    return 1;
}

static char* invalid(char* result) {
    result[0] = '0';
    result[1] = '\0';
    return result;
}

char* comprime_cadena_mxr(const char* cadena) {
    char* result = calloc(kSymbolsLength + 1, 1);
    if (result == NULL) return NULL;
    if (cadena == NULL || bounded_length(cadena, kDigitsLength) != kDigitsLength ||
        !valida_numerica(cadena)) {
        return invalid(result);
    }
    int flags = 0;
    for (int j = 0; j < kFlagCount; ++j) {
        const char c = cadena[kDigitsLength - 1 - j];
        if (c == '1') {
            flags |= 1 << j;
        } else if (c != '0') {
            return invalid(result);
        }
    }
    char work[kWorkLength + 1];
    memcpy(work, cadena, kPassLength);
    for (int pos = kWorkLength - 1; pos >= kPassLength; --pos) {
        work[pos] = (char)('0' + flags % 10);
        flags /= 10;
    }
    work[kWorkLength] = '\0';
    convierte_cadena(work, result, 1);
    return result;
}

char* descomprime_cadena_mxr(const char* cadena) {
    char* result = calloc(kDigitsLength + 1, 1);
    if (result == NULL) return NULL;
    if (cadena == NULL || bounded_length(cadena, kSymbolsLength) != kSymbolsLength ||
        !valida_alfabeto(cadena)) {
        return invalid(result);
    }
    char work[kWorkLength + 1];
    if (!convierte_cadena(cadena, work, 0)) return invalid(result);
    int flags = 0;
    for (int pos = kPassLength; pos < kWorkLength; ++pos) flags = flags * 10 + (work[pos] - '0');
    if (flags > kMaxFlags) return invalid(result);
    memcpy(result, work, kPassLength);
    for (int pos = kDigitsLength - 1; pos >= kPassLength; --pos) {
        result[pos] = (char)('0' + (flags & 1));
        flags >>= 1;
    }
    result[kDigitsLength] = '\0';
    return result;
}
