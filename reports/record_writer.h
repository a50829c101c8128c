// The report markup and its writer (module ImpLinea).
//
// A report file is a Windows-1252 text file, one tag line or record per
// line, each ended by CR LF. Records: "pPos|x|y|text|bold|size|sheet|",
// "pPosVerti|x|y|text|bold|size|sheet|", "pCuadro|x1|y1|x2|y2|sheet|" and
// the bare page break "pNuevaHoja"; tag lines "<!name!>value<!/name!>".
//
// The markup has no escape, so a text never carries "|", CR or LF: each
// is written as a blank. Page breaks and tag lines have calls of their
// own, so a data text "pNuevaHoja" or "<!..." stays a text.
//
// Every line is written to the file at once: a failure leaves what was
// written before it in the file and raises a platform::DbError with the
// file error's number (see report_errors.h).
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QFile;

namespace reports {

// ---- Records and tag lines (no paging; usable by any writer) ----

inline const QString kPageBreak = QStringLiteral("pNuevaHoja");
inline const QString kWindowColour = QStringLiteral("&H80000005&");   // listings' background
inline const QString kPreviewColour = QStringLiteral("&H00FFFFC0&");  // the printout's light cyan

// The text with every "|", CR and LF turned into a blank.
QString recordText(const QString& text);
// "pPos|x|y|text|True/False|size|sheet|"
QString posRecord(int x, int y, const QString& text, bool bold, int size, int sheet);
// "pPosVerti|x|y|text|True/False|size|sheet|"
QString verticalRecord(int x, int y, const QString& text, bool bold, int size, int sheet);
// "pCuadro|x1|y1|x2|y2|sheet|"
QString frameRecord(int x1, int y1, int x2, int y2, int sheet);
// "<!name!>value<!/name!>"
QString tagLine(const QString& name, const QString& value);
// The four tag lines a report begins with: font, sheet count, orientation
// ("V" or "H") and background colour.
QString fontTag();                          // <!font!>Courier New<!/font!>
QString sheetsTag(int sheets);              // <!nHojas!>n<!/nHojas!>
QString orientationTag(const QString& vh);  // <!Orientacion!>V<!/Orientacion!>
QString colourTag(const QString& colour);   // <!Color!>&H...&<!/Color!>

// ---- A report file ----

// A report file written line by line in Windows-1252 with CR LF.
class ReportFile {
public:
    ReportFile();
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Opens for output, replacing an older file of the name (a path joined
    // with "\\" is taken as this machine's path); with newOnly
    // the file must not exist yet (DbError 58, "file already exists").
    // Raises DbError 76 when the folder is missing, 75 when it cannot be
    // created or something that is no regular file (a link, a FIFO) stands
    // at the name, 61 when the disk is full, 55 when this file is already
    // open.
    void open(const QString& path, bool newOnly = false);
    bool isOpen() const;
    const QString& path() const { return path_; }
    // Writes the line and its CR LF and hands them to the system at once.
    // Raises DbError 52 when no file is open, 61 (disk full) when the
    // line finds no room (a write that stops short included), 57 when
    // writing fails otherwise.
    void writeLine(const QString& line);
    // Closes the file (nothing when none is open).
    void close();

private:
    std::unique_ptr<QFile> file_;
    QString path_;
};

// Copies a written file under another name (a path joined with "\\" is
// taken as this machine's path), replacing a regular file there. Raises
// DbError 75 when the source cannot be read or something that is no
// regular file (a link, a FIFO) stands at the new name, 61 when the disk
// is full, 57 when writing fails otherwise.
void copyReportFile(const QString& from, const QString& to);

// The engine's open report file (giNumArchivo names it).
ReportFile& reportFile();
// A free file number for the next report file.
int FreeFile();
// Opens gsArchivoRep for output under a free number kept in giNumArchivo.
void AbreArchivoReporte();
// Closes the report file, if one is open, and clears giNumArchivo.
void CierraArchivoReporte();

// ---- Page headers of the flowing lines ----

// A listing's page header, called at a page break with an empty text.
using PageHeader = std::function<void(const QString&)>;
// Registers the page header of a gyTipoCabecera kind (1 detailed workers,
// 2 summary workers, 3 withholdings and perceptions).
void registerPageHeader(int kind, PageHeader header);
// The import error listing's header (CabeceraErrores), called for any
// other kind.
void registerImportErrorHeader(std::function<void()> header);
// Calls the page header of gyTipoCabecera (nothing when none is registered).
void callPageHeader();

}  // namespace reports

// ---- The record writer (ImpLinea) ----
// Bold follows the Basic truth value: -1 (or true) is "True", anything
// else (1 included) "False".

// A flowing line at x 10, not bold, size 8, one pitch (175 twips) below
// the last, on sheet giPagina - 1. Counts the line; when the page is full
// (85 lines below giAncho 83, 83 up to 149, 64 from 150) writes the page
// break and calls the page header of gyTipoCabecera.
void ImprimeLinea(const QString& text);
// A tag line offered through the line writer: written and counted (it may
// fill the page) on the first page only, dropped from the second on.
void ImprimeLineaEtiqueta(const QString& tag);
// A "pPos" record; neither counts nor breaks.
void ImprimePosicion(int x, int y, const QString& text, int bold, int size, int sheet);
void ImprimePosicion(int x, int y, const QString& text, bool bold, int size, int sheet);
// A "pPosVerti" record, arguments as ImprimePosicion.
void ImprimeVertical(int x, int y, const QString& text, int bold, int size, int sheet);
void ImprimeVertical(int x, int y, const QString& text, bool bold, int size, int sheet);
// A "pCuadro" record.
void ImprimeCuadro(int x1, int y1, int x2, int y2, int sheet);
// The bare page break "pNuevaHoja" of a report that places its own pages.
void ImprimeSaltoHoja();
// A tag line written unchanged on whatever page (the positioned writers'
// form).
void ImprimeEtiqueta(const QString& tag);

namespace ImpLinea {
using ::ImprimeCuadro;
using ::ImprimeEtiqueta;
using ::ImprimeLinea;
using ::ImprimeLineaEtiqueta;
using ::ImprimePosicion;
using ::ImprimeSaltoHoja;
using ::ImprimeVertical;
}  // namespace ImpLinea
