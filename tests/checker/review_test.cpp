// Further cases of the checker: the report's first line at another clock,
// numbers past 999, how boxes are read, the counts that ignore the command
// line's form code and document type, and an install folder written
// without its trailing separator.
#include <QDir>
#include <QFile>

#include "checker/brisel.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/workgroup.h"
#include "tests/checker/fixture.h"

namespace checkertest {
namespace {

using checker::runBrisel;

class Review : public Installation {
protected:
    int run(const QString& line = commandLine()) { return runBrisel({line}); }
};

TEST_F(Review, FirstLineIsDateAndTimeOnA24HourClock) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("9"));
    platform::setNow(QDateTime(QDate(2027, 4, 3), QTime(21, 45, 30)));
    EXPECT_EQ(run(), checker::kInconsistent);
    const auto lines = resultLines(errPath());
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 5);
    EXPECT_EQ(lines->at(0), QStringLiteral("03/04/2027") + QString(70, QLatin1Char(' ')) +
                                QStringLiteral("21:45:30"));
    EXPECT_EQ(lines->mid(1), headerLines().mid(1) +
                                 QStringList{QStringLiteral("001) El número de comprobante de "
                                                            "retención recibido no coincide con el "
                                                            "valor de la casilla 509.")});
}

TEST_F(Review, NumbersGrowPastThreeDigits) {
    seedConsistent();
    // 1000 certificates that each declare one payment voucher and have none.
    sql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO F985RETCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
            "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, mto_imp_cr, ctd_cp) "
            "SELECT 6, ?, ?, '0985', 'R', 6, '20800000008', 'X001', printf('%08d', i), '0', '1' "
            "FROM n"),
        {kRuc, kPeriodo});
    box(QStringLiteral("509"), QStringLiteral("1002"));
    box(QStringLiteral("517"), QStringLiteral("1003"));
    EXPECT_EQ(run(), checker::kInconsistent);
    const QStringList lines = failureLines();
    ASSERT_EQ(lines.size(), 1000);
    const QString message = QStringLiteral(
        ") El número de tuplas del detalle de retenciones no coincide con la cantidad total en la "
        "cabecera");
    EXPECT_EQ(lines.first(), QStringLiteral("001") + message);
    EXPECT_EQ(lines.at(998), QStringLiteral("999") + message);
    EXPECT_EQ(lines.last(), QStringLiteral("1000") + message);
}

// A box is read by its leading number: blanks, tabs and line feeds are
// skipped, a comma ends it.
TEST_F(Review, BoxesAreReadByTheirLeadingNumber) {
    struct Case {
        const char* box320;
        bool passes;
    };
    seedConsistent();
    for (const Case& c : {Case{" 3 000 ", true}, Case{"3\t0\n00", true}, Case{"3000abc", true},
                          Case{"3,000", false}, Case{"", false}, Case{"abc", false}}) {
        SCOPED_TRACE(c.box320);
        box(QStringLiteral("320"), QString::fromUtf8(c.box320));
        EXPECT_EQ(run(), c.passes ? checker::kPassed : checker::kInconsistent);
        if (!c.passes)
            EXPECT_EQ(
                failureLines(),
                QStringList{QStringLiteral(
                    "001) El valor de la casilla 320 no coincide con el monto de la renta.")});
    }
}

// The record counts of checks 15 to 18 take every row of the declaration,
// whatever its kind, with the document type 6 and the form code "0985"
// fixed: not those of the command line.
TEST_F(Review, RecordCountsIgnoreKindAndTheCommandLineFormAndType) {
    seedConsistent();
    // A certificate stored with the perception kind: counted by check 15
    // and 16, left out of the withholding loop and total.
    sql(QStringLiteral(
            "INSERT INTO F985RETCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
            "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, mto_imp_cr, ctd_cp) VALUES (6, ?, "
            "?, '0985', 'P', 6, '20500000009', 'R009', '00000001', '77', '4')"),
        {kRuc, kPeriodo});
    EXPECT_EQ(run(), checker::kInconsistent);
    EXPECT_EQ(failureLines(),
              QStringList({QStringLiteral("001) El número de comprobante de retención recibido no "
                                          "coincide con el valor de la casilla 509."),
                           QStringLiteral("002) La cantidad de registros que existen en la tabla "
                                          "F985retcab no coincide con el valor de la casilla "
                                          "517.")}));
    box(QStringLiteral("509"), QStringLiteral("3"));
    box(QStringLiteral("517"), QStringLiteral("4"));
    EXPECT_EQ(run(), checker::kPassed);

    // Another form code or document type on the command line finds no
    // detail row of the declaration, but the record counts still find the
    // "0985" rows of document type 6.
    struct Key {
        int tip;
        const char* formulario;
    };
    for (const Key& k : {Key{6, "0986"}, Key{1, "0985"}}) {
        const QString tip = QStringLiteral("0") + QString::number(k.tip);
        const QString formulario = QLatin1String(k.formulario);
        const QString line = commandLine(kRuc, tip, formulario);
        const QString base = tip + kRuc + formulario + kPeriodo + QStringLiteral("0");
        SCOPED_TRACE(line.toStdString());
        for (const char* value : {"3", "0"}) {
            sql(QStringLiteral("DELETE FROM DET WHERE tip_doc_d = ? AND formulario = ?"),
                {k.tip, formulario});
            sql(QStringLiteral(
                    "INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, semana, casilla, "
                    "i_valor) VALUES (?, ?, ?, ?, '0', '509', ?)"),
                {k.tip, kRuc, kPeriodo, formulario, QLatin1String(value)});
            if (value[0] == '3') {
                EXPECT_EQ(run(line), checker::kPassed);
            } else {
                EXPECT_EQ(run(line), checker::kInconsistent);
                EXPECT_EQ(failureLines(base),
                          QStringList{QStringLiteral(
                              "001) El número de comprobante de retención recibido no coincide "
                              "con el valor de la casilla 509.")});
            }
        }
    }
}

// The payment vouchers of a certificate are counted under an agent of
// document type 6 only; the test for vouchers without their header uses
// the voucher's own type.
TEST_F(Review, VoucherCountTakesTheAgentAsARuc) {
    seedConsistent();
    sql(QStringLiteral("UPDATE F985RETCAB SET tip_doc_ret = 1 WHERE num_cr = '00000007'"));
    sql(QStringLiteral("UPDATE F985RETDET SET tip_doc_ret = 1 WHERE num_cr = '00000007'"));
    EXPECT_EQ(run(), checker::kInconsistent);
    EXPECT_EQ(failureLines(),
              QStringList{QStringLiteral(
                  "001) El número de tuplas del detalle de retenciones no coincide con la cantidad "
                  "total en la cabecera")});
}

// SysPath written without its trailing separator: the result folder and
// the workgroup file are names beside the install folder, not inside it.
TEST_F(Review, SysPathWithoutSeparatorPutsNamesBesideIt) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("9"));
    const QString beside = outsideDir() + QStringLiteral("/hostTMP");
    ASSERT_TRUE(QDir().mkpath(beside));
    ASSERT_TRUE(platform::writeWorkgroup(outsideDir() + QStringLiteral("/hostHalvex.MDW"),
                                         QStringLiteral("brisel01"), QStringLiteral("clave123")));
    ASSERT_TRUE(platform::writeProfileString(QStringLiteral("Options"), QStringLiteral("SysPath"),
                                             hostDir(), iniPath()));
    EXPECT_EQ(run(), checker::kInconsistent);
    EXPECT_EQ(platform::readProfileString(QStringLiteral("Options"), QStringLiteral("SystemDB"),
                                          iniPath()),
              hostDir() + QStringLiteral("Halvex.MDW"));
    EXPECT_TRUE(QFile::exists(beside + QLatin1Char('/') + baseName() + QStringLiteral(".ERR")));
    EXPECT_EQ(rawFile(beside + QLatin1Char('/') + baseName() + QStringLiteral(".TXT")),
              QByteArray("0985 ERROR\r\n"));
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

}  // namespace
}  // namespace checkertest
