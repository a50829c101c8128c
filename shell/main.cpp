// Orvand: the declaration program. Started from the host suite; reads no
// command line (the installation is found through Halvex.INI, see
// $HALVEX_INI).
#include <QApplication>

#include "core/window_search.h"
#include "platform/ui/qt_messagebox.h"
#include "receipts/ui/frm_consulta01.h"
#include "reports/listings.h"
#include "reports/ui/frm_rep_ret_per.h"
#include "shell/help.h"
#include "shell/instance_lock.h"
#include "shell/startup.h"
#include "shell/window_registry.h"

namespace {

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
    reports::installListingReports();
    shell::registerWindow(QStringLiteral("frmrepret"), [](QWidget* parent) {
        reports::FrmRepRetPer window(reports::FrmRepRetPer::Kind::Retenciones, parent);
        window.exec();
    });
    shell::registerWindow(QStringLiteral("frmrepper"), [](QWidget* parent) {
        reports::FrmRepRetPer window(reports::FrmRepRetPer::Kind::Percepciones, parent);
        window.exec();
    });
    shell::registerWindow(QStringLiteral("frmConsulta01"), [](QWidget* parent) {
        receipts::ui::FrmConsulta01 window(parent);
        window.exec();
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Only the program's name reaches Qt: no option of the command line
    // changes what the program does.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("orvand"));
    platform::installQtMessageBoxes();
    core::setWindowSource(&shell::defaultWindowSource());
    shell::installHelpKey();
    registerWindows();

    shell::FileInstanceLock lock;  // held until the process ends
    shell::StartupEnvironment environment;
    environment.lock = &lock;
    shell::Main(environment);
    return app.exec();
}
