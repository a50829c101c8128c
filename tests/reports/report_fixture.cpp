/*
 * Gives a report a temporary folder through the global settings and reads its files back as lines.
 * The destructor closes the report first, because the member dir_ and its folder go only
 * afterwards.
 */
#include "tests/reports/report_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/globals.h"
#include "platform/text.h"
#include "reports/record_writer.h"
#include "reports/report_state.h"

namespace reportstest {

ReportFolder::ReportFolder() {
    gsDirRpt = dir_.path();
    gsArchivoRep = dir_.filePath(QStringLiteral("test.prn"));
}

ReportFolder::~ReportFolder() {
    reports::CierraArchivoReporte();
}

QStringList ReportFolder::lines(const QString& name) const {
    QFile f(dir_.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    QStringList out = platform::fromCp1252(bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(out.isEmpty() || out.last().isEmpty()) << "last line not ended by CR LF";
    // A file ending in CR LF splits into its lines and one empty string: "a", "b" and "" for two
    // lines. That tail is dropped here.
    if (!out.isEmpty()) out.removeLast();
    for (const QString& l : out) EXPECT_FALSE(l.contains(QLatin1Char('\n'))) << "bare LF";
    return out;
}

void ReportFolder::startReport(int width, int headerKind) const {
    reports::AbreArchivoReporte();
    giAncho = width;
    gyTipoCabecera = headerKind;
    giPagina = 1;
    giLineas = 0;
    giPosY = 0;
}

}  // namespace reportstest
