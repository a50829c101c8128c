/*
 * Decides whether the values of a voucher can be accepted, and gathers in a CheckResult the texts
 * to show, each with its channel and the control to focus. Three checks take headers (perception,
 * retention, settlement) and two take payment rows (perception, retention); they keep nothing
 * between calls. Rules run in a fixed order and, with few exceptions, the first failure ends the
 * check, so the order decides which message the user sees. Most series rules depend on the issue
 * date, which dateKey turns into a sortable key to be compared with kSerieE, kAlfanumericos and
 * kElectronicos.
 */
#include "vouchers/checks.h"

#include <optional>

#include "core/renta.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace vouchers {

using platform::vb::IsNumeric;
using platform::vb::Val;

namespace {

// ASCII digits alone count, unlike QChar::isDigit, which takes the digits of other scripts too.
// The null QChar that the checks use for the first character of an empty series is neither digit
// nor letter, so it fails both tests.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
// Plain A to Z in both cases. An accented letter or an Ñ is not a letter here, so it fails isAlnum
// as a first character, and letterAfterFirst does not see it further on.
bool isLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool isAlnum(QChar c) {
    return isDigit(c) || isLetter(c);
}

// Today in the form of the date fields, because the bounds of rango are texts. It is read from the
// platform's clock at each call, so a check run after midnight uses the new day.
QString todayText() {
    return platform::today().toString(QStringLiteral("dd/MM/yyyy"));
}

// The tests with no real upper limit pass 01/01/2500 as the upper bound.
bool rango(const QString& fecha, const QString& lower, const QString& upper) {
    return platform::goUtilitario()->RangoFecha(fecha, lower, upper);
}

// The voucher's yyyymm against the declaration's period, both as numbers.
bool afterPeriod(const QString& fecha, const QString& gsPeriodo) {
    const QDate d = QDate::fromString(fecha, QStringLiteral("dd/MM/yyyy"));
    // A text that is not a date answers "not after". The callers have already put the date through
    // rango and ValidaFechaActual, so that this rule only has to compare months.
    if (!d.isValid()) return false;
    // The month needs its leading zero: 05/03/2008 gives "200803", which is above the period
    // 200802, while "20083" would be a smaller number than any period of six digits. A voucher of
    // the period's own month is not after it.
    const QString ym =
        QString::number(d.year()) +
        platform::goUtilitario()->RellenaIzquierda(QString::number(d.month()), 2, QLatin1Char('0'));
    return Val(gsPeriodo) < Val(ym);
}

// Carries the result of one check while its rules run. Each check makes its own, so no message
// passes from one voucher to the next.
class Runner {
public:
    // Read `ok`, not the number of messages, to know the outcome: a question answered with yes
    // stays in the list while `ok` is left as it was.
    CheckResult r;
    // Records a failure; the check ends unless the caller goes on.
    bool fail(const QString& text, Channel channel, const QString& focus = QString()) {
        // Messages are appended, so a check that goes on after a failure can return several. The
        // constant false lets a rule record its failure and leave in one statement.
        r.ok = false;
        r.messages.append({text, channel, focus});
        return false;
    }
};

// Thousands separators do not change the settlement's amount tests.
QString sinComasText(QString text) {
    // Val stops at the first comma, as in Basic, so "1,234.50" would be read as 1. The parameter
    // is a copy and the caller's text keeps its commas.
    return text.remove(QLatin1Char(','));
}

const QString kSerieMal = QStringLiteral("Debe registrar correctamente el número de serie.");
const QString kSerieInvalida = QStringLiteral("El número de serie es inválido.");

// A failure found by a helper that does not know the form. The caller adds the control to focus
// when it records it.
struct Fault {
    QString text;
    Channel channel;
};

// The series of a payment voucher dated before alphanumeric series were
// allowed (date key `D`), past the letter test: the fault's text, empty
// when the series passes.
QString oldSeriesFault(const QString& serie, const QString& tipo, const QString& D) {
    // The order of the tests matters, since an E is not a digit. An E series dated before S09 must
    // get the text about 2009 first, or the numeric rule below would answer for it. E000 is
    // reached only from S09 on and for types other than 12. For example, "E001" of type 01 dated
    // after S09 passes every test, while "A001" of the same date stops at the last one.
    const QChar c = serie.isEmpty() ? QChar() : serie.at(0);
    const QString S09 = QLatin1String(kSerieE);
    if (c == 'E' && D < S09)
        return QStringLiteral("La fecha de emisión para esta serie debe ser a partir del 2009");
    if (c == 'E' && tipo == QLatin1String("12")) return kSerieInvalida;
    if (serie == QLatin1String("E000"))
        return QStringLiteral("El número de serie no debe ser E000.");
    if (D < S09 && !isDigit(c)) return QStringLiteral("El número de serie debe ser numérico");
    if (D >= S09 && !isDigit(c) && c != 'E')
        return QStringLiteral("El número de serie debe empezar con un dígito o la letra E");
    return QString();
}

// The total of a payment voucher: a number, not zero (`readsZero`: each
// voucher reads it its own way), and as "###########0.#0" writes it no
// longer than 14 characters for a credit note, 15 otherwise.
std::optional<Fault> paymentTotalFault(const QString& importe, const QString& tipo,
                                       bool readsZero) {
    // This test must stay ahead of `readsZero`: the caller works that flag out beforehand, and a
    // text such as "abc" reads as zero too, so the user would be told that the amount is zero
    // instead of being asked for one.
    if (!IsNumeric(importe))
        return Fault{QStringLiteral("Ingrese el valor total del comprobante de pago"),
                     Channel::Host};
    if (readsZero)
        return Fault{QStringLiteral("El valor total del comprobante de pago debe ser mayor a cero"),
                     Channel::Host};
    // The length counts the decimal separator, the two decimals and a minus sign. 15 characters
    // leave room for 12 whole digits and 14 for 11, so 123456789012.00 passes for type 01 and is
    // refused for type 07.
    const int limit = tipo == QLatin1String("07") ? 14 : 15;
    if (platform::vb::Format(platform::vb::CDbl(importe).value_or(0),
                             QStringLiteral("###########0.#0"))
            .size() > limit)
        return Fault{QStringLiteral("El valor total del comprobante de pago es invalido"),
                     Channel::Box};
    return std::nullopt;
}

}  // namespace

// Answer of the perception header check to a letter after the first position from kElectronicos
// on. The text is fixed: a change to the first letters or the date in the conditions does not
// reach it, and both must be edited together.
QString mensajeE1() {
    return QStringLiteral(
               "Para los comprobantes de pago electrónicos con fecha de emisión mayor o igual a ") +
           QStringLiteral("01/12/2012") +
           QStringLiteral(
               ", sólo se permite el ingreso de caracteres alfanuméricos desde la segunda a la "
               "cuarta posición, si es que la primera posición del número de serie es la letra F "
               "o P.");
}

// The retention header's counterpart of mensajeE1, with its own pair of letters in the text.
QString mensajeE2() {
    return QStringLiteral(
               "Para los comprobantes de pago electrónicos con fecha de emisión mayor o igual a ") +
           QStringLiteral("01/12/2012") +
           QStringLiteral(
               ", sólo se permite el ingreso de caracteres alfanuméricos desde la segunda a la "
               "cuarta posición, si es que la primera posición del número de serie es la letra F "
               "o R.");
}

// Names no date, which is why the checks can use it both for the span from kAlfanumericos to
// kElectronicos and for the older vouchers.
QString mensajeA1() {
    return QStringLiteral(
        "Para comprobantes de pago con la fecha de emisión que ha ingresado, no se permiten "
        "caracteres alfabéticos desde la segunda a la cuarta posición en el número de serie.");
}

// Used by the perception header check when the first character is neither a digit nor a letter.
QString mensajeA2() {
    return QStringLiteral("Para los comprobantes de pago con fecha de emisión mayor o igual a ") +
           QStringLiteral("19/07/2010") +
           QStringLiteral(
               " sólo se permite caracter alfanumérico en la primera posición del número de "
               "serie.");
}

// Nearly the wording of mensajeA2, but for the retention header and its payment rows. Keep them
// apart, as the user sees each text as it stands.
QString mensajeA3() {
    return QStringLiteral("Para los comprobantes de pago con fecha de emisión mayor o igual a ") +
           QStringLiteral("19/07/2010") +
           QStringLiteral(
               " sólo se permite el ingreso de caracter alfanumérico en la primera posición del "
               "número de serie.");
}

// Turns dd/MM/yyyy into yyyyMMdd, so that comparing texts compares dates: 19/07/2010 becomes
// "20100719". Nothing is validated, and the header checks use the key before their date rules have
// run. An empty date gives an empty key, which sorts before every limit and so falls under the
// rules for the oldest vouchers.
QString dateKey(const QString& fecha) {
    return fecha.mid(6, 4) + fecha.mid(3, 2) + fecha.mid(0, 2);
}

// Positions count from 1 and the first is left out, since it has rules of its own: "F0A1" with n =
// 4 answers true at position 3, "F001" answers false. A series shorter than n is read to its end,
// so the callers check the length beforehand.
bool letterAfterFirst(const QString& serie, int n) {
    for (int i = 2; i <= n && i <= serie.size(); ++i)
        if (isLetter(serie.at(i - 1))) return true;
    return false;
}

// Checks a perception header. The identity, series and number rules run only when `nuevoDecla` is
// set; the amount and date rules run in both cases.
CheckResult validaCabPercepcion(const HeaderValues& v, bool nuevoDecla) {
    Runner run;
    // The first character comes from the trimmed series, while the length loop and
    // letterAfterFirst read `v.serie` as entered, blanks included.
    const QString sT = v.serie.trimmed();
    const QChar F = sT.isEmpty() ? QChar() : sT.at(0);
    const QString D = dateKey(v.fecha);
    const bool K = v.K;
    const bool NO = !v.si;
    const QString& T = v.T;
    const bool t55or12 = T == QLatin1String("55") || T == QLatin1String("12");
    const QString E = QLatin1String(kElectronicos), A = QLatin1String(kAlfanumericos),
                  S09 = QLatin1String(kSerieE);
    const QString txtrucdes = QStringLiteral("txtrucdes"), txtSerDes = QStringLiteral("txtSerDes"),
                  txtNumDes = QStringLiteral("txtNumDes");

    // Returning true means "go on to the amount and dates", not "no failure": two of the rules
    // record a failure and still return true.
    auto seriesRules = [&]() -> bool {  // rules 1 to 27; false ends the check
        if (v.ruc == v.gsRuc)
            return run.fail(QStringLiteral("El RUC es igual al del declarante"), Channel::Box,
                            txtrucdes);
        // From here on K implies NO, as the pair of K and `v.si` has ended the check. The
        // conditions on H below count on it.
        if (K && v.si)
            return run.fail(
                QStringLiteral(
                    "Para este tipo de venta internas no puede ingresar el RUC de KORVA"),
                Channel::Box);
        if (!v.rucLengthOk)
            return run.fail(QStringLiteral("La longitud del RUC no es válida"), Channel::Box,
                            txtrucdes);
        if (!v.rucValid)
            return run.fail(QStringLiteral("El número de RUC no es válido"), Channel::Box,
                            txtrucdes);
        if (sT.size() < 3)
            return run.fail(QStringLiteral("La serie del comprobante de percepción no es válida"),
                            Channel::Box, txtSerDes);
        if (v.numero.trimmed().isEmpty())
            return run.fail(QStringLiteral("El número del comprobante de percepción no es válido"),
                            Channel::Box, txtNumDes);
        // Val gives 0 for a text that does not start with a number, so "000" and "abc" both end
        // here.
        if (Val(v.numero) <= 0)
            return run.fail(
                QStringLiteral("El número del comprobante de percepción no puede ser cero"),
                Channel::Box, txtNumDes);
        if (v.si && v.cmbText.trimmed().isEmpty())
            return run.fail(QStringLiteral("Debe indicar el tipo de comprobante"), Channel::Box,
                            QStringLiteral("cmbVenta"));
        // Three positions are required and examined for types 55 and 12 or with K, four otherwise.
        // The series "001" is long enough for type 12, but without K it gets kSerieMal for type
        // 01.
        const int n = (t55or12 || K) ? 3 : 4;
        for (int i = 2; i <= n; ++i)
            if (v.serie.size() < i) return run.fail(kSerieMal, Channel::Host);
        // Both facts are worked out once, after the length is known to be enough, and the two
        // passes below share them.
        const bool L = letterAfterFirst(v.serie, n);
        const bool digit = isDigit(F);
        // First pass, by agent and option.
        if (!K && D >= E && NO && !(F == 'F' || F == 'B' || F == 'P') && L)
            return run.fail(mensajeE1(), Channel::Host);
        // Between the two limits no first letter excuses a later one, so "F0A1" is refused here
        // even though the rule from kElectronicos on accepts it.
        if (!K && D >= A && D < E && NO && L) return run.fail(mensajeA1(), Channel::Host);
        // Ends every E series older than kAlfanumericos when NO holds, before the second pass gets
        // to its own rules for that letter.
        if (!K && D < A && NO && F == 'E') return run.fail(kSerieInvalida, Channel::Host);
        // With K the series must be digits in its three positions whatever the date, so "A01" and
        // "0A1" both stop here.
        if (K && (!digit || L)) return run.fail(kSerieInvalida, Channel::Host);
        // Second pass, by issue date.
        const bool H =
            T == QLatin1String("01") || T == QLatin1String("07") || T == QLatin1String("08") || NO;
        // The three branches cut the time line at A and E, the later limit first, so that exactly
        // one applies to a voucher. H separates types 01, 07 and 08, or any type under NO, from
        // the rest.
        if (D >= E) {
            if (!K && H && !(F == 'F' || F == 'e' || F == 'B' || F == 'P') && L)
                return run.fail(mensajeE1(), Channel::Host);
            if (!K && !H && t55or12 && (!digit || L)) {
                // The failure is recorded but the check goes on. A type 12 voucher with the series
                // "A01" and the amount 0 returns two messages, this one and the one about the
                // amount.
                run.fail(kSerieMal, Channel::Host);
                return true;  // the amount and date rules still run
            }
            if (K && !digit) return run.fail(kSerieInvalida, Channel::Host);
        } else if (D >= A) {
            if (!K && H && !isAlnum(F)) return run.fail(mensajeA2(), Channel::Host);
            // Under NO a later letter was already refused in the first pass, so this catches types
            // 01, 07 and 08 with `v.si`.
            if (!K && H && L) return run.fail(mensajeA1(), Channel::Host);
            if (!K && !H && t55or12 && (!digit || L)) {
                run.fail(kSerieMal, Channel::Host);
                return true;
            }
            // Types outside both groups are held to a leading digit alone; the later positions are
            // not examined for them in this span.
            if (!K && !H && !t55or12 && !digit) return run.fail(kSerieInvalida, Channel::Host);
            if (K && !digit) return run.fail(kSerieInvalida, Channel::Host);
        } else {
            if (L) return run.fail(mensajeA1(), Channel::Host);
            // An E gets this far only with `v.si` set, since the first pass has refused it under
            // NO and under K. The order is that of oldSeriesFault and for the same reason, but the
            // last rule answers with kSerieInvalida.
            if (F == 'E' && D < S09)
                return run.fail(
                    QStringLiteral(
                        "La fecha de emisión para esta serie debe ser a partir del 2009"),
                    Channel::Host);
            if (F == 'E' && T == QLatin1String("12"))
                return run.fail(kSerieInvalida, Channel::Host);
            if (sT == QLatin1String("E000"))
                return run.fail(QStringLiteral("El número de serie no debe ser E000."),
                                Channel::Host);
            if (D < S09 && !digit)
                return run.fail(QStringLiteral("El número de serie debe ser numérico"),
                                Channel::Host);
            if (D >= S09 && !digit && F != 'E') return run.fail(kSerieInvalida, Channel::Host);
        }
        return true;
    };
    // With `nuevoDecla` false the rules are not called at all, so such a header can pass with a
    // series or number that a new one could not have.
    if (nuevoDecla && !seriesRules()) return run.r;

    // Amount and date rules.
    const QString txtImpRet = QStringLiteral("txtImpRet"), fecha = QStringLiteral("MskFecEmiDes");
    // The number test goes first because Val reads as far as it can: "12abc" would count as 12 and
    // pass the minimum below, and an empty field would be told that it is too small.
    if (!IsNumeric(v.importe)) {
        run.fail(QStringLiteral("Ingrese el importe del comprobante de percepción"), Channel::Host,
                 txtImpRet);
        return run.r;
    }
    if (Val(v.importe) < 0.01) {
        run.fail(QStringLiteral(
                     "El importe del comprobante de percepción debe ser mayor o igual a 0.01"),
                 Channel::Host, txtImpRet);
        return run.r;
    }
    // The wide range from 1850 to today comes before the legal starting dates, so that an
    // impossible or future date gets the general message and not one about 2002 or 2005.
    if (!rango(v.fecha, QStringLiteral("01/01/1850"), todayText())) {
        run.fail(QStringLiteral("La fecha de emisión del comprobante de percepción no es válida"),
                 Channel::Host, fecha);
        return run.r;
    }
    if (!ValidaFechaActual(v.fecha)) {
        run.fail(QStringLiteral("La fecha no es válida"), Channel::Host, fecha);
        return run.r;
    }
    // The earliest date depends on NO: 14/10/2002 when it holds, 01/01/2005 otherwise. A date of
    // 10/03/2004 therefore passes in the first case and is refused in the second.
    if (NO && !rango(v.fecha, QStringLiteral("14/10/2002"), QStringLiteral("01/01/2500"))) {
        run.fail(QStringLiteral(
                     "La fecha del comprobante de percepción no puede ser menor al 14/10/2002"),
                 Channel::Host, fecha);
        return run.r;
    }
    if (!NO && !rango(v.fecha, QStringLiteral("01/01/2005"), QStringLiteral("01/01/2500"))) {
        run.fail(QStringLiteral("La fecha del comprobante de pago usado como comprobante de "
                                "percepción no puede ser menor al 01/01/2005"),
                 Channel::Host, fecha);
        return run.r;
    }
    // The month decides, not the day: for the period 200802 a voucher of 29/02/2008 passes and one
    // of 01/03/2008 is refused.
    if (afterPeriod(v.fecha, v.gsPeriodo)) {
        run.fail(QStringLiteral("El comprobante de percepción no puede ser deducido en el período "
                                "tributario por el cual esta declarando"),
                 Channel::Host, fecha);
        return run.r;
    }
    // Narrows the range only under NO, because the other case already starts in 2005. As the last
    // rule it needs no return of its own.
    if (v.esRucKorva && !rango(v.fecha, QStringLiteral("17/11/2003"), QStringLiteral("01/01/2500")))
        run.fail(QStringLiteral(
                     "La fecha de la liquidación de cobranza no puede ser anterior al 17/11/2003"),
                 Channel::Host, fecha);
    return run.r;
}

// Checks a retention header. As for perceptions, `nuevoDecla` turns on the identity, series and
// number rules, but here the series is examined before the number and always over four positions.
CheckResult validaCabRetencion(const HeaderValues& v, bool nuevoDecla) {
    Runner run;
    const QString sT = v.serie.trimmed();
    const QChar F = sT.isEmpty() ? QChar() : sT.at(0);
    const QString D = dateKey(v.fecha);
    const QString E = QLatin1String(kElectronicos), A = QLatin1String(kAlfanumericos);
    const QString serieMal = QStringLiteral("La serie del comprobante de retención no es válida");
    const QString txtrucdes = QStringLiteral("txtrucdes"), txtSerDes = QStringLiteral("txtSerDes"),
                  txtNumDes = QStringLiteral("txtNumDes");
    if (nuevoDecla) {
        // The comma operator runs from left to right: fail records the message first and only then
        // is `run.r` copied as the result. Swapping the two would return a result without the
        // failure.
        if (v.ruc == v.gsRuc)
            return run.fail(QStringLiteral("El RUC es igual al del declarante"), Channel::Box,
                            txtrucdes),
                   run.r;
        if (!v.rucLengthOk)
            return run.fail(QStringLiteral("La longitud del RUC no es válida"), Channel::Box,
                            txtrucdes),
                   run.r;
        if (!v.rucValid)
            return run.fail(QStringLiteral("El número de RUC no es válido"), Channel::Box,
                            txtrucdes),
                   run.r;
        for (int i = 2; i <= 4; ++i)
            if (v.serie.size() < i) return run.fail(kSerieMal, Channel::Host), run.r;
        const bool L = letterAfterFirst(v.serie, 4);
        // Letters after the first position are accepted from kElectronicos on when the series
        // starts with one of these four characters. The comparison is case sensitive, so "F0A1"
        // passes and "f0A1" does not.
        if (D >= E && !(F == 'B' || F == 'F' || F == 'R' || F == 'e') && L)
            return run.fail(mensajeE2(), Channel::Host), run.r;
        if (D < A) {
            // The loop above counted blanks, this test does not: "01" followed by two blanks is
            // four characters long and stops here.
            if (sT.size() < 3) return run.fail(serieMal, Channel::Box, txtSerDes), run.r;
            // Before kAlfanumericos the whole series must read as a number, so "E001" is refused
            // for a retention, while a perception can accept it.
            if (!IsNumeric(v.serie)) return run.fail(serieMal, Channel::Box, txtSerDes), run.r;
        }
        if (D >= A && D < E) {
            if (!isAlnum(F)) return run.fail(mensajeA3(), Channel::Host), run.r;
            if (L) return run.fail(mensajeA1(), Channel::Host), run.r;
            if (IsNumeric(v.serie) && Val(v.serie) < 0)
                return run.fail(serieMal, Channel::Box, txtSerDes), run.r;
        }
        if (v.numero.trimmed().isEmpty())
            return run.fail(QStringLiteral("El número del comprobante de retención no es válido"),
                            Channel::Box, txtNumDes),
                   run.r;
        if (Val(v.numero) <= 0)
            return run.fail(
                       QStringLiteral("El número del comprobante de retención no puede ser cero"),
                       Channel::Box, txtNumDes),
                   run.r;
    }
    const QString txtImpRet = QStringLiteral("txtImpRet"), fecha = QStringLiteral("MskFecEmiDes");
    if (!IsNumeric(v.importe))
        return run.fail(QStringLiteral("Ingrese el importe del comprobante de retención"),
                        Channel::Host, txtImpRet),
               run.r;
    if (Val(v.importe) < 0.01)
        return run.fail(
                   QStringLiteral(
                       "El importe del comprobante de retención debe ser mayor o igual a 0.01"),
                   Channel::Host, txtImpRet),
               run.r;
    if (!rango(v.fecha, QStringLiteral("01/01/1850"), todayText()))
        return run.fail(
                   QStringLiteral("La fecha de emisión del comprobante de retención no es válida"),
                   Channel::Host, fecha),
               run.r;
    if (!ValidaFechaActual(v.fecha))
        return run.fail(QStringLiteral("La fecha no es válida"), Channel::Host, fecha), run.r;
    // The starting date for retentions is 01/06/2002, with no second case like the one perceptions
    // have.
    if (!rango(v.fecha, QStringLiteral("01/06/2002"), QStringLiteral("01/01/2500")))
        return run.fail(
                   QStringLiteral(
                       "La fecha del comprobante de retención no puede ser menor al 01/06/2002"),
                   Channel::Host, fecha),
               run.r;
    if (afterPeriod(v.fecha, v.gsPeriodo))
        return run.fail(QStringLiteral("El comprobante de retención no puede ser deducido en el "
                                       "período tributario por el cual esta declarando"),
                        Channel::Host, fecha),
               run.r;
    return run.r;
}

// Checks one payment row of a perception. Some date rules ask the user instead of refusing,
// through `ask`; the call waits for the answer, and the rules after it run only on a yes.
CheckResult validaDetPercepcion(const PaymentValues& v, const Ask& ask) {
    Runner run;
    const QString S = v.serie;
    const QString sT = S.trimmed();
    const QChar c = sT.isEmpty() ? QChar() : sT.at(0);
    const QString D = dateKey(v.fecha);
    const QString E = QLatin1String(kElectronicos), A = QLatin1String(kAlfanumericos);
    const bool t55 = v.tipo == QLatin1String("55");
    // Type 55 has a series of three positions. The length loop and the letter test both use n, so
    // they must keep agreeing on it.
    const int n = t55 ? 3 : 4;
    const QString serie = QStringLiteral("TxtSerOri"), numero = QStringLiteral("txtNumOri"),
                  fecha = QStringLiteral("mskFecEmiOri"), importe = QStringLiteral("txtImporte");

    // Returns the result itself, so that each rule is a single return statement. It copies `run.r`
    // after the message is in.
    auto fail = [&](const QString& text, Channel ch, const QString& focus = QString()) {
        run.fail(text, ch, focus);
        return run.r;
    };
    // A row being edited would find itself among those already entered, so a duplicate counts only
    // for a new one.
    if (v.nuevo && v.duplicate)
        return fail(QStringLiteral("Ya se ingresó este comprobante de pago"), Channel::Host);
    if (sT.isEmpty())
        return fail(QStringLiteral("El número de serie del comprobante de pago no es válido"),
                    Channel::Box, serie);
    if (v.tipo.trimmed().isEmpty())
        return fail(QStringLiteral("Elija el tipo del comprobante de pago"), Channel::Box,
                    QStringLiteral("CmbRetencion"));
    for (int i = 2; i <= n; ++i)
        if (S.size() < i) return fail(kSerieMal, Channel::Host);
    const bool L = letterAfterFirst(S, n);
    if (D >= E) {
        if (!isAlnum(c))
            return fail(QStringLiteral("Solo se permiten caracteres alfanuméricos en la primera "
                                       "posición del número de serie"),
                        Channel::Host, serie);
        // Here a later letter needs F, B or a lower-case e in front. Type 55 passes through this
        // rule as well, but its own rule further down still demands digits.
        if (!(c == 'F' || c == 'B' || c == 'e') && L)
            return fail(QStringLiteral("Para los comprobantes de pago electrónicos con fecha de "
                                       "emisión mayor o igual a 01/12/2012, sólo se permite el "
                                       "ingreso de caracteres alfanuméricos desde la segunda a la "
                                       "cuarta posición, si es que la primera posición del número "
                                       "de serie es la letra F."),
                        Channel::Host);
    } else if (D >= A) {
        if (!isAlnum(c))
            return fail(
                QStringLiteral("Para los comprobantes de pago con fecha de emisión mayor o "
                               "igual a 19/07/2010 sólo se permite el ingreso de caracteres "
                               "alfanuméricos en la primera posición del número de serie"),
                Channel::Host, serie);
        if (L) return fail(mensajeA1(), Channel::Host);
    } else {
        // Measured without blanks, unlike the loop above: "001" and a blank pass there and are
        // refused here, unless `v.esRucKorva` lowers the minimum to three.
        if (!v.esRucKorva && sT.size() < 4)
            return fail(QStringLiteral("El número de serie del comprobante de pago no es válido"),
                        Channel::Box, serie);
        if (v.esRucKorva && sT.size() < 3)
            return fail(QStringLiteral("El número de serie de la DUA no es válida"), Channel::Box,
                        serie);
    }
    if (v.numero.trimmed().isEmpty())
        return fail(QStringLiteral("El número del comprobante de pago no es válido"), Channel::Box,
                    numero);
    if (Val(v.numero) <= 0)
        return fail(QStringLiteral("El número del  comprobante de pago no puede ser cero"),
                    Channel::Box, numero);
    // Kept in a variable because it also picks the message: a date after today is told so, while
    // 31/12/1899 is only called invalid.
    const bool notLater = ValidaFechaActual(v.fecha);
    if (!rango(v.fecha, QStringLiteral("01/01/1900"), todayText()) || !notLater)
        return fail(notLater ? QStringLiteral("La fecha no es válida")
                             : QStringLiteral("La fecha es mayor a la fecha del sistema"),
                    Channel::Host, fecha);
    // The question is recorded before it is asked, so the result shows it whatever the answer. A
    // missing callback counts as a no. On a no the same message receives the focus, instead of a
    // second one being added.
    auto question = [&](const QString& text) {
        run.r.messages.append({text, Channel::Question, QString()});
        if (ask && ask(text)) return true;
        run.r.ok = false;
        run.r.messages.last().focus = fecha;
        return false;
    };
    // The question sits to the right of &&, so the user is asked only when the date is in fact
    // after the period.
    if (afterPeriod(v.fecha, v.gsPeriodo) &&
        !question(QStringLiteral("La fecha del comprobante de pago  es mayor al período "
                                 "tributario por el cual esta declarando. ¿Desea continuar?")))
        return run.r;
    if (!rango(v.fecha, QStringLiteral("14/10/2002"), QStringLiteral("01/01/2500")) &&
        !question(QStringLiteral(
            "La fecha del comprobante de pago es anterior al 14/10/2002. ¿Desea continuar?")))
        return run.r;
    // The payment date is the lower bound here and the header's date the one tested: a payment of
    // 10/05/2010 under a header of 09/05/2010 is refused, while equal months or earlier payments
    // pose no problem.
    if (!rango(v.fechaCabecera, v.fecha, QStringLiteral("01/01/2500")))
        return fail(QStringLiteral("La fecha de emisión del comprobante de pago no puede ser mayor "
                                   "a la Fecha de Emisión del comprobante de percepción."),
                    Channel::Box, fecha);
    // Type 55 takes its own rules whatever the date and never reaches oldSeriesFault, whose letter
    // E has no place in a series that must be all digits.
    if (t55) {
        if (!rango(v.fecha, QStringLiteral("17/11/2003"), QStringLiteral("01/01/2500")))
            return fail(QStringLiteral("La fecha de la DUA no puede ser anterior al 17/11/2003"),
                        Channel::Box, fecha);
        if (!isDigit(c) || L) return fail(kSerieMal, Channel::Host);
    } else if (D < A) {
        if (L)
            return fail(QStringLiteral("Para comprobantes de pago con la fecha de emisión que ha "
                                       "ingresado, el número de serie no debe contener caracteres "
                                       "alfabéticos desde la segunda a cuarta posición del número "
                                       "de serie."),
                        Channel::Host);
        // L has just been ruled out, as oldSeriesFault expects, and it receives the trimmed
        // series, so its first character is the `c` used above.
        const QString fault = oldSeriesFault(sT, v.tipo, D);
        if (!fault.isEmpty()) return fail(fault, Channel::Host);
    }
    // The amount is read with CDbl, and one that does not convert counts as zero;
    // paymentTotalFault tells that case apart with its numeric test.
    if (const auto f =
            paymentTotalFault(v.importe, v.tipo, platform::vb::CDbl(v.importe).value_or(0) == 0))
        return fail(f->text, f->channel, importe);
    return run.r;
}

// Checks one payment row of a retention. It follows the perception's order, but without the cases
// for type 55 and `v.esRucKorva` and without comparing the row with the header's date.
CheckResult validaDetRetencion(const PaymentValues& v, const Ask& ask) {
    Runner run;
    const QString S = v.serie;
    const QString sT = S.trimmed();
    const QChar c = sT.isEmpty() ? QChar() : sT.at(0);
    const QString D = dateKey(v.fecha);
    const QString E = QLatin1String(kElectronicos), A = QLatin1String(kAlfanumericos);
    const QString serie = QStringLiteral("TxtSerOri"), numero = QStringLiteral("txtNumOri"),
                  fecha = QStringLiteral("mskFecEmiOri"), importe = QStringLiteral("txtImporte");
    const QString serieMal =
        QStringLiteral("El número de serie del comprobante de pago no es válido");
    auto fail = [&](const QString& text, Channel ch, const QString& focus = QString()) {
        run.fail(text, ch, focus);
        return run.r;
    };
    // Same contract as the question of the perception rows: recorded first, no callback means no,
    // and a no puts the focus on the date.
    auto question = [&](const QString& text) {
        run.r.messages.append({text, Channel::Question, QString()});
        if (ask && ask(text)) return true;
        run.r.ok = false;
        run.r.messages.last().focus = fecha;
        return false;
    };
    if (v.nuevo && v.duplicate)
        return fail(QStringLiteral("Ya se ingresó este comprobante de pago"), Channel::Host);
    if (sT.isEmpty()) return fail(serieMal, Channel::Box, serie);
    if (v.tipo.trimmed().isEmpty())
        return fail(QStringLiteral("Elija el tipo del comprobante de pago"), Channel::Box,
                    QStringLiteral("CmbRetencion"));
    // Every type needs four positions here, so the three-character series that type 55 may have in
    // a perception is refused.
    if (S.size() < 4) return fail(kSerieMal, Channel::Host);
    const bool L = letterAfterFirst(S, 4);
    if (D >= E) {
        if (!isAlnum(c))
            return fail(QStringLiteral("Para comprobantes de pago con la fecha de emisión que ha "
                                       "ingresado, sólo se permite el ingreso de caracter "
                                       "alfanumérico en la primera posición del número de serie."),
                        Channel::Host, serie);
        if (!(c == 'B' || c == 'F' || c == 'e') && L)
            return fail(QStringLiteral("Para los comprobantes de pago electrónicos con fecha de "
                                       "emisión mayor o igual a 01/12/2012, sólo se permite el "
                                       "ingreso de caracteres alfanuméricos desde la segunda a la "
                                       "cuarta posición, si es que la primera posición del número "
                                       "de serie es la letra F."),
                        Channel::Host);
    } else if (D >= A) {
        if (!isAlnum(c)) return fail(mensajeA3(), Channel::Host, serie);
        if (L) return fail(mensajeA1(), Channel::Host);
    } else if (sT.size() < 4) {
        return fail(serieMal, Channel::Box, serie);
    }
    if (v.numero.trimmed().isEmpty())
        return fail(QStringLiteral("El número del comprobante de pago no es válido"), Channel::Box,
                    numero);
    if (Val(v.numero) <= 0)
        return fail(QStringLiteral("El número del  comprobante de pago no puede ser cero"),
                    Channel::Box, numero);
    const bool notLater = ValidaFechaActual(v.fecha);
    const QString later = QStringLiteral("La fecha es mayor a la fecha del sistema");
    // A date after today fails this range too, so the text is chosen by `notLater`. The test that
    // follows catches a date that the range lets through and ValidaFechaActual does not.
    if (!rango(v.fecha, QStringLiteral("01/01/1900"), todayText()))
        return fail(notLater ? QStringLiteral("La fecha no es válida") : later, Channel::Host,
                    fecha);
    if (!notLater) return fail(later, Channel::Host, fecha);
    if (afterPeriod(v.fecha, v.gsPeriodo) &&
        !question(QStringLiteral("La fecha del comprobante de pago  es mayor al período "
                                 "tributario por el cual esta declarando. ¿Desea continuar?")))
        return run.r;
    // An early payment only raises a question, while the retention header refuses the same date
    // outright.
    if (!rango(v.fecha, QStringLiteral("01/06/2002"), QStringLiteral("01/01/2500")) &&
        !question(QStringLiteral(
            "La fecha del comprobante de pago es anterior al 01/06/2002. ¿Desea continuar?")))
        return run.r;
    // These rules for old series come after the questions, so the user may confirm a date and
    // still have the series refused.
    if (D < A) {
        if (L) return fail(mensajeA1(), Channel::Host);
        const QString fault = oldSeriesFault(sT, v.tipo, D);
        if (!fault.isEmpty()) return fail(fault, Channel::Host);
    }
    // Zero is judged with Val here and not with CDbl as for perceptions; the length limits are the
    // same.
    if (const auto f = paymentTotalFault(v.importe, v.tipo, Val(v.importe) == 0))
        return fail(f->text, f->channel, importe);
    return run.r;
}

// Checks the header of a purchase settlement. There is no `nuevoDecla`, so every rule runs each
// time, and the series is held to a length of three without blanks, with no rule that depends on
// the date.
CheckResult validaCabTercera(const HeaderValues& v) {
    Runner run;
    const QString txtrucdes = QStringLiteral("txtrucdes"), fecha = QStringLiteral("MskFecEmiDes"),
                  importe = QStringLiteral("txtImpRet");
    auto fail = [&](const QString& text, Channel ch, const QString& focus) {
        run.fail(text, ch, focus);
        return run.r;
    };
    if (v.ruc == v.gsRuc)
        return fail(QStringLiteral("El RUC es igual al del declarante"), Channel::Box, txtrucdes);
    if (!v.rucLengthOk)
        return fail(QStringLiteral("La longitud del RUC no es válida"), Channel::Box, txtrucdes);
    if (!v.rucValid)
        return fail(QStringLiteral("El número de RUC no es válido"), Channel::Box, txtrucdes);
    if (v.serie.trimmed().size() < 3)
        return fail(QStringLiteral("La serie del comprobante de retención no es válida"),
                    Channel::Box, QStringLiteral("txtSerDes"));
    if (v.numero.trimmed().isEmpty())
        return fail(QStringLiteral("El número del comprobante de retención no es válido"),
                    Channel::Box, QStringLiteral("txtNumDes"));
    if (Val(v.numero) <= 0)
        return fail(QStringLiteral("El número del comprobante de retención no puede ser cero"),
                    Channel::Box, QStringLiteral("txtNumDes"));
    if (!rango(v.fecha, QStringLiteral("01/01/1850"), todayText()))
        return fail(
            QStringLiteral("La fecha de retención de la liquidación de compra no es válida"),
            Channel::Host, fecha);
    if (!ValidaFechaActual(v.fecha))
        return fail(QStringLiteral("La fecha no es válida"), Channel::Host, fecha);
    // Settlements start at 01/02/2006, the latest of the fixed starting dates in these checks.
    if (!rango(v.fecha, QStringLiteral("01/02/2006"), QStringLiteral("01/01/2500")))
        return fail(QStringLiteral("La fecha de retención de la liquidación de compra no puede "
                                   "ser menor al 01/02/2006"),
                    Channel::Host, fecha);
    if (afterPeriod(v.fecha, v.gsPeriodo))
        return fail(QStringLiteral("La liquidación de compra no puede ser deducido en el período "
                                   "tributario por el cual esta declarando"),
                    Channel::Host, fecha);
    // The amount comes last here, after the dates, while the other two headers test it before
    // them. A voucher with both wrong shows the date's message.
    if (!IsNumeric(v.importe))
        return fail(QStringLiteral("Ingrese el importe del comprobante de retención"),
                    Channel::Host, importe);
    // The commas are dropped for this comparison alone; the numeric test above reads the text as
    // entered.
    if (Val(sinComasText(v.importe)) < 0.01)
        return fail(
            QStringLiteral("El importe del comprobante de retención debe ser mayor o igual a 0.01"),
            Channel::Host, importe);
    return run.r;
}

}  // namespace vouchers
