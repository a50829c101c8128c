// The detail tables of the declaration: permanent tables (F985...), their
// working copies (TMP...) and their history copies (H..., with correl after
// the declaration key). Each primary key is declared inside its table
// under its own name; several tables of one list share a key name.
#include "updater/updater.h"

namespace updater {

namespace {

using platform::colByte;
using platform::colDate;
using platform::colText;
using platform::ColumnDef;
using platform::TableDef;

// Supplies the leading columns that each builder below starts from. It gives columns only: every
// builder spells out its own key list, so a column added here enters no primary key until those
// lists are changed too.
QList<ColumnDef> declarationKey(bool history) {
    QList<ColumnDef> c{colByte("tip_doc_d"), colText("doc_id_d", 15), colText("periodo", 6),
                       colText("formulario", 4)};
    // correl lands in fifth place and pushes the later columns one on: num_sum is the fifth column
    // of F985SUMINI but the sixth of HF985SUMINI. Copying rows between the two by position would
    // misplace values.
    if (history) c << colText("correl", 3);
    return c;
}

// Withholding certificates and perception vouchers.
TableDef voucherHeader(const QString& name, const QString& keyName, bool history, bool code) {
    TableDef t{name, declarationKey(history), keyName, {}, {}};
    t.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret") << colText("num_doc_ret", 15)
              << colText("num_serie_cr", 4) << colText("num_cr", 8) << colDate("fec_emision_cr")
              << colText("mto_imp_cr", 15) << colText("ctd_cp", 5);
    // cnumero goes last so that tables with and without it agree on every earlier position:
    // F985RETCAB has 13 columns, TMPF985RETCAB the first 12 of them.
    if (code) t.columns << colText("cnumero", 6);
    t.keyColumns = QStringList{"tip_doc_d", "doc_id_d", "periodo", "Formulario"};
    // With correl the key grows from nine columns to ten, so one voucher can be held once for each
    // correl of the same declaration.
    if (history) t.keyColumns << "correl";
    t.keyColumns << "tip_retencion"
                 << "tip_doc_ret"
                 << "num_doc_ret"
                 << "num_serie_cr"
                 << "num_cr";
    return t;
}

// Payment vouchers of the certificates and of the perception vouchers. The
// key leaves out formulario and tip_retencion; the history copies have none.
TableDef paymentVoucher(const QString& name, const QString& keyName, bool history, bool code) {
    TableDef t{name, declarationKey(history), {}, {}, {}};
    t.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret") << colText("num_doc_ret", 15)
              << colText("num_serie_cr", 4) << colText("num_cr", 8) << colByte("tip_cp")
              << colText("num_serie_cp", 4) << colText("num_cp", 15) << colDate("fec_emision_cp")
              << colText("mto_imp_cp", 15);
    if (code) t.columns << colText("cnumero", 6);
    // Key name and key columns are set together or not at all. A history copy therefore has no
    // primary key to refuse a repeated voucher.
    if (!history) {
        t.keyName = keyName;
        // As tip_retencion is outside the key, two rows that differ only in it count as
        // duplicates.
        t.keyColumns =
            QStringList{"tip_doc_d",    "doc_id_d", "periodo", "tip_doc_ret",  "num_doc_ret",
                        "num_serie_cr", "num_cr",   "tip_cp",  "num_serie_cp", "num_cp"};
    }
    return t;
}

// Perceptions on internal sales and third-category withholdings on
// purchase settlements. The history keys leave out Formulario.
TableDef settlement(const QString& name, const QString& keyName, bool history) {
    TableDef t{name, declarationKey(history), keyName, {}, {}};
    // Types differ from paymentVoucher: tip_cp is text of two characters here, not a byte, and
    // num_cr holds 15 characters, not 8.
    t.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret") << colText("num_doc_ret", 15)
              << colText("num_serie_cr", 4) << colText("num_cr", 15) << colText("tip_cp", 2)
              << colDate("fec_emision_cr") << colText("mto_imp_cr", 15) << colText("cnumero", 6);
    t.keyColumns = QStringList{"tip_doc_d", "doc_id_d", "periodo"};
    // correl takes the place of Formulario instead of joining it, so both forms of the key have
    // ten columns. In a history table, rows that differ only in formulario collide.
    t.keyColumns << (history ? "correl" : "Formulario");
    t.keyColumns << "tip_retencion"
                 << "tip_doc_ret"
                 << "num_doc_ret"
                 << "num_serie_cr"
                 << "num_cr"
                 << "tip_cp";
    return t;
}

// The key name is derived from the table name, so HF985SUMINI gets PK_HF985SUMINI, whereas the
// copies built by voucherHeader share one name. Renaming a table here renames its key as well.
TableDef supplies(const QString& name, bool history, bool code) {
    TableDef t{name, declarationKey(history), "PK_" + name, {}, {}};
    t.columns << colText("num_sum", 15);
    if (code) t.columns << colText("cnumero", 6);
    t.keyColumns = QStringList{"tip_doc_d", "doc_id_d", "periodo", "Formulario"};
    if (history) t.keyColumns << "correl";
    t.keyColumns << "num_sum";
    return t;
}

// Payments on account in excess of box 336.
TableDef excessPayments(const QString& name, bool history) {
    TableDef t{name, declarationKey(history), "PK_" + name, {}, {}};
    // cnumero is unconditional here, so the working copy carries it too, unlike TMPF985SUMINI.
    t.columns << colText("cod_for", 4) << colText("num_ord", 15) << colText("per_doc", 6)
              << colDate("fec_pres") << colText("cod_tri", 4) << colText("mto_pago", 15)
              << colText("cnumero", 6);
    t.keyColumns = QStringList{"tip_doc_d", "doc_id_d", "periodo", "Formulario"};
    // The key has six columns, or seven with correl. Within it only cod_for and num_ord tell
    // payments apart; a second row with another per_doc or mto_pago is still a duplicate.
    if (history) t.keyColumns << "correl";
    t.keyColumns << "cod_for"
                 << "num_ord";
    return t;
}

// The one working table of both kinds of perception.
TableDef perceptionWork() {
    TableDef t{"TMPF985PERCAB", declarationKey(false), "PK_F985PERCAB", {}, {}};
    // The columns join both sources: ctd_cp comes from the voucher headers, while tip_com and the
    // 15-character num_cr match the widths used by settlement. A num_cr from this table can be too
    // long for the 8 characters of F985PERCAB.
    t.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret") << colText("num_doc_ret", 15)
              << colText("num_serie_cr", 4) << colText("num_cr", 15) << colText("tip_com", 2)
              << colDate("fec_emision_cr") << colText("mto_imp_cr", 15) << colText("ctd_cp", 5)
              << colText("tipo", 1);
    // tipo stays out of the key, so rows of different tipo still collide when these ten columns
    // agree.
    t.keyColumns =
        QStringList{"tip_doc_d",   "doc_id_d",    "periodo",      "Formulario", "tip_retencion",
                    "tip_doc_ret", "num_doc_ret", "num_serie_cr", "num_cr",     "tip_com"};
    return t;
}

// The two flags are history, then code. Working copies pass false for history and so have no
// correl. F985PEVEIN has no working copy of its own, because perceptionWork serves it together
// with F985PERCAB.
QList<TableDef> makeTables() {
    return {
        voucherHeader("F985RETCAB", "PK_F985RETCAB", false, true),
        voucherHeader("TMPF985RETCAB", "PK_F985RETCAB", false, false),
        voucherHeader("HF985RETCAB", "PK_F985RETCAB", true, true),
        paymentVoucher("F985RETDET", "PK_F985RETDET", false, true),
        paymentVoucher("TMPF985RETDET", "PK_F985RETDET", false, false),
        paymentVoucher("HF985RETDET", {}, true, true),
        voucherHeader("F985PERCAB", "PK_F985PERCAB", false, true),
        voucherHeader("HF985PERCAB", "PK_F985PERCAB", true, true),
        paymentVoucher("F985PERDET", "PK_F985PERDET", false, true),
        paymentVoucher("TMPF985PERDET", "PK_F985PERDET", false, false),
        paymentVoucher("HF985PERDET", {}, true, true),
        supplies("F985SUMINI", false, true),
        supplies("TMPF985SUMINI", false, false),
        supplies("HF985SUMINI", true, false),
        settlement("F985PEVEIN", "PK_F985PEVEIN", false),
        settlement("HF985PEVEIN", "PK_F985PEVEIN", true),
        perceptionWork(),
        settlement("F985RETLIQ", "PK_F985RETLIQ", false),
        settlement("TMPF985RETLIQ", "PK_F985RETLIQ", false),
        settlement("HF985RETLIQ", "PK_F985RETLIQ", true),
        excessPayments("F985PAGCTAEX", false),
        excessPayments("TMPF985PAGCTAEX", false),
        excessPayments("HF985PAGCTAEX", true),
    };
}

}  // namespace

const QList<TableDef>& detailTables() {
    // Built on the first call and kept until the program ends, so callers may hold the reference;
    // later calls return the same list.
    static const QList<TableDef> tables = makeTables();
    return tables;
}

}  // namespace updater
