// Reading report files: each line of the report markup becomes an item
// as the viewer's reader takes it, and the items of a sheet are painted
// on any QPainter in twips from the sheet's top left corner.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QPainter;

namespace reports {

struct MarkupItem {
    enum class Kind { Font, Sheets, Colour, Orientation, Text, Vertical, Frame, PageBreak };
    Kind kind = Kind::Text;
    int x = 0, y = 0, x2 = 0, y2 = 0;  // twips
    QString text;                      // text of a record, value of a tag line
    bool bold = false;
    int size = 8;   // points
    int sheet = 0;  // sheet of a record, from 0
    bool isRecord() const {
        return kind == Kind::Text || kind == Kind::Vertical || kind == Kind::Frame;
    }
};

// One line of a report file: its item, or nothing for a line the reader
// skips (no keyword ending, an unknown keyword). A number field outside
// the 16-bit range raises DbError 6, a bold field that is not a truth
// value DbError 13.
std::optional<MarkupItem> parseMarkupLine(const QString& line);

// The colour of a "Color" tag's value ("&H00BBGGRR&"): system colours
// (high bit set) are taken from the application's palette, "&H80000005&"
// being the window background.
QColor markupColour(const QString& value);

// Paints one record (text, vertical text or frame) with `painter`, whose
// coordinates are twips. Texts are drawn in "Courier New" with their top
// at y; a text that fails to draw is skipped.
void paintItem(QPainter& painter, const MarkupItem& item);

// Sets up `painter` on a device of `dotsPerInch` so that its coordinates
// are twips from the device's top left corner.
void useTwips(QPainter& painter, double dotsPerInch);

// The name of the report font.
inline const QString kReportFont = QStringLiteral("Courier New");

}  // namespace reports
