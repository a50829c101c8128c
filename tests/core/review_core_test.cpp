// Second look at the core services: the IGV rates of the annexes when a
// single rate is in force, the order of the parameter combos, the blanks
// that the services trim (blanks only, as the host's run time), and the
// order of the amount check.
#include "core/funciones_generales.h"
#include "core/globals.h"
#include "core/modgen00.h"
#include "core/modgen01.h"
#include "core/renta.h"
#include "platform/recordset.h"
#include "tests/core/core_fixture.h"
#include "tests/support/scripted_messages.h"

using namespace platform;

class ReviewCoreTest : public CoreDbTest {};

// The updater installs IGV 0.19 from 200308 and 0.18 from 201103: from
// 200308 to 201102 a single rate is in force, and the annexes must print
// it, not what an earlier declaration left in the list.
TEST_F(ReviewCoreTest, SingleIgvRateInForceIsListedForTheAnnexes) {
    addUpdaterRateRows();
    gaTasasIgv.fill("old");
    gsPeriodo = "200809";
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "0.19");
    EXPECT_EQ(gaTasasIgv[2], "old");  // even slots never written
    EXPECT_EQ(gaTasasIgv[3], "old");  // nor slots past the rates found

    gsPeriodo = "201103";  // two rates, earliest first
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "0.19");
    EXPECT_EQ(gaTasasIgv[3], "0.18");

    // No rate in force: the list stays as it was.
    gsPeriodo = "200307";
    gaTasasIgv.fill("kept");
    ListaTasasIgv("010101");
    EXPECT_EQ(gaTasasIgv[1], "kept");
}

// The original engine ordered texts without regard to case.
TEST_F(ReviewCoreTest, ParameterComboOrdersItsPiecesWithoutRegardToCase) {
    addParam("882", "R", "Recibos");
    addParam("882", "D", "dietas");
    addParam("882", "N", "Nota de crédito");
    const QStringList items = paramComboItems("882", "*", 20, 1);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].left(1), "D");
    EXPECT_EQ(items[1].left(1), "N");
    EXPECT_EQ(items[2].left(1), "R");
}

// Texts enter the code trimmed of blanks only: a tab or a line end at
// either end is a character like any other.
TEST(ReviewCheckCode, TrimsBlanksOnly) {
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

// The amount check: the whole part first, then a second point, and only
// with a single point the bound on the part after it.
TEST(ReviewEntryHelpers, AmountCheckOrderOfItsMessages) {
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
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.count(), 0) << c.text;
        } else {
            ASSERT_EQ(boxes.count(), 1) << c.text;
            EXPECT_EQ(boxes.last().prompt, c.message) << c.text;
        }
    }
}

// The check digit trims blanks only: a tab keeps its place and counts 0.
TEST(ReviewCheckDigits, BlanksOnlyAreTrimmed) {
    QString t = " \t6 ";
    EXPECT_EQ(DigitoVerificador(t), QString("\t60"));  // 6x2 + 0x3 = 12: remainder 1, d 10 gives 0
    EXPECT_EQ(t, QString("\t6"));
}

// The pieces of a message lose their blanks only.
TEST_F(ReviewCoreTest, MessagePiecesLoseTheirBlanksOnly) {
    insert("INSERT INTO ERROR (CodError, DescError) VALUES ('0300', ?)",
           {QString("  Uno\t | Dos  ")});
    EXPECT_EQ(messageText("0300"), QString("Uno\t \r\nDos"));
}

// Report texts lose their blanks only.
TEST(ReviewEntryHelpers, RightAlignKeepsATab) {
    EXPECT_EQ(Renta::AlineaDerecha("\tABC ", 6), QString("\tABC "));
}
