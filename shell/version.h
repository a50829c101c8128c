// The program's version mark and the address of the version check.
#pragma once

#include <QString>

namespace shell {

// Default download page when the installation names none (setting
// UrlDescarga of section Options of Halvex.INI).
inline constexpr const char* kDefaultDownloadAddress = "https://descargas.mixarel.example/zelmora";

// The download page of the installation.
QString downloadAddress();

// The address that the version check opens: the download page, then
// "?p=0985&v=" version "&f=" ddmmyyyy "#p985". Empty when the version date
// is not a date dd/mm/yyyy.
QString versionCheckAddress(const QString& base, const QString& version,
                            const QString& versionDate);

// Only a secure web address is handed to the browser.
bool isOpenableAddress(const QString& address);

}  // namespace shell

// Reads the version mark (PARAM 856 of "0985") into gsVersion and
// gsFechaVersion; the defaults "5.0" and "01/09/2012" stay without one.
void IniciaVersion();
