#include "shell/program_windows.h"

#include <QApplication>

#include "declaration/form_windows.h"
#include "declaration/ui/frm619.h"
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
#include "shell/window_registry.h"

namespace shell {

// The windows that the main window's commands open and that other parts
// of the program build. A command stays disabled until its window is
// registered here. The lookups and the about box register themselves.
void registerProgramWindows() {
    registerCatalogueWindows();
    // The form opens the subsystems' windows through its registry; they
    // are composed here.
    registerWindow(QStringLiteral("Frm619"), [](QWidget* parent) {
        declaration::Frm619::showForm(parent, installFormSubsystems);
    });
    // A form opened from the chooser gives it back when it unloads.
    declaration::FormLogic::chooserReenable() = [] { declarationFormClosed(); };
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
    registerWindow(QStringLiteral("FrmTipPrnR"), [](QWidget* parent) {
        printout::ui::FrmTipPrnR window(parent);
        if (window.loaded()) window.exec();
    });
    reports::installListingReports();
    registerWindow(QStringLiteral("frmrepret"), [](QWidget* parent) {
        reports::FrmRepRetPer window(reports::FrmRepRetPer::Kind::Retenciones, parent);
        if (window.loaded()) window.exec();
    });
    registerWindow(QStringLiteral("frmrepper"), [](QWidget* parent) {
        reports::FrmRepRetPer window(reports::FrmRepRetPer::Kind::Percepciones, parent);
        if (window.loaded()) window.exec();
    });
    registerWindow(QStringLiteral("frmConsulta01"), [](QWidget* parent) {
        receipts::ui::FrmConsulta01 window(parent);
        window.exec();
    });
}

}  // namespace shell
