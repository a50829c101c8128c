// Windows-1252 text and command-line arguments.
#include "platform/encoding.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Cp1252, RoundTripsSpanishTextAndEveryByte) {
    const QString spanish = QString::fromUtf8("ñáéíóú¿¡€ÑÁÉÍÓÚü");
    const QByteArray bytes("\xF1\xE1\xE9\xED\xF3\xFA\xBF\xA1\x80\xD1\xC1\xC9\xCD\xD3\xDA\xFC");
    EXPECT_EQ(toCp1252(spanish), bytes);
    EXPECT_EQ(fromCp1252(bytes), spanish);
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(toCp1252(fromCp1252(all)), all);
    EXPECT_EQ(fromCp1252("\x93\x94\x96"), QString::fromUtf8("“”–"));
    // No byte for it: '?'.
    EXPECT_EQ(toCp1252(QString::fromUtf8("a中b😀c")), "a?b?c");
    EXPECT_EQ(cp1252Code(u'A'), 65);
    EXPECT_EQ(cp1252Code(QChar(0x00F1)), 241);
    EXPECT_EQ(cp1252Code(QChar(0x20AC)), 128);
    EXPECT_EQ(cp1252Code(QChar(0x4E2D)), 63);
}

}  // namespace

// An argument that is not UTF-8 came from a Windows-1252 console: "Ñ" is
// the one byte 0xD1, not a replacement character.
TEST(ArgumentText, Utf8OrElseWindows1252) {
    EXPECT_EQ(argumentText("06\xc3\x91"), QString::fromUtf8("06\xc3\x91"));
    EXPECT_EQ(argumentText("06\xd1"
                           "AB"),
              QString::fromUtf8("06\xc3\x91"
                                "AB"));
    EXPECT_EQ(argumentText("\x80 \xe9"), QString::fromUtf8("\xe2\x82\xac \xc3\xa9"));
    EXPECT_EQ(argumentText("plain"), "plain");
    EXPECT_EQ(argumentText(""), "");
}
