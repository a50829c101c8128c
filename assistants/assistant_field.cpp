/*
 * Turns the text of a field into a number and back for the assistants. Blank and unreadable text
 * both count as zero in ValeIGV, so callers test VacioIGV where blank differs from 0.
 */
#include "assistants/assistant_field.h"

#include "platform/text.h"

namespace assistants {

double ValeIGV(const Field& field) {
    if (VacioIGV(field)) return 0;
    return platform::vb::CDbl(field.text).value_or(0);
}

bool VacioIGV(const Field& field) {
    return platform::trimBlanks(field.text).isEmpty();
}

void FormaIGV(Field& field) {
    auto v = platform::vb::CDbl(field.text);
    if (!v || VacioIGV(field)) {
        field.text.clear();
        return;
    }
    field.text = *v < 0 ? platform::vb::Format(-*v, QStringLiteral("(###,###,###,##0)"))
                        : platform::vb::Format(*v, QStringLiteral("###,###,###,##0"));
}

QString plainNumber(const QString& text) {
    if (platform::trimBlanks(text).isEmpty()) return text;
    auto v = platform::vb::CDbl(text);
    // Text that is not a number comes back unchanged, so what was typed is not lost.
    if (!v) return text;
    return platform::vb::Format(*v, QStringLiteral("##############0"));
}

}  // namespace assistants
