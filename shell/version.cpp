/*
 * Keeps the version mark in two globals, builds the address of the version check from a base page,
 * a version and its date, and tells whether an address may be opened.
 */
#include "shell/version.h"

#include <QDate>
#include <QUrl>

#include "core/globals.h"
#include "platform/ini.h"
#include "platform/recordset.h"

namespace shell {

QString downloadAddress() {
    const QString configured =
        platform::readProfileString(QStringLiteral("Options"), QStringLiteral("UrlDescarga"),
                                    platform::halvexIniPath())
            .trimmed();
    return configured.isEmpty() ? QString::fromLatin1(kDefaultDownloadAddress) : configured;
}

QString versionCheckAddress(const QString& base, const QString& version,
                            const QString& versionDate) {
    QDate date = QDate::fromString(versionDate.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // A date stored without leading zeros, such as "1/9/2012", fails the two-digit pattern and is
    // read here; it still goes out as "01092012".
    if (!date.isValid())
        date = QDate::fromString(versionDate.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!date.isValid()) return QString();
    return base + QStringLiteral("?p=0985&v=") + version + QStringLiteral("&f=") +
           date.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral("#p985");
}

bool isOpenableAddress(const QString& address) {
    // The empty text that versionCheckAddress returns for a bad date is refused here too, as an
    // empty QUrl is not valid.
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace shell

void IniciaVersion() {
    gsVersion = QStringLiteral("5.0");
    gsFechaVersion = QStringLiteral("01/09/2012");
    if (!goBaseDatos) return;
    platform::Recordset rs = platform::Recordset::openSnapshot(
        *goBaseDatos,
        QStringLiteral("Select * from param where numero = '856'  and argumento='0985'"));
    if (rs.eof()) return;
    const QString funcion = rs.text(QStringLiteral("Funcion"));
    // "5.0 01/09/2012" splits into "5.0" and "01/09/2012": the character at index 3 is dropped. A
    // blank Funcion replaces both defaults with empty texts.
    gsVersion = funcion.mid(0, 3);
    gsFechaVersion = funcion.mid(4, 10);
}
