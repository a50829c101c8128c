// The box writer: the stored text of a value, which values write a row,
// idcasilla and the check code.
#include "tests/declaration/load_save/store_fixture.h"

namespace declaration::testing {
namespace {

// Follows a box from the text shown on the form to its row in DET. storedBoxValue() turns the text
// into what is stored, or into nullopt when no row is to be written, and idCasilla() gives the
// mark kept beside it. The last test runs both through GrabarCasilla() on a real table and reads
// the row back, so the conversion rules and the writing are checked separately.
TEST(StoredBoxValue, FormatsByBox) {
    struct Case {
        const char* box;
        const char* shown;
        // The format depends on the box: 100 rounds to a whole number (1250.6 to 1251) and reads
        // parentheses as a minus sign, 516 keeps two decimals, 015 loses its leading zero and 012
        // keeps its zeros.
        const char* stored;  // nullptr: no row
    } cases[] = {
        {"100", "(1,250)", "-1250"},
        {"100", "1,250", "1250"},
        {"100", " 1250.6 ", "1251"},
        {"100", "abc", "abc"},  // not a number: unchanged
        {"516", "12.5", "12.50"},
        {"040", "17.00", "17.00"},
        {"380", "0.0123", "0.0123"},
        {"012", "000123", "000123"},
        {"363", "15/03/2013", "15/03/2013"},
        {"015", "05", "5"},
        {"301", "   ", nullptr},
        {"301", "", nullptr},
        {"363", "________", nullptr},
    };
    for (const Case& c : cases) {
        const auto v = storedBoxValue(QLatin1String(c.box), QString::fromUtf8(c.shown));
        // nullopt is checked apart because an optional holding an empty text would still be a
        // value, and so a row.
        if (c.stored)
            EXPECT_EQ(v, std::optional<QString>(QLatin1String(c.stored)))
                << c.box << " " << c.shown;
        else
            EXPECT_EQ(v, std::nullopt) << c.box << " " << c.shown;
    }
}

TEST(StoredBoxValue, AmountToPayBoxesAreMarked) {
    // The box number is printed on failure, since the loop goes on after a failed check.
    for (const char* box : {"189", "195", "307", "345", "379", "385", "551"})
        EXPECT_EQ(idCasilla(QLatin1String(box)), QStringLiteral("05")) << box;
    for (const char* box : {"188", "301", "056", "870"})
        EXPECT_EQ(idCasilla(QLatin1String(box)), QStringLiteral("01")) << box;
}

class BoxWriter : public StoreTest {};

TEST_F(BoxWriter, WritesReplacesAndKeepsAnEarlierValueOnBlank) {
    EXPECT_TRUE(store->GrabarCasilla(QStringLiteral("301"), QStringLiteral("1,000")));
    EXPECT_TRUE(store->GrabarCasilla(QStringLiteral("301"), QStringLiteral("2,000")));
    // Blank text and an unfilled mask return false and must leave the earlier 2000 alone, neither
    // deleting nor emptying the row.
    EXPECT_FALSE(store->GrabarCasilla(QStringLiteral("301"), QStringLiteral("  ")));
    EXPECT_FALSE(store->GrabarCasilla(QStringLiteral("301"), QStringLiteral("________")));
    EXPECT_EQ(rows(QStringLiteral("DET")), 1);
    EXPECT_EQ(det(QStringLiteral("301")), QStringLiteral("2000"));

    // An amount to pay of 0 is still marked as one.
    EXPECT_TRUE(store->GrabarCasilla(QStringLiteral("189"), QStringLiteral("0")));
    // The whole row is read because the check code is worked out again from this recordset below.
    auto rs = platform::Recordset::openSnapshot(
        *db, QStringLiteral("SELECT * FROM DET WHERE casilla='189'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.text(QStringLiteral("i_valor")), QStringLiteral("0"));
    EXPECT_EQ(rs.text(QStringLiteral("idcasilla")), QStringLiteral("05"));
    EXPECT_EQ(rs.text(QStringLiteral("estado")), QStringLiteral("0"));
    EXPECT_EQ(rs.text(QStringLiteral("tip_doc_d")), QStringLiteral("6"));
    // Recomputing from the row as stored catches a code that was made before the other columns had
    // their final values.
    EXPECT_EQ(rs.text(QStringLiteral("cNumero")), CalculaNumeroControl(rs, 6));
    EXPECT_EQ(rs.text(QStringLiteral("cNumero")).size(), 6);
}

}  // namespace
}  // namespace declaration::testing
