#include "declaration/details/list_buttons.h"

#include <optional>

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "declaration/form_windows.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace declaration::details {

using platform::MsgBox;

struct ListButtons::VoucherList {
    const char* button;
    int grid;  // dbgpercepcion index
    const char* kind;
    int tipoErrores;
    const char* window;
    const char* importer;
    int nuevo, modificar, eliminar, importar;
    const char* focusNoSelection;  // after "Tiene que seleccionar registro a modificar"
    const char* focusNoRows;       // after "No existen registros para ..."
    DataControl control;
};

namespace {

QString name(const char* array, int index) {
    return controlName(array, index);
}

void notice(DeclarationModel& model, const QString& text) {
    platform::goUtilitario()->Mensaje(text, model.caption, 1, 1, 1);
}

bool confirmDeletion(const QString& title) {
    return MsgBox(QStringLiteral("¿Confirma que va eliminar el registro seleccionado?"),
                  platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2,
                  title) == platform::vbYes;
}

QString field(const QVariantMap& row, const char* column) {
    return row.value(QLatin1String(column)).toString();
}

QVariantMap current(const ListGrid& grid) {
    const int row = grid.currentRow();
    return row < 0 || row >= grid.rowCount() ? QVariantMap() : grid.rowFields(row);
}

// The remembered row made current again when the list still reaches it.
void restore(ListGrid& grid, int row) {
    if (grid.rowCount() > 0 && row >= 0 && row < grid.rowCount()) grid.setCurrentRow(row);
}

// The grid reads its rows at the end of the action in course, with what
// the action wrote (at once outside one).
void requeryAtEnd(ListGrid& grid) {
    if (!ActionWrites::holdRefresh(&grid, -1, [&grid] { grid.requery(); })) grid.requery();
}

}  // namespace

// ---- Voucher lists ------------------------------------------------------------------

static const ListButtons::VoucherList kWithholdings{"cmdRetencion",
                                                    0,
                                                    "R",
                                                    0,
                                                    "frmRetCab",
                                                    "frmTranPer",
                                                    0,
                                                    1,
                                                    2,
                                                    3,
                                                    "cmdRetencion(0)",
                                                    "cmdRetencion(0)",
                                                    DataControl::Retenciones};
static const ListButtons::VoucherList kPerceptions{"cmdPercepcion",
                                                   2,
                                                   "P",
                                                   1,
                                                   "frmPerCab",
                                                   "frmTranPercep",
                                                   1,
                                                   2,
                                                   3,
                                                   4,
                                                   "cmdPercepcion(2)",
                                                   "cmdPercepcion(1)",
                                                   DataControl::Percepciones};
static const ListButtons::VoucherList kSettlements{"cmdTercera",
                                                   1,
                                                   "R",
                                                   0,
                                                   "frmRetTercera",
                                                   "frmImpTercera",
                                                   0,
                                                   1,
                                                   2,
                                                   3,
                                                   "cmdTercera(0)",
                                                   "cmdTercera(0)",
                                                   DataControl::Tercera};

void ListButtons::cmdRetencion_Click(int index, ListGrid& grid) {
    voucherClick(kWithholdings, index, grid);
}
void ListButtons::cmdPercepcion_Click(int index, ListGrid& grid) {
    voucherClick(kPerceptions, index, grid);
}
void ListButtons::cmdTercera_Click(int index, ListGrid& grid) {
    voucherClick(kSettlements, index, grid);
}

void ListButtons::voucherClick(const VoucherList& list, int index, ListGrid& grid) {
    DeclarationModel& model = lists_.model();
    gsTipoRetencion = QLatin1String(list.kind);
    gyTipoErrores = list.tipoErrores;
    model.state.bModificado = true;

    if (index == list.nuevo) {
        gbNuevoDetalle = true;
        openFormWindow(QLatin1String(list.window));
        grid.requery();
        return;
    }
    if (index == list.modificar) {
        gbNuevoDetalle = false;
        if (grid.rowCount() == 0) {
            if (gbHistorico) return;
            notice(model, QStringLiteral("No existen registros para modificar"));
            grid.focus(QLatin1String(list.focusNoRows));
            return;
        }
        const QVariantMap row = current(grid);
        if (!gbHistorico && field(row, "num_doc_ret").isEmpty()) {
            notice(model, QStringLiteral("Tiene que seleccionar registro a modificar"));
            grid.focus(QLatin1String(list.focusNoSelection));
            return;
        }
        const int position = grid.currentRow();
        openFormWindow(QLatin1String(list.window), row);
        grid.requery();
        restore(grid, position);
        return;
    }
    if (index == list.eliminar) {
        // The deletion and the counts, totals and rows read after it are
        // one: a failure in any leaves the list and the database as they
        // were.
        std::optional<ActionWrites> writes;
        if (grid.rowCount() == 0) {
            notice(model, QStringLiteral("No existen registros para eliminar"));
            grid.focus(QLatin1String(list.focusNoRows));
        } else {
            const QVariantMap row = current(grid);
            const QString ruc = field(row, "num_doc_ret");
            if (ruc.isEmpty()) {
                notice(model, QStringLiteral("Tiene que Seleccionar un registro"));
                return;
            }
            if (!confirmDeletion(QStringLiteral("Eliminar Formulario"))) {
                grid.focus(name("dbgpercepcion", list.grid));
                return;
            }
            const QString serie = field(row, "num_serie_cr");
            const QString numero = field(row, "num_cr");
            writes.emplace(lists_.db());
            if (list.control == DataControl::Retenciones)
                lists_.eliminar_RetPer(ruc, QStringLiteral("R"), serie, numero);
            else if (list.control == DataControl::Percepciones)
                lists_.eliminar_Percepcion(ruc, QStringLiteral("P"), serie, numero,
                                           field(row, "tipo"), field(row, "tip_com"));
            else
                lists_.eliminar_RetTercera(ruc, QStringLiteral("R"), serie, numero);
        }
        FormHooks& h = model.hooks;
        if (list.control == DataControl::Retenciones) {
            callHook(h.refrescargrid);
            callHook(h.SumaTotal, QStringLiteral("R"));
            callHook(h.CanCab);
        } else if (list.control == DataControl::Percepciones) {
            callHook(h.RefrescarGridPER);
            callHook(h.SumaTotal, QStringLiteral("P"));
            callHook(h.CanCabPER);
        } else {
            callHook(h.refrescargridTercera);
            callHook(h.SumaTotal, QStringLiteral("T"));
            callHook(h.CanCabTercera);
        }
        requeryAtEnd(grid);
        if (writes) writes->finish();
        model.state.bModificado = true;
        return;
    }
    if (index == list.importar) openFormWindow(QLatin1String(list.importer));
}

// ---- Supply numbers -------------------------------------------------------------------

void ListButtons::cmdSum_Click(int index, ListGrid& grid) {
    DeclarationModel& model = lists_.model();
    if (index == 0) {
        gbNuevoSum = true;
        openFormWindow(QStringLiteral("frmSum"));
        grid.requery();
        return;
    }
    if (index != 1) return;
    if (grid.rowCount() == 0) {
        notice(model, QStringLiteral("No existen registros para eliminar"));
        grid.focus(QStringLiteral("cmdSum(0)"));
    } else {
        const QString number = field(current(grid), "num_sum");
        if (number.isEmpty()) {
            notice(model, QStringLiteral("Tiene que Seleccionar un registro"));
            return;
        }
        if (!confirmDeletion(QStringLiteral("Eliminar suministro"))) {
            grid.focus(QStringLiteral("dbgSum"));
            return;
        }
        ActionWrites writes(lists_.db());
        lists_.eliminar_sum(number);
        QString count;
        try {
            count = lists_.NumSuministros();
        } catch (const platform::DbError& e) {
            passToActionGuard(e);
        }
        onActionDone([&model, count] {
            if (!count.isNull())
                model.controls.setText(QStringLiteral("lblNumSum"),
                                       count + QStringLiteral(" Suministros"));
        });
        rebindDataControl(model, DataControl::Suministros,
                          QStringLiteral("SELECT * FROM TMPf985sumini "));
        requeryAtEnd(grid);
        writes.finish();
        return;
    }
    rebindDataControl(model, DataControl::Suministros,
                      QStringLiteral("SELECT * FROM TMPf985sumini "));
    grid.requery();
}

// ---- Workers -------------------------------------------------------------------------------

void ListButtons::workerCountOut(ListGrid& workers) {
    DeclarationModel& model = lists_.model();
    const int n = workers.rowCount();
    // A label shows its caption, which the form's load has already set.
    model.controls.setCaption(QStringLiteral("lblNumTrab"),
                              QStringLiteral("Total de trabajadores : ") + QString::number(n));
    model.state.iTrabajadores = n;
}

void ListButtons::workerWindow(ListGrid& workers, const QString& tipoRecibo) {
    gsModoTrabajador = QStringLiteral("0");
    gsTipoRecibo = tipoRecibo;
    gsTipoDocTrab = QStringLiteral("6");
    openFormWindow(QStringLiteral("Frm61501"));
    // The dialog's own actions stand; what the form reads after it is one:
    // a grid or a total that cannot be read changes neither count nor box.
    ActionWrites reads(lists_.db());
    lists_.Suma_Montos();
    requeryAtEnd(workers);
    onActionDone([this, &workers] { workerCountOut(workers); });
    reads.finish();
    workers.focus(QStringLiteral("txtvalor(322)"));
    if (workers.rowCount() > 0) workers.setCurrentRow(0);
}

void ListButtons::CmdNuevaRazon_Click(ListGrid& workers) {
    workerWindow(workers, QStringLiteral("R"));
}

void ListButtons::cmdDietas_Click(ListGrid& workers) {
    workerWindow(workers, QStringLiteral("D"));
}

void ListButtons::CmdModificaRazon_Click(ListGrid& workers) {
    DeclarationModel& model = lists_.model();
    auto refuse = [&](const QString& text) {
        MsgBox(text, platform::vbCritical | platform::vbOKOnly, model.caption);
        workers.focus(QStringLiteral("CmdNuevaRazon"));
    };
    if (workers.rowCount() == 0) {
        if (!gbHistorico) refuse(QStringLiteral("No existen registros para modificar"));
        return;
    }
    const QVariantMap row = current(workers);
    if (!gbHistorico && field(row, "num_doc_ret").isEmpty()) {
        refuse(QStringLiteral("Tiene que seleccionar registro a modificar"));
        return;
    }
    const int position = workers.currentRow();
    gsTipoRecibo = field(row, "tip_retencion");
    gsTipoDocTrab = field(row, "tip_doc_ret");
    gsModoTrabajador = QStringLiteral("1");
    openFormWindow(QStringLiteral("Frm61501"), row);
    ActionWrites reads(lists_.db());
    if (!gbHistorico) {
        lists_.Suma_Montos();
        rebindDataControl(model, DataControl::Trabajadores, QString::fromLatin1(kDtaNewDetalle));
        onActionDone([this, &workers] { workerCountOut(workers); });
    }
    requeryAtEnd(workers);
    reads.finish();
    if (!gbHistorico) workers.focus(QStringLiteral("txtvalor(322)"));
    restore(workers, position);
}

void ListButtons::CmdEliminaRazon_Click(ListGrid& workers) {
    DeclarationModel& model = lists_.model();
    if (workers.rowCount() == 0) {
        MsgBox(QStringLiteral("No existen registros para eliminar"),
               platform::vbCritical | platform::vbOKOnly, model.caption);
        workers.focus(QStringLiteral("CmdNuevaRazon"));
    } else {
        const QVariantMap row = current(workers);
        if (field(row, "num_doc_ret").isEmpty()) {
            MsgBox(QStringLiteral("Tiene que Seleccionar un registro"),
                   platform::vbCritical | platform::vbOKOnly, model.caption);
            return;
        }
        ActionWrites writes(lists_.db());
        lists_.Eliminar(field(row, "num_doc_ret"), field(row, "tip_retencion"),
                        field(row, "tip_doc_ret"));
        requeryAtEnd(workers);
        onActionDone([this, &workers] { workerCountOut(workers); });
        writes.finish();
        return;
    }
    workers.requery();
    workerCountOut(workers);
}

void ListButtons::CmdImportar_Click(ListGrid& workers) {
    gyTipoErrores = 2;
    openFormWindow(QStringLiteral("frmTransferencia"));
    ActionWrites reads(lists_.db());
    lists_.Suma_Montos();
    requeryAtEnd(workers);
    onActionDone([this, &workers] { lists_.model().state.iTrabajadores = workers.rowCount(); });
    reads.finish();
}

// ---- Grid events -------------------------------------------------------------------------------

void ListButtons::dbgpercepcion_DblClick(int index, ListGrid& grid) {
    if (gbHistorico) return;
    if (index == 0)
        cmdRetencion_Click(kWithholdings.modificar, grid);
    else if (index == 1)
        cmdTercera_Click(kSettlements.modificar, grid);
    else if (index == 2)
        cmdPercepcion_Click(kPerceptions.modificar, grid);
}

void ListButtons::GrdDatos_DblClick(ListGrid& workers) {
    CmdModificaRazon_Click(workers);
}

QString ListButtons::dbgpercepcion_FormatText(int column, const QString& value) {
    if (column != 4) return value;
    return platform::vb::Format(value, QStringLiteral("###,###,###,##0.#0"));
}

QString ListButtons::windowOf(const QString& button) {
    static const QMap<QString, QString> windows = {
        {"cmdRetencion(0)", "frmRetCab"},   {"cmdRetencion(1)", "frmRetCab"},
        {"cmdRetencion(3)", "frmTranPer"},  {"cmdPercepcion(1)", "frmPerCab"},
        {"cmdPercepcion(2)", "frmPerCab"},  {"cmdPercepcion(4)", "frmTranPercep"},
        {"cmdTercera(0)", "frmRetTercera"}, {"cmdTercera(1)", "frmRetTercera"},
        {"cmdTercera(3)", "frmImpTercera"}, {"cmdSum(0)", "frmSum"},
        {"CmdNuevaRazon", "Frm61501"},      {"cmdDietas", "Frm61501"},
        {"CmdModificaRazon", "Frm61501"},   {"CmdImportar", "frmTransferencia"},
    };
    return windows.value(button);
}

}  // namespace declaration::details
