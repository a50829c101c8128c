// FrmConsist, "Inconsistencias detectadas": the validation's messages
// (the file named by gsArchivoRep) in a read-only text box, printed line by
// line with a header and the count of inconsistencies.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "reports/ui/print_surface.h"

class QPlainTextEdit;
class QPushButton;

namespace reports {

class FrmConsist : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsist(QWidget* parent = nullptr);

    QPlainTextEdit* TxtPreliminar = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* CmdGrabar = nullptr;

    // The surface each printing draws on; the system printer unless set.
    std::function<std::unique_ptr<PrintSurface>()> surfaceFactory;

    void RepInconsist();
    void pPosImprime(int X, int Y, const QString& stexto, bool bColo, int iTama);
    void pImprimeCuadro(int x1, int y1, int x2, int y2);

private:
    void Form_Load();
    QStringList messageLines() const;

    PrintSurface* surface_ = nullptr;
    QStringList handed_;  // the messages when Mens.txt could not be written
};

// Shows a fresh window modally (the validation opens it through the
// declaration form's window registry, under "FrmConsist").
void showConsistWindow(QWidget* parent);

}  // namespace reports
