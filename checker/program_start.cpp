#include "checker/program_start.h"

#include <QApplication>

#include "core/ui/focus_moves.h"
#include "platform/text.h"
#include "platform/ui/qt_messagebox.h"
#include "platform/ui/x11_windows.h"

namespace checker {

namespace {

bool displayReachable() {
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    if (platformName.startsWith("offscreen") || platformName.startsWith("minimal")) return true;
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty()) return true;
    return platform::x11Available();
}

}  // namespace

std::unique_ptr<QCoreApplication> startProgram(int& argc, char** argv, const QString& name,
                                               QStringList& arguments) {
    // The arguments are the program's own: Qt sees only the program name,
    // so "-platform" or "-reverse" cannot change or end the run. An
    // argument that is not UTF-8 is read as Windows-1252.
    arguments.clear();
    for (int i = 1; i < argc; ++i) arguments << platform::argumentText(QByteArray(argv[i]));
    static char programName[] = "program";
    static int qtArgc = 1;
    static char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (displayReachable()) {
        auto windows = std::make_unique<QApplication>(qtArgc, qtArgv);
        watchClicksBack(*windows);
        app = std::move(windows);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    QCoreApplication::setApplicationName(name);
    platform::installQtMessageBoxes();
    return app;
}

}  // namespace checker
