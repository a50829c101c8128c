// The maker's payment-method control of the debt tab: payment by cheque
// ("C") or cash ("E"), or none chosen ("X"); the bank ("XX" for none) and
// the cheque number of a cheque; the amount to pay as formatted text. The
// banks offered are those of the installation's parameter rows (004).
#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;

class FormaDePagoMXR : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString TipoPago READ TipoPago WRITE setTipoPago)
    Q_PROPERTY(QString CodBanco READ CodBanco WRITE setCodBanco)
    Q_PROPERTY(QString NroCheque READ NroCheque WRITE setNroCheque)
    Q_PROPERTY(QString Monto READ Monto WRITE setMonto)
    Q_PROPERTY(QString Habilitado READ Habilitado WRITE setHabilitado)
public:
    explicit FormaDePagoMXR(QWidget* parent = nullptr);

    // Reloads the banks from the parameter rows of the run's database.
    void CargaBancos();

    QString TipoPago() const;
    void setTipoPago(const QString& tipo);
    QString CodBanco() const;
    void setCodBanco(const QString& codigo);
    QString NroCheque() const;
    void setNroCheque(const QString& numero);
    QString Monto() const;
    void setMonto(const QString& monto);
    // "0" makes the control read only (the view of a sent declaration);
    // any other value lets the user choose again.
    QString Habilitado() const { return habilitado_; }
    void setHabilitado(const QString& valor);

    QRadioButton* chequeButton() const { return cheque_; }
    QRadioButton* efectivoButton() const { return efectivo_; }
    QComboBox* bancoCombo() const { return banco_; }
    QLineEdit* chequeEdit() const { return nroCheque_; }

signals:
    // The user changed the type, the bank or the cheque number.
    void cambiado();

private:
    void updateEnabled();

    QButtonGroup* group_;
    QRadioButton* cheque_;
    QRadioButton* efectivo_;
    QComboBox* banco_;
    QLineEdit* nroCheque_;
    QLineEdit* monto_;
    QString codBanco_;  // as written, also when the list does not hold it
    QString habilitado_ = QStringLiteral("1");
    bool writing_ = false;
};
