// Tamrik: brings a host database up to this version of the declaration
// program. It reads the install folder and the database name from the
// host's settings file, opens the database through the workgroup file of
// the install folder, creates the detail tables that are missing, writes
// the parameter rows, the report list and the list of tables to send, and
// purges the fee-receipt rows and boxes of the periods from 200801.
//
// The updater keeps its own settings reading and its own opening: it does
// not trim DBName, finds the database in the install folder, writes nothing
// into the settings file and has its own message texts.
#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "platform/db.h"
#include "platform/schema.h"
#include "platform/text.h"

namespace updater {

// ---- Data of the update ------------------------------------------------

// The detail tables the updater owns, in the order they are created (the
// working table of perceptions, TMPF985PERCAB, is re-created every run).
const QList<platform::TableDef>& detailTables();

// One step of the parameter update: a PARAM row written by its number and
// argument, or, when `funcion` is null, a row deleted.
struct ParamStep {
    const char* numero;
    const char* argumento;
    const char* funcion;      // UTF-8; null for a deletion
    const char* correlParam;  // null for a deletion
    bool isDelete() const { return funcion == nullptr; }
};
// The 76 writes and 4 deletions in the order they run (version mark last).
std::span<const ParamStep> paramSteps();

// A report code and its title, inserted into `reportes` on every run.
struct ReportRow {
    const char* code;
    const char* title;  // UTF-8
};
std::span<const ReportRow> reportRows();

// ---- The list of tables to send (tmp\envigv.txt) ------------------------

struct EnvioRow {
    int line = 0;  // 1-based line of the file
    QString formulario, tablaO, tablaD, tablaExt;
    int indice = 0, obliga = 0, cTipDocD = 0;
    double cDocIdD = 0, cFormulario = 0, cPeriodo = 0, cEstado = 0, cEnvio = 0, cSemana = 0;
    // The 13 values in the column order of envio_t, for binding.
    QVariantList values() const;
};

struct EnvioList {
    bool opened = false;
    QList<EnvioRow> rows;
    // Lines that could not be read into a row: line number and why.
    QList<QPair<int, QString>> badLines;
};

// Reads the list file (Windows-1252): one row per line, 13 fields each
// followed by "|"; the list ends at the end of the file or at the first
// line that holds only blanks; whatever follows the 13th "|" is ignored.
// `path` is a path of the programs (case ignored, "\" separators). A file
// longer than kEnvioListLimit is not read to its end: it is refused as one
// that cannot be read (`opened` false).
EnvioList readEnvioList(const QString& path);

// The most the list may hold: far above any real one (a few lines), so that
// a huge file, or one that keeps growing, is refused instead of read.
constexpr qint64 kEnvioListLimit = 1024 * 1024;

// ---- The run -------------------------------------------------------------

enum class RunStatus {
    Ok,            // every step ran and nothing was reported
    NotInstalled,  // no install folder in the settings; nothing touched
    OpenFailed,    // the database could not be opened; nothing written
    Incomplete,    // the run went to its end but reported failures
};

// The process exit code of a run: 0 only for a run that went well.
int exitCode(RunStatus status);

// The updater's procedures under their established names. One instance
// is one run.
class Module1 {
public:
    Module1();
    ~Module1();

    // The run, with the settings read from `iniFile`. Messages go through
    // the message-box facade.
    RunStatus Main(const QString& iniFile);

    // Opens the database with AbreBaseDatos, then creates the tables and
    // writes the parameter rows and lists.
    bool ActualizaBase(const QString& installFolder);
    // Opens the database; on failure shows the connection message and
    // answers false (the run then ends).
    bool AbreBaseDatos(const QString& installFolder);
    // Executes one statement with bound values; reports a failure itself
    // (silent on 3010 and 3283) and returns, so the caller goes on, but for
    // a failure that leaves its phase nothing to go on with, which ends the
    // phase and the run's writing (endPhaseIfItCannotGoOn).
    void EjecutaSQL(const QString& sql, const QVariantList& params = {});
    bool ExisteTabla(const QString& upperName);
    void CreaTablas();
    void ActualizaParametros(const QString& installFolder);
    void GrabaParam(const QString& numero, const QString& argumento, const QString& funcion,
                    const QString& correlParam);
    // Lookups; a failing query is reported and answered with std::nullopt
    // so that the row is left out.
    std::optional<bool> ExisteParam(const QString& numero, const QString& argumento);
    std::optional<bool> ExisteEnvio(const QString& formulario, const QString& tablaO);

    bool failed() const { return failed_; }

private:
    void writeReportList();
    void writeEnvioList(const QString& installFolder);
    void purgeFeeReceipts();
    void reportQueryError(int number, const QString& description);
    void reportStatementError(const platform::ExecResult& result);
    platform::ExecResult execStatement(const QString& sql, const QVariantList& params,
                                       platform::ExecMode mode);
    // A failure inside a phase that leaves it nothing to go on with: the
    // engine ended the phase's transaction, or the engine or the machine
    // failed (`engineCode`, the engine's code of the failure: the disk full
    // or failing, the memory, a malformed image or one that does not read
    // as a database, an interrupt, a database that cannot be written). What
    // is left of the transaction is rolled back, the failure is told once,
    // and the phase stops (PhaseEnded) with the run's writing: a later
    // phase would write the new version over this one undone. Any other
    // failure returns, for the caller to tell and go on.
    void endPhaseIfItCannotGoOn(int number, const QString& description, int engineCode);
    // Ends the phase for that failure: what is left of its transaction is
    // rolled back, the failure is told once, and PhaseEnded is thrown.
    [[noreturn]] void endPhase(int number, const QString& description);
    // A statement of the program's own around a write (a savepoint made,
    // undone or released): read like any other, and one that fails ends
    // the phase, whatever the engine answered.
    void runSavepointStatement(const QString& sql);
    // The engine's code of the connection's last failure.
    int lastEngineCode() const;
    // A lookup that failed: told, and the phase goes on without its answer
    // unless the failure ends it.
    void lookupFailed(const platform::DbError& e);
    // Runs a phase in one transaction. A phase whose transaction cannot
    // begin (another program holds the file) or does not commit is
    // reported once and ends the run's writing: no later phase runs. Nor
    // does one after a phase that ended (endPhaseIfItCannotGoOn).
    void inPhase(const std::function<void()>& phase);

    QString iniFile_;
    std::unique_ptr<platform::Database> db_;
    bool failed_ = false;
    bool inPhase_ = false;
    // No later phase runs: a phase did not begin, ended or did not commit.
    bool stopped_ = false;
};

// The whole run over a settings file (what the program tamrik does).
RunStatus runTamrik(const QString& iniFile);

// Blanks (spaces only) dropped at both ends, as the Basic Trim does.
using platform::trimBlanks;

}  // namespace updater
