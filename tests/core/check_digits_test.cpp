// Check digits of the order number and the verification code.
#include "core/modgen01.h"
#include "tests/core/core_fixture.h"

TEST(CheckDigits, ModulusElevenDigit) {
    struct Case {
        const char* in;
        const char* out;
        const char* normalised;
    };
    const Case cases[] = {
        {"12345678", "123456785", "12345678"},  // sum 138, remainder 6
        {"0", "01", "0"},                       // d 11 becomes 1
        {"6", "60", "6"},                       // d 10 becomes 0
        {"19", "191", "19"},
        {"  12345678 ", "123456785", "12345678"},
        {"1 3", "1 31", "1 3"},  // an inner blank counts 0 and keeps its place: 1*4+3*2=10
        {"123456789012345678", "123456789012345673", "12345678901234567"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        QString t = c.in;
        EXPECT_EQ(DigitoVerificador(t), c.out) << c.in;
        EXPECT_EQ(t, c.normalised) << c.in;
    }
}

TEST(CheckDigits, VerificationCode) {
    struct Case {
        const char* control;
        const char* orden;
        const char* code;
    };
    const Case cases[] = {
        {"12345678", "87654321", "57"},
        {"", "87654321", "4"},  // no control number: the order number's digit alone
        {"", "", ""},
        {"1234567", "87654321", "4"},  // shorter than eight: d1 empty
        {"123456789", "87654321", "93"},
    };
    for (const Case& c : cases) {
        QString control = c.control;
        EXPECT_EQ(GeneraVerificador(control, c.orden), c.code) << c.control << "/" << c.orden;
    }

    QString control = " 12345678 ";
    EXPECT_TRUE(ValidaVerificador(control, "87654321", "57"));
    EXPECT_EQ(control, "12345678");  // the caller's variable is normalised
    EXPECT_FALSE(ValidaVerificador(control, "87654321", " 57"));
    EXPECT_FALSE(ValidaVerificador(control, "87654321", "5"));
    EXPECT_FALSE(ValidaVerificador(control, "87654321", "58"));
}

// The check digit trims blanks only: a tab keeps its place and counts 0.
TEST(CheckDigits, BlanksOnlyAreTrimmed) {
    QString t = " \t6 ";
    EXPECT_EQ(DigitoVerificador(t), QString("\t60"));  // 6x2 + 0x3 = 12: remainder 1, d 10 gives 0
    EXPECT_EQ(t, QString("\t6"));
}
