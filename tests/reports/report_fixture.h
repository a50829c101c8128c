// A report file in a temporary report folder, and reading it back.
#pragma once

#include <QStringList>
#include <QTemporaryDir>

namespace reportstest {

class ReportFolder {
public:
    // Points gsDirRpt at a fresh folder and gsArchivoRep at "test.prn" in it.
    ReportFolder();
    ~ReportFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // The lines of a report file (Windows-1252, CR LF checked).
    QStringList lines(const QString& name = QStringLiteral("test.prn")) const;
    // Opens gsArchivoRep as a listing would: page 1, no lines counted.
    void startReport(int width, int headerKind) const;

private:
    QTemporaryDir dir_;
};

}  // namespace reportstest
