// Document types, banks and geographic codes among the parameter rows.
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "platform/recordset.h"
#include "tests/core/core_fixture.h"

namespace {

// A document-type row: name, abbreviation, length, list position, flag
// columns (74, 75), data kind (128) and length kind (130).
QString docType(const QString& name, const QString& abbrev, const QString& length,
                const QString& position, bool flag74, bool flag75, const QString& dataKind,
                const QString& lengthKind) {
    // leftJustified pads but does not cut, so each field starts in a fixed column only while the
    // text before it fits. The name takes 1-31 and the abbreviation 32-41, the length starts at 46
    // and the position at 56, the flags stand at 74 and 75, the kinds at 128 and 130.
    QString f = name.leftJustified(31, ' ') + abbrev.leftJustified(10, ' ');
    f = f.leftJustified(45, ' ') + length;
    f = f.leftJustified(55, ' ') + position;
    f = f.leftJustified(73, ' ') + (flag74 ? "1" : "0") + (flag75 ? "1" : "0");
    f = f.leftJustified(127, ' ') + dataKind + " " + lengthKind;
    return f;
}

// A district row: name, blanks and the zone field at 60-80.
QString district(const QString& name, const QString& flags) {
    // The zone field holds two groups of ten flags with a blank between them: the name is padded
    // to 59 characters, so the first group fills 60-69 and the second 71-80.
    return name.leftJustified(59, ' ') + flags;
}

}  // namespace

class CodeTablesTest : public CoreDbTest {
protected:
    void SetUp() override {
        // The base SetUp opens the database and creates PARAM, so it has to run before the first
        // addParam.
        CoreDbTest::SetUp();
        addParam("044", "1",
                 docType("DOC. NACIONAL DE IDENTIDAD", "DNI", "08", "02", true, true, "0", "1"));
        addParam(
            "044", "6",
            docType("REG. UNICO DE CONTRIBUYENTES", "R.U.C.", "11", "01", true, true, "0", "1"));
        addParam("044", "4",
                 docType("CARNET DE EXTRANJERIA", "CARNET EXT", "12", "03", false, true, "1", "0"));
        addParam("044", "10", docType("OTRO", "OTRO DOC", "15", "04", true, false, "1", "0"));
        addParam("044", "77",
                 docType("FUERA DE TABLA", "FUERA", "15", "05", false, true, "1", "0"));
    }
};

TEST_F(CodeTablesTest, OrderByValueOfTheArgumentAsTheEngineGaveIt) {
    // The rows went in as 1, 6, 4, 10, 77, and a text order would put "10" before "4", so only an
    // order by numeric value gives the list below.
    QStringList args;
    for (platform::Recordset rs = platform::Recordset::openSnapshot(
             db(), "Select argumento From param Where numero='044' Order by val(argumento)");
         !rs.eof(); rs.moveNext()) {
        args << rs.value(0).toString();
    }
    EXPECT_EQ(args, QStringList({"1", "4", "6", "10", "77"}));
    EXPECT_EQ(db().scalar("SELECT format(trim(' 6 '),'00')").toString(), "06");
}

TEST_F(CodeTablesTest, AbbreviationTable) {
    // gaTipoDoc is global and outlives a test, so it is emptied first. The marker in entry 10 then
    // shows that loading leaves alone the entry of a row whose column 75 is "0".
    gaTipoDoc.fill(QString());
    gaTipoDoc[10] = "kept";
    CargaTiposDoc();
    EXPECT_EQ(gaTipoDoc[1], "DNI       ");  // ten characters, as stored
    EXPECT_EQ(gaTipoDoc[4], "CARNET EXT");
    EXPECT_EQ(gaTipoDoc[6], "R.U.C.    ");
    EXPECT_EQ(gaTipoDoc[9], "RUC");    // always, entry 9
    EXPECT_EQ(gaTipoDoc[10], "kept");  // not flagged
}

TEST_F(CodeTablesTest, LengthsAndComboItems) {
    EXPECT_EQ(LongitudDocumento("6"), 11);
    EXPECT_EQ(LongitudDocumento(" 1 "), 8);
    EXPECT_EQ(LongitudDocumento("99"), 8);  // no row

    // Column 74 chooses the rows: codes 6, 1 and 10 have it set, 4 and 77 do not. Their positions
    // 01, 02 and 04 give the order. The code is written with two digits and the name padded to 60,
    // so the length and the two kinds follow from column 68 on.
    const QStringList items = documentTypeItems(74);
    ASSERT_EQ(items.size(), 3);  // ordered by list position
    EXPECT_EQ(items[0], "06  -  " + QString("REG. UNICO DE CONTRIBUYENTES").leftJustified(60, ' ') +
                            "11 0 1");
    EXPECT_EQ(items[1].left(7), "01  -  ");
    EXPECT_EQ(items[2].left(2), "10");
}

TEST_F(CodeTablesTest, DocumentNumberAgainstItsType) {
    // Length kind "1": exactly the length.
    EXPECT_FALSE(ValidaNumeroDocumento("1", "1234567"));
    // "01" finds the row stored as "1", so a code taken from a combo item, with its leading zero,
    // works here too.
    EXPECT_TRUE(ValidaNumeroDocumento("01", "12345678"));
    EXPECT_FALSE(ValidaNumeroDocumento("1", "1234567A"));  // characters refused
    // Length kind "0": at most the length.
    EXPECT_TRUE(ValidaNumeroDocumento("4", "AB-123"));
    // Thirteen characters against a length of 12; the six of "AB-123" pass, since data kind "1"
    // also lets letters and the hyphen through.
    EXPECT_FALSE(ValidaNumeroDocumento("4", "AB-1234567890"));
    EXPECT_FALSE(ValidaNumeroDocumento("", "12345678"));
    EXPECT_FALSE(ValidaNumeroDocumento("1", "  "));
    EXPECT_FALSE(ValidaNumeroDocumento("99", "12345678"));
}

TEST_F(CodeTablesTest, BanksAndLocations) {
    // The stored code has blanks around it and is still found as "54". The name ends before column
    // 38, where the short name begins.
    addParam("004", " 54 ", QString("BANCO FALABELLA PERU").leftJustified(37, ' ') + "FALABELLA");
    // The row "00" is left out of the bank list, which is why one bank is expected from two rows.
    addParam("004", "00", "NINGUNO");
    EXPECT_EQ(NombreBanco("54"), "BANCO FALABELLA PERU");
    EXPECT_EQ(NombreBanco("11"), "");
    const QList<CodeName> banks = bankList();
    ASSERT_EQ(banks.size(), 1);
    EXPECT_EQ(banks[0], CodeName("54", "BANCO FALABELLA PERU"));

    // A location code is read by prefix: two digits find the department in 030, four the province
    // in 031, and all six the district in 001.
    addParam("030", "05", "AYACUCHO");
    addParam("031", "0504", "HUANTA");
    addParam("001", "050409", district("CANAYRE", "0010000000 0000000000"));
    addParam("001", "050408", district("LLOCHEGUA", "0000000000 0100000000"));
    addParam("001", "050407", district("SIVIA", "0000000000 0000000000"));
    addParam("001", "050406", district("OTRO", "0000000001 0000000000"));
    EXPECT_EQ(DescUbigeo("050409"), "AYACUCHO-HUANTA-CANAYRE");
    // DescUbigeo also sets two globals from the district's flags. The third flag of the first
    // group gives zone 3 without frontier; for 050408 the second flag of the second group gives
    // zone 1 with frontier.
    EXPECT_EQ(gyZona, 3);
    EXPECT_FALSE(gbFrontera);
    DescUbigeo("050408");
    EXPECT_EQ(gyZona, 1);
    EXPECT_TRUE(gbFrontera);
    DescUbigeo("050407");
    EXPECT_EQ(gyZona, 0);
    EXPECT_FALSE(gbFrontera);
    DescUbigeo("050406");  // the tenth flag counts as frontier
    EXPECT_TRUE(gbFrontera);
    // 7 is a value none of the calls above produced, so finding it again after the exception
    // proves that the failed lookup did not write the zone.
    gyZona = 7;
    EXPECT_THROW(DescUbigeo("059999"), platform::DbError);
    EXPECT_EQ(gyZona, 7);  // set only after the description

    EXPECT_EQ(provinceList("05").size(), 1);
    EXPECT_EQ(districtList("0504").size(), 4);
}

TEST(ComboMatch, FirstItemWhoseStartMatchesElseTheLast) {
    const QStringList items = {"01  -  FACTURA", "07  -  NOTA", "12  -  TICKET"};
    // The blank before "07" does not count in the comparison with the first two characters of an
    // item.
    EXPECT_EQ(comboMatchIndex(items, " 07", 2), 1);
    // Without a match the last index comes back, so a caller cannot tell "not found" from a real
    // match on the last item; with an empty list that index is -1.
    EXPECT_EQ(comboMatchIndex(items, "99", 2), 2);
    EXPECT_EQ(comboMatchIndex({}, "01", 2), -1);
}
