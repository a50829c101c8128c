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
    QLineEdit* txtPagDesde = nullptr;
    QLineEdit* txtPagHasta = nullptr;
    QPushButton* cmdPreliminar = nullptr;  // cmdAccion(0)
    QPushButton* cmdCancelar = nullptr;    // cmdAccion(1)

    // "&Preliminar": checks the two pages and previews the range.
    void preliminar();
    // "&Cancelar": switches the range off and closes the dialog.
    void cancelar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace reports
