// Where the tests of several test programs are in one shared library (their
// folder's, cmake/helpers.cmake), each program runs only the tests of its
// own source: mains/program.cpp names it in korva_test_only before it calls
// korva_test_main, which narrows GoogleTest's filter to those tests here.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>

extern "C" const char* korva_test_only;
// The sources of every program that loads the library, one a line: written
// by the build into a library that several programs share.
extern "C" __attribute__((weak)) const char korva_test_sources[];

namespace korvatest {

// Whether `name` matches one of the ':'-separated patterns of `patterns`
// ('*' any run of characters, '?' any one), as GoogleTest's filter reads it.
inline bool matchesAny(std::string_view patterns, std::string_view name) {
    auto matches = [&](std::size_t p, std::size_t end) {
        std::size_t n = 0, star = std::string::npos, resume = 0;
        while (n < name.size()) {
            if (p < end && (patterns[p] == '?' || patterns[p] == name[n])) {
                ++p;
                ++n;
            } else if (p < end && patterns[p] == '*') {
                star = p++;
                resume = n;
            } else if (star != std::string::npos) {
                p = star + 1;
                n = ++resume;
            } else {
                return false;
            }
        }
        while (p < end && patterns[p] == '*') ++p;
        return p == end;
    };
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(patterns.find(':', start), patterns.size());
        if (matches(start, end)) return true;
        if (end == patterns.size()) return false;
        start = end + 1;
    }
}

// Whether GoogleTest's filter `filter` ("POSITIVE[-NEGATIVE]") selects `name`.
// Its parts are read where they stand, never copied.
inline bool selects(std::string_view filter, std::string_view name) {
    const std::size_t dash = filter.find('-');
    const std::string_view positive = filter.substr(0, dash);
    if (!positive.empty() && !matchesAny(positive, name)) return false;
    return dash == std::string_view::npos || !matchesAny(filter.substr(dash + 1), name);
}

// The lines of `text`.
inline std::set<std::string> linesOf(const char* text) {
    std::set<std::string> lines;
    for (const char* at = text; *at != '\0';) {
        const char* end = std::strchr(at, '\n');
        if (end == nullptr) end = at + std::strlen(at);
        lines.emplace(at, end);
        at = *end == '\0' ? end : end + 1;
    }
    return lines;
}

// Narrows the filter given on the command line to the tests of `file`.
// False, with a message, where the library has no test of `file`, a test
// of `file` shares its name with a test of another source, or a test of
// the library is in the source of no program that loads it (a fixture's,
// say), where no program would ever run it.
inline bool onlyTestsOf(const std::string& file) {
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    std::multimap<std::string, std::string> fileOf;
    const std::set<std::string> programs =
        korva_test_sources != nullptr ? linesOf(korva_test_sources) : std::set<std::string>();
    bool orphans = false;
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            const std::string name = std::string(suite.name()) + '.' + test.name();
            fileOf.emplace(name, test.file());
            if (korva_test_sources != nullptr && programs.count(test.file()) == 0) {
                std::fprintf(stderr,
                             "The test %s of %s runs in no test program: a test belongs in "
                             "the source of one (*_test.cpp).\n",
                             name.c_str(), test.file());
                orphans = true;
            }
        }
    }
    if (orphans) return false;
    const std::string given = GTEST_FLAG_GET(filter);
    std::string filter;
    bool any = false;
    for (const auto& [name, in] : fileOf) {
        if (in != file) continue;
        any = true;
        if (fileOf.count(name) > 1) {
            std::fprintf(stderr, "The test %s of %s has the name of a test of another source.\n",
                         name.c_str(), file.c_str());
            return false;
        }
        if (!selects(given, name)) continue;
        if (!filter.empty()) filter += ':';
        filter += name;
    }
    if (!any) {
        std::fprintf(stderr, "The tests of %s are not in this program's library.\n", file.c_str());
        return false;
    }
    // A filter that selects none of the file's tests still must select none.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    return true;
}

}  // namespace korvatest
