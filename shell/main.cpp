// Orvand: the declaration program. Started from the host suite; reads no
// command line (the installation is found through Halvex.INI, see
// $HALVEX_INI).
#include <QApplication>

#include "core/ui/focus_moves.h"
#include "core/window_search.h"
#include "platform/ui/qt_messagebox.h"
#include "shell/guarded_application.h"
#include "shell/help.h"
#include "shell/instance_lock.h"
#include "shell/program_windows.h"
#include "shell/startup.h"

namespace {

// Boxes that give no title carry the program's title.
class TitledMessageBoxes : public platform::QtMessageBoxes {
public:
    int show(const QString& prompt, int style, const QString& title) override {
        return QtMessageBoxes::show(prompt, style,
                                    title.isEmpty() ? QStringLiteral("Zelmora") : title);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Only the program's name reaches Qt: no option of the command line
    // changes what the program does.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    shell::GuardedApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("orvand"));
    watchClicksBack(app);
    static TitledMessageBoxes boxes;
    platform::setMessages(&boxes);
    core::setWindowSource(&shell::defaultWindowSource());
    shell::installHelpKey();
    shell::registerProgramWindows();

    shell::FileInstanceLock lock;  // held until the process ends
    shell::StartupEnvironment environment;
    environment.lock = &lock;
    shell::Main(environment);
    return app.exec();
}
