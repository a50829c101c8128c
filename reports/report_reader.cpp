/*
 * Turns the lines of a report file into preview pages or into calls on a printer sink. Both ways
 * read a line with parseMarkupLine and skip it when it yields no item, but the preview takes its
 * pages from the sheet numbers of the records, while printing takes them from the page-break
 * lines. The range comes in as a PageRange, which PageRange::current copies from the globals, so a
 * later change of those does not alter a reading under way.
 */
#include "reports/report_reader.h"

#include "platform/db.h"
#include "reports/report_state.h"

namespace reports {

PageRange PageRange::current() {
    return PageRange{gbPorPaginas, giPaginaDesde, giPaginaHasta};
}

PreviewPages buildPreview(const QStringList& lines, const PageRange& range) {
    PreviewPages out;
    int nroHoja = 0;   // sheet of the page made last
    int lastPage = 0;  // the page a record of the range goes on
    try {
        for (const QString& line : lines) {
            const auto item = parseMarkupLine(line);
            if (!item) continue;
            using K = MarkupItem::Kind;
            if (item->kind == K::Sheets) {
                nroHoja = 0;
                continue;
            }
            if (item->kind == K::Colour) {
                out.backgrounds[0] = markupColour(item->text);
                continue;
            }
            if (!item->isRecord() || item->sheet < 0) continue;
            if (!range.on) {
                // Sheets that a file skips get empty pages between.
                while (out.pages.size() <= item->sheet) {
                    out.pages.append(QList<MarkupItem>{});
                    out.backgrounds.append(out.backgrounds[0]);
                }
                nroHoja = std::max(nroHoja, item->sheet);
                out.pages[item->sheet].append(*item);
                continue;
            }
            if (!range.holds(item->sheet)) continue;
            if (item->sheet > nroHoja) {
                // The first sheet of a range that starts after page 1 takes
                // the first page; later sheets add a page after the last.
                const bool firstOfRange = range.from > 1 && item->sheet + 1 == range.from;
                // For pages 3 to 4, sheet 2 is the first of the range and stays on page 0; sheet 3
                // then adds page 1 and lastPage moves to it.
                if (!firstOfRange) {
                    out.pages.append(QList<MarkupItem>{});
                    out.backgrounds.append(out.backgrounds[0]);
                    lastPage = out.pages.size() - 1;
                }
                nroHoja = item->sheet;
            }
            out.pages[lastPage].append(*item);
        }
    } catch (const platform::DbError& e) {
        // Pages built before the failure stay in the result, so the caller gets them together with
        // the error.
        out.errorNumber = e.number();
        out.errorText = e.description();
    }
    return out;
}

bool printReport(const QStringList& lines, const PageRange& range, PageSink& sink) {
    bool sawSheets = false;
    int pendingBreaks = 0;
    int lastSheet = 0;
    bool anyPainted = false;
    for (const QString& line : lines) {
        const auto item = parseMarkupLine(line);
        if (!item) continue;
        using K = MarkupItem::Kind;
        switch (item->kind) {
            case K::Sheets:
                sawSheets = true;
                break;
            case K::Orientation:
                if (item->text == QLatin1String("H")) sink.setLandscape(true);
                break;
            case K::PageBreak:
                if (!range.on || range.holds(lastSheet)) ++pendingBreaks;
                break;
            case K::Text:
            case K::Vertical:
            case K::Frame:
                // Set before the range test, so that a break after a skipped record is judged by
                // that record's sheet: for pages 2 to 3, the break after sheet 0 is not counted,
                // the one after sheet 1 is.
                lastSheet = item->sheet;
                if (!range.holds(item->sheet)) break;
                // Breaks met before the first painted record are dropped, because the sink already
                // stands on its first page.
                if (anyPainted)
                    for (; pendingBreaks > 0; --pendingBreaks) sink.newPage();
                pendingBreaks = 0;
                anyPainted = true;
                sink.paint(*item);
                break;
            default:
                break;
        }
    }
    return sawSheets;
}

}  // namespace reports
