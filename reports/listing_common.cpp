/*
 * Lays out text and numbers for the listings and drives the printing of their copies. The padding
 * and conversion helpers turn columns of a row into fixed-width text or checked numbers.
 * printCopies sets the global page state that pageLabel and the line writer read, so the tag lines
 * and the label belong inside the function it calls.
 */
#include "reports/listing_common.h"

#include <QCoreApplication>
#include <cmath>

#include "core/globals.h"
#include "core/runtime_error.h"
#include "platform/text.h"
#include "platform/utilitario.h"
#include "reports/listings.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"

namespace reports {

// With width 80 and a text of 20, n is 30 and the line comes to 30 + 5 + 20 + 30 = 85 characters,
// or 101 with periodRule.
QString centredLine(const QString& text, int width, bool periodRule) {
    const int n = static_cast<int>(std::floor((width - static_cast<int>(text.size())) / 2.0));
    const QString side = n > 0 ? QString(n, QLatin1Char(' ')) : QString();
    QString line = side + QString(5, QLatin1Char(' ')) + text + side;
    if (line.size() < width)
        line = line.leftJustified(width);
    else if (periodRule)
        line += QString(16, QLatin1Char(' '));
    return line;
}

// The length of the text never changes: "ABCDE" with start 4 and "XYZ" gives "ABCXY", and a start
// outside the text leaves it as it was.
void midReplace(QString& text, int start, const QString& replacement) {
    const int from = start - 1;
    if (from < 0 || from >= text.size()) return;
    const int count = std::min<int>(replacement.size(), text.size() - from);
    text.replace(from, count, replacement.left(count));
}

namespace detail {

QString blanks(int n) {
    return n > 0 ? QString(n, QLatin1Char(' ')) : QString();
}

QString padRight(const QString& text, int n) {
    return platform::goUtilitario()->RellenaDerecha(text, n, QLatin1Char(' '));
}

QString padLeft(const QString& text, int n) {
    return platform::goUtilitario()->RellenaIzquierda(text, n, QLatin1Char(' '));
}

double amount(const platform::Recordset& rs, const QString& column) {
    const QVariant v = rs.value(column);
    if (v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && v.typeId() != QMetaType::QString) return d;
    const QString t = v.toString();
    if (const auto c = platform::vb::CDbl(t)) return *c;
    throw core::RunTimeError(core::kErrTypeMismatch);
}

QString text(const platform::Recordset& rs, const QString& column) {
    return rs.text(column);
}

platform::Recordset& listingRows() {
    if (!goRsReporte) throw core::RunTimeError(91);
    return *goRsReporte;
}

int toInteger(double value) {
    const double v = std::nearbyint(value);
    // The range is checked after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768
    // and overflows.
    if (v < -32768 || v > 32767) throw core::RunTimeError(core::kErrOverflow);
    return static_cast<int>(v);
}

void offerListingTags(int sheets) {
    ImprimeLineaEtiqueta(fontTag());
    ImprimeLineaEtiqueta(sheetsTag(sheets));
    ImprimeLineaEtiqueta(orientationTag(QStringLiteral("V")));
    ImprimeLineaEtiqueta(colourTag(kWindowColour));
}

QString pageLabel() {
    return QStringLiteral("Pag:") + QString::number(giPagina);
}

void printCopies(const std::function<void()>& printCopy) {
    giNumArchivo = reports::FreeFile();
    gsLinea.clear();
    if (gsDestino == QLatin1String("ARCHIVO")) {
        reports::AbreArchivoReporte();
        giPagina = 0;
    }
    for (int copy = 1; copy <= giCopias; ++copy) {
        // Each copy goes back to page 1 because tag lines are dropped on later pages and sheet
        // numbers are taken from giPagina.
        giLineas = 0;
        giPagina = 1;
        gsMargen = QStringLiteral(" ");
        printCopy();
    }
    if (gsDestino == QLatin1String("ARCHIVO")) reports::CierraArchivoReporte();
    QCoreApplication::processEvents();
}

}  // namespace detail
}  // namespace reports
