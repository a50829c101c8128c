// The record check code: the worked rows of the updater's tables, and the
// rules on texts, numbers, dates and positions.
#include <QDate>

#include "core/funciones_generales.h"
#include "core/runtime_error.h"
#include "platform/recordset.h"
#include "tests/core/core_fixture.h"

using namespace platform;

namespace {

QList<ColumnDef> declarationKey() {
    return {colByte("tip_doc_d"), colText("doc_id_d", 15), colText("periodo", 6),
            colText("formulario", 4)};
}

TableDef suminiTable() {
    TableDef t{"F985SUMINI", declarationKey(), "PK_F985SUMINI", {}, {}};
    t.keyColumns = {"tip_doc_d", "doc_id_d", "periodo", "Formulario", "num_sum"};
    t.columns << colText("num_sum", 15) << colText("cnumero", 6);
    return t;
}

TableDef peveinTable() {
    TableDef t{"F985PEVEIN", declarationKey(), "PK_F985PEVEIN", {}, {}};
    t.keyColumns = {"tip_doc_d",   "doc_id_d",    "periodo",      "Formulario", "tip_retencion",
                    "tip_doc_ret", "num_doc_ret", "num_serie_cr", "num_cr",     "tip_cp"};
    t.columns << colText("tip_retencion", 1) << colByte("tip_doc_ret") << colText("num_doc_ret", 15)
              << colText("num_serie_cr", 4) << colText("num_cr", 15) << colText("tip_cp", 2)
              << colDate("fec_emision_cr") << colText("mto_imp_cr", 15) << colText("cnumero", 6);
    return t;
}

Field field(FieldType type, const QVariant& value) {
    return Field{"c", type, 0, true, value};
}
Field text(const QString& v) {
    return field(FieldType::Text, v);
}
Field code() {
    return text(QString());
}  // the code's own column, last

}  // namespace

class CheckCodeTest : public CoreDbTest {};

TEST_F(CheckCodeTest, WorkedExampleOfSupplyNumbers) {
    db().createTable(suminiTable());
    Recordset rs = Recordset::openTable(db(), "F985SUMINI");
    rs.addNew();
    rs.setValue("tip_doc_d", 6);
    rs.setValue("doc_id_d", "20000000001");
    rs.setValue("periodo", "200801");
    rs.setValue("formulario", "0985");
    rs.setValue("num_sum", "12345");
    const QString c = CalculaNumeroControl(rs, checkCodeCount("F985SUMINI"));
    EXPECT_EQ(c, "138000");
    rs.setValue("cnumero", c);
    rs.update();

    // Edited with the same content, the row gets the same code.
    Recordset again = Recordset::openTable(db(), "F985SUMINI");
    again.edit();
    EXPECT_EQ(CalculaNumeroControl(again, 5), "138000");
}

TEST_F(CheckCodeTest, WorkedExampleOfInternalSalePerceptions) {
    db().createTable(peveinTable());
    Recordset rs = Recordset::openTable(db(), "F985PEVEIN");
    rs.addNew();
    rs.setValue("tip_doc_d", 6);
    rs.setValue("doc_id_d", "20000000001");
    rs.setValue("periodo", "200801");
    rs.setValue("formulario", "0985");
    rs.setValue("tip_retencion", "P");
    rs.setValue("tip_doc_ret", 6);
    rs.setValue("num_doc_ret", "20000000002");
    rs.setValue("num_serie_cr", "0001");
    rs.setValue("num_cr", "12345");
    rs.setValue("tip_cp", "01");
    rs.setValue("fec_emision_cr", QDate(2008, 1, 15));
    rs.setValue("mto_imp_cr", "150.00");
    EXPECT_EQ(CalculaNumeroControl(rs, checkCodeCount("F985PEVEIN")), "148826");
}

TEST(CheckCodeRules, TextsNumbersAndPositions) {
    struct Case {
        const char* what;
        QList<Field> row;
        int n;
        const char* expected;
    };
    const QList<Case> cases = {
        // Leading zeros vanish in the sum but weigh as characters.
        {"0001 weighs 484", {text("0001"), text("0001"), code()}, 1, "001484"},
        // Each column restarts its positions at 1.
        {"AB then C weighs 264", {text("AB"), text("C"), code()}, 0, "000264"},
        {"trimmed before the numeric test", {text(" 12 "), text(" 12 "), code()}, 1, "012149"},
        {"Null and blanks add nothing",
         {field(FieldType::Text, QVariant()), text("   "), text("   "), code()},
         2,
         "000000"},
        {"letters add nothing to the sum",
         {text("R"), text("E001"), text("12AB"), code()},
         3,
         "000000"},
        {"sum below 100 keeps leading zeros", {text("45"), code()}, 1, "045000"},
        {"a Boolean is empty",
         {field(FieldType::Boolean, true), field(FieldType::Boolean, true), code()},
         1,
         "000000"},
        // A Double between -1 and 1 is written without its zero: ".5".
        {"double .5", {text("1"), field(FieldType::Double, 0.5), code()}, 1, "001152"},
        // Halves go away from zero; a negative sum keeps its sign.
        {"negative half", {field(FieldType::Double, -2.5), code()}, 1, "003000"},
        {"positive half", {field(FieldType::Double, 2.5), code()}, 1, "003000"},
        {"a date is yyyymmdd",
         {field(FieldType::Date, QDateTime(QDate(2008, 1, 15), QTime(9, 30))), code()},
         1,
         "115000"},
        // Windows-1252 byte of "ñ" is 241.
        {"weighted in Windows-1252", {text("ñ"), code()}, 0, "000241"},
        {"N past the columns: no weighted part", {text("7"), text("8"), code()}, 5, "015000"},
        // A box row whose i_valor is one emoji, the rest Null: the stored
        // text holds one "?" (63), not two.
        {"outside the basic plane is one ?",
         {field(FieldType::Text, QVariant()), field(FieldType::Text, QVariant()),
          field(FieldType::Text, QVariant()), field(FieldType::Text, QVariant()),
          field(FieldType::Text, QVariant()), field(FieldType::Text, QVariant()),
          text(QString::fromUtf8("\xF0\x9F\x98\x80")), code()},
         6,
         "000063"},
        // A Single from 10^7 up is written in plain digits: "12345680".
        {"large Single in plain digits",
         {field(FieldType::Single, static_cast<double>(12345678.0f)), code()},
         0,
         "000875"},
        // Whole numbers, digit texts and dates at the edges of their plain
        // forms: the sum and the weights as their texts give them.
        {"whole numbers up to fifteen digits",
         {field(FieldType::Long, 999999999999999LL), field(FieldType::Long, 1000000000000000LL),
          field(FieldType::Integer, -7), field(FieldType::Long, 1250), code()},
         3,
         "992500"},
        {"whole Singles up to seven digits",
         {field(FieldType::Single, 9999999), field(FieldType::Single, 12345678), code()},
         1,
         "999875"},
        {"texts of fifteen and more digits",
         {text("123456789012345"), text("1234567890123456"), text(" 0042 "),
          text("12345678901234567890123"), text("1234567890123456"), code()},
         4,
         "048114"},
        {"a whole number in a text column", {field(FieldType::Text, 42), code()}, 1, "042000"},
        {"whole doubles as their digits",
         {field(FieldType::Double, 999999999999999.0), field(FieldType::Double, 1e15),
          field(FieldType::Double, -0.0), field(FieldType::Double, 1000.0),
          field(FieldType::Double, -250.0), field(FieldType::Currency, 12.0),
          field(FieldType::Single, 9999999.0), field(FieldType::Double, 10.5), code()},
         3,
         "999217"},
        {"dates of four-digit and shorter years",
         {field(FieldType::Date, QDate(2008, 1, 15)), field(FieldType::Date, QDate(999, 12, 31)),
          field(FieldType::Date, QDate(2008, 1, 15)), field(FieldType::Date, QDate(999, 12, 31)),
          code()},
         2,
         "346670"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalculaNumeroControl(c.row, c.n), c.expected) << c.what;
    }
}

// Texts enter the code trimmed of blanks only: a tab or a line end at
// either end is a character like any other.
TEST(CheckCodeRules, TrimsBlanksOnly) {
    auto text = [](const QString& v) { return Field{"c", FieldType::Text, 0, true, v}; };
    const Field code = text(QString());
    struct Case {
        const char* weighted;
        const char* expected;
    };
    const Case cases[] = {
        {"  A  ", "001065"},  // blanks go
        {"A\t", "001083"},    // 1x65 + 2x9
        {"\tA", "001139"},    // 1x9 + 2x65
        {"A\r\n", "001121"},  // 1x65 + 2x13 + 3x10
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalculaNumeroControl({text("1"), text(c.weighted), code}, 1), QString(c.expected))
            << c.weighted;
    }
    // The numeric part reads a number with blanks around it.
    EXPECT_EQ(CalculaNumeroControl({text(" 12 "), code}, 1), "012000");
    EXPECT_EQ(checkCodeText(text(" \tX\t ")), QString("\tX\t"));
}

TEST(CheckCodeRules, ColumnsWithoutDeclaredTypeTakeTheValuesKind) {
    Field d{"f", FieldType::Text, 0, false, QVariant(QDate(2008, 1, 15))};
    EXPECT_EQ(checkCodeText(d), "20080115");
    Field n{"f", FieldType::Text, 0, false, QVariant(0.25)};
    EXPECT_EQ(checkCodeText(n), ".25");
    Field s{"f", FieldType::Single, 0, true, QVariant(1.0 / 3.0)};
    EXPECT_EQ(checkCodeText(s), ".3333333");
}

TEST(CheckCodeRules, SixteenBitProductOverflows) {
    // Position 128 times 255 still fits; position 129 does not.
    const QString fits(128, QChar(0xFF));
    EXPECT_NO_THROW(CalculaNumeroControl({text(fits), code()}, 0));
    try {
        CalculaNumeroControl({text(fits + QChar(0xFF)), code()}, 0);
        FAIL() << "no overflow";
    } catch (const core::RunTimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

TEST(CheckCodeRules, CountsByTable) {
    EXPECT_EQ(checkCodeCount("F985RETCAB"), 9);
    EXPECT_EQ(checkCodeCount("f985pagctaex"), 6);
    EXPECT_EQ(checkCodeCount("COEF_RTA"), 4);
    EXPECT_EQ(checkCodeCount("HCAB"), 6);
    EXPECT_EQ(checkCodeCount("TMPF985RETCAB"), -1);
}
