/*
 * Opens five modal windows by loading a model, building its dialog over it and running that dialog
 * until it closes. The three box assistants get a fresh model per opening, while the two
 * coefficients live in the declaration model and keep their state between openings. Registration
 * ties each window name to a callback that ends in showAssistantWindow, with the lookup sources
 * shared between the callbacks.
 */
#include "assistants/ui/assistant_windows.h"

#include <QApplication>
#include <memory>
#include <tuple>

#include "assistants/ui/assistant_dialogs.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/coeficiente_igv.h"
#include "declaration/form_windows.h"
#include "declaration/lookups.h"
#include "platform/db.h"

namespace assistants::ui {

using declaration::ModalWindow;

namespace {

// The IGV proportion's grid loaded with the months stored for the
// declaration, or not at all: a grid opened without the months it could
// not read would delete them at Aceptar (or at Grabar after it). A read
// that fails ends the action that opens the window (its guard tells it)
// and leaves the grid and what it keeps as they were.
void loadWithStoredMonths(declaration::CoeficienteIgv& coef, declaration::DeclarationModel& model) {
    // A grid already loaded is not read again, so what it holds now survives a second opening.
    if (coef.isLoaded()) return;
    // Copied before the reader below is replaced, so restoring it also brings back the earlier
    // reader. The two globals lie outside the object and need their own copy.
    const declaration::CoeficienteIgv before = coef;
    const auto grid = std::make_tuple(gbCoefCargado, gaCoeficientes);
    coef.readStoredRows = [&model] {
        return model.lookups().coefficientRows(gsRuc, gsFormulario, gsPeriodo, gbHistorico,
                                               gsCorrel);
    };
    try {
        coef.ensureLoaded();
    } catch (const platform::DbError&) {
        // Puts back object and globals together; restoring one alone would leave them disagreeing
        // about whether the grid is loaded.
        coef = before;
        std::tie(gbCoefCargado, gaCoeficientes) = grid;
        // The exception may have skipped the call that ends the hourglass; the callback is
        // optional, hence the test.
        if (coef.hourglass) coef.hourglass(false);
        throw;
    }
    coef.readStoredRows = before.readStoredRows;
}

}  // namespace

QString showAssistantWindow(ModalWindow window, int casIndice, declaration::DeclarationModel& model,
                            declaration::DeclarationLookups& params, AssistantLookups& rates,
                            QWidget* parent) {
    // The registered callbacks pass no parent, so they depend on this fallback.
    if (!parent) parent = QApplication::activeWindow();
    switch (window) {
        case ModalWindow::frmAsisIgv: {
            AsisIgv w(model, params, rates);
            // The model is loaded before its dialog is built on it; the other cases keep the same
            // order.
            w.Form_Load(casIndice);
            AsisIgvDialog dialog(w, parent);
            dialog.exec();
            break;
        }
        case ModalWindow::frmAsi127: {
            Asi127 w(model);
            w.Form_Load();
            BoxAssistantDialog dialog(
                w, {QString(), QString(), QStringLiteral("BASE")},
                {{QStringLiteral("Exportaciones embarcadas de bienes"), {183}},
                 {QStringLiteral("Exportaciones facturadas de servicios"), {186}},
                 {QStringLiteral("TOTAL"), {127}}},
                parent);
            dialog.exec();
            break;
        }
        case ModalWindow::frmAsi301: {
            Asi301 w(model);
            w.Form_Load();
            BoxAssistantDialog dialog(
                w,
                {QStringLiteral("TASA %"), QString(), QStringLiteral("INGRESO NETO"), QString(),
                 QStringLiteral("TRIBUTO")},
                {{QStringLiteral("1.5% Regimen Especial"), {601, 602}},
                 {QStringLiteral("1.5% Socio Coop.Agrario"), {603, 604}},
                 {QStringLiteral("TOTAL"), {605, 606}}},
                parent);
            dialog.exec();
            break;
        }
        case ModalWindow::FrmCoeficiente: {
            auto& coef = model.FrmCoeficiente;
            // An opening shows the loaded window as it stands.
            loadWithStoredMonths(coef, model);
            CoeficienteDialog dialog(coef, parent);
            dialog.exec();
            break;
        }
        case ModalWindow::frmcoef1: {
            auto& coef = model.frmcoef1;
            coef.ensureLoaded();
            CoeficienteRentaDialog dialog(coef, parent);
            dialog.exec();
            break;
        }
        default:
            break;
    }
    return {};
}

void installAssistantWindows(declaration::DeclarationModel& model, platform::Database& db) {
    struct Sources {
        declaration::DbLookups params;
        DbAssistantLookups rates;
        explicit Sources(platform::Database& d) : params(d), rates(d) {}
    };
    // The callbacks hold copies of this pointer, so the lookups outlive this function and last as
    // long as one callback does. The model is captured by reference and must outlive the
    // callbacks.
    auto sources = std::make_shared<Sources>(db);
    for (ModalWindow w :
         {ModalWindow::FrmCoeficiente, ModalWindow::frmcoef1, ModalWindow::frmAsisIgv,
          ModalWindow::frmAsi301, ModalWindow::frmAsi127}) {
        declaration::registerFormWindow(
            declaration::modalWindowName(w),
            [w, &model, sources](const declaration::WindowFields& fields) {
                return showAssistantWindow(w, fields.value(QStringLiteral("CasIndice")).toInt(),
                                           model, sources->params, sources->rates);
            });
    }
}

}  // namespace assistants::ui
