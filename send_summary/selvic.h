// Selvic: the summary of a declaration generated for sending. Started by
// the host suite with the 36-character command line, it writes the
// summary twice, as a report file registered in the spool ("IGV011") and
// as a plain-text file, copies both under the send's name and ends. No
// windows; its messages go through the message-box facade.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "reports/record_writer.h"

namespace platform {
class Database;
}

namespace send_summary {

enum ExitStatus : int {
    kDone = 0,    // both copies made
    kFailed = 2,  // refused, no connection, no data or a technical error
};

// The program's one module: its state and its procedures.
class Module1 {
public:
    Module1();
    ~Module1();

    // The whole run for the process arguments (without the program's
    // name); the command line arrives as one argument.
    int Main(const QStringList& arguments);
    // False when the run ended at a box (connection, no data).
    bool GeneraReportes(const QString& commandLine);
    void LeeConfiguracion();
    // False after the connection box.
    bool ConectaBaseDatos();
    void LeeFormaPago();
    void LeeCasillas();

    // ---- The summaries ----
    void GeneraReporteTexto();
    void GeneraReporteSpool();
    void ImprimeCabeceraTexto();
    void ImprimeTributosTexto();
    void ImprimeCabeceraSpool();
    void ImprimeTributosSpool();
    void ImprimeLineaTexto(const QString& line);
    void ImprimeLineaSpool(const QString& line);
    // A tag line of the spool summary (first page only).
    void ImprimeEtiquetaSpool(const QString& tag);

    // The value of a box ("" when it has no row).
    QString casilla(int box) const;

    // ---- Module state ----
    std::unique_ptr<platform::Database> goBaseDatos;
    QString gsDBPath, gsArchivoBase, gsSysUser, gsDirRpt, gsDirTmp;
    QString gsSystemDB;   // what the SystemDB key was given
    QString gsWorkgroup;  // the workgroup file the database was opened with
    QString gsRuc, gsFormulario, gsPeriodo, gsSemana, gsCodNc, gsNombreEnvio;
    bool gbEfectivo = false;
    QString gsNroCheque, gsNombreBanco;
    std::array<QString, 851> gaCasilla;      // slots 1 to 850
    std::array<QString, 1000> gaCasilla861;  // slots 861 to 999
    QString gsRazonSocial;
    int giAncho = 0;
    int giTipoCabecera = 0;
    QString gsDestino;
    QString gsArchivoTxt, gsArchivoRep;

    // ---- Writer state ----
    QString gsLinea;
    int giLineas = 0;
    int giHoja = 1;
    int giLineaY = 0;

private:
    void paging(bool spool);
    reports::ReportFile file_;
};

int runSelvic(const QStringList& arguments);

}  // namespace send_summary
