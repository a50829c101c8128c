/*
 * Looks up the workers saved in F985RDCAB for one taxpayer and period, shows them in a
 * fifteen-column grid, and previews, prints or spools the listing. Each event that changes a
 * filter, the taxpayer, the order or a complete period ends in BuscaIndependientes, which builds
 * one statement from the controls and globals and hands it to open. From there the rows go into
 * grid_ as formatted text, while the record set itself is kept in goRsReporte; current_ and the
 * record set's position are meant to move together. Filters and choices are also copied to gs, gy
 * and gi globals shared with the rest of the program, so state and restore cover those too.
 * Form_Load comes first, since it fills the lists and type names the later queries use.
 */
#include "receipts/worker_query.h"

#include <QDir>
#include <QFile>
#include <array>
#include <memory>

#include "core/base_datos.h"
#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "declaration/details/action_writes.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "reports/dispatcher.h"
#include "reports/imprep.h"
#include "reports/report_state.h"

namespace receipts {

using platform::DbError;
using platform::MsgBox;
using platform::Recordset;
using platform::trimBlanks;
namespace vb = platform::vb;

namespace {

// The bound text plus a trailing % makes a "begins with" test. The backslash is declared as the
// escape sign, so the value bound here has to come through likePrefix.
const QString kLike = QStringLiteral(" LIKE ? || '%' ESCAPE '\\'");
const QString kLabel = QStringLiteral("Label5");

// Dereferences the shared object without a test, so goUtilitario must be set before the first key
// reaches KeyPress.
platform::Utilitario& util() {
    return *platform::goUtilitario();
}

// Parallel to kOrderCaption and indexed by Option1: entry 2 sorts by mto_renta and is announced as
// RENTA DE 4TA. The names go into the SQL as they stand, so they must be real columns of
// F985RDCAB.
const char* const kOrderColumn[] = {"apellido_p", "num_doc_ret", "mto_renta", "mto_ret_rta"};
const char* const kOrderCaption[] = {"APELLIDO PATERNO", "Tipo y Nro. de Doc.", "RENTA DE 4TA",
                                     "RETENCION"};

}  // namespace

// A number that is not negative gets an extra blank where the minus sign would stand, so 53 shows
// two blanks after the colon and -53 only one.
void showTechnicalError(int number) {
    MsgBox(QStringLiteral("Error tecnico: ") + (number >= 0 ? QStringLiteral(" ") : QString()) +
               QString::number(number) + QLatin1Char('\n') + platform::genericErrorText(number) +
               QLatin1Char('\n') + QStringLiteral("Intente nuevamente por favor."),
           platform::vbCritical | platform::vbOKOnly, QStringLiteral("Error"));
}

QString likePrefix(const QString& text) {
    QString t = text;
    // The backslash has to be doubled first; done last, it would double the ones just added before
    // % and _. For example A_1% becomes A\_1\%, which matches only those four characters
    // literally.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t;
}

// Frame6 starts hidden and appears when cmbRep_Click meets document type 06.
WorkerQuery::WorkerQuery(platform::Database& db) : db_(db) {
    controls.at(QStringLiteral("Frame6")).visible = false;
}

// ---- Actions ---------------------------------------------------------------------------------

struct WorkerQuery::State {
    // state fills this struct by position, so the order of the fields here is the order of its
    // initializer list. Many neighbours are QString, and two swapped ones would still compile and
    // then restore each other's values.
    ComboState CmbRuc, cmbRep;
    QString MkePeriodo;
    std::map<QString, declaration::ControlState> controls;
    int Option1, Option3;
    bool HayData;
    QString sOrden, sTipo;
    std::vector<QStringList> grid;
    int current;
    std::map<int, QString> typeNames;
    QString lastSql;
    QVariantList lastParams;
    // What the window sets for the rest of the program and its listing.
    QString ruc, razonSocial, periodo, sql, filtroRuc, filtroPaterno, filtroMaterno, filtroNombre1,
        filtroNombre2, filtroTipoDoc, ordenadoPor;
    int orden, numRegistros;
    std::array<QString, 51> tipoDoc;
};

// Copies the shared globals along with the window's own members, because an action given up must
// not leave another part of the program with a filter or period that the grid does not show.
WorkerQuery::State WorkerQuery::state() const {
    return {CmbRuc,          cmbRep,          MkePeriodo,      controls.states(),
            Option1,         Option3,         HayData,         sOrden,
            sTipo,           grid_,           current_,        typeNames_,
            lastSql_,        lastParams_,     gsRuc,           gsRazonSocial,
            gsPeriodo,       gsSql,           gsFiltroRuc,     gsFiltroPaterno,
            gsFiltroMaterno, gsFiltroNombre1, gsFiltroNombre2, gsFiltroTipoDoc,
            gsOrdenadoPor,   gyOrden,         giNumRegistros,  gaTipoDoc};
}

void WorkerQuery::restore(const State& s) {
    CmbRuc = s.CmbRuc;
    cmbRep = s.cmbRep;
    MkePeriodo = s.MkePeriodo;
    controls.restore(s.controls, {});
    Option1 = s.Option1;
    Option3 = s.Option3;
    HayData = s.HayData;
    sOrden = s.sOrden;
    sTipo = s.sTipo;
    grid_ = s.grid;
    current_ = s.current;
    typeNames_ = s.typeNames;
    lastSql_ = s.lastSql;
    lastParams_ = s.lastParams;
    gsRuc = s.ruc;
    gsRazonSocial = s.razonSocial;
    gsPeriodo = s.periodo;
    gsSql = s.sql;
    gsFiltroRuc = s.filtroRuc;
    gsFiltroPaterno = s.filtroPaterno;
    gsFiltroMaterno = s.filtroMaterno;
    gsFiltroNombre1 = s.filtroNombre1;
    gsFiltroNombre2 = s.filtroNombre2;
    gsFiltroTipoDoc = s.filtroTipoDoc;
    gsOrdenadoPor = s.ordenadoPor;
    gyOrden = s.orden;
    giNumRegistros = s.numRegistros;
    gaTipoDoc = s.tipoDoc;
}

// Runs an action as all or nothing: the state is copied first, and a DbError puts it back,
// refreshes the grid and shows one message. Other exceptions pass through without the restore. The
// result tells the caller whether the action stood.
bool WorkerQuery::act(const std::function<void()>& action) {
    const State before = state();
    try {
        // A statement's failure ends the action (the window reads only).
        declaration::details::ActionWrites reads(db_);
        action();
        reads.finish();
        return true;
    } catch (const DbError& e) {
        restore(before);
        if (controls.changed) controls.changed(QStringLiteral("dbgNombre"));
        // The window's own message for a failure; a wait the user stopped
        // is no failure, and says so.
        if (dynamic_cast<const platform::DbWaitGivenUp*>(&e))
            reportActionDbError(e);
        else
            showTechnicalError(e.number());
        return false;
    }
}

// Shared by the three output handlers, which catch their own DbError and so do not go through the
// restore in act. Only the preview asks for silence when the report file is not found.
void WorkerQuery::outputFailed(const DbError& e, bool fileNotFoundSilent) {
    if (dynamic_cast<const platform::DbWaitGivenUp*>(&e))
        reportActionDbError(e);
    else if (!fileNotFoundSilent || e.number() != platform::dberr::FileNotFound)
        showTechnicalError(e.number());
}

// The captions follow the order in which open fills the cells of a row; a column added or moved
// must change in both places. The column must lie between 0 and kQueryColumns - 1.
QString WorkerQuery::columnCaption(int column) {
    static const char* const captions[kQueryColumns] = {
        "cod_rucinf",  "fec_anual",    "Número",      "Concepto",         "Ap. paterno",
        "Ap. materno", "Nombres",      "2do. nombre", "Cant. de recibos", "Renta de cuarta",
        "Retención",   "Otros montos", "I.E.S.",      "Estado del RUC",   "Tip. Doc."};
    return QString::fromUtf8(captions[column]);
}

int WorkerQuery::maxLength(const QString& control) {
    // KeyPress counts on these lengths: it compares with 10 and 19, one less than the limits,
    // because it sees the text before the new key is added.
    if (control == QLatin1String("txtNroRuc")) return 11;
    if (control == QLatin1String("txtPaterno") || control == QLatin1String("txtMaterno") ||
        control == QLatin1String("txtNombre1"))
        return 20;
    return 0;
}

void WorkerQuery::focus(const QString& control) {
    if (ports.focus) ports.focus(control);
}

void WorkerQuery::setCurrentRow(int row) {
    // -1 is accepted and means no current row; anything else outside the grid is ignored and
    // leaves the position alone.
    if (row < -1 || row >= static_cast<int>(grid_.size())) return;
    current_ = row;
    // Brings the record set to the same row by stepping from the start: row 2 takes moveFirst and
    // two moveNext. This works because grid_ holds the records in the order they were read.
    if (goRsReporte && row >= 0) {
        goRsReporte->moveFirst();
        for (int i = 0; i < row; ++i) goRsReporte->moveNext();
    }
}

// ---- Loading -------------------------------------------------------------------------------

// A step that cannot read ends the loading (run it through act: the window
// is then not shown).
void WorkerQuery::Form_Load() {
    // The blank first entry stands for all document types: its first two characters trim to
    // nothing, so BuscaIndependientes adds no type condition.
    cmbRep.items = QStringList{QString(75, QLatin1Char(' '))} + documentTypeItems(74);
    // Must run before open, which takes the text of the last column from typeNames_.
    CargarDesCon();
    gsFiltroRuc.clear();
    gsFiltroPaterno.clear();
    gsFiltroMaterno.clear();
    gsFiltroNombre1.clear();
    gsFiltroNombre2.clear();
    gsOrdenadoPor = QStringLiteral("APELLIDO PATERNO");
    gyOrden = 2;
    CmbRuc.items = taxpayerItems();
    sTipo = QStringLiteral("ASC");
    sOrden = QStringLiteral("apellido_p");
    gsRuc.clear();
    // The last argument marks the loading, which keeps open from enabling the output buttons.
    open(QStringLiteral("SELECT * FROM F985RDCAB WHERE doc_id_d=? AND periodo=? ORDER BY "
                        "apellido_p ASC, tip_retencion ASC"),
         {gsRuc, gsPeriodo}, true);
    giNumRegistros = static_cast<int>(grid_.size());
    gyOrden = 2;
}

void WorkerQuery::CargarDesCon() {
    Recordset rs = Recordset::openSnapshot(
        db_, QStringLiteral("SELECT funcion, argumento FROM param WHERE numero='044' ORDER BY "
                            "val(argumento)"));
    typeNames_.clear();
    for (; !rs.eof(); rs.moveNext()) {
        const QString funcion = rs.text(QStringLiteral("funcion"));
        // The 75th character is the flag that lets a type in. A shorter text gives an empty string
        // here and is passed over as well.
        if (funcion.mid(74, 1) != QLatin1String("1")) continue;
        const double code = vb::Val(rs.text(QStringLiteral("argumento")));
        // A flagged code outside the table is passed over, so that the
        // window still lists the taxpayers.
        if (code < 1 || code > 50 || code != vb::Fix(code)) continue;
        // Code 50 is the last slot of the 51-element table, and a fraction such as 6.5 was refused
        // above, so the conversion to int neither overruns nor merges two codes.
        gaTipoDoc[int(code)] = funcion.mid(31, 10);
        typeNames_[int(code)] = funcion.mid(31, 10);
    }
}

// ---- The query -------------------------------------------------------------------------------

void WorkerQuery::open(const QString& sql, const QVariantList& params, bool load) {
    // Noted before the statement runs; when it fails, act puts the previous statement and
    // parameters back.
    lastSql_ = sql;
    lastParams_ = params;
    auto rs = std::make_unique<Recordset>(Recordset::openSnapshot(db_, sql, params));
    // Rows are gathered apart and handed over only after the last one was read, so a failure
    // halfway leaves the old grid and record set in place.
    std::vector<QStringList> rows;
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        auto text = [&](const char* name) { return rs->text(QLatin1String(name)); };
        auto amount = [&](const char* name) {
            // A null amount stays an empty cell, which keeps it apart from a stored zero.
            const QVariant v = rs->value(QLatin1String(name));
            return v.isNull() ? QString()
                              : vb::Format(v.toDouble(), QStringLiteral("###,###,###,###,##0.#0"));
        };
        const QString kind = text("tip_retencion");
        const QVariant ctd = rs->value(QStringLiteral("ctd_recib"));
        // Going through the number lets "06" and "6" find the same name; a type without a name
        // shows its stored code instead.
        const int type = int(vb::Val(text("tip_doc_ret")));
        cells << text("doc_id_d") << text("periodo") << text("num_doc_ret")
              << (kind == QLatin1String("R")   ? QStringLiteral("RECIBOS")
                  : kind == QLatin1String("D") ? QStringLiteral("DIETAS")
                                               : kind)
              << text("apellido_p") << text("apellido_m") << text("NOMBRE_1") << text("nombre_2")
              << (ctd.isNull() ? QString() : vb::Format(ctd.toDouble(), QStringLiteral("#,##0")))
              << amount("mto_renta") << amount("mto_ret_rta") << amount("mto_otros")
              << amount("mto_ret_fon") << text("ruc_estado")
              << (typeNames_.count(type) ? typeNames_.at(type) : text("tip_doc_ret"));
        rows.push_back(cells);
    }
    grid_ = std::move(rows);
    // The record set outlives this call because goRsReporte takes it over; the previous one is
    // replaced.
    goRsReporte = std::move(rs);
    current_ = grid_.empty() ? -1 : 0;
    if (!grid_.empty()) {
        // The reading loop left the record set past its end. It goes back to the first record to
        // agree with current_ being 0; an empty set is not moved at all.
        goRsReporte->moveLast();
        goRsReporte->moveFirst();
    }
    HayData = !grid_.empty();
    // An empty result does not disable the buttons here, which is why each output handler tests
    // HayData for itself.
    if (HayData && !load) BotonesActivos();
    controls.setCaption(kLabel, QString::number(grid_.size()) + QStringLiteral(" Registros"));
    if (controls.changed) controls.changed(QStringLiteral("dbgNombre"));
}

void WorkerQuery::BuscaIndependientes() {
    auto box = [this](const char* name) { return controls.text(QLatin1String(name)); };
    // Only the document number is trimmed; the names keep their blanks, so a blank typed after a
    // surname takes part in the comparison.
    gsFiltroRuc = trimBlanks(box("txtNroRuc"));
    gsFiltroPaterno = box("txtPaterno");
    gsFiltroMaterno = box("txtMaterno");
    gsFiltroNombre1 = box("txtNombre1");
    // The second name has no box in this query. Its empty filter, through nullable, accepts any
    // value including null and so narrows nothing.
    gsFiltroNombre2.clear();
    gsFiltroTipoDoc = cmbRep.text().left(2);

    // Every typed value is bound; each filter keeps the rows whose field
    // begins with it.
    QString sql = QStringLiteral("SELECT * FROM F985RDCAB WHERE doc_id_d=? AND periodo=?");
    QVariantList params{gsRuc, gsPeriodo};
    // No null alternative here, unlike the three names below: a row whose apellido_p is null fails
    // LIKE even with an empty filter. The same holds for num_doc_ret.
    sql += QStringLiteral(" AND apellido_p") + kLike;
    params << likePrefix(gsFiltroPaterno);
    // An empty filter gives the pattern %, which matches every value but null, so the IS NULL
    // branch brings those rows back. With PE typed, only values beginning with PE remain. Each
    // call adds one marker and one parameter, and both must stay in step.
    auto nullable = [&](const char* column, const QString& text) {
        if (trimBlanks(text).isEmpty())
            sql += QStringLiteral(" AND (%1%2 OR %1 IS NULL)").arg(QLatin1String(column), kLike);
        else
            sql += QStringLiteral(" AND %1%2").arg(QLatin1String(column), kLike);
        params << likePrefix(text);
    };
    nullable("apellido_m", gsFiltroMaterno);
    nullable("NOMBRE_1", gsFiltroNombre1);
    nullable("nombre_2", gsFiltroNombre2);
    sql += QStringLiteral(" AND num_doc_ret") + kLike;
    params << likePrefix(gsFiltroRuc);
    const QString type = trimBlanks(cmbRep.text().left(2));
    if (!type.isEmpty()) {
        // The state condition picked by Option3 is added only when a type is chosen. Even choice 0
        // asks for a 1 or a 0, so a null ruc_estado drops out then.
        sql += QStringLiteral(" AND tip_doc_ret=?");
        params << vb::Val(type);
        static const char* const state[] = {" AND (ruc_estado=1 OR ruc_estado=0)",
                                            " AND ruc_estado=1", " AND ruc_estado=0"};
        sql += QLatin1String(state[Option3]);
    }
    // A column name and a direction cannot be bound as parameters, so these two are joined as
    // text. They come from the fixed values in Form_Load and kOrderColumn, not from typed input.
    sql += QStringLiteral(" ORDER BY ") + sOrden + QLatin1Char(' ') + sTipo;
    // A statement that fails leaves the grid, the record set, HayData and
    // the count as they were (act tells it).
    open(sql, params, false);
}

// Expects month, one separator and year: 03/2024 has seven characters, gives 202403 and month 3,
// and passes, while 13/2024 fails on the month. An underscore marks a place not yet typed.
bool WorkerQuery::ValidaPerConsulta() const {
    if (MkePeriodo.contains(QLatin1Char('_')) || MkePeriodo.size() != 7) return false;
    const QString periodo = MkePeriodo.right(4) + MkePeriodo.left(2);
    const double month = vb::Val(trimBlanks(MkePeriodo.left(2)));
    // The bounds 199711 and the current month refuse nothing: such a
    // period finds no saved declaration anyway.
    return vb::Val(periodo) > 0 && month >= 1 && month <= 12;
}

void WorkerQuery::BotonesActivos() {
    for (const char* b : {"cmdPreliminar", "cmdSpool", "cmdImprimir"})
        controls.setEnabled(QLatin1String(b), true);
}

// ---- Events ------------------------------------------------------------------------------------

void WorkerQuery::CmbRuc_Click(int index) {
    if (index < 0 || index >= CmbRuc.items.size()) return;
    CmbRuc.index = index;
    // The list entry has fixed places: the number in the first 11 characters, the name from the
    // 14th on, up to 50 characters.
    gsRazonSocial = CmbRuc.text().mid(13, 50);
    gsRuc = trimBlanks(CmbRuc.text().left(11));
    // While the period is only partly typed, one left from an earlier choice must not be applied
    // to the new taxpayer.
    if (MkePeriodo.contains(QLatin1Char('_'))) gsPeriodo.clear();
    BuscaIndependientes();
}

void WorkerQuery::cmbRep_Click(int index) {
    if (index < 0 || index >= cmbRep.items.size()) return;
    cmbRep.index = index;
    controls.setVisible(QStringLiteral("Frame6"),
                        trimBlanks(cmbRep.text().left(2)) == QLatin1String("06"));
    BuscaIndependientes();
}

void WorkerQuery::Option1_Click(int index) {
    // Choosing the same option again does not repeat the query. The upper bound matches the four
    // entries of kOrderColumn.
    if (index < 0 || index > 3 || index == Option1) return;
    Option1 = index;
    sOrden = QLatin1String(kOrderColumn[index]);
    gsOrdenadoPor = QLatin1String(kOrderCaption[index]);
    BuscaIndependientes();
}

void WorkerQuery::Option3_Click(int index) {
    // The index picks one of three state conditions in BuscaIndependientes, so 2 is the highest
    // allowed.
    if (index < 0 || index > 2 || index == Option3) return;
    Option3 = index;
    gyOrden = index == 0 ? 2 : index == 1 ? 6 : 9;
    BuscaIndependientes();
}

void WorkerQuery::MkePeriodo_Change(const QString& text) {
    MkePeriodo = text;
    if (text.contains(QLatin1Char('_'))) {
        // This is no year and month such as 202403, so rows saved under such a period stop
        // matching while the user is still typing.
        gsPeriodo = QStringLiteral("XXXXXX");
        BuscaIndependientes();
        return;
    }
    // Reads MkePeriodo, hence the assignment at the top. A refusal leaves gsPeriodo and the grid
    // as they were.
    if (!ValidaPerConsulta()) {
        MsgBox(QStringLiteral("¡El período tributario no es Válido!"),
               platform::vbCritical | platform::vbOKOnly, caption());
        focus(QStringLiteral("MkePeriodo"));
        return;
    }
    const QString ruc = trimBlanks(CmbRuc.text().left(11));
    if (ruc.isEmpty()) {
        MsgBox(QStringLiteral("¡Debe seleccionar un Contribuyente!"),
               platform::vbCritical | platform::vbOKOnly, caption());
        focus(QStringLiteral("CmbRuc"));
        return;
    }
    const QString periodo = text.right(4) + text.left(2);
    gsSql = QStringLiteral(
        "SELECT * FROM CAB WHERE TIP_DOC_D=6 AND DOC_ID_D=? AND PERIODO=? AND "
        "FORMULARIO=?");
    // The period is taken over only when a declaration of this form is saved for the taxpayer.
    // Otherwise the handler ends without a message, and gsPeriodo, gsRuc and the grid keep their
    // values.
    if (Recordset::openSnapshot(db_, gsSql, {ruc, periodo, gsFormulario}).isEmpty()) return;
    gsPeriodo = periodo;
    gsRuc = ruc;
    BuscaIndependientes();
}

void WorkerQuery::setText(const QString& control, const QString& text) {
    // Each real change of a filter box runs the query again; setting the same text does not.
    if (controls.text(control) == text) return;
    controls.setText(control, text);
    BuscaIndependientes();
}

void WorkerQuery::GotFocus(const QString& control) {
    if ((control == QLatin1String("txtPaterno") || control == QLatin1String("txtMaterno") ||
         control == QLatin1String("txtNombre1")) &&
        ports.selectAll)
        ports.selectAll(control);
}

void WorkerQuery::KeyPress(const QString& control, int& key) {
    if (control == QLatin1String("CmbRuc")) {
        if (key == kKeyEnter) focus(QStringLiteral("MkePeriodo"));
        return;
    }
    if (control == QLatin1String("MkePeriodo")) {
        if (key == kKeyEnter) focus(QStringLiteral("txtNroRuc"));
        return;
    }
    // The length before this key is applied, so 10 here means the key would be the eleventh
    // character.
    const int length = controls.text(control).size();
    key = util().ConvierteTecla(key);
    if (control == QLatin1String("txtNroRuc")) {
        const int accepted = util().FiltraTeclaDocumento(key, true, false);
        // An accepted key that fills the number moves the focus on, as Enter does; Backspace does
        // not, since it shortens the text.
        if (key == kKeyEnter || (accepted != 0 && length >= 10 && key != kKeyBackspace))
            focus(QStringLiteral("txtPaterno"));
        // Assigned after the test, which needs the key as it was before the filter could turn it
        // into 0.
        key = accepted;
    } else if (control == QLatin1String("txtPaterno") || control == QLatin1String("txtMaterno")) {
        const int accepted = util().FiltraTeclaNombre(key, false);
        // In the surname boxes the focus moves only on a key the filter dropped: Enter, or another
        // refused key other than Backspace once 19 characters are there.
        if (accepted == 0 && (key == kKeyEnter || (length >= 19 && key != kKeyBackspace)))
            focus(control == QLatin1String("txtPaterno") ? QStringLiteral("txtMaterno")
                                                         : QStringLiteral("txtNombre1"));
        key = accepted;
    } else if (control == QLatin1String("txtNombre1")) {
        key = util().FiltraTeclaNombre(key, false);
    }
    // Applies to all the text boxes after their own filters; the two lists above returned before
    // reaching it.
    if (key == '\'') key = 0;
}

// ---- Outputs
// -------------------------------------------------------------------------------------

void WorkerQuery::endOutput(int remembered) {
    // Common end of the outputs: puts back the row remembered at the start, in the grid and in
    // goRsReporte, wherever the record set stands by then.
    BotonesActivos();
    focus(QStringLiteral("dbgNombre"));
    setCurrentRow(remembered);
}

// Returns the report's name in any case; whole tells whether the listing was written to its end,
// and callers must test it before using the report.
QString WorkerQuery::writeListing(bool& whole) {
    giReporte = 4;
    gsDestino = QStringLiteral("ARCHIVO");
    const QString name = RegistraSpool(QStringLiteral("IGV012"), 6, trimBlanks(gsRuc));
    gsArchivoRep = QDir(gsDirRpt).filePath(name);
    whole = reports::writeRegisteredReport(core::baseDatos(), QString());
    return name;
}

void WorkerQuery::cmdPreliminar_Click() {
    const int remembered = current_;
    if (!HayData) {
        MensajeInfo(QStringLiteral("No existen registros para visualizar"), caption());
    } else {
        try {
            bool whole = false;
            const QString name = writeListing(whole);
            // A listing cut short was withdrawn, its failure shown.
            if (whole) {
                if (hourglass) hourglass(true);
                if (muestraReporte) muestraReporte(name, QStringLiteral("Vprevia"));
                if (hourglass) hourglass(false);
            }
        } catch (const DbError& e) {
            // The failure may come while the report is being shown, after the hourglass was turned
            // on, so it is turned off here too.
            if (hourglass) hourglass(false);
            outputFailed(e, true);
            BotonesActivos();
            return;
        }
    }
    endOutput(remembered);
}

void WorkerQuery::cmdImprimir_Click() {
    const int remembered = current_;
    if (!HayData) {
        MensajeInfo(QStringLiteral("No existen registros para imprimir"), caption());
    } else {
        try {
            giReporte = 4;
            gsDestino = QStringLiteral("ARCHIVO");
            // A name no report in the folder has: the print deletes its file.
            const QString name = random ? reports::freeReportName(gsDirRpt, random)
                                        : reports::freeReportName(gsDirRpt);
            gsArchivoRep = QDir(gsDirRpt).filePath(name);
            const bool whole = ImprimirReporte(QString());
            if (muestraReporte) muestraReporte(name, QStringLiteral("xx"));
            // The file is shown whether or not the print was complete, but success is announced
            // only for a complete one.
            if (whole) MensajeInfo(QStringLiteral("Impresión OK"), caption());
            if (QFile::exists(gsArchivoRep)) QFile::remove(gsArchivoRep);
        } catch (const DbError& e) {
            outputFailed(e, false);
            BotonesActivos();
            return;
        }
    }
    endOutput(remembered);
}

void WorkerQuery::cmdSpool_Click() {
    const int remembered = current_;
    // Without data this handler returns before endOutput, so the focus and the current row are not
    // touched; the other two outputs pass through it even then.
    if (!HayData) {
        MensajeInfo(QStringLiteral("No hay registros para imprimir"), caption());
        BotonesActivos();
        return;
    }
    try {
        bool whole = false;
        writeListing(whole);
        if (whole)
            MensajeInfo(QStringLiteral("Se envió el reporte al Administrador de Reportes. ") +
                            QStringLiteral("Ver opción UTILITARIOS del Mixarel"),
                        QStringLiteral("Mensaje"));
    } catch (const DbError& e) {
        outputFailed(e, false);
        BotonesActivos();
        return;
    }
    endOutput(remembered);
}

void WorkerQuery::cmdSalir_Click() {
    if (ports.close) ports.close();
}

}  // namespace receipts
