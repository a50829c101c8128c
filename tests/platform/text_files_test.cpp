// Windows-1252 text files with CRLF line ends.
#include "platform/text_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace platform;

namespace {

// The raw bytes are checked before the text is read back, because a writer and a reader sharing
// the same wrong encoding would still agree with each other.
TEST(TextFiles, WriteCrlfCp1252AndReadBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.txt");
    // The closing empty string must survive as a line of its own: it is written as a bare CRLF.
    const QStringList lines{QStringLiteral("a"), QString::fromUtf8("ñandú €"), QString()};
    ASSERT_TRUE(writeTextLines(path, lines));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The "a" of "ñandú" is spelled \x61 because a hex escape would take a plain "a" as one more
    // digit.
    EXPECT_EQ(f.readAll(), QByteArray("a\r\n\xF1\x61nd\xFA \x80\r\n\r\n"));
    f.close();
    EXPECT_EQ(readTextLines(path), lines);

    ASSERT_TRUE(writeTextLines(path, {QStringLiteral("b")}, true));
    EXPECT_EQ(readTextLines(path), lines + QStringList{QStringLiteral("b")});
    // Writing anew replaces the file.
    ASSERT_TRUE(writeTextLines(path, {QStringLiteral("c")}));
    EXPECT_EQ(readTextLines(path), QStringList{QStringLiteral("c")});
}

TEST(TextFiles, ReadsLfAndLastLineWithoutEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\ny\r\nz");
    f.close();
    EXPECT_EQ(readTextLines(path), (QStringList{"x", "y", "z"}));

    // An empty file gives an empty list, which differs from the nullopt of a file that cannot be
    // read.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    EXPECT_EQ(readTextLines(path), QStringList{});
}

TEST(TextFiles, Failures) {
    QTemporaryDir dir;
    EXPECT_EQ(readTextLines(dir.filePath("missing.txt")), std::nullopt);
    EXPECT_FALSE(writeTextLines(dir.filePath("no/such/dir/out.txt"), {QStringLiteral("a")}));
    // Appending does not create missing directories either.
    EXPECT_FALSE(writeTextLines(dir.filePath("no/such/dir/out.txt"), {QStringLiteral("a")}, true));
}

}  // namespace
