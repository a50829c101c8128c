// A printed page as the message window draws it: texts and lines placed
// in twips from the page's top left corner, fonts in points. The system
// printer (or a PDF file) draws it; tests record it.
#pragma once

#include <QList>
#include <QString>
#include <memory>

namespace platform {
struct PrintFailure;
}

namespace reports {

// A printing failure with the number the window's error table knows
// (482 no printer, 20545 job cancelled, 53 file not found).
struct PrintError {
    int number = 0;
    QString description;
};

class PrintSurface {
public:
    virtual ~PrintSurface() = default;
    virtual void setFont(const QString& name, bool bold, int points) = 0;
    // The text's top left corner at (x, y).
    virtual void printText(int x, int y, const QString& text) = 0;
    // A black line of width 1.
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void newPage() = 0;
    // Sends the document; throws PrintError when the job does not go.
    virtual void endDoc() = 0;
    // Abandons the document after a failure.
    virtual void killDoc() = 0;
};

// The system printer (platform::systemPrinter: the default printer, or
// the PDF file of the setting). Throws PrintError 482 when there is none,
// or the PDF file's failure (printFailureError).
std::unique_ptr<PrintSurface> makePrinterSurface();

// A print that did not go, as the report engine numbers it: no printer
// 482; a disk with no room left 61 "Disco lleno", as the report writer
// says it; a file of the PDF that refused the print, named: 76 for a
// missing folder, 57 for a write that failed, 75 for anything else (a
// link, a FIFO or a folder at its name).
PrintError printFailureError(const platform::PrintFailure& failure);

// What was drawn, one entry an operation (tests).
struct PrintedItem {
    enum Kind { Text, Line, NewPage, End, Kill } kind = Text;
    int page = 1;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    QString text;
    QString font;
    bool bold = false;
    int points = 0;
};

class RecordingSurface : public PrintSurface {
public:
    QList<PrintedItem> items;
    int failEndWith = 0;  // endDoc throws this error number when set

    void setFont(const QString& name, bool bold, int points) override {
        font_ = name;
        bold_ = bold;
        points_ = points;
    }
    void printText(int x, int y, const QString& text) override {
        PrintedItem i;
        i.kind = PrintedItem::Text;
        i.page = page_;
        i.x = x;
        i.y = y;
        i.text = text;
        i.font = font_;
        i.bold = bold_;
        i.points = points_;
        items << i;
    }
    void drawLine(int x1, int y1, int x2, int y2) override {
        PrintedItem i;
        i.kind = PrintedItem::Line;
        i.page = page_;
        i.x = x1;
        i.y = y1;
        i.x2 = x2;
        i.y2 = y2;
        i.font = font_;
        items << i;
    }
    void newPage() override {
        PrintedItem i;
        i.kind = PrintedItem::NewPage;
        i.page = page_++;
        items << i;
    }
    void endDoc() override {
        if (failEndWith) throw PrintError{failEndWith, QStringLiteral("cancelado")};
        PrintedItem i;
        i.kind = PrintedItem::End;
        i.page = page_;
        items << i;
    }
    void killDoc() override {
        PrintedItem i;
        i.kind = PrintedItem::Kill;
        i.page = page_;
        items << i;
    }

private:
    QString font_;
    bool bold_ = false;
    int points_ = 0;
    int page_ = 1;
};

}  // namespace reports
