#include "core/ui/list_grid.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace {

// The width a header section needs for its caption as the header draws
// it: in bold while the selection touches the column (whole rows are
// selected in these lists, so always), with the style's margins.
int headerWidth(const QHeaderView* header, int column) {
    QFont bold = header->font();
    bold.setBold(true);
    const QString caption = header->model()->headerData(column, Qt::Horizontal).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return qMax(header->sectionSizeHint(column),
                QFontMetrics(bold).horizontalAdvance(caption) + 2 * margin + 4);
}

}  // namespace

void fitColumns(QTableView* grid, const QStringList& samples, int stretch, bool stretchWhole) {
    const QFontMetrics fm(grid->font());
    const QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    const int stretchMinimum = 80;
    const int rowHeader = grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->width();
    int available = grid->width() - rowHeader - 2 * grid->frameWidth() - 2;
    for (int c = 0; c < samples.size() && c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || c == stretch) continue;
        const int w = qMax(fm.horizontalAdvance(samples.at(c)) + 10, headerWidth(header, c));
        grid->setColumnWidth(c, w);
        available -= w;
    }
    if (stretch < 0) return;
    int widest = 0;
    for (int r = 0; stretchWhole && r < model->rowCount(); ++r)
        widest =
            qMax(widest, fm.horizontalAdvance(model->index(r, stretch).data().toString()) + 10);
    grid->setColumnWidth(
        stretch, std::max({stretchMinimum, headerWidth(header, stretch), available, widest}));
}
