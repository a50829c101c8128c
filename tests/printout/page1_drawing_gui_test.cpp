// Page 1 as the viewer and the printer draw it: each vertical section
// title stays inside the frame beside its rows.
#include <QImage>
#include <QPainter>

#include "reports/markup.h"
#include "tests/printout/fixture.h"

using namespace printouttest;

namespace {

// The dark pixels' bounding box of one record drawn alone, in twips (ten
// twips a pixel).
QRect drawnTwips(const reports::MarkupItem& item) {
    constexpr int kTwipsPerPixel = 10;
    QImage image(12000 / kTwipsPerPixel, 17000 / kTwipsPerPixel, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        reports::useTwips(painter, 1440.0 / kTwipsPerPixel);
        reports::paintItem(painter, item);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return QRect(box.x() * kTwipsPerPixel, box.y() * kTwipsPerPixel, box.width() * kTwipsPerPixel,
                 box.height() * kTwipsPerPixel);
}

TEST_F(PrintoutTest, VerticalTitlesStayInsideTheirFrames) {
    declaration(QStringLiteral("202405"), {{100, QStringLiteral("12000")}});
    QList<reports::MarkupItem> verticals, frames;
    for (const QString& line : sheet(print(QStringLiteral("202405"), 0), 0)) {
        const auto item = reports::parseMarkupLine(line);
        if (!item) continue;
        if (item->kind == reports::MarkupItem::Kind::Vertical) verticals << *item;
        if (item->kind == reports::MarkupItem::Kind::Frame) frames << *item;
    }
    QStringList titles;
    for (const reports::MarkupItem& v : verticals) {
        titles << v.text.trimmed();
        // The frame of the left column where its first letter stands.
        const QRect drawn = drawnTwips(v);
        const reports::MarkupItem* frame = nullptr;
        for (const reports::MarkupItem& f : frames)
            if (f.x <= v.x && v.x < f.x2 && f.x2 <= 600 && f.y <= drawn.top() && drawn.top() < f.y2)
                frame = &f;
        ASSERT_NE(frame, nullptr) << v.text.toStdString();
        EXPECT_LE(drawn.bottom(), frame->y2) << v.text.toStdString();
    }
    EXPECT_EQ(titles, (QStringList{"GRAVADAS", "NACIONALES", "IMPORTADA"}));
}

}  // namespace
