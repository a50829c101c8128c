// Brisel: checks a declaration about to be sent, box by box against its
// detail tables, and leaves its verdict in two result files in the host
// suite's TMP folder (the numbered inconsistency report and the error
// marker). No windows of its own; messages go through the message-box
// facade.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "checker/command_line.h"

namespace platform {
class Database;
class DbError;
}  // namespace platform

namespace checker {

// Exit statuses of a run. The host reads the result files; the status is
// for callers that want it.
enum ExitStatus : int {
    kPassed = 0,        // every check passed
    kInconsistent = 1,  // a check failed
    kFailed = 2,        // refused, or a failure the checks could not see past
};

// The file that keeps a second copy from running (one per user), in the
// user's private runtime folder; empty when that folder is refused.
QString singleInstanceLockPath();

// The program's one module: its state and its procedures.
class Main000 {
public:
    Main000();
    ~Main000();

    // The whole run for the process arguments (without the program's
    // name); returns an ExitStatus. On this platform the command line
    // arrives as one argument; several arguments are refused.
    int Main(const QStringList& arguments);

    // Settings, folders and database; false when the settings file is
    // there but cannot be read, or the database could not be opened (its
    // box has been shown).
    bool LeeConfiguracion();
    bool ConectaBaseDatos();
    bool ExisteArchivo(const QString& path);
    void ImprimeLinea(const QString& line);
    // Creates the marker file; false when it could not be written.
    bool GrabaMarcaError(const QString& path);

    // The consistency checks: creates the report file at `path`, writes
    // its lines and gives true when every check passed.
    bool ValidaInformacion(const QString& tip_doc_d, const QString& doc_id_d,
                           const QString& formulario, const QString& periodo, const QString& semana,
                           const QString& path);

    // ---- Queries (they throw platform::DbError) ----
    QString LeeCasilla(const QString& casilla, const QString& tip_doc_d, const QString& doc_id_d,
                       const QString& periodo, const QString& formulario);
    double SumaCampo(const QString& tip_doc_d, const QString& doc_id_d, const QString& periodo,
                     const QString& formulario, const QString& tipo, const QString& tabla,
                     const QString& campo);
    QString CuentaComprobantes(const QString& tip_doc_d, const QString& doc_id_d,
                               const QString& periodo, const QString& formulario,
                               const QString& tipo);
    double CuentaDetalle(const QString& tip_doc_d, const QString& doc_id_d, const QString& periodo,
                         const QString& formulario, const QString& tipo, const QString& num_doc_ret,
                         const QString& num_serie_cr, const QString& num_cr);
    double SumaImporteCabecera(const QString& tip_doc_d, const QString& doc_id_d,
                               const QString& periodo, const QString& formulario,
                               const QString& tipo);
    double CuentaDetalleRecibos(const QString& tip_doc_d, const QString& doc_id_d,
                                const QString& periodo, const QString& formulario,
                                const QString& tipo, const QString& num_doc_ret, int tip_doc_ret);
    double SumaDetalleRecibos(const QString& tip_doc_d, const QString& doc_id_d,
                              const QString& periodo, const QString& formulario,
                              const QString& tipo, const QString& num_doc_ret, int tip_doc_ret,
                              const QString& campo);
    double CuentaDetalleSinCabecera(const QString& tip_doc_d, const QString& doc_id_d,
                                    const QString& periodo, const QString& formulario,
                                    const QString& tipo);
    double CuentaRegistros(const QString& tabla, const QString& periodo, const QString& doc_id_d);

    // ---- Module state ----
    QString gsSysPath;
    QString gsArchivoBase;
    QString gsDirTmp;
    QString gsSql;
    std::unique_ptr<platform::Database> goBaseDatos;
    std::unique_ptr<QFile> giArchivo;  // the open inconsistency report file
    QString giArchivoRuta;             // its path (the open file keeps none)

    // What went wrong where the checks carry on: database reads that
    // failed and writes of the report file that failed. Either makes the
    // run a failure the host can see.
    QStringList readFailures;
    QString writeFailure;

private:
    void noteReadFailure(const QString& where, const platform::DbError& error);
    void noteWriteFailure(const QString& path);
};

// Runs the program in-process (a fresh module state, the single-instance
// lock held for the run); returns the ExitStatus.
int runBrisel(const QStringList& arguments);

}  // namespace checker
