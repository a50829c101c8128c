#include <gtest/gtest.h>

#include <QCoreApplication>

// Where the tests are in a shared library of their own, the test program
// calls this from its own main() (mains/program.cpp).
extern "C" int korva_test_main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#ifndef KORVA_TESTS_IN_LIBRARY
int main(int argc, char** argv) { return korva_test_main(argc, argv); }
#endif
