// The print chooser FrmTipPrnR: the saved (or, with gbEnviadas, the sent)
// declarations, what to print of the chosen one, and the two ways out:
// preview by page ranges or print at once.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSqlQueryModel;
class QTableView;

namespace printout::ui {

class FrmTipPrnR : public QDialog {
    Q_OBJECT
public:
    explicit FrmTipPrnR(QWidget* parent = nullptr);
    ~FrmTipPrnR() override;

    QTableView* grdContrib() const { return grid_; }
    QRadioButton* optImp(int i) const { return optImp_[i]; }
    QCheckBox* ChkAnexo(int i) const { return chk_[i]; }
    QPushButton* CmdImprimir(int i) const { return cmd_[i]; }
    // False when the load was given up (its database error told): the
    // window is not to be shown.
    bool loaded() const { return loaded_; }

    // The page-range dialog "Impresión por páginas" over a written file
    // (its name in the report folder and its sheets) and the direct print;
    // the program installs the report engine's, tests their own.
    static std::function<void(const QString& fileName, int pages, QWidget* parent)>&
    pageRangeDialog();
    static std::function<void(const QString& fileName, QWidget* parent)>& directPrint();

    void CmdImprimir_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Reads the listing again, on the same row; throws DbError, the
    // listing then as it was.
    void requery();
    void rowChanged();
    void optImp_Click(int index);

    QTableView* grid_ = nullptr;
    QSqlQueryModel* model_ = nullptr;
    QRadioButton* optImp_[3] = {};
    QCheckBox* chk_[7] = {};
    QPushButton* cmd_[3] = {};
    bool sent_ = false;
    bool loaded_ = false;
};

}  // namespace printout::ui
