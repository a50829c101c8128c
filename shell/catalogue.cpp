/*
 * Holds the data side of the declaration catalogue: it builds the list queries, deletes a saved or
 * sent declaration, and brings a sent one back from the history tables into the active ones.
 * Deletion and recovery each ask the user first and then work through their tables inside one
 * transaction, so commit is reached only when every table has succeeded. Active and history tables
 * share the key of document, period and form; history rows add CORREL, which tells apart the sends
 * of one key. A single registered callback reports that the declaration form has closed.
 */
#include "shell/catalogue.h"

#include "core/conexion.h"
#include "core/globals.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"

namespace shell {

// ---- Lists -------------------------------------------------------------------

namespace {
// The period as the lists show it: MMYYYY from the stored YYYYMM.
const char* const kPeriodoMmYyyy = "mid(A.PERIODO,5,2) || mid(A.PERIODO,1,4)";

// Type "0" sees every user's declarations; other types get only those whose CONT row carries their
// user. The caller must alias CONT as B, already have a WHERE clause, and call this before adding
// ORDER BY. Parameters are positional, so the user goes in right after the form number.
void appendUserFilter(::SqlQuery& q, const QString& tipoUsuario, const QString& usuario) {
    if (tipoUsuario != QLatin1String("0")) {
        q.sql += QStringLiteral(" AND B.USUARIO=?");
        q.params << usuario;
    }
}
}  // namespace

::SqlQuery chooserQuery(bool enviadas, const QString& formulario, const QString& tipoUsuario,
                        const QString& usuario) {
    ::SqlQuery q;
    // Turns a stored "202403" into "032024". This is for display only: the ORDER BY clauses use
    // A.PERIODO, because YYYYMM sorts by date while MMYYYY would sort by month first.
    const QString periodo = QString::fromLatin1(kPeriodoMmYyyy);
    if (enviadas) {
        q.sql = QStringLiteral("SELECT A.DOC_ID_D, B.NOMBRE, ") + periodo +
                QStringLiteral(
                    " as PERIODO, A.FORMULARIO, a.estado, a.norden, a.fec_env, "
                    "a.control, a.correl, a.rectifica, a.norden as Orden"
                    " FROM HCAB AS A, CONT AS B"
                    " WHERE A.DOC_ID_D=B.DOC_ID_D AND"
                    " A.TIP_DOC_D=6 AND B.TIP_DOC_D=6 AND"
                    " A.FORMULARIO=?");
        q.params << formulario;
        appendUserFilter(q, tipoUsuario, usuario);
        q.sql += QStringLiteral(" and a.estado=1 ORDER BY A.DOC_ID_D ASC");
    } else {
        // CAB rows have not been sent, so the send columns are filled with NULL. Both branches
        // thus return the same eleven columns under the same names and in the same order, and one
        // list can read either.
        q.sql = QStringLiteral("SELECT A.DOC_ID_D, B.NOMBRE, ") + periodo +
                QStringLiteral(
                    " as PERIODO, A.FORMULARIO, a.estado, NULL as norden, "
                    "NULL as fec_env, NULL as control, NULL as correl, "
                    "NULL as rectifica, NULL as Orden"
                    " FROM CAB AS A, CONT AS B"
                    " WHERE A.DOC_ID_D=B.DOC_ID_D"
                    " AND A.FORMULARIO= ?");
        q.params << formulario;
        appendUserFilter(q, tipoUsuario, usuario);
        q.sql += QStringLiteral(" ORDER BY A.DOC_ID_D ASC, A.PERIODO DESC, A.FORMULARIO ASC");
    }
    return q;
}

::SqlQuery sentListQuery(const QString& formulario, const QString& tipoUsuario,
                         const QString& usuario) {
    ::SqlQuery q;
    // The period column is named PERIODOf here, not PERIODO as in chooserQuery; code that reads
    // columns by name has to keep the two apart.
    q.sql = QStringLiteral("SELECT A.DOC_ID_D, B.NOMBRE, ") + QString::fromLatin1(kPeriodoMmYyyy) +
            QStringLiteral(
                " as PERIODOf, A.FORMULARIO, A.NORDEN, A.FEC_ENV, A.CONTROL, A.CORREL,"
                " A.RECTIFICA FROM HCAB AS A, CONT AS B"
                " WHERE A.DOC_ID_D=B.DOC_ID_D AND"
                " A.TIP_DOC_D=6 AND B.TIP_DOC_D=6 AND"
                " A.FORMULARIO=?");
    q.params << formulario;
    appendUserFilter(q, tipoUsuario, usuario);
    q.sql += QStringLiteral(" ORDER BY A.DOC_ID_D ASC, A.PERIODO");
    return q;
}

// The 0 in the mask keeps the month's leading zero, so "032024" shows as "03/2024".
QString periodDisplay(const QString& mmyyyy) {
    return platform::vb::Format(mmyyyy, QStringLiteral("0#/####"));
}

// Goes back from list form to stored form: "032024" gives "202403". Only the two ends of the text
// are read, so "03/2024" gives the same result.
QString periodFromList(const QString& mmyyyy) {
    return mmyyyy.right(4) + mmyyyy.left(2);
}

// ---- Deletion ----------------------------------------------------------------

QStringList deletionTables(bool enviadas) {
    // Box 336's payments go with the declaration too: left behind they
    // would come back with the next declaration of the same key.
    static const QStringList saved = {"COEF_RTA",   "DET",         "CAB",        "COEF",
                                      "F985RDDET",  "F985RDCAB",   "F985RETCAB", "F985RETDET",
                                      "F985PERCAB", "F985PERDET",  "f985sumini", "F985PEVEIN",
                                      "F985RETLIQ", "F985PAGCTAEX"};
    // The same fourteen tables under an h prefix. A table added to one list normally needs its
    // counterpart in the other, or its rows outlive the declaration.
    static const QStringList sent = {"hDET",        "hCAB",         "hCOEF",       "hCOEF_RTA",
                                     "hF985RDDET",  "hF985RDCAB",   "hF985RETCAB", "hF985RETDET",
                                     "hF985PERCAB", "hF985PERDET",  "hf985sumini", "hF985PEVEIN",
                                     "hF985RETLIQ", "HF985PAGCTAEX"};
    return enviadas ? sent : saved;
}

// Returns Declined when either question is refused, before anything is touched. Both boxes default
// to their second button, so pressing Enter by reflex deletes nothing.
DeletionResult EliminaDeclaracion(platform::Database& db, const DeclarationKey& key, bool enviadas,
                                  const QString& caption,
                                  const std::function<void()>& beforeCommit) {
    using namespace platform;
    if (MsgBox(QStringLiteral("Se eliminarán todos los registros de la declaración "),
               vbOKCancel | vbExclamation | vbDefaultButton2,
               QStringLiteral("Eliminar Formulario")) == vbCancel)
        return DeletionResult::Declined;
    if (MsgBox(QStringLiteral("¿Confirma que va a eliminar la declaración?"),
               vbYesNo | vbQuestion | vbDefaultButton2, caption) != vbYes)
        return DeletionResult::Declined;

    try {
        Transaction transaction(db);
        for (const QString& table : deletionTables(enviadas)) {
            QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table) +
                          QStringLiteral(" WHERE DOC_ID_D=? AND PERIODO=? AND FORMULARIO=?");
            QVariantList params = {key.ruc, key.periodo, key.formulario};
            // Several sends can share one document, period and form, so a history deletion also
            // needs CORREL to remove just the chosen send. Its value is appended fourth, matching
            // the position of its placeholder.
            if (enviadas) {
                sql += QStringLiteral(" and CORREL =?");
                params << key.correl;
            }
            sql += QStringLiteral(" AND TIP_DOC_D=6");
            // Raised only around the statement. When exec throws, the reset below is skipped, so
            // the handler still finds it true; an error from beforeCommit or commit finds it
            // false.
            gbErrorBase = true;
            db.exec(sql, params, ExecMode::FailOnError);
            gbErrorBase = false;
        }
        // Runs after the last delete but inside the transaction, so a DbError thrown by the
        // caller's step skips the commit and is reported like a failed delete.
        if (beforeCommit) beforeCommit();
        transaction.commit();
    } catch (const DbError& e) {
        MensajeErrorDAO(gbErrorBase, e);
        return DeletionResult::Failed;
    }
    return DeletionResult::Deleted;
}

// ---- Recovery ----------------------------------------------------------------

namespace {

struct RecoveryFailure {
    QString table;
    platform::DbError error;
};

// Copies the history rows of one table into the emptied active table.
void recoverTable(platform::Database& db, const QString& table, const QVariantList& key,
                  const QString& correl) {
    using namespace platform;
    // Table CAB, for example, is read back from HCAB.
    const QString history = QStringLiteral("H") + table;
    // The name comes from a table of the database: only a table that
    // exists with its history copy gets into a statement, quoted.
    if (!db.tableExists(table) || !db.tableExists(history))
        throw DbError(dberr::InputTableNotFound, genericErrorText(dberr::InputTableNotFound));

    const QString where =
        QStringLiteral("doc_id_d=? and tip_doc_d=6 and periodo=? and formulario=?");
    db.exec(
        QStringLiteral("DELETE FROM ") + quoteIdentifier(table) + QStringLiteral(" WHERE ") + where,
        key, ExecMode::FailOnError);

    // The same where text serves both tables; CORREL is appended last because its placeholder
    // follows the three shared ones.
    QVariantList historyKey = key;
    historyKey << correl;
    Recordset rows = Recordset::openSnapshot(
        db,
        QStringLiteral("SELECT * FROM ") + quoteIdentifier(history) + QStringLiteral(" WHERE ") +
            where + QStringLiteral(" AND CORREL=?"),
        historyKey);
    // The active rows are already deleted at this point. A table with no history rows for this
    // send therefore ends up empty, instead of keeping rows from the overwritten declaration.
    if (rows.isEmpty()) return;

    Recordset active = Recordset::openDynaset(db, table, where, key);
    // The exact, upper-case name: a list entry written otherwise is any
    // other table.
    const bool header = table == QLatin1String("CAB");
    // A negative count marks a table whose rows carry no check code. Otherwise the code is written
    // only if the table's last column is cNumero.
    const int count = checkCodeCount(table);
    const int codeColumn = active.fieldCount() - 1;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        active.addNew();
        for (const Field& f : rows.fields()) {
            const QString name = f.name.toUpper();
            // CORREL identifies the send and is not carried back. The header also leaves out
            // CONTROL and ESTADO, so the recovered declaration does not take on the sent one's
            // values.
            if (name == QLatin1String("CORREL")) continue;
            if (header && (name == QLatin1String("CONTROL") || name == QLatin1String("ESTADO")))
                continue;
            if (active.indexOf(f.name) < 0) continue;  // a history-only column
            active.setValue(f.name, f.value);
        }
        // Must come before the check code is computed, since CalculaNumeroControl works on the row
        // as filled so far. Any column set after that would not be reflected in the code.
        if (header) active.setValue(QStringLiteral("estado"), 9);
        // The code is the row's own: the history row's was computed over
        // other columns.
        if (count >= 0 && codeColumn >= 0 &&
            active.fields()
                    .at(codeColumn)
                    .name.compare(QLatin1String("cNumero"), Qt::CaseInsensitive) == 0)
            active.setValue(codeColumn, CalculaNumeroControl(active, count));
        active.update();
    }
}

}  // namespace

// Returns false both when the user declines and when a database error occurs. The cause tells them
// apart: it is cleared at the start and filled only on an error. It may be null if the caller does
// not need it.
bool RecuperarDeclaracion(platform::Database& db, const QString& formulario, const QString& ruc,
                          const QString& periodo, const QString& correl, QString* cause) {
    using namespace platform;
    if (cause) cause->clear();
    const QString doc = ruc.trimmed();
    const QVariantList key = {doc, periodo, formulario};
    QString current;  // the table in hand, for the report
    try {
        // The overwrite question comes before the transaction is opened, so no transaction is held
        // while the box waits for an answer.
        const QVariant active = db.scalar(
            QStringLiteral("SELECT 1 FROM CAB WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? "
                           "AND FORMULARIO=?"),
            key);
        if (!active.isNull() &&
            MsgBox(QStringLiteral("Periodo destino ya tiene una declaración activa. ¿Desea "
                                  "sobreescribirla?"),
                   vbYesNo | vbQuestion | vbDefaultButton1, QStringLiteral("Recuperar")) != vbYes)
            return false;

        // The tables to restore come from envio_t for this form, not from deletionTables. CONTROL
        // is left out whatever its letter case.
        Recordset list =
            Recordset::openSnapshot(db,
                                    QStringLiteral("SELECT tabla_o FROM envio_t WHERE formulario=? "
                                                   "and ucase(tabla_o)<>'CONTROL'"),
                                    {formulario});
        Transaction transaction(db);
        for (list.moveFirst(); !list.eof(); list.moveNext()) {
            current = list.text(QStringLiteral("tabla_o"));
            recoverTable(db, current, key, correl);
        }
        // Cleared so that a failing commit is not blamed on the last table. With a table in hand
        // the cause begins "Tabla CAB, error "; without one it begins "error ".
        current.clear();
        transaction.commit();
    } catch (const DbError& e) {
        // A wait the user stopped gives the caller's action up whole: told
        // as such by its guard, not as a table that failed.
        endActionIfWaitGivenUp(e);
        if (cause) {
            *cause =
                (current.isEmpty() ? QString()
                                   : QStringLiteral("Tabla ") + current + QStringLiteral(", ")) +
                QStringLiteral("error ") + QString::number(e.number()) + QStringLiteral(": ") +
                e.description();
        }
        return false;
    }
    return true;
}

bool RecuperarDeclaracion(const QString& formulario, const QString& ruc, const QString& periodo,
                          const QString& correl, QString* cause) {
    // With no open database it returns false at once and leaves cause untouched.
    if (!goBaseDatos) return false;
    return RecuperarDeclaracion(*goBaseDatos, formulario, ruc, periodo, correl, cause);
}

// ---- The declaration form's closing --------------------------------------------

namespace {
// The callback lives in a function-local static, so it is constructed on first use and does not
// depend on the initialization order of other files.
std::function<void()>& formClosedCallback() {
    static std::function<void()> callback;
    return callback;
}
}  // namespace

// There is one slot: a new callback replaces the previous one, and an empty function unregisters
// it.
void setOnDeclarationFormClosed(std::function<void()> callback) {
    formClosedCallback() = std::move(callback);
}

// Calls a copy, so the callback may replace or clear its own registration while it runs. With none
// registered, nothing happens.
void declarationFormClosed() {
    if (const std::function<void()> callback = formClosedCallback()) callback();
}

}  // namespace shell
