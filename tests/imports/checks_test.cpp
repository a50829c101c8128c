// The field checks of every import, line by line: the code of the first
// failing field, or the stored form of an accepted one.
#include <gtest/gtest.h>

#include "imports/field_checks.h"
#include "tests/imports/import_fixture.h"

using namespace imports;
using importtest::kAgent;
using importtest::kRuc;
using importtest::kWorker;

namespace {

// Builds the settings a line is checked against, the same for each case but for the period and the
// admitted voucher types. Perceptions alone admit type 55, and PI lines admit neither 55 nor 07,
// so a PI line of type 55 is refused with 0953. Today is a fixed date, so results do not shift
// with the calendar: in period 201312 a P voucher of 10/01/2014 lies past the period but not past
// today and gives 0933, while one of 10/01/2020 lies past 15/06/2019 and gives 0867.
CheckContext context(ImportKind kind, const QString& periodo) {
    CheckContext c;
    c.ruc = kRuc;
    c.periodo = periodo;
    c.today = QDate(2019, 6, 15);
    c.tasaRenta = QStringLiteral("10");
    c.topeRecibo = QStringLiteral("1500.00");
    if (kind == ImportKind::Percepciones)
        c.types = {"55", "07", "99", "01", "08", "12"};
    else if (kind == ImportKind::PercepcionesPI)
        c.types = {"99", "01", "08", "12"};
    else
        c.types = {"07", "99", "01", "08", "12"};
    return c;
}

// One row of the table, which becomes one test. The code decides how the row is judged: a text in
// it means that the line must be refused with that code, and then field and stored are not read,
// so such rows carry 0 and an empty text there. The period is written as year and month, 200501
// for January 2005.
struct Case {
    const char* name;
    ImportKind kind;
    const char* periodo;
    QString line;
    const char* code;  // "" when accepted
    int field;         // index into LineCheck::fields of the stored form checked
    const char* stored;
};

// Joins a fee receipt of twelve fields, each ended by a bar, the last one too. The names, the
// fifth field and the rate are fixed, so cases about the surname write their line out in full. The
// stored form has other positions than the line: the receipt number is the sixth field and is
// stored at index 9, the amount is the eighth and is stored at 11, and the form number is the
// twelfth and is stored at 15.
QString fee(const QString& first, const QString& number, const QString& date, const QString& amount,
            const QString& renta, const QString& ies, const QString& form) {
    return first + QStringLiteral("|PEREZ|LOPEZ|JUAN|1|") + number + QLatin1Char('|') + date +
           QLatin1Char('|') + amount + QLatin1Char('|') + renta + QStringLiteral("|10|") + ies +
           QLatin1Char('|') + form + QLatin1Char('|');
}

// Joins a perception line of ten fields: the agent, the perception voucher's series, number, date
// and amount, then the payment voucher's type, series, number, date and amount. Here the index of
// a stored field is its position in the line counted from 0, so the series is 1, the type 5 and
// the payment amount 9. The agent is fixed, and the case with the administration as agent
// therefore spells its line out.
QString p(const QString& serie, const QString& date, const QString& amount, const QString& type,
          const QString& serieCp, const QString& dateCp, const QString& amountCp) {
    return kAgent + QLatin1Char('|') + serie + QStringLiteral("|123|") + date + QLatin1Char('|') +
           amount + QLatin1Char('|') + type + QLatin1Char('|') + serieCp + QStringLiteral("|456|") +
           dateCp + QLatin1Char('|') + amountCp + QLatin1Char('|');
}

// Joins a withholding line with the same ten fields as a P line. The voucher's own number and its
// amount of 100.00 are fixed, while the payment voucher's number can be chosen, because its
// permitted length depends on the type: twelve digits pass for type 99, filled to fifteen, and
// give 0939 for type 01.
QString r(const QString& serie, const QString& date, const QString& type, const QString& serieCp,
          const QString& numberCp, const QString& dateCp, const QString& amountCp) {
    return kAgent + QLatin1Char('|') + serie + QStringLiteral("|1|") + date +
           QStringLiteral("|100.00|") + type + QLatin1Char('|') + serieCp + QLatin1Char('|') +
           numberCp + QLatin1Char('|') + dateCp + QLatin1Char('|') + amountCp + QLatin1Char('|');
}

// Joins a settlement line of five fields. Its date is fixed in January 2018 to fall within period
// 201801, so the cases of period 201711 cannot use it and write their own line with a date in
// 2017.
QString l(const QString& serie, const QString& amount) {
    return kAgent + QLatin1Char('|') + serie + QStringLiteral("|123|15/01/2018|") + amount +
           QLatin1Char('|');
}

// A withholding line with both its amounts given.
QString rAmounts(const QString& amount, const QString& type, const QString& amountCp) {
    // Series, numbers and dates are the ones that the accepted credit note case above r's amounts
    // also uses, so the two amounts and the type alone decide the result.
    return kAgent + QStringLiteral("|0001|1|15/03/2009|") + amount + QLatin1Char('|') + type +
           QStringLiteral("|0001|1|15/03/2009|") + amountCp + QLatin1Char('|');
}

// Falls within period 200501, the one used by the fee cases that take it. Cases of another period,
// such as 200012 or 200301, give a date of their own month, since a date later than the period is
// refused with 0868.
const QString kDate = QStringLiteral("15/01/2005");
// These are QString objects rather than plain literals so that an expression such as "1" + kCr +
// "2" joins text; two bare literals cannot be added.
const QString kCr = QStringLiteral("\r"), kBs = QStringLiteral("\b");

// Many rows stand on either side of a limit, so a changed check shows which side moved. A fee
// amount of twelve 9s is stored as it is and one of thirteen gives 0862; a withholding series A001
// is refused for a voucher of 2009 and accepted for one of 2011. The payment amounts of credit
// notes, type 07, are stored negative and without closing zeros, 150.00 as -150 and 100.50 as
// -100.5, whereas .5 on a type 01 line is stored as typed.
const Case kCases[] = {
    // Fee receipts: entries are position + 1.
    {"fee letters in the first field", ImportKind::Recibos, "200501",
     fee("ABC", "123", kDate, "1000", "1", "", ""), "0200", 0, ""},
    {"fee IES given from 200412", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, "1000", "1", "1", ""), "0904", 0, ""},
    {"fee IES empty from 200412", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, "1000", "1", "", ""), "", 14, ""},
    {"fee amount with two points", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, "1.2.3", "1", "", ""), "0861", 0, ""},
    {"fee 13 digits before the point", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, "1234567890123.5", "1", "", ""), "0862", 0, ""},
    {"fee nine digits", ImportKind::Recibos, "200501",
     fee(kWorker, "123456789", kDate, "1000", "1", "", ""), "0858", 0, ""},
    {"fee number filled to eight", ImportKind::Recibos, "200501",
     fee(kWorker, "12", kDate, "1000", "1", "", ""), "", 9, "00000012"},
    {"fee percent from the parameter table", ImportKind::Recibos, "200501",
     fee(kWorker, "12", kDate, "1000", "1", "", ""), "", 13, "10"},
    {"fee form number before 200101", ImportKind::Recibos, "200012",
     fee(kWorker, "123", "15/12/2000", "1000", "1", "0", "123"), "", 15, "00000123"},
    {"fee form number from 200101", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, "1000", "1", "", "123"), "0872", 0, ""},
    {"fee date after the period", ImportKind::Recibos, "200501",
     fee(kWorker, "123", "15/02/2005", "1000", "1", "", ""), "0868", 0, ""},
    {"fee worker is the declarant", ImportKind::Recibos, "200501",
     fee(kRuc, "123", kDate, "1000", "1", "", ""), "0221", 0, ""},
    {"fee surname cut to 20", ImportKind::Recibos, "200501",
     QStringLiteral("10400000005|ABCDEFGHIJKLMNOPQRSTUVWXY|B|C|1|1|15/01/2005|10|1|10|||"), "", 4,
     "ABCDEFGHIJKLMNOPQRST"},
    {"fee name with a digit", ImportKind::Recibos, "200501",
     QStringLiteral("10400000005|PER3Z|B|C|1|1|15/01/2005|10|1|10|||"), "0239", 0, ""},
    {"fee withholding 0 above the threshold, first half of 2003", ImportKind::Recibos, "200301",
     fee(kWorker, "123", "15/01/2003", "2000", "0", "1", ""), "0878", 0, ""},

    // P lines, declared in December 2013.
    {"P series with a letter from 20121201", ImportKind::Percepciones, "201312",
     p("AB12", "01/12/2012", "150.00", "01", "F001", "01/12/2012", "150.00"), "0901", 0, ""},
    {"P series A012 passes", ImportKind::Percepciones, "201312",
     p("A012", "01/12/2012", "150.00", "01", "F001", "01/12/2012", "150.00"), "", 1, "A012"},
    {"P voucher before 14/10/2002", ImportKind::Percepciones, "201312",
     p("0001", "13/10/2002", "150.00", "01", "0001", "13/10/2002", "150.00"), "0943", 0, ""},
    {"P credit note stored negative", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "150.00", "07", "F001", "10/03/2013", "150.00"), "", 9, "-150"},
    {"P amount with a letter", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "12a", "01", "F001", "10/03/2013", "150.00"), "0906", 0, ""},
    {"P type not admitted", ImportKind::Percepciones, "201312",
     p("1", "15/03/2013", "150", "5", "F001", "10/03/2013", "150.00"), "0900", 0, ""},
    {"P type filled to two digits", ImportKind::Percepciones, "201312",
     p("1", "15/03/2013", "150", "1", "F001", "10/03/2013", "150.00"), "", 5, "01"},
    {"P payment voucher after its perception voucher", ImportKind::Percepciones, "201312",
     p("0001", "10/03/2013", "150.00", "01", "F001", "15/03/2013", "150.00"), "0948", 0, ""},
    {"P voucher month after the period", ImportKind::Percepciones, "201312",
     p("0001", "10/01/2014", "150.00", "01", "F001", "10/01/2014", "150.00"), "0933", 0, ""},
    {"P voucher after today", ImportKind::Percepciones, "201312",
     p("0001", "10/01/2020", "150.00", "01", "F001", "10/01/2020", "150.00"), "0867", 0, ""},
    {"P five-digit series longer than its column", ImportKind::Percepciones, "201312",
     p("12345", "15/03/2013", "150.00", "01", "F001", "10/03/2013", "150.00"), "0901", 0, ""},
    {"P four-digit series of the administration", ImportKind::Percepciones, "201312",
     QStringLiteral("20131000007|1234|123|15/03/2013|150.00|07|F001|456|10/03/2013|150.00|"), "", 1,
     "1234"},
    {"P 12 digits without a point at field 5, any type", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "123456789012", "07", "F001", "10/03/2013", "150.00"), "0908", 0, ""},

    // PI lines.
    {"PI agent is the administration", ImportKind::PercepcionesPI, "201312",
     QStringLiteral("20131000007|01|F001|1|10/03/2013|10.00|"), "0955", 0, ""},
    {"PI type 55", ImportKind::PercepcionesPI, "201312",
     kAgent + QStringLiteral("|55|F001|1|10/03/2013|10.00|"), "0953", 0, ""},
    {"PI before 2005", ImportKind::PercepcionesPI, "201312",
     kAgent + QStringLiteral("|01|0001|1|10/03/2004|10.00|"), "0957", 0, ""},
    {"PI accepted, number filled", ImportKind::PercepcionesPI, "201312",
     kAgent + QStringLiteral("|1|F001|77|10/03/2013|10.00|"), "", 3, "00000077"},

    // Withholding vouchers in December 2013.
    {"R series E001 in 2008", ImportKind::Retenciones, "201312",
     r("E001", "15/03/2008", "01", "0001", "1", "15/03/2008", "100.00"), "0901", 0, ""},
    {"R series A001 in 2009", ImportKind::Retenciones, "201312",
     r("A001", "15/03/2009", "01", "0001", "1", "15/03/2009", "100.00"), "0901", 0, ""},
    {"R series A001 in 2011", ImportKind::Retenciones, "201312",
     r("A001", "15/03/2011", "01", "0001", "1", "15/03/2011", "100.00"), "", 1, "A001"},
    {"R payment series E001 in 2008", ImportKind::Retenciones, "201312",
     r("0001", "15/03/2009", "01", "E001", "1", "15/03/2008", "100.00"), "0948", 0, ""},
    {"R credit note", ImportKind::Retenciones, "201312",
     r("0001", "15/03/2009", "07", "0001", "1", "15/03/2009", "100.50"), "", 9, "-100.5"},
    {"R type of three digits", ImportKind::Retenciones, "201312",
     r("0001", "15/03/2009", "001", "0001", "1", "15/03/2009", "100.00"), "0900", 0, ""},
    {"R 12 digits for type 99", ImportKind::Retenciones, "201312",
     r("0001", "15/03/2009", "99", "0001", "123456789012", "15/03/2009", "100.00"), "", 7,
     "000123456789012"},
    {"R 12 digits for type 01", ImportKind::Retenciones, "201312",
     r("0001", "15/03/2009", "01", "0001", "123456789012", "15/03/2009", "100.00"), "0939", 0, ""},
    {"R comma in the payment amount", ImportKind::Retenciones, "201312",
     r("0001", "15/03/2009", "01", "0001", "1", "15/03/2009", "1,5"), "0946", 0, ""},
    {"R an empty field", ImportKind::Retenciones, "201312",
     kAgent + QStringLiteral("||1|15/03/2009|100|01|0001|1|15/03/2009|100|"), "0915", 0, ""},

    // Purchase settlements in January 2018.
    {"L series in lower case", ImportKind::Liquidaciones, "201801", l("e001", "100.00"), "", 1,
     "E001"},
    {"L series A001", ImportKind::Liquidaciones, "201801", l("A001", "100.00"), "0951", 0, ""},
    {"L 12 digits without a point", ImportKind::Liquidaciones, "201801", l("1", "123456789012"),
     "0908", 0, ""},
    {"L 12 digits and two decimals", ImportKind::Liquidaciones, "201801", l("1", "123456789012.50"),
     "", 1, "0001"},
    {"L zero amount", ImportKind::Liquidaciones, "201801", l("1", "0.00"), "0905", 0, ""},
    {"L comma", ImportKind::Liquidaciones, "201801", l("1", "1,5"), "0906", 0, ""},
    {"L series of two digits before 201712", ImportKind::Liquidaciones, "201711",
     kAgent + QStringLiteral("|12|1|15/03/2017|10|"), "", 1, "012"},
    {"L E001 before 201712", ImportKind::Liquidaciones, "201711",
     kAgent + QStringLiteral("|E001|1|15/03/2017|10|"), "0901", 0, ""},

    // Amounts of every kind: a carriage return or a backspace is a character
    // that is no digit, an amount without a digit is a zero amount, and one
    // of more digits than the field takes is too large.
    {"fee amount a point alone", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, ".", "1", "", ""), "0860", 0, ""},
    {"fee amount with a CR inside", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, "1" + kCr + "2", "1", "", ""), "0869", 0, ""},
    {"fee amount twenty 9s", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, QString(20, QLatin1Char('9')), "1", "", ""), "0862", 0, ""},
    {"fee amount thirteen 9s", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, QString(13, QLatin1Char('9')), "1", "", ""), "0862", 0, ""},
    {"fee amount twelve 9s", ImportKind::Recibos, "200501",
     fee(kWorker, "123", kDate, QString(12, QLatin1Char('9')), "1", "", ""), "", 11,
     "999999999999"},
    {"P amount a point alone", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", ".", "01", "F001", "10/03/2013", "150.00"), "0905", 0, ""},
    {"P amount with a CR inside", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "1" + kCr + "2", "01", "F001", "10/03/2013", "150.00"), "0906", 0, ""},
    {"P amount a lone CR", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", kCr, "01", "F001", "10/03/2013", "150.00"), "0906", 0, ""},
    {"P amount with a backspace", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", kBs + "5", "01", "F001", "10/03/2013", "150.00"), "0906", 0, ""},
    {"P payment amount a point alone", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "150.00", "01", "F001", "10/03/2013", "."), "0944", 0, ""},
    {"P credit note amount a point alone", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "150.00", "07", "F001", "10/03/2013", "."), "0944", 0, ""},
    {"P payment amount with a CR", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "150.00", "01", "F001", "10/03/2013", "15" + kCr), "0906", 0, ""},
    {"P payment amount point five passes", ImportKind::Percepciones, "201312",
     p("0001", "15/03/2013", "150.00", "01", "F001", "10/03/2013", ".5"), "", 9, ".5"},
    {"PI amount a point alone", ImportKind::PercepcionesPI, "201312",
     kAgent + QStringLiteral("|01|F001|1|10/03/2013|.|"), "0944", 0, ""},
    {"PI amount a lone CR", ImportKind::PercepcionesPI, "201312",
     kAgent + QStringLiteral("|01|F001|1|10/03/2013|") + kCr + QLatin1Char('|'), "0970", 0, ""},
    {"R amount a point alone", ImportKind::Retenciones, "201312", rAmounts(".", "01", "100"),
     "0905", 0, ""},
    {"R amount with a CR inside", ImportKind::Retenciones, "201312",
     rAmounts("1" + kCr + "2", "01", "100"), "0906", 0, ""},
    {"R payment amount a point alone", ImportKind::Retenciones, "201312",
     rAmounts("100", "01", "."), "0944", 0, ""},
    {"R credit note amount a point alone", ImportKind::Retenciones, "201312",
     rAmounts("100", "07", "."), "0944", 0, ""},
    {"R payment amount a lone CR", ImportKind::Retenciones, "201312", rAmounts("100", "01", kCr),
     "0946", 0, ""},
    {"L amount a point alone", ImportKind::Liquidaciones, "201801", l("1", "."), "0905", 0, ""},
    {"L amount with a backspace", ImportKind::Liquidaciones, "201801", l("1", kBs + "1"), "0906", 0,
     ""},
    {"L amount two points and no digit", ImportKind::Liquidaciones, "201801", l("1", ".."), "0907",
     0, ""},
};

// Holds nothing of its own: googletest makes a new object for each row and hands the row over
// through GetParam.
class LineChecks : public ::testing::TestWithParam<Case> {};

TEST_P(LineChecks, GiveTheCodeOrTheStoredForm) {
    const Case& c = GetParam();
    const CheckContext ctx = context(c.kind, QLatin1String(c.periodo));
    // A fresh state for each row keeps the rows independent of their order. It matters for P
    // lines, whose fifth field is checked before the line's own type is known: twelve digits
    // without a point give 0908 there even though the line is of type 07.
    CheckState st;
    const LineCheck lc = checkLine(variant(c.kind), ctx, st, c.line);
    // Looks at the first character only, which is the terminator when the row expects acceptance.
    // The code must therefore be an empty text in such a row and not a null pointer.
    if (*c.code) {
        EXPECT_FALSE(lc.accepted);
        EXPECT_EQ(lc.code, QLatin1String(c.code));
    } else {
        // Ends the test here if the line was refused, since its stored fields would then mean
        // nothing, and prints the code that was given instead.
        ASSERT_TRUE(lc.accepted) << lc.code.toStdString();
        EXPECT_EQ(lc.fields.value(c.field), QLatin1String(c.stored));
    }
}

// Makes one test for each row and names it after the row. Googletest takes only letters, digits
// and underscores in such a name, so "P voucher before 14/10/2002" becomes
// P_voucher_before_14_10_2002. Names must also be unique, so two rows may not differ in
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(Imports, LineChecks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             QString n = QString::fromUtf8(i.param.name);
                             // Changes the characters in place through the reference. QChar counts
                             // accented letters as letters too and would leave them standing,
                             // which googletest does not accept, so the names in the table have to
                             // stay plain ASCII.
                             for (QChar& ch : n)
                                 if (!ch.isLetterOrNumber()) ch = QLatin1Char('_');
                             return n.toStdString();
                         });

// The type in hand of P field 5 is the type of an earlier line.
TEST(PerceptionChecks, AmountOfFieldFiveReadsTheTypeOfTheLineBefore) {
    const CheckContext ctx = context(ImportKind::Percepciones, QStringLiteral("201312"));
    // The three lines below share this state, unlike the rows of the table, so whatever one line
    // leaves in it is there for the next. The order of the calls is thus part of the test.
    CheckState st;
    const Variant& v = variant(ImportKind::Percepciones);
    EXPECT_TRUE(checkLine(v, ctx, st, p("0001", "15/03/2013", "1", "07", "F001", "10/03/2013", "1"))
                    .accepted);
    // 12 digits without a point pass at field 10 of a credit note only.
    EXPECT_TRUE(checkLine(v, ctx, st,
                          p("0001", "15/03/2013", "1", "07", "F001", "10/03/2013", "123456789012"))
                    .accepted);
    // The tenth field is the same as in the accepted line before, but the type is now 01. Two
    // credit notes have already gone through the state, so the refusal shows that this field goes
    // by the type of its own line.
    EXPECT_EQ(checkLine(v, ctx, st,
                        p("0001", "15/03/2013", "1", "01", "F001", "10/03/2013", "123456789012"))
                  .code,
              QLatin1String("0945"));
}

TEST(FeeRate, TakesTheLatestStartNotAfterThePeriod) {
    // Each pair holds the text of a row first and its key second. The last eight digits of the key
    // are the day the rate starts: 030402019990101 starts on 01/01/1999.
    const QList<QPair<QString, QString>> rows{
        {"0 0.05 RENTA DE 4TA", "030402019920101"},
        {"0 0.10 RENTA DE 4TA", "030402019990101"},
        {"0 0.08 RENTA DE 4TA", "030402020200101"},  // starts after the period
        {"          ", "030402020050101"},           // blank: skipped
    };
    // The blank row starts in this very month but has no rate to give, so the row of 1999 applies.
    // Its fraction 0.10 comes back as the percentage 10, without decimals.
    EXPECT_EQ(buscoTasa(rows, QStringLiteral("200501")), QLatin1String("10"));
    EXPECT_EQ(buscoTasa(rows, QStringLiteral("202003")), QLatin1String("8"));
    EXPECT_EQ(buscoTasa(rows, QStringLiteral("199812")), QLatin1String("0.08-0.10-0.05-"));
}

TEST(UpperCase, KeepsWhatTheCodePageCannotHold) {
    // A plain Unicode conversion would turn ß into the two letters SS and µ into a Greek capital
    // that Windows-1252 lacks, so both stay as they are. The capital of ÿ lies outside Latin-1 but
    // does exist in Windows-1252, and so it is converted.
    EXPECT_EQ(upperCp1252(QStringLiteral("ñandú ß µ ÿ")), QStringLiteral("ÑANDÚ ß µ Ÿ"));
}

// What reads as a number for the checks, and the plain decimals read
// exactly.
TEST(Numbers, AreWhatTheChecksTakeThemFor) {
    // Hides the Case of the line checks within this test. An empty plain value means that
    // plainDecimal must decline the text, which it may do even where isNumber accepts it: a sign,
    // an exponent, surrounding blanks or a closing point make a number that is not a plain
    // decimal.
    struct Case {
        const char* text;
        bool number;
        std::optional<double> plain;
    };
    // The two long rows mark the limit of precision: a double holds any whole number of fifteen
    // digits exactly, but not every one of sixteen.
    const Case cases[] = {
        {"12", true, 12.0},
        {"0012.50", true, 12.5},
        {" -3.5e2 ", true, std::nullopt},
        {"5.", true, std::nullopt},
        {".5", true, 0.5},
        {"5\n", true, std::nullopt},  // the end of the text may take a last line feed
        {"5\n\n", false, std::nullopt},
        {"", false, std::nullopt},
        {".", false, std::nullopt},
        {"1e", false, std::nullopt},
        {"- 5", false, std::nullopt},
        {"1,250", false, std::nullopt},
        {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", true, std::nullopt},  // past the exact digits
        {"0.1", true, 0.1},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(isNumber(t), c.number) << c.text;
        // Compares without a tolerance, so 0.1 has to come out as the very double that the
        // compiler makes of the literal. Two empty values count as equal.
        EXPECT_EQ(plainDecimal(t), c.plain) << c.text;
    }
}

}  // namespace
