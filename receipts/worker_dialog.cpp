/*
 * Carries the logic of the worker dialog apart from its window: control states, the document type
 * list and the receipt grid live here, and the screen is reached through ports. Form_Load sets the
 * dialog up for board fees (kind D) or receipts; the receipt commands then work on detail rows in
 * TMPF985RDDET, and accepting writes the worker's heading row to TMPF985RDCAB. Detail rows can
 * therefore exist before their heading, so QueryUnload removes them when a worker never accepted
 * is abandoned. Mode, document type and modified flag are globals shared with the other dialogs,
 * and state and restore cover those this dialog writes.
 */
#include "receipts/worker_dialog.h"

#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace receipts {

using declaration::Background;
using platform::Database;
using platform::DbError;
using platform::ExecMode;
using platform::MsgBox;
using platform::trimBlanks;

namespace {

const QString kNum = QStringLiteral("TxtNum_Ruc");
const QString kPat = QStringLiteral("TxtDes_Pat");
const QString kMat = QStringLiteral("TxtDes_Mat");
const QString kNo1 = QStringLiteral("TxtDes_No1");
const QString kCount = QStringLiteral("lblNumRec");
// Serves both as the typing limit of the name boxes and as the length at which KeyPress moves on
// to the next field.
constexpr int kNameLimit = 20;

bool isNameBox(const QString& c) {
    return c == kPat || c == kMat || c == kNo1;
}

platform::Utilitario& util() {
    return *platform::goUtilitario();
}

// A query without a result gives 0, because an empty QVariant converts to 0.
int count(Database& db, const QString& sql, const QVariantList& params) {
    return db.scalar(sql, params).toInt();
}

}  // namespace

// The selected row is just stored here. Nothing is read from it or from the database until
// Form_Load.
WorkerDialog::WorkerDialog(declaration::DeclarationModel& form, Database& db, QVariantMap selected)
    : form_(form), db_(db), selected_(std::move(selected)) {
    controls.setBackground(kNum, Background::White);
}

// The number's limit follows the chosen document type, so it has to be asked for again after the
// type changes. Controls without a limit here get 0.
int WorkerDialog::maxLength(const QString& control) const {
    if (control == kNum) return numLimit_;
    if (isNameBox(control)) return kNameLimit;
    return 0;
}

void WorkerDialog::setText(const QString& control, const QString& text) {
    controls.setText(control, text);
}

// The port is optional, so the dialog also runs with no window attached.
void WorkerDialog::focus(const QString& control) {
    if (ports.focus) ports.focus(control);
}

// Used after validation messages, because the boxes can be locked: the number of an existing
// worker is disabled, for example.
void WorkerDialog::focusIfEnabled(const QString& control) {
    if (controls.get(control).enabled && controls.get(control).visible) focus(control);
}

void WorkerDialog::nextField() {
    if (ports.nextField) ports.nextField();
}

// The error goes to the action guard first, and the message is shown only if that call returns.
void WorkerDialog::showDbError(const DbError& error) {
    declaration::details::passToActionGuard(error);
    MensajeErrorDAO(gbErrorBase, error.number(), error.description());
}

// The values are matched to the members of State by position, so the order here must follow its
// declaration. Four globals are included because an action given up must undo them as well.
WorkerDialog::State WorkerDialog::state() const {
    return {controls.states(), cmbTipoDoc,    optDomicilio, grid,
            bDocIngresado,     kind_,         caption_,     helpContext_,
            numLimit_,         closed_,       closing_,     gbDatosModificados,
            gbErrorBase,       gsTipoDocTrab, gsModoRecibo};
}

// The counterpart of state(): a value added to one must be added to the other, or it keeps its
// changed value after an action is given up.
void WorkerDialog::restore(const State& s) {
    controls.restore(s.controls, {});
    cmbTipoDoc = s.cmbTipoDoc;
    optDomicilio = s.optDomicilio;
    grid = s.grid;
    bDocIngresado = s.bDocIngresado;
    kind_ = s.kind;
    caption_ = s.caption;
    helpContext_ = s.helpContext;
    numLimit_ = s.numLimit;
    closed_ = s.closed;
    closing_ = s.closing;
    gbDatosModificados = s.datosModificados;
    gbErrorBase = s.errorBase;
    gsTipoDocTrab = s.tipoDocTrab;
    gsModoRecibo = s.modoRecibo;
}

int WorkerDialog::gridRows() {
    return grid.rowCount();
}

// ---- Loading ---------------------------------------------------------------------------

void WorkerDialog::Form_Load() {
    gbDatosModificados = false;
    // Decides the form of the whole dialog: D gives board fees and other values give receipts.
    // Later methods test kind_, so it has to be set before anything else is prepared.
    kind_ = gsTipoRecibo;
    const bool dietas = kind_ == QLatin1String("D");
    const bool nuevo = gsModoTrabajador == QLatin1String("0");
    try {
        if (dietas) {
            caption_ = QStringLiteral("Dietas y retenciones de no domiciliados");
            helpContext_ = 1028;
            controls.setCaption(QStringLiteral("Frame1"), QStringLiteral("Datos del Trabajador"));
            controls.setCaption(QStringLiteral("Frame2"),
                                QStringLiteral("Dietas y retenciones de no domiciliados"));
            cmbTipoDoc.items = documentTypeItems(75);
            // A first limit from the type handed in. When selectType finds that type in the list,
            // cmbTipoDoc_Click sets the limit again from the chosen item.
            numLimit_ = LongitudDocumento(gsTipoDocTrab);
            controls.setVisible(QStringLiteral("fraDomicilio"), true);
            // The key ind_domicilio is a fallback for a row that has no domicilio key. A domicilio
            // that is present but empty is used as it is and selects no option.
            const QString dom =
                trimBlanks(selected_
                               .value(QStringLiteral("domicilio"),
                                      selected_.value(QStringLiteral("ind_domicilio")))
                               .toString());
            if (!dom.isEmpty()) optDomicilio_Click(int(platform::vb::Val(dom)));
            for (int c : {0, 1, 2, 4, 5, 7, 8, 10, 11}) grid.visible[c] = false;
            controls.setWidth(QStringLiteral("GrdDocumentos"), 5350);
        } else {
            controls.setVisible(QStringLiteral("cmbTipoDoc"), false);
            controls.setVisible(QStringLiteral("Label6"), false);
            controls.setCaption(QStringLiteral("Label1"), QStringLiteral("RUC            :"));
            controls.setLeft(kNum, 1080);
            // Receipts are tied to document type 6. While a sent copy is shown, the type handed in
            // is kept here, since the reload filters by it.
            if (!gbHistorico) gsTipoDocTrab = QStringLiteral("6");
            numLimit_ = LongitudDocumento(QStringLiteral("6"));
            helpContext_ = 1027;
            caption_ = QStringLiteral("Recibos");
            controls.setVisible(QStringLiteral("fraDomicilio"), false);
        }

        // List items start with a two-digit code, so a type of 6 is turned into 06 before the
        // comparison. Without a match, or with the empty list of the receipts form, nothing is
        // selected.
        const QString code = platform::vb::Format(platform::vb::Val(gsTipoDocTrab), "00");
        auto selectType = [&] {
            for (int i = 0; i < cmbTipoDoc.items.size(); ++i)
                if (cmbTipoDoc.items.at(i).left(2) == code) {
                    cmbTipoDoc_Click(i);
                    return;
                }
        };
        if (nuevo) {
            // The filter is meant to match no row: the grid is bound and usable but starts empty.
            grid.bind(db_, QStringLiteral("num_doc_ret='AAAAAAAA'"), {});
            selectType();
            controls.setEnabled(QStringLiteral("optDomicilio(0)"), true);
            controls.setEnabled(QStringLiteral("optDomicilio(1)"), true);
        } else {
            setText(kNum, selected_.value(QStringLiteral("num_doc_ret")).toString());
            setText(kPat, selected_.value(QStringLiteral("des_pat")).toString());
            setText(kMat, selected_.value(QStringLiteral("des_mat")).toString());
            setText(kNo1, selected_.value(QStringLiteral("des_no1")).toString());
            controls.setEnabled(QStringLiteral("optDomicilio(0)"), false);
            controls.setEnabled(QStringLiteral("optDomicilio(1)"), false);
            selectType();
            // Must follow selectType, because cmbTipoDoc_Click enables the number box. An existing
            // worker's number and type stay locked, as his stored rows are found by them.
            controls.setBackground(kNum, Background::ButtonFace);
            controls.setEnabled(kNum, false);
            controls.setEnabled(QStringLiteral("cmbTipoDoc"), false);
            // Fills the working table before the grid is bound to it, so that the grid sees the
            // copied rows.
            reloadReceipts();
            if (dietas)
                grid.bind(db_,
                          QStringLiteral("num_doc_ret=? and tip_doc_ret=? and tip_retencion='D'"),
                          {number(), platform::vb::Val(gsTipoDocTrab)});
            else
                grid.bind(db_, QStringLiteral("num_doc_ret=? and tip_retencion<>'D'"), {number()});
        }

        // A new worker has no rows yet, so no query is run and the count stays 0. For receipts the
        // query counts rows of kind R.
        int n = 0;
        if (!nuevo) {
            n = dietas ? count(db_,
                               QStringLiteral("SELECT count(*) FROM TMPF985RDDET WHERE "
                                              "num_doc_ret=? and tip_doc_ret=? and num_ser='XXX'"),
                               {number(), platform::vb::Val(gsTipoDocTrab)})
                       : count(db_,
                               QStringLiteral("SELECT count(*) FROM TMPF985RDDET WHERE "
                                              "num_doc_ret=? and tip_retencion='R'"),
                               {number()});
        }
        setCount((dietas ? QStringLiteral("Cantidad de Dietas : ")
                         : QStringLiteral("Cantidad de Recibos : ")) +
                 QString::number(n));
    } catch (const DbError& e) {
        showDbError(e);
    }

    // A sent declaration can be looked at but not changed. The change button stays enabled under
    // the caption Detalle, while adding, deleting and accepting are switched off. Standing after
    // the catch, this lock also applies when a load error was reported and the method went on.
    if (gbHistorico) {
        for (const QString& c : {kNum, kPat, kNo1, kMat}) {
            controls.setEnabled(c, false);
            controls.setBackground(c, Background::ButtonFace);
        }
        for (const char* c : {"CmdNuevoRec", "CmdEliminaRec", "CmdAceptaRec"})
            controls.setEnabled(QLatin1String(c), false);
        controls.setCaption(QStringLiteral("CmdModificaRec"), QStringLiteral("Detalle"));
        controls.setBackground(QStringLiteral("cmbTipoDoc"), Background::ButtonFace);
    }
}

// The receipts of an existing worker that the working table lacks, from the
// saved declaration (or the sent copy being shown).
void WorkerDialog::reloadReceipts() {
    const bool dietas = kind_ == QLatin1String("D");
    const QVariant tipo = platform::vb::Val(gsTipoDocTrab);
    // A single row already present skips the whole copy. Copying again would duplicate rows and
    // bring back saved values over what was entered since.
    const int present =
        dietas ? count(db_,
                       QStringLiteral("SELECT count(*) FROM TMPF985RDDET WHERE Num_doc_ret=? and "
                                      "Num_ser='XXX' and tip_doc_ret=?"),
                       {number(), tipo})
               : count(db_,
                       QStringLiteral("SELECT count(*) FROM TMPF985RDDET WHERE Num_doc_ret=? and "
                                      "tip_retencion<>'D'"),
                       {number()});
    if (present > 0) return;

    // The parameters must stay in the order of the question marks in the finished statement. These
    // four serve both sources, and each branch adds its own.
    QVariantList params{gsRuc, gsPeriodo, gsFormulario, number()};
    QString source;
    QString kindColumn;
    if (gbHistorico) {
        // A sent copy holds each row's own kind: an issuer's credit notes stay
        // credit notes (a receipt and a credit note may share series, number
        // and date) and his board fees stay out of his list.
        source = QStringLiteral(
            " FROM HF985RDDET WHERE tip_doc_d=6 and doc_id_d=? and periodo=? "
            "and formulario=? and Num_doc_ret=? and correl=? and tip_doc_ret=?");
        params << gsCorrel << tipo;
        source += dietas ? QStringLiteral(" and Num_Ser='XXX' and tip_retencion='D'")
                         : QStringLiteral(" and tip_retencion<>'D'");
        kindColumn = QStringLiteral("tip_retencion");
    } else {
        source = QStringLiteral(
            " FROM F985RDDET WHERE tip_doc_d=6 and doc_id_d=? and periodo=? "
            "and formulario=? and Num_doc_ret=?");
        if (dietas) {
            source += QStringLiteral(" and Num_Ser='XXX' and tip_doc_ret=?");
            params << tipo;
        } else {
            source += QStringLiteral(" and tip_retencion='R'");
        }
        kindColumn = QStringLiteral("?");
        // For the saved declaration the kind is itself a parameter in the SELECT list, ahead of
        // the WHERE clause, so it goes to the front. Receipts then pass five values: kind, RUC,
        // period, form and number. Board fees add the document type as a sixth.
        params.prepend(gsTipoRecibo);
    }
    // The kind is the first column inserted and the first selected, and the other columns must
    // keep the same order in both lists. Sorting by rowid copies the rows in their stored order.
    const QString sql =
        QStringLiteral(
            "INSERT INTO TMPF985RDDET (tip_retencion, num_doc_ret, num_ser, num_rec, "
            "fec_emi, mto_rec, ind_rta, por_rta, mto_rta, ind_ies, por_ies, mto_ies, "
            "num_for, tip_doc_ret) SELECT ") +
        kindColumn +
        QStringLiteral(
            ", num_doc_ret, num_ser, num_rec, fec_emi, mto_rec, ind_rta, por_rta, "
            "mto_rta, ind_ies, por_ies, mto_ies, num_for, tip_doc_ret") +
        source + QStringLiteral(" ORDER BY rowid");
    declaration::details::WorkTransaction t(db_);
    db_.exec(sql, params, ExecMode::FailOnError);
    t.commit();
}

void WorkerDialog::setCount(const QString& text) {
    controls.setText(kCount, text);
}

// ---- Identification --------------------------------------------------------------------

QString WorkerDialog::typeCode() const {
    // No choice gives 0. Otherwise the two-digit code loses its leading zero: 06 becomes 6, the
    // form that the comparisons with gsTipoDocTrab expect.
    if (cmbTipoDoc.index < 0) return QStringLiteral("0");
    return QString::number(int(platform::vb::Val(cmbTipoDoc.text().left(2))));
}

// The type is a global that other code can change, so the commands set it again from this dialog
// before they validate or query with it.
void WorkerDialog::refreshTipoDocTrab() {
    gsTipoDocTrab = kind_ == QLatin1String("D") ? typeCode() : QStringLiteral("6");
}

void WorkerDialog::cmbTipoDoc_Click(int index) {
    // An index outside the list, -1 included, changes nothing.
    if (index < 0 || index >= cmbTipoDoc.items.size()) return;
    cmbTipoDoc.index = index;
    controls.setEnabled(kNum, true);
    // Takes up to 30 characters from the eighth one on, which leaves out the code at the start of
    // the item.
    controls.setCaption(QStringLiteral("lblDescDocumento"), cmbTipoDoc.text().mid(7, 30));
    try {
        // For a new worker a change of type empties the number, since what is valid depends on the
        // type. For an existing one the number is kept, which Form_Load relies on when it selects
        // the type after filling the boxes.
        if (gsModoTrabajador == QLatin1String("0")) {
            gsTipoDocTrab = typeCode();
            setText(kNum, QString());
        }
        numLimit_ = LongitudDocumento(typeCode());
    } catch (const DbError& e) {
        showDbError(e);
    }
    // The chosen index is held outside controls, so its change has to be announced by hand.
    if (controls.changed) controls.changed(QStringLiteral("cmbTipoDoc"));
}

void WorkerDialog::optDomicilio_Click(int index) {
    if (index != 0 && index != 1) return;
    if (optDomicilio == index) return;  // re-selecting the selected option runs nothing
    optDomicilio = index;
    // Option 1 shows these four columns and option 0 hides them.
    for (int c : {4, 5, 7, 8}) grid.visible[c] = index == 1;
    if (controls.changed) controls.changed(QStringLiteral("optDomicilio"));
}

void WorkerDialog::textEdited(const QString& control, const QString& text) {
    setText(control, text);
}

void WorkerDialog::KeyPress(const QString& control, int& key) {
    if (control == kNum) {
        // Enter moves on to the next field, but the key still passes through the filters below,
        // which decide what is left of it.
        if (key == kKeyEnter) nextField();
        key = util().ConvierteTecla(key);
        // Digits alone are accepted for receipts and for document type 06. Other types go through
        // the document filter.
        const bool digits = kind_ == QLatin1String("R") || cmbTipoDoc.text().left(2) == "06";
        key = digits ? util().FiltraTeclaNumerica(key, false, 0, 0)
                     : util().FiltraTeclaDocumento(key, false, false);
        // Tested after filtering, so a key that was dropped to 0 does not mark the dialog as
        // modified.
        if (key != 0) gbDatosModificados = true;
    } else if (isNameBox(control)) {
        gbDatosModificados = true;
        key = util().ConvierteTecla(key);
        // The text is still the one before this key. At 19 characters the twentieth is simply
        // typed; with 20 in the box, the next key other than Backspace moves to the next field.
        if ((controls.text(control).size() >= kNameLimit && key != kKeyBackspace) ||
            key == kKeyEnter)
            nextField();
        key = util().FiltraTeclaNombre(key, false);
    }
}

void WorkerDialog::LostFocus(const QString& control) {
    if (control == kNum) {
        // Cleared on each visit and set again only for a duplicate. Valida_Cab refuses the worker
        // while it is set, so correcting the number and leaving the box lifts the refusal.
        bDocIngresado = false;
        const QString text = number();
        // An empty number passes without a message here, so the user can move about freely.
        // Valida_Cab asks for it when a command needs it.
        if (trimBlanks(text).isEmpty()) return;
        try {
            QString type;
            if (gsTipoDocTrab == QLatin1String("6")) {
                if (!ValidaNumeroDocumento(QStringLiteral("6"), text)) {
                    MuestraMensaje(QStringLiteral("ER"), QStringLiteral("0010"));
                    return;
                }
                // A RUC that fails this check can still be kept by answering yes; Graba_Cab then
                // stores it with ruc_estado 0. Answering no returns to the box and skips the
                // duplicate check and the name lookup.
                if (!util().ValidaRuc(text) &&
                    MsgBox(QStringLiteral("Número de RUC no es válido.") + QLatin1Char('\n') +
                               QStringLiteral("La KORVA verificara esta información ") +
                               QLatin1Char('\n') + QStringLiteral("¿Desea continuar?"),
                           platform::vbYesNo | platform::vbQuestion,
                           QStringLiteral("Confirmación")) == platform::vbNo) {
                    focus(kNum);
                    return;
                }
                type = QStringLiteral("6");
            } else {
                type = gsTipoDocTrab;
            }
            // A duplicate means the same number, type and kind together. The same person may have
            // receipts and board fees under separate headings.
            if (count(db_,
                      QStringLiteral("SELECT count(*) FROM TMPF985RDCAB WHERE num_doc_ret=? and "
                                     "tip_doc_ret=? and tip_retencion=?"),
                      {text, platform::vb::Val(type), kind_}) > 0) {
                MensajeError(QStringLiteral("Número de Documento ya fue ingresado"), caption_);
                bDocIngresado = true;
                focus(kNum);
                return;
            }
            BuscoNombre(trimBlanks(text), type);
        } catch (const DbError& e) {
            showDbError(e);
        }
    } else if (control == kMat || control == kNo1) {
        // The missing maternal surname or first name is a question and not an error. The paternal
        // surname is not asked about here because Valida_Cab insists on it.
        if (!trimBlanks(controls.text(control)).isEmpty()) return;
        const QString q =
            control == kMat
                ? QStringLiteral("No ha ingresado el apellido materno. ¿Desea continuar?")
                : QStringLiteral("No ha ingresado el Primer Nombre. ¿Desea continuar?");
        if (MsgBox(q, platform::vbYesNo | platform::vbQuestion, QStringLiteral("Confirmación")) ==
            platform::vbNo)
            focus(control);
    }
}

// Fills the names of a person already entered. The kind is left out of the filter because
// LostFocus has by then turned away a heading of the same kind, so a match comes from another
// kind. The oldest row is used, and without a match the boxes keep their text.
void WorkerDialog::BuscoNombre(const QString& sRuc, const QString& tipdoc) {
    const platform::Recordset rs = platform::Recordset::openSnapshot(
        db_,
        QStringLiteral("SELECT Des_Pat, Des_Mat, Des_No1 FROM TMPF985RDCAB WHERE num_doc_ret=? "
                       "and tip_doc_ret=? ORDER BY rowid"),
        {sRuc, platform::vb::Val(tipdoc)});
    if (rs.isEmpty()) return;
    setText(kPat, rs.text(QStringLiteral("Des_Pat")));
    setText(kMat, rs.text(QStringLiteral("Des_Mat")));
    setText(kNo1, rs.text(QStringLiteral("Des_No1")));
}

// Runs the checks in order and stops at the first that fails, after showing its message. It stores
// nothing, so it can run twice in one action, as happens when QueryUnload calls it before
// CmdAceptaRec_Click.
bool WorkerDialog::Valida_Cab(const QString& sTipDoc) {
    const auto critical = [](const QString& text) {
        MsgBox(text, platform::vbCritical | platform::vbOKOnly, QStringLiteral("Error"));
    };
    const QString num = trimBlanks(number());
    // Relies on what LostFocus found: the table is not searched again here.
    if (bDocIngresado) {
        critical(QStringLiteral("El número de documento ya fue ingresado"));
        return false;
    }
    // The declarant cannot be his own worker. The comparison makes sense just for type 6, since
    // gsRuc is a RUC.
    if (sTipDoc == QLatin1String("6") && num == gsRuc) {
        critical(QStringLiteral("Número de RUC del independiente es igual al del declarante "));
        return false;
    }
    if (num.isEmpty()) {
        MensajeError(QStringLiteral("Debe ingresar el Número de documento"), caption_);
        focusIfEnabled(kNum);
        return false;
    }
    if (!ValidaNumeroDocumento(sTipDoc, number())) {
        critical(QStringLiteral("Verifique la longitud del documento"));
        return false;
    }
    if (sTipDoc == QLatin1String("6") && util().EstadoRuc(number()) == 5) {
        critical(QStringLiteral("Verifique la longitud del documento"));
        focusIfEnabled(kNum);
        return false;
    }
    if (trimBlanks(controls.text(kPat)).isEmpty()) {
        MensajeError(QStringLiteral("Debe ingresar el Apellido Paterno"), caption_);
        focusIfEnabled(kPat);
        return false;
    }
    // A negative value means that neither option has been chosen. Receipts do not use the options,
    // so they are not held to this.
    if (kind_ == QLatin1String("D") && optDomicilio < 0) {
        MensajeError(QStringLiteral("Debe indicar la condicion de domiciliado o no domiciliado"),
                     caption_);
        return false;
    }
    return true;
}

// ---- Receipts --------------------------------------------------------------------------

void WorkerDialog::countAfterDialog(bool nuevo) {
    // Counts the rows of the grid and not of the table, so the grid must have been bound again
    // after a change for the caption to be right.
    const int rows = gridRows();
    const bool dietas = kind_ == QLatin1String("D");
    if (rows > 0) {
        // The two paths differ in spacing alone: three board fees read "Cantidad de Dietas: 3"
        // after a new one and "Cantidad de Dietas : 3" after a change.
        if (dietas)
            setCount((nuevo ? QStringLiteral("Cantidad de Dietas: ")
                            : QStringLiteral("Cantidad de Dietas : ")) +
                     QString::number(rows));
        else
            setCount(QStringLiteral("Cantidad de Recibos : ") + QString::number(rows));
    } else {
        const QString zero = nuevo ? QStringLiteral("0") : QStringLiteral("0 ");
        setCount((dietas ? QStringLiteral("Cantidad de Dietas : ")
                         : QStringLiteral("Cantidad de Recibos : ")) +
                 zero);
    }
}

void WorkerDialog::CmdNuevoRec_Click() {
    // Mode 0 stands for a new receipt and 1 for a change. It is a global, so it must be set before
    // the receipt dialog opens.
    gsModoRecibo = QStringLiteral("0");
    refreshTipoDocTrab();
    if (!Valida_Cab(gsTipoDocTrab)) return;
    // The installed opener returns when the receipt window has closed, so the count below already
    // sees its result.
    if (openReceiptDialog) openReceiptDialog();
    countAfterDialog(true);
}

void WorkerDialog::CmdModificaRec_Click() {
    refreshTipoDocTrab();
    // With no rows there is nothing to open. In a sent copy this passes silently, as the button
    // for adding a receipt is disabled there.
    if (gridRows() == 0) {
        if (gbHistorico) return;
        MensajeError(QStringLiteral("No existen registros para modificar"), caption_);
        focus(QStringLiteral("CmdNuevoRec"));
        return;
    }
    gsModoRecibo = QStringLiteral("1");
    if (openReceiptDialog) openReceiptDialog();
    countAfterDialog(false);
}

// Detail rows are stored under the worker's number, so it must not change once they exist. Board
// fees are also told apart by type, which is locked with the domicile options. countAfterDeletion
// undoes this for a new worker left without rows.
void WorkerDialog::lockIdentification(bool boardFee) {
    controls.setEnabled(kNum, false);
    if (boardFee) {
        controls.setEnabled(QStringLiteral("cmbTipoDoc"), false);
        controls.setEnabled(QStringLiteral("optDomicilio(0)"), false);
        controls.setEnabled(QStringLiteral("optDomicilio(1)"), false);
    }
}

// Reads the rows again after the working table has changed. For board fees the filter uses
// gsTipoDocTrab, so that global must be up to date first.
void WorkerDialog::rebindReceipts() {
    if (kind_ == QLatin1String("D"))
        grid.bind(db_, QStringLiteral("num_doc_ret=? and tip_doc_ret=? and tip_retencion='D'"),
                  {number(), platform::vb::Val(gsTipoDocTrab)});
    else
        grid.bind(db_, QStringLiteral("num_doc_ret=? and tip_doc_ret=6 and tip_retencion<>'D'"),
                  {number()});
}

// ---- Accepting ---------------------------------------------------------------------------

void WorkerDialog::CmdAceptaRec_Click() {
    refreshTipoDocTrab();
    if (!Valida_Cab(gsTipoDocTrab)) return;
    // A heading is not saved without at least one detail row.
    if (gridRows() == 0) {
        MensajeError(kind_ == QLatin1String("D")
                         ? QStringLiteral("Debe ingresar al menos una Dieta")
                         : QStringLiteral("Debe ingresar al menos un Recibo por honorarios"),
                     caption_);
        focus(QStringLiteral("CmdNuevoRec"));
        return;
    }
    Graba_Cab();
    gbDatosModificados = false;
}

void WorkerDialog::Graba_Cab() {
    const QString num = number();
    const bool dietas = kind_ == QLatin1String("D");
    const QVariant tipo = platform::vb::Val(gsTipoDocTrab);
    // For type 6 the state records whether the RUC passes ValidaRuc, as the text 1 or 0. Other
    // document types are stored as 1 without a check.
    const QVariant rucEstado =
        gsTipoDocTrab == QLatin1String("6")
            ? QVariant(util().ValidaRuc(num) ? QStringLiteral("1") : QStringLiteral("0"))
            : QVariant(1);
    try {
        // The check and its message before the write: no lock is held
        // while the message waits.
        if (platform::vb::Val(gsModoTrabajador) == 0) {
            // A new worker whose number is already in the table is turned back with the dialog
            // still open, so the number can be corrected.
            const int existing =
                dietas ? count(db_,
                               QStringLiteral("SELECT count(*) FROM TMPF985RDCAB WHERE "
                                              "num_doc_ret=? and tip_retencion='D' and "
                                              "tip_doc_ret=?"),
                               {num, tipo})
                       : count(db_,
                               QStringLiteral("SELECT count(*) FROM TMPF985RDCAB WHERE "
                                              "num_doc_ret=? and tip_retencion='R'"),
                               {num});
            if (existing > 0) {
                MensajeInfo(QStringLiteral("El número de Documento ya fue ingresado"), caption_);
                focus(kNum);
                return;
            }
        }
        declaration::details::WorkTransaction t(db_);
        if (platform::vb::Val(gsModoTrabajador) == 0) {
            // Raised just before the write and lowered after the commit, so an error in between
            // reaches MensajeErrorDAO with the flag set.
            gbErrorBase = true;
            QString sql = QStringLiteral(
                "INSERT INTO TMPF985RDCAB (num_doc_ret, Des_Pat, Des_Mat, Des_No1, ruc_estado, "
                "tip_doc_ret, Tip_Retencion");
            QVariantList p{
                num,  controls.text(kPat), controls.text(kMat), controls.text(kNo1), rucEstado,
                tipo, gsTipoRecibo};
            // Board fees add the domicile as an eighth column and value to the seven common ones.
            // Option 1 is stored as 1 and anything else as 0.
            if (dietas) {
                sql += QStringLiteral(", ind_domicilio) VALUES (?,?,?,?,?,?,?,?)");
                p << (optDomicilio == 1 ? 1 : 0);
            } else {
                sql += QStringLiteral(") VALUES (?,?,?,?,?,?,?)");
            }
            db_.exec(sql, p, ExecMode::FailOnError);
        } else {
            // Finds one rowid first, so the update touches a single heading even if several match.
            // The number is not among the updated columns, because its box is locked for an
            // existing worker.
            const QVariant rowid = db_.scalar(
                QStringLiteral("SELECT rowid FROM TMPF985RDCAB WHERE num_doc_ret=? and "
                               "tip_retencion=? and tip_doc_ret=? ORDER BY rowid LIMIT 1"),
                {num, kind_, tipo});
            // A heading that has disappeared is raised as a database error, so it takes the same
            // path as a failed write.
            if (rowid.isNull())
                throw DbError(platform::dberr::NoCurrentRecord,
                              platform::genericErrorText(platform::dberr::NoCurrentRecord));
            gbErrorBase = true;
            QString sql = QStringLiteral(
                "UPDATE TMPF985RDCAB SET Des_Pat=?, Des_Mat=?, Des_No1=?, ruc_estado=?, "
                "tip_doc_ret=?, Tip_Retencion=?");
            QVariantList p{
                controls.text(kPat), controls.text(kMat), controls.text(kNo1), rucEstado, tipo,
                gsTipoRecibo};
            if (dietas) {
                sql += QStringLiteral(", ind_domicilio=?");
                p << (optDomicilio == 1 ? 1 : 0);
            }
            // The rowid is appended last because its question mark ends the statement, after the
            // optional domicile.
            db_.exec(sql + QStringLiteral(" WHERE rowid=?"), p << rowid, ExecMode::FailOnError);
        }
        t.commit();
        gbErrorBase = false;
    } catch (const DbError& e) {
        // If showDbError returns, the dialog closes after a failed write too. The modified flag is
        // lowered so that closing does not ask about saving.
        showDbError(e);
        gbDatosModificados = false;
        closeNow();
        return;
    }
    // The message is handed over before closeNow hands over the closing of the window, and neither
    // is run directly here.
    declaration::details::onActionDone([this] {
        MensajeInfo(QStringLiteral("La información fue grabada satisfactoriamente. "), caption_);
    });
    gbDatosModificados = false;
    closeNow();
}

// ---- Deleting ----------------------------------------------------------------------------

void WorkerDialog::CmdEliminaRec_Click() {
    refreshTipoDocTrab();
    if (gridRows() == 0) {
        MensajeError(QStringLiteral("No existen registros para eliminar"), caption_);
        focus(QStringLiteral("CmdNuevoRec"));
        return;
    }
    Eliminar();
    // Runs whatever the answer was. After a refusal the rows are unchanged and the caption is
    // simply written again.
    countAfterDeletion();
}

void WorkerDialog::countAfterDeletion() {
    const bool dietas = kind_ == QLatin1String("D");
    const bool nuevo = gsModoTrabajador == QLatin1String("0");
    const int rows = gridRows();
    if (rows == 0) {
        setCount(dietas ? QStringLiteral("Cantidad de Dietas : 0 ")
                        : QStringLiteral("Cantidad de Recibos : 0 "));
        // With the last row gone, nothing is stored under a new worker's number, so what
        // lockIdentification locked is opened again. An existing worker still has his heading and
        // stays locked.
        if (nuevo) {
            controls.setEnabled(kNum, true);
            if (dietas) {
                controls.setEnabled(QStringLiteral("cmbTipoDoc"), true);
                controls.setEnabled(QStringLiteral("optDomicilio(0)"), true);
                controls.setEnabled(QStringLiteral("optDomicilio(1)"), true);
            }
        }
    } else {
        setCount((dietas ? QStringLiteral("Cantidad de Dietas : ")
                         : QStringLiteral("Cantidad de Recibos : ")) +
                 QString::number(rows));
    }
}

bool WorkerDialog::Eliminar() {
    if (MsgBox(
            QStringLiteral("¿Esta seguro de Eliminar?. Esta información no podrá ser recuperada"),
            platform::vbYesNo | platform::vbQuestion | platform::vbDefaultButton1,
            QStringLiteral("Eliminar Registro")) != platform::vbYes)
        return false;
    // Exactly the grid's current row: a receipt and a credit note, or board
    // fees of two document types, may share series, number and date.
    const int current = grid.currentRow();
    try {
        // Without a current row nothing is deleted, though the grid is still read again below.
        if (current >= 0) {
            // The grid read after it belongs to the deletion.
            declaration::details::WorkTransaction t(db_);
            gbErrorBase = true;
            // The rowid picks the row, and the number is a second condition: a rowid that now
            // belongs to another worker deletes nothing.
            db_.exec(QStringLiteral("DELETE FROM TMPF985RDDET WHERE rowid=? and num_doc_ret=?"),
                     {grid.row(current).value(QStringLiteral("rowid")), number()},
                     ExecMode::FailOnError);
            t.commit();
            gbErrorBase = false;
        }
    } catch (const DbError& e) {
        // Lowered before the error is passed on, so the flag is down even if the call to the guard
        // does not return.
        gbErrorBase = false;
        declaration::details::passToActionGuard(e);
        MsgBox(QStringLiteral("Error : ") + QString::number(e.number()) +
                   QStringLiteral(" Descripción : ") + e.description() + QLatin1Char(' '),
               platform::vbInformation | platform::vbOKOnly, QStringLiteral("Error"));
    }
    // The grid is bound again after a failed deletion as well, so it shows what the table really
    // holds.
    try {
        rebindReceipts();
    } catch (const DbError& e) {
        showDbError(e);
    }
    // True means that the user confirmed, not that a row was deleted.
    return true;
}

// ---- Leaving -----------------------------------------------------------------------------

void WorkerDialog::CmdSalirRec_Click() {
    // A worker with a number but no rows would remain as an empty heading, so leaving offers to
    // delete him. Sent copies and a dialog with no number yet go straight on to the normal
    // closing.
    if (!gbHistorico && !number().isEmpty() && gridRows() == 0) {
        if (MsgBox(QStringLiteral("No hay recibos o dietas para este Trabajador, Si sale se "
                                  "borrará este registro. ¿Esta seguro?"),
                   platform::vbYesNo | platform::vbQuestion, caption_) == platform::vbYes) {
            const auto lists = declaration::details::detailListsOf(form_);
            // The document type keeps another recipient of the same number
            // out of the deletion.
            if (lists && lists->Eliminar(number(), gsTipoRecibo, gsTipoDocTrab)) {
                // The worker is gone, so the flag is lowered and closeNow is called directly,
                // without the question about saving that requestClose could ask.
                gbDatosModificados = false;
                closeNow();
                return;
            }
        }
        // Reached when the user says no, but also when the lists are not available or do not
        // delete the worker. The dialog then stays open on the button for a new receipt.
        focus(QStringLiteral("CmdNuevoRec"));
        return;
    }
    requestClose();
}

bool WorkerDialog::QueryUnload() {
    // Answers whether the dialog may close. closing_ is set while accepting runs from below, so a
    // close request made in that time passes without asking again.
    if (closed_ || closing_) return true;
    if (gbHistorico || !gbDatosModificados) return true;
    const int answer =
        MsgBox(QStringLiteral("El formulario ha sido modificado. ¿Desea guardar los cambios?"),
               platform::vbYesNoCancel | platform::vbQuestion, QStringLiteral("Confirma Salir"));
    if (answer == platform::vbYes) {
        // Invalid data keeps the dialog open, with the message already shown by Valida_Cab.
        if (!Valida_Cab(gsTipoDocTrab)) return false;
        closing_ = true;
        // A successful save calls closeNow itself. The second call from requestClose then finds
        // closed_ set and does nothing.
        CmdAceptaRec_Click();
        closing_ = false;
        return true;
    }
    if (answer == platform::vbNo) {
        const QString num = trimBlanks(number());
        const QVariant tipo = platform::vb::Val(gsTipoDocTrab);
        try {
            // A count of 0 means that this worker was never accepted, so his detail rows belong to
            // no heading. If a heading exists, the rows stay as they are in the working table.
            if (count(db_,
                      QStringLiteral("SELECT count(*) FROM TMPF985RDCAB WHERE num_doc_ret=? and "
                                     "tip_doc_ret=? and tip_retencion=?"),
                      {num, tipo, kind_}) == 0) {
                // The receipts of a worker never accepted go in one step.
                declaration::details::WorkTransaction t(db_);
                // Receipts remove both kinds R and N, and board fees just D, so rows of the same
                // number under the other form survive.
                db_.exec(QStringLiteral("DELETE FROM TMPF985RDDET WHERE num_doc_ret=? and "
                                        "tip_doc_ret=? and ") +
                             (kind_ == QLatin1String("D")
                                  ? QStringLiteral("tip_retencion='D'")
                                  : QStringLiteral("tip_retencion in ('R','N')")),
                         {num, tipo}, ExecMode::FailOnError);
                t.commit();
            }
        } catch (const DbError& e) {
            showDbError(e);
        }
        // Answering no lets the dialog close even when the deletion failed and its error was
        // shown.
        return true;
    }
    return false;
}

// The way out that may ask the user. Code that has already settled the data calls closeNow
// instead.
void WorkerDialog::requestClose() {
    if (closed_) return;
    if (QueryUnload()) closeNow();
}

void WorkerDialog::closeNow() {
    if (closed_) return;
    // Set at once, so a repeated call does nothing and the opener can see that the dialog is
    // finished. The window's own closing goes through onActionDone, and restore puts the flag back
    // if the action is given up.
    closed_ = true;
    declaration::details::onActionDone([this] {
        if (ports.close) ports.close();
    });
}

}  // namespace receipts
