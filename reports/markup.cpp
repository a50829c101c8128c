#include "reports/markup.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "core/runtime_error.h"
#include "platform/text.h"

namespace reports {

namespace {

// The keyword of a line as the reader finds it: characters are taken until
// the taken text ends with "|" (dropped), "!>" or "aHoja".
std::optional<std::pair<QString, int>> keywordOf(const QString& line) {
    QString keyword;
    for (int i = 0; i < line.size(); ++i) {
        keyword += line[i];
        if (keyword.endsWith(QLatin1Char('|'))) {
            keyword.chop(1);
            return std::make_pair(platform::trimBlanks(keyword), i + 1);
        }
        if (keyword.endsWith(QLatin1String("!>")) || keyword.endsWith(QLatin1String("aHoja")))
            return std::make_pair(platform::trimBlanks(keyword), i + 1);
    }
    return std::nullopt;
}

// Fields separated by "|"; a last field without its "|" runs to the end.
class Fields {
public:
    Fields(const QString& line, int from) : line_(line), pos_(from) {}
    QString next() {
        const int bar = line_.indexOf(QLatin1Char('|'), pos_);
        const QString field = bar < 0 ? line_.mid(pos_) : line_.mid(pos_, bar - pos_);
        pos_ = bar < 0 ? line_.size() : bar + 1;
        return field;
    }
    // The leading number of the field rounded to a 16-bit integer (a half
    // to the even neighbour, as the run time's CInt).
    int number() {
        const double v = std::nearbyint(platform::vb::Val(next()));
        if (v < -32768 || v > 32767) throw core::RunTimeError(core::kErrOverflow);
        return static_cast<int>(v);
    }
    bool truth() {
        const QString f = platform::trimBlanks(next());
        if (f.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (f.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        if (platform::vb::IsNumeric(f)) return platform::vb::CDbl(f).value_or(0) != 0;
        throw core::RunTimeError(core::kErrTypeMismatch);
    }

private:
    const QString& line_;
    int pos_;
};

QString tagValue(const QString& line, int from, const QString& name) {
    const QString close = QStringLiteral("<!/") + name + QStringLiteral("!>");
    const int end = line.indexOf(close, from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

}  // namespace

std::optional<MarkupItem> parseMarkupLine(const QString& line) {
    const auto found = keywordOf(line);
    if (!found) return std::nullopt;
    const auto& [keyword, rest] = *found;
    MarkupItem item;
    using K = MarkupItem::Kind;
    if (keyword == QLatin1String("<!font!>")) {
        item.kind = K::Font;
        item.text = tagValue(line, rest, QStringLiteral("font"));
    } else if (keyword == QLatin1String("<!nHojas!>")) {
        item.kind = K::Sheets;
        item.text = tagValue(line, rest, QStringLiteral("nHojas"));
    } else if (keyword == QLatin1String("<!Color!>")) {
        item.kind = K::Colour;
        QString v = tagValue(line, rest, QStringLiteral("Color"));
        v.chop(1);  // the closing "&"
        item.text = platform::trimBlanks(v);
    } else if (keyword == QLatin1String("<!Orientacion!>")) {
        item.kind = K::Orientation;
        item.text = platform::trimBlanks(tagValue(line, rest, QStringLiteral("Orientacion")));
    } else if (keyword == QLatin1String("pPos") || keyword == QLatin1String("pPosVerti")) {
        item.kind = keyword == QLatin1String("pPos") ? K::Text : K::Vertical;
        Fields f(line, rest);
        item.x = f.number();
        item.y = f.number();
        item.text = f.next();
        item.bold = f.truth();
        item.size = f.number();
        item.sheet = f.number();
    } else if (keyword == QLatin1String("pCuadro")) {
        item.kind = K::Frame;
        Fields f(line, rest);
        item.x = f.number();
        item.y = f.number();
        item.x2 = f.number();
        item.y2 = f.number();
        item.sheet = f.number();
    } else if (keyword == QLatin1String("pNuevaHoja")) {
        item.kind = K::PageBreak;
    } else {
        return std::nullopt;
    }
    return item;
}

QColor markupColour(const QString& value) {
    QString hex = value;
    if (hex.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) hex = hex.mid(2);
    bool ok = false;
    const quint32 v = hex.toUInt(&ok, 16);
    if (!ok) return QColor(0xC0, 0xFF, 0xFF);
    if (v & 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (v & 0xFF) {
            case 5:  // window background
                return palette.color(QPalette::Base);
            case 15:  // button face
                return palette.color(QPalette::Button);
            case 8:  // window text
                return palette.color(QPalette::Text);
            default:
                return palette.color(QPalette::Window);
        }
    }
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

void useTwips(QPainter& painter, double dotsPerInch) {
    const double scale = dotsPerInch / 1440.0;
    painter.scale(scale, scale);
}

namespace {

// The top of character `index` (from 0) of a vertical text: one character
// under the other, 190 twips apart for the 8-point labels; a smaller label
// steps by its own size, so that a word as long as its frame ("IMPORTADA"
// in 7 points) stays inside it.
double verticalCharacterTop(const MarkupItem& item, int index) {
    return item.y + index * (190.0 * std::min(item.size, 8) / 8.0);
}

}  // namespace

void paintItem(QPainter& painter, const MarkupItem& item) {
    using K = MarkupItem::Kind;
    if (item.kind == K::Frame) {
        painter.save();
        QPen pen(Qt::black);
        pen.setWidth(0);  // one device pixel, as a line of width 1
        painter.setPen(pen);
        painter.drawLine(item.x, item.y, item.x, item.y2);
        painter.drawLine(item.x2, item.y, item.x2, item.y2);
        painter.drawLine(item.x, item.y, item.x2, item.y);
        painter.drawLine(item.x, item.y2, item.x2, item.y2);
        painter.restore();
        return;
    }
    if (item.kind != K::Text && item.kind != K::Vertical) return;
    if (item.size <= 0) return;  // a size the font cannot take: the text is skipped
    // A report uses a few sizes and weights: each font and its ascent are
    // made once.
    struct ReportFont {
        QFont font;
        double ascent;
    };
    static QHash<int, ReportFont> fonts;
    const int key = item.size * 2 + (item.bold ? 1 : 0);
    auto it = fonts.constFind(key);
    if (it == fonts.constEnd()) {
        QFont font(kReportFont);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setBold(item.bold);
        font.setPixelSize(item.size * 20);  // points in twips
        // The font's pixel size is in twips, so its ascent is too.
        it = fonts.insert(key, {font, QFontMetricsF(font).ascent()});
    }
    const QFont& font = it->font;
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double ascentTwips = it->ascent;
    if (item.kind == K::Text) {
        painter.drawText(QPointF(item.x, item.y + ascentTwips), item.text);
    } else {
        for (int i = 0; i < item.text.size(); ++i)
            painter.drawText(QPointF(item.x, verticalCharacterTop(item, i) + ascentTwips),
                             QString(item.text[i]));
    }
    painter.restore();
}

}  // namespace reports
