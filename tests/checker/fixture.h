// A host installation in a temporary folder (settings file, workgroup
// file, database with the host and detail tables, TMP folder) holding one
// declaration that the checker finds consistent; tests change one thing
// and look at the result files.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>
#include <optional>

#include "platform/db.h"
#include "tests/support/scripted_messages.h"

namespace checkertest {

inline const QString kRuc = QStringLiteral("20100066603");
inline const QString kPeriodo = QStringLiteral("202411");
// Document type, the RUC padded to 15, form code, period, week, cod_nc.
QString commandLine(const QString& ruc = kRuc, const QString& tip = QStringLiteral("06"),
                    const QString& formulario = QStringLiteral("0985"),
                    const QString& periodo = kPeriodo, const QString& semana = QStringLiteral("0"),
                    const QString& codNc = QStringLiteral("12345678"));
// The base name of that command line's result files.
QString baseName(const QString& ruc = kRuc);

class Installation : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The declaration of kRuc / kPeriodo, consistent in every check.
    void seedConsistent(const QString& ruc = kRuc);

    // Writes a box row (replacing it); a null value deletes the row.
    void box(const QString& casilla, const std::optional<QString>& value,
             const QString& ruc = kRuc);
    void sql(const QString& statement, const QVariantList& params = {});

    QString tmpDir() const { return root_.path() + QStringLiteral("/host/TMP"); }
    QString hostDir() const { return root_.path() + QStringLiteral("/host"); }
    QString outsideDir() const { return root_.path(); }
    QString errPath(const QString& base = baseName()) const {
        return tmpDir() + QLatin1Char('/') + base + QStringLiteral(".ERR");
    }
    QString txtPath(const QString& base = baseName()) const {
        return tmpDir() + QLatin1Char('/') + base + QStringLiteral(".TXT");
    }
    QString iniPath() const { return hostDir() + QStringLiteral("/Halvex.INI"); }
    // Every file under the temporary root, relative to it.
    QStringList allFiles() const;
    // The lines of a result file (CRLF ends checked), or nullopt.
    std::optional<QStringList> resultLines(const QString& path) const;
    static QByteArray rawFile(const QString& path);
    // The failure lines of the report file (after its four header lines).
    QStringList failureLines(const QString& base = baseName()) const;

    QTemporaryDir root_;
    std::optional<QByteArray> savedTmpdir_;
    std::unique_ptr<platform::Database> db_;
    testsupport::ScriptedMessages boxes_;
};

// The four header lines the report file starts with, at the fixture's
// clock (12/12/2026 09:05:07).
QStringList headerLines();

}  // namespace checkertest
