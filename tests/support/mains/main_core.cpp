#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/support/mains/only_file.h"

// The source whose tests the program runs, where its library holds the
// tests of others too (null: every test).
extern "C" {
const char* korva_test_only = nullptr;
}

// Where the tests are in a shared library, the test program calls this from
// its own main() (mains/program.cpp).
extern "C" int korva_test_main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (korva_test_only && !korvatest::onlyTestsOf(korva_test_only)) return 2;
    return RUN_ALL_TESTS();
}

#ifndef KORVA_TESTS_IN_LIBRARY
int main(int argc, char** argv) { return korva_test_main(argc, argv); }
#endif
