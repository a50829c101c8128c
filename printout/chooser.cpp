/*
 * Builds the SQL for the listing of declarations and turns the row picked from it into a written
 * report. The row's fields are copied into shared globals, which the box loader and the page
 * writers read in place of parameters. The steps of a print therefore have a fixed order: globals
 * first, then the boxes, then the report.
 */
#include "printout/chooser.h"

#include "core/base_datos.h"
#include "core/conexion.h"
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "printout/printout.h"
#include "reports/dispatcher.h"
#include "reports/report_state.h"

namespace printout {

ChooserQuery chooserQuery(bool enviadas) {
    ChooserQuery q;
    const bool byUser = TipoUsuario() != QLatin1String("0");
    // Values are bound by position, so the form goes in first and the user second, in the order of
    // their question marks in both statements.
    q.params << gsFormulario;
    const QString user = byUser ? QStringLiteral(" AND B.USUARIO=?") : QString();
    if (byUser) q.params << gsSysUser;
    if (!enviadas) {
        // PERIODOf turns the stored period round for display: 202003 is listed as 032020.
        q.sql = QStringLiteral(
                    "SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, mid(A.PERIODO,5,2) || "
                    "mid(A.PERIODO,1,4) as PERIODOf, A.FORMULARIO, a.estado FROM CAB AS A, CONT "
                    "AS B WHERE A.DOC_ID_D=B.DOC_ID_D AND A.TIP_DOC_D=6 AND B.TIP_DOC_D=6 AND "
                    "A.FORMULARIO=?") +
                user + QStringLiteral(" ORDER BY A.DOC_ID_D ASC, a.periodo DESC");
    } else {
        q.sql = QStringLiteral(
                    "SELECT A.DOC_ID_D, B.NOMBRE, A.PERIODO, mid(A.PERIODO,5,2) || "
                    "mid(A.PERIODO,1,4) as PERIODOf, A.FORMULARIO, a.estado, a.fec_env, "
                    "a.correl, a.norden, a.control FROM HCAB AS A, CONT AS B WHERE "
                    "A.DOC_ID_D=B.DOC_ID_D AND A.TIP_DOC_D=6 AND B.TIP_DOC_D=6 AND "
                    "A.FORMULARIO=?") +
                user + QStringLiteral(" and a.estado=1 ORDER BY A.DOC_ID_D ASC");
    }
    return q;
}

std::optional<PrintedReport> printChosen(const std::optional<ChooserRow>& row) {
    CargaTiposDoc();
    if (gChoice.optImp != 0) {
        bool any = false;
        // Option 0 skips this test, since it prints the main pages without needing an annex.
        for (bool ticked : gChoice.ChkAnexo) any = any || ticked;
        if (!any) {
            platform::MsgBox(QStringLiteral("Debe elegir algún anexo para imprimir"),
                             platform::vbCritical);
            return std::nullopt;
        }
    }
    if (!row) return std::nullopt;
    gsRuc = row->ruc;
    gsPeriodo = row->periodo;
    gsRazonSocial = row->nombre;
    gsCorrel = row->correl;
    gsNroOrden = row->norden;
    gsControl = row->control;
    // Reads gsRuc, gsPeriodo and, for sent copies, gsCorrel, so it has to follow the assignments
    // above.
    CargarCasillas(row->periodo);
    giModo = 2;
    // The number under which installPrintoutReport registers ImprimeDeclaracion.
    giReporte = 2;
    gsDestino = QStringLiteral("ARCHIVO");
    // Registered and written in one go: the spool never lists a printout
    // cut short.
    const std::optional<QString> file = reports::registerAndWriteReport(
        core::baseDatos(), QStringLiteral("IGV010"), 6, platform::trimBlanks(gsRuc), QString(),
        [](const QString& name) {
            return platform::nativePath(gsDirRpt + QStringLiteral("\\") + name);
        });
    PrintedReport report;
    // Without a whole file the name stays empty and whole is false; nullopt is kept for clicks
    // that printed nothing.
    report.fileName = file.value_or(QString());
    report.whole = file.has_value();
    return report;
}

}  // namespace printout
