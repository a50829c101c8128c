// The checks run in-process over a declaration built in a test database:
// each check made to fail once, the agreements at their edges, and the
// result files and exit status of the run.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <functional>

#include "checker/brisel.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/workgroup.h"
#include "tests/checker/fixture.h"

namespace checkertest {
namespace {

using checker::runBrisel;

// Title of the box shown for inconsistent data and also of the one for a failed read, so
// FailedReadIsNotAPass has to tell the two apart by their prompt.
const QString kInconsistent = QStringLiteral("Error en la información a enviar");

// Runs the program in-process on the declaration held by the Installation fixture. The value
// returned by run is the exit status the tests compare with kPassed, kInconsistent and kFailed.
class Checks : public Installation {
protected:
    // The whole command line goes in as one argument, blanks included, because its fields are
    // found by position. Split into several arguments it would be refused, as
    // RefusedCommandLinesWriteNothing shows.
    int run(const QString& line = commandLine()) { return runBrisel({line}); }
};

// The passing case: status kPassed, no box, no report file, and a marker file from before left
// untouched. The other tests start from this same seed and spoil one part of it, so a seed that
// stopped agreeing would break them too.
TEST_F(Checks, ConsistentDeclarationWithPaddedRucLeavesNoFile) {
    seedConsistent();
    // A marker left by an earlier failed run stays: only a failed run
    // writes or replaces it.
    ASSERT_TRUE(platform::writeTextLines(txtPath(), {QStringLiteral("0985 ERROR")}));
    EXPECT_EQ(commandLine().size(), 36);
    // The document number is padded to 15 characters on the command line but trimmed in the file
    // name. Type, form and week take 2 + 4 + 1 characters and kRuc with kPeriodo the other 17,
    // which gives 24.
    EXPECT_EQ(baseName().size(), 24);

    // The expectations after this call depend on its order: the marker was written before the run,
    // so finding it unchanged shows that a passing run neither deletes nor rewrites it.
    EXPECT_EQ(run(), checker::kPassed);
    EXPECT_EQ(boxes_.count(), 0);
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_EQ(rawFile(txtPath()), QByteArray("0985 ERROR\r\n"));
    // The workgroup file is recorded in the settings, as the host expects.
    EXPECT_EQ(platform::readProfileString(QStringLiteral("Options"), QStringLiteral("SystemDB"),
                                          iniPath()),
              hostDir() + QStringLiteral("/Halvex.MDW"));
}

// One way to break the seeded declaration. The message starts at the closing parenthesis because
// the number before it counts the lines of the report and is not the number of the check; check
// serves only to name the case in a test failure.
struct FailCase {
    int check;
    const char* message;
    std::function<void(Installation&)> spoil;
};

// Public wrappers for the spoil functions. These work through an EachCheck reference from the body
// of a test class derived from it, and C++ does not allow protected members to be reached that
// way.
class EachCheck : public Checks {
public:
    void setBox(const char* c, const char* v) { box(QLatin1String(c), QLatin1String(v)); }
    void exec(const char* s) { sql(QLatin1String(s)); }
};

// For each case the declaration is rebuilt, spoiled in one place and run, and exactly one report
// line is expected. A spoil must therefore keep the other checks in agreement, which is why some
// cases also adjust a box. Amounts are moved by more than 1, since a difference of 1 still passes:
// 3002 against 3000 fails.
TEST_F(EachCheck, FailingOnceWritesItsNumberedLineAndTheMarker) {
    const QList<FailCase> cases = {
        {1, ") El valor de la casilla 320 no coincide con el monto de la renta.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("320", "3002"); }},
        {2, ") El valor de la casilla 547 no coincide con el monto de los recibos de dieta.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("547", "798"); }},
        {3,
         ") El número de comprobantes de percepción recibido no coincide con el valor de la "
         "casilla 510.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("510", "1"); }},
        {4,
         ") El número de tuplas del detalle de retenciones no coincide con la cantidad total en la "
         "cabecera",
         [](Installation& t) {
             // This certificate has three vouchers, so a declared 2 disagrees. The WHERE keeps the
             // other certificate right; check 4 writes a line for each certificate that fails, and
             // a second line would break the expectation.
             static_cast<EachCheck&>(t).exec(
                 "UPDATE F985RETCAB SET ctd_cp = '2' WHERE num_cr = '00000101'");
         }},
        {5,
         ") El número de tuplas del detalle de percepciones no coincide con la cantidad total en "
         "la cabecera",
         [](Installation& t) {
             // There is no WHERE here, so the single expected line relies on the seed having just
             // one perception header that a count of 3 does not fit.
             static_cast<EachCheck&>(t).exec("UPDATE F985PERCAB SET ctd_cp = '3'");
         }},
        {6,
         ") El número de tuplas del detalle de recibos no coincide con la cantidad total en la "
         "cabecera",
         [](Installation& t) {
             // Only the declared count of the fee receipts changes. The receipts themselves stay,
             // so the amount checks 7 and 8 still agree.
             static_cast<EachCheck&>(t).exec(
                 "UPDATE F985RDCAB SET ctd_recib = 2 WHERE tip_retencion = 'R'");
         }},
        {7, ") El Monto de la base imponible de la cabecera no coincide con el detalle",
         [](Installation& t) {
             // The change is made in a receipt and not in the header: box 320 is compared with the
             // header total, so check 1 keeps agreeing while the sum of the receipts moves away
             // from it.
             static_cast<EachCheck&>(t).exec(
                 "UPDATE F985RDDET SET mto_rec = 2005 WHERE num_rec = '1'");
         }},
        {8, ") El Monto de las retenciones de renta la cabecera no coincide con el detalle",
         [](Installation& t) {
             // Again the detail is changed and not the header. Box 321 also concerns the
             // withholdings on fees, but check 21 must stay quiet here for the single expected
             // line to hold.
             static_cast<EachCheck&>(t).exec(
                 "UPDATE F985RDDET SET mto_rta = 170 WHERE num_rec = '1'");
         }},
        {9,
         ") El número de tuplas del detalle de dietas no coincide con la cantidad total en la "
         "cabecera",
         [](Installation& t) {
             // The same column as in the case for check 6, chosen by kind 'D', so that the board
             // fees fail and the fee receipts do not.
             static_cast<EachCheck&>(t).exec(
                 "UPDATE F985RDCAB SET ctd_recib = 2 WHERE tip_retencion = 'D'");
         }},
        {10, ") El Monto de la base imponible de la cabecera (Dietas) no coincide con el detalle",
         [](Installation& t) {
             // 805 against the header's 800 is a difference of 5, beyond the tolerance, while the
             // number of receipts is unchanged and check 9 still passes.
             static_cast<EachCheck&>(t).exec(
                 "UPDATE F985RDDET SET mto_rec = 805 WHERE num_rec = '4'");
         }},
        {11,
         ") El Monto de la casilla 179 Retenciones IGV del periodo no coincide con el total de la "
         "tabla "
         "F985retcab",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("179", "160"); }},
        {12,
         ") El Monto de la casilla 171 Percepciones IGV del periodo no coincide con el total de la "
         "tabla "
         "F985percab",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("171", "40"); }},
        {13, ") No existe cabecera para el comprobante de Percepción",
         [](Installation& t) {
             auto& e = static_cast<EachCheck&>(t);
             // Copies an existing voucher under certificate number 00000099, which has no header.
             // The other columns are kept, so the copy belongs to the same declaration and agent.
             e.exec(
                 "INSERT INTO F985PERDET SELECT tip_doc_d, doc_id_d, periodo, formulario, "
                 "tip_retencion, "
                 "tip_doc_ret, num_doc_ret, num_serie_cr, '00000099', tip_cp, num_serie_cp, "
                 "num_cp, "
                 "fec_emision_cp, mto_imp_cp, cnumero FROM F985PERDET WHERE num_cp = '11'");
             // Check 18 counts the added voucher too, although its message names only F985retdet.
             // Box 519 is raised to 7 so that the missing header is the one thing reported.
             e.setBox("519", "7");
         }},
        {14, ")  No existe cabecera para el comprobante de Retención",
         [](Installation& t) {
             auto& e = static_cast<EachCheck&>(t);
             // Here the series is replaced and the number kept: a voucher needs a header with the
             // same series as well, so R009 with a known number is still an orphan.
             e.exec(
                 "INSERT INTO F985RETDET SELECT tip_doc_d, doc_id_d, periodo, formulario, "
                 "tip_retencion, "
                 "tip_doc_ret, num_doc_ret, 'R009', num_cr, tip_cp, num_serie_cp, num_cp, "
                 "fec_emision_cp, mto_imp_cp, cnumero FROM F985RETDET WHERE num_cp = '9'");
             // As for perceptions, the extra row raises the voucher count to 7 and box 519 has to
             // follow, or check 18 would add a second line.
             e.setBox("519", "7");
         }},
        {15,
         ") El número de comprobante de retención recibido no coincide con el valor de la casilla "
         "509.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("509", "3"); }},
        {16,
         ") La cantidad de registros que existen en la tabla F985retcab no coincide con el valor "
         "de la "
         "casilla 517.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("517", "2"); }},
        {17,
         ") La cantidad de registros que existen en la tabla F985pevein no coincide con el valor "
         "de la "
         "casilla 518.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("518", "0"); }},
        {18,
         ") La cantidad de registros que existen en la tabla F985retdet no coincide con el valor "
         "de la "
         "casilla 519.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("519", "5"); }},
        {19,
         ") La sumatoria del monto de las retenciones por IES por recibos no coincide con el valor "
         "de la "
         "casilla 540.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("540", "35"); }},
        {20,
         ") La sumatoria del monto de las retenciones por IES de las dietas no coincide con el "
         "valor de la "
         "casilla 541.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("541", "5"); }},
        {21,
         ") La sumatoria del monto de las retenciones por honorarios no coincide con la casilla "
         "321",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("321", "250"); }},
        {22,
         ") La sumatoria del monto de las retenciones por dietas no coincide con el valor de la "
         "casilla 322.",
         [](Installation& t) { static_cast<EachCheck&>(t).setBox("322", "90"); }},
    };
    for (const FailCase& c : cases) {
        // The report always says 001 in this test, so the trace is what tells which check a failed
        // expectation belongs to.
        SCOPED_TRACE(c.check);
        // The boxes and the seven tables are emptied before seeding again; rows spoiled by the
        // case before would otherwise make further checks fail.
        sql(QStringLiteral("DELETE FROM DET"));
        for (const char* t : {"F985RETCAB", "F985RETDET", "F985PERCAB", "F985PERDET", "F985PEVEIN",
                              "F985RDCAB", "F985RDDET"})
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Without this the marker of the previous case would satisfy the last expectation of the
        // loop even if the run wrote none. The report file is not removed, so the exact comparison
        // of its lines also shows that a run replaces it and does not append.
        QFile::remove(txtPath());
        boxes_.clear();
        seedConsistent();
        c.spoil(*this);

        EXPECT_EQ(run(), checker::kInconsistent);
        // The whole list is compared, so a second line from any other check fails the case as
        // well.
        EXPECT_EQ(failureLines(),
                  QStringList{QStringLiteral("001") + QString::fromUtf8(c.message)});
        // The report file is Windows-1252 with CRLF.
        EXPECT_TRUE(rawFile(errPath()).contains("\r\n001"));
        // An assertion and not an expectation, because last() is read right after it and needs at
        // least one box.
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().title, kInconsistent);
        EXPECT_EQ(boxes_.last().icon(), platform::vbCritical);
        // The prompt gives the path in the platform's native form, so the expected text converts
        // errPath the same way.
        EXPECT_EQ(
            boxes_.last().prompt,
            QStringLiteral(
                "Existen datos inconsistentes en la información a enviar. Revisar el archivo ") +
                platform::nativePath(errPath()));
        EXPECT_EQ(rawFile(txtPath()), QByteArray("0985 ERROR\r\n"));
    }
}

// Compares raw bytes, since reading the file as text would hide both the encoding and the line
// ends. In Windows-1252 the accented o is the single byte F3, where UTF-8 would take two.
TEST_F(Checks, ReportFileIsWindows1252WithCrlf) {
    seedConsistent();
    box(QStringLiteral("510"), QStringLiteral("9"));
    EXPECT_EQ(run(), checker::kInconsistent);
    const QByteArray raw = rawFile(errPath());
    // The heading is fixed: date, 70 blanks and time, then two lines holding one blank each, then
    // the title after 20 blanks. The hex escapes end where they should because the letters after
    // them, n and m, are not hex digits.
    EXPECT_TRUE(raw.startsWith("12/12/2026" + QByteArray(70, ' ') + "09:05:07\r\n \r\n \r\n" +
                               QByteArray(20, ' ') +
                               "Resumen de Inconsistencias en Informaci\xf3n"));
    // The last line is closed by CRLF as well, and nothing follows it.
    EXPECT_TRUE(raw.endsWith(
        "001) El n\xfamero de comprobantes de percepci\xf3n recibido no coincide con el "
        "valor de la casilla 510.\r\n"));
}

TEST_F(Checks, FirstLineIsDateAndTimeOnA24HourClock) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("9"));
    // The moment is picked to settle the format: 3 April shows that the day comes before the
    // month, which 12/12 cannot, and 21:45 shows the 24-hour clock, which 09:05 cannot.
    platform::setNow(QDateTime(QDate(2027, 4, 3), QTime(21, 45, 30)));
    EXPECT_EQ(run(), checker::kInconsistent);
    const auto lines = resultLines(errPath());
    ASSERT_TRUE(lines);
    // Four heading lines and one failure line. The assertion also protects the access by index
    // below.
    ASSERT_EQ(lines->size(), 5);
    EXPECT_EQ(lines->at(0), QStringLiteral("03/04/2027") + QString(70, QLatin1Char(' ')) +
                                QStringLiteral("21:45:30"));
    // Only the first line depends on the clock, so the rest of the heading is taken from the
    // fixture and the failure line added after it.
    EXPECT_EQ(lines->mid(1), headerLines().mid(1) +
                                 QStringList{QStringLiteral("001) El número de comprobante de "
                                                            "retención recibido no coincide con el "
                                                            "valor de la casilla 509.")});
}

// The number is shared by the whole run: it counts lines, neither starting again at each check nor
// standing for the check. Lines come in the order of the checks, so the two from check 4 precede
// the one from check 11.
TEST_F(Checks, NumbersRunOnAcrossChecks) {
    seedConsistent();
    // Two certificates fail check 4, then box 179 fails check 11.
    sql(QStringLiteral("UPDATE F985RETCAB SET ctd_cp = '5'"));
    box(QStringLiteral("179"), QStringLiteral("10"));
    EXPECT_EQ(run(), checker::kInconsistent);
    const QStringList lines = failureLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("001) El número de tuplas del detalle de retenciones")));
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("002) El número de tuplas del detalle de retenciones")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("003) El Monto de la casilla 179")));
}

// Numbers are padded to three digits but not cut to them: 1 is written as 001, 999 as it is, and
// 1000 takes four digits.
TEST_F(Checks, NumbersGrowPastThreeDigits) {
    seedConsistent();
    // 1000 certificates that each declare one payment voucher and have none.
    sql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "INSERT INTO F985RETCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
            "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, mto_imp_cr, ctd_cp) "
            "SELECT 6, ?, ?, '0985', 'R', 6, '20800000008', 'X001', printf('%08d', i), '0', '1' "
            "FROM n"),
        {kRuc, kPeriodo});
    // The 1000 added certificates are counted by checks 15 and 16, so box 509 goes from 2 to 1002
    // and box 517 from 3 to 1003. Their amount is 0, which leaves the total for box 179 alone, and
    // only check 4 reports.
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

// Check 4 writes a line per certificate, while the test for missing headers writes one line
// however many vouchers it finds. Deleting the header of 00000101 leaves its three vouchers
// without one.
TEST_F(Checks, SeveralOrphanVouchersWriteOneLine) {
    seedConsistent();
    sql(QStringLiteral("DELETE FROM F985RETCAB WHERE num_cr = '00000101'"));
    // One certificate fewer takes box 509 from 2 to 1 and box 517 from 3 to 2, and box 179 is
    // lowered to the amount of the certificate that remains. Box 519 stays, since the vouchers are
    // still there.
    box(QStringLiteral("509"), QStringLiteral("1"));
    box(QStringLiteral("517"), QStringLiteral("2"));
    box(QStringLiteral("179"), QStringLiteral("50"));
    EXPECT_EQ(run(), checker::kInconsistent);
    // The two blanks after the parenthesis belong to the text of this message; the one for
    // perceptions has a single blank.
    EXPECT_EQ(
        failureLines(),
        QStringList{QStringLiteral("001)  No existe cabecera para el comprobante de Retención")});
}

// Amount agreement: a difference of 1 passes, absolute values are taken,
// texts are read with "." as the decimal point.
TEST_F(Checks, AmountAgreementEdges) {
    // total is stored as text in the certificate's amount and compared with box 179, which holds
    // 1000 in each case.
    struct Case {
        const char* total;
        bool passes;
    };
    // The limit is included: 999 and 1001 differ by exactly 1 and pass, 998.99 and 1001.01 differ
    // by 1.01 and fail. -1000 passes because its absolute value is compared.
    for (const Case& c : {Case{"999", true}, Case{"1001", true}, Case{"998.99", false},
                          Case{"1001.01", false}, Case{"-1000", true}, Case{"1000.4", true}}) {
        SCOPED_TRACE(c.total);
        // The declaration is not seeded here: one certificate and two boxes are all there is. The
        // other boxes and tables then agree as zero, and without box 721 the checks 16 to 18 do
        // not run.
        sql(QStringLiteral("DELETE FROM DET"));
        sql(QStringLiteral("DELETE FROM F985RETCAB"));
        // ctd_cp is left out and so is NULL, which check 4 accepts; the certificate needs no
        // vouchers for the case to pass.
        sql(QStringLiteral(
                "INSERT INTO F985RETCAB (tip_doc_d, doc_id_d, periodo, formulario, tip_retencion, "
                "tip_doc_ret, num_doc_ret, num_serie_cr, num_cr, mto_imp_cr) VALUES (6, ?, ?, "
                "'0985', "
                "'R', 6, '20500000001', 'R001', '1', ?)"),
            {kRuc, kPeriodo, QLatin1String(c.total)});
        box(QStringLiteral("179"), QStringLiteral("1000"));
        // Check 15 counts the one certificate, so box 509 has to say 1 for the amount alone to
        // decide the result.
        box(QStringLiteral("509"), QStringLiteral("1"));
        EXPECT_EQ(run(), c.passes ? checker::kPassed : checker::kInconsistent);
        if (!c.passes) EXPECT_EQ(failureLines().size(), 1);
    }
}

// A box is read by its leading number: blanks, tabs and line feeds are
// skipped, a comma ends it.
TEST_F(Checks, BoxesAreReadByTheirLeadingNumber) {
    // box320 is the raw text stored in box 320, where the seeded declaration calls for 3000.
    struct Case {
        const char* box320;
        bool passes;
    };
    seedConsistent();
    // Blanks, the tab and the line feed are skipped inside the number too, so the first two read
    // as 3000, and letters after it are ignored. "3,000" reads as 3, and the empty text and "abc"
    // as 0, all far from 3000.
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

// Counterpart of FeeReceiptAmountsTakeAbsoluteValues: the same change of sign passes for fee
// receipts and fails for board fees. Only one line is expected, so check 2 must still agree.
TEST_F(Checks, BoardFeeAmountsKeepTheirSign) {
    seedConsistent();
    // Check 10 takes no absolute values: -800 against 800 fails.
    sql(QStringLiteral("UPDATE F985RDCAB SET mto_renta = -800 WHERE tip_retencion = 'D'"));
    EXPECT_EQ(run(), checker::kInconsistent);
    EXPECT_EQ(failureLines(),
              QStringList{QStringLiteral("001) El Monto de la base imponible de la cabecera "
                                         "(Dietas) no coincide con el detalle")});
}

// In SQL a comparison with NULL is never true, so a lookup by document type finds no board fees.
// Both the count and the amount then disagree, which gives two lines in the order of checks 9 and
// 10.
TEST_F(Checks, BoardFeeRecipientWithoutDocumentTypeFailsItsChecks) {
    seedConsistent();
    // No document type to find the board fees by: the count check fails,
    // and the amount is compared with nothing.
    sql(QStringLiteral("UPDATE F985RDCAB SET tip_doc_ret = NULL WHERE tip_retencion = 'D'"));
    EXPECT_EQ(run(), checker::kInconsistent);
    const QStringList lines = failureLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        lines[0].startsWith(QStringLiteral("001) El número de tuplas del detalle de dietas")));
    EXPECT_TRUE(lines[1].startsWith(
        QStringLiteral("002) El Monto de la base imponible de la cabecera (Dietas)")));
}

TEST_F(Checks, FeeReceiptAmountsTakeAbsoluteValues) {
    seedConsistent();
    // Check 7 with the header at -3000 against receipts of 3000 passes;
    // box 320 against the header total -3000 passes too.
    sql(QStringLiteral("UPDATE F985RDCAB SET mto_renta = -3000 WHERE tip_retencion = 'R'"));
    EXPECT_EQ(run(), checker::kPassed);
}

// How the declared voucher count is read, tried on the certificate that has three vouchers. NULL
// passes as nothing declared, but an empty text or a word is a value that does not match and
// fails.
TEST_F(Checks, HeaderCountValues) {
    struct Case {
        QVariant ctd;
        bool passes;
    };
    for (const Case& c :
         {Case{QStringLiteral("3"), true}, Case{QStringLiteral("2"), false}, Case{QVariant(), true},
          Case{QStringLiteral(""), false}, Case{QStringLiteral("tres"), false}}) {
        // The NULL and the empty text give the same blank trace; they can be told apart by the
        // result expected of each.
        SCOPED_TRACE(c.ctd.toString().toStdString());
        sql(QStringLiteral("DELETE FROM DET"));
        for (const char* t : {"F985RETCAB", "F985RETDET", "F985PERCAB", "F985PERDET", "F985PEVEIN",
                              "F985RDCAB", "F985RDDET"})
            sql(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        seedConsistent();
        // The value is bound as a parameter, so a null QVariant is stored as NULL and not as an
        // empty text.
        sql(QStringLiteral("UPDATE F985RETCAB SET ctd_cp = ? WHERE num_cr = '00000101'"), {c.ctd});
        EXPECT_EQ(run(), c.passes ? checker::kPassed : checker::kInconsistent);
        if (!c.passes) EXPECT_EQ(failureLines().size(), 1);
    }
}

// The record counts of checks 15 to 18 take every row of the declaration,
// whatever its kind, with the document type 6 and the form code "0985"
// fixed: not those of the command line.
TEST_F(Checks, RecordCountsIgnoreKindAndTheCommandLineFormAndType) {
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
    // With both boxes raised by one the run passes, although the added certificate declares four
    // vouchers it lacks and carries an amount of 77. That shows check 4 and the total for box 179
    // leave the kind 'P' out.
    box(QStringLiteral("509"), QStringLiteral("3"));
    box(QStringLiteral("517"), QStringLiteral("4"));
    EXPECT_EQ(run(), checker::kPassed);

    // Another form code or document type on the command line finds no
    // detail row of the declaration, but the record counts still find the
    // "0985" rows of document type 6.
    struct Key {
        // tip is stored in the database as a number, but goes on the command line and into the
        // file name as two digits, which the code below forms by putting a 0 before it.
        int tip;
        const char* formulario;
    };
    // Each key differs from the seeded declaration in one part only, first the form and then the
    // document type, so each part is shown to be ignored by itself.
    for (const Key& k : {Key{6, "0986"}, Key{1, "0985"}}) {
        const QString tip = QStringLiteral("0") + QString::number(k.tip);
        const QString formulario = QLatin1String(k.formulario);
        const QString line = commandLine(kRuc, tip, formulario);
        // Put together by hand because the fixture's own name is for the usual type and form, and
        // this run's files are named after the fields it was given.
        const QString base = tip + kRuc + formulario + kPeriodo + QStringLiteral("0");
        SCOPED_TRACE(line.toStdString());
        // 3 is the number of certificates stored under type 6 and form 0985, the 'P' one included.
        // 0 is what a count by the command line's own key would give, so the run must pass with 3
        // and fail with 0.
        for (const char* value : {"3", "0"}) {
            // Removes only the boxes stored under this other key. Box 509 is then the sole box the
            // run finds; with no box 721 there, checks 16 to 18 stay out of it.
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
TEST_F(Checks, VoucherCountTakesTheAgentAsARuc) {
    seedConsistent();
    // Header and voucher are both moved to type 1, so they still belong together and check 14
    // stays quiet. Only the count, which looks under type 6, no longer finds the voucher.
    sql(QStringLiteral("UPDATE F985RETCAB SET tip_doc_ret = 1 WHERE num_cr = '00000007'"));
    sql(QStringLiteral("UPDATE F985RETDET SET tip_doc_ret = 1 WHERE num_cr = '00000007'"));
    EXPECT_EQ(run(), checker::kInconsistent);
    EXPECT_EQ(failureLines(),
              QStringList{QStringLiteral(
                  "001) El número de tuplas del detalle de retenciones no coincide con la cantidad "
                  "total en la cabecera")});
}

TEST_F(Checks, RectificationDecidesChecksOneAndTwo) {
    // An optional keeps a box without a value apart from one that holds an empty text. run12 says
    // whether checks 1 and 2 are expected to run.
    struct Case {
        std::optional<QString> box005, box871;
        bool run12;
    };
    // With box 005 at 0 or without a value the checks run. With 1, box 871 decides: of the
    // five-character values only 11011 has a 0 in third place, and it is the one that stops them;
    // a short, missing or unreadable value does not. With 2 they do not run, even with a value
    // that lets them run under 1.
    const QList<Case> cases = {
        {QStringLiteral("0"), std::nullopt, true},
        {std::nullopt, std::nullopt, true},
        {QStringLiteral("1"), QStringLiteral("00100"), true},
        {QStringLiteral("1"), QStringLiteral("10110"), true},
        {QStringLiteral("1"), QStringLiteral("11011"), false},
        {QStringLiteral("1"), QStringLiteral("1"), true},
        {QStringLiteral("1"), std::nullopt, true},
        {QStringLiteral("1"), QStringLiteral("11x11"), true},
        {QStringLiteral("2"), QStringLiteral("00100"), false},
    };
    seedConsistent();
    // Boxes 320 and 540 disagree: check 1 fails when it runs; check 19
    // runs whatever boxes 005 and 871 hold.
    box(QStringLiteral("320"), QStringLiteral("10"));
    // Check 19 fails in every case, so every run writes a new report. If check 1 were the only
    // failure, a run that skips it would pass and there would be no line to compare.
    box(QStringLiteral("540"), QStringLiteral("10"));
    for (const Case& c : cases) {
        SCOPED_TRACE((c.box005.value_or("-") + "/" + c.box871.value_or("-")).toStdString());
        box(QStringLiteral("005"), c.box005);
        box(QStringLiteral("871"), c.box871);
        EXPECT_EQ(run(), checker::kInconsistent);
        const QStringList lines = failureLines();
        QStringList expected;
        if (c.run12)
            expected << QStringLiteral(
                "001) El valor de la casilla 320 no coincide con el monto de la renta.");
        // The number shows the same thing a second way: the line of check 19 is 002 after a
        // failure of check 1, and 001 when that check did not run.
        expected
            << QStringLiteral(
                   "%1) La sumatoria del monto de las retenciones por IES por recibos no coincide "
                   "con el valor de la casilla 540.")
                   .arg(c.run12 ? QStringLiteral("002") : QStringLiteral("001"));
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(Checks, VersionBoxDecidesChecksSixteenToEighteen) {
    seedConsistent();
    box(QStringLiteral("517"),
        QStringLiteral("2"));  // certificates only: check 16 fails when it runs
    // The version is compared as a whole: 4.8 is the lowest value here that runs the checks, and
    // 5.7 runs them although its last digit is below 8. An empty or absent version counts as too
    // old. The optionals are spelled out so that all the pairs have one type, as the list
    // requires.
    for (const auto& [version, runs] : {std::pair{std::optional<QString>("4.8"), true},
                                        std::pair{std::optional<QString>("5.7"), true},
                                        std::pair{std::optional<QString>("4.7"), false},
                                        std::pair{std::optional<QString>(""), false},
                                        std::pair{std::optional<QString>(), false}}) {
        SCOPED_TRACE(version.value_or("<none>").toStdString());
        box(QStringLiteral("721"), version);
        // Box 517 is wrong throughout, so the exit status alone tells whether check 16 ran.
        EXPECT_EQ(run(), runs ? checker::kInconsistent : checker::kPassed);
    }
}

TEST_F(Checks, RucIsComparedTrimmedAndWithoutCase) {
    // A document number with letters, stored in lower case and trimmed,
    // is found from the padded, upper-case command line.
    const QString ruc = QStringLiteral("ab1234");
    seedConsistent(ruc);
    box(QStringLiteral("509"), QStringLiteral("7"), ruc);
    EXPECT_EQ(run(commandLine(QStringLiteral("AB1234"))), checker::kInconsistent);
    // The lookup ignores case, but the file name takes the document number as the command line
    // gives it, in upper case.
    EXPECT_EQ(failureLines(baseName(QStringLiteral("AB1234"))),
              QStringList{QStringLiteral(
                  "001) El número de comprobante de retención recibido no coincide con el "
                  "valor de la casilla 509.")});
}

// The quote must reach the database as part of the value. If it ended a text in a statement the
// reads would fail and the status would be kFailed, not the one line of check 1 expected here. It
// stays in the file name as well.
TEST_F(Checks, QuoteInAFieldIsOrdinaryData) {
    const QString ruc = QStringLiteral("2010'066603");
    seedConsistent(ruc);
    box(QStringLiteral("320"), QStringLiteral("1"), ruc);
    EXPECT_EQ(run(commandLine(ruc)), checker::kInconsistent);
    EXPECT_EQ(failureLines(baseName(ruc)),
              QStringList{QStringLiteral(
                  "001) El valor de la casilla 320 no coincide con el monto de la renta.")});
}

// An empty command line is not refused like those with path characters: the run goes on, and with
// every field empty the base name is empty too, leaving just the extensions.
TEST_F(Checks, EmptyCommandLineNamesTheFilesByTheExtensionAlone) {
    seedConsistent();
    // No document type to look a declaration up with: the reads fail and
    // the run is a failure the host can see.
    EXPECT_EQ(runBrisel({}), checker::kFailed);
    EXPECT_TRUE(QFile::exists(tmpDir() + QStringLiteral("/.ERR")));
    EXPECT_EQ(rawFile(tmpDir() + QStringLiteral("/.TXT")), QByteArray("0985 ERROR\r\n"));
    // One empty argument must end the same way as no argument at all.
    EXPECT_EQ(run(QString()), checker::kFailed);
}

TEST_F(Checks, ShortCommandLineGivesShortFields) {
    seedConsistent();
    // The four blanks fill the document number up to its 15 characters, so the form is still read
    // from its own place. With no period, and below with no form either, nothing is found to
    // disagree and the run passes.
    EXPECT_EQ(run(QStringLiteral("06") + kRuc + QStringLiteral("    0985")), checker::kPassed);
    EXPECT_EQ(run(QStringLiteral("06") + kRuc), checker::kPassed);
    // Without the week the base name is one character shorter.
    const QString line =
        QStringLiteral("06") + kRuc.leftJustified(15) + QStringLiteral("0985") + kPeriodo;
    box(QStringLiteral("509"), QStringLiteral("9"));
    // The missing week is not replaced by a default: the file name simply ends with the period.
    EXPECT_EQ(run(line), checker::kInconsistent);
    EXPECT_TRUE(QFile::exists(tmpDir() + QStringLiteral("/06") + kRuc + QStringLiteral("0985") +
                              kPeriodo + QStringLiteral(".ERR")));
}

// Only the padding of the document number is dropped. A blank in the type or the week is kept, so
// the name begins with " 6" and ends with a blank before the extension. The status also shows that
// " 6" is still usable as a type.
TEST_F(Checks, BlanksInFixedFieldsStayInTheFileNames) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("9"));
    const QString line = QStringLiteral(" 6") + kRuc.leftJustified(15) + QStringLiteral("0985") +
                         kPeriodo + QStringLiteral(" ");
    EXPECT_EQ(run(line), checker::kInconsistent);
    EXPECT_TRUE(QFile::exists(tmpDir() + QStringLiteral("/ 6") + kRuc + QStringLiteral("0985") +
                              kPeriodo + QStringLiteral(" .ERR")));
}

// SysPath written without its trailing separator: the result folder and
// the workgroup file are names beside the install folder, not inside it.
TEST_F(Checks, SysPathWithoutSeparatorPutsNamesBesideIt) {
    // The program joins SysPath and the name as they stand, so a path ending in "host" gives
    // "hostTMP" and "hostHalvex.MDW".
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("9"));
    const QString beside = outsideDir() + QStringLiteral("/hostTMP");
    ASSERT_TRUE(QDir().mkpath(beside));
    // The workgroup file must exist under the joined name too, or the run would end at opening the
    // database and never reach the checks.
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
    // The usual places must stay empty: the files go to the joined path instead of it, not as well
    // as it.
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

TEST_F(Checks, RefusedCommandLinesWriteNothing) {
    seedConsistent();
    // Taken after seeding, so the files of the fixture itself are in the list and anything that
    // appears later was made by a run.
    const QStringList before = allFiles();
    // Path characters and control characters are tried in different fields: the document number in
    // the first four lines, then a tab as the week, a line feed inside the form, and separators in
    // the period. These fields make up the file names, so the line is refused before anything is
    // written.
    const QStringList lines = {
        QStringLiteral("06../../../../x 0985202411012345678"),
        QStringLiteral("06") + QStringLiteral("..").leftJustified(15) +
            QStringLiteral("0985202411"),
        QStringLiteral("06") + QStringLiteral("a/b").leftJustified(15) +
            QStringLiteral("0985202411"),
        QStringLiteral("06") + QStringLiteral("a\\b").leftJustified(15) +
            QStringLiteral("0985202411"),
        QStringLiteral("06") + kRuc.leftJustified(15) + QStringLiteral("0985202411\t"),
        QStringLiteral("06") + kRuc.leftJustified(15) + QStringLiteral("09\n5202411"),
        QStringLiteral("06") + kRuc.leftJustified(15) + QStringLiteral("0985/..//"),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        boxes_.clear();
        EXPECT_EQ(run(line), checker::kFailed);
        ASSERT_EQ(boxes_.count(), 1);
        EXPECT_EQ(boxes_.last().icon(), platform::vbCritical);
        EXPECT_EQ(allFiles(), before);
    }
    // Several arguments lose the blanks between them: refused too.
    boxes_.clear();
    EXPECT_EQ(runBrisel({QStringLiteral("06") + kRuc, QStringLiteral("0985202411")}),
              checker::kFailed);
    EXPECT_EQ(boxes_.count(), 1);
    EXPECT_EQ(allFiles(), before);
}

// The test holds the lock itself, in the place of a running copy. The declaration is made
// inconsistent on purpose: a run that went past the lock would leave a report and a marker.
TEST_F(Checks, SecondCopyShowsItsBoxAndTouchesNothing) {
    seedConsistent();
    box(QStringLiteral("509"), QStringLiteral("9"));
    QLockFile running(checker::singleInstanceLockPath());
    // A timeout of 0 takes the lock at once or fails, so a lock left by another test shows up here
    // and does not make the test wait.
    ASSERT_TRUE(running.tryLock(0));
    EXPECT_EQ(run(), checker::kFailed);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().prompt, QStringLiteral("La aplicación ya se encuentra en Ejecución"));
    EXPECT_EQ(boxes_.last().title, QStringLiteral("Presentación Telemática"));
    EXPECT_EQ(boxes_.last().style, platform::vbInformation | platform::vbOKOnly);
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
    running.unlock();
    // Once the lock is free the same command line gets to the checks, which shows that nothing
    // else was holding it back.
    EXPECT_EQ(run(), checker::kInconsistent);
}

TEST_F(Checks, LockOfAnEndedCopyDoesNotBlock) {
    seedConsistent();
    // A copy that was killed leaves its lock file behind.
    QProcess ended;
    // A short-lived process supplies an id that did exist and has ended. The id must be read after
    // the start and before the finish, because QProcess reports 0 when no process is running.
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile lock(checker::singleInstanceLockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // Written in the layout of QLockFile: process id, application name and host name, one to a
    // line. The host has to be this machine, since only then can the lock be judged stale by
    // looking for the process.
    lock.write(QByteArray::number(pid) + "\nbrisel\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();
    EXPECT_EQ(run(), checker::kPassed);
    EXPECT_EQ(boxes_.count(), 0);
}

TEST_F(Checks, FailedOpeningShowsTheConnectionBox) {
    seedConsistent();
    // Keeps the account name and changes the password that follows it in the same string, so the
    // database refuses the login.
    ASSERT_TRUE(platform::writeProfileString(QStringLiteral("Options"),
                                             QStringLiteral("SysAccount"),
                                             QStringLiteral("brisel01otraclav"), iniPath()));
    EXPECT_EQ(run(), checker::kFailed);
    ASSERT_EQ(boxes_.count(), 1);
    EXPECT_EQ(boxes_.last().title, QStringLiteral("Error de Conección"));
    EXPECT_EQ(boxes_.last().style, platform::vbOKOnly);
    // The prompt is the general text for error 3029 followed by the number on a line of its own.
    EXPECT_EQ(boxes_.last().prompt, platform::genericErrorText(3029) + QStringLiteral("\n 3029"));
    // A run that cannot open the database leaves neither file, unlike one that opens it and then
    // fails to read, as in the next test.
    EXPECT_FALSE(QFile::exists(errPath()));
    EXPECT_FALSE(QFile::exists(txtPath()));
}

TEST_F(Checks, FailedReadIsNotAPass) {
    seedConsistent();
    // The declaration has no perception on internal sales, and their table
    // is missing: the checks go on, taking what they cannot read as zero.
    sql(QStringLiteral("DELETE FROM F985PEVEIN"));
    // The boxes are first brought into line with a declaration without these rows, and the run
    // passes. Once the table is gone, reading it as zero still satisfies every check, so the
    // failed status can only come from the read itself.
    box(QStringLiteral("518"), QStringLiteral("0"));
    box(QStringLiteral("171"), QStringLiteral("30"));
    box(QStringLiteral("510"), QStringLiteral("1"));
    EXPECT_EQ(run(), checker::kPassed);
    sql(QStringLiteral("DROP TABLE F985PEVEIN"));
    boxes_.clear();
    // The read error outweighs the agreement of the checks: the status is kFailed, and both the
    // report and the marker are written.
    EXPECT_EQ(run(), checker::kFailed);
    EXPECT_TRUE(QFile::exists(errPath()));
    EXPECT_EQ(rawFile(txtPath()), QByteArray("0985 ERROR\r\n"));
    ASSERT_FALSE(boxes_.shown().isEmpty());
    // Only the last box is examined, since the run may have shown others before it. The reference
    // points into the recorder's list, so the boxes must not be cleared while it is in use.
    const testsupport::ShownBox& read = boxes_.last();
    EXPECT_EQ(read.title, kInconsistent);
    EXPECT_TRUE(read.prompt.startsWith(QStringLiteral("No se pudo leer de la base de datos")));
    // Compared without case because the table name comes inside an error text whose spelling is
    // not fixed here.
    EXPECT_TRUE(read.prompt.contains(QStringLiteral("F985PEVEIN"), Qt::CaseInsensitive));
}

TEST_F(Checks, MissingResultFolderIsNotAPass) {
    seedConsistent();
    // The declaration is consistent, so the missing folder is the only possible reason to fail: a
    // run that cannot write its files must not report a pass even when the checks agree.
    ASSERT_TRUE(QDir(tmpDir()).removeRecursively());
    EXPECT_EQ(run(), checker::kFailed);
    // Further boxes may follow, so the number is left open and only the first, about the file that
    // could not be written, is compared.
    ASSERT_GE(boxes_.count(), 1);
    EXPECT_TRUE(boxes_.shown().first().prompt.startsWith(
        QStringLiteral("No se pudo escribir el archivo ")));
    EXPECT_FALSE(QDir(tmpDir()).exists());  // the program creates no folder
}

}  // namespace
}  // namespace checkertest
