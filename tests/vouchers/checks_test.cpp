// The header and payment-voucher checks as tables: each row gives the
// values that differ from a valid voucher and the messages expected, in
// order, with their channel and focus.
#include "vouchers/checks.h"

#include <gtest/gtest.h>

#include "core/administracion.h"
#include "platform/clock.h"
#include "tests/declaration/model_fixture.h"

namespace vouchers {
namespace {

using C = Channel;

// Pins the program's clock for each test, because the header and voucher checks compare dates with
// the current day. Expected results therefore do not depend on the day the suite is run.
class ChecksTest : public ::testing::Test {
protected:
    // Today is 15/06/2020 throughout. The cases that must fail as future dates are chosen against
    // it: 16/06/2020 in the withholding payment table and 01/07/2020 in the perception header
    // table. Moving this date means revisiting those rows.
    ChecksTest() { platform::setNow(QDateTime(QDate(2020, 6, 15), QTime(10, 0))); }
    // The clock setting outlives the fixture object, so the pinned instant is replaced here with a
    // null QDateTime rather than left in place for whatever runs next.
    ~ChecksTest() override { platform::setNow(QDateTime()); }
};

// Builds the valid starting point that each header case then spoils in one or two places. The
// voucher's RUC differs from the declarant's gsRuc, so the own-RUC rule stays quiet, and the
// period 202006 is late enough that the older dates in the tables do not break the period rule.
// Flags not set here keep the defaults of HeaderValues.
HeaderValues header(const QString& fecha, const QString& serie) {
    HeaderValues v;
    v.ruc = QStringLiteral("20100070970");
    v.serie = serie;
    v.numero = QStringLiteral("00000123");
    v.importe = QStringLiteral("100.00");
    v.fecha = fecha;
    v.gsRuc = QStringLiteral("20100066603");
    v.gsPeriodo = QStringLiteral("202006");
    return v;
}

// Turns a valid header into one for an internal sale by setting si and the voucher type. The type
// is given twice, bare in T and as the start of the combo text, so "01" yields "01     TIPO"; keep
// the two in step when changing a case.
HeaderValues sale(const QString& tipo, const QString& fecha, const QString& serie) {
    HeaderValues v = header(fecha, serie);
    v.si = true;
    v.T = tipo;
    v.cmbText = tipo + QStringLiteral("     TIPO");
    return v;
}

// One row of a header table. The nuevo flag is passed to the check as its second argument, and
// messages is compared as a complete ordered list, so a missing, extra or reordered message fails
// the row.
struct HeaderCase {
    const char* name;
    HeaderValues values;
    bool nuevo;
    bool ok;
    QList<CheckMessage> messages;
};

const QString kSerieMal = QStringLiteral("Debe registrar correctamente el número de serie.");
const QString kInvalida = QStringLiteral("El número de serie es inválido.");

TEST_F(ChecksTest, PerceptionHeaderRulesGiveTheirMessagesInOrder) {
    // Dated one day before the 17/11/2003 limit for collection settlements. Both K and esRucKorva
    // are set along with the administration's RUC.
    HeaderValues admin = header(QStringLiteral("16/11/2003"), QStringLiteral("001"));
    admin.ruc = core::kRucAdministracion;
    admin.K = admin.esRucKorva = true;
    // The date is well past the 2003 limit, so the refusal comes from combining the
    // administration's RUC with a sale and not from the date.
    HeaderValues adminSale = sale(QStringLiteral("01"), QStringLiteral("15/03/2013"), "0001");
    adminSale.ruc = core::kRucAdministracion;
    adminSale.K = true;
    // Breaks three rules at once: the declarant's own RUC, an empty series and a zero number. The
    // row passes nuevo as false and still expects success, which shows that none of these is
    // checked when an existing voucher is modified.
    HeaderValues declarant = header(QStringLiteral("15/03/2013"), QString());
    declarant.ruc = declarant.gsRuc;
    declarant.numero = QStringLiteral("0");
    // Has both a two-character series and no number, yet the row expects the series message alone.
    // That pins the order: the series is checked first and its failure ends the check.
    HeaderValues shortSerie = header(QStringLiteral("15/03/2013"), QStringLiteral("01"));
    shortSerie.numero.clear();
    HeaderValues zero = header(QStringLiteral("15/03/2013"), QStringLiteral("0001"));
    zero.importe = QStringLiteral("0.00");
    // An amount carrying a thousands separator must be accepted. The row proves acceptance only:
    // read as 1 or as 1234.50, the value is above the 0.01 minimum either way.
    HeaderValues shown = header(QStringLiteral("15/03/2013"), QStringLiteral("0001"));
    shown.importe = QStringLiteral("1,234.50");
    // Type 55 with series A01 is refused for its series even though the amount is valid, so the
    // result must be false with exactly one message.
    HeaderValues dua = sale(QStringLiteral("55"), QStringLiteral("15/03/2013"), "A01");
    // The same voucher without an amount expects two messages, series first and amount second.
    // Unlike the two-character series, this series failure does not stop the check; it carries on
    // to the amount and reports both.
    HeaderValues duaNoAmount = dua;
    duaNoAmount.importe.clear();
    HeaderValues own = header(QStringLiteral("15/03/2013"), QStringLiteral("0001"));
    own.ruc = own.gsRuc;
    // The period is moved to 202007 so that 01/07/2020 falls inside it. The only rule left to
    // break is that the date lies after the pinned today.
    HeaderValues late = header(QStringLiteral("01/07/2020"), QStringLiteral("0001"));
    late.gsPeriodo = QStringLiteral("202007");
    // The opposite arrangement: 01/06/2020 is already past on the pinned clock, but it is one day
    // beyond the end of period 202005, so only the period rule can refuse it.
    HeaderValues nextMonth = header(QStringLiteral("01/06/2020"), QStringLiteral("0001"));
    nextMonth.gsPeriodo = QStringLiteral("202005");

    // Limits are probed from the day before: 13/10/2002 against 14/10/2002 and 31/12/2004 against
    // 01/01/2005. Letter case matters in the series of a 2013 sale, where e0A1 passes and E0A1 is
    // refused. An empty third value in a message means that no field is to receive the focus.
    const QList<HeaderCase> cases = {
        {"electronic F series", header("15/03/2013", "F0A1"), true, true, {}},
        {"electronic X series",
         header("15/03/2013", "X0A1"),
         true,
         false,
         {{mensajeE1(), C::Host, {}}}},
        {"numeric series", header("15/03/2013", "0001"), true, true, {}},
        {"E series of an ordinary voucher before 2010",
         header("10/05/2009", "E001"),
         true,
         false,
         {{kInvalida, C::Host, {}}}},
        {"sale: lower-case e passes", sale("01", "15/03/2013", "e0A1"), true, true, {}},
        {"sale: upper-case E refused",
         sale("01", "15/03/2013", "E0A1"),
         true,
         false,
         {{mensajeE1(), C::Host, {}}}},
        {"sale ticket with E",
         sale("12", "10/05/2009", "E01"),
         true,
         false,
         {{kInvalida, C::Host, {}}}},
        {"sale E000",
         sale("01", "10/05/2009", "E000"),
         true,
         false,
         {{QStringLiteral("El número de serie no debe ser E000."), C::Host, {}}}},
        {"sale E series before 2009",
         sale("01", "10/05/2008", "E001"),
         true,
         false,
         {{QStringLiteral("La fecha de emisión para esta serie debe ser a partir del 2009"),
           C::Host,
           {}}}},
        {"DUA series goes on to the amount",
         duaNoAmount,
         true,
         false,
         {{kSerieMal, C::Host, {}},
          {QStringLiteral("Ingrese el importe del comprobante de percepción"), C::Host,
           QStringLiteral("txtImpRet")}}},
        {"DUA series alone", dua, true, false, {{kSerieMal, C::Host, {}}}},
        {"before 14/10/2002",
         header("13/10/2002", "0001"),
         true,
         false,
         {{QStringLiteral(
               "La fecha del comprobante de percepción no puede ser menor al 14/10/2002"),
           C::Host, QStringLiteral("MskFecEmiDes")}}},
        {"sale before 2005",
         sale("01", "31/12/2004", "0001"),
         true,
         false,
         {{QStringLiteral("La fecha del comprobante de pago usado como comprobante de percepción "
                          "no puede ser menor al 01/01/2005"),
           C::Host, QStringLiteral("MskFecEmiDes")}}},
        {"collection settlement before 17/11/2003",
         admin,
         true,
         false,
         {{QStringLiteral("La fecha de la liquidación de cobranza no puede ser anterior al "
                          "17/11/2003"),
           C::Host, QStringLiteral("MskFecEmiDes")}}},
        {"administration with a sale",
         adminSale,
         true,
         false,
         {{QStringLiteral("Para este tipo de venta internas no puede ingresar el RUC de KORVA"),
           C::Box,
           {}}}},
        {"declarant's own RUC",
         own,
         true,
         false,
         {{QStringLiteral("El RUC es igual al del declarante"), C::Box,
           QStringLiteral("txtrucdes")}}},
        {"two-character series before the number",
         shortSerie,
         true,
         false,
         {{QStringLiteral("La serie del comprobante de percepción no es válida"), C::Box,
           QStringLiteral("txtSerDes")}}},
        {"zero amount",
         zero,
         true,
         false,
         {{QStringLiteral("El importe del comprobante de percepción debe ser mayor o igual a 0.01"),
           C::Host, QStringLiteral("txtImpRet")}}},
        {"amount as shown reads its leading number", shown, true, true, {}},
        {"only amount and date when modifying", declarant, false, true, {}},
        {"after today",
         late,
         true,
         false,
         {{QStringLiteral("La fecha de emisión del comprobante de percepción no es válida"),
           C::Host, QStringLiteral("MskFecEmiDes")}}},
        {"after the period",
         nextMonth,
         true,
         false,
         {{QStringLiteral("El comprobante de percepción no puede ser deducido en el período "
                          "tributario por el cual esta declarando"),
           C::Host, QStringLiteral("MskFecEmiDes")}}},
    };
    // EXPECT is used rather than ASSERT so that one failing row does not hide the rest, and the
    // row name is attached to identify it in the output.
    for (const HeaderCase& c : cases) {
        const CheckResult r = validaCabPercepcion(c.values, c.nuevo);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
}

TEST_F(ChecksTest, WithholdingHeaderRules) {
    // Holds the name of the date field that should receive the focus, not a date.
    const QString fecha = QStringLiteral("MskFecEmiDes");
    // The accepted series letters depend on the issue date. A001 is refused in 2009 but passes in
    // 2011, while in December 2012 R0A1 passes and X0A1 brings the mensajeE2() text. The first row
    // sits one day before the 01/06/2002 limit.
    const QList<HeaderCase> cases = {
        {"before 01/06/2002",
         header("31/05/2002", "0001"),
         true,
         false,
         {{QStringLiteral("La fecha del comprobante de retención no puede ser menor al 01/06/2002"),
           C::Host, fecha}}},
        {"02/06/2002", header("02/06/2002", "0001"), true, true, {}},
        {"letter series before 19/07/2010",
         header("10/05/2009", "A001"),
         true,
         false,
         {{QStringLiteral("La serie del comprobante de retención no es válida"), C::Box,
           QStringLiteral("txtSerDes")}}},
        {"letter series in 2011", header("10/05/2011", "A001"), true, true, {}},
        {"R series from 2012", header("15/12/2012", "R0A1"), true, true, {}},
        {"X series from 2012",
         header("15/12/2012", "X0A1"),
         true,
         false,
         {{mensajeE2(), C::Host, {}}}},
        {"non-alphanumeric first character in 2011",
         header("10/05/2011", "-001"),
         true,
         false,
         {{mensajeA3(), C::Host, {}}}},
    };
    for (const HeaderCase& c : cases) {
        const CheckResult r = validaCabRetencion(c.values, c.nuevo);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.messages, c.messages) << c.name;
    }
}

// Builds a valid payment voucher. When cabecera is left out, the header takes the voucher's own
// date, and since equal dates are accepted the rule against a voucher later than its header cannot
// interfere. Pass cabecera only when a case depends on the gap between the two dates.
PaymentValues payment(const QString& tipo, const QString& fecha, const QString& serie,
                      const QString& cabecera = QString()) {
    PaymentValues v;
    v.tipo = tipo;
    v.serie = serie;
    v.numero = QStringLiteral("00000123");
    v.fecha = fecha;
    v.importe = QStringLiteral("100.00");
    v.fechaCabecera = cabecera.isEmpty() ? fecha : cabecera;
    v.gsPeriodo = QStringLiteral("202006");
    return v;
}

// One row of a payment table. Here messages holds texts only, and a question put to the user
// counts as one of them, so a row can expect success and still list a message.
struct PaymentCase {
    const char* name;
    PaymentValues values;
    bool ok;
    QStringList messages;
    // Scripted replies, used up in the order the questions are asked. Rows that expect no question
    // leave it out.
    QList<bool> answers = {};
};

// Runs a table against either payment check through a function pointer, which works because both
// take the same values and the same Ask callback for questions.
void runPayments(const QList<PaymentCase>& cases,
                 CheckResult (*check)(const PaymentValues&, const Ask&)) {
    for (const PaymentCase& c : cases) {
        // The row is const and takeFirst removes what it returns, so the replies are consumed from
        // a copy.
        QList<bool> answers = c.answers;
        // The callback ignores the question text and answers purely by position. The text is still
        // verified, through the messages the check returns.
        const CheckResult r = check(c.values, [&](const QString&) {
            // A question with no scripted reply is answered No. The guard is also needed because
            // takeFirst must not be called on an empty list.
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        // Channel and focus are dropped here, so these tables do not notice a change in either.
        // QuestionAnsweredNoMovesTheFocusToTheDate covers them for the period question.
        QStringList texts;
        for (const CheckMessage& m : r.messages) texts << m.text;
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(texts, c.messages) << c.name;
    }
}

TEST_F(ChecksTest, PerceptionPaymentVoucherRules) {
    // The check does not search for repeats itself in these tests; it is told of one through the
    // duplicate flag.
    PaymentValues dup = payment("01", "05/01/2013", "0001");
    dup.duplicate = true;
    // Keeps the duplicate flag and changes only nuevo, so the pair of rows shows that the repeat
    // rule applies to new vouchers alone.
    PaymentValues dupModified = dup;
    dupModified.nuevo = false;
    // A type 55 voucher one day before the 17/11/2003 limit. The header date of 20/11/2003 is
    // later than the voucher's, which keeps the date-order rule from answering first.
    PaymentValues dua = payment("55", "16/11/2003", "001", "20/11/2003");
    dua.esRucKorva = true;
    dua.numero = QStringLiteral("000123");
    // Dated 15/02/2013 against period 201301, so it falls after the end of January and raises the
    // period question. The later header date leaves that question as the only message.
    PaymentValues question = payment("01", "15/02/2013", "0001", "20/02/2013");
    question.gsPeriodo = QStringLiteral("201301");
    // Type 07 with twelve digits before the decimal point, which must be refused as an invalid
    // total.
    PaymentValues credit = payment("07", "05/01/2013", "0001");
    credit.importe = QStringLiteral("123,456,789,012.00");
    // Same amount, and only the type changes to 01. This one must pass, so the limit on digits
    // depends on the voucher type.
    PaymentValues invoice = credit;
    invoice.tipo = QStringLiteral("01");
    const QString electronic = QStringLiteral(
        "Para los comprobantes de pago electrónicos con fecha de emisión mayor o igual a "
        "01/12/2012, sólo se permite el ingreso de caracteres alfanuméricos desde la segunda a la "
        "cuarta posición, si es que la primera posición del número de serie es la letra F.");
    // The double space before "es" is part of the expected text. Texts are compared exactly, so
    // tidying it here would fail both question rows.
    const QString periodQuestion = QStringLiteral(
        "La fecha del comprobante de pago  es mayor al período tributario por el cual esta "
        "declarando. ¿Desea continuar?");
    // On 05/01/2013, past the 01/12/2012 threshold, F1A2, B0A1 and e0A1 pass while 1A23 and E0A1
    // get the electronic text. The date order is tested on both sides: 11/01 against a header of
    // 10/01 is refused, and the same day is accepted. The period question appears twice with
    // identical values, so the reply alone decides the result.
    runPayments(
        {
            {"repeated new voucher", dup, false, {"Ya se ingresó este comprobante de pago"}},
            {"a modification is never repeated", dupModified, true, {}},
            {"F1A2", payment("01", "05/01/2013", "F1A2"), true, {}},
            {"1A23", payment("01", "05/01/2013", "1A23"), false, {electronic}},
            {"B0A1", payment("01", "05/01/2013", "B0A1"), true, {}},
            {"e0A1", payment("01", "05/01/2013", "e0A1"), true, {}},
            {"E0A1", payment("01", "05/01/2013", "E0A1"), false, {electronic}},
            {"E001 invoice 2009", payment("01", "10/05/2009", "E001"), true, {}},
            {"E001 ticket 2009",
             payment("12", "10/05/2009", "E001"),
             false,
             {"El número de serie es inválido."}},
            {"F1 too short",
             payment("01", "05/01/2013", "F1"),
             false,
             {"Debe registrar correctamente el número de serie."}},
            {"DUA before 17/11/2003",
             dua,
             false,
             {"La fecha de la DUA no puede ser anterior al 17/11/2003"}},
            {"period question, No", question, false, {periodQuestion}, {false}},
            {"period question, Yes", question, true, {periodQuestion}, {true}},
            {"after the perception voucher",
             payment("01", "11/01/2013", "0001", "10/01/2013"),
             false,
             {"La fecha de emisión del comprobante de pago no puede ser mayor a la Fecha de "
              "Emisión del comprobante de percepción."}},
            {"same day as the perception voucher",
             payment("01", "10/01/2013", "0001", "10/01/2013"),
             true,
             {}},
            {"credit note of 12 integer digits",
             credit,
             false,
             {"El valor total del comprobante de pago es invalido"}},
            {"invoice of 12 integer digits", invoice, true, {}},
        },
        validaDetPercepcion);
}

TEST_F(ChecksTest, WithholdingPaymentVoucherRules) {
    const QString electronic = QStringLiteral(
        "Para los comprobantes de pago electrónicos con fecha de emisión mayor o igual a "
        "01/12/2012, sólo se permite el ingreso de caracteres alfanuméricos desde la segunda a la "
        "cuarta posición, si es que la primera posición del número de serie es la letra F.");
    // Mid-April 2012 against period 201203 raises the period question. The table runs it with both
    // replies.
    PaymentValues question = payment("01", "15/04/2012", "0001");
    question.gsPeriodo = QStringLiteral("201203");
    const QString periodQuestion = QStringLiteral(
        "La fecha del comprobante de pago  es mayor al período tributario por el cual esta "
        "declarando. ¿Desea continuar?");
    // Eight zeros: the field is filled in, so what is refused is the value zero and not a missing
    // number.
    PaymentValues zeroNumber = payment("01", "15/12/2012", "0001");
    zeroNumber.numero = QStringLiteral("00000000");
    PaymentValues zeroTotal = payment("01", "15/12/2012", "0001");
    zeroTotal.importe = QStringLiteral("0.00");
    PaymentValues dup = payment("01", "15/12/2012", "0001");
    dup.duplicate = true;
    // Several series recur with different years because the rule in force depends on the issue
    // date. 0A01 gets the mensajeA1() text in August 2011 and the electronic text in December
    // 2012; E000 is refused in 2010 and passes in 2011; A001 must be numeric in 2008, but in 2009
    // the message also allows a leading E. The unfilled date mask must be reported as an invalid
    // date.
    runPayments(
        {
            {"FA01 in 2012", payment("01", "15/12/2012", "FA01"), true, {}},
            {"AB01 in 2012", payment("01", "15/12/2012", "AB01"), false, {electronic}},
            {"0A01 in 2012", payment("01", "15/12/2012", "0A01"), false, {electronic}},
            {"0A01 in 2011", payment("01", "01/08/2011", "0A01"), false, {mensajeA1()}},
            {"E001 invoice 2010", payment("01", "10/05/2010", "E001"), true, {}},
            {"E001 ticket 2010",
             payment("12", "10/05/2010", "E001"),
             false,
             {"El número de serie es inválido."}},
            {"E001 in 2008",
             payment("01", "10/05/2008", "E001"),
             false,
             {"La fecha de emisión para esta serie debe ser a partir del 2009"}},
            {"E000 in 2010",
             payment("01", "10/05/2010", "E000"),
             false,
             {"El número de serie no debe ser E000."}},
            {"E000 in 2011", payment("01", "10/05/2011", "E000"), true, {}},
            {"A001 in 2008",
             payment("01", "10/05/2008", "A001"),
             false,
             {"El número de serie debe ser numérico"}},
            {"A001 in 2009",
             payment("01", "10/05/2009", "A001"),
             false,
             {"El número de serie debe empezar con un dígito o la letra E"}},
            {"empty date", payment("01", "__/__/____", "0001"), false, {"La fecha no es válida"}},
            {"date after today",
             payment("01", "16/06/2020", "0001"),
             false,
             {"La fecha es mayor a la fecha del sistema"}},
            {"period question, Yes", question, true, {periodQuestion}, {true}},
            {"period question, No", question, false, {periodQuestion}, {false}},
            {"before 01/06/2002",
             payment("01", "15/05/2002", "0001"),
             false,
             {"La fecha del comprobante de pago es anterior al 01/06/2002. ¿Desea continuar?"}},
            {"zero number",
             zeroNumber,
             false,
             {"El número del  comprobante de pago no puede ser cero"}},
            {"zero total",
             zeroTotal,
             false,
             {"El valor total del comprobante de pago debe ser mayor a cero"}},
            {"repeated", dup, false, {"Ya se ingresó este comprobante de pago"}},
        },
        validaDetRetencion);
}

TEST_F(ChecksTest, SettlementHeaderRules) {
    // A number made only of zeros and an absent number have different messages, so each has its
    // own case.
    HeaderValues zeroNumber = header("15/03/2013", "0001");
    zeroNumber.numero = QStringLiteral("000");
    HeaderValues noNumber = header("15/03/2013", "0001");
    noNumber.numero.clear();
    // Breaks two RUC rules together, being the declarant's own and marked invalid. The expected
    // text is the own-RUC one, which fixes which of the two is reported first.
    HeaderValues own = header("15/03/2013", "0001");
    own.ruc = own.gsRuc;
    own.rucValid = false;
    // The last day of period 201803 must still be accepted; the April case, one day later with the
    // same period, must be refused.
    HeaderValues march = header("31/03/2018", "0001");
    march.gsPeriodo = QStringLiteral("201803");
    HeaderValues april = header("01/04/2018", "0001");
    april.gsPeriodo = QStringLiteral("201803");
    // Varies only the amount on an otherwise valid header. An empty text and a lone "." both count
    // as no amount entered, "0.00" counts as entered but too small, and "0.01" is the smallest
    // value accepted.
    auto amount = [](const char* a) {
        HeaderValues v = header("15/03/2013", "0001");
        v.importe = QLatin1String(a);
        return v;
    };
    const QString enterAmount = QStringLiteral("Ingrese el importe del comprobante de retención");
    // Each row pairs the values with the first message expected, and an empty message means the
    // header is accepted. The lower date limit is tested on both sides, with 31/01/2006 refused
    // and 01/02/2006 accepted.
    const QList<std::pair<HeaderValues, QString>> cases = {
        {own, "El RUC es igual al del declarante"},
        {header("15/03/2013", "01"), "La serie del comprobante de retención no es válida"},
        {noNumber, "El número del comprobante de retención no es válido"},
        {zeroNumber, "El número del comprobante de retención no puede ser cero"},
        {header("31/01/2006", "001"),
         "La fecha de retención de la liquidación de compra no puede ser menor al 01/02/2006"},
        {header("01/02/2006", "001"), ""},
        {header("__/__/____", "001"),
         "La fecha de retención de la liquidación de compra no es válida"},
        {march, ""},
        {april,
         "La liquidación de compra no puede ser deducido en el período tributario por el "
         "cual esta declarando"},
        {amount(""), enterAmount},
        {amount("."), enterAmount},
        {amount("0.00"), "El importe del comprobante de retención debe ser mayor o igual a 0.01"},
        {amount("0.01"), ""},
    };
    for (const auto& [v, message] : cases) {
        const CheckResult r = validaCabTercera(v);
        // These rows have no name, so the expected message serves as the label; it is blank for
        // the rows that should pass.
        EXPECT_EQ(r.ok, message.isEmpty()) << message.toStdString();
        // QList::value returns a default-constructed message when the list is empty, so accepted
        // rows compare equal to the empty text without an out-of-range access. Messages after the
        // first are not examined.
        EXPECT_EQ(r.messages.value(0).text, message);
    }
}

TEST_F(ChecksTest, QuestionAnsweredNoMovesTheFocusToTheDate) {
    // Same values as the period question in the perception table, repeated here to look at the
    // parts of the message that runPayments leaves out.
    PaymentValues v = payment("01", "15/02/2013", "0001", "20/02/2013");
    v.gsPeriodo = QStringLiteral("201301");
    const CheckResult r = validaDetPercepcion(v, [](const QString&) { return false; });
    // ASSERT stops the test before the indexing below if the list does not hold exactly one
    // message.
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0].channel, C::Question);
    EXPECT_EQ(r.messages[0].focus, QStringLiteral("mskFecEmiOri"));
}

}  // namespace
}  // namespace vouchers
