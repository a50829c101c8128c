// The detail lists' fixture with the voucher hooks installed, the payment
// voucher types and the RUC document type, and a few helpers for the
// voucher windows.
#pragma once

#include "core/funciones_generales.h"
#include "declaration/form_windows.h"
#include "platform/clock.h"
#include "tests/declaration/details/details_fixture.h"
#include "vouchers/voucher_header.h"
#include "vouchers/voucher_lists.h"

namespace vouchers::testing {

// Prepares the state the voucher tests start from: a clock held at 15 June 2020, the PARAM rows,
// the declarant's RUC in gsRuc and the hooks put on the model. The constructor does this on top of
// DetailsTest, and the destructor resets what outlives a single test: the clock, two form
// registrations and two global flags. paymentRow writes to the tables directly, past the windows
// and their checks, while header goes through a header's fields as typing does. prompts reads
// back, in order, what the windows told the user.
class VouchersTest : public declaration::testing::DetailsTest {
protected:
    explicit VouchersTest(const QString& periodo = QStringLiteral("201303"))
        : DetailsTest(periodo) {
        // The windows compare typed dates with this clock, so the expected messages hold on
        // whatever day the tests run.
        platform::setNow(QDateTime(QDate(2020, 6, 15), QTime(10, 0)));
        // Description and flags share one string, so the padding is part of the data:
        // leftJustified(45) puts the 11 right after the 45th character. Keep the widths when a
        // text is edited.
        const QList<QStringList> params = {
            {"044", "6",
             QStringLiteral("REG. UNICO DE CONTRIBUYENTES").leftJustified(45) + "11" +
                 QString(80, ' ') + "0 1"},
            {"233", "55", "DUA (DECLARACION UNICA DE ADUANAS)            00000 0 0 DUAS 00010"},
            {"233", "07", "NOTA DE CREDITO                               00001 1 1 CRED 1111011"},
            {"233", "99", "OTROS                                         10100 0 0 OTRO 01111 0"},
            {"233", "01", "FACTURA                                       10100 0 1 FACT 011111"},
            {"233", "08", "NOTA DE DEBITO                                10100 0 1 DEBI 011111"},
            {"233", "12", "TICKET DE MAQUINA REGISTRADORA                10100 0 0 TICK 011111"}};
        for (const QStringList& p : params)
            exec(QStringLiteral("INSERT INTO PARAM VALUES (?,?,?,'')"), {p[0], p[1], p[2]});
        gsRuc = QStringLiteral("20100066603");
        declaration::installVoucherHooks(model, *db);
    }
    ~VouchersTest() override {
        // Without this the fixed date would carry over into later tests of the same process.
        platform::setNow(QDateTime());
        for (const char* w : {"frmPerDet", "frmRetDet"})
            declaration::unregisterFormWindow(QLatin1String(w));
        // Both flags are globals that tests set to true, so they are lowered here for the next
        // test.
        gbNuevoDetalle = false;
        gbNuevoComprobante = false;
    }

    // A payment voucher row under a header.
    void paymentRow(const QString& kind, const QString& agent, const QString& serie,
                    const QString& numero, int tipCp, const QString& serieCp, const QString& numCp,
                    const QString& fecha, const QString& amount) {
        // Any kind other than P goes to the withholding table. The literal 6 is the sixth column,
        // so key() must supply exactly four values: with kind they fill the five placeholders
        // before it, and the other eight values fill those after it.
        exec(QStringLiteral("INSERT INTO ") +
                 (kind == "P" ? QStringLiteral("TMPF985PERDET") : QStringLiteral("TMPF985RETDET")) +
                 QStringLiteral(" VALUES (?,?,?,?,?,6,?,?,?,?,?,?,?,?)"),
             key() << kind << agent << serie << numero << tipCp << serieCp << numCp
                   << QDateTime(QDate::fromString(fecha, "dd/MM/yyyy"), QTime(0, 0))
                          .toString("yyyy-MM-dd HH:mm:ss")
                   << amount);
    }

    // Types the header's fields as a user would leave them.
    static void header(VoucherHeader& h, const QString& ruc, const QString& serie,
                       const QString& numero, const QString& fecha, const QString& importe) {
        h.setFieldText(VoucherHeader::kRuc, ruc);
        h.setFieldText(VoucherHeader::kSerie, serie);
        h.setFieldText(VoucherHeader::kNumero, numero);
        h.setFieldText(VoucherHeader::kFecha, fecha);
        h.setFieldText(VoucherHeader::kImporte, importe);
    }

    // Holds everything shown since the last messages.clear(), so a test clears first when it wants
    // the prompts of one action alone.
    QStringList prompts() const {
        QStringList out;
        for (const auto& b : messages.shown()) out << b.prompt;
        return out;
    }

    // An agent with a valid check digit.
    static inline const QString kAgent = QStringLiteral("20100070970");
};

}  // namespace vouchers::testing
