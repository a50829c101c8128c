// Brisel's entry: the message boxes go to a display when there is one and
// to standard error otherwise, so a run with nobody there never waits.
#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "checker/brisel.h"
#include "platform/text.h"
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
    // The arguments are the program's own: Qt sees only the program name,
    // so "-platform" or "-reverse" cannot change or end the run. An
    // argument that is not UTF-8 is read as Windows-1252.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << platform::argumentText(QByteArray(argv[i]));
    static char programName[] = "brisel";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (displayReachable())
        app = std::make_unique<QApplication>(qtArgc, qtArgv);
    else
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    QCoreApplication::setApplicationName(QStringLiteral("Brisel"));
    platform::installQtMessageBoxes();
    return checker::runBrisel(arguments);
}
