// A host database made in code with the updater's tables and parameter
// rows, a report folder, and a declaration put into the printout's state.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

#include "platform/db.h"
#include "printout/printout.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace printouttest {

// A "pPos" record as the writer writes it.
inline QString pos(int x, int y, const QString& text, int sheet, bool bold = false, int size = 8) {
    return QStringLiteral("pPos|%1|%2|%3|%4|%5|%6|")
        .arg(x)
        .arg(y)
        .arg(text, bold ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(size)
        .arg(sheet);
}

class PrintoutTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void insert(const QString& sql, const QVariantList& params = {});
    // A saved declaration of the taxpayer in `period` with these boxes
    // (DET rows) and a CAB row; `correl` non-empty: a sent copy (HCAB, HDET).
    void declaration(const QString& period, const QList<QPair<int, QString>>& boxes,
                     const QString& correl = QString());
    // Sets the declaration in hand, loads it and writes the printout.
    // Returns the report's lines.
    QStringList print(const QString& period, int optImp, std::initializer_list<int> annexes = {});
    // The lines of the report file last written.
    QStringList lines() const;
    static bool has(const QStringList& lines, const QString& record) {
        return lines.contains(record);
    }
    // The records of a sheet.
    static QStringList sheet(const QStringList& lines, int sheet);

    QTemporaryDir dir_;
    std::unique_ptr<platform::Database> db_;
    const QString ruc = QStringLiteral("20100070970");
};

}  // namespace printouttest
