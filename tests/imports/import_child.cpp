// Runs one perception import for the killed-run tests: the database, the
// report folder and the import folder come on the command line. Without a
// seventh argument the first progress report is written to standard
// output, so the test knows the run is in its line pass before it kills
// this process; with one, the process kills itself when the run's end
// reaches that step (a number of imports::EndStep), or, with an eighth
// argument "stop", stops there until the test lets it go on.
#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/db.h"
#include "imports/import_run.h"
#include "tests/imports/declaration_fixture.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 7) return 2;
    auto db =
        platform::Database::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                 QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    importtest::setDeclaration(QStringLiteral("201312"), db.get(), QString::fromLocal8Bit(argv[5]));
    imports::ImportRequest rq;
    rq.kind = imports::ImportKind::Percepciones;
    rq.folder = QString::fromLocal8Bit(argv[6]);
    rq.db = db.get();
    rq.progressInterval = 0;
    const int stop = argc > 7 ? std::atoi(argv[7]) : -1;
    const bool pause = argc > 8 && std::strcmp(argv[8], "stop") == 0;
    rq.reached = [stop, pause](imports::EndStep step) {
        if (static_cast<int>(step) == stop) std::raise(pause ? SIGSTOP : SIGKILL);
    };
    rq.progress = [](const imports::ImportProgress& p) {
        if (p.transferred + p.rejected >= 1000) {
            std::printf("running\n");
            std::fflush(stdout);
        }
    };
    imports::runImport(rq);
    return 0;
}
