/*
 * Calls the RUC, period, date, padding and key helpers of Utilitario with literal inputs and
 * compares their answers, mostly at the edges of what they accept. Each test builds its own
 * object, so neither depends on the other. The period checks are handed the current date, which
 * keeps their results the same on any day.
 */
#include "platform/utilitario.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_messages.h"

using namespace platform;

// The first ten digits, weighted 5, 4, 3, 2, 7, 6, 5, 4, 3, 2, sum to 89, 7 and 11 for the three
// valid numbers; 11 minus the remainder by 11 gives 10, 4 and 11, written as 0, 4 and 1.
TEST(Utilitario, RucCheckDigit) {
    Utilitario u;
    struct {
        const char* ruc;
        int estado;
    } cases[] = {
        {"20100070970", 0}, {"20100070971", 2},  {"10000000014", 0}, {"10000100001", 0},
        {"2010007097", 5},  {"201000709700", 5}, {"2010007097A", 1}, {"", 5},
    };
    for (auto& c : cases) {
        EXPECT_EQ(u.EstadoRuc(c.ruc), c.estado) << c.ruc;
        EXPECT_EQ(u.ValidaRuc(c.ruc), c.estado == 0) << c.ruc;
    }
}

TEST(Utilitario, PeriodsDatesAndTexts) {
    Utilitario u;
    const QDate today(2026, 12, 12);
    EXPECT_TRUE(u.RangoPeriodo("01/1998", today));
    EXPECT_TRUE(u.RangoPeriodo("12/2026", today));
    EXPECT_FALSE(u.RangoPeriodo("01/2027", today));
    EXPECT_FALSE(u.RangoPeriodo("12/1997", today));
    EXPECT_FALSE(u.RangoPeriodo("13/2000", today));
    EXPECT_FALSE(u.RangoPeriodo("1/2000", today));
    EXPECT_TRUE(u.RangoFecha("01/01/2008", "01/01/2008", "31/01/2008"));
    EXPECT_TRUE(u.RangoFecha("31/01/2008", "01/01/2008", "31/01/2008"));
    EXPECT_FALSE(u.RangoFecha("01/02/2008", "01/01/2008", "31/01/2008"));
    EXPECT_FALSE(u.RangoFecha("30/02/2008", "01/01/2008", "31/12/2008"));
    EXPECT_EQ(u.CompletaEspacios("044", 12), "044         ");
    EXPECT_EQ(u.RellenaIzquierda("41", 8, '0'), "00000041");
    // Text already longer than the width comes back whole.
    EXPECT_EQ(u.RellenaIzquierda("123456789", 8, '0'), "123456789");
    EXPECT_EQ(u.RellenaDerecha("ABC", 6, QLatin1Char(' ')), "ABC   ");
    EXPECT_EQ(u.RellenaDerecha("FACTURA DE VENTA", 10, QLatin1Char(' ')), "FACTURA DE VENTA");
    EXPECT_EQ(u.FiltraTeclaNumerica('5', false), '5');
    EXPECT_EQ(u.FiltraTeclaNumerica('.', false), 0);
    EXPECT_EQ(u.FiltraTeclaNumerica('.', true), '.');
    EXPECT_EQ(u.FiltraTeclaNumerica(13, true), 0);
    EXPECT_EQ(u.FiltraTeclaNumerica(8, false), 8);
    EXPECT_EQ(u.ConvierteTecla('a'), 'A');
    testsupport::ScriptedMessages boxes;
    u.Mensaje("La información fue grabada satisfactoriamente. ", "Recibos", 4, 1, 1);
    EXPECT_EQ(boxes.last().icon(), vbInformation);
}
