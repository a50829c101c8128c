// "Consulta de Bancos": the banks of the parameter rows.
#pragma once

#include <QDialog>

class QPushButton;
class QSqlQueryModel;
class QTableView;

class FrmConsultas : public QDialog {
    Q_OBJECT
public:
    explicit FrmConsultas(QWidget* parent = nullptr);
    ~FrmConsultas() override;

    QTableView* grdBancos() const { return grid_; }
    QSqlQueryModel* Dta1() const { return model_; }
    QPushButton* CmdSalir() const { return salir_; }

    // The query of the bank list (bank "00", none, left out).
    static QString bankQuery();
    // False when the load was given up (its database error told): the
    // window is not to be shown.
    bool loaded() const { return loaded_; }

public slots:
    void CmdSalir_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();

    QTableView* grid_ = nullptr;
    QSqlQueryModel* model_ = nullptr;
    QPushButton* salir_ = nullptr;
    bool loaded_ = false;
};
