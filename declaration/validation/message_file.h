// The validation's message file Mens.txt: one failed check a line, in the
// machine's 8-bit code page, each line ended by CR LF (a message may hold
// a bare LF of its own). The file is created afresh when opened; what
// cannot be written is remembered so that the run reports it once at its
// end and still shows its messages.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace declaration {

class MessageFile {
public:
    // Creates (or empties) the file at a program path.
    void open(const QString& path);
    // Writes one message line (kept in lines() too).
    void write(const QString& message);
    void close();

    bool isOpen() const { return open_; }
    const QString& path() const { return path_; }
    const QStringList& lines() const { return lines_; }
    // The reason of the first failure to create or write the file; empty
    // when everything was written.
    const QString& failure() const { return failure_; }

private:
    void fail(const QString& reason);
    QFile file_;
    QString path_;
    QStringList lines_;
    QString failure_;
    bool open_ = false;
};

}  // namespace declaration
