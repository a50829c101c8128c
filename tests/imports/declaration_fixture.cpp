/*
 * Fills the process-wide state with one made-up declaration; period, database and report folder
 * come from the caller, who keeps ownership of the database.
 */
#include "tests/imports/declaration_fixture.h"

#include "core/globals.h"

namespace importtest {

void setDeclaration(const QString& periodo, platform::Database* db, const QString& dirRpt) {
    gsRuc = kRuc;
    gsRazonSocial = QStringLiteral("EMPRESA DE PRUEBA S.A.");
    gsPeriodo = periodo;
    gsFormulario = QStringLiteral("0985");
    gsDirRpt = dirRpt;
    gsSysUser = QStringLiteral("ana");
    gsTopeRecibo = QStringLiteral("1500.00");
    gsTipoRetencion = QStringLiteral("R");
    goBaseDatos = db;
}

}  // namespace importtest
