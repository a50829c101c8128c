// Orvand: the declaration program. Started from the host suite; reads no
// command line (the installation is found through Halvex.INI, see
// $HALVEX_INI).
#include <QApplication>

#include "core/window_search.h"
#include "declaration/form_windows.h"
#include "declaration/ui/frm619.h"
#include "platform/ui/qt_messagebox.h"
#include "printout/printout.h"
#include "printout/ui/frm_tip_prn_r.h"
#include "receipts/ui/frm_consulta01.h"
#include "reports/listings.h"
#include "reports/ui/frm_consist.h"
#include "reports/ui/frm_impxpag.h"
#include "reports/ui/frm_rep_ret_per.h"
#include "shell/catalogue.h"
#include "shell/catalogue_windows.h"
#include "shell/form_subsystems.h"
#include "shell/guarded_application.h"
#include "shell/help.h"
#include "shell/instance_lock.h"
#include "shell/startup.h"
#include "shell/window_registry.h"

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
    shell::registerCatalogueWindows();
    // The form opens the subsystems' windows through its registry; they
    // are composed here.
    shell::registerWindow(QStringLiteral("Frm619"), [](QWidget* parent) {
        declaration::Frm619::showForm(parent, shell::installFormSubsystems);
    });
    // A form opened from the chooser gives it back when it unloads.
    declaration::FormLogic::chooserReenable() = [] { shell::declarationFormClosed(); };
    // The validation's messages, opened by the declaration form.
    declaration::registerFormWindow(QStringLiteral("FrmConsist"),
                                    [](const declaration::WindowFields&) {
                                        reports::showConsistWindow(QApplication::activeWindow());
                                        return QString();
                                    });
    printout::installPrintoutReport();
    // The print chooser previews a printout through the page-range dialog.
    printout::ui::FrmTipPrnR::pageRangeDialog() = reports::showPageRangeDialog;
    // A window whose load was given up (and told) is not shown.
    shell::registerWindow(QStringLiteral("FrmTipPrnR"), [](QWidget* parent) {
        printout::ui::FrmTipPrnR window(parent);
        if (window.loaded()) window.exec();
    });
    reports::installListingReports();
    shell::registerWindow(QStringLiteral("frmrepret"), [](QWidget* parent) {
        reports::FrmRepRetPer window(reports::FrmRepRetPer::Kind::Retenciones, parent);
        if (window.loaded()) window.exec();
    });
    shell::registerWindow(QStringLiteral("frmrepper"), [](QWidget* parent) {
        reports::FrmRepRetPer window(reports::FrmRepRetPer::Kind::Percepciones, parent);
        if (window.loaded()) window.exec();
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
    shell::GuardedApplication app(qtArgc, qtArgv);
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
