// The page-range dialog (frmImpxPag): the user picks the first and last
// page of a long report to preview (and print from the preview). The
// range is in force while the dialog is open.
//
// The opener sets gbPorPaginas, makes the dialog (both page fields read
// "1"), puts the number of pages in txtTotPaginas and txtPagHasta, the
// caption and the report file's name (tag), and shows it modally.
#pragma once

#include <QDialog>
#include <QString>

class FilteredEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace reports {

class FrmImpxPag : public QDialog {
    Q_OBJECT
public:
    explicit FrmImpxPag(QWidget* parent = nullptr);

    QString tag;  // the report file's name in the report folder

    QLineEdit* txtTotPaginas = nullptr;
    FilteredEdit* txtPagDesde = nullptr;
    FilteredEdit* txtPagHasta = nullptr;
    QPushButton* cmdPreliminar = nullptr;  // cmdAccion(0)
    QPushButton* cmdCancelar = nullptr;    // cmdAccion(1)

    // "&Preliminar": checks the two pages and previews the range.
    void preliminar();
    // "&Cancelar": switches the range off and closes the dialog.
    void cancelar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Loads the dialog as the print chooser does (the caller has switched the
// range on): the report's pages in txtTotPaginas and txtPagHasta, the
// caption "Impresión por páginas", the file's name in the tag; shows it
// modally until "&Cancelar".
void showPageRangeDialog(const QString& fileName, int pages, QWidget* parent);

}  // namespace reports
