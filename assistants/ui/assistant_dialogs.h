// The windows of the box assistants and of both coefficients. Each binds
// its fields to its model: events go in, the model's state is mirrored
// back after each of them.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <map>

#include "assistants/asi_boxes.h"
#include "assistants/asis_igv.h"
#include "assistants/ui/assistant_edit.h"

class QGroupBox;

namespace declaration {
class CoeficienteIgv;
class CoeficienteRenta;
}  // namespace declaration

namespace assistants::ui {

// frmAsisIgv.
class AsisIgvDialog : public QDialog {
    Q_OBJECT
public:
    AsisIgvDialog(AsisIgv& model, QWidget* parent = nullptr);
    AssistantEdit* field(int i) const { return fields_[i]; }
    QLabel* lblNumCas(int i) const { return lblNumCas_[i]; }
    QLabel* lblTasVig(int r) const { return lblTasVig_[r]; }
    QPushButton* aceptar() const { return aceptar_; }
    QPushButton* salir() const { return salir_; }
    void mirror();

private:
    AsisIgv& model_;
    QGroupBox* frame1_ = nullptr;
    AssistantEdit* fields_[11] = {};
    QLabel* lblNumCas_[11] = {};
    QLabel* lblTasVig_[5] = {};
    QPushButton* aceptar_ = nullptr;
    QPushButton* salir_ = nullptr;
};

// frmAsi127 and frmAsi301: one row per box number, labels as given.
class BoxAssistantDialog : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString label;  // the row's text ("TOTAL" for the last)
        QList<int> boxes;
    };
    BoxAssistantDialog(BoxAssistant& model, const QStringList& headings, const QList<Row>& rows,
                       QWidget* parent = nullptr);
    AssistantEdit* field(int box) const { return fields_.at(box); }
    QPushButton* aceptar() const { return aceptar_; }
    QPushButton* salir() const { return salir_; }
    void mirror();

private:
    BoxAssistant& model_;
    std::map<int, AssistantEdit*> fields_;
    QPushButton* aceptar_ = nullptr;
    QPushButton* salir_ = nullptr;
};

// FrmCoeficiente: the twelve months of the IGV proportion. It has no close
// box and Esc does not close it: only its two buttons do.
class CoeficienteDialog : public QDialog {
    Q_OBJECT
public:
    CoeficienteDialog(declaration::CoeficienteIgv& model, QWidget* parent = nullptr);
    ~CoeficienteDialog() override;
    AssistantEdit* cell(int month, int column) const { return cells_[month][column]; }
    QLabel* rowLabel(int month) const { return labels_[month]; }
    QLineEdit* txtCoe() const { return txtCoe_; }
    QPushButton* aceptar() const { return aceptar_; }
    QPushButton* cancelar() const { return cancelar_; }
    void mirror();
    void reject() override {}  // Esc leaves the window open

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    declaration::CoeficienteIgv& model_;
    std::function<void()> ownTab_, ownClipboard_;
    AssistantEdit* cells_[13][4] = {};
    QLabel* labels_[13] = {};
    QLineEdit* txtCoe_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    bool closing_ = false;
};

// frmcoef1: the income-tax coefficient.
class CoeficienteRentaDialog : public QDialog {
    Q_OBJECT
public:
    CoeficienteRentaDialog(declaration::CoeficienteRenta& model, QWidget* parent = nullptr);
    ~CoeficienteRentaDialog() override;
    AssistantEdit* txtDet() const { return det_; }
    AssistantEdit* txtnetos() const { return netos_; }
    QLineEdit* txtCoef() const { return coef_; }
    QLabel* lblmensaje() const { return mensaje_; }
    QPushButton* aceptar() const { return aceptar_; }
    QPushButton* salir() const { return salir_; }
    void mirror();
    void reject() override;  // Esc: as the close box

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    declaration::CoeficienteRenta& model_;
    std::function<void()> ownTab_;
    AssistantEdit* det_ = nullptr;
    AssistantEdit* netos_ = nullptr;
    QLineEdit* coef_ = nullptr;
    QLabel* mensaje_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* salir_ = nullptr;
    bool closing_ = false;
};

}  // namespace assistants::ui
