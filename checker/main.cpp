// Brisel's entry: the message boxes go to a display when there is one and
// to standard error otherwise, so a run with nobody there never waits.
#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "checker/brisel.h"
#include "platform/ui/qt_messagebox.h"
#include "platform/ui/x11_windows.h"

namespace {

// A QApplication aborts when it cannot reach its display: only make one
// when a display answers, or when the platform needs none.
bool displayReachable() {
    const QByteArray platformName = qgetenv("QT_QPA_PLATFORM");
    if (platformName.startsWith("offscreen") || platformName.startsWith("minimal")) return true;
    if (!qgetenv("WAYLAND_DISPLAY").isEmpty()) return true;
    return platform::x11Available();
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (displayReachable())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brisel"));
    platform::installQtMessageBoxes();
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return checker::runBrisel(arguments);
}
