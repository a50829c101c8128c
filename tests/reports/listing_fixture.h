// A host database with the detail tables, a report folder and a fixed
// clock, for the listings and their windows.
#pragma once

#include <QStringList>

#include "tests/core/core_fixture.h"
#include "tests/reports/report_fixture.h"

class ListingTest : public CoreDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Voucher types of PARAM 233: code, name, flags at 63 (withholdings)
    // and 65 (perceptions).
    void addVoucherType(const QString& code, const QString& name, bool withholding,
                        bool perception);
    // A certificate of the declarant (gsRuc, gsPeriodo) and its vouchers.
    void addCertificate(const QString& kind, const QString& agent, const QString& serie,
                        const QString& numero, const QString& fecha, const QString& monto);
    void addVoucher(const QString& kind, const QString& agent, const QString& serie,
                    const QString& numero, int tipo, const QString& serieCp, const QString& numCp,
                    const QString& fecha, const QString& monto);
    // Opens the listing rows into goRsReporte as the windows do.
    void openListing(const QString& kind);
    // Runs the dispatcher for a kind and returns the report's lines.
    QStringList runReport(int kind);
    // The golden file tests/reports/golden/<name> (UTF-8, one line a line).
    static QStringList golden(const QString& name);
    // Compares the lines with a golden file, line by line; with
    // KORVA_UPDATE_GOLDEN set it writes them there instead (to be reviewed).
    static void expectGolden(const QStringList& lines, const QString& name);

    std::unique_ptr<reportstest::ReportFolder> folder_;
};
