#include "checker/program_start.h"

#include <QApplication>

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
    std::unique_ptr<QCoreApplication> app;
    if (displayReachable())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(name);
    platform::installQtMessageBoxes();
    arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return app;
}

}  // namespace checker
