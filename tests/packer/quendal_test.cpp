/*
 * Checks a codec that turns 70 decimal digits, the last 15 of them binary flags, into 45 symbols
 * of a base-24 alphabet and back. The flags are read as one number and written as 5 decimal
 * digits, which makes 60 work digits; every 4 of these form a group, and every group becomes 3
 * symbols. Pack and unpack call the linked functions and pass the returned buffer to take, which
 * copies the text and frees it. Rejected input comes back as the text "0", not as null. The
 * closing tests work on the built shared library instead, through the loader and through its ELF
 * tables.
 */
#include "packer/quendal.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lets unique_ptr release the buffers with free(); its default deleter would use delete, which
// must not be paired with memory meant for free().
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Takes ownership of the library's buffer (released with free(), as a
// caller outside would) and gives its text.
std::string take(char* p) {
    // A null result records a failure and yields an empty string, so the calling test goes on.
    // ASSERT_NE cannot be used here, because it returns without a value.
    std::unique_ptr<char, FreeDeleter> owned(p);
    EXPECT_NE(p, nullptr);
    return p ? std::string(p) : std::string();
}

std::string pack(const std::string& s) {
    return take(comprime_cadena_mxr(s.c_str()));
}
std::string unpack(const std::string& s) {
    return take(descomprime_cadena_mxr(s.c_str()));
}

// A symbol's index is its base-24 digit value, so both the order and the uniqueness of the
// characters matter.
const std::string kAlphabet = QUENDAL_ALPHABET;

// The run of 3 symbols for a group value, most significant first.
std::string runOf(int v) {
    // 576 is 24 * 24. For 9999: 9999 / 576 = 17, 9999 / 24 % 24 = 416 % 24 = 8 and 9999 % 24 = 15,
    // which gives "H8F". The first index has no modulo, so v must stay below 13824.
    return {kAlphabet[v / 576], kAlphabet[v / 24 % 24], kAlphabet[v % 24]};
}

std::string libraryPath() {
    const char* bin = std::getenv("KORVA_BIN");
    // The slash makes dlopen take this as a path instead of searching the system's library
    // directories.
    return std::string(bin ? bin : ".") + "/libquendal.so";
}

TEST(Quendal, AlphabetIsTenDigitsAndFourteenUpperCaseLettersWithZeroAsFiller) {
    ASSERT_EQ(kAlphabet.size(), 24u);
    EXPECT_EQ(std::set<char>(kAlphabet.begin(), kAlphabet.end()).size(), 24u);
    int digits = 0, letters = 0;
    for (char c : kAlphabet) {
        digits += c >= '0' && c <= '9';
        letters += c >= 'A' && c <= 'Z';
    }
    // With 24 distinct characters, 10 digits and 14 capitals leave no room for any other kind.
    EXPECT_EQ(digits, 10);
    EXPECT_EQ(letters, 14);
}

// Pins the alphabet order: any change here breaks every string exchanged
// with callers that pack or unpack on their own.
TEST(Quendal, GoldenStringBothWays) {
    // The first group, 3141, is 5 * 576 + 10 * 24 + 21, hence "5AM". The 15 flags at the end are
    // worth 19825, so the last two groups are "8201" and "9825", packed as "E5H" and "H19".
    const std::string digits =
        "3141592653589793238462643383279502884197169399375105820100110101110001";
    const std::string symbols = "5AMA6N976H01438AM05LP4LB0C076M2NDH618LHE5HH19";
    EXPECT_EQ(pack(digits), symbols);
    EXPECT_EQ(unpack(symbols), digits);
}

TEST(Quendal, SeventyZerosPackToFillerSymbolsAndBack) {
    const std::string zeros(70, '0');
    const std::string fillers(45, kAlphabet[0]);
    EXPECT_EQ(pack(zeros), fillers);
    EXPECT_EQ(unpack(fillers), zeros);
}

// The flag value lands in work digits 56-60, i.e. the last digit of group
// 14 and all of group 15: the last two runs of the packed string.
TEST(Quendal, FlagValueFillsTheLastWorkDigits) {
    struct Case {
        std::string flags;
        int group14, group15;  // 32767 -> "0003" "2767"
    };
    // The first flag is the most significant bit: alone it is worth 16384, which splits into 1 and
    // 6384.
    const Case cases[] = {
        {"111111111111111", 3, 2767},
        {"100000000000000", 1, 6384},
        {"000000000000001", 0, 1},
        {"000000000000000", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string digits = std::string(55, '0') + c.flags;
        const std::string packed = pack(digits);
        // Must stop the test on failure: substr(39) below throws on a shorter string such as "0".
        ASSERT_EQ(packed.size(), 45u) << c.flags;
        EXPECT_EQ(packed.substr(0, 39), std::string(39, kAlphabet[0])) << c.flags;
        EXPECT_EQ(packed.substr(39), runOf(c.group14) + runOf(c.group15)) << c.flags;
        EXPECT_EQ(unpack(packed), digits) << c.flags;
    }
    // Written out once, so the test does not rest on runOf alone.
    EXPECT_EQ(pack(std::string(55, '0') + std::string(15, '1')).substr(39), "0034K7");
}

TEST(Quendal, GroupRunsInBase24) {
    // Groups "0024" and "9999" lead; the rest are zeros.
    const std::string digits = "00249999" + std::string(62, '0');
    const std::string packed = pack(digits);
    std::vector<int> values;
    // The position in the alphabet turns each symbol back into its digit: 24 is 0, 1, 0 and 9999
    // is 17, 8, 15.
    for (char c : packed.substr(0, 6)) values.push_back(int(kAlphabet.find(c)));
    EXPECT_EQ(values, (std::vector<int>{0, 1, 0, 17, 8, 15}));
    EXPECT_EQ(packed.substr(0, 6), "010H8F");
    EXPECT_EQ(unpack(packed), digits);

    // Largest valid run and three fillers, as the first two runs.
    std::string symbols = "H8F000";
    symbols.append(39, '0');
    EXPECT_EQ(unpack(symbols).substr(0, 8), "99990000");
}

TEST(Quendal, InvalidDigitStringsPackToZero) {
    const std::string valid = std::string(55, '7') + std::string(15, '1');
    // Proves the base string is accepted, so each rejection below comes from the one thing changed
    // in it.
    ASSERT_EQ(pack(valid).size(), 45u);
    auto with = [&](size_t pos, char c) {
        std::string s = valid;
        s[pos] = c;
        return s;
    };
    // Covers wrong lengths, non-digits at both ends and inside, and digits above 1 among the
    // flags, which start at index 55.
    const std::string cases[] = {
        "",
        valid.substr(0, 69),
        valid + "0",
        std::string(71, '0'),
        with(0, 'A'),
        with(30, 'a'),
        with(69, 'B'),
        with(10, '/'),  // the characters either side of the digits
        with(10, ':'),
        with(10, ' '),
        with(10, '\x80'),
        with(55, '2'),  // first flag
        with(69, '2'),  // last flag
        with(60, '9'),
    };
    for (const std::string& s : cases) EXPECT_EQ(pack(s), "0") << '"' << s << '"';
    // Called directly, since pack takes a std::string and cannot carry a null pointer.
    EXPECT_EQ(take(comprime_cadena_mxr(nullptr)), "0");
}

TEST(Quendal, InvalidSymbolStringsUnpackToZero) {
    // Each run "111" is 576 + 24 + 1 = 601, so the last two groups are "0601" and "0601" and the
    // flag value is 10601, within the limit.
    const std::string valid(45, '1');
    ASSERT_EQ(unpack(valid).size(), 70u);
    auto with = [&](size_t pos, const std::string& part) {
        std::string s = valid;
        // Replaces as many characters as it inserts, so the length stays 45 and cannot be the
        // cause of the rejection.
        s.replace(pos, part.size(), part);
        return s;
    };
    const std::string cases[] = {
        "",
        valid.substr(0, 44),
        valid + "1",
        std::string(69, '0'),
        std::string(71, '0'),
        with(0, "a"),  // lower case of a symbol
        with(44, "p"),
        with(20, "I"),  // upper-case letters outside the alphabet
        with(20, "O"),
        with(20, "Z"),
        with(20, "/"),
        with(20, "\x80"),
        with(0, "H8G"),      // run worth 10000
        with(42, "PPP"),     // run worth 13823, the largest
        with(39, "0034K8"),  // flag value 32768
        with(39, "009H8F"),  // flag value 99999
    };
    for (const std::string& s : cases) EXPECT_EQ(unpack(s), "0") << '"' << s << '"';
    EXPECT_EQ(take(descomprime_cadena_mxr(nullptr)), "0");
    // The boundary just inside: flag value 32767.
    EXPECT_EQ(unpack(with(39, "0034K7")).substr(55), std::string(15, '1'));
}

TEST(Quendal, RoundTripOfRandomDigitStrings) {
    // A fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> digit(0, 9), bit(0, 1);
    for (int n = 0; n < 5000; ++n) {
        std::string s;
        for (int i = 0; i < 55; ++i) s += char('0' + digit(rng));
        for (int i = 0; i < 15; ++i) s += char('0' + bit(rng));
        const std::string packed = pack(s);
        ASSERT_EQ(packed.size(), 45u) << s;
        ASSERT_EQ(packed.find_first_not_of(kAlphabet), std::string::npos) << packed;
        ASSERT_EQ(unpack(packed), s) << s;
    }
}

TEST(Quendal, RoundTripOfRandomSymbolStrings) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> group(0, 9999);
    for (int n = 0; n < 5000; ++n) {
        int groups[15];
        for (int& g : groups) g = group(rng);
        // Work digits 56-60 are a flag value: at most 32767.
        while ((groups[13] % 10) * 10000 + groups[14] > 32767) {
            // Both groups are drawn again until the pair fits. For example 4213 and 2768 give 3 *
            // 10000 + 2768 = 32768, one too many.
            groups[13] = group(rng);
            groups[14] = group(rng);
        }
        std::string symbols, work;
        for (int g : groups) {
            symbols += runOf(g);
            // Four digits and the terminator. The zero padding matters: without it a group such as
            // 24 would shift all the work digits after it.
            char four[5];
            std::snprintf(four, sizeof four, "%04d", g);
            work += four;
        }
        const std::string digits = unpack(symbols);
        ASSERT_EQ(digits.size(), 70u) << symbols;
        ASSERT_EQ(digits.substr(0, 55), work.substr(0, 55)) << symbols;
        // The flags come back as 15 binary digits while work holds the same number as 5 decimal
        // digits, so the values are compared, not the text.
        ASSERT_EQ(std::stoi(digits.substr(55), nullptr, 2), std::stoi(work.substr(55))) << symbols;
        ASSERT_EQ(pack(digits), symbols);
    }
}

TEST(Quendal, CallsFromSeveralThreadsAtOnce) {
    const std::string digits =
        "3141592653589793238462643383279502884197169399375105820100110101110001";
    const std::string symbols = pack(digits);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the counters need no lock; they are read after
    // the joins.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int n = 0; n < 3000; ++n) {
                std::unique_ptr<char, FreeDeleter> p(comprime_cadena_mxr(digits.c_str()));
                std::unique_ptr<char, FreeDeleter> u(descomprime_cadena_mxr(symbols.c_str()));
                std::unique_ptr<char, FreeDeleter> z(descomprime_cadena_mxr("BAD"));
                // The null checks come first, as the comparisons after them read through the
                // pointers.
                if (!p || !u || !z || symbols != p.get() || digits != u.get() ||
                    std::strcmp(z.get(), "0") != 0)
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

TEST(Quendal, LoadedByFileNameFindsBothFunctions) {
    // RTLD_NOW resolves undefined functions at load time, so an unresolved one fails here and not
    // at a later call.
    void* lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Fn = char* (*)(const char*);
    // dlsym looks up the exact symbol name, so this succeeds only if the function is exported
    // without C++ name mangling.
    auto comprime = reinterpret_cast<Fn>(dlsym(lib, "comprime_cadena_mxr"));
    auto descomprime = reinterpret_cast<Fn>(dlsym(lib, "descomprime_cadena_mxr"));
    ASSERT_NE(comprime, nullptr);
    ASSERT_NE(descomprime, nullptr);
    EXPECT_EQ(dlsym(lib, "convierte_cadena"), nullptr);
    EXPECT_EQ(take(descomprime(std::string(45, '0').c_str())), std::string(70, '0'));
    EXPECT_EQ(take(comprime("12")), "0");
    // Comes after the last call, because the function pointers are invalid once the library is
    // unloaded.
    dlclose(lib);
}

// Reads the ELF dynamic section and dynamic symbol table of the library.
struct ElfDynamic {
    std::vector<std::string> needed;
    std::set<std::string> exported;  // defined global or weak symbols
};

// Walks the section headers, collecting DT_NEEDED names in file order and the names of defined
// global or weak dynamic symbols. A file that cannot be opened reads as empty and is reported by
// the header check.
ElfDynamic readElfDynamic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ElfDynamic out;
    if (bytes.size() < sizeof(Elf64_Ehdr) || bytes.compare(0, 4, ELFMAG) != 0 ||
        bytes[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << "not a 64-bit ELF file: " << path;
        return out;
    }
    const char* base = bytes.data();
    // Gives a pointer into the file's bytes, or throws if the range ends past them; gtest reports
    // the exception as a failure of the running test.
    auto at = [&](size_t offset, size_t size) {
        if (offset + size > bytes.size()) throw std::runtime_error("truncated ELF");
        return base + offset;
    };
    Elf64_Ehdr eh;
    std::memcpy(&eh, base, sizeof eh);
    auto section = [&](size_t i) {
        Elf64_Shdr sh;
        // Copied out with memcpy because the offset in the buffer need not be aligned for the
        // structure.
        std::memcpy(&sh, at(eh.e_shoff + i * eh.e_shentsize, sizeof sh), sizeof sh);
        return sh;
    };
    auto string = [&](const Elf64_Shdr& strtab, size_t offset) {
        return std::string(at(strtab.sh_offset + offset, 1));
    };
    for (size_t i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        if (sh.sh_type == SHT_DYNAMIC) {
            // For both section types handled here, sh_link is the index of the string table that
            // holds their names.
            const Elf64_Shdr strtab = section(sh.sh_link);
            for (size_t off = 0; off + sizeof(Elf64_Dyn) <= sh.sh_size; off += sizeof(Elf64_Dyn)) {
                Elf64_Dyn d;
                std::memcpy(&d, at(sh.sh_offset + off, sizeof d), sizeof d);
                // DT_NULL ends the table; the section may have spare entries after it.
                if (d.d_tag == DT_NULL) break;
                if (d.d_tag == DT_NEEDED) out.needed.push_back(string(strtab, d.d_un.d_val));
            }
        } else if (sh.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr strtab = section(sh.sh_link);
            for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
                Elf64_Sym s;
                std::memcpy(&s, at(sh.sh_offset + off, sizeof s), sizeof s);
                const int bind = ELF64_ST_BIND(s.st_info);
                // Undefined entries are symbols the library imports, so they do not count as
                // exports.
                if (s.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK))
                    out.exported.insert(string(strtab, s.st_name));
            }
        }
    }
    return out;
}

// Present when the program runs with AddressSanitizer's run-time: the
// build under test is a sanitizer build (the tests' own code may be built
// without it).
extern "C" void __asan_init() __attribute__((weak));

TEST(Quendal, NeedsOnlyLibcAndExportsExactlyTwoFunctions) {
    const ElfDynamic elf = readElfDynamic(libraryPath());
    // A sanitizer build links its run-times into the library as well.
    if (__asan_init == nullptr) EXPECT_EQ(elf.needed, std::vector<std::string>{"libc.so.6"});
    // Compares whole sets, so one extra visible helper fails the test just as a missing function
    // does.
    EXPECT_EQ(elf.exported,
              (std::set<std::string>{"comprime_cadena_mxr", "descomprime_cadena_mxr"}));
}

}  // namespace
