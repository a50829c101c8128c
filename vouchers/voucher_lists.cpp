/*
 * Counts, totals and displays the working voucher rows for three kinds, using one set of queries
 * driven by a constant table per kind. Counts of headers and payment vouchers select by the full
 * declaration key; the grid and the total select by the kind's letter alone. Figures are read from
 * the database at once, but labels and boxes change only in callbacks queued with onActionDone, so
 * an action that is given up leaves the screen as it was. The hooks installed at the end let the
 * declaration form reach the same object.
 */
#include "vouchers/voucher_lists.h"

#include "core/conexion.h"
#include "core/globals.h"
#include "declaration/boxes/declaration_model.h"
#include "declaration/details/action_writes.h"
#include "declaration/details/detail_lists.h"
#include "platform/db.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace vouchers {

using declaration::details::DataControl;
using platform::DbError;

namespace {

// The values are positional and must follow the member order of KindInfo. Table and control names
// are read as Latin-1, while the message shown by showTotal is decoded as UTF-8, so accented text
// belongs only in the message and caption members.
const KindInfo kRetencion{"R",
                          "TMPF985RETCAB",
                          "TMPF985RETDET",
                          179,
                          "lblretencion(0)",
                          "lblregistros(0)",
                          static_cast<int>(DataControl::Retenciones),
                          "La suma total de las retenciones es demasiado grande",
                          "Ya se ingresó este comprobante de retención",
                          "Comprobantes de retención recibidos",
                          "Comprobante de retención",
                          "Retención :",
                          63,
                          "frmRetDet"};
const KindInfo kPercepcion{"P",
                           "TMPF985PERCAB",
                           "TMPF985PERDET",
                           171,
                           "lblpercepcion(1)",
                           "lblregistros(2)",
                           static_cast<int>(DataControl::Percepciones),
                           "La suma total de las percepciones es demasiado grande",
                           "Ya se ingresó este comprobante de percepción",
                           "Comprobantes de Percepción Recibidos",
                           "Comprobante de Percepción",
                           "Percepción :",
                           65,
                           "frmPerDet"};
// Shares the letter "R" with kRetencion, so the table name is what keeps the two sets of rows
// apart. The empty detail table means that CanDet and DiferenteNotasCredito must not be called for
// this kind: their SQL would name no table.
const KindInfo kTercera{"R",
                        "TMPF985RETLIQ",
                        "",
                        326,
                        "lblretencion(1)",
                        "lblregistros(1)",
                        static_cast<int>(DataControl::Tercera),
                        "La suma total de las retenciones es demasiado grande",
                        "Ya se ingresó este comprobante de retención",
                        "Retenciones de renta de 3ra.",
                        "",
                        "",
                        0,
                        ""};

const char* const kBoxTotal = "###,###,###,##0";
const char* const kLabelTotal = "###,###,##0.#0";

}  // namespace

// Returns a reference to a static constant, so its string pointers stay valid inside callbacks
// that run later.
const KindInfo& kindInfo(VoucherKind kind) {
    switch (kind) {
        case VoucherKind::Retencion:
            return kRetencion;
        case VoucherKind::Percepcion:
            return kPercepcion;
        default:
            return kTercera;
    }
}

// The six placeholders are filled by position from declarationKey; a change to the order or number
// of conditions has to be made in both.
QString declarationFilter() {
    return QStringLiteral(
        "tip_doc_d=? and doc_id_d=? and periodo=? and formulario=? and tip_retencion=? and "
        "tip_doc_ret=?");
}

// Reads the globals at the time of the call, so the key follows whichever declaration is current
// then.
QVariantList declarationKey(VoucherKind kind) {
    return {6, gsRuc, gsPeriodo, gsFormulario, QLatin1String(kindInfo(kind).tipRetencion), 6};
}

QString voucherFilter() {
    return declarationFilter() +
           QStringLiteral(" and num_doc_ret=? and num_serie_cr=? and num_cr=?");
}

QVariantList voucherKey(VoucherKind kind, const QString& ruc, const QString& serie,
                        const QString& numero) {
    // Appends to the six declaration values, giving nine in the order of voucherFilter's
    // placeholders.
    return declarationKey(kind) << ruc << serie << numero;
}

void reportDbError(const DbError& error) {
    // Inside a user's action this throws, so the message below appears only when no action is in
    // course.
    declaration::details::passToActionGuard(error);
    bool flag = true;
    MensajeErrorDAO(flag, error);
}

// A DbError passes through to the caller. CanCab and closingStep catch it; CanDet and
// DiferenteNotasCredito leave it to theirs.
double VoucherLists::count(const QString& sql, const QVariantList& params) {
    return db_.scalar(sql, params).toDouble();
}

// If the read fails, the label keeps its previous count, because nothing has been queued yet.
void VoucherLists::CanCab(VoucherKind kind) {
    const KindInfo& k = kindInfo(kind);
    double n = 0;
    try {
        n = count(QStringLiteral("SELECT count(*) as TotReg FROM ") + QLatin1String(k.cabTable) +
                      QStringLiteral(" where ") + declarationFilter(),
                  declarationKey(kind));
    } catch (const DbError& e) {
        reportDbError(e);
        return;
    }
    // Shown once the action in course stands.
    declaration::details::onActionDone([model = &model_, label = QLatin1String(k.countLabel), n] {
        model->controls.setText(label, declaration::details::countCaption(n));
    });
}

// The letter is written into the text, since the statement is handed over without parameters; it
// comes from the constant table, never from input.
QString VoucherLists::gridStatement(VoucherKind kind) {
    return QStringLiteral("SELECT * FROM ") + QLatin1String(kindInfo(kind).cabTable) +
           QStringLiteral(" WHERE tip_retencion='") + QLatin1String(kindInfo(kind).tipRetencion) +
           QLatin1Char('\'');
}

void VoucherLists::RefrescarGrid(VoucherKind kind) {
    declaration::details::rebindDataControl(
        model_, static_cast<DataControl>(kindInfo(kind).dataControl), gridStatement(kind));
}

void VoucherLists::SumaTotal(VoucherKind kind) {
    QVariant total;
    try {
        total = readTotal(kind);
    } catch (const DbError& e) {
        reportDbError(e);
        return;
    }
    // The callback holds this object by pointer, so the object must still exist when the action
    // stands.
    declaration::details::onActionDone([this, kind, total] { showTotal(kind, total); });
}

// With no rows the SQL sum is NULL rather than 0, and showTotal relies on that difference.
QVariant VoucherLists::readTotal(VoucherKind kind) {
    const KindInfo& k = kindInfo(kind);
    return db_.scalar(QStringLiteral("SELECT sum(mto_imp_cr*1) as SumTod FROM ") +
                          QLatin1String(k.cabTable) + QStringLiteral(" where tip_retencion= ?"),
                      {QLatin1String(k.tipRetencion)});
}

void VoucherLists::showTotal(VoucherKind kind, const QVariant& total) {
    const KindInfo& k = kindInfo(kind);
    // NULL blanks both the box and the label, whereas vouchers that add up to zero still show a
    // figure.
    const bool none = total.isNull();
    const double sum = total.toDouble();
    model_.setText(k.box, none ? QString() : platform::vb::Format(sum, QLatin1String(kBoxTotal)));
    // Separators count towards the limit: 15 digits with 4 commas make 19 characters and fit,
    // while 16 digits with 5 commas make 21 and are refused. Only the box is emptied; the label
    // below still gets the total.
    if (model_.text(k.box).trimmed().size() > 20) {
        model_.setText(k.box, QString());
        // No title: the facade shows the program's own.
        platform::MsgBox(QString::fromUtf8(k.tooLarge), platform::vbCritical);
    }
    model_.controls.setText(
        QLatin1String(k.totalLabel),
        none ? QString() : platform::vb::Format(sum, QLatin1String(kLabelTotal)));
}

double VoucherLists::CanDet(VoucherKind kind, const QString& ruc, const QString& serie,
                            const QString& numero) {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM ") +
                     QLatin1String(kindInfo(kind).detTable) + QStringLiteral(" WHERE ") +
                     voucherFilter(),
                 voucherKey(kind, ruc, serie, numero));
}

// Of three payment vouchers, one of them with tip_cp 7, this gives 2 where CanDet gives 3. A row
// whose tip_cp is NULL is left out too, as SQL does not treat the comparison as true.
double VoucherLists::DiferenteNotasCredito(VoucherKind kind, const QString& ruc,
                                           const QString& serie, const QString& numero) {
    return count(QStringLiteral("SELECT count(*) as TotReg FROM ") +
                     QLatin1String(kindInfo(kind).detTable) + QStringLiteral(" WHERE ") +
                     voucherFilter() + QStringLiteral(" and tip_cp<>7"),
                 voucherKey(kind, ruc, serie, numero));
}

// A failure in either read leaves total, count and locks untouched.
void VoucherLists::closingStep(VoucherKind kind) {
    // Both figures are read before either is shown: the period and the
    // taxpayer lock by the total shown.
    QVariant total;
    double n = 0;
    try {
        total = readTotal(kind);
        const KindInfo& k = kindInfo(kind);
        n = count(QStringLiteral("SELECT count(*) as TotReg FROM ") + QLatin1String(k.cabTable) +
                      QStringLiteral(" where ") + declarationFilter(),
                  declarationKey(kind));
    } catch (const DbError& e) {
        reportDbError(e);
        return;
    }
    declaration::details::onActionDone([this, kind, total, n] {
        const KindInfo& k = kindInfo(kind);
        showTotal(kind, total);
        model_.controls.setText(QLatin1String(k.countLabel), declaration::details::countCaption(n));
        // Tests the label showTotal has just written, so that call must come first. A zero total
        // locks as well, since its label is not blank; only a NULL total leaves the fields open.
        // Nothing here enables them again.
        if (!model_.controls.text(QLatin1String(k.totalLabel)).trimmed().isEmpty() && giModo == 1) {
            model_.controls.setEnabled(QStringLiteral("MkePeriodo"), false);
            model_.controls.setEnabled(QStringLiteral("CmbRuc"), false);
        }
    });
}

}  // namespace vouchers

namespace declaration {

void installVoucherHooks(DeclarationModel& model, platform::Database& db) {
    using vouchers::VoucherKind;
    // Each hook holds a share of this object, which therefore lives as long as any of them. It
    // keeps only references to the model and database, so both must outlive the hooks.
    auto lists = std::make_shared<vouchers::VoucherLists>(model, db);
    FormHooks& h = model.hooks;
    h.refrescargrid = [lists] { lists->RefrescarGrid(VoucherKind::Retencion); };
    h.RefrescarGridPER = [lists] { lists->RefrescarGrid(VoucherKind::Percepcion); };
    h.refrescargridTercera = [lists] { lists->RefrescarGrid(VoucherKind::Tercera); };
    // "T" exists only as an argument here, because the third kind's stored letter is also "R". Any
    // other text, including an empty one, totals the Retencion rows.
    h.SumaTotal = [lists](const QString& tipo) {
        if (tipo == QLatin1String("P"))
            lists->SumaTotal(VoucherKind::Percepcion);
        else if (tipo == QLatin1String("T"))
            lists->SumaTotal(VoucherKind::Tercera);
        else
            lists->SumaTotal(VoucherKind::Retencion);
    };
    h.CanCab = [lists] { lists->CanCab(VoucherKind::Retencion); };
    h.CanCabPER = [lists] { lists->CanCab(VoucherKind::Percepcion); };
    h.CanCabTercera = [lists] { lists->CanCab(VoucherKind::Tercera); };
}

}  // namespace declaration
