// The working rows of the voucher lists as the declaration form sees them:
// the count under each grid, the grid's statement, the total in its box and
// label, the payment-voucher counts of one voucher, and the closing step of
// the voucher windows. No windows: the form's Eliminar and the importers
// call these without showing a voucher window.
#pragma once

#include <QString>
#include <QVariantList>

namespace platform {
class Database;
class DbError;
}  // namespace platform

namespace declaration {
class DeclarationModel;
}

namespace vouchers {

// The two voucher headers (and the purchase settlements, which have no
// payment vouchers) differ only in these values.
enum class VoucherKind { Retencion, Percepcion, Tercera };

struct KindInfo {
    const char* tipRetencion;  // "R" / "P"
    const char* cabTable;
    const char* detTable;  // empty for the settlements
    int box;
    const char* totalLabel;
    const char* countLabel;
    int dataControl;  // details::DataControl
    const char* tooLarge;
    const char* duplicate;
    const char* caption;
    const char* frameCaption;
    const char* amountLabel;
    int typeFlag;              // PARAM 233 position of the payment-voucher flag
    const char* detailWindow;  // the payment-voucher window's name
};
const KindInfo& kindInfo(VoucherKind kind);

// The declaration's key values bound in order: 6, gsRuc, gsPeriodo,
// gsFormulario, the kind, 6.
QString declarationFilter();
QVariantList declarationKey(VoucherKind kind);
// The filter and key of one voucher: the declaration's and agent, series,
// number.
QString voucherFilter();
QVariantList voucherKey(VoucherKind kind, const QString& ruc, const QString& serie,
                        const QString& numero);

class VoucherLists {
public:
    VoucherLists(declaration::DeclarationModel& model, platform::Database& db)
        : model_(model), db_(db) {}

    declaration::DeclarationModel& model() { return model_; }
    platform::Database& db() { return db_; }

    // The count label under the form's grid: "1,234  Registros". Read at
    // once; shown, as the totals below, once the action in course stands.
    void CanCab(VoucherKind kind);
    // Rebinds the form's grid to every working row of the kind.
    void RefrescarGrid(VoucherKind kind);
    // The list's total into its box (whole units; emptied with a message
    // past 20 characters) and its label (two decimals).
    void SumaTotal(VoucherKind kind);
    // The payment vouchers of one voucher, and those that are not credit
    // notes.
    double CanDet(VoucherKind kind, const QString& ruc, const QString& serie,
                  const QString& numero);
    double DiferenteNotasCredito(VoucherKind kind, const QString& ruc, const QString& serie,
                                 const QString& numero);
    // The end of every button of a voucher window: total, count and, in a
    // new declaration that now holds vouchers, its period and taxpayer
    // locked.
    void closingStep(VoucherKind kind);

    // The statement the form's grid is bound to.
    static QString gridStatement(VoucherKind kind);

private:
    double count(const QString& sql, const QVariantList& params);
    QVariant readTotal(VoucherKind kind);
    void showTotal(VoucherKind kind, const QVariant& total);
    declaration::DeclarationModel& model_;
    platform::Database& db_;
};

// Shows a database error the windows do not trap themselves; inside a
// user's action it is left to the action's guard (thrown on).
void reportDbError(const platform::DbError& error);

}  // namespace vouchers

namespace declaration {
// Fills the model's hooks refrescargrid, RefrescarGridPER,
// refrescargridTercera, SumaTotal, CanCab, CanCabPER and CanCabTercera.
void installVoucherHooks(DeclarationModel& model, platform::Database& db);
}  // namespace declaration
