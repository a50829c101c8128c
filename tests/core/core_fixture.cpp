/*
 * Gives each core test its own host database in a temporary directory and points the program's
 * globals at it. SetUp goes through setUpDatabase, which takes a database built from a template,
 * lets an optional fill add rows to that template, and then resets the globals the services read.
 * TearDown withdraws the pointers and the clock setting. The row helpers write through the same
 * connection and fail on an error, so a mistyped test row does not pass unnoticed.
 */
#include "tests/core/core_fixture.h"

#include "core/globals.h"
#include "host/schema.h"
#include "platform/clock.h"
#include "tests/support/template_db.h"

void CoreDbTest::SetUp() {
    setUpDatabase("host tables", nullptr);
}

void CoreDbTest::setUpDatabase(const std::string& key,
                               const std::function<void(platform::Database&)>& fill) {
    ASSERT_TRUE(dir_.isValid());
    // db_ is declared after dir_, so it is destroyed first and the database is closed before its
    // directory is removed.
    db_ = testsupport::databaseFromTemplate(dbPath(), key, [&fill](platform::Database& db) {
        host::createHostTables(db);
        // The plain SetUp passes no fill. A fill belongs to its key, so fixtures with different
        // rows need different keys.
        if (fill) fill(db);
    });
    goBaseDatos = db_.get();
    goRsError = nullptr;
    gsPeriodo.clear();
    // Globals outlive a test; left alone, the period or activity of one test would show up in the
    // next.
    gsActividad.clear();
    gsSysUser = QStringLiteral("ana");
    gsFormulario = QStringLiteral("0985");
}

void CoreDbTest::TearDown() {
    // The connection is owned by the fixture and dies with it, so the global must not go on
    // pointing at it.
    goBaseDatos = nullptr;
    goRsError = nullptr;
    // A test may have fixed the date; the null value keeps that date from reaching the next test.
    platform::setNow(QDateTime());
}

QString CoreDbTest::dbPath() const {
    return dir_.filePath(QStringLiteral("host.db"));
}

void CoreDbTest::insert(const QString& sql, const QVariantList& params) {
    db_->exec(sql, params, platform::ExecMode::FailOnError);
}

void CoreDbTest::addParam(const QString& numero, const QString& argumento, const QString& funcion,
                          const QString& correl) {
    addParam(*db_, numero, argumento, funcion, correl);
}

void CoreDbTest::addParam(platform::Database& db, const QString& numero, const QString& argumento,
                          const QString& funcion, const QString& correl) {
    // The values are bound as parameters, so quotes in a text need no escaping.
    db.exec(QStringLiteral("INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param) "
                           "VALUES (?, ?, ?, ?)"),
            {numero, argumento, funcion, correl}, platform::ExecMode::FailOnError);
}

void CoreDbTest::addUpdaterRateRows(platform::Database& db) {
    // Inside the lambda its own name hides the static function, so the call has to be qualified.
    auto addParam = [&db](const char* numero, const char* argumento, const char* funcion,
                          const char* correl) {
        CoreDbTest::addParam(db, QLatin1String(numero), QLatin1String(argumento),
                             QLatin1String(funcion), QLatin1String(correl));
    };
    addParam("977", "20010101", "700.00", "001");
    addParam("977", "20070101", "1500.00", "002");
    addParam("801", "010103019990901", "0 0.05 IGV - PRODUCTORES DE ARROZ", "001");
    addParam("802", "010105020001001", "0 0.04 IMPUESTO ESPECIAL A LAS VENTAS", "001");
    addParam("803", "030402019920101", "0 0.05 RENTA DE 4TA RETENCIONES", "001");
    addParam("803", "030402019990101", "0 0.10 RENTA DE 4TA RETENCIONES", "002");
    addParam("804", "050802019980901", "0 0.05 IESCTT IES-RETENC. A INDEP.", "001");
    addParam("804", "050802020010901", "0 0.02 IESCTT IES-RETENC. A INDEP.", "002");
    // The name starts at column 8 in each of these rows: "0.017" fills the rate's five characters
    // and leaves no blank, so rate and name must be split by column and not at a blank.
    addParam("804", "050802020040101", "0 0.017IESCTT IES-RETENC. A INDEP.", "003");
    addParam("805", "031101019950101", "0 0.010RENTA - REGIMEN ESPECIAL", "001");
    addParam("805", "031101019960101", "0 0.030RENTA - REGIMEN ESPECIAL", "002");
    addParam("805", "031101019990101", "0 0.025RENTA - REGIMEN ESPECIAL", "003");
    addParam("805", "031101120040101", "0 0.025RENTA - REGIMEN ESPECIAL", "004");
    addParam("805", "031101220040101", "0 0.035RENTA - REGIMEN ESPECIAL", "005");
    // The rows are not in order of argument, 2007 standing before an older prefix's next row; a
    // reader that needs the latest rate must sort.
    addParam("805", "031101220070101", "0 0.025RENTA - REGIMEN ESPECIAL", "006");
    addParam("805", "031101120070101", "0 0.015RENTA - REGIMEN ESPECIAL", "007");
    addParam("805", "031101320081001", "0 0.015RENTA - REGIMEN ESPECIAL", "008");
    addParam("808", "010106020040401", "0 0.04 IVAP - IMP VENTAS ARROZ PILADO", "001");
    addParam("998", "010101020030801", "0 0.19 IGV - OPERACIONES INTERNAS - CTA. PROPIA", "017");
    addParam("998", "010101020110301", "0 0.18 IGV - OPERACIONES INTERNAS - CTA. PROPIA", "000");
    addParam("998", "031201020170101", "0 0.01 RTA - REGIMEN MYPE TRIBUTARIO", "000");
    addParam("404", "20070101", "00003450.00", "014");
    addParam("404", "20170101", "00004050.00", "000");
    addParam("404", "20180101", "00004150.00", "000");
    addParam("816", "199203011", "LIM1 0.18       LIM2 0.18054          10", "001");
    addParam("816", "200308011", "LIM1 0.18       LIM2 0.19000          10", "002");
    addParam("816", "199203012", "LIM1 0.18       LIM2 0.18054          01", "003");
    addParam("816", "200308012", "LIM1 0.19       LIM2 0.19000          01", "004");
}
