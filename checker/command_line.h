// What the send-time programs (the checker and the send summary) share:
// the host's 36-character command line, the guard on the file names it
// makes, and the blank-line rule of their plain-text files.
#pragma once

#include <QString>

namespace checker {

// The 36-character command line cut by fixed positions: no check and no
// trimming here; a shorter line gives shorter or empty fields.
struct CommandLine {
    QString tip_doc_d;   // 1-2
    QString doc_id_d;    // 3-17, padded with blanks to 15
    QString formulario;  // 18-21
    QString periodo;     // 22-27
    QString semana;      // 28
    QString cod_nc;      // 29-36

    static CommandLine parse(const QString& line);
    // The common base name of the checker's result files: the key without
    // separators, the document number trimmed of blanks.
    QString baseName() const;
};

// True when a base name could make the program create or delete a file
// outside its result folder: a "/", "\", ".." or a control character.
bool unsafeFileName(const QString& name);

// A line of a plain-text result file as written: an empty or blank line
// becomes a single blank.
QString textFileLine(const QString& line);

}  // namespace checker
