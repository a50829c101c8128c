// tamrik: the database updater. The command line is ignored; the settings
// file is the host's Halvex.INI. Exit status 0 when the run went well, so
// that the host installation can tell a failed update.
#include <QApplication>
#include <QCoreApplication>
#include <memory>

#include "core/ui/focus_moves.h"
#include "platform/ini.h"
#include "platform/ui/qt_messagebox.h"
#include "updater/updater.h"

namespace {

// Boxes need a display; with none the facade writes to standard error.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// A display that cannot be reached must not abort the update: fall back to
// the offscreen platform, whose boxes go to standard error.
void allowDisplayFallback() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                   ? QByteArray("xcb;offscreen")
                                   : QByteArray("wayland;xcb;offscreen"));
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is ignored, Qt's own options (-platform, -stylesheet,
    // ...) included: Qt sees the program name only.
    static char programName[] = "tamrik";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (displayAvailable()) {
        allowDisplayFallback();
        auto windows = std::make_unique<QApplication>(qtArgc, qtArgv);
        watchClicksBack(*windows);
        app = std::move(windows);
    } else {
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tamrik"));
    platform::installQtMessageBoxes();
    return updater::exitCode(updater::runTamrik(platform::halvexIniPath()));
}
