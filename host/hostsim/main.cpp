// hostsim: the stand-in for the host suite.
//   hostsim init DIR   makes a host installation in DIR
//   hostsim window     shows the host suite's main window until it is closed
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTextStream>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "core/ui/focus_moves.h"
#include "host/hostsim/installation.h"
#include "platform/window_presence.h"

namespace {

int usage(QTextStream& err) {
    err << "usage: hostsim init DIR | hostsim window\n";
    return 2;
}

// The host's main window, titled with the family title that the
// declaration program looks for at start-up.
int showWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    watchClicksBack(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Mixarel"));
    auto* label = new QLabel(QStringLiteral("Mixarel - suite de declaraciones"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    window.show();
    // Announced for window systems that cannot list other programs'
    // windows, and only once the window is on the screen: whoever waits
    // for the announcement may then look for the real window too.
    std::unique_ptr<platform::PresencePublisher> presence;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWindow* handle = window.windowHandle();
        if (!handle || !handle->isExposed()) return;
        presence = std::make_unique<platform::PresencePublisher>(window.windowTitle(), true);
        poll.stop();
    });
    poll.start(20);
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QTextStream err(stderr);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("window") && argc == 2) return showWindow(argc, argv);
    if (command == QLatin1String("init") && argc == 3) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout);
        return hostsim::initInstallation(QString::fromLocal8Bit(argv[2]), out, err);
    }
    return usage(err);
}
