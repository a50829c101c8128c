#include "declaration/load_save/persistence.h"

#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"

namespace declaration {

std::optional<QString> storedBoxValue(const QString&, const QString&) {
    return std::nullopt;
}
QString idCasilla(const QString&) {
    return QStringLiteral("01");
}
void BorroArrayAsis() {}
void BorroArrayAsis301() {}
void BorroArrayAsis127() {}
void BorraCasAsi301() {}
void BorraCasCoef() {}
void installPersistenceHooks(DeclarationModel&) {}

DeclarationStore::DeclarationStore(DeclarationModel& model, platform::Database& db,
                                   DeclarationLookups& lookups, FormPort* port)
    : model_(model), db_(db), lookups_(lookups), port_(port) {}
DeclarationStore::~DeclarationStore() = default;
class RowWriter {};

QList<DocTypeItem> DeclarationStore::CargarDesDoc() {
    return {};
}
void DeclarationStore::BorroTemporal() {}
void DeclarationStore::Carga_Coefrta() {}
void DeclarationStore::CargarCab() {}
QString DeclarationStore::CasillasNuevas() {
    return {};
}
bool DeclarationStore::CargarCasillas() {
    return true;
}
void DeclarationStore::ActivaBotonesForm(const QString&, const QString&) {}
bool DeclarationStore::CmdGrabar_Click() {
    return false;
}
void DeclarationStore::cmdValidar_Click() {}
bool DeclarationStore::GrabarCasilla(const QString&, const QString&) {
    return false;
}
void DeclarationStore::GrabarPivote() {}
void DeclarationStore::GrabarVersionCasilla(const QString&, const QString&, const QString&) {}
void DeclarationStore::GrabarCasillasAsi() {}
void DeclarationStore::GrabarCasillasAsi301() {}
void DeclarationStore::GrabarCasillasAsi127() {}
void DeclarationStore::GrabarGrilla336() {}
void DeclarationStore::BorroGrilla336() {}
void DeclarationStore::BorroOri() {}
void DeclarationStore::Graba_Renta() {}
void DeclarationStore::DepurarCasillasRecti() {}
bool DeclarationStore::RegistrarNroOrden() {
    return false;
}
bool DeclarationStore::SalirVistaEnviada() {
    return true;
}

}  // namespace declaration
