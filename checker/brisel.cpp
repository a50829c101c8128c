// The checker program: single instance, command line, settings, database,
// the result files and the end of the run.
#include "checker/brisel.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "checker/internal.h"
#include "platform/db.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/instance_lock.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/workgroup.h"

namespace checker {

using platform::MsgBox;

namespace {

const QString kTitulo = QStringLiteral("Presentación Telemática");
const QString kTituloError = QStringLiteral("Error en la información a enviar");

}  // namespace

QString singleInstanceLockPath() {
    return platform::instanceLockPath(QStringLiteral("brisel"));
}

Main000::Main000() = default;
Main000::~Main000() = default;

void Main000::noteReadFailure(const QString& where, const platform::DbError& error) {
    readFailures << where + QStringLiteral(": Error ") + QString::number(error.number()) +
                        QStringLiteral(" ") + error.description();
}

void Main000::noteWriteFailure(const QString& path) {
    if (writeFailure.isEmpty()) writeFailure = path;
}

int Main000::Main(const QStringList& arguments) {
    // 1. One copy at a time; the lock goes with the run.
    const QString cerrojo = singleInstanceLockPath();
    if (cerrojo.isEmpty()) {
        MsgBox(platform::lockFolderRefusedText(), platform::vbCritical | platform::vbOKOnly,
               kTitulo);
        return kFailed;
    }
    // Only a running copy holds it: a lock file left behind, whatever it
    // holds, is taken over.
    platform::InstanceLockFile instancia(cerrojo);
    switch (instancia.acquire()) {
        case platform::InstanceLockFile::Outcome::Acquired:
            break;
        case platform::InstanceLockFile::Outcome::Running:
            MsgBox(QStringLiteral("La aplicación ya se encuentra en Ejecución"),
                   platform::vbInformation | platform::vbOKOnly, kTitulo);
            return kFailed;
        case platform::InstanceLockFile::Outcome::NotAFile:
        case platform::InstanceLockFile::Outcome::Failed:
            // Without the lock nobody can tell whether another copy runs.
            MsgBox(instancia.problemText(), platform::vbCritical | platform::vbOKOnly, kTitulo);
            return kFailed;
    }

    // 2. The command line: one argument, quoted by the caller because the
    // padded document number holds blanks. Several arguments would have
    // lost those blanks between them.
    if (arguments.size() > 1) {
        MsgBox(QStringLiteral("La línea de comandos debe ser un solo argumento de 36 caracteres "
                              "(entre comillas); se recibieron ") +
                   QString::number(arguments.size()) + QStringLiteral(" argumentos."),
               platform::vbCritical | platform::vbOKOnly, kTitulo);
        return kFailed;
    }
    const CommandLine linea = CommandLine::parse(arguments.value(0));
    // The fields name the files the program creates and deletes.
    if (unsafeFileName(linea.baseName() + QStringLiteral(".ERR"))) {
        MsgBox(QStringLiteral("La línea de comandos contiene caracteres no permitidos en el "
                              "nombre de un archivo (\"/\", \"\\\", \"..\" o caracteres de "
                              "control)."),
               platform::vbCritical | platform::vbOKOnly, kTitulo);
        return kFailed;
    }

    // 3. Settings and database.
    if (!LeeConfiguracion()) return kFailed;

    // 4. and 5. The checks.
    const QString base = linea.baseName();
    const QString archivo = gsDirTmp + base + QStringLiteral(".ERR");
    bool ok = false;
    bool interrumpida = false;
    try {
        ok = ValidaInformacion(linea.tip_doc_d, linea.doc_id_d, linea.formulario, linea.periodo,
                               linea.semana, archivo);
    } catch (const std::exception& e) {
        // The checks pass over what they cannot read; anything else still
        // must not end the run as if it had passed.
        readFailures << QString::fromLocal8Bit(e.what());
        giArchivo.reset();
        interrumpida = true;
    }

    // 6. Every check passed and everything was read and written.
    if (ok && readFailures.isEmpty() && writeFailure.isEmpty()) {
        if (ExisteArchivo(archivo) && !QFile::remove(platform::nativePath(archivo))) {
            MsgBox(
                QStringLiteral("No se pudo eliminar el archivo ") + platform::nativePath(archivo),
                platform::vbCritical | platform::vbOKOnly, kTituloError);
            return kFailed;
        }
        return kPassed;
    }

    // 7. A check failed, or the run could not see everything: the host
    // must not take it for a pass.
    if (!ok && !interrumpida) {
        MsgBox(QStringLiteral("Existen datos inconsistentes en la información a enviar. Revisar "
                              "el archivo ") +
                   platform::nativePath(archivo),
               platform::vbCritical | platform::vbOKOnly, kTituloError);
    }
    if (!readFailures.isEmpty()) {
        QStringList vistas;
        for (const QString& f : readFailures)
            if (!vistas.contains(f)) vistas << f;
        const int mostradas = 10;
        QString texto = QStringLiteral(
            "No se pudo leer de la base de datos parte de la información a enviar; la "
            "verificación no está completa.");
        for (int i = 0; i < vistas.size() && i < mostradas; ++i)
            texto += QLatin1Char('\n') + vistas.at(i);
        if (vistas.size() > mostradas) texto += QStringLiteral("\n...");
        MsgBox(texto, platform::vbCritical | platform::vbOKOnly, kTituloError);
    }
    if (!writeFailure.isEmpty()) {
        MsgBox(
            QStringLiteral("No se pudo escribir el archivo ") + platform::nativePath(writeFailure),
            platform::vbCritical | platform::vbOKOnly, kTituloError);
    }
    const QString marca = gsDirTmp + base + QStringLiteral(".TXT");
    if (ExisteArchivo(marca)) QFile::remove(platform::nativePath(marca));
    const bool marcada = GrabaMarcaError(marca);
    if (!marcada) {
        MsgBox(QStringLiteral("No se pudo escribir el archivo ") + platform::nativePath(marca),
               platform::vbCritical | platform::vbOKOnly, kTituloError);
    }
    if (!marcada || !readFailures.isEmpty() || !writeFailure.isEmpty()) return kFailed;
    return kInconsistent;
}

bool Main000::LeeConfiguracion() {
    const QString ini = platform::halvexIniPath();
    // A settings file that is missing reads as empty; one that is there
    // and cannot be read stops the run here, before anything is written.
    bool leido = true;
    auto lee = [&](const char* clave) {
        int error = 0;
        const QString valor = trimBlanks(platform::readProfileString(
            QStringLiteral("Options"), QLatin1String(clave), ini, &error));
        if (error != 0) leido = false;
        return valor;
    };
    const auto ilegible = [&] {
        MsgBox(QStringLiteral("No se pudo leer el archivo ") + platform::nativePath(ini),
               platform::vbCritical | platform::vbOKOnly, kTituloError);
        return false;
    };
    gsSysPath = lee("SysPath");
    if (!leido) return ilegible();
    if (!gsSysPath.isEmpty()) QDir::setCurrent(platform::nativePath(gsSysPath));
    gsArchivoBase = lee("DBPath") + lee("DBName");
    if (!leido) return ilegible();
    if (!ConectaBaseDatos()) return false;
    gsDirTmp = gsSysPath + QStringLiteral("TMP\\");
    return true;
}

bool Main000::ConectaBaseDatos() {
    const QString ini = platform::halvexIniPath();
    const QString grupo = gsSysPath + QStringLiteral("Halvex.MDW");
    if (!platform::writeProfileString(QStringLiteral("Options"), QStringLiteral("SystemDB"), grupo,
                                      ini)) {
        // The settings file is left as it was; the run cannot go on
        // without telling.
        MsgBox(QStringLiteral("No se pudo escribir el archivo ") + platform::nativePath(ini),
               platform::vbCritical | platform::vbOKOnly, kTituloError);
        return false;
    }
    // The account comes from the settings, never from the program.
    const platform::Account cuenta = platform::accountFromSettings(ini);
    try {
        goBaseDatos =
            platform::Database::open(platform::nativePath(gsArchivoBase),
                                     platform::nativePath(grupo), cuenta.user, cuenta.password);
        return true;
    } catch (const platform::DbError& e) {
        const QString numero = QStringLiteral(" ") + QString::number(e.number());
        const QString texto =
            e.number() == platform::dberr::Locked
                ? numero + QStringLiteral("- Base esta bloqueda")
                : platform::genericErrorText(e.number()) + QLatin1Char('\n') + numero;
        MsgBox(texto, platform::vbOKOnly, QStringLiteral("Error de Conección"));
        return false;
    }
}

bool Main000::ExisteArchivo(const QString& path) {
    const QString native = platform::nativePath(path);
    const qsizetype barra = native.lastIndexOf(QLatin1Char('/'));
    if (barra >= 0 && !QFileInfo(native.left(barra + 1)).isDir()) return false;
    return QFileInfo(native).isFile();
}

void Main000::ImprimeLinea(const QString& line) {
    const QString texto = textFileLine(line);
    if (!giArchivo) return;  // the file could not be created; already noted
    const QByteArray bytes = platform::toCp1252(texto) + "\r\n";
    if (giArchivo->write(bytes) != bytes.size() || !giArchivo->flush())
        noteWriteFailure(giArchivoRuta);
}

bool Main000::GrabaMarcaError(const QString& path) {
    // Written whole or not at all, and never through a link at its name.
    return platform::saveWholeFile(platform::nativePath(path), "0985 ERROR\r\n",
                                   platform::Links::Refuse);
}

int runBrisel(const QStringList& arguments) {
    // The run makes the install folder current; an in-process caller keeps
    // its own.
    const QString anterior = QDir::currentPath();
    // Nobody is asked whether to wait for another program: a bounded
    // wait, then the database's error as it always was.
    platform::BoundedDatabaseWait espera;
    int estado = kFailed;
    {
        Main000 programa;
        estado = programa.Main(arguments);
    }
    QDir::setCurrent(anterior);
    return estado;
}

}  // namespace checker
