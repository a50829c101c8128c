/*
 * Pads text and looks up voucher type names for fixed-width report columns, and picks unused names
 * for report files by drawing numbers against a folder's listing.
 */
#include "reports/imprep.h"

#include <QDir>
#include <QRandomGenerator>

#include "core/base_datos.h"
#include "platform/text.h"
#include "platform/utilitario.h"

namespace ImpRep {

QString AlineaDerecha(const QString& text, int n) {
    if (text.size() >= n) return text;
    // The cap wins over n: 5 characters with n = 100 get 80 blanks, so 85 in all.
    const int blanks = std::min(80, n - static_cast<int>(text.size()));
    return QString(blanks, QLatin1Char(' ')) + text;
}

QString DescripcionTipoDoc(QString& code) {
    // Changes the caller's variable, even when no row is found: "1" becomes "01", the form the
    // query compares.
    code = platform::vb::Format(code, QStringLiteral("0#"));
    const auto rs = core::snapshot(
        QStringLiteral("SELECT MID(ARGUMENTO,1,2) as codigo,mid(FUNCION,1,35) as descrip "
                       "FROM PARAM WHERE NUMERO='233' AND  ARGUMENTO=?"),
        {code});
    if (rs.eof()) return QString();
    return platform::goUtilitario()->RellenaDerecha(rs.text(QStringLiteral("descrip")).left(10), 10,
                                                    QLatin1Char(' '));
}

}  // namespace ImpRep

namespace reports {

QString freeReportName(const QString& folder) {
    return freeReportName(folder, [] { return QRandomGenerator::global()->generateDouble(); });
}

QString freeReportName(const QString& folder, const std::function<double()>& random) {
    // A folder that does not exist lists nothing, so the first draw is taken.
    const QStringList taken = QDir(folder).entryList(QDir::Files);
    for (;;) {
        // A draw of 0.5 gives 55000000; a draw of 1 would give nine digits.
        const int number = 10000000 + static_cast<int>(90000000 * random());
        const QString name = QString::number(number) + QStringLiteral(".prn");
        if (!taken.contains(name, Qt::CaseInsensitive)) return name;
    }
}

}  // namespace reports
