// The main() of the tests of windows under a real X server: an Xvfb of the
// program's own, with the window manager the run asks for
// (KORVA_X_WINDOW_MANAGER), and a QApplication on it through Qt's xcb
// platform, whatever platform the run's environment names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>
#include <cstdio>

#include "core/ui/focus_moves.h"
#include "tests/support/mains/only_file.h"
#include "tests/support/x11/x_session.h"

// The source whose tests the program runs, where its library holds the
// tests of others too (null: every test).
extern "C" {
const char* korva_test_only = nullptr;
}

extern "C" int korva_test_main(int argc, char** argv) {
    testsupport::WindowManager manager = testsupport::WindowManager::Absent;
    std::string error;
    testsupport::XSession session;
    if (testsupport::windowManagerOfRun(manager, error)) error = session.start(manager);
    if (!error.empty()) {
        // Never a skip: a machine without the server fails these tests.
        std::fprintf(stderr, "The tests of the windows under an X server cannot run: %s\n",
                     error.c_str());
        return 1;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        watchClicksBack(app);
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        ::testing::InitGoogleTest(&argc, argv);
        if (korva_test_only && !korvatest::onlyTestsOf(korva_test_only)) return 2;
        result = RUN_ALL_TESTS();
    }
    session.stop();
    return result;
}

#ifndef KORVA_TESTS_IN_LIBRARY
int main(int argc, char** argv) {
    return korva_test_main(argc, argv);
}
#endif
