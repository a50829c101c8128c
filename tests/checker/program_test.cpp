// The brisel program itself (KORVA_BIN): its exit status, its messages on
// standard error when nobody can click, and a second copy started while a
// run waits at its message box.
#include <QDir>
#include <QFile>
#include <QProcess>

#include "checker/brisel.h"
#include "tests/checker/fixture.h"

namespace checkertest {
namespace {

struct Outcome {
    int status = -1;
    QString err;
};

Outcome runProgram(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nobody there: no display at all.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("KORVA_BIN") + QStringLiteral("/brisel"), arguments);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

class Program : public Installation {
protected:
    void SetUp() override {
        Installation::SetUp();
        if (qEnvironmentVariable("KORVA_BIN").isEmpty()) GTEST_SKIP() << "KORVA_BIN is not set";
    }
};

TEST_F(Program, ExitStatusTellsPassInconsistencyAndRefusal) {
    seedConsistent();
    Outcome pass = runProgram({commandLine()});
    EXPECT_EQ(pass.status, 0) << pass.err.toStdString();
    EXPECT_EQ(pass.err, QString());
    EXPECT_FALSE(QFile::exists(errPath()));

    box(QStringLiteral("509"), QStringLiteral("5"));
    Outcome fail = runProgram({commandLine()});
    EXPECT_EQ(fail.status, 1);
    // Nobody to click: the box goes to standard error and the run ends.
    EXPECT_TRUE(fail.err.contains(QStringLiteral(
        "Error en la información a enviar: Existen datos inconsistentes en la información a "
        "enviar. Revisar el archivo ")))
        << fail.err.toStdString();
    EXPECT_EQ(rawFile(txtPath()), QByteArray("0985 ERROR\r\n"));

    // Several arguments: the blanks between them would be lost.
    Outcome several = runProgram({QStringLiteral("06"), kRuc, QStringLiteral("0985202411")});
    EXPECT_EQ(several.status, 2);
}

TEST_F(Program, PathCharactersWriteNothingAndExitTwo) {
    seedConsistent();
    box(QStringLiteral("509"),
        QStringLiteral("5"));  // a run that got through would write both files
    const QStringList before = allFiles();
    for (const QString& line :
         {QStringLiteral("06../../../../ev 0985202411012345678"),
          QStringLiteral("06") + QStringLiteral("../x").leftJustified(15) +
              QStringLiteral("0985202411"),
          QStringLiteral("06") + QStringLiteral("..\\..\\x").leftJustified(15) +
              QStringLiteral("0985202411"),
          QStringLiteral("06") + kRuc.leftJustified(15) + QStringLiteral("0985\x01") + kPeriodo}) {
        SCOPED_TRACE(line.toStdString());
        Outcome o = runProgram({line});
        EXPECT_EQ(o.status, 2);
        EXPECT_FALSE(o.err.isEmpty());
        EXPECT_EQ(allFiles(), before);
    }
}

// While a run waits at its message box, a second copy is started: it shows
// its own box and ends, and the waiting run's files are left alone.
class SecondCopyBoxes : public testsupport::ScriptedMessages {
public:
    explicit SecondCopyBoxes(std::function<void()> whileWaiting)
        : whileWaiting_(std::move(whileWaiting)) {}
    int show(const QString& prompt, int style, const QString& title) override {
        if (count() == 0) whileWaiting_();
        return ScriptedMessages::show(prompt, style, title);
    }

private:
    std::function<void()> whileWaiting_;
};

TEST_F(Program, SecondCopyShowsItsMessageAndEnds) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("5"));
    Outcome second;
    QByteArray reportWhileWaiting;
    bool markerWhileWaiting = true;
    SecondCopyBoxes boxes([&] {
        reportWhileWaiting = rawFile(errPath());
        second = runProgram({commandLine()});
        markerWhileWaiting = QFile::exists(txtPath());
    });
    EXPECT_EQ(checker::runBrisel({commandLine()}), checker::kInconsistent);

    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(
        second.err,
        QStringLiteral("Presentación Telemática: La aplicación ya se encuentra en Ejecución\n"));
    EXPECT_FALSE(markerWhileWaiting);
    EXPECT_FALSE(reportWhileWaiting.isEmpty());
    EXPECT_EQ(rawFile(errPath()), reportWhileWaiting);
    EXPECT_EQ(rawFile(txtPath()), QByteArray("0985 ERROR\r\n"));
    // Once the first run has ended, the next one runs.
    EXPECT_EQ(runProgram({commandLine()}).status, 1);
}

}  // namespace
}  // namespace checkertest
