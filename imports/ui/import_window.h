// The four import windows of the declaration form's lists ("Importar"):
// a drive list, a folder list, a file list showing whether the expected
// file is there, the counts of the run with a progress bar, Aceptar and
// Salir. The run is imports::runImport; the window binds it.
#pragma once

#include <QDialog>
#include <QString>

#include "imports/import_run.h"

class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace declaration {
class DeclarationModel;
}
namespace platform {
class Database;
}

namespace imports {

enum class ImportWindowKind {
    Transferencia,  // fee receipts
    TranPer,        // withholding vouchers
    TranPercep,     // perceptions, P or PI by the option
    ImpTercera,     // purchase settlements
};

class ImportWindow : public QDialog {
    Q_OBJECT
public:
    ImportWindow(ImportWindowKind kind, declaration::DeclarationModel* model,
                 platform::Database& db, QWidget* parent = nullptr);

    // Handlers as the form names them.
    void Form_Load();
    void Drive1_Change();
    void DirDirectorio_Change(const QString& path);
    void optImp_Click(int index);
    void cmdTransferir_Click();
    void cmCancelar_Click();

    // The import of the chosen option.
    ImportKind importKind() const;
    QString importFileName() const;
    // The folder list's path: sRuta.
    const QString& sRuta() const { return sRuta_; }
    // Moves the folder list (as the user choosing a folder would).
    void setFolder(const QString& path);
    bool running() const { return bEnProceso_; }
    const ImportResult& lastResult() const { return last_; }

    QComboBox* Drive1 = nullptr;
    QTreeView* DirDirectorio = nullptr;
    QListWidget* File1 = nullptr;
    QGroupBox* optionFrame = nullptr;
    QRadioButton* optImp[2] = {nullptr, nullptr};
    QLabel* lblTransferidos = nullptr;
    QLabel* lblRechazados = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* cmdTransferir = nullptr;
    QPushButton* cmCancelar = nullptr;

private:
    void build();
    void setDrive(const QString& root);
    void refreshFiles();
    QString programDrive() const;
    // After a failure that left the run: its transaction rolled back.
    void abandonRun();

    ImportWindowKind kind_;
    declaration::DeclarationModel* model_;
    platform::Database& db_;
    QFileSystemModel* dirs_ = nullptr;
    QString sRuta_;
    bool bCancelar_ = false;
    bool bEnProceso_ = false;
    bool loading_ = false;
    ImportResult last_;
    CheckState checks_;  // the checks' members, kept from run to run
};

// Registers "frmTransferencia", "frmTranPer", "frmTranPercep" and
// "frmImpTercera" in the form's window registry on the model and the
// database of the open declaration, and the import error listing with
// the report engine.
void installImportWindows(declaration::DeclarationModel& model, platform::Database& db);

}  // namespace imports
