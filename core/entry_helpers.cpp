// Checks of typed texts and the composition of report columns.
#include <cmath>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/recordset.h"
#include "platform/text.h"

using platform::vb::Val;

namespace {

// Removes up to `count` commas from the left (all with a negative count),
// upper-casing the part before each one removed.
QString dropCommas(const QString& text, int count) {
    QString out = text;
    int removed = 0;
    // A negative count keeps the loop going until no comma is left; a count of 0 returns the text
    // unchanged. With a count of 1, "1,234,567" becomes "1234,567".
    while (count < 0 || removed < count) {
        const int at = static_cast<int>(out.indexOf(QLatin1Char(',')));
        if (at < 0) break;
        out = out.left(at).toUpper() + out.mid(at + 1);
        ++removed;
    }
    return out;
}

}  // namespace

// Changes the caller's text as well as returning a value, and the two can differ: for "," the
// caller's text ends empty while "0.00" comes back.
QString QuitaComas(QString& texto) {
    texto = dropCommas(texto, -1);
    const QString t = platform::trimBlanks(texto);
    if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("."))
        return QStringLiteral("0.00");
    return texto;
}

QString SiguienteNumRec(const QString& numDoc, const QString& tipoDoc) {
    // Overwrites the shared gsSql, so a caller that still needs the text kept there must read it
    // first.
    gsSql = QStringLiteral(
        "SELECT max(num_rec) as SecTipo FROM TMPF985RDDET Where num_doc_ret = ?"
        " and num_ser ='XXX' and tip_doc_ret = ?");
    const QVariant max = core::baseDatos().scalar(gsSql, {numDoc, Val(tipoDoc)});
    // max() over no rows is Null, so the first record of a document gets "00000001"; after
    // "00000007" comes "00000008".
    const double last = max.isNull() ? 0 : std::round(Val(max.toString()));
    return platform::vb::Format(last + 1, QStringLiteral("00000000"));
}

QString SumaLinea(int& posicion, int paso) {
    const int sum = posicion + paso;
    // Keeps the position within a 16-bit integer: 32760 plus 10 raises the overflow error. The
    // test comes before the assignment, so `posicion` is unchanged when it throws.
    if (sum > 32767 || sum < -32768) throw core::RunTimeError(core::kErrOverflow);
    posicion = sum;
    return QString::number(sum);
}

namespace Renta {

bool ValidaImporte(QString& texto, int n) {
    using namespace platform;
    // An empty amount counts as valid and is rewritten as zero in the caller's text.
    if (texto.isEmpty()) {
        texto = QStringLiteral("0.00");
        return true;
    }
    const auto tooManyDigits = [n] {
        MsgBox(QStringLiteral("Registre como máximo ") + QString::number(n) +
                   QStringLiteral(" enteros y 2 decimales"),
               vbOKOnly | vbCritical, QStringLiteral("Validación"));
        return false;
    };
    // The whole part first (all of the text when it has no point), then a
    // second point; only with a single point is the part after it held to
    // the same bound.
    const qsizetype point = texto.indexOf(QLatin1Char('.'));
    // Counts characters, not digits: a sign or a comma before the point uses up part of `n`.
    const qsizetype whole = point < 0 ? texto.size() : point;
    if (whole > n) return tooManyDigits();
    if (point < 0) return true;
    if (texto.indexOf(QLatin1Char('.'), point + 1) >= 0) {
        MsgBox(QStringLiteral("No registre mas de un punto decimal"), vbOKOnly,
               QStringLiteral("Validación"));
        return false;
    }
    if (texto.size() - point - 1 > n) return tooManyDigits();
    return true;
}

// Expects two-digit day and month and a four-digit year, with one separator between them. Today
// itself passes; a later day fails.
bool ValidaFechaActual(const QString& fecha) {
    const QDate today = platform::today();
    const double day = Val(fecha.left(2));
    const double month = Val(fecha.mid(3, 2));
    const double year = Val(fecha.right(4));
    // The year decides unless it is equal, then the month, and the day only within the current
    // month.
    if (year != today.year()) return year < today.year();
    if (month != today.month()) return month < today.month();
    return day <= today.day();
}

bool SoloDigitos(int& keyAscii) {
    // Backspace (8) and Enter (13) pass along with the digits; any other key is set to 0 in the
    // caller's variable.
    if (keyAscii == 8 || keyAscii == 13 || (keyAscii >= 48 && keyAscii <= 57)) return true;
    keyAscii = 0;
    return false;
}

QString QuitaComas(QString& texto, int k) {
    // A negative `k` is raised to 0, because dropCommas would take it as an order to remove every
    // comma.
    texto = dropCommas(texto, k < 0 ? 0 : k);
    return texto;
}

QString AlineaDerecha(const QString& texto, int n) {
    const int blanks = n - static_cast<int>(texto.size());
    // A text longer than `n` raises an error instead of being cut.
    if (blanks < 0) throw core::RunTimeError(core::kErrInvalidCall);
    return platform::trimBlanks(texto) + QString(blanks, QLatin1Char(' '));
}

void AgregaColumnaMonto(QString& linea, double monto, const QString& formato, int n) {
    QString text = platform::vb::Format(monto, formato);
    const int length = static_cast<int>(text.size());
    if (n == 15 || n == 16) {
        // Thousands separators give way, leftmost first, so that large
        // amounts fit their column.
        if (length >= 13 && length <= 15) {
            // "12,345,678.90" has 13 characters and becomes "12345,678.90".
            QuitaComas(text, 1);
        } else if (length >= 17 && length <= 19) {
            // In a column of 16, "123,456,789,012.34" has 18 characters, so two commas go and
            // "123456789,012.34" fits exactly.
            QuitaComas(text, length - n);
        } else if (length > 20) {
            QuitaComas(text, 5);
        }
    }
    linea += QLatin1Char(' ');
    // Blanks go before the amount to align it right. With the separating blank the column takes n
    // + 1 characters; a longer amount is written whole and shifts what follows.
    if (text.size() < n) linea += QString(n - text.size(), QLatin1Char(' '));
    linea += text;
}

void AgregaColumnaMonto(double monto, const QString& formato, int n) {
    AgregaColumnaMonto(gsLinea, monto, formato, n);
}

}  // namespace Renta
