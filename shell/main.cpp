// Orvand: the declaration program. Started from the host suite; reads no
// command line (the installation is found through Halvex.INI, see
// $HALVEX_INI).
#include <QApplication>

#include "core/window_search.h"
#include "platform/ui/qt_messagebox.h"
#include "shell/help.h"
#include "shell/instance_lock.h"
#include "shell/startup.h"
#include "shell/window_registry.h"
#if __has_include("declaration/ui/frm619.h")
#include "declaration/ui/frm619.h"
#define ORVAND_HAS_FRM619 1
#endif
#if __has_include("shell/catalogue.h")
#include "shell/catalogue.h"
#define ORVAND_HAS_CATALOGUE 1
#endif

namespace {

// Boxes that give no title carry the program's title.
class TitledMessageBoxes : public platform::QtMessageBoxes {
public:
    int show(const QString& prompt, int style, const QString& title) override {
        return QtMessageBoxes::show(prompt, style,
                                    title.isEmpty() ? QStringLiteral("Zelmora") : title);
    }
};

// The windows that the main window's commands open and that other parts
// of the program build. A command stays disabled until its window is
// registered here, for example:
//   shell::registerWindow(QStringLiteral("Frm619"), [](QWidget* parent) {
//       Frm619 form(parent);
//       form.exec();
//   });
// Names: Frm619, FrmAbrirForm (reads gsOpcion), FrmTipPrnR,
// FrmContAbrirEnv, frmConsulta01, frmrepret, frmrepper. The lookups and
// the about box register themselves.
void registerWindows() {
#ifdef ORVAND_HAS_FRM619
    shell::registerWindow(QStringLiteral("Frm619"),
                          [](QWidget* parent) { declaration::Frm619::showForm(parent); });
#ifdef ORVAND_HAS_CATALOGUE
    // A form opened from the chooser gives it back when it unloads.
    declaration::FormLogic::chooserReenable() = [] { shell::declarationFormClosed(); };
#endif
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // Only the program's name reaches Qt: no option of the command line
    // changes what the program does.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("orvand"));
    static TitledMessageBoxes boxes;
    platform::setMessages(&boxes);
    core::setWindowSource(&shell::defaultWindowSource());
    shell::installHelpKey();
    registerWindows();

    shell::FileInstanceLock lock;  // held until the process ends
    shell::StartupEnvironment environment;
    environment.lock = &lock;
    shell::Main(environment);
    return app.exec();
}
