// The declaration form: a modal dialog over a fresh declaration model at
// each showing. The widgets only mirror the model (boxes, answers, the
// control table) and forward the user's actions to the model and the
// form's logic; model-to-widget writes run under QSignalBlocker, so only
// the user's actions run model code.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "declaration/boxes/declaration_model.h"
#include "declaration/form/form_logic.h"
#include "declaration/form/form_parts.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTableView;
class QTimer;
class QSqlQueryModel;
class QIdentityProxyModel;
class FormaDePagoMXR;

namespace platform {
class Database;
}

namespace declaration {

class DbLookups;
class BoxEdit;
struct BoxLine;
struct BoxTable;
namespace details {
class WorkerButtons;
}

// Registers the windows and procedures of the subsystems the form opens
// (vouchers, fee receipts, imports, assistants) for the form's model over
// its database. The program hands it in where it starts; the form itself
// knows only the window registry.
using SubsystemInstaller = std::function<void(DeclarationModel& model, platform::Database& db)>;

class Frm619 : public QDialog, public FormPort {
    Q_OBJECT
public:
    // The run's connection when `db` is null. Without a connection, or
    // without an installer, no subsystem's window is registered.
    explicit Frm619(QWidget* parent = nullptr, platform::Database* db = nullptr,
                    const SubsystemInstaller& installSubsystems = {});
    ~Frm619() override;

    // The load; false when the form must not be shown.
    bool load();
    // Makes, loads and shows the form modally (the main window's opener).
    static void showForm(QWidget* parent, const SubsystemInstaller& installSubsystems);

    DeclarationModel& model() { return *model_; }
    FormLogic& logic() { return *logic_; }

    // The container on a tab where a detail list's panel goes:
    // "retenciones", "percepciones", "tercera", "suministros".
    QWidget* listPlace(const QString& name) const;

    // Widgets by their name in the form (tests and the detail lists).
    QLineEdit* box(int n) const { return boxes_.value(n); }
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QTabWidget* tabs1() const { return tab1_; }
    QTabWidget* tabs2() const { return tab2_; }
    QComboBox* cmbRuc() const { return cmbRuc_; }
    QLineEdit* mkePeriodo() const { return mkePeriodo_; }
    QLineEdit* txtOrden() const { return txtOrden_; }
    QLineEdit* txtVerifica() const { return txtVerifica_; }
    QPushButton* cmdGrabar() const { return cmdGrabar_; }
    QPushButton* cmdSalir() const { return cmdSalir_; }
    QTableView* grdDatos() const { return grdDatos_; }
    QScrollBar* hScroll1() const { return hScroll1_; }
    QScrollBar* vsVertical() const { return vsVertical_; }
    // The pause after a key of the period, after which a message of the
    // period shown is given (see periodTyped).
    QTimer* periodPause() const { return periodPause_; }
    QList<QRadioButton*> options(const OptionGroup& group) const;
    bool optionTakesClick(const OptionGroup& group, int index) const;

    // ---- FormPort ----------------------------------------------------------------
    void focusBox(int box) override;
    void focusControl(Control control) override;
    void selectTab(TabStrip strip, int tab) override;
    void setHourglass(bool on) override;
    void clearClipboard() override;
    QString showModal(ModalWindow window, int casIndice = 0) override;
    void boxChanged(int box) override;

    // Mirrors every answer, rate field and payment field from the model.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void leaveBySalir();
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab (and Enter in a box) move in reading order.
    bool focusNextPrevChild(bool next) override;

private:
    friend class BoxEdit;
    void build();
    QWidget* buildIdentification();
    QWidget* buildIgv();
    QWidget* buildRenta();
    QWidget* buildFees();
    QWidget* buildListTab(const QString& place);
    QWidget* buildDebt();
    QWidget* buildPaymentOnAccount(QWidget* page);
    // Tables of box lines: a page of them; their column heads at a row of
    // a grid; their lines from a row on (returns the row after the last).
    QWidget* boxTables(const std::vector<BoxTable>& tables);
    void addHeads(QGridLayout* g, int row, const BoxTable& table, QWidget* parent);
    int addLines(QGridLayout* g, int row, const std::vector<BoxLine>& lines, QWidget* parent);
    BoxEdit* makeBox(int n, QWidget* parent);
    QWidget* question(const QString& frame, const QString& label, const QString& text,
                      OptionGroup& group, const char* array, const QStringList& captions,
                      QWidget* parent);
    // An option of a question, named by its array and index.
    QRadioButton* option(OptionGroup& group, const char* array, int index, const QString& caption,
                         QWidget* parent);
    template <typename W>
    W* named(W* widget, const QString& name);
    void applyControl(const QString& name);
    void applyAll();
    void applyBox(int n);
    // Holds the model's changes (FormLogic::holdWindowUpdates), or shows
    // each control and box held once.
    void holdUpdates(bool hold);
    void refreshWorkers();
    // A look at the form (a tab, a scroll bar) runs its handler; when it
    // changed no amount and no answer, the form stays as modified as it was.
    void look(const std::function<void()>& handler);
    // Runs a user's action on the form as a whole (FormLogic::runAction);
    // false when a database error gave it up.
    bool act(const std::function<void()>& action);
    // The window shows again the form that a given-up action put back.
    void showGivenUp();
    // The key, mouse and typing handlers of the form's fields, each run as
    // one action.
    void guardFieldHandlers();
    void afterUserAction();
    void periodTyped();
    void settlePeriod();
    // What the typing held back is not told (the field's leaving tells it).
    void dropHeldPeriod();
    // A move of the focus asked for while a key's period is checked waits
    // for the check's end; true when `move` is held.
    bool holdFocusMove(std::function<void()> move);
    void installWindowParts(const SubsystemInstaller& installSubsystems);
    // The keyboard's stops of the window as a reader meets them, with
    // `also` placed among them when it is none.
    QList<QWidget*> tabStops(QWidget* also) const;
    QList<QWidget*> inReadingOrder(QWidget* root, const QList<QWidget*>& stops) const;
    bool takesTab(QWidget* w) const;
    void bringIntoView(QWidget* w);
    void placeColumnsScrollBar();
    void fitDebtColumns();
    void closeSentView();

    std::unique_ptr<DbLookups> lookups_;
    std::unique_ptr<DeclarationModel> model_;
    std::unique_ptr<FormLogic> logic_;
    std::unique_ptr<FormParts> parts_;
    std::unique_ptr<details::WorkerButtons> workerButtons_;
    platform::Database* db_;
    bool unloaded_ = false;
    bool loading_ = false;
    bool inFocusHandler_ = false;
    int holdingUpdates_ = 0;
    QStringList heldControls_;  // in the order first changed
    QSet<QString> heldControlNames_;
    QList<int> heldBoxes_;
    QSet<int> heldBoxNumbers_;
    bool sentView_ = false;  // the read-only view of a sent declaration
    QTimer* periodPause_ = nullptr;
    QString periodHeld_;  // the period shown whose message waits for the pause
    std::vector<std::function<void()>>* heldFocusMoves_ = nullptr;

    QHash<QString, QWidget*> controls_;
    QHash<QString, QWidget*> places_;
    QHash<int, QLineEdit*> boxes_;
    QHash<int, QLabel*> boxLabels_;
    struct Question {
        OptionGroup* group;
        QList<QRadioButton*> buttons;  // index - group.first()
    };
    QList<Question> questions_;
    QCheckBox* chkConcepto_[5] = {};
    QTabWidget* tab1_ = nullptr;
    QTabWidget* tab2_ = nullptr;
    QComboBox* cmbRuc_ = nullptr;
    QLineEdit* mkePeriodo_ = nullptr;
    QLineEdit* txtOrden_ = nullptr;
    QLineEdit* txtVerifica_ = nullptr;
    QLineEdit* txtTasaVen_ = nullptr;
    QLineEdit* txtTasaCom_ = nullptr;
    QPushButton* cmdGrabar_ = nullptr;
    QPushButton* cmdValidar_ = nullptr;
    QPushButton* cmdSalir_ = nullptr;
    QTableView* grdDatos_ = nullptr;
    QSqlQueryModel* workers_ = nullptr;
    QIdentityProxyModel* workersView_ = nullptr;
    bool workersRead_ = false;  // the workers grid's last read went through
    QScrollBar* hScroll1_ = nullptr;
    QScrollBar* vsVertical_ = nullptr;
    FormaDePagoMXR* pago_ = nullptr;
    QList<DocTypeItem> docAbbreviations_;
};

}  // namespace declaration
