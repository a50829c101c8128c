// Checks of typed texts, report columns and the next receipt number.
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/renta.h"
#include "core/runtime_error.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "tests/core/core_fixture.h"
#include "tests/support/scripted_messages.h"

using namespace platform;

TEST(EntryHelpers, ValidaImporte) {
    testsupport::ScriptedMessages boxes;
    struct Case {
        // The bound n is applied to the part before the point and to the part after it alike.
        const char* text;
        int n;
        bool ok;
        const char* message;  // nullptr: no box
    };
    const Case cases[] = {
        {"12.5", 2, true, nullptr},
        {".", 2, true, nullptr},
        {"123.5", 2, false, "Registre como máximo 2 enteros y 2 decimales"},
        {"123", 2, false, "Registre como máximo 2 enteros y 2 decimales"},
        {"1.2.3", 2, false, "No registre mas de un punto decimal"},
        {"1.234", 3, true, nullptr},  // the same bound holds after the point
        {"1.234", 2, false, "Registre como máximo 2 enteros y 2 decimales"},
        {"1,234,567.50", 15, true, nullptr},
    };
    for (const Case& c : cases) {
        // The recorder keeps earlier boxes, so it is cleared for each case; otherwise the count of
        // one box would fail from the second message on.
        boxes.clear();
        // The check takes a variable it may write to. For these texts it must leave it as typed;
        // only the empty one below is replaced.
        QString t = c.text;
        EXPECT_EQ(Renta::ValidaImporte(t, c.n), c.ok) << c.text;
        EXPECT_EQ(t, c.text) << "not reformatted";
        if (c.message) {
            ASSERT_EQ(boxes.count(), 1) << c.text;
            EXPECT_EQ(boxes.last().prompt, c.message);
            EXPECT_EQ(boxes.last().title, "Validación");
            const bool secondPoint = QString(c.message).startsWith("No registre");
            // The box for a second point has no icon, the one for the size has the critical icon.
            EXPECT_EQ(boxes.last().icon(), secondPoint ? 0 : int(vbCritical));
        } else {
            EXPECT_EQ(boxes.count(), 0) << c.text;
        }
    }
    QString empty;
    EXPECT_TRUE(Renta::ValidaImporte(empty, 2));
    EXPECT_EQ(empty, "0.00");
}

// The amount check: the whole part first, then a second point, and only
// with a single point the bound on the part after it.
TEST(EntryHelpers, AmountCheckOrderOfItsMessages) {
    testsupport::ScriptedMessages boxes;
    const QString digits3 = "Registre como máximo 3 enteros y 2 decimales";
    const QString point = "No registre mas de un punto decimal";
    struct Case {
        const char* text;
        bool ok;
        QString message;
    };
    const Case cases[] = {
        {"1.2345.6", false, point},    // two points: the part after the first is not held to n
        {"1.2345", false, digits3},    // one point: it is
        {"1234.5.6", false, digits3},  // the whole part comes first
        {"123.456", true, QString()}, {"123", true, QString()}, {"1234", false, digits3},
    };
    for (const Case& c : cases) {
        boxes.clear();
        QString t = c.text;
        EXPECT_EQ(Renta::ValidaImporte(t, 3), c.ok) << c.text;
        // An empty message in a case means that no box is expected.
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0) << c.text;
        } else {
            ASSERT_EQ(boxes.count(), 1) << c.text;
            EXPECT_EQ(boxes.last().prompt, c.message) << c.text;
        }
    }
}

TEST(EntryHelpers, KeysAndDates) {
    // A refused key is turned into 0 in the caller's variable, which cancels it. Enter (13) and
    // Backspace (8) pass with the digits, or the field could not be left or corrected.
    int key = 'a';
    EXPECT_FALSE(Renta::SoloDigitos(key));
    EXPECT_EQ(key, 0);
    key = 13;
    EXPECT_TRUE(Renta::SoloDigitos(key));
    EXPECT_EQ(key, 13);
    key = '7';
    EXPECT_TRUE(Renta::SoloDigitos(key));
    key = 8;
    EXPECT_TRUE(Renta::SoloDigitos(key));

    // With today fixed at 05/03/2021, the dates below need year, month and day compared in that
    // order: 01/04 has a smaller day but a later month, and 31/12/2020 a larger day and month but
    // an earlier year.
    platform::setNow(QDateTime(QDate(2021, 3, 5), QTime(12, 0)));
    EXPECT_TRUE(Renta::ValidaFechaActual("05/03/2021"));
    EXPECT_FALSE(Renta::ValidaFechaActual("06/03/2021"));
    EXPECT_FALSE(Renta::ValidaFechaActual("01/04/2021"));
    EXPECT_TRUE(Renta::ValidaFechaActual("31/12/2020"));
    EXPECT_TRUE(Renta::ValidaFechaActual("31/01/2021"));
    // Text that is no date passes, so a caller must check the format separately.
    EXPECT_TRUE(Renta::ValidaFechaActual("ab/cd/efgh"));
    // These tests have no fixture to restore the clock, so it is done here.
    platform::setNow(QDateTime());
}

TEST(EntryHelpers, CommasAndAlignment) {
    QString t = "1,234,567.50";
    EXPECT_EQ(QuitaComas(t), "1234567.50");
    EXPECT_EQ(t, "1234567.50");
    // A text with nothing left once its commas are gone becomes "0.00", and so does a plain "0".
    t = ",";
    EXPECT_EQ(QuitaComas(t), "0.00");
    t = "0";
    EXPECT_EQ(QuitaComas(t), "0.00");
    t = "ab,c";
    EXPECT_EQ(QuitaComas(t), "ABc");  // the part before a removed comma is upper-cased

    t = "1,234,567.50";
    // The Renta version takes a second argument and here removes one comma per call, where the
    // general one removed both. Either one changes the variable as well as returning the text.
    EXPECT_EQ(Renta::QuitaComas(t, 1), "1234,567.50");
    EXPECT_EQ(t, "1234,567.50");
    t = "1,234";
    EXPECT_EQ(Renta::QuitaComas(t, 5), "1234");

    EXPECT_EQ(Renta::AlineaDerecha("ABC", 6), "ABC   ");
    // The number of blanks added is counted from the text as given, not as trimmed: 6-4 = 2 blanks
    // after "ABC" make five characters, not six.
    EXPECT_EQ(Renta::AlineaDerecha(" ABC", 6), "ABC  ");
    // Seven characters in a width of six would need a negative number of blanks, and that raises
    // an error instead of cutting the text.
    EXPECT_THROW(Renta::AlineaDerecha("ABCDEFG", 6), core::RunTimeError);

    int pos = 1000;
    EXPECT_EQ(SumaLinea(pos, 175), "1175");
    EXPECT_EQ(pos, 1175);
    // 32700+175 = 32875 is beyond 32767, the largest 16-bit integer, so error 6, overflow, is
    // expected. The try block is there to check that number.
    pos = 32700;
    try {
        SumaLinea(pos, 175);
        FAIL() << "no overflow";
    } catch (const core::RunTimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

// Report texts lose their blanks only.
TEST(EntryHelpers, RightAlignKeepsATab) {
    // The tab is not trimmed and counts as a character: the text has five, so 6-5 = 1 blank is
    // added after the tab and "ABC".
    EXPECT_EQ(Renta::AlineaDerecha("\tABC ", 6), QString("\tABC "));
}

TEST(EntryHelpers, AmountColumns) {
    struct Case {
        double amount;
        const char* format;
        int n;
        const char* column;
    };
    const Case cases[] = {
        {1234567890.12, "###,###,###,###,##0.00", 15, " 1,234,567,890.12"},  // 16: unchanged
        {123456789.12, "###,###,###,###,##0.00", 15, "   123456,789.12"},    // 14: one comma less
        {12345.5, "###,###,###,###,##0.00", 15, "       12,345.50"},         // 9: as formatted
        {123456789012.5, "###,###,###,###,##0.00", 15, " 123456789012.50"},  // 18: 3 commas less
        {1250, "###,###,###,##0", 12, "        1,250"},
        {1234567, "0", 5, " 1234567"},  // longer than the width: alone after the blank
        // Half away from zero in the format.
        {2.345, "0.00", 6, "   2.35"},
    };
    for (const Case& c : cases) {
        // The column is added after what the line already holds. It is one blank and then the
        // amount right-aligned in n characters, so n = 15 adds 16.
        QString line = "X";
        Renta::AgregaColumnaMonto(line, c.amount, c.format, c.n);
        EXPECT_EQ(line, QString("X") + c.column) << c.amount;
    }
    gsLinea = "A";
    // The version without a line argument adds to the global gsLinea: one blank, then "5" in a
    // width of 3.
    AgregaColumnaMonto(5, "0", 3);
    EXPECT_EQ(gsLinea, "A   5");
}

class NextReceiptTest : public CoreDbTest {};

TEST_F(NextReceiptTest, NextNumberOfReceiptsWithoutSeries) {
    EXPECT_EQ(SiguienteNumRec("10456789", "1"), "00000001");
    // Only the two XXX rows of document type 1 count, and the highest of them, 10, gives 11. The
    // 99 belongs to series E001 and the 50 to document type 6.
    insert(
        "INSERT INTO TMPF985RDDET (tip_retencion, tip_doc_ret, num_doc_ret, num_ser, num_rec) "
        "VALUES ('D', 1, '10456789', 'XXX', '00000009'), ('D', 1, '10456789', 'XXX', '00000010'), "
        "('D', 1, '10456789', 'E001', '00000099'), ('D', 6, '10456789', 'XXX', '00000050')");
    EXPECT_EQ(SiguienteNumRec("10456789", "1"), "00000011");
    EXPECT_TRUE(gsSql.contains("TMPF985RDDET"));
}
