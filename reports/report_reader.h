// The viewer's reading of a report file (pDesencripta), without windows:
// the preview places each record on the page of its sheet (or of its
// place in the page range), the printer follows the file from top to
// bottom and breaks its pages at the page-break lines.
#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

#include "reports/markup.h"

namespace reports {

// The page range in force while a report is read (gbPorPaginas,
// giPaginaDesde, giPaginaHasta): pages from 1, page n is sheet n - 1.
struct PageRange {
    bool on = false;
    int from = 1;
    int to = 1;
    bool holds(int sheet) const { return !on || (sheet + 1 >= from && sheet + 1 <= to); }
    static PageRange current();
};

// The preview pages of a file.
struct PreviewPages {
    QList<QList<MarkupItem>> pages{QList<MarkupItem>{}};  // page 0 always exists
    // The background of each page: a "Color" tag repaints the first page;
    // a page added later takes the first page's colour of that moment.
    QList<QColor> backgrounds{QColor(0xC0, 0xFF, 0xFF)};  // "&H00FFFFC0&"
    int errorNumber = 0;                                  // a failure stopped the building here
    QString errorText;
};
PreviewPages buildPreview(const QStringList& lines, const PageRange& range);

// Where a printed report goes: pages in turn, painted in twips.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void setLandscape(bool landscape) = 0;
    // Starts the next page (the first page needs no call).
    virtual void newPage() = 0;
    virtual void paint(const MarkupItem& item) = 0;
};

// Prints the file through the sink: records of the range in file order,
// a new page at each page break whose last record lay in the range (a
// break that nothing follows gives no empty page), "H" turns the pages
// that follow to landscape. Raises DbError 6 or 13 for a malformed record.
// Returns true when the file held an "nHojas" tag line.
bool printReport(const QStringList& lines, const PageRange& range, PageSink& sink);

}  // namespace reports
