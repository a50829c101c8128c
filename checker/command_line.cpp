/*
 * Cuts the fixed-position command line into fields, joins the key fields again as a base name for
 * result files, and holds the tests that such names and text lines go through.
 */
#include "checker/command_line.h"

#include "platform/text.h"

namespace checker {

CommandLine CommandLine::parse(const QString& line) {
    CommandLine c;
    c.tip_doc_d = line.mid(0, 2);
    c.doc_id_d = line.mid(2, 15);
    c.formulario = line.mid(17, 4);
    c.periodo = line.mid(21, 6);
    c.semana = line.mid(27, 1);
    c.cod_nc = line.mid(28, 8);
    return c;
}

QString CommandLine::baseName() const {
    // Only the document number is trimmed: a blank in another field stays in the name, and cod_nc
    // takes no part.
    return tip_doc_d + platform::trimBlanks(doc_id_d) + formulario + periodo + semana;
}

bool unsafeFileName(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        return true;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString textFileLine(const QString& line) {
    return platform::trimBlanks(line).isEmpty() ? QStringLiteral(" ") : line;
}

}  // namespace checker
