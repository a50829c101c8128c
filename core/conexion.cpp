#include "core/conexion.h"

#include <QCoreApplication>
#include <QDir>
#include <QTime>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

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

// A database the program cannot have: one box, then the end.
[[noreturn]] void connectionFailed(const QString& text) {
    platform::MsgBox(text, platform::vbOKOnly, QStringLiteral("Error de Conección"));
    platform::endProgram(1);
}

// Boxes held back from start() on, shown in their order when the object
// goes; each is answered with its default button meanwhile.
class QueuedBoxes : public platform::MessageBoxes {
public:
    ~QueuedBoxes() override {
        if (!previous_) return;
        platform::setMessages(previous_);
        for (const Box& box : boxes_) previous_->show(box.prompt, box.style, box.title);
    }
    void start() {
        previous_ = &platform::messages();
        platform::setMessages(this);
    }
    int show(const QString& prompt, int style, const QString& title) override {
        boxes_.push_back({prompt, style, title});
        return platform::msgDefaultResult(style);
    }

private:
    struct Box {
        QString prompt;
        int style;
        QString title;
    };
    platform::MessageBoxes* previous_ = nullptr;
    std::vector<Box> boxes_;
};

// The platform's generic text of an error, a line feed and its number.
QString genericFailureText(int number) {
    return platform::genericErrorText(number) + QLatin1Char('\n') + QLatin1Char(' ') +
           QString::number(number);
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
    } catch (const platform::DbWaitGivenUp&) {
        startGivenUp();
    } catch (const platform::DbError& e) {
        if (e.number() == platform::dberr::Locked) startGivenUp();
        connectionFailed(genericFailureText(e.number()));
    }
}

void startGivenUp() {
    connectionFailed(QStringLiteral(" 3051- Base esta bloqueda"));
}

void runHoldingDatabase(const std::function<void()>& writes) {
    QueuedBoxes queued;
    // Taken whole before the first statement: a statement that met another
    // program's hold would wait the busy timeout on its own, fail, and
    // leave the start-up half done.
    std::optional<platform::Transaction> held;
    try {
        held.emplace(*goBaseDatos);
    } catch (const platform::DbWaitGivenUp&) {
        startGivenUp();
    } catch (const platform::DbError& e) {
        if (e.number() == platform::dberr::CouldNotUpdateLocked)
            connectionFailed(daoErrorText(e.number()));
        connectionFailed(genericFailureText(e.number()));
    }
    // A box read while the database is held would keep the other programs
    // out of it: the boxes of the writes come once it is let go.
    queued.start();
    writes();
    // A statement that failed may have made the engine end the
    // transaction by itself (a full disk); what is left is committed.
    if (goBaseDatos->inTransaction()) {
        try {
            held->commit();
        } catch (const platform::DbError& e) {
            held.reset();
            platform::showStatementError(e.number(), e.description());
        }
    }
    held.reset();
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

QString daoErrorText(int number) {
    switch (number) {
        case 3020:
            return QStringLiteral("Registro ha sido eliminado por otro usuario");
        case 3022:
            return QStringLiteral("Registro ya existe lo ingresaron en ese momento");
        case 3167:
            return QStringLiteral("Registro ha sido modificado o eliminado por otro usuario");
        case 3186:
            return QStringLiteral("No puede grabarlo. Actualmente bloqueado");
        case 3197:
            return QStringLiteral("La data ha cambiado");
        case 3260:
            return QStringLiteral("Registro bloqueado. Intente luego");
        default:
            return QStringLiteral("Error tecnico: ") + QLatin1Char(' ') + QString::number(number) +
                   QLatin1Char('\n') + platform::genericErrorText(number) + QLatin1Char('\n') +
                   QStringLiteral("Intente nuevamente por favor.");
    }
}

void MensajeErrorDAO(bool& flag, int number, const QString&) {
    if (number <= 0) return;
    if (flag) flag = false;
    platform::MsgBox(daoErrorText(number), platform::vbInformation | platform::vbOKOnly,
                     QStringLiteral("Mensaje"));
}

void MensajeErrorDAO(bool& flag, const platform::DbError& error) {
    if (!dynamic_cast<const platform::DbWaitGivenUp*>(&error))
        return MensajeErrorDAO(flag, error.number(), error.description());
    if (flag) flag = false;
    platform::MsgBox(platform::waitGivenUpText(), platform::vbInformation | platform::vbOKOnly,
                     QStringLiteral("Mensaje"));
}

void reportActionDbError(const platform::DbError& error) {
    if (dynamic_cast<const platform::DbWaitGivenUp*>(&error)) {
        platform::MsgBox(platform::waitGivenUpText(), platform::vbInformation | platform::vbOKOnly,
                         QStringLiteral("Mensaje"));
        return;
    }
    // An error the engine gave no number of is still told.
    const int number = error.number() > 0 ? error.number() : platform::dberr::Reserved;
    platform::MsgBox(daoErrorText(number), platform::vbInformation | platform::vbOKOnly,
                     QStringLiteral("Mensaje"));
}

bool runGuardedAction(const std::function<void()>& action) {
    platform::ActionScope scope;
    try {
        action();
        return true;
    } catch (const platform::DbError& e) {
        if (goBaseDatos && goBaseDatos->inTransaction()) try {
                goBaseDatos->rollback();
            } catch (const platform::DbError&) {
            }
        reportActionDbError(e);
        return false;
    }
}

void MensajeInfo(const QString& prompt, const QString& title) {
    platform::MsgBox(prompt, platform::vbInformation | platform::vbOKOnly, title);
}

void MensajeError(const QString& prompt, const QString& title) {
    platform::MsgBox(prompt, platform::vbCritical | platform::vbOKOnly, title);
}
