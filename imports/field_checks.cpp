/*
 * Checks import lines field by field and gives back either the normalised fields or one error
 * code. checkLine cuts a line at each bar and hands the field with its position to the validator
 * of the import kind; fee receipts have their own walk in feeLine. Validators may rewrite the
 * field in place and often set sCodError before testing, so the code counts only after a false
 * result. CheckState carries series, types, dates and flags from earlier fields to later ones, so
 * positions must be checked in rising order. buscoTasa stands apart and picks the rate text for a
 * period.
 */
#include "imports/field_checks.h"

#include "core/administracion.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace imports {

namespace {

using platform::trimBlanks;
using platform::vb::Val;

const platform::Utilitario& util() {
    // goUtilitario has to be set before the first field is checked, since the pointer is used as
    // it stands.
    return *platform::goUtilitario();
}

int code(QChar c) {
    return platform::cp1252Code(c);
}

// Reuses the filter for typed keys: it takes the cp1252 code of the character and answers 0 for a
// refused one.
bool docChar(QChar c) {
    return util().FiltraTeclaDocumento(code(c), false, false) != 0;
}
bool numChar(QChar c) {
    return util().FiltraTeclaNumerica(code(c), false) != 0;
}
// Every character passes the digit filter (no point admitted).
bool digitRun(QStringView t) {
    for (QChar ch : t)
        if (!numChar(ch)) return false;
    // An empty text gets here too and passes; where a field needs at least one digit, another test
    // has to see to it.
    return true;
}
// Plain A to Z in both cases. An accented letter or an Ñ is no letter here, so it does not count
// in the series rules either.
bool asciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
// Stricter than numChar: the typing filter also lets control characters such as the backspace
// through, this test does not.
bool digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString zeros(const QString& t, int n) {
    return util().RellenaIzquierda(t, n, QLatin1Char('0'));
}

double number(const QString& t) {
    const QString text = trimBlanks(t);
    if (const auto v = plainDecimal(text)) return *v;
    return text.toDouble();
}

// "0#" of a text that reads as a number; any other text unchanged.
QString twoDigits(const QString& t) {
    // One or two digits are their own "0#".
    if (!t.isEmpty() && t.size() <= 2 && digit(t.front()) && digit(t.back()))
        return t.size() == 2 ? t : QLatin1Char('0') + t;
    return isNumber(t) ? platform::vb::Format(number(t), QStringLiteral("0#")) : t;
}

// The number that a run of digits writes; -1 when a character is no digit.
int digitsValue(QStringView t) {
    // An empty run gives 0, not -1. The result is an int without an overflow test, which is enough
    // for the slices of two and four characters that fieldDate passes.
    int n = 0;
    for (QChar c : t) {
        if (!digit(c)) return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// A date written dd/mm/yyyy, between 01/01/1850 and 01/01/2500.
bool isDate(const QString& t) {
    if (t.size() != 10 || t.at(2) != QLatin1Char('/') || t.at(5) != QLatin1Char('/')) return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!digit(t.at(i))) return false;
    // Both limits belong to the range. The shape was tested above, so fieldDate can only fail here
    // on an impossible day such as 31/02/2010.
    static const QDate first(1850, 1, 1), last(2500, 1, 1);
    const QDate d = fieldDate(t);
    return d.isValid() && d >= first && d <= last;
}
// Turns 15/03/2010 into 20100315. With a fixed width and the year first, comparing two keys as
// text gives the order of the dates. The characters are read by index without a length test, so
// the text must have passed isDate.
QString dateKey(const QString& t) {
    // yyyy, mm and dd of dd/mm/yyyy.
    const QChar key[8] = {t[6], t[7], t[8], t[9], t[3], t[4], t[0], t[1]};
    return QString(key, 8);
}
bool afterPeriod(const QString& date, const QString& periodo) {
    // Digits alone read as their whole number.
    auto whole = [](QStringView t, qint64& out) {
        out = 0;
        for (QChar c : t) {
            if (!digit(c)) return false;
            out = out * 10 + (c.unicode() - u'0');
        }
        return !t.isEmpty() && t.size() <= 15;
    };
    qint64 year = 0, month = 0, period = 0;
    // The day plays no part: 15/03/2010 gives 2010 * 100 + 3 = 201003, which is after period
    // 201002 but not after 201003.
    if (date.size() >= 10 && whole(QStringView(date).mid(6, 4), year) &&
        whole(QStringView(date).mid(3, 2), month) && whole(periodo, period))
        return year * 100 + month > period;
    // Reached when one of the three parts is not a plain run of digits; both sides are then read
    // with Val instead.
    return Val(date.mid(6, 4) + date.mid(3, 2)) > Val(periodo);
}

// Any character from the second on is a letter.
bool letterTest(const QString& s) {
    // The first character is left out because it may be a letter in its own right: F001 holds no
    // letter for this test, FA01 does.
    for (int i = 1; i < s.size(); ++i)
        if (asciiLetter(s.at(i))) return true;
    return false;
}

bool inFirstHalf2001to2006(const QString& periodo) {
    // toInt gives 0 for a text it cannot read, so a malformed period falls outside the range and
    // the answer is false.
    const int y = periodo.left(4).toInt(), m = periodo.mid(4, 2).toInt();
    return y >= 2001 && y <= 2006 && m >= 1 && m <= 6;
}

// ---- Perceptions (P and PI) ----

// The width of the series columns of the perception tables.
constexpr int kSeriesColumn = 4;

// The series of a perception voucher against its date key (P field 4).
bool perceptionSeriesOk(const QString& s, const QString& key) {
    // An empty series yields a null character, which equals none of the letters below and is no
    // digit.
    const QChar c = s.isEmpty() ? QChar() : s.at(0);
    // The rule depends on the date of the voucher, newest rule first, so the order of these tests
    // matters. From 01/12/2012 the listed first characters pass whatever follows, and another one
    // passes when no letter follows: FA01 and 0001 are accepted, AB01 is not.
    if (key >= QLatin1String("20121201"))
        return c == QLatin1Char('F') || c == QLatin1Char('B') || c == QLatin1Char('P') ||
               c == QLatin1Char('e') || !letterTest(s);
    if (key >= QLatin1String("20100719")) {
        // Four characters may start with a letter or a digit but hold no further letter: A001
        // passes, AB01 does not. A shorter series, such as the three characters asked of the Korva
        // agent, has to start with a digit.
        if (s.size() > 3) return (asciiLetter(c) || digit(c)) && !letterTest(s);
        return digit(c);
    }
    // Under the oldest rule a leading E is accepted from 01/01/2009 on, with E000 as the
    // exception.
    if (c == QLatin1Char('E'))
        return !(key < QLatin1String("20090101") || s == QLatin1String("E000"));
    return digit(c);
}

bool invoiceType(const QString& t) {
    return t == QLatin1String("01") || t == QLatin1String("07") || t == QLatin1String("08");
}

// The series of a payment voucher against its date key (P field 9).
bool paymentSeriesOk(const QString& s, const QString& type, const QString& key) {
    const QChar c = s.isEmpty() ? QChar() : s.at(0);
    if (key >= QLatin1String("20121201")) {
        // From this date on, the series of a voucher that is not of type 01, 07 or 08 is not
        // examined at all.
        if (!invoiceType(type)) return true;
        return c == QLatin1Char('F') || c == QLatin1Char('B') || c == QLatin1Char('e') ||
               !letterTest(s);
    }
    if (key >= QLatin1String("20100719")) {
        // In this middle span the invoice types may start with a letter, while another type has to
        // start with a digit.
        if (invoiceType(type)) return (asciiLetter(c) || digit(c)) && !letterTest(s);
        return digit(c);
    }
    // An E is refused for type 12 at whatever date, and for the other types before 2009. What gets
    // past this test and the next one needs a leading digit before 2009, and a digit or an E from
    // then on.
    if (c == QLatin1Char('E') && (type == QLatin1String("12") || key < QLatin1String("20090101")))
        return false;
    if (s == QLatin1String("E000")) return false;
    if (key < QLatin1String("20090101")) return digit(c);
    return digit(c) || c == QLatin1Char('E');
}

// The codes of an amount field: the amount itself (and a "0"), too large,
// letters in it, and below 0.01.
struct AmountCodes {
    // Set first, so it is the code that remains for a plain 0 or for an amount without digits.
    const char* own;
    // Also given for an empty amount.
    const char* tooLarge;
    const char* letters;
    const char* belowCent;
};

// The voucher's own amount (P, withholding and settlement field 5).
const AmountCodes kVoucherAmount{"0905", "0908", "0906", "0905"};

// The rules of an amount field: empty or longer than 15 characters, or
// "0", fails at once (`stop`); then digits and one point, at most 12
// digits before the point or `wholeWidth` characters without one, and
// not below 0.01. Only the digits 0 to 9 count: the backspace and carriage
// return that the typing filter lets through are characters of a line
// here, and an amount without any digit (a point alone) is a zero amount.
bool amountRule(CheckState& s, const QString& Dato, const AmountCodes& codes, int wholeWidth,
                bool& stop) {
    // The tests after the first two do not return but overwrite the code, so the last one that
    // fails decides what is reported: 1a.2.3 first gets the code for letters and ends with 0907.
    stop = false;
    s.sCodError = QLatin1String(codes.own);
    if (Dato.isEmpty() || Dato.size() > 15) {
        s.sCodError = QLatin1String(codes.tooLarge);
        stop = true;
        return false;
    }
    if (Dato == QLatin1String("0")) {
        stop = true;
        return false;
    }
    bool ok = true;
    int points = 0, digits = 0;
    for (QChar ch : Dato) {
        if (ch == QLatin1Char('.'))
            ++points;
        else if (digit(ch))
            ++digits;
        else {
            s.sCodError = QLatin1String(codes.letters);
            ok = false;
        }
    }
    // The index of the point is also the number of characters before it. 123456789012.50 has its
    // point at 12 and passes; one more digit in front makes 13 and is too large. Without a point
    // the caller's width decides, so with 11 the text 123456789012 is refused.
    const int p = Dato.indexOf(QLatin1Char('.'));
    if (points > 1) {
        s.sCodError = QStringLiteral("0907");
        ok = false;
    } else if (p > 12 || (p < 0 && Dato.size() > wholeWidth)) {
        s.sCodError = QLatin1String(codes.tooLarge);
        ok = false;
    }
    // Catches amounts that are well formed but too small, such as 0.005 or 0.00. The early return
    // above sees only the exact text 0.
    if (isNumber(Dato) && number(Dato) < 0.01) {
        s.sCodError = QLatin1String(codes.belowCent);
        ok = false;
    }
    if (ok && digits == 0) {
        s.sCodError = QLatin1String(codes.own);
        ok = false;
    }
    return ok;
}

// The agent may not be the taxpayer the import is for, which gets its own code, 0221. The flag ok
// is only ever lowered here, so the caller has to pass it in as true.
bool agentRuc(const CheckContext& c, CheckState& s, const QString& d, bool& ok) {
    s.sCodError = QStringLiteral("0001");
    if (d == c.ruc) {
        s.sCodError = QStringLiteral("0221");
        ok = false;
    } else if (!util().ValidaRuc(d)) {
        ok = false;
    }
    // Kept even when the number is refused.
    s.sRucAgente = d;
    return ok;
}

}  // namespace

// Reads fixed places and does not look at the separators, so isDate has to vouch for the shape. A
// part with a character that is no digit gives an invalid QDate, and so does an impossible day,
// because QDate refuses it.
QDate fieldDate(const QString& t) {
    const QStringView v(t);
    const int y = digitsValue(v.mid(6, 4)), m = digitsValue(v.mid(3, 2)),
              d = digitsValue(v.left(2));
    return y < 0 || m < 0 || d < 0 ? QDate() : QDate(y, m, d);
}

// ---- P lines -------------------------------------------------------------------

bool ValidaTransferencia(const CheckContext& c, CheckState& s, QString& Dato, int Posicion) {
    // Dato is both input and output: the trimmed, zero-filled or negated text left here is what
    // checkLine stores in the result.
    Dato = trimBlanks(Dato);
    bool ok = true;
    // A reference into the state. checkLine writes sTipoComp once position 5 is accepted, so
    // positions 6 to 9 see the type of their own line.
    const QString& tipo = s.sTipoComp;
    switch (Posicion) {
        case 0:
            agentRuc(c, s, Dato, ok);
            // Remembered for the rest of the line: this agent has shorter series and numbers, its
            // own voucher type and a later first date.
            s.bAgenteKorva = Dato == core::kRucAdministracion;
            return ok;
        case 5: {
            s.sCodError = QStringLiteral("0900");
            if (Dato.size() > 2 || Dato.isEmpty()) return false;
            // A single digit gets its zero, 1 becoming 01, before the length is tested again; a
            // lone letter stays one character long and is refused.
            Dato = twoDigits(Dato);
            if (Dato.size() != 2) return false;
            if (!c.types.contains(Dato)) ok = false;
            // Type 55 belongs to this one agent, and the agent may use nothing but 55, 07 and 08.
            // Both rules replace the general code 0900 with their own.
            if (s.bAgenteKorva && Dato != QLatin1String("55") && Dato != QLatin1String("07") &&
                Dato != QLatin1String("08")) {
                s.sCodError = QStringLiteral("0952");
                ok = false;
            } else if (Dato == QLatin1String("55") && !s.bAgenteKorva) {
                s.sCodError = QStringLiteral("0953");
                ok = false;
            }
            // Stored only when accepted, since the series rules at positions 6 and 8 depend on it.
            if (ok) s.sTipoCP = Dato;
            return ok;
        }
        case 1:
        case 6: {
            // Positions 1 and 6 share their steps: first means the voucher's own series, otherwise
            // it is that of the payment voucher. Here only the form is tested. Whether the series
            // suits its date is settled at position 3 or 8, when the date is known.
            const bool first = Posicion == 1;
            s.sCodError = first ? QStringLiteral("0901") : QStringLiteral("0938");
            int n = 4;
            if (first && s.bAgenteKorva) n = 3;
            if (!first && s.bAgenteKorva && tipo == QLatin1String("55")) n = 3;
            const bool numeric = isNumber(Dato);
            // A series of another length is accepted when it is a number, because it is filled
            // with zeros below: 12 becomes 0012, or 012 where three characters are asked.
            if (Dato.size() != n) {
                if (!numeric) ok = false;
            } else if (first || invoiceType(s.sTipoCP)) {
                for (QChar ch : Dato)
                    if (!docChar(ch)) {
                        ok = false;
                        break;
                    }
            } else if (!digitRun(QStringView(Dato).mid(1))) {
                ok = false;
            }
            if (numeric) Dato = zeros(Dato, n);
            // A number of another length is let through above; its column
            // holds four characters.
            if (Dato.size() > kSeriesColumn) ok = false;
            (first ? s.sSerieCR : s.sSerieCP) = Dato;
            return ok;
        }
        case 2:
        case 7: {
            const bool first = Posicion == 2;
            s.sCodError = first ? QStringLiteral("0902") : QStringLiteral("0939");
            // The width depends on whose number it is: 8 as a rule, 15 for a payment voucher of
            // type 99, and 6 for the Korva agent's own vouchers, type 55 included.
            int w = 8;
            if (!first && tipo == QLatin1String("99")) w = 15;
            if (first && s.bAgenteKorva) w = 6;
            if (!first && s.bAgenteKorva && tipo == QLatin1String("55")) w = 6;
            // Filled before it is tested, so 25 becomes 00000025. A number made of zeros is then
            // refused by the test for a value above 0.
            Dato = zeros(Dato, w);
            if (Dato.size() > w || Dato.isEmpty()) return false;
            ok = digitRun(Dato);
            if (isNumber(Dato) && number(Dato) <= 0) ok = false;
            return ok;
        }
        case 3:
        case 8: {
            const bool first = Posicion == 3;
            s.sCodError = first ? QStringLiteral("0903") : QStringLiteral("0869");
            const bool valid = isDate(Dato);
            // Left empty for a text that is no date, because dateKey may not be called with one.
            const QString key = valid ? dateKey(Dato) : QString();
            if (!valid) {
                ok = false;
            } else {
                const QDate d = fieldDate(Dato);
                // A date after today skips the period tests below. It would mostly lie after the
                // period as well, and its code 0867 or 0868 would be overwritten.
                bool future = false;
                if (first && key < QLatin1String("20021014")) {
                    s.sCodError = QStringLiteral("0943");
                    ok = false;
                }
                // The code for this case is the 0869 set at the start; for a date after today the
                // next test replaces it.
                if (!first && (d < QDate(1900, 1, 1) || d > c.today)) ok = false;
                if (d > c.today) {
                    s.sCodError = first ? QStringLiteral("0867") : QStringLiteral("0868");
                    ok = false;
                    future = true;
                }
                if (!future) {
                    if (afterPeriod(Dato, c.periodo)) {
                        s.sCodError = first ? QStringLiteral("0933") : QStringLiteral("0932");
                        ok = false;
                    }
                    if (!first && s.sSerieCP.startsWith(QLatin1Char('E')) &&
                        key < QLatin1String("20090101")) {
                        s.sCodError = QStringLiteral("0965");
                        ok = false;
                    }
                }
            }
            // Step 7 compares dates; a text that is no date takes no part.
            if (first) {
                s.sFecPer = Dato;
                if (valid && s.bAgenteKorva && key < QLatin1String("20031117")) {
                    s.sCodError = QStringLiteral("0951");
                    ok = false;
                }
            } else if (valid) {
                // The payment may not be later than the perception: with a perception of
                // 10/03/2010, a payment of 11/03/2010 gets 0948. The stored date is tested again
                // because it is kept even when it is no date.
                if (isDate(s.sFecPer) && key > dateKey(s.sFecPer)) {
                    s.sCodError = QStringLiteral("0948");
                    ok = false;
                }
                if (tipo == QLatin1String("55") && key < QLatin1String("20031117")) {
                    s.sCodError = QStringLiteral("0954");
                    ok = false;
                }
            }
            // The series is judged last, and only under a date that passed the other tests. A
            // failure is reported with the code of the series field, 0901 or 0938, although the
            // field in hand is the date.
            if (ok) {
                const bool series = first ? perceptionSeriesOk(s.sSerieCR, key)
                                          : paymentSeriesOk(s.sSerieCP, s.sTipoCP, key);
                if (!series) {
                    s.sCodError = first ? QStringLiteral("0901") : QStringLiteral("0938");
                    ok = false;
                }
            }
            return ok;
        }
        case 4:
        case 9: {
            const bool first = Posicion == 4;
            // A credit note's amount has no bound of its own without a point.
            const bool credit = !first && tipo == QLatin1String("07");
            static const AmountCodes payment{"0944", "0945", "0906", "0905"};
            bool stop = false;
            ok = amountRule(s, Dato, first ? kVoucherAmount : payment, credit ? 15 : 11, stop);
            if (ok && credit) {
                // The minus sign added below takes one place, so 14 characters are the most that
                // still fit into 15.
                if (Dato.size() > 14) return false;
                // A credit note lowers the total, so its amount is stored negative: 150.50 stands
                // for -150.5 from here on.
                Dato = platform::valueText(-number(Dato));
            }
            return ok;
        }
        default:
            return true;
    }
}

// ---- PI lines ----------------------------------------------------------------------

bool ValidaTransferenciaPEVEIN(const CheckContext& c, CheckState& s, QString& Dato, int Posicion) {
    // Same plan as ValidaTransferencia, but with six positions, 0 to 5, and a single voucher on
    // the line.
    Dato = trimBlanks(Dato);
    bool ok = true;
    switch (Posicion) {
        case 0:
            agentRuc(c, s, Dato, ok);
            // Cleared because this kind has no special rules for that agent; its number is refused
            // outright just below with 0955.
            s.bAgenteKorva = false;
            if (Dato == core::kRucAdministracion) {
                s.sCodError = QStringLiteral("0955");
                ok = false;
            }
            return ok;
        case 1:
            s.sCodError = QStringLiteral("0956");
            if (Dato.size() > 2 || Dato.isEmpty()) return false;
            Dato = twoDigits(Dato);
            if (Dato.size() != 2) return false;
            // The type is kept for the series rules at positions 2 and 4. Type 55 is refused
            // afterwards with its own code, whether or not it is in the list.
            if (!c.types.contains(Dato))
                ok = false;
            else
                s.sTipoVenta = Dato;
            if (Dato == QLatin1String("55")) {
                s.sCodError = QStringLiteral("0953");
                ok = false;
            }
            return ok;
        case 2: {
            s.sCodError = QStringLiteral("0938");
            const bool numeric = isNumber(Dato);
            if (Dato.size() != 4 && !numeric) ok = false;
            // Four characters can read as a number without being four digits, for instance 1.50,
            // so the characters are tested too.
            if (Dato.size() == 4 && numeric && !digitRun(Dato)) ok = false;
            // For types 99 and 12 the series has to be a number; the others may carry letters.
            if ((s.sTipoVenta == QLatin1String("99") || s.sTipoVenta == QLatin1String("12")) &&
                !numeric)
                ok = false;
            if (numeric) Dato = zeros(Dato, 4);
            // A number of another length is let through above; its column
            // holds four characters.
            if (Dato.size() > kSeriesColumn) ok = false;
            s.sSerieCR = Dato;
            return ok;
        }
        case 3: {
            s.sCodError = QStringLiteral("0939");
            // sTipoComp already holds this line's type here, because checkLine sets it after
            // position 1 is accepted.
            const int w = s.sTipoComp == QLatin1String("99") ? 15 : 8;
            Dato = zeros(Dato, w);
            if (Dato.size() > w || Dato.isEmpty()) return false;
            ok = digitRun(Dato);
            if (isNumber(Dato) && number(Dato) <= 0) ok = false;
            return ok;
        }
        case 4: {
            s.sCodError = QStringLiteral("0869");
            if (!isDate(Dato)) return false;
            const QString key = dateKey(Dato);
            if (key < QLatin1String("20050101")) {
                s.sCodError = QStringLiteral("0957");
                ok = false;
            }
            if (fieldDate(Dato) > c.today) {
                s.sCodError = QStringLiteral("0868");
                // Leaves at once, so the period test below cannot replace the code 0868.
                return false;
            }
            if (afterPeriod(Dato, c.periodo)) {
                s.sCodError = QStringLiteral("0933");
                ok = false;
            }
            if (s.sSerieCR.startsWith(QLatin1Char('E')) && key < QLatin1String("20090101")) {
                s.sCodError = QStringLiteral("0965");
                ok = false;
            }
            if (ok) {
                // The series rule by date again, written out for this kind. It differs from the
                // perception rule in that a leading E is also refused for type 12 in the oldest
                // span, and the middle span has no case of its own for short series.
                const QString& sr = s.sSerieCR;
                const QChar ch = sr.isEmpty() ? QChar() : sr.at(0);
                bool series;
                if (key >= QLatin1String("20121201"))
                    series = ch == QLatin1Char('F') || ch == QLatin1Char('B') ||
                             ch == QLatin1Char('e') || !letterTest(sr);
                else if (key >= QLatin1String("20100719"))
                    series = (asciiLetter(ch) || digit(ch)) && !letterTest(sr);
                else if (ch == QLatin1Char('E'))
                    series = !(key < QLatin1String("20090101") ||
                               s.sTipoVenta == QLatin1String("12") || sr == QLatin1String("E000"));
                else
                    series = digit(ch);
                if (!series) {
                    s.sCodError = QStringLiteral("0938");
                    ok = false;
                }
            }
            return ok;
        }
        case 5: {
            // A credit note's amount may take 12 digits without a point.
            static const AmountCodes payment{"0944", "0945", "0970", "0905"};
            bool stop = false;
            // Without a point, type 07 may have 12 digits and the other types 11. The amount keeps
            // its sign here, unlike the credit notes of P lines.
            return amountRule(s, Dato, payment, s.sTipoComp == QLatin1String("07") ? 12 : 11, stop);
        }
        default:
            return true;
    }
}

// ---- Withholding vouchers ------------------------------------------------------------

namespace {

// Looks at the second to the fourth character and at capitals only, so it is narrower than
// letterTest, which takes both cases up to the end of the text.
bool holdsLetter(const QString& s) {
    for (int i = 1; i < 4 && i < s.size(); ++i)
        if (s.at(i) >= QLatin1Char('A') && s.at(i) <= QLatin1Char('Z')) return true;
    return false;
}

bool withholdingSeriesOk(const QString& s, const QString& d) {
    // The later tests assume four characters; a shorter series is refused whatever its date.
    if (s.size() < 4) return false;
    const QChar c = s.at(0);
    if (d >= QLatin1String("20121201"))
        return c == QLatin1Char('F') || c == QLatin1Char('B') || c == QLatin1Char('R') ||
               !holdsLetter(s);
    if (d >= QLatin1String("20100719")) return (asciiLetter(c) || digit(c)) && !holdsLetter(s);
    // Withholding vouchers have no exception for E000 here, unlike perception vouchers; the date
    // alone decides.
    if (c == QLatin1Char('E')) return d >= QLatin1String("20090101");
    return digit(c);
}

bool withholdingPaymentSeriesOk(const QString& s, const QString& type, const QString& d) {
    if (s.size() < 4) return false;
    const QChar c = s.at(0);
    if (d >= QLatin1String("20121201")) {
        // Types other than 01, 07 and 08 are not examined from 19/07/2010 on, as the next block
        // repeats. In paymentSeriesOk that freedom starts only on 01/12/2012.
        if (!invoiceType(type)) return true;
        return c == QLatin1Char('F') || c == QLatin1Char('B') || !holdsLetter(s);
    }
    if (d >= QLatin1String("20100719")) {
        if (!invoiceType(type)) return true;
        return (asciiLetter(c) || digit(c)) && !holdsLetter(s);
    }
    if (c == QLatin1Char('E') && (type == QLatin1String("12") || d < QLatin1String("20090101")))
        return false;
    if (s == QLatin1String("E000")) return false;
    // Before 2009 an E has already been refused above; the date is asked here once more, so the
    // line holds on its own.
    return digit(c) || (c == QLatin1Char('E') && d >= QLatin1String("20090101"));
}

bool numberRule(CheckState& s, QString& Dato, int w) {
    // The filled text replaces the field and is what gets stored: with width 8, 123 becomes
    // 00000123. A number of zeros fails the value test below.
    Dato = zeros(Dato, w);
    const QString t = trimBlanks(Dato);
    if (t.isEmpty() || t.size() > w) return false;
    bool ok = digitRun(Dato);
    if (isNumber(Dato) && number(Dato) <= 0) ok = false;
    (void)s;
    return ok;
}

// The date rules of 11.204; `payment` selects the payment voucher's codes.
bool withholdingDate(const CheckContext& c, CheckState& s, const QString& Dato, bool payment,
                     bool& stop) {
    bool ok = true;
    // Raised where the rest of the rules makes no sense: the text is no date, or the date lies
    // after today.
    stop = false;
    s.sCodError = payment ? QStringLiteral("0869") : QStringLiteral("0903");
    if (!isDate(Dato)) {
        stop = true;
        return false;
    }
    const QDate d = fieldDate(Dato);
    // The first accepted day for the voucher itself is 01/06/2002. A payment may be older, back to
    // 01/01/1900.
    if (!payment && d < QDate(2002, 6, 1)) {
        s.sCodError = QStringLiteral("0943");
        ok = false;
    }
    if (payment && (d < QDate(1900, 1, 1) || d > c.today)) {
        s.sCodError = QStringLiteral("0869");
        ok = false;
    }
    if (d > c.today) {
        s.sCodError = payment ? QStringLiteral("0868") : QStringLiteral("0867");
        // Leaving here keeps the code for a date after today from being replaced by the period
        // code.
        stop = true;
        return false;
    }
    if (afterPeriod(Dato, c.periodo)) {
        s.sCodError = payment ? QStringLiteral("0932") : QStringLiteral("0933");
        ok = false;
    }
    // A series with E did not exist for payments before 2009, so the date is refused with 0948.
    // This needs the series from position 6 in the state.
    if (payment && s.sSerieCP.startsWith(QLatin1Char('E')) && d < QDate(2009, 1, 1)) {
        s.sCodError = QStringLiteral("0948");
        ok = false;
    }
    return ok;
}

}  // namespace

bool ValidaTransferenciaRetencion(const CheckContext& c, CheckState& s, QString& Dato,
                                  int Posicion) {
    Dato = trimBlanks(Dato);
    bool ok = true;
    bool stop = false;
    switch (Posicion) {
        case 0:
            return agentRuc(c, s, Dato, ok);
        case 1:
            s.sCodError = QStringLiteral("0901");
            // Filled whether or not it is a number, so F1 becomes 00F1 and goes on to the
            // character test. Position 6 fills numbers only.
            Dato = zeros(Dato, 4);
            if (trimBlanks(Dato).size() != 4) return false;
            for (QChar ch : Dato)
                if (!docChar(ch)) {
                    ok = false;
                    break;
                }
            s.sSerieCR = trimBlanks(Dato);
            return ok;
        case 2:
            s.sCodError = QStringLiteral("0902");
            return numberRule(s, Dato, 8);
        case 3:
            ok = withholdingDate(c, s, Dato, false, stop);
            // dateKey can be called here because ok implies that the text passed isDate. A series
            // that does not suit the date gets 0901, the code of its own field.
            if (ok && !withholdingSeriesOk(s.sSerieCR, dateKey(Dato))) {
                s.sCodError = QStringLiteral("0901");
                ok = false;
            }
            return ok;
        case 4:
            return amountRule(s, Dato, kVoucherAmount, 11, stop);
        case 5:
            s.sCodError = QStringLiteral("0900");
            if (Dato.isEmpty() || Dato.size() > 2) return false;
            Dato = twoDigits(Dato);
            if (Dato.size() != 2) return false;
            // Returns before sTipoCP is set, so the later positions work with an accepted type.
            if (!c.types.contains(Dato)) return false;
            s.sTipoCP = Dato;
            return true;
        case 6:
            s.sCodError = QStringLiteral("0938");
            // Only a number is filled: 1 becomes 0001, while F1 keeps its two characters and is
            // refused by the length test.
            if (isNumber(Dato)) Dato = zeros(Dato, 4);
            if (trimBlanks(Dato).size() != 4) return false;
            for (QChar ch : Dato)
                if (util().FiltraTeclaDocumento(code(ch), true, false) == 0) {
                    ok = false;
                    break;
                }
            s.sSerieCP = trimBlanks(Dato);
            return ok;
        case 7:
            s.sCodError = QStringLiteral("0939");
            // Type 99 has numbers of up to 15 digits; the type comes from position 5 of the same
            // line.
            return numberRule(s, Dato, s.sTipoCP == QLatin1String("99") ? 15 : 8);
        case 8:
            ok = withholdingDate(c, s, Dato, true, stop);
            if (ok && !withholdingPaymentSeriesOk(s.sSerieCP, s.sTipoCP, dateKey(Dato))) {
                s.sCodError = QStringLiteral("0938");
                ok = false;
            }
            return ok;
        case 9: {
            const bool credit = s.sTipoCP == QLatin1String("07");
            static const AmountCodes payment{"0944", "0945", "0946", "0944"};
            ok = amountRule(s, Dato, payment, credit ? 15 : 11, stop);
            // As for P lines, the amount of a credit note is stored negative and needs a free
            // place for the sign. After an early stop there is no amount to turn round.
            if (!stop && credit) {
                if (Dato.size() > 14) return false;
                if (ok) Dato = platform::valueText(-number(Dato));
            }
            return ok;
        }
        default:
            return true;
    }
}

// ---- Purchase settlements --------------------------------------------------------------

bool ValidaTransferenciaLiquidacion(const CheckContext& c, CheckState& s, QString& Dato,
                                    int Posicion) {
    Dato = trimBlanks(Dato);
    bool ok = true;
    bool stop = false;
    switch (Posicion) {
        case 0:
            return agentRuc(c, s, Dato, ok);
        case 1:
            s.sCodError = QStringLiteral("0901");
            // The width follows the period of the import, not the date of the voucher. Before
            // 201712 a series has up to three digits, so 7 becomes 007; from then on it has four
            // and becomes 0007.
            if (c.periodo < QLatin1String("201712")) {
                if (Dato.isEmpty() || Dato.size() > 3) return false;
                Dato = zeros(Dato, 3);
                return digitRun(Dato);
            }
            if (Dato.isEmpty() || Dato.size() > 4) return false;
            Dato = zeros(Dato, 4);
            // The one series with a letter that is admitted. It has to be tested before the
            // digits, which would refuse it.
            if (Dato == QLatin1String("E001")) return true;
            if (!digitRun(Dato)) {
                s.sCodError = QStringLiteral("0951");
                return false;
            }
            return true;
        case 2:
            s.sCodError = QStringLiteral("0902");
            // Settlement numbers are not filled with zeros: up to 15 digits are stored as they
            // were written.
            if (Dato.isEmpty() || Dato.size() > 15) return false;
            ok = digitRun(Dato);
            if (isNumber(Dato) && number(Dato) <= 0) ok = false;
            return ok;
        case 3: {
            s.sCodError = QStringLiteral("0903");
            if (!isDate(Dato)) return false;
            const QDate d = fieldDate(Dato);
            // The first accepted day is 01/02/2006. The test goes on afterwards, so a date that is
            // also after today is reported with 0867.
            if (d < QDate(2006, 2, 1)) {
                s.sCodError = QStringLiteral("0943");
                ok = false;
            }
            if (d > c.today) {
                s.sCodError = QStringLiteral("0867");
                // Leaves at once so that the period test does not replace the code.
                return false;
            }
            if (afterPeriod(Dato, c.periodo)) {
                s.sCodError = QStringLiteral("0933");
                ok = false;
            }
            return ok;
        }
        case 4:
            return amountRule(s, Dato, kVoucherAmount, 11, stop);
        default:
            return true;
    }
}

// ---- Fee receipts -----------------------------------------------------------------------

namespace {

bool nameCheck(CheckState& s, QString& Dato, const char* own) {
    s.sCodError = QLatin1String(own);
    bool ok = true;
    // The code of the field itself, passed in by the caller, is reported for an empty name.
    // Positions 4 and 5 accept an empty one before they call this.
    if (Dato.isEmpty()) return false;
    // A long name is cut, not refused, and the shortened text is what gets stored.
    if (Dato.size() > 20) Dato = Dato.left(20);
    // 0xD1 and 0xF1 are Ñ and ñ. They are replaced before ValidaNombre sees the name, so the order
    // of these two steps matters.
    if (Dato.contains(QChar(0xD1)) || Dato.contains(QChar(0xF1)))
        Dato = util().ReemplazaEnie(trimBlanks(Dato));
    if (!util().ValidaNombre(Dato)) {
        s.sCodError = QStringLiteral("0239");
        ok = false;
    }
    if (trimBlanks(Dato).isEmpty()) ok = false;
    return ok;
}

bool rucRuleOk(const DocumentRule& r, const QString& n) {
    // Without a rule nothing passes, so the rule has to be loaded before fee receipts are checked.
    if (!r.found || trimBlanks(n).isEmpty()) return false;
    const int len = trimBlanks(n).size();
    // The length is either the exact one or an upper limit: with length 11 and exact set, 10
    // characters fail; without it they pass.
    const bool length = r.exact ? len == r.length : len <= r.length;
    bool chars = true;
    for (QChar ch : n)
        if (r.digitsOnly ? !digit(ch) : !(asciiLetter(ch) || digit(ch) || ch == QLatin1Char('-')))
            chars = false;
    return length && chars;
}

}  // namespace

bool Val_Transf_CVS(const CheckContext& c, CheckState& s, QString& Dato, int Posicion) {
    Dato = trimBlanks(Dato);
    bool ok = true;
    switch (Posicion) {
        case 0:
            // Positions 0 and 1 do not come from the file: feeLine puts the taxpayer and the
            // period of the import in front of the line.
            if (Dato != c.ruc) {
                s.sCodError = QStringLiteral("0870");
                return false;
            }
            return true;
        case 1: {
            if (Dato.size() != 6) {
                s.sCodError = QStringLiteral("0850");
                ok = false;
            }
            const QString now = c.today.toString(QStringLiteral("yyyyMM"));
            // Compared as text, which follows the calendar for yyyymm. The range runs from 199301
            // to the month of today.
            if (Dato > now || Dato < QLatin1String("199301")) {
                s.sCodError = QStringLiteral("0851");
                ok = false;
            }
            const double m = Val(Dato.right(2));
            // The month must be 1 to 12, which the text comparison does not ensure: 200213 lies
            // between 200212 and 200301. The field also has to match the period of the import.
            if (m < 1 || m > 12 || Val(Dato) != Val(c.periodo)) {
                s.sCodError = QStringLiteral("0851");
                ok = false;
            }
            return ok;
        }
        case 2:
            s.sCodError = QStringLiteral("0852");
            if (Dato == c.ruc) {
                s.sCodError = QStringLiteral("0221");
                ok = false;
            }
            if (util().EstadoRuc(Dato) == 5) ok = false;
            // Runs after the other two tests but sets no code, so 0221 stays in place for a
            // receipt of the taxpayer itself.
            if (!rucRuleOk(c.rucRule, Dato)) ok = false;
            return ok;
        case 3:
            return nameCheck(s, Dato, "0853");
        case 4:
        case 5:
            // These two name fields may be empty; the one at position 3 may not.
            if (Dato.isEmpty()) return true;
            return nameCheck(s, Dato, Posicion == 4 ? "0854" : "0855");
        case 7:
            s.sCodError = QStringLiteral("0857");
            // Filled first, so a short series such as 12 is tested and stored as 0012.
            Dato = zeros(Dato, 4);
            if (trimBlanks(Dato).size() != 4) ok = false;
            for (QChar ch : Dato)
                if (!docChar(ch)) ok = false;
            return ok;
        case 8:
            s.sCodError = QStringLiteral("0858");
            Dato = zeros(Dato, 8);
            if (Val(Dato) != 0 && trimBlanks(Dato).size() != 8) ok = false;
            // A run of zeros of any length reads as zero; its column holds 8.
            if (Dato.size() > 8) ok = false;
            if (!digitRun(Dato)) ok = false;
            return ok;
        case 9: {
            s.sCodError = QStringLiteral("0859");
            if (!isDate(Dato)) return false;
            if (fieldDate(Dato) > c.today) {
                s.sCodError = QStringLiteral("0867");
                ok = false;
            }
            if (afterPeriod(Dato, c.periodo)) {
                s.sCodError = QStringLiteral("0868");
                ok = false;
            }
            return ok;
        }
        case 10: {
            s.sCodError = QStringLiteral("0860");
            if (Dato.isEmpty() || Dato == QLatin1String("0")) ok = false;
            // Only the digits 0 to 9 count, as for the other amounts.
            int points = 0, digits = 0;
            for (QChar ch : Dato) {
                if (ch == QLatin1Char('.'))
                    ++points;
                else if (digit(ch))
                    ++digits;
                else {
                    s.sCodError = QStringLiteral("0869");
                    ok = false;
                }
            }
            // Without a point every digit stands before it: more than 12 are
            // too many with a point or without one (twenty 9s would be stored
            // as 1E+20).
            const int p = Dato.indexOf(QLatin1Char('.'));
            // A second point is reported before the size: 1.2.3 gives 0861. With one point, up to
            // 12 digits may stand in front of it.
            if (points > 1) {
                s.sCodError = QStringLiteral("0861");
                ok = false;
            } else if (p > 12 || (p < 0 && Dato.size() > 12)) {
                s.sCodError = QStringLiteral("0862");
                ok = false;
            }
            // A point alone is no number: a zero amount.
            if (ok && digits == 0) ok = false;
            return ok;
        }
        case 11:
            s.sCodError = QStringLiteral("0863");
            // Cleared first, so that a refused field does not leave the value of the line before
            // in the state, where position 14 reads it.
            s.gsIndRenta.clear();
            if (Dato.size() != 1 || (Dato != QLatin1String("1") && Dato != QLatin1String("0")))
                return false;
            // bSuperaTope was set by feeLine from the amount at position 10. With an amount over
            // the limit, a 0 is refused in January to June of 2001 to 2006.
            if (Dato == QLatin1String("0") && inFirstHalf2001to2006(c.periodo) && s.bSuperaTope) {
                s.sCodError = QStringLiteral("0878");
                return false;
            }
            s.gsIndRenta = Dato;
            return true;
        case 12:
            if (Val(c.periodo) >= 199901) {
                // From 199901 on, whatever the file says is replaced by the rate of the context,
                // and the field cannot fail.
                Dato = c.tasaRenta;
                return true;
            }
            s.sCodError = QStringLiteral("0864");
            // A search inside the text, which suits the joined rates that buscoTasa returns for
            // periods before 1999: 0.10 is found in 0.15-0.10-.
            if (!Dato.isEmpty() && !c.tasaRenta.contains(Dato)) return false;
            return true;
        case 13: {
            s.sCodError = QStringLiteral("0865");
            s.gsIndIes.clear();
            // The field is asked for up to 200411 and must be empty from 200412 on; a 0 or 1 given
            // after that is refused with 0904.
            const bool from200412 = c.periodo >= QLatin1String("200412");
            if (Dato.size() == 1) {
                if (Dato != QLatin1String("1") && Dato != QLatin1String("0")) return false;
                const int y = c.periodo.left(4).toInt(), m = c.periodo.mid(4, 2).toInt();
                // Comes before the test of 200412, so its code 0879 wins when both apply.
                if (Dato == QLatin1String("0") && y >= 2001 && m >= 1 && m <= 6 && s.bSuperaTope) {
                    s.sCodError = QStringLiteral("0879");
                    return false;
                }
                s.gsIndIes = Dato;
                if (from200412) {
                    s.sCodError = QStringLiteral("0904");
                    return false;
                }
                return true;
            }
            if (from200412) {
                if (!Dato.isEmpty()) {
                    s.sCodError = QStringLiteral("0904");
                    return false;
                }
                return true;
            }
            // Before 200412 an empty field, or one longer than a character, ends here with 0865.
            return false;
        }
        case 14:
            // From 200101 on the field has to stay empty. The rules below apply to older periods
            // only.
            if (c.periodo >= QLatin1String("200101")) {
                if (!Dato.isEmpty()) {
                    s.sCodError = QStringLiteral("0872");
                    return false;
                }
                return true;
            }
            s.sCodError = QStringLiteral("0866");
            // A number is expected only where one of the two indicators is 0; otherwise the field
            // has to be empty. Both were stored at positions 11 and 13 of the same line.
            if (s.gsIndRenta != QLatin1String("0") && s.gsIndIes != QLatin1String("0")) {
                if (!Dato.isEmpty()) {
                    s.sCodError = QStringLiteral("0872");
                    return false;
                }
                return true;
            }
            if (Val(c.periodo) < 199601) {
                s.sCodError = QStringLiteral("0871");
                ok = false;
            }
            if (Dato.size() > 8) ok = false;
            if (!digitRun(Dato)) ok = false;
            // Brings the number to eight digits: 123 becomes 00000123.
            if (isNumber(Dato))
                Dato = platform::vb::Format(number(Dato), QStringLiteral("0000000#"));
            return ok;
        default:
            return true;
    }
}

// ---- The walk of a line -----------------------------------------------------------------

namespace {

// Builds a fresh result, so the fields collected before the failure are dropped and the caller
// gets the code alone.
LineCheck refuse(const QString& code) {
    LineCheck r;
    r.code = code;
    return r;
}

LineCheck feeLine(const CheckContext& c, CheckState& s, const QString& line) {
    LineCheck r;
    // The slots count from 1: a field at position 3 goes into slot 4. Slot 0 and the slots after
    // 15 stay empty.
    r.fields = QStringList(21, QString());
    const int bar = line.indexOf(QLatin1Char('|'));
    // Tests the first field of the file's own line, before anything is put in front of it. A
    // heading line, for example, stops here with 0200.
    if (!isNumber(bar < 0 ? line : line.left(bar))) return refuse(QStringLiteral("0200"));
    // Lets positions 0 and 1 run through the same walk as the fields of the file, which therefore
    // begin at position 2.
    QString rest = c.ruc + QLatin1Char('|') + c.periodo + QLatin1Char('|') + line;
    int fieldNumber = 1;
    while (!rest.isEmpty()) {
        const int pos = fieldNumber - 1;
        const int p = rest.indexOf(QLatin1Char('|'));
        QString field;
        if (p <= 0) {
            // An empty field: "|" at once, or no "|" left.
            if (p == 0)
                rest = rest.mid(1);
            else
                rest.clear();
            // The two optional names may be empty. They still go on to Val_Transf_CVS, which
            // accepts them.
            if (pos == 4 || pos == 5) {
                // taken as empty
            } else if (pos == 14) {
                // The last field may be empty but needs its closing bar; a line that ends without
                // one is refused with 0532.
                if (p < 0) return refuse(QStringLiteral("0532"));
            } else if (pos == 11) {
                return refuse(QStringLiteral("0901"));
            } else if (pos == 12) {
                return refuse(QStringLiteral("0902"));
            } else if (pos == 13) {
                // From 200412 on this field has to be empty, so an empty one is a failure only in
                // older periods.
                if (c.periodo < QLatin1String("200412")) return refuse(QStringLiteral("0903"));
            } else {
                return refuse(QStringLiteral("0222"));
            }
        } else {
            field = upperCp1252(rest.left(p));
            rest = rest.mid(p + 1);
        }
        if (!Val_Transf_CVS(c, s, field, pos)) return refuse(s.sCodError);
        // Set after the amount was accepted and before positions 11 and 13 read it. For periods
        // before 200101 the flag keeps the value it had.
        if (pos == 10 && c.periodo >= QLatin1String("200101"))
            s.bSuperaTope = Val(c.topeRecibo) < Val(field);
        r.fields[pos + 1] = field;
        // Position 14 completes the receipt; text after it is not looked at.
        if (pos == 14) {
            r.accepted = true;
            return r;
        }
        ++fieldNumber;
        // Position 6 is skipped: the field after position 5 is checked as position 7, and slot 7
        // of the result stays empty.
        if (fieldNumber == 7) fieldNumber = 8;
    }
    // The line ran out before position 14 was reached.
    return refuse(QStringLiteral("0201"));
}

}  // namespace

LineCheck checkLine(const Variant& v, const CheckContext& c, CheckState& s, const QString& line) {
    if (v.kind == ImportKind::Recibos) return feeLine(c, s, line);
    LineCheck r;
    r.fields.reserve(v.fields);
    // The line is not cut up but walked by this offset, so the remainder is not copied for every
    // field.
    qsizetype from = 0;  // where the rest of the line starts
    int fieldNumber = 1;
    while (from < line.size()) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'), from);
        // Covers two cases at once: a bar right at the start means an empty field, and -1 means
        // that no bar is left. The last field therefore needs a closing bar as well. The code
        // comes from the list for that position, or runOutCode where the list is shorter.
        if (bar <= from) return refuse(v.emptyCodes.value(fieldNumber - 1, v.runOutCode));
        // In capitals before it is checked, so the validators and the stored fields both see the
        // upper-case text.
        QString field = upperCp1252(line.mid(from, bar - from));
        from = bar + 1;
        bool ok = false;
        switch (v.kind) {
            case ImportKind::Percepciones:
                ok = ValidaTransferencia(c, s, field, fieldNumber - 1);
                break;
            case ImportKind::PercepcionesPI:
                ok = ValidaTransferenciaPEVEIN(c, s, field, fieldNumber - 1);
                break;
            case ImportKind::Retenciones:
                ok = ValidaTransferenciaRetencion(c, s, field, fieldNumber - 1);
                break;
            default:
                ok = ValidaTransferenciaLiquidacion(c, s, field, fieldNumber - 1);
                break;
        }
        if (!ok) return refuse(s.sCodError);
        r.fields << field;
        // The type in hand: the latest accepted type field of the run.
        if ((v.kind == ImportKind::Percepciones && fieldNumber == 6) ||
            (v.kind == ImportKind::PercepcionesPI && fieldNumber == 2))
            s.sTipoComp = field;
        // The line counts as complete at the last field of the variant; text after its bar is
        // ignored.
        if (fieldNumber == v.fields) {
            r.accepted = true;
            return r;
        }
        ++fieldNumber;
    }
    // Reached by an empty line and by one that ends on a bar before it has all its fields.
    return refuse(v.runOutCode);
}

QString buscoTasa(const QList<QPair<QString, QString>>& rows, const QString& periodo) {
    const bool from1999 = Val(periodo) >= 199901;
    QString result;
    QString bestStart;
    for (const auto& [funcion, argumento] : rows) {
        // A row whose first ten characters are blank carries no rate and is passed over.
        if (trimBlanks(funcion.left(10)).isEmpty()) continue;
        // The four characters from the third on are the rate, written as a fraction such as 0.10.
        const QString rate = funcion.mid(2, 4);
        if (!from1999) {
            // Before 1999 the rates of the rows are joined, each put in front of the last: rows
            // with 0.10 and then 0.15 give 0.15-0.10-.
            result = rate + QLatin1Char('-') + result;
            continue;
        }
        // The month from which the rate applies, as yyyymm; being of fixed width, it can be
        // compared with bestStart as text.
        const QString start = argumento.mid(7, 6);
        // The latest start not after the period; the same start keeps the
        // later row, as the original's walk did.
        if (Val(start) >= 199901 && Val(start) <= Val(periodo) && start >= bestStart) {
            bestStart = start;
            // The fraction becomes a percentage: 0.10 gives 10. Multiplying doubles can leave a
            // tail, 0.07 * 100 being 7.000000000000001, so the product is rounded before it is
            // written as text.
            result = platform::valueText(platform::round15(Val(rate) * 100));
        }
    }
    // Empty when no row applies to the period.
    return result;
}

}  // namespace imports
