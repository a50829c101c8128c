#include "core/conexion.h"

#include <QCoreApplication>
#include <QDir>
#include <QTime>
#include <cstdlib>
#include <memory>

#include "core/globals.h"
#include "platform/ini.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/program_end.h"
#include "platform/text.h"
#include "platform/workgroup.h"

namespace {
std::unique_ptr<platform::Database> gConnection;

QString option(const QString& key) {
    return platform::readProfileString(QStringLiteral("Options"), key, platform::halvexIniPath());
}
}  // namespace

void LeeConfiguracion() {
    gsSysPath = option(QStringLiteral("SysPath")).trimmed();
    // A missing folder leaves the current folder as it was.
    QDir::setCurrent(platform::nativePath(gsSysPath));
    const QString dbPath = option(QStringLiteral("DBPath")).trimmed();
    const QString dbName = option(QStringLiteral("DBName")).trimmed();
    gsArchivoBase = dbPath + dbName;
    std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    gsDirRpt = gsSysPath + QStringLiteral("RPT");
    // Blanks only: a tab before a name is part of the name, so it cannot
    // make an ordinary user into the administrator.
    gsSysUser = platform::trimBlanks(option(QStringLiteral("SysUser")));
}

bool ConectaBaseDatos() {
    const QString ini = platform::halvexIniPath();
    const QString workgroup = gsSysPath + QStringLiteral("Halvex.MDW");
    platform::writeProfileString(QStringLiteral("Options"), QStringLiteral("SystemDB"), workgroup,
                                 ini);
    try {
        const platform::Account account = platform::accountFromSettings(ini);
        gConnection =
            platform::Database::open(gsArchivoBase, workgroup, account.user, account.password);
        goBaseDatos = gConnection.get();
        // The connection must close while Qt's connection list still exists.
        static bool closeRegistered = false;
        if (!closeRegistered) {
            qAddPostRoutine(CierraBaseDatos);
            closeRegistered = true;
        }
        return true;
    } catch (const platform::DbError& e) {
        QString text;
        if (e.number() == platform::dberr::Locked) {
            text = QStringLiteral(" 3051- Base esta bloqueda");
        } else {
            text = platform::genericErrorText(e.number()) + QLatin1Char('\n') + QLatin1Char(' ') +
                   QString::number(e.number());
        }
        platform::MsgBox(text, platform::vbOKOnly, QStringLiteral("Error de Conección"));
        platform::endProgram(1);
    }
}

void CierraBaseDatos() {
    goBaseDatos = nullptr;
    gConnection.reset();
}

void EjecutaSQL(const QString& sql, const QVariantList& params) {
    goBaseDatos->exec(sql, params, platform::ExecMode::Report);
}

bool ExisteTabla(const QString& name) {
    return goBaseDatos->tableExists(name);
}

void MensajeErrorDAO(bool& flag, int number, const QString&) {
    if (number <= 0) return;
    if (flag) flag = false;
    QString text;
    switch (number) {
        case 3020:
            text = QStringLiteral("Registro ha sido eliminado por otro usuario");
            break;
        case 3022:
            text = QStringLiteral("Registro ya existe lo ingresaron en ese momento");
            break;
        case 3167:
            text = QStringLiteral("Registro ha sido modificado o eliminado por otro usuario");
            break;
        case 3186:
            text = QStringLiteral("No puede grabarlo. Actualmente bloqueado");
            break;
        case 3197:
            text = QStringLiteral("La data ha cambiado");
            break;
        case 3260:
            text = QStringLiteral("Registro bloqueado. Intente luego");
            break;
        default:
            text = QStringLiteral("Error tecnico: ") + QLatin1Char(' ') + QString::number(number) +
                   QLatin1Char('\n') + platform::genericErrorText(number) + QLatin1Char('\n') +
                   QStringLiteral("Intente nuevamente por favor.");
    }
    platform::MsgBox(text, platform::vbInformation | platform::vbOKOnly, QStringLiteral("Mensaje"));
}

void MensajeInfo(const QString& prompt, const QString& title) {
    platform::MsgBox(prompt, platform::vbInformation | platform::vbOKOnly, title);
}

void MensajeError(const QString& prompt, const QString& title) {
    platform::MsgBox(prompt, platform::vbCritical | platform::vbOKOnly, title);
}
