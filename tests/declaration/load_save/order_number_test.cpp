// Registering the order number of a sent declaration, from its button and
// from Salir.
#include "core/modgen01.h"
#include "tests/declaration/load_save/store_fixture.h"

namespace declaration::testing {
namespace {

// Registers an order number on a declaration already sent, through save() and through
// SalirVistaEnviada(). The constructor stores one HCAB row with order number 11111111, opens the
// period and then sets the history globals so that both paths work on that sent copy. Tests type a
// number with a matching or wrong check code, queue the answer to any question before the call,
// and read the row back to see whether it was written.
class OrderNumber : public StoreTest {
protected:
    OrderNumber() {
        // kControl is declared further down, but members are initialised before the constructor
        // body runs, so it can already be used here.
        db->exec(QStringLiteral("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, "
                                "correl, estado, norden, control) VALUES (6, ?, '201802', '0985', "
                                "'002', 1, '11111111', ?)"),
                 {kRuc, kControl}, platform::ExecMode::FailOnError);
        open(QStringLiteral("201802"), true);
        gbHistorico = true;
        gsCorrel = QStringLiteral("002");
        gsControl = kControl;
        model->hooks.CargaIdent = [this] { ++identifications; };
    }
    ~OrderNumber() override {
        // These are globals and would outlast the fixture, so they are lowered before another test
        // runs.
        gbHistorico = false;
        gbOrdenCambiado = false;
    }
    void type(const QString& orden, const QString& verifica) {
        model->controls.setText(QStringLiteral("txtOrden"), orden);
        model->controls.setText(QStringLiteral("txtVerifica"), verifica);
    }
    QString good(const QString& orden) {
        QString control = kControl;
        return GeneraVerificador(control, orden);
    }
    // No condition is needed, as the constructor's row is the only one in HCAB.
    QString norden() { return db->scalar(QStringLiteral("SELECT norden FROM HCAB")).toString(); }

    const QString kControl = QStringLiteral("12345678901234567");
    int identifications = 0;
};

TEST_F(OrderNumber, RefusedNumbersWriteNothing) {
    // Each case has a single fault: seven digits with the code that matches them, then eight
    // digits with a code that does not, so the message shows which check refused.
    const struct {
        const char* orden;
        bool goodCode;
        const char* message;
    } cases[] = {{"1234567", true, "     El número de orden no es válido"},
                 {"12345678", false, "     El digito Verificador es incorrecto"}};
    for (const auto& c : cases) {
        const QString orden = QLatin1String(c.orden);
        const QString code = good(orden);
        // A wrong code is "00", unless that happens to be the right one, in which case "01" is
        // used; the result can never match by chance.
        type(orden, c.goodCode ? code
                               : (code == QStringLiteral("00") ? QStringLiteral("01")
                                                               : QStringLiteral("00")));
        EXPECT_FALSE(save());
        EXPECT_EQ(messages.last().prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(messages.last().icon(), platform::vbCritical);
        // The focus goes to the check code in both cases, even when the number is what was
        // refused.
        EXPECT_EQ(port.calls.last(), QStringLiteral("focus TxtVerifica"));
    }
    EXPECT_EQ(norden(), QStringLiteral("11111111"));
    EXPECT_EQ(identifications, 0);
}

TEST_F(OrderNumber, RegisteredWithItsCheckCode) {
    const QString orden = QStringLiteral("87654321");
    type(orden, good(orden));
    EXPECT_TRUE(save());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("El número de orden fue grabado satisfactoriamente."));
    EXPECT_EQ(messages.last().icon(), platform::vbInformation);
    auto rs = platform::Recordset::openSnapshot(*db, QStringLiteral("SELECT * FROM HCAB"));
    EXPECT_EQ(rs.text(QStringLiteral("norden")), orden);
    // The control number has to agree with the row as now stored, so it is worked out again from
    // the row read back, new order number included.
    EXPECT_EQ(rs.text(QStringLiteral("cNumero")), CalculaNumeroControl(rs, 6));
    EXPECT_EQ(identifications, 1);  // the common end of the save
    // Saving a sent declaration touches only its HCAB row; no working box rows or header may
    // appear.
    EXPECT_EQ(rows(QStringLiteral("DET")), 0);
    EXPECT_EQ(rows(QStringLiteral("CAB")), 0);
}

TEST_F(OrderNumber, Salir) {
    const QString orden = QStringLiteral("87654321");
    // Nothing typed: leave at once.
    EXPECT_TRUE(store->SalirVistaEnviada());
    EXPECT_EQ(messages.count(), 0);

    gbOrdenCambiado = true;
    type(orden, good(orden));
    // Answering No still lets the window close, but the stored number stays 11111111.
    messages.answer(platform::vbNo);
    EXPECT_TRUE(store->SalirVistaEnviada());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral(" El número de orden ha cambiado. ¿Desea guardar los cambios?"));
    EXPECT_EQ(messages.last().style, platform::vbQuestion | platform::vbYesNo);
    EXPECT_EQ(norden(), QStringLiteral("11111111"));

    const struct {
        const char* orden;
        bool goodCode;
        const char* message;
    } refused[] = {{"1234567", true, "El número de orden es incorrecto"},
                   {"12345678", false, "Digito verificador incorrecto"}};
    for (const auto& c : refused) {
        const QString o = QLatin1String(c.orden);
        const QString code = good(o);
        type(o, c.goodCode
                    ? code
                    : (code == QStringLiteral("00") ? QStringLiteral("01") : QStringLiteral("00")));
        messages.answer(platform::vbYes);
        // A refusal keeps the window open by returning false. The wording differs from what save()
        // shows for the same faults.
        EXPECT_FALSE(store->SalirVistaEnviada());
        EXPECT_EQ(messages.last().prompt, QString::fromUtf8(c.message));
    }

    // The changed flag is not raised again here, so the refusals must have left it up; otherwise
    // Salir would leave without asking and the number would stay 11111111.
    type(orden, good(orden));
    messages.answer(platform::vbYes);
    EXPECT_TRUE(store->SalirVistaEnviada());
    EXPECT_EQ(messages.last().prompt,
              QStringLiteral("El número de orden fue grabado satisfactoriamente."));
    EXPECT_EQ(norden(), orden);
}

}  // namespace
}  // namespace declaration::testing
