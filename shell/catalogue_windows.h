// The windows of the declaration catalogue: the chooser of saved or sent
// declarations (open or delete), the list of sent declarations (order
// number, recovery) and the recovery window. The work itself is in
// shell/catalogue.h.
#pragma once

#include <QDialog>
#include <QSqlQueryModel>
#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace shell {

// A list bound to a query, showing periods as MM/YYYY, dates as
// dd/mm/yyyy and the state of a declaration as a picture.
class CatalogueModel : public QSqlQueryModel {
    Q_OBJECT
public:
    CatalogueModel(int periodColumn, int dateColumn, int stateColumn, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column's value as text ("" for a missing row or value).
    QString text(int row, int column) const;

private:
    int periodColumn_;
    int dateColumn_;
    int stateColumn_;
};

// Registers FrmAbrirForm and FrmContAbrirEnv in the main window's registry.
void registerCatalogueWindows();

}  // namespace shell

// The declaration chooser.
class FrmAbrirForm : public QDialog {
    Q_OBJECT
public:
    // `opcion` ("Abrir" or "Eliminar") decides the captions; the main
    // button acts on gsOpcion, gbEnviadas selects saved or sent.
    explicit FrmAbrirForm(const QString& opcion, QWidget* parent = nullptr);
    ~FrmAbrirForm() override;

    QString sOpcion;

    QTableView* GrdContrib() const { return grid_; }
    shell::CatalogueModel* Dta1() const { return model_; }
    QPushButton* cmdOpciones(int index) const { return buttons_[index]; }
    QGroupBox* fradecreg() const { return frame_; }
    QLabel* Label1() const { return label_; }
    int currentRow() const;
    // False when the load was given up (its database error told): the
    // dialog is not to be shown.
    bool loaded() const { return loaded_; }

    // Runs at the first showing and after each window it opened has closed;
    // it reads the list again unless `readAgain` is false (the first
    // showing: the load has just read it).
    void Form_Activate(bool readAgain = true);

public slots:
    void cmdOpciones_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    // Reads the list again and lays out its columns. Throws DbError; the
    // list then stays as it was.
    void requery();
    // Reads the list into a model (throws DbError), and lays out the
    // columns of the one shown.
    void readList(shell::CatalogueModel* model);
    void layoutColumns();
    // Shows a list read into a model of its own in place of the one shown.
    void showList(shell::CatalogueModel* model);
    void GrdContrib_RowColChange();
    void takeCurrentRow();
    void openDeclaration();
    void deleteDeclaration();
    void setCurrentRow(int row);

    QGroupBox* frame_ = nullptr;
    QLabel* label_ = nullptr;
    QTableView* grid_ = nullptr;
    shell::CatalogueModel* model_ = nullptr;
    QPushButton* buttons_[2] = {nullptr, nullptr};
    bool activated_ = false;
    bool unloaded_ = false;
    bool loaded_ = false;
};

// What the recovery window shows of the chosen sent declaration.
struct SentDeclarationRow {
    QString ruc;
    QString nombre;
    QString norden;
    QString fecEnv;  // dd/mm/yyyy
    QString correl;
};

// The list of sent declarations.
class FrmContAbrirEnv : public QDialog {
    Q_OBJECT
public:
    explicit FrmContAbrirEnv(QWidget* parent = nullptr);
    ~FrmContAbrirEnv() override;

    QTableView* grdContrib() const { return grid_; }
    shell::CatalogueModel* DtaNew() const { return model_; }
    QPushButton* CmdOpciones(int index) const { return buttons_[index]; }
    int currentRow() const;
    // False when the load was given up (its database error told): the
    // window is not to be shown.
    bool loaded() const { return loaded_; }

    // As FrmAbrirForm::Form_Activate.
    void Form_Activate(bool readAgain = true);

public slots:
    void CmdOpciones_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void requery();
    void grdContrib_RowColChange();
    void openReadOnly();
    void setCurrentRow(int row);
    void showError(const QString& text, int number);
    // Runs a step of the window whole; a database error is told with the
    // window's own message (a wait the user stopped with its own text).
    bool guarded(const std::function<void()>& action);

    QTableView* grid_ = nullptr;
    shell::CatalogueModel* model_ = nullptr;
    QPushButton* buttons_[3] = {nullptr, nullptr, nullptr};
    bool activated_ = false;
    bool loaded_ = false;
};

// The recovery of a sent declaration.
class FrmRecuperar : public QDialog {
    Q_OBJECT
public:
    explicit FrmRecuperar(const SentDeclarationRow& row, QWidget* parent = nullptr);

    QLineEdit* TxtRuc() const { return ruc_; }
    QLineEdit* TxtRazon() const { return razon_; }
    QLineEdit* TxtNOrden() const { return norden_; }
    QLineEdit* TxtFechaE() const { return fecha_; }
    QPushButton* CmdGrabar() const { return grabar_; }
    QPushButton* CmdCancelar() const { return cancelar_; }

public slots:
    void CmdGrabar_Click();
    void CmdCancelar_Click();

protected:
    void reject() override;

private:
    void Form_Load();

    SentDeclarationRow row_;
    QLineEdit* ruc_ = nullptr;
    QLineEdit* razon_ = nullptr;
    QLineEdit* norden_ = nullptr;
    QLineEdit* fecha_ = nullptr;
    QPushButton* grabar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
};
