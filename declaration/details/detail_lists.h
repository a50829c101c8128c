// The detail lists of the open declaration: their working tables (loaded
// from the permanent or history tables when the form opens), the saves
// that replace the permanent rows, the fee-receipt tables, the counts and
// totals under the grids and in the boxes, and the single deletions. No
// windows: the grids bind to the data controls' statements and requery
// when a list reports a change.
//
// Every outside value goes into SQL as a bound parameter. The saves run
// inside the declaration save's transaction and throw platform::DbError on
// the first failure; the deletions the form runs on its own are one
// transaction each.
#pragma once

#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>

namespace platform {
class Database;
class DbError;
}  // namespace platform

namespace declaration {

class DeclarationModel;

namespace details {

// The data controls of the form's lists and their names in the form.
enum class DataControl { Retenciones, Tercera, Percepciones, Suministros, Trabajadores };
QString dataControlName(DataControl control);  // "dtadet1(0)", ..., "dtasum", "DtaNew"

// The statements the lists are bound to after a load (grids in the order
// of agent's document type, agent and series; equal rows keep the order
// they were added in).
QString loadedStatement(DataControl control);
// The workers grid after Eliminar and after De&talle.
extern const char* const kDtaNewEliminar;
extern const char* const kDtaNewDetalle;

// Rebinds a data control: its statement is kept as the control's text in
// model.controls and every grid that listens to the model requeries.
// Called by the loaders, the deletions and the voucher windows.
// Inside an action (ActionWrites) the grids requery at its end.
void rebindDataControl(DeclarationModel& model, DataControl control, const QString& statement);
// Tells the grids of a data control to requery now (a grid that cannot
// read its rows throws DbError and keeps them).
void notifyListChanged(DeclarationModel& model, DataControl control, const QString& statement);
// The statement a data control is bound to (its loaded statement until a
// rebind).
QString boundStatement(const DeclarationModel& model, DataControl control);
using ListListener = std::function<void(DataControl control, const QString& statement)>;
// A grid listens while it lives; the id disconnects it.
int connectListChanged(const DeclarationModel& model, ListListener listener);
void disconnectListChanged(int id);

// "1,234  Registros" gives 1234, "0 Registros" 0: the caption without its
// last 11 characters, read as a number.
double readCountCaption(const QString& caption);
// The count caption the lists write: "1,234  Registros".
QString countCaption(double count);

// The total text of the declaration's excess payments of box 336 in the
// working table, as their list shows it ("" without a payment). A
// statement that fails throws: the list's window and the form read it
// here alike.
QString excessPaymentsTotal(platform::Database& db);

// The loaders, each copying a whole list or nothing.
enum class LoadedList { Retenciones, Percepciones, Pagos336, VentasInternas, Tercera, Suministros };
inline constexpr int kLoadedLists = 6;

class DetailLists {
public:
    DetailLists(DeclarationModel& model, platform::Database& db);
    ~DetailLists();
    DetailLists(const DetailLists&) = delete;
    DetailLists& operator=(const DetailLists&) = delete;

    DeclarationModel& model() { return model_; }
    platform::Database& db() { return db_; }

    // ---- Loading --------------------------------------------------------------
    // The loaders of an existing or sent declaration, in the form's order
    // (box 336 from 202003); each is one transaction and a failure is shown
    // naming its list, which the saves then leave alone.
    void CargaTemporales();
    void CargaTemporal();
    void CargaTemporalPER();
    void CargaTemporal336();
    void CargaTemporalPEVEIN();
    void CargaTemporalTercera();
    void CargaTemSum();
    bool loadFailed(LoadedList list) const { return failed_[static_cast<int>(list)]; }
    void clearLoadFailures() { failed_.fill(false); }

    // ---- Saving (throw DbError; nothing under gbHistorico) --------------------
    // Steps 1-4 of the lists' save, and step 5.
    void GrabarListas();
    void GrabarListasFin();
    void GrabarGrilla();
    void BorroGrilla();
    void GrabarGrillaPER();
    void BorroGrillaPER();
    void GrabarGrillaTercera();
    void BorroGrillaTercera();
    void GrabarGrillaSum();
    void BorroGrilla336();
    int CalDet(const QString& ruc, const QString& serie, const QString& numero);
    int CalDetPER(const QString& ruc, const QString& serie, const QString& numero);

    // ---- Fee receipts ---------------------------------------------------------
    void Graba_Rta();
    void Graba_detalle(const QString& sRuc1, const QString& sIndArt331, const QString& sTipDoc1);
    // The six fee-receipt boxes from the working receipts.
    void Suma_Montos();
    // Deletes one worker of one kind (and document type) with his receipts
    // after the confirmation; rebinds the workers grid and rewrites the
    // boxes. False when refused or when the deletion failed.
    bool Eliminar(const QString& sRuc, const QString& sInciso, const QString& tipDoc);
    QString ValGrillaAnt();
    bool ValGrillaRec();
    QString ValTasaAnt();
    int workerCount();

    // ---- Counts and totals ----------------------------------------------------
    bool MontoCero(const QString& sTipo);
    // sTabla must be a detail table; another name raises DbError 3078.
    int CanTuplas(const QString& sTabla, const QString& periodo, const QString& NumRuc,
                  const QString& sTipo);
    // The voucher counts of the list questions; a failure rises to the
    // question, which shows it and keeps the list.
    int CanComprobantes();
    int CanComprobantesPER();
    // The working excess payments' total, as their list shows it; "" when
    // there is none or the list could not be loaded.
    QString excessPaymentsTotal();
    int CanComprobantesTercera();
    QString NumDua();
    QString NumSuministros();
    void SumaInicio();
    void Recalcula179171(int tipo);
    void Recalcula325();
    void BorraSuministros();
    void BorroRer();

    // ---- Single deletions (one transaction each) ------------------------------
    bool eliminar_RetPer(const QString& sRuc, const QString& TipRet, const QString& serie,
                         const QString& numero);
    bool eliminar_Percepcion(const QString& sRuc, const QString& TipRet, const QString& serie,
                             const QString& numero, const QString& Tipo, const QString& tipcom);
    bool eliminar_RetTercera(const QString& sRuc, const QString& TipRet, const QString& serie,
                             const QString& numero);
    bool eliminar_sum(const QString& NumSum);

    // Per-worker totals of the last Graba_detalle, by kind: count, fees,
    // fourth-category tax, IES.
    struct Totals {
        double ctd = 0, renta = 0, retRta = 0, retFon = 0;
    };
    Totals recibos, dietas;

private:
    int count(const QString& sql, const QVariantList& params);
    void labelTotal(const QString& label, const QString& table, const QString& kind);
    void labelCount(const QString& label, const QString& table, const QString& kind);
    void boxTotal(int box, const QString& table, const QString& kind);
    void load(LoadedList list, const std::function<void()>& copy);
    void showDbError(const platform::DbError& e);

    DeclarationModel& model_;
    platform::Database& db_;
    std::array<bool, kLoadedLists> failed_{};
};

// Fills the model's list hooks with one DetailLists on the database (kept
// by the hooks) and returns it.
std::shared_ptr<DetailLists> installDetailListHooks(DeclarationModel& model,
                                                    platform::Database& db);
// The lists installed on a model, or nullptr.
std::shared_ptr<DetailLists> detailListsOf(const DeclarationModel& model);

}  // namespace details

using details::installDetailListHooks;

}  // namespace declaration
