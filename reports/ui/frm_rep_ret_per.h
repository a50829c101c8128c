// The withholdings (frmrepret) and perceptions (frmrepper) listing
// windows: a taxpayer and a period with a saved declaration give one grid
// row per payment voucher; three buttons preview (kept in the spool),
// print directly, or send the listing to the spool.
#pragma once

#include <QDialog>
#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace reports {

class FrmRepRetPer : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Retenciones, Percepciones };
    explicit FrmRepRetPer(Kind kind, QWidget* parent = nullptr);
    ~FrmRepRetPer() override;

    bool HayData = false;

    // Loads the value list of grid column 6; the number of voucher types.
    double CargarRepPer(const QString& tipoLista);
    // Runs the listing query for gsRuc and gsPeriodo into goRsReporte.
    void CargarGrilla();
    bool ValidaPerConsulta() const;
    void BotonesActivos();

    void cmdPreliminar_Click();
    void cmdImprimir_Click();
    void cmdSpool_Click();

    QComboBox* CmbRuc = nullptr;
    QLineEdit* MkePeriodo = nullptr;
    QTableView* dbgrepper = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmdPreliminar = nullptr;
    QPushButton* cmdSpool = nullptr;
    QPushButton* cmdImprimir = nullptr;
    QPushButton* cmdSalir = nullptr;

    // The text of a grid cell as shown (row and column from 0).
    QString cellText(int row, int column) const;
    int rowCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void taxpayerChosen();
    void periodChanged();
    // Steps 1 and 4 of every report action around its own work.
    void reportAction(const QString& emptyMessage, bool stopWhenEmpty,
                      const std::function<void()>& work);
    QString reportCode() const;

    Kind kind_;
    bool loading_ = true;
    QSqlQueryModel* model_ = nullptr;
    QHash<int, QString> voucherTypes_;  // value list of column 6
};

}  // namespace reports
