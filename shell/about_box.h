// The about box: the family and product titles, the version and its date.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class frmAcercade : public QDialog {
    Q_OBJECT
public:
    explicit frmAcercade(QWidget* parent = nullptr);

    QLabel* lblActualizacion() const { return actualizacion_; }
    QLabel* lblVersion() const { return version_; }
    QPushButton* cmdAceptar() const { return aceptar_; }

public slots:
    void cmdAceptar_Click();

private:
    void Form_Load();

    QLabel* actualizacion_ = nullptr;
    QLabel* version_ = nullptr;
    QPushButton* aceptar_ = nullptr;
};
