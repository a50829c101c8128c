/*
 * Checks and shapes texts, document numbers, periods, dates and typed keys for the rest of the
 * program. The methods keep no state, and some rest on others: ValidaRuc on EstadoRuc,
 * ValidaNombre on FiltraTeclaNombre. Both calls are virtual, so overriding the inner one changes
 * the outer one too. Callers get the object from goUtilitario, which prefers the one given to
 * setUtilitario over the built-in one.
 */
#include "platform/utilitario.h"

#include <QRegularExpression>

#include "platform/messagebox.h"
#include "platform/paths.h"

namespace platform {

namespace {
constexpr int kBackspace = 8;
constexpr int kEnter = 13;

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s) {
        // Only ASCII digits pass. QChar::isDigit would also take digits of other scripts, which
        // the subtraction of '0' in EstadoRuc could not handle.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

QDate parseDate(const QString& text) {
    static const QRegularExpression re(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return {};
    // A date that fits the pattern but not the calendar, such as 31/02/2024, gives an invalid
    // QDate, just as a mismatch does; callers test isValid.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}
}  // namespace

QString Utilitario::CompletaEspacios(const QString& text, int n) const {
    // left() with a negative count would return the whole text.
    if (n <= 0) return QString();
    return text.left(n).leftJustified(n, QLatin1Char(' '));
}

QString Utilitario::RellenaIzquierda(const QString& text, int n, QChar fill) const {
    if (text.size() >= n) return text;
    return text.rightJustified(n, fill);
}

QString Utilitario::RellenaDerecha(const QString& text, int n, QChar fill) const {
    if (text.size() >= n) return text;
    return text.leftJustified(n, fill);
}

bool Utilitario::ValidaDocumento(const QString& number, int, int) const {
    return allDigits(number.trimmed());
}

bool Utilitario::ValidaDocumentoTipoDato(const QString& number, int, int, int) const {
    const QString t = number.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t) {
        // Letters of any alphabet pass, so Ñ does too. Blanks around the number were trimmed, but
        // one inside refuses it.
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-'))) return false;
    }
    return true;
}

int Utilitario::EstadoRuc(const QString& ruc) const {
    // The length is tested first, so "12A" gives 5 and not 1. The text is not trimmed: a blank at
    // either end counts.
    if (ruc.size() != 11) return 5;
    if (!allDigits(ruc)) return 1;
    static const int weights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += (ruc.at(i).unicode() - '0') * weights[i];
    // The remainder is 0 to 10, so this gives 1 to 11, and the two values with two digits are
    // mapped below. For the first ten digits 1000000000 the sum is 5 and 11 - 5 = 6, so the last
    // digit must be 6.
    int digit = 11 - sum % 11;
    if (digit == 10) digit = 0;
    if (digit == 11) digit = 1;
    return digit == ruc.at(10).unicode() - '0' ? 0 : 2;
}

bool Utilitario::ValidaRuc(const QString& ruc) const {
    return EstadoRuc(ruc) == 0;
}

bool Utilitario::RangoPeriodo(const QString& period, const QDate& today) const {
    static const QRegularExpression re(QStringLiteral("^(\\d{2})/(\\d{4})$"));
    const auto m = re.match(period);
    if (!m.hasMatch()) return false;
    const int month = m.captured(1).toInt();
    const int year = m.captured(2).toInt();
    if (month < 1 || month > 12) return false;
    // Year and month in one number compare in calendar order: 12/2023 gives 202312, below 202401
    // for 01/2024.
    const int value = year * 100 + month;
    return value >= 199801 && value <= today.year() * 100 + today.month();
}

bool Utilitario::RangoFecha(const QString& date, const QString& lower, const QString& upper) const {
    const QDate d = parseDate(date);
    if (!d.isValid()) return false;
    const QDate lo = parseDate(lower);
    const QDate hi = parseDate(upper);
    // A bound that is empty or no valid date sets no limit on its side.
    if (lo.isValid() && d < lo) return false;
    if (hi.isValid() && d > hi) return false;
    return true;
}

int Utilitario::FiltraTeclaNumerica(int key, bool admitPoint, int, int) const {
    if (key == kBackspace) return key;
    if (key >= '0' && key <= '9') return key;
    if (key == '.' && admitPoint) return key;
    return 0;
}

int Utilitario::FiltraTeclaDocumento(int key, bool, bool) const {
    if (key == kBackspace) return key;
    if (key == kEnter) return 0;
    const QChar c(key);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') ||
        key == '-')
        return key;
    // These two letters lie outside the ASCII ranges above; other accented letters are refused.
    if (c == QChar(0xD1) || c == QChar(0xF1)) return key;  // Ñ ñ
    return 0;
}

int Utilitario::FiltraTeclaNombre(int key, bool) const {
    if (key == kBackspace) return key;
    if (key == kEnter) return 0;
    const QChar c(key);
    if (c.isLetter() || key == ' ' || key == '&' || key == '.' || key == '\'' || key == '-')
        return key;
    return 0;
}

bool Utilitario::ValidaNombre(const QString& name) const {
    // An empty name passes. Digits are refused, as the filter does not take them.
    for (const QChar c : name)
        if (FiltraTeclaNombre(c.unicode(), false) == 0) return false;
    return true;
}

QString Utilitario::ReemplazaEnie(const QString& name) const {
    return name;
}

int Utilitario::ConvierteTecla(int key) const {
    const QChar c(key);
    // Works beyond ASCII: ñ (0xF1) becomes Ñ (0xD1).
    if (c.isLower()) return c.toUpper().unicode();
    return key;
}

void Utilitario::Mensaje(const QString& text, const QString& title, int a, int, int) const {
    MsgBox(text, vbOKOnly | (a == 4 ? vbInformation : vbExclamation), title);
}

bool Utilitario::ExisteArchivo(const QString& path) const {
    return fileExists(path);
}

namespace {
Utilitario gDefault;
Utilitario* gInstalled = nullptr;
}  // namespace

Utilitario* goUtilitario() {
    // Passing null to setUtilitario brings the built-in object back.
    return gInstalled ? gInstalled : &gDefault;
}
void setUtilitario(Utilitario* utilitario) {
    // The pointer is only kept, never deleted here, so the caller's object must live for as long
    // as it is installed.
    gInstalled = utilitario;
}

}  // namespace platform
