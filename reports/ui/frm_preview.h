// The report viewer "Presentación Preliminar" (frmPreview): the pages of a
// report file in a modal window, and the direct print of a file.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include "reports/report_reader.h"

class QScrollBar;
class QToolBar;
class QAction;

namespace reports {

// Prints the file at the full path on the system printer, the page range
// in force applied. A missing file shows its own message; a print that
// cannot start or fails shows why, as a failed report does (title
// "Impresión"): "No existe una impresora seleccionada.Verifique." when
// there is no printer, "Error Técnico : ( 61) Disco lleno" when the PDF
// found no room, the PDF's file named when it refused the print. True
// when it printed. `sawSheets` tells whether the file held an "nHojas"
// tag line.
bool printReportFile(const QString& path, bool* sawSheets = nullptr);

// One preview page: 18000 x 15000 twips, painted when shown.
class PreviewPage : public QWidget {
    Q_OBJECT
public:
    PreviewPage(const QList<MarkupItem>& items, QWidget* parent);
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }
    const QList<MarkupItem>& items() const { return items_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<MarkupItem> items_;
    QColor background_;
};

class FrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit FrmPreview(QWidget* parent = nullptr);

    QString sRut;      // the report file's name in the report folder
    QString sObject;   // "PresPrevia" while building, "IMPRIMIR" while printing
    int iNroHoja = 0;  // the page shown

    // Reads the file: "PresPrevia" builds the preview pages, any other
    // type prints it. False when the file is missing or the print failed.
    bool pDesencripta(const QString& sNombreArchivo, const QString& sTipo);
    // 0 first page, -2 previous page, -1 next page.
    void pMostrar(int nroHoja);
    // "Imprimir": prints the file and tells whether it worked.
    bool imprimir();

    int pageCount() const { return pages_.size(); }
    PreviewPage* page(int index) const { return pages_.value(index); }
    QScrollBar* verticalBar() const { return vsbPic_[0]; }
    QScrollBar* horizontalBar() const { return hScroll_; }
    QAction* action(const QString& text) const;
    bool printed() const { return printed_; }

private:
    void clearPages();
    void showOnly(int index);

    QWidget* picFondo_ = nullptr;
    QList<PreviewPage*> pages_;
    QScrollBar* vsbPic_[2] = {nullptr, nullptr};
    QScrollBar* hScroll_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    bool printed_ = false;
};

}  // namespace reports
