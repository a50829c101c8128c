/*
 * Builds a throwaway host installation for a checker test, fills it with one declaration, and
 * reads back the result files a run leaves. SetUp points the environment, settings, database and
 * clock at a temporary folder, and TearDown puts back TMPDIR and clears the clock. Seeding goes
 * through sql() and box() on the open database, so it needs a finished SetUp. A test then usually
 * changes one box with box(), runs the program and compares the files with baseName() and
 * headerLines(), which repeat the same period and clock.
 */
#include "tests/checker/fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "host/schema.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/workgroup.h"
#include "updater/updater.h"

namespace checkertest {

using platform::ExecMode;

// With the defaults this gives 2 + 15 + 4 + 6 + 1 + 8 = 36 characters, the 11-digit RUC followed
// by 4 spaces. leftJustified does not cut, so a RUC longer than 15 would shift the fields behind
// it.
QString commandLine(const QString& ruc, const QString& tip, const QString& formulario,
                    const QString& periodo, const QString& semana, const QString& codNc) {
    return tip + ruc.leftJustified(15, QLatin1Char(' ')) + formulario + periodo + semana + codNc;
}

// Unlike the command line, the RUC goes in unpadded: 062010006660309852024110 for the default.
// Type, form, period and week are fixed here, so the name fits only command lines that keep those
// defaults.
QString baseName(const QString& ruc) {
    return QStringLiteral("06") + ruc + QStringLiteral("0985") + kPeriodo + QStringLiteral("0");
}

// Date and time must match the setNow() call in SetUp. The first line is 10 + 70 + 8 = 88
// characters wide, and the two blank lines hold one space each, so an empty string would not
// compare equal.
QStringList headerLines() {
    return {
        QStringLiteral("12/12/2026") + QString(70, QLatin1Char(' ')) + QStringLiteral("09:05:07"),
        QStringLiteral(" "), QStringLiteral(" "),
        QString(20, QLatin1Char(' ')) +
            QStringLiteral("Resumen de Inconsistencias en Información a Enviar - Formulario 0985")};
}

void Installation::SetUp() {
    // Given back at the end, so that the next test's folder is made in the
    // machine's temporary folder again, not in this one's.
    savedTmpdir_ =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional(qgetenv("TMPDIR")) : std::nullopt;
    // The first assertion comes after TMPDIR is saved: TearDown runs even when SetUp fails, and
    // with nothing saved it would unset the variable.
    ASSERT_TRUE(root_.isValid());
    // The single-instance lock lives in the temp folder: each test has its
    // own, and the programs it starts share it.
    qputenv("TMPDIR", root_.path().toLocal8Bit());
    // Without a runtime folder the lock goes to the user's folder in the
    // temporary folder, the test's own.
    qunsetenv("KORVA_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("host/TMP")));
    const QString sysPath = hostDir() + QLatin1Char('/');
    qputenv("HALVEX_INI", iniPath().toLocal8Bit());
    const QString section = QStringLiteral("Options");
    ASSERT_TRUE(
        platform::writeProfileString(section, QStringLiteral("SysPath"), sysPath, iniPath()));
    ASSERT_TRUE(
        platform::writeProfileString(section, QStringLiteral("DBPath"), sysPath, iniPath()));
    // Must name the database file created below.
    ASSERT_TRUE(platform::writeProfileString(section, QStringLiteral("DBName"),
                                             QStringLiteral("Halvex.mdb"), iniPath()));
    // User name and password run together in one value; they must agree with the pair given
    // separately to writeWorkgroup.
    ASSERT_TRUE(platform::writeProfileString(section, QStringLiteral("SysAccount"),
                                             QStringLiteral("brisel01clave123"), iniPath()));
    // The settings get no SystemDB line here: the hardening tests rely on the run adding it and
    // the file growing by it.
    ASSERT_TRUE(platform::writeWorkgroup(sysPath + QStringLiteral("Halvex.MDW"),
                                         QStringLiteral("brisel01"), QStringLiteral("clave123")));
    db_ = platform::Database::create(sysPath + QStringLiteral("Halvex.mdb"));
    host::createHostTables(*db_);
    for (const platform::TableDef& t : updater::detailTables()) db_->createTable(t);
    platform::setNow(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
}

void Installation::TearDown() {
    platform::setNow(QDateTime());
    // Let go of the database before root_ is destroyed with the fixture and removes the folder
    // under it.
    db_.reset();
    // The optional keeps "was not set" apart from "was set but empty", which qgetenv alone would
    // blur.
    if (savedTmpdir_)
        qputenv("TMPDIR", *savedTmpdir_);
    else
        qunsetenv("TMPDIR");
}

// A failed assertion returns from this helper only. The test is marked as failed, but the caller
// goes on with its next statement.
void Installation::sql(const QString& statement, const QVariantList& params) {
    const platform::ExecResult r = db_->exec(statement, params, ExecMode::FailOnError);
    ASSERT_TRUE(r.ok) << statement.toStdString() << ": " << r.description.toStdString();
}

void Installation::box(const QString& casilla, const std::optional<QString>& value,
                       const QString& ruc) {
    // Deleting first makes the call a replacement: box("509", "5") after seeding leaves one row
    // with 5, not a second one beside the seeded 2.
    sql(QStringLiteral("DELETE FROM DET WHERE doc_id_d = ? AND periodo = ? AND casilla = ?"),
        {ruc, kPeriodo, casilla});
    if (value)
        sql(QStringLiteral(
                "INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla, "
                "i_valor) VALUES (6, ?, ?, '0985', '0', ?, ?)"),
            {ruc, kPeriodo, casilla, *value});
}

void Installation::seedConsistent(const QString& ruc) {
    // Fills the first two placeholders of the inserts below, so doc_id_d and periodo must stay the
    // first bound columns, in that order.
    const QVariantList key{ruc, kPeriodo};
    auto cab = [&](const char* table, const char* kind, const QString& agent, const QString& serie,
                   const QString& num, const QString& amount, const QVariant& ctd) {
        // The table name is put into the text because a placeholder can stand only for a value;
        // the values themselves are bound.
        sql(QStringLiteral(
                "INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, fec_emision_cr, mto_imp_cr, "
                "ctd_cp) VALUES (6, ?, ?, '0985', ?, 6, ?, ?, ?, '2024-11-05 00:00:00', ?, ?)")
                .arg(QLatin1String(table)),
            key + QVariantList{QLatin1String(kind), agent, serie, num, amount, ctd});
    };
    // Rows belong to a cab() row through the same kind, agent, series and number; ctd_cp there
    // must equal the number of rows added here.
    auto det = [&](const char* table, const char* kind, const QString& agent, const QString& serie,
                   const QString& num, const QString& numCp, const QString& amount) {
        sql(QStringLiteral(
                "INSERT INTO %1 (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, tip_cp, num_serie_cp, num_cp, "
                "fec_emision_cp, mto_imp_cp) VALUES (6, ?, ?, '0985', ?, 6, ?, ?, ?, 1, 'F001', "
                "?, '2024-11-02 00:00:00', ?)")
                .arg(QLatin1String(table)),
            key + QVariantList{QLatin1String(kind), agent, serie, num, numCp, amount});
    };
    // Two withholding certificates (3 and 1 payment vouchers), IGV 150.50.
    cab("F985RETCAB", "R", QStringLiteral("20500000001"), QStringLiteral("R001"),
        QStringLiteral("00000101"), QStringLiteral("100.50"), QStringLiteral("3"));
    for (const char* n : {"1", "2", "3"})
        det("F985RETDET", "R", QStringLiteral("20500000001"), QStringLiteral("R001"),
            QStringLiteral("00000101"), QLatin1String(n), QStringLiteral("1000"));
    cab("F985RETCAB", "R", QStringLiteral("20500000002"), QStringLiteral("r002"),
        QStringLiteral("00000007"), QStringLiteral("50"), QStringLiteral("1"));
    // Its voucher was typed in capitals: the series compares without case.
    det("F985RETDET", "R", QStringLiteral("20500000002"), QStringLiteral("R002"),
        QStringLiteral("00000007"), QStringLiteral("9"), QStringLiteral("500"));
    // One perception voucher with two payment vouchers (its series holds a
    // quote, ordinary data), and one perception on an internal sale.
    cab("F985PERCAB", "P", QStringLiteral("20600000003"), QStringLiteral("P'01"),
        QStringLiteral("00000044"), QStringLiteral("30"), QStringLiteral("2"));
    det("F985PERDET", "P", QStringLiteral("20600000003"), QStringLiteral("P'01"),
        QStringLiteral("00000044"), QStringLiteral("11"), QStringLiteral("750"));
    det("F985PERDET", "P", QStringLiteral("20600000003"), QStringLiteral("P'01"),
        QStringLiteral("00000044"), QStringLiteral("12"), QStringLiteral("750"));
    // This sale has no detail rows. With the voucher above it makes 2 perceptions and 30 + 20 =
    // 50, the values of boxes 510 and 171.
    sql(QStringLiteral(
            "INSERT INTO F985PEVEIN (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
            "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, tip_cp, fec_emision_cr, mto_imp_cr) "
            "VALUES (6, ?, ?, '0985', 'P', 6, '20700000004', 'B001', '00000055', '03', "
            "'2024-11-09 00:00:00', '20')"),
        key);
    // A fee-receipt issuer: two receipts and a credit note.
    sql(QStringLiteral(
            "INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
            "tip_doc_ret, num_doc_ret, ctd_recib, mto_renta, mto_ret_rta, mto_ret_fon) VALUES "
            "(6, ?, ?, '0985', 'R', 6, '10405060708', 3, 3000, 240, 30)"),
        key);
    auto recibo = [&](const char* kind, int tipDoc, const QString& num, const QString& numRec,
                      double rec, double rta) {
        sql(QStringLiteral(
                "INSERT INTO F985RDDET (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                "tip_doc_ret, num_doc_ret, num_ser, num_rec, fec_emi, mto_rec, mto_rta) VALUES "
                "(6, ?, ?, '0985', ?, ?, ?, 'E001', ?, '2024-11-03 00:00:00', ?, ?)"),
            key + QVariantList{QLatin1String(kind), tipDoc, num, numRec, rec, rta});
    };
    recibo("R", 6, QStringLiteral("10405060708"), QStringLiteral("1"), 2000, 160);
    recibo("R", 6, QStringLiteral("10405060708"), QStringLiteral("2"), 1500, 120);
    // The credit note is negative and counts as a receipt: 2000 + 1500 - 500 = 3000 and 160 + 120
    // - 40 = 240, with 3 receipts, as in the header row.
    recibo("N", 6, QStringLiteral("10405060708"), QStringLiteral("3"), -500, -40);
    // A board-fee recipient identified by DNI (document type 1).
    sql(QStringLiteral(
            "INSERT INTO F985RDCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
            "tip_doc_ret, num_doc_ret, ctd_recib, mto_renta, mto_ret_rta, mto_ret_fon) VALUES "
            "(6, ?, ?, '0985', 'D', 1, '40506070', 1, 800, 80, 0)"),
        key);
    recibo("D", 1, QStringLiteral("40506070"), QStringLiteral("4"), 800, 80);

    // Totals of the rows above, so change both together. Box 509 is the 2 withholding
    // certificates, 517 and 518 the 3 and 1 receipts, and 519 the 4 + 2 payment vouchers. Box 179
    // holds 150 against a sum of 150.50, and the declaration still passes.
    const QList<QPair<const char*, const char*>> boxes = {
        {"005", "0"},  {"721", "5.7"}, {"320", "3000"}, {"547", "800"}, {"321", "240"},
        {"322", "80"}, {"540", "30"},  {"179", "150"},  {"171", "50"},  {"509", "2"},
        {"510", "2"},  {"517", "3"},   {"518", "1"},    {"519", "6"}};
    // Boxes are replaced on a second call, but the other rows are plain inserts, so seed a RUC
    // once per test.
    for (const auto& [c, v] : boxes) box(QLatin1String(c), QLatin1String(v), ruc);
}

QStringList Installation::allFiles() const {
    QStringList out;
    // System also brings in FIFOs and broken links, so stray entries of that kind show up; folders
    // are not listed.
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(root_.path()).relativeFilePath(it.next());
    // The iterator promises no order, so sort to make lists comparable.
    out.sort();
    return out;
}

// Gives an empty array for a missing or unreadable file too; check existence separately where that
// matters. Without the Text flag, line ends come back as written.
QByteArray Installation::rawFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

std::optional<QStringList> Installation::resultLines(const QString& path) const {
    if (!QFile::exists(path)) return std::nullopt;
    const QByteArray raw = rawFile(path);
    EXPECT_TRUE(raw.endsWith("\r\n")) << path.toStdString();
    QString text = platform::fromCp1252(raw);
    // Drops the final CRLF so that split adds no empty last entry: "a\r\nb\r\n" gives a and b. An
    // empty file has already failed the check above and gives one empty line.
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

QStringList Installation::failureLines(const QString& base) const {
    const auto lines = resultLines(errPath(base));
    if (!lines) return {QStringLiteral("<no report file>")};
    EXPECT_EQ(lines->mid(0, 4), headerLines());
    return lines->mid(4);
}

}  // namespace checkertest
