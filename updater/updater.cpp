// The updater's run: settings, opening, tables, parameter rows, lists and
// the purge of the fee-receipt rows. Every value that comes from outside
// (the list file) or from the rows of the update goes into its statement as
// a bound value; the SQL text is made of constants and our own table names.
#include "updater/updater.h"

#include <sqlite3.h>

#include <QScopedValueRollback>
#include <limits>

#include "platform/db.h"
#include "platform/ini.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/workgroup.h"

namespace updater {

using platform::MsgBox;

namespace {

const QString kSection = QStringLiteral("Options");
const QString kConnectionTitle = QStringLiteral("Error de Conección");
const QString kStatementTitle = QStringLiteral("Error al Ejecutar Sentencia SQL");
const QSet<int> kSilentErrors{platform::dberr::TableExists, platform::dberr::PrimaryKeyExists};

// The working table of perceptions does not keep its rows across a run.
const QString kRecreatedTable = QStringLiteral("TMPF985PERCAB");

// Thrown out of a phase that cannot go on, once its failure is told.
struct PhaseEnded {};

// A fault of the engine or of the machine under it, not of the statement:
// the disk, the memory, an image that is malformed or does not read as a
// database, an interrupt, a database that cannot be written (the install
// folder that cannot be written in, where the engine cannot make the
// file's journal, nor for any later write of the phase). Whether or not
// the engine ended the transaction, what the phase wrote before cannot be
// trusted to land (after a malformed page the engine refuses every later
// write, and the COMMIT).
bool isEngineFault(int engineCode) {
    switch (engineCode & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_INTERRUPT:
        case SQLITE_FULL:
            return true;
        default:
            return false;
    }
}

}  // namespace

int exitCode(RunStatus status) {
    switch (status) {
        case RunStatus::Ok:
            return 0;
        case RunStatus::NotInstalled:
            return 2;
        case RunStatus::OpenFailed:
            return 3;
        case RunStatus::Incomplete:
            return 1;
    }
    return 1;
}

Module1::Module1() = default;
Module1::~Module1() = default;

RunStatus Module1::Main(const QString& iniFile) {
    iniFile_ = iniFile;
    QString installFolder =
        trimBlanks(platform::readProfileString(kSection, QStringLiteral("SysPath"), iniFile_));
    if (installFolder.isEmpty()) {
        MsgBox(QStringLiteral("Debe instalar primero el MXR "),
               platform::vbInformation | platform::vbOKOnly, QStringLiteral("Mensaje"));
        return RunStatus::NotInstalled;
    }
    if (installFolder.endsWith(QStringLiteral("\\\\"))) installFolder.chop(1);

    if (!ActualizaBase(installFolder)) return RunStatus::OpenFailed;

    inPhase([&] { purgeFeeReceipts(); });
    db_.reset();
    return failed_ ? RunStatus::Incomplete : RunStatus::Ok;
}

bool Module1::ActualizaBase(const QString& installFolder) {
    if (!AbreBaseDatos(installFolder)) return false;
    // Each phase is one transaction: one sync to the disk instead of some
    // for every statement. A run killed in the middle leaves the phase
    // undone, and the next run does it whole.
    inPhase([&] { CreaTablas(); });
    inPhase([&] { ActualizaParametros(installFolder); });
    return true;
}

void Module1::inPhase(const std::function<void()>& phase) {
    if (stopped_) return;
    try {
        db_->beginTransaction();
    } catch (const platform::DbError& e) {
        // Each statement on its own would wait for the file again, and a
        // box for each: one box, and the run writes nothing more. What the
        // failed BEGIN may have left open is rolled back first, so that the
        // file is not held while the user reads the box (a rollback that
        // fails stays owed, and the box makes it first).
        try {
            db_->rollback();
        } catch (const platform::DbError&) {
        }
        reportQueryError(e.number(), e.description());
        stopped_ = true;
        return;
    }
    try {
        const QScopedValueRollback<bool> within(inPhase_, true);
        phase();
    } catch (const PhaseEnded&) {
        return;
    }
    try {
        db_->commit();
    } catch (const platform::DbError& e) {
        // Rolled back before the box: other programs can use the file while
        // the user reads it. A rollback that fails stays owed, and the box
        // makes it first.
        try {
            db_->rollback();
        } catch (const platform::DbError&) {
        }
        reportQueryError(e.number(), e.description());
        stopped_ = true;
    }
}

void Module1::endPhaseIfItCannotGoOn(int number, const QString& description, int engineCode) {
    if (!inPhase_) return;
    // A statement refused on its own (a missing table, a value too long)
    // leaves the phase to go on. With its transaction gone, the phase's
    // next statements would each land on their own, and its COMMIT find
    // nothing to commit.
    if (db_->inTransaction() && !isEngineFault(engineCode)) return;
    endPhase(number, description);
}

void Module1::endPhase(int number, const QString& description) {
    try {
        db_->rollback();
    } catch (const platform::DbError&) {
        // Still owed: the box makes it first.
    }
    reportQueryError(number, description);
    stopped_ = true;
    throw PhaseEnded{};
}

int Module1::lastEngineCode() const {
    return sqlite3_extended_errcode(db_->handle());
}

void Module1::lookupFailed(const platform::DbError& e) {
    endPhaseIfItCannotGoOn(e.number(), e.description(), lastEngineCode());
    reportQueryError(e.number(), e.description());
}

bool Module1::AbreBaseDatos(const QString& installFolder) {
    try {
        // Not trimmed: the name is taken as the settings file holds it.
        const QString dbName =
            platform::readProfileString(kSection, QStringLiteral("DBName"), iniFile_);
        const QString workgroup = installFolder + QStringLiteral("\\Halvex.MDW");
        const platform::Account account = platform::accountFromSettings(iniFile_);
        db_ = platform::Database::open(platform::nativePath(installFolder + dbName),
                                       platform::nativePath(workgroup), account.user,
                                       account.password);
        db_->setSilentErrors(kSilentErrors);
        return true;
    } catch (const platform::DbError& e) {
        const QString number = QLatin1Char(' ') + QString::number(e.number());
        const QString text = e.number() == platform::dberr::Locked
                                 ? number + QStringLiteral("- Base de datos esta bloqueda")
                                 : e.description() + QLatin1Char('\n') + number;
        MsgBox(text, platform::vbOKOnly, kConnectionTitle);
        db_.reset();
        return false;
    }
}

void Module1::EjecutaSQL(const QString& sql, const QVariantList& params) {
    // Rows whose key is already there are skipped without a word; a
    // statement that cannot run is shown, except 3010 and 3283.
    const platform::ExecResult r = execStatement(sql, params, platform::ExecMode::Skip);
    if (!r.ok && !kSilentErrors.contains(r.errorNumber)) reportStatementError(r);
}

platform::ExecResult Module1::execStatement(const QString& sql, const QVariantList& params,
                                            platform::ExecMode mode) {
    // Inside a phase's transaction each statement has its savepoint, so a
    // failing one is undone alone and the phase goes on.
    const bool guarded = inPhase_ && db_->inTransaction();
    if (guarded) runSavepointStatement(QStringLiteral("SAVEPOINT statement"));
    const platform::ExecResult r = db_->exec(sql, params, mode);
    // A failure that ends the phase is told before the savepoint would be
    // undone: with the transaction gone, ROLLBACK TO fails too, and its
    // box would name the wrong cause.
    if (!r.ok) endPhaseIfItCannotGoOn(r.errorNumber, r.description, lastEngineCode());
    if (guarded) {
        if (!r.ok) runSavepointStatement(QStringLiteral("ROLLBACK TO statement"));
        runSavepointStatement(QStringLiteral("RELEASE statement"));
    }
    return r;
}

void Module1::runSavepointStatement(const QString& sql) {
    // Any failure ends the phase, whatever the engine answers: without its
    // savepoint a failing statement's undoing would take the phase's work
    // with it, and with the transaction gone (the engine ends it at a fault
    // of the memory or the disk) every later statement would land on its
    // own, the version record's too, and the COMMIT find nothing to commit.
    const platform::ExecResult r = db_->exec(sql, {}, platform::ExecMode::Skip);
    if (!r.ok) endPhase(r.errorNumber, r.description);
}

void Module1::reportStatementError(const platform::ExecResult& r) {
    reportQueryError(r.errorNumber, r.description);
}

bool Module1::ExisteTabla(const QString& upperName) {
    try {
        for (const QString& name : db_->tableNames()) {
            if (name.toUpper() == upperName) return true;
        }
    } catch (const platform::DbError& e) {
        lookupFailed(e);
    }
    return false;
}

void Module1::CreaTablas() {
    for (const platform::TableDef& table : detailTables()) {
        const bool exists = ExisteTabla(table.name.toUpper());
        if (table.name == kRecreatedTable) {
            if (exists) EjecutaSQL(QStringLiteral("drop table TMPF985PERCAB"));
        } else if (exists) {
            continue;  // an existing table keeps its columns and key
        }
        // The key is declared inside the table's definition under its name.
        EjecutaSQL(platform::createTableSql(table));
    }
}

void Module1::ActualizaParametros(const QString& installFolder) {
    for (const ParamStep& step : paramSteps()) {
        const QString numero = QString::fromUtf8(step.numero);
        const QString argumento = QString::fromUtf8(step.argumento);
        if (step.isDelete()) {
            EjecutaSQL(QStringLiteral("delete from PARAM where Numero=? and Argumento=?"),
                       {numero, argumento});
        } else {
            GrabaParam(numero, argumento, QString::fromUtf8(step.funcion),
                       QString::fromUtf8(step.correlParam));
        }
    }
    writeReportList();
    writeEnvioList(installFolder);
}

std::optional<bool> Module1::ExisteParam(const QString& numero, const QString& argumento) {
    try {
        return !db_->scalar(QStringLiteral("select 1 from PARAM where Numero=? and Argumento=?"),
                            {numero, argumento})
                    .isNull();
    } catch (const platform::DbError& e) {
        lookupFailed(e);
        return std::nullopt;
    }
}

void Module1::GrabaParam(const QString& numero, const QString& argumento, const QString& funcion,
                         const QString& correlParam) {
    const std::optional<bool> exists = ExisteParam(numero, argumento);
    if (!exists) return;
    if (*exists) {
        EjecutaSQL(QStringLiteral(
                       "update PARAM set Funcion=?, Correl_param=? where Numero=? and Argumento=?"),
                   {funcion, correlParam, numero, argumento});
    } else {
        EjecutaSQL(QStringLiteral("insert into PARAM (Numero, Argumento, Funcion, Correl_param) "
                                  "values (?, ?, ?, ?)"),
                   {numero, argumento, funcion, correlParam});
    }
}

void Module1::writeReportList() {
    // No lookup first: a code the table already holds is refused and
    // skipped in silence.
    for (const ReportRow& row : reportRows()) {
        EjecutaSQL(QStringLiteral("insert into reportes values (?, ?, 1)"),
                   {QString::fromUtf8(row.code), QString::fromUtf8(row.title)});
    }
}

std::optional<bool> Module1::ExisteEnvio(const QString& formulario, const QString& tablaO) {
    try {
        return !db_->scalar(
                       QStringLiteral("select 1 from envio_t where formulario=? and tabla_o=?"),
                       {formulario, tablaO})
                    .isNull();
    } catch (const platform::DbError& e) {
        lookupFailed(e);
        return std::nullopt;
    }
}

void Module1::writeEnvioList(const QString& installFolder) {
    // The messages name the file that was opened, as this machine spells it.
    const QString path = platform::nativePath(installFolder + QStringLiteral("tmp\\envigv.txt"));
    const EnvioList list = readEnvioList(path);
    if (!list.opened) {
        MsgBox(QStringLiteral("No se puede leer el archivo ") + path +
                   QStringLiteral(". La lista de tablas a enviar no se ha actualizado."),
               platform::vbCritical | platform::vbOKOnly, QStringLiteral("Mensaje"));
        failed_ = true;
        return;
    }
    // Lines are handled in the order of the file, so that the messages of
    // bad lines and of failing statements come in that order too.
    qsizetype nextBad = 0;
    auto reportBadLine = [&](int line, const QString& why) {
        MsgBox(QStringLiteral("La línea ") + QString::number(line) +
                   QStringLiteral(" del archivo ") + path + QStringLiteral(" no se ha cargado: ") +
                   why + QLatin1Char('.'),
               platform::vbCritical | platform::vbOKOnly, QStringLiteral("Mensaje"));
        failed_ = true;
    };
    auto reportBadLinesBefore = [&](int lineNo) {
        for (; nextBad < list.badLines.size() && list.badLines[nextBad].first < lineNo; ++nextBad)
            reportBadLine(list.badLines[nextBad].first, list.badLines[nextBad].second);
    };
    // A value the table cannot hold (a text longer than its column) is the
    // line's fault: its own box, as for a malformed line. Other failures
    // are the statement's.
    auto writeRow = [&](int line, const QString& sql, const QVariantList& params) {
        const platform::ExecResult r = execStatement(sql, params, platform::ExecMode::Skip);
        if (r.ok || kSilentErrors.contains(r.errorNumber)) return;
        if (r.errorNumber == platform::dberr::FieldTooSmall ||
            r.errorNumber == platform::dberr::RequiredField) {
            QString why = platform::genericErrorText(r.errorNumber);
            if (why.endsWith(QLatin1Char('.'))) why.chop(1);
            reportBadLine(line, why + QStringLiteral(" (") + QString::number(r.errorNumber) +
                                    QLatin1Char(')'));
        } else {
            reportStatementError(r);
        }
    };
    for (const EnvioRow& row : list.rows) {
        reportBadLinesBefore(row.line);
        const std::optional<bool> exists = ExisteEnvio(row.formulario, row.tablaO);
        if (!exists) continue;
        const QVariantList v = row.values();
        if (*exists) {
            QVariantList params = v.mid(2);
            params << row.formulario << row.tablaO;
            writeRow(row.line,
                     QStringLiteral("update envio_t set tabla_d=?, tabla_ext=?, indice=?, "
                                    "obliga=?, c_tip_doc_d=?, c_doc_id_d=?, c_Formulario=?, "
                                    "c_periodo=?, c_estado=?, c_envio=?, c_semana=? "
                                    "where formulario=? and tabla_o=?"),
                     params);
        } else {
            writeRow(row.line,
                     QStringLiteral(
                         "insert into envio_t values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     v);
        }
    }
    reportBadLinesBefore(std::numeric_limits<int>::max());
}

void Module1::purgeFeeReceipts() {
    // Periods are YYYYMM texts, so the comparison is one of texts.
    EjecutaSQL(QStringLiteral("delete from f985rdcab where periodo >= ?"),
               {QStringLiteral("200801")});
    EjecutaSQL(QStringLiteral("delete from f985rddet where periodo >= ?"),
               {QStringLiteral("200801")});
    EjecutaSQL(QStringLiteral("delete from det where periodo >= ? and casilla in "
                              "('320','547','321','322','899') and formulario='0985'"),
               {QStringLiteral("200801")});
}

void Module1::reportQueryError(int number, const QString& description) {
    MsgBox(QStringLiteral("Error Número : ") + QString::number(number) + QLatin1Char('\n') +
               description,
           platform::vbCritical | platform::vbOKOnly, kStatementTitle);
    failed_ = true;
}

RunStatus runTamrik(const QString& iniFile) {
    // Nobody is asked whether to wait for another program: a bounded
    // wait, then the database's error as it always was.
    platform::BoundedDatabaseWait wait;
    Module1 run;
    return run.Main(iniFile);
}

}  // namespace updater
