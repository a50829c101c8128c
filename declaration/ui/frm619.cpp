#include "declaration/ui/frm619.h"

#include <sqlite3.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/globals.h"
#include "core/ui/combo_width.h"
#include "core/ui/filtered_edit.h"
#include "core/ui/focus_moves.h"
#include "core/ui/form_helpers.h"
#include "core/ui/formadepagomxr.h"
#include "core/ui/keyboard_moves.h"
#include "core/ui/lookup_ubigeo.h"
#include "core/ui/window_action.h"
#include "declaration/details/ui/list_panels.h"
#include "declaration/form/box_lines.h"
#include "declaration/form/form_parts.h"
#include "declaration/form_windows.h"
#include "declaration/lookups.h"
#include "declaration/questions/questions.h"
#include "declaration/widgets/model_edit.h"
#include "platform/db.h"
#include "platform/messagebox.h"

namespace declaration {

namespace {

int px(int twips) {
    return twipsToPixels(twips);
}

// The frames were laid out in twips for a narrower system font: one whose
// fields or wrapped question need more room grows downwards rather than
// squeezing its fields or cutting its text.
int fittedHeight(const QWidget* w, int width, int height) {
    const QLayout* layout = w->layout();
    if (!layout) return height;
    height = std::max(height, layout->totalMinimumSize().height());
    if (!layout->hasHeightForWidth()) return height;
    return std::max(height, layout->totalHeightForWidth(width));
}

// Key codes of the Basic key events.
int vbKeyCode(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return 112 + (k - Qt::Key_F1);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
    switch (k) {
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_End:
            return 35;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_Menu:
            return 93;
        default:
            return -1;
    }
}

int vbShift(const QKeyEvent* e) {
    int s = 0;
    if (e->modifiers() & Qt::ShiftModifier) s |= 1;
    if (e->modifiers() & Qt::ControlModifier) s |= 2;
    if (e->modifiers() & Qt::AltModifier) s |= 4;
    return s;
}

// The character code a key press gives (0: no character). Delete carries
// the control character 0x7f on some displays: no character is typed by it,
// nor by any other control character.
int vbAscii(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return 13;
    if (e->key() == Qt::Key_Backspace) return 8;
    const QString t = e->text();
    if (t.size() != 1) return 0;
    const QChar c = t.at(0);
    return c.unicode() >= 32 && c.unicode() < 256 && c.category() != QChar::Other_Control
               ? c.unicode()
               : 0;
}

QColor colour(Background b, const QWidget* w) {
    switch (b) {
        case Background::White:
            return Qt::white;
        case Background::Cyan:
            return QColor(0, 255, 255);
        case Background::ButtonFace:
        default:
            return w->palette().color(QPalette::Button);
    }
}

// A field that takes no typing shows the button face, as a computed box
// does; a cyan field keeps the colour that tells where its amount comes from.
Background shown(Background b, bool locked) {
    return locked && b == Background::White ? Background::ButtonFace : b;
}

void paint(QWidget* w, Background b) {
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // A disabled field takes no typing either (its frame may be closed).
        const QColor c = colour(group == QPalette::Disabled ? shown(b, true) : b, w);
        p.setColor(group, QPalette::Base, c);
        p.setColor(group, QPalette::Window, c);
    }
    // A palette of its own that already holds these colours is left as it
    // is: Qt would work the same one out again from the parent's.
    if (!(w->testAttribute(Qt::WA_SetPalette) && p.isCopyOf(w->palette()))) w->setPalette(p);
    if (qobject_cast<QLabel*>(w)) w->setAutoFillBackground(true);
}

// How long the period field waits after a key before it gives the message
// of the period it shows: long enough that a user typing on is not
// interrupted between two keys.
constexpr int kPeriodPauseMs = 1000;

// The period field: taken by a click, by the keyboard or by the form (a
// taxpayer chosen) it selects the whole period, so that what is typed
// replaces it rather than passing through the periods between the old one
// and the new. A click into the field that has the focus already places
// the cursor, at the first place when the field is empty.
class PeriodEdit : public FilteredEdit {
public:
    using FilteredEdit::FilteredEdit;

protected:
    void focusInEvent(QFocusEvent* e) override {
        FilteredEdit::focusInEvent(e);
        selectOnPress_ = false;
        switch (e->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
            case Qt::OtherFocusReason:
                selectAll();
                break;
            case Qt::MouseFocusReason:
                // The press that follows places the cursor: select after it.
                selectOnPress_ = true;
                break;
            default:
                // Back from another window: typing starts at the first
                // position of an empty mask, as in a masked box.
                if (displayText().startsWith(QLatin1Char('_'))) setCursorPosition(0);
                break;
        }
    }
    void focusOutEvent(QFocusEvent* e) override {
        selectOnPress_ = holdSelection_ = false;
        FilteredEdit::focusOutEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        FilteredEdit::mousePressEvent(e);
        const bool tookFocus = std::exchange(selectOnPress_, false);
        if (e->button() != Qt::LeftButton) return;
        const QString shown = displayText();
        if (tookFocus) {
            selectAll();
            // A hand that moves a little while clicking drags no selection.
            holdSelection_ = true;
        } else if (std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); })) {
            setCursorPosition(0);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!holdSelection_) FilteredEdit::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        holdSelection_ = false;
        FilteredEdit::mouseReleaseEvent(e);
    }
    void dropEvent(QDropEvent* e) override {
        FilteredEdit::dropEvent(e);
        selectOnPress_ = false;  // a drop gave the focus, not a press
    }

private:
    bool selectOnPress_ = false;
    bool holdSelection_ = false;
};

// The workers grid shows its columns by field name, in one order, whatever
// order the statement bound to the list gives them (the worker buttons
// rebind it with the name parts first); and the document type's
// abbreviation for its code.
class WorkersView : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QList<DocTypeItem>* abbreviations = nullptr;
    static const QStringList& columns() {
        static const QStringList c{"num_doc_ret", "tip_retencion", "tip_doc_ret",
                                   "des_pat",     "des_mat",       "des_no1",
                                   "des_no2",     "domicilio",     "nombre"};
        return c;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QVariant v = sourceData(index, role);
        if (role == Qt::DisplayRole && index.column() == 2 && abbreviations) {
            for (const DocTypeItem& d : *abbreviations)
                if (d.code == v.toInt()) return d.abbreviation.trimmed();
        }
        return v;
    }

private:
    QVariant sourceData(const QModelIndex& index, int role) const {
        auto* source = qobject_cast<QSqlQueryModel*>(sourceModel());
        if (!source || !index.isValid() || index.column() >= columns().size())
            return QIdentityProxyModel::data(index, role);
        const QSqlRecord r = source->record();
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(columns().at(index.column()), Qt::CaseInsensitive) == 0)
                return source->data(source->index(index.row(), i), role);
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

// A field of the form's questions (the suspension's resolution number,
// notification date and coefficient): its text is the control's text in
// the model (a masked one with its prompt characters, as typed), and its
// keys, pastes and mouse go to the question handlers.
class QuestionEdit : public FilteredEdit {
public:
    QuestionEdit(Frm619* form, const QString& name, QWidget* parent)
        : FilteredEdit(parent), form_(form), name_(name) {
        onEdited = [this](const QString& t) {
            form_->model().controls.setText(name_, t);
            form_->refresh();
        };
    }
    // A field that takes no typing (the view of a sent declaration) passes
    // no key to its question.
    void handle(std::function<void(DeclarationModel&, int, int)> keyDown,
                std::function<void(DeclarationModel&, int&)> keyPress,
                std::function<void(DeclarationModel&, int)> mouseDown) {
        if (keyDown)
            onKeyDown = [this, keyDown](int code, int shift) {
                if (!isReadOnly()) keyDown(form_->model(), code, shift);
            };
        if (keyPress)
            onKeyPress = [this, keyPress](int& ascii) {
                if (isReadOnly()) {
                    ascii = 0;
                    return;
                }
                keyPress(form_->model(), ascii);
                form_->refresh();
            };
        if (mouseDown)
            onMouseDown = [this, mouseDown](int button) { mouseDown(form_->model(), button); };
    }

private:
    Frm619* form_;
    QString name_;
};

// A box of the declaration: shows the model's box and passes the user's
// focus, keys, mouse and typing to its handlers.
class BoxEdit : public FilteredEdit {
public:
    BoxEdit(Frm619* form, int n, QWidget* parent) : FilteredEdit(parent), form_(form), n_(n) {
        setAlignment(Qt::AlignRight);
        // Typed keys reach the model from keyPressEvent below; a text that
        // arrives in one piece (a paste, a drop) passes the same KeyPress
        // handler a character at a time.
        onKeyPress = [this](int& keyAscii) {
            form_->model().txtvalor_KeyPress(n_, keyAscii);
            form_->afterUserAction();
        };
        onEdited = [this](const QString& t) {
            // A box no user edits (cut, the editing keys, its menu's
            // Delete) shows again what it holds.
            if (!DeclarationModel::takesEditing(n_)) form_->applyBox(n_);
            form_->model().typeText(n_, t);
            form_->afterUserAction();
        };
        onMouseDown = [this](int button) { form_->model().txtvalor_MouseDown(n_, button); };
    }

    int number() const { return n_; }
    // A computed box passes the focus on, so the keyboard never stops there.
    bool locked() const {
        const DeclarationModel& m = form_->model();
        return m.hasBox(n_) ? m.box(n_).locked || m.box(n_).notStored : isReadOnly();
    }

protected:
    // The entry width the box's focus handler set, read from the model: a
    // paste that does not fit it is refused whole.
    int typingLimitNow() const override {
        return form_->model().hasBox(n_) ? form_->model().box(n_).maxLength : 0;
    }
    void keyPressEvent(QKeyEvent* e) override {
        form_->act([&] { keyPress(e); });
    }
    void keyPress(QKeyEvent* e) {
        DeclarationModel& m = form_->model();
        int code = vbKeyCode(e);
        if (code >= 0) {
            m.txtvalor_KeyDown(n_, code, vbShift(e));
            form_->afterUserAction();
            if (code == 0) return;
        }
        // A paste, a composed sequence or a character past Latin-1 goes the
        // shared field's way: through the same KeyPress handler.
        if (e->matches(QKeySequence::Paste) ||
            (vbAscii(e) == 0 && !e->text().isEmpty() && e->text().front().isPrint())) {
            FilteredEdit::keyPressEvent(e);
            return;
        }
        int ascii = vbAscii(e);
        if (ascii != 0) {
            const int typed = ascii;
            if (locked()) return;
            m.txtvalor_KeyPress(n_, ascii);
            form_->afterUserAction();
            // In the view of a sent declaration a box's keys still open its
            // assistant, but type nothing.
            if (ascii == 0 || typed == 13 || isReadOnly()) return;
            if (ascii != typed) {
                insert(QString(QChar(ascii)));
                m.typeText(n_, text());
                form_->afterUserAction();
                return;
            }
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        FilteredEdit::focusInEvent(e);
        if (!focusMovedInWindow(e) || form_->inFocusHandler_) return;
        form_->inFocusHandler_ = true;
        form_->act([this] { form_->model().txtvalor_GotFocus(n_); });
        form_->inFocusHandler_ = false;
        form_->afterUserAction();
    }
    void focusOutEvent(QFocusEvent* e) override {
        FilteredEdit::focusOutEvent(e);
        if (!focusMovedInWindow(e) || form_->inFocusHandler_) return;
        form_->inFocusHandler_ = true;
        form_->act([this] { form_->model().txtvalor_LostFocus(n_); });
        form_->inFocusHandler_ = false;
        form_->afterUserAction();
    }

private:
    Frm619* form_;
    int n_;
};

// ---- Making the form ---------------------------------------------------------------------

Frm619::Frm619(QWidget* parent, platform::Database* db, const SubsystemInstaller& installSubsystems)
    : QDialog(parent), db_(db ? db : goBaseDatos) {
    setObjectName(QStringLiteral("Frm619"));
    if (db_) lookups_ = std::make_unique<DbLookups>(*db_);
    model_ = std::make_unique<DeclarationModel>(this, lookups_.get());
    logic_ = std::make_unique<FormLogic>(*model_, db_, this, lookups_.get());
    if (db_)
        parts_ = installFormParts(*model_, *db_, logic_.get());
    else
        logic_->installHooks();

    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    build();

    ControlStates& c = model_->controls;
    c.changed = [this](const QString& name) {
        if (!holdingUpdates_) {
            applyControl(name);
        } else if (!heldControlNames_.contains(name)) {
            heldControlNames_.insert(name);
            heldControls_ << name;
        }
    };
    logic_->holdWindowUpdates = [this](bool hold) { holdUpdates(hold); };
    logic_->showTab = [this](TabStrip strip, int tab) {
        QTabWidget* w = strip == TabStrip::SSTab1 ? tab1_ : tab2_;
        const QSignalBlocker b(w);
        w->setCurrentIndex(tab);
    };
    logic_->scrollsChanged = [this] {
        const QSignalBlocker b1(hScroll1_);
        const QSignalBlocker b2(vsVertical_);
        vsVertical_->setMaximum(logic_->vsMax);
        hScroll1_->setValue(logic_->hScroll);
        vsVertical_->setValue(logic_->vsValue);
    };
    logic_->focusCmbRuc = [this] {
        if (!holdFocusMove([this] { cmbRuc_->setFocus(); })) cmbRuc_->setFocus();
    };
    logic_->fillTaxpayers = [this] {
        const QSignalBlocker b(cmbRuc_);
        LlenaComboContrib(cmbRuc_);
        FijaAnchoCombo(this, cmbRuc_, 40);
        cmbRuc_->setCurrentIndex(-1);
    };
    logic_->workersChanged = [this] { refreshWorkers(); };
    logic_->optionTakesClick = [this](const OptionGroup& g, int index) {
        return optionTakesClick(g, index);
    };
    logic_->periodFieldFocused = [this] { return mkePeriodo_ && mkePeriodo_->hasFocus(); };
    logic_->closeForm = [this] {
        unloaded_ = true;
        logic_->Form_Unload();
        done(QDialog::Accepted);
    };
    logic_->actionGivenUp = [this] { showGivenUp(); };
    model_->hooks.runAction = [this](const std::function<void()>& action) { return act(action); };
    if (db_) installWindowParts(installSubsystems);
    guardFieldHandlers();
    applyAll();
}

void Frm619::installWindowParts(const SubsystemInstaller& installSubsystems) {
    // The windows the boxes and lists open and the voucher windows'
    // procedures (before the panels, whose buttons stay disabled for a
    // window that is not there), the detail lists' panels in their places
    // and the worker buttons on the workers grid.
    if (installSubsystems) installSubsystems(*model_, *db_);
    details::installListPanels([this](const QString& name) { return listPlace(name); }, *model_,
                               *db_);
    // The supplies panel shows its own count; the form's label would repeat it.
    delete controls_.take(QStringLiteral("lblNumSum"));
    refreshWorkers();
    workerButtons_ = std::make_unique<details::WorkerButtons>(
        *model_, *db_, grdDatos_, workers_, [this](const QString& name) {
            if (QWidget* w = controls_.value(name)) w->setFocus();
        });
    const struct {
        const char* button;
        void (details::WorkerButtons::*click)();
    } workerButtons[] = {
        {"CmdNuevaRazon", &details::WorkerButtons::CmdNuevaRazon_Click},
        {"CmdModificaRazon", &details::WorkerButtons::CmdModificaRazon_Click},
        {"CmdEliminaRazon", &details::WorkerButtons::CmdEliminaRazon_Click},
        {"CmdImportar", &details::WorkerButtons::CmdImportar_Click},
        {"cmdDietas", &details::WorkerButtons::cmdDietas_Click},
    };
    for (const auto& b : workerButtons)
        if (auto* btn = qobject_cast<QPushButton*>(controls_.value(QLatin1String(b.button))))
            connect(btn, &QPushButton::clicked, this, [this, click = b.click] {
                act([&] { (workerButtons_.get()->*click)(); });
                afterUserAction();
            });
    connect(grdDatos_, &QTableView::doubleClicked, this, [this] {
        act([this] { workerButtons_->GrdDatos_DblClick(); });
        afterUserAction();
    });
    // The location window: what it writes into the zone label comes back.
    registerFormWindow(modalWindowName(ModalWindow::FrmUBIGEO), [this](const WindowFields&) {
        QLabel zone;
        UbigeoFormSide side;
        side.amazonia = model_->answers.optRenta.is(renta::Amazonia);
        side.lblZona = &zone;
        FrmUBIGEO window(side, this);
        window.exec();
        return zone.text();
    });
    if (auto* cmdUb = qobject_cast<QPushButton*>(controls_.value(QStringLiteral("cmdUbicacion"))))
        cmdUb->setEnabled(true);
}

Frm619::~Frm619() {
    model_->controls.changed = nullptr;
    // The windows registered for this form's model go with it.
    for (ModalWindow w :
         {ModalWindow::FrmCoeficiente, ModalWindow::frmcoef1, ModalWindow::frmAsisIgv,
          ModalWindow::frmAsi301, ModalWindow::frmAsi127, ModalWindow::FrmUBIGEO})
        unregisterFormWindow(modalWindowName(w));
}

template <typename W>
W* Frm619::named(W* widget, const QString& name) {
    widget->setObjectName(name);
    controls_.insert(name, widget);
    // The design caption becomes the control's first caption.
    ControlState& s = model_->controls.at(name);
    if (s.caption.isEmpty()) {
        if (auto* g = qobject_cast<QGroupBox*>(widget))
            s.caption = g->title();
        else if (auto* l = qobject_cast<QLabel*>(widget))
            s.caption = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(widget))
            s.caption = b->text();
    }
    return widget;
}

void Frm619::build() {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    tab1_ = new QTabWidget(this);
    tab1_->setObjectName(QStringLiteral("SSTab1"));
    tab1_->setProperty("HelpContextID", 1018);  // the identification tab shown first
    tab1_->addTab(buildIdentification(), QString());
    tab1_->addTab(buildIgv(), QString());
    tab1_->addTab(buildRenta(), QString());
    tab1_->addTab(buildFees(), QString());
    tab1_->addTab(buildListTab(QStringLiteral("tercera")), QString());
    tab1_->addTab(buildListTab(QStringLiteral("percepciones")), QString());
    tab1_->addTab(buildListTab(QStringLiteral("retenciones")), QString());
    tab1_->addTab(buildDebt(), QString());
    tab1_->installEventFilter(this);
    connect(tab1_, &QTabWidget::currentChanged, this, [this](int i) {
        act([&] {
            settlePeriod();
            look([this, i] { logic_->selectTab(TabStrip::SSTab1, i); });
        });
    });
    top->addWidget(tab1_, 1);

    auto* help = new QHBoxLayout;
    auto* ayuda = named(new QLineEdit(this), QStringLiteral("TxtAyuda"));
    auto* ayuda1 = named(new QLineEdit(this), QStringLiteral("TxtAyuda1"));
    // The help lines show what the program writes there; they take no typing.
    for (const char* line : {"TxtAyuda", "TxtAyuda1"})
        model_->controls.at(QLatin1String(line)).locked = true;
    help->addWidget(ayuda, 1);
    help->addWidget(ayuda1, 1);
    top->addLayout(help);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdGrabar_ =
        named(new QPushButton(QStringLiteral("&Grabar"), this), QStringLiteral("CmdGrabar"));
    cmdValidar_ =
        named(new QPushButton(QStringLiteral("V&alidar"), this), QStringLiteral("cmdValidar"));
    cmdSalir_ =
        named(new QPushButton(QStringLiteral("&Salir"), this), QStringLiteral("CmdCancelar"));
    for (QPushButton* b : {cmdGrabar_, cmdValidar_, cmdSalir_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdGrabar_->installEventFilter(this);
    // A button pressed by its letter takes the focus first, as one pressed
    // by the mouse does: the box being typed into is left, formatted and
    // checked before the button acts, so that what Grabar stores does not
    // depend on how it was pressed.
    connect(cmdGrabar_, &QPushButton::clicked, this, [this] {
        act([this] {
            takeFocusFirst(cmdGrabar_);
            logic_->CmdGrabar_Click();
        });
        afterUserAction();
    });
    connect(cmdValidar_, &QPushButton::clicked, this, [this] {
        act([this] {
            takeFocusFirst(cmdValidar_);
            logic_->cmdValidar_Click();
        });
        afterUserAction();
    });
    connect(cmdSalir_, &QPushButton::clicked, this, [this] { leaveBySalir(); });
    top->addLayout(buttons);
    pressButtonsOnEnter(this);
    setMouseTracking(true);
    resize(1000, 720);
}

QRadioButton* Frm619::option(OptionGroup& group, const char* array, int index,
                             const QString& caption, QWidget* parent) {
    auto* r = named(new QRadioButton(caption, parent), controlName(array, index));
    r->setAutoExclusive(false);
    connect(r, &QRadioButton::clicked, this, [this, g = &group, index] {
        act([&] {
            const int before = g->chosen();
            logic_->optionClicked(*g, index);
            // A changed answer is a change of the declaration, whatever its
            // handler wrote.
            if (g->chosen() != before) model_->state.bModificado = true;
        });
        afterUserAction();
    });
    return r;
}

QWidget* Frm619::question(const QString& frame, const QString& label, const QString& text,
                          OptionGroup& group, const char* array, const QStringList& captions,
                          QWidget* parent) {
    auto* box = named(new QGroupBox(parent), frame);
    auto* lay = new QGridLayout(box);
    lay->setContentsMargins(4, 2, 4, 2);
    int col = 0;
    if (!text.isEmpty()) {
        auto* l = named(new QLabel(text, box), label);
        l->setWordWrap(true);
        lay->addWidget(l, 0, 0, 1, 1);
        col = 1;
    }
    Question q{&group, {}};
    for (int i = 0; i < captions.size(); ++i) {
        QRadioButton* r = option(group, array, group.first() + i, captions.at(i), box);
        q.buttons << r;
        if (captions.size() > 2)
            lay->addWidget(r, i / 2 + (col ? 1 : 0), i % 2);
        else
            lay->addWidget(r, 0, col + i);
    }
    if (col) lay->setColumnStretch(0, 1);
    questions_ << q;
    return box;
}

QWidget* Frm619::buildIdentification() {
    Answers& a = model_->answers;
    auto* page = new QWidget;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* grid = new QGridLayout(page);

    auto* basicos =
        named(new QGroupBox(QStringLiteral("Datos  Basicos"), page), QStringLiteral("Frame1"));
    auto* b = new QGridLayout(basicos);
    b->addWidget(new QLabel(QStringLiteral("RUC :")), 0, 0);
    cmbRuc_ = named(new QComboBox(basicos), QStringLiteral("CmbRuc"));
    cmbRuc_->setMinimumWidth(px(1340));
    cmbRuc_->installEventFilter(this);
    connect(cmbRuc_, &QComboBox::activated, this, [this](int) {
        act([this] {
            model_->controls.at(QStringLiteral("CmbRuc")).text = cmbRuc_->currentText();
            logic_->CmbRuc_Click();
        });
        afterUserAction();
    });
    auto* numRuc = named(new QLineEdit(basicos), QStringLiteral("TxtNumRuc"));
    auto* ruc = new QHBoxLayout;
    ruc->addWidget(cmbRuc_);
    ruc->addWidget(numRuc);
    b->addLayout(ruc, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("Período :")), 0, 2);
    auto* mkePeriodo = new PeriodEdit(basicos);
    mkePeriodo->onKeyPress = [this](int& ascii) { logic_->MkePeriodo_KeyPress(ascii); };
    mkePeriodo_ = named(mkePeriodo, QStringLiteral("MkePeriodo"));
    mkePeriodo_->setInputMask(QStringLiteral("99/9999;_"));
    mkePeriodo_->setMaximumWidth(px(1000));
    mkePeriodo_->installEventFilter(this);
    connect(mkePeriodo_, &QLineEdit::textEdited, this, [this] { act([this] { periodTyped(); }); });
    periodPause_ = new QTimer(this);
    periodPause_->setSingleShot(true);
    periodPause_->setInterval(kPeriodPauseMs);
    connect(periodPause_, &QTimer::timeout, this, [this] { act([this] { settlePeriod(); }); });
    b->addWidget(mkePeriodo_, 0, 3);
    b->addWidget(new QLabel(QStringLiteral("Razón Social :")), 1, 0);
    auto* razon = named(new QLineEdit(basicos), QStringLiteral("TxtRazon"));
    b->addWidget(razon, 1, 1, 1, 3);
    grid->addWidget(basicos, 0, 0, 1, 2);

    // Order number of a sent declaration.
    auto* orden =
        named(new QGroupBox(QStringLiteral("Número de Orden"), page), QStringLiteral("frmOrden"));
    auto* o = new QHBoxLayout(orden);
    // Typed and pasted digits alike pass the fields' key handlers.
    auto* txtOrden = new FilteredEdit(orden);
    auto* txtVerifica = new FilteredEdit(orden);
    txtOrden_ = named(txtOrden, QStringLiteral("txtOrden"));
    txtVerifica_ = named(txtVerifica, QStringLiteral("txtVerifica"));
    txtVerifica_->setMaxLength(2);
    txtVerifica_->setMaximumWidth(px(500));
    txtOrden->onKeyDown = [this](int code, int shift) { logic_->txtOrden_KeyDown(code, shift); };
    txtOrden->onKeyPress = [this](int& ascii) { logic_->txtOrden_KeyPress(ascii); };
    txtOrden->onMouseDown = [this](int button) { logic_->txtOrden_MouseDown(button); };
    txtVerifica->onKeyPress = [this](int& ascii) { model_->txtVerifica_KeyPress(ascii); };
    txtOrden_->setContextMenuPolicy(Qt::NoContextMenu);
    txtVerifica_->installEventFilter(new ClipboardGuard(txtVerifica_));
    for (FilteredEdit* e : {txtOrden, txtVerifica})
        e->onEdited = [this, e](const QString& t) { model_->controls.setText(e->objectName(), t); };
    o->addWidget(txtOrden_, 1);
    o->addWidget(txtVerifica_);
    grid->addWidget(orden, 1, 0, 1, 2);

    const QStringList noSi{QStringLiteral("No"), QStringLiteral("Si")};
    auto* rect = question(QStringLiteral("Frame17"), QStringLiteral("label1(11)"),
                          QStringLiteral("¿La presente declaración rectifica o sustituye a otra?"),
                          a.OptRectifica, "OptRectifica", noSi, page);
    grid->addWidget(rect, 2, 0);
    auto* concepto =
        named(new QGroupBox(QStringLiteral("Rectificatoria"), page), QStringLiteral("frmConcepto"));
    auto* cl = new QGridLayout(concepto);
    for (int i = 0; i < 5; ++i) {
        chkConcepto_[i] = named(new QCheckBox(concepto), controlName("chkConcepto", i));
        connect(chkConcepto_[i], &QCheckBox::clicked, this, [this, i](bool on) {
            act([&] {
                const bool before = model_->answers.chkConcepto.ticked(i);
                logic_->conceptClicked(i, on);
                if (model_->answers.chkConcepto.ticked(i) != before)
                    model_->state.bModificado = true;
            });
            afterUserAction();
        });
        cl->addWidget(chkConcepto_[i], i / 3, i % 3);
    }
    grid->addWidget(concepto, 2, 1);

    grid->addWidget(
        question(
            QStringLiteral("Frame19"), QString(), QString(), a.optRenta, "optRenta",
            {QStringLiteral("General"), QStringLiteral("Especial"),
             QStringLiteral("Amazonía o Zona de Selva"), QStringLiteral("Frontera"),
             QStringLiteral("Convenio de Estabilidad"), QStringLiteral("Régimen MYPE tributario")},
            page),
        3, 0);
    qobject_cast<QGroupBox*>(controls_.value(QStringLiteral("Frame19")))
        ->setTitle(QStringLiteral("Régimen de Renta"));
    model_->controls.at(QStringLiteral("Frame19")).caption = QStringLiteral("Régimen de Renta");
    grid->addWidget(question(QStringLiteral("Frame20"), QStringLiteral("Label3"),
                             QStringLiteral("¿Se ha acogido a la Ley 27360?"), a.optDl885,
                             "optDl885", noSi, page),
                    3, 1);
    auto* gra =
        question(QStringLiteral("frame9"), QStringLiteral("Label154"),
                 QStringLiteral("¿Ha realizado ventas no gravadas con el IGV o gravadas con "
                                "el IEV en los últimos 12 meses?"),
                 a.optGra, "optGra", noSi, page);
    auto* l24 =
        named(new QLabel(QStringLiteral("o gravadas con el IEV"), gra), QStringLiteral("Label24"));
    qobject_cast<QGridLayout*>(gra->layout())->addWidget(l24, 1, 0);
    grid->addWidget(gra, 4, 0);
    grid->addWidget(question(QStringLiteral("fraProductorArroz"), QStringLiteral("Label118"),
                             QStringLiteral("¿Es  productor agrario de  arroz?"), a.optArroz,
                             "optArroz", noSi, page),
                    4, 1);
    grid->addWidget(question(QStringLiteral("Frame16"), QStringLiteral("lblComprasArroz"),
                             QStringLiteral("¿Tiene facturas pendientes de registro por compras de "
                                            "arroz?"),
                             a.optAdqArroz, "optAdqArroz", noSi, page),
                    5, 0);
    grid->addWidget(question(QStringLiteral("fraCliente"), QStringLiteral("Label25"),
                             QStringLiteral("¿Sus clientes designados agentes de retención le han "
                                            "efectuado retenciones del IGV?"),
                             a.optClientes, "optClientes", noSi, page),
                    5, 1);
    grid->addWidget(question(QStringLiteral("fraProveedor"), QStringLiteral("Label26"),
                             QStringLiteral("¿Sus proveedores designados Agentes de Percepción le "
                                            "han efectuado Percepciones de IGV?"),
                             a.optProveedor, "optProveedor", noSi, page),
                    6, 0);
    grid->addWidget(
        question(QStringLiteral("fraTercera"), QStringLiteral("lbltercera"),
                 QStringLiteral("¿Ha recibido Liquid.  de Compra por ventas efectuadas, "
                                "y le han retenido por concepto del Impuesto a la renta "
                                "de 3ra. Categoría?"),
                 a.optTercera, "optTercera", noSi, page),
        6, 1);
    grid->addWidget(
        question(QStringLiteral("FraExonerado"), QStringLiteral("LblExonerado"),
                 QStringLiteral("¿Está exonerado del Impuesto a la Renta y del I.G.V.?"),
                 a.optExonerado, "optExonerado", noSi, page),
        7, 0);
    grid->addWidget(question(QStringLiteral("fraIvap"), QStringLiteral("Label34"),
                             QStringLiteral("¿Esta   afecto al Impuesto  a   la venta  del  Arroz "
                                            "Pilado (IVAP) ?"),
                             a.optIvap, "optIvap", noSi, page),
                    7, 1);
    grid->addWidget(
        question(QStringLiteral("fraVentasIev"), QStringLiteral("Label21"),
                 QStringLiteral("¿Ha realizado ventas gravadas o retenciones del IEV en "
                                "el mes?"),
                 a.optIev, "optIev", noSi, page),
        8, 0);
    grid->addWidget(question(QStringLiteral("fraLiquidaciones"), QStringLiteral("Label23"),
                             QStringLiteral("¿Ha emitido Liquidaciones  de  Compra para la  "
                                            "adquisición gravadas con   el IEV?"),
                             a.optLiq, "optLiq", noSi, page),
                    8, 1);
    grid->addWidget(question(QStringLiteral("fracopagra"), QStringLiteral("Label37"),
                             QStringLiteral("¿Declaración como socio coop. agraria?"), a.optCopAgra,
                             "optCopAgra", noSi, page),
                    9, 0);

    auto* ubica = named(new QGroupBox(page), QStringLiteral("frmAmazonia"));
    auto* u = new QGridLayout(ubica);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("Label40")), 0, 0, 1, 4);
    auto* cmdUb =
        named(new QPushButton(QStringLiteral("Ubigeo"), ubica), QStringLiteral("cmdUbicacion"));
    cmdUb->setEnabled(isFormWindowRegistered(modalWindowName(ModalWindow::FrmUBIGEO)));
    connect(cmdUb, &QPushButton::clicked, this, [this] {
        act([this] { logic_->locationClicked(); });
        afterUserAction();
    });
    u->addWidget(cmdUb, 1, 0);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("Label38")), 1, 1);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("lblUbigeo")), 1, 2);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("Label4")), 1, 3);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("lblZona")), 1, 4);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("Label39")), 2, 1);
    u->addWidget(named(new QLabel(ubica), QStringLiteral("DesUbigeo")), 2, 2, 1, 3);
    grid->addWidget(ubica, 9, 1);
    grid->setRowStretch(10, 1);
    return scroll;
}

BoxEdit* Frm619::makeBox(int n, QWidget* parent) {
    auto* e = new BoxEdit(this, n, parent);
    e->setObjectName(QStringLiteral("txtvalor(%1)").arg(n));
    e->setFixedWidth(px(1580));
    boxes_.insert(n, e);
    controls_.insert(e->objectName(), e);
    return e;
}

namespace {

// Columns of a table of box lines: the section and group headings, the
// caption, then a number and a box for each column of boxes.
constexpr int kSectionColumn = 0;
constexpr int kGroupColumn = 1;
constexpr int kCaptionColumn = 2;
constexpr int kFirstBoxColumn = 3;

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

bool sameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

}  // namespace

void Frm619::addHeads(QGridLayout* g, int row, const BoxTable& table, QWidget* parent) {
    for (size_t c = 0; c < table.heads.size(); ++c) {
        QLabel* h = heading(QString::fromUtf8(table.heads[c]), parent);
        h->setAlignment(Qt::AlignCenter);
        g->addWidget(h, row, kFirstBoxColumn + 2 * static_cast<int>(c), 1, 2);
    }
}

int Frm619::addLines(QGridLayout* g, int row, const std::vector<BoxLine>& lines, QWidget* parent) {
    const int first = row;
    // A heading spans the lines that share it, as on the printed form.
    auto span = [&](size_t i, const char* BoxLine::*field, int column) {
        const char* text = lines[i].*field;
        if (!text || (i > 0 && sameText(lines[i - 1].*field, text))) return;
        size_t j = i + 1;
        while (j < lines.size() && sameText(lines[j].*field, text)) ++j;
        QLabel* l = column == kSectionColumn ? heading(QString::fromUtf8(text), parent)
                                             : new QLabel(QString::fromUtf8(text), parent);
        // Level with the caption of its first line.
        l->setAlignment(Qt::AlignLeft | (j - i == 1 ? Qt::AlignVCenter : Qt::AlignTop));
        l->setContentsMargins(0, j - i == 1 ? 0 : 4, 8, 0);
        g->addWidget(l, first + static_cast<int>(i), column, static_cast<int>(j - i), 1);
    };
    for (size_t i = 0; i < lines.size(); ++i, ++row) {
        const BoxLine& line = lines[i];
        span(i, &BoxLine::section, kSectionColumn);
        span(i, &BoxLine::group, kGroupColumn);
        if (line.caption) {
            auto* c = new QLabel(QString::fromUtf8(line.caption), parent);
            if (line.label) named(c, QLatin1String(line.label));
            g->addWidget(c, row, kCaptionColumn);
        }
        for (int col = 0; col < 3; ++col) {
            const int n = line.boxes[col];
            if (!n) continue;
            auto* number = new QLabel(QString::number(n), parent);
            if (line.numbers[col]) named(number, QLatin1String(line.numbers[col]));
            number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            boxLabels_.insert(n, number);
            g->addWidget(number, row, kFirstBoxColumn + 2 * col);
            g->addWidget(makeBox(n, parent), row, kFirstBoxColumn + 2 * col + 1);
        }
    }
    return row;
}

QWidget* Frm619::boxTables(const std::vector<BoxTable>& tables) {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    QList<QGridLayout*> grids;
    for (const BoxTable& t : tables) {
        QWidget* holder =
            t.frame ? named(new QGroupBox(QString::fromUtf8(t.title), page), QLatin1String(t.frame))
                    : new QWidget(page);
        auto* g = new QGridLayout(holder);
        g->setVerticalSpacing(2);
        if (!t.frame) g->setContentsMargins(0, 0, 0, 0);
        addHeads(g, 0, t, holder);
        addLines(g, 1, t.lines, holder);
        lay->addWidget(holder);
        grids << g;
    }
    // The tables of a page share their columns, so that their captions and
    // boxes stand one under the other.
    for (int c = kSectionColumn; c <= kCaptionColumn; ++c) {
        int width = 0;
        for (QGridLayout* g : grids)
            for (int r = 0; r < g->rowCount(); ++r)
                if (QLayoutItem* item = g->itemAtPosition(r, c); item && item->widget())
                    width = std::max(width, item->widget()->sizeHint().width());
        for (QGridLayout* g : grids) g->setColumnMinimumWidth(c, width);
    }
    for (QGridLayout* g : grids) g->setColumnStretch(kFirstBoxColumn + 6, 1);
    lay->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

QWidget* Frm619::buildIgv() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    tab2_ = new QTabWidget(page);
    tab2_->setObjectName(QStringLiteral("SSTab2"));
    auto* conv = new QWidget;
    auto* cg = new QGridLayout(conv);
    // Typed and pasted rates alike pass the rate fields' key handlers.
    auto* tasaVen = new FilteredEdit(conv);
    auto* tasaCom = new FilteredEdit(conv);
    tasaVen->onKeyPress = [this](int& ascii) {
        model_->TxtTasaVen_KeyPress(ascii);
        afterUserAction();
    };
    tasaCom->onKeyPress = [this](int& ascii) {
        model_->txtTasaCom_KeyPress(ascii);
        afterUserAction();
    };
    txtTasaVen_ = named(tasaVen, QStringLiteral("TxtTasaVen"));
    txtTasaCom_ = named(tasaCom, QStringLiteral("txtTasaCom"));
    cg->addWidget(new QLabel(QStringLiteral("Tasa IGV de débito (%)")), 0, 0);
    cg->addWidget(txtTasaVen_, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Tasa IGV de crédito (%)")), 1, 0);
    cg->addWidget(txtTasaCom_, 1, 1);
    cg->setRowStretch(2, 1);
    cg->setColumnStretch(2, 1);
    connect(txtTasaVen_, &QLineEdit::textEdited, this, [this](const QString& t) {
        act([&] { model_->setTasaVenText(t); });
        afterUserAction();
    });
    connect(txtTasaCom_, &QLineEdit::textEdited, this, [this](const QString& t) {
        act([&] { model_->setTasaComText(t); });
        afterUserAction();
    });
    txtTasaVen_->installEventFilter(this);
    tab2_->addTab(conv, QString());
    tab2_->addTab(boxTables(salesTables()), QString());
    // The rice producer's and the IEV sales come forward only with their
    // answers, in the periods that have them.
    for (const char* frame : {"frmArroz", "fraVentasArroz"})
        model_->controls.at(QLatin1String(frame)).visible = false;
    tab2_->addTab(boxTables(purchaseTables()), QString());
    connect(tab2_, &QTabWidget::currentChanged, this, [this](int i) {
        act([&] { look([this, i] { logic_->selectTab(TabStrip::SSTab2, i); }); });
    });
    lay->addWidget(tab2_);
    return page;
}

QWidget* Frm619::buildRenta() {
    Answers& a = model_->answers;
    auto* page = new QWidget;
    // Wide enough for the supply frame right of the income-tax frames.
    page->setMinimumSize(px(14100), px(7900));
    const QStringList noSi{QStringLiteral("No"), QStringLiteral("Si")};
    auto absolute = [&](QWidget* w, int l, int t, int wd, int h) {
        w->setParent(page);
        w->setGeometry(px(l), px(t), px(wd), fittedHeight(w, px(wd), px(h)));
        model_->controls.at(w->objectName()).left = l;
        model_->controls.at(w->objectName()).top = t;
        model_->controls.at(w->objectName()).width = wd;
        model_->controls.at(w->objectName()).height = h;
    };
    auto* egp =
        question(QStringLiteral("frmEstGanPer"), QStringLiteral("lblEstGanPerd"),
                 QStringLiteral("¿Ha presentado un Formulario MXR 739 con Estado de "
                                "Ganancias y Pérdidas actualizado al  para este ejercicio?"),
                 a.OptConv, "OptConv", noSi, page);
    qobject_cast<QGroupBox*>(egp)->setTitle(QStringLiteral("Estado de Ganancias y Pérdidas"));
    model_->controls.at(QStringLiteral("frmEstGanPer")).caption =
        QStringLiteral("Estado de Ganancias y Pérdidas");
    absolute(egp, 120, 120, 9100, 650);
    auto* sum1 = question(QStringLiteral("fraSum1"), QStringLiteral("Label32"),
                          QStringLiteral("¿Realiza exclusivamente actividades de comercio y/o "
                                         "industria?"),
                          a.optAct, "optAct", noSi, page);
    qobject_cast<QGroupBox*>(sum1)->setTitle(QStringLiteral("Actividad"));
    absolute(sum1, 120, 960, 3400, 1800);
    auto* sum2 =
        named(new QGroupBox(QStringLiteral("Área total"), page), QLatin1String(areaFrame()));
    auto* s2 = new QGridLayout(sum2);
    auto* area = new QLabel(QStringLiteral("Ingrese el área total de la(s)  Unidade(s)  de "
                                           "Explotación en metros cuadrados:"),
                            sum2);
    area->setWordWrap(true);
    s2->addWidget(area, 0, 0, Qt::AlignVCenter);
    auto* number = new QLabel(QString::number(areaBox()), sum2);
    boxLabels_.insert(areaBox(), number);
    s2->addWidget(number, 0, 1, Qt::AlignVCenter);
    s2->addWidget(makeBox(areaBox(), sum2), 0, 2);
    s2->setColumnStretch(0, 1);
    absolute(sum2, 3650, 960, 5550, 1050);
    auto* sum3 =
        named(new QGroupBox(QStringLiteral("Número(s) de Suministro(s)  o medidor(es)"), page),
              QStringLiteral("fraSum3"));
    auto* s3 = new QVBoxLayout(sum3);
    auto* sumQ = question(QStringLiteral("fraSumQ"), QStringLiteral("Label31"),
                          QStringLiteral("¿Tiene Ud. número de Suministro o Medidor?"), a.optSum,
                          "optSum", noSi, sum3);
    s3->addWidget(sumQ);
    // The supply list (its panel goes here) with its buttons and count.
    auto* place = named(new QWidget(sum3), QStringLiteral("fraSum"));
    new QVBoxLayout(place);
    places_.insert(QStringLiteral("suministros"), place);
    s3->addWidget(place, 1);
    s3->addWidget(named(new QLabel(sum3), QStringLiteral("lblNumSum")));
    // Right of the others and taller than their row: the question, the list
    // with its buttons and the count need that room to be usable.
    absolute(sum3, 9300, 960, 4700, 3400);

    absolute(buildPaymentOnAccount(page), 1440, 960, 7600, 1850);

    // The note on box 380, right of the payment on account wherever that
    // stands; in the narrow font of the notes, and as tall as its text.
    auto* f15 = named(new QGroupBox(page), QStringLiteral("Frame15"));
    QFont note = f15->font();
    note.setPointSize(7);
    f15->setFont(note);
    auto* l46 = named(new QLabel(f15), QStringLiteral("Label46"));
    l46->setWordWrap(true);
    l46->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* noteLayout = new QVBoxLayout(f15);
    noteLayout->setContentsMargins(4, 2, 4, 2);
    noteLayout->addWidget(l46);
    absolute(f15, 11150, 2760, 2900, 1300);

    auto* lim = question(QStringLiteral("fraLimites"), QStringLiteral("Label47"),
                         QStringLiteral("¿Sus ingresos netos anuales del ejercicio superan las 300 "
                                        "UIT?"),
                         a.OptLimite, "OptLimite", noSi, page);
    qobject_cast<QGroupBox*>(lim)->setTitle(QStringLiteral("Límite de Ingresos Anuales"));
    // Narrow enough to stand left of the payment on account when that moves
    // right for the regime MYPE.
    absolute(lim, 200, 3000, 3200, 800);
    auto* res = question(QStringLiteral("frmResolucion"), QStringLiteral("Label6"),
                         QStringLiteral("Cuenta con una Resolución aprobada y notificada de "
                                        "suspensión de pagos a cuenta de Renta?"),
                         a.OptResSusRenta, "OptResSusRenta", noSi, page);
    // The resolution's question and fields are asked from February to July,
    // the suspension's questions below them from August on.
    absolute(res, 120, 950, 4500, 800);
    auto* nuevas = named(new QGroupBox(page), QStringLiteral("frmNuevasCasillas"));
    auto* nl = new QGridLayout(nuevas);
    nl->setColumnStretch(1, 1);
    using KeyDown = std::function<void(DeclarationModel&, int, int)>;
    using KeyPress = std::function<void(DeclarationModel&, int&)>;
    using MouseDown = std::function<void(DeclarationModel&, int)>;
    auto field = [&](int row, const QString& caption, const QString& name, KeyDown keyDown = {},
                     KeyPress keyPress = {}, MouseDown mouseDown = {}) {
        auto* l = new QLabel(caption, nuevas);
        l->setWordWrap(true);
        nl->addWidget(l, row, 0);
        auto* e = new QuestionEdit(this, name, nuevas);
        e->setMinimumWidth(px(1580));
        e->handle(std::move(keyDown), std::move(keyPress), std::move(mouseDown));
        nl->addWidget(named(static_cast<QLineEdit*>(e), name), row, 1, Qt::AlignVCenter);
        return e;
    };
    field(0, QStringLiteral("Número de Res. Int. :"), QStringLiteral("txtNumeroRI"),
          txtNumeroRI_KeyDown, txtNumeroRI_KeyPress, txtNumeroRI_MouseDown);
    field(1, QStringLiteral("Fecha de Notificación :"), QStringLiteral("mkefecnot"))
        ->setInputMask(QStringLiteral("99/99/9999;_"));
    field(2,
          QStringLiteral("Coeficiente con el cual la KORVA le aprobó la solicitud de suspensión "
                         "de pagos :"),
          QStringLiteral("txtcoefsus"), txtcoefsus_KeyDown, txtcoefsus_KeyPress,
          txtcoefsus_MouseDown);
    absolute(nuevas, 4700, 950, 4500, 1150);
    auto* coef = question(QStringLiteral("fracoef"), QStringLiteral("Label45"),
                          QStringLiteral("¿El coeficiente del MXR 739 con Estado de Ganancias y "
                                         "Pérdidas al 31 de julio es menor al límite previsto en "
                                         "la Tabla II del acápite i) del artículo 85° de la LIR, "
                                         "correspondiente al mes en que efectuó la suspensión? "),
                          a.optcoef, "optcoef", noSi, page);
    // From August the income-statement question stands at 900 and the
    // payment on account from 3500 on: the suspension's questions go between.
    absolute(coef, 4700, 1650, 4500, 800);
    auto* susp = question(QStringLiteral("frasuspen"), QStringLiteral("Label44"),
                          QStringLiteral("¿Suspendió sus pagos a cuenta hasta el mes de julio de "
                                         "acuerdo con el acápite i) del artículo 85° de la LIR?"),
                          a.optSusPag, "optSusPag", noSi, page);
    absolute(susp, 120, 1650, 4500, 800);
    // The tab's boxes that no line names: their numbers alone.
    auto* others = new QWidget(page);
    auto* og = new QGridLayout(others);
    og->setContentsMargins(0, 0, 0, 0);
    int col = 0;
    for (int n : incomeBoxesWithoutLine()) {
        auto* number = new QLabel(QString::number(n), others);
        boxLabels_.insert(n, number);
        og->addWidget(number, 0, col++);
        og->addWidget(makeBox(n, others), 0, col++);
    }
    og->setColumnStretch(col, 1);
    others->setGeometry(px(120), px(7000), px(9200), px(450));
    // The boxes that hold the income-statement answer by its date have no
    // place on the screen; they live in a container that is never shown.
    auto* unseen = new QWidget(page);
    unseen->hide();
    for (int n : boxesWithoutPage()) makeBox(n, unseen);
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    return scroll;
}

QWidget* Frm619::buildPaymentOnAccount(QWidget* page) {
    Answers& a = model_->answers;
    const BoxTable& table = paymentTable();
    auto* f99 = named(new QGroupBox(page), QLatin1String(table.frame));
    auto* g = new QGridLayout(f99);
    g->setVerticalSpacing(2);
    g->addWidget(named(heading(QStringLiteral("Impuesto a la Renta - 3ra categoría"), f99),
                       QStringLiteral("lblNum(133)")),
                 0, 0, 1, kFirstBoxColumn + 4);
    addHeads(g, 1, table, f99);
    // The two systems of the payment on account: chosen by their options
    // before 201208, named by their articles from then on; their boxes hold
    // the coefficient and the percentage.
    Question q{&a.Opt_A, {}};
    const struct {
        int index;
        const char* option;
        const char* label;
        const char* text;
        int box;
    } systems[] = {
        {1, "Sistema A - Coeficiente", "lblOptA", "Coeficiente -Art. 85° inc. a)",
         paymentSystemBoxes()[0]},
        {2, "Sistema B (%)", "lblOptB", "Porcentaje - Art. 85° inc. b)", paymentSystemBoxes()[1]}};
    int row = 2;
    for (const auto& sys : systems) {
        auto* cell = new QHBoxLayout;
        QRadioButton* r = option(a.Opt_A, "Opt_A", sys.index, QString::fromUtf8(sys.option), f99);
        q.buttons << r;
        cell->addWidget(r);
        cell->addWidget(
            named(new QLabel(QString::fromUtf8(sys.text), f99), QLatin1String(sys.label)));
        cell->addStretch(1);
        g->addLayout(cell, row, kCaptionColumn);
        auto* number = new QLabel(QString::number(sys.box), f99);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        boxLabels_.insert(sys.box, number);
        g->addWidget(number, row, kFirstBoxColumn + 2);
        g->addWidget(makeBox(sys.box, f99), row, kFirstBoxColumn + 3);
        ++row;
    }
    questions_ << q;
    addLines(g, row, table.lines, f99);
    g->setColumnStretch(kCaptionColumn, 1);
    return f99;
}

QWidget* Frm619::buildFees() {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    grdDatos_ = new QTableView(page);
    letTabLeaveGrid(grdDatos_);
    grdDatos_->setObjectName(QStringLiteral("GrdDatos"));
    grdDatos_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDatos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(grdDatos_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(named(new QLabel(page), QStringLiteral("lblNumTrab")));
    row->addStretch(1);
    for (const char* b :
         {"CmdNuevaRazon", "CmdModificaRazon", "CmdEliminaRazon", "CmdImportar", "cmdDietas"}) {
        static const QHash<QString, QString> captions = {
            {QStringLiteral("CmdNuevaRazon"), QStringLiteral("&Nuevo")},
            {QStringLiteral("CmdModificaRazon"), QStringLiteral("&Modificar")},
            {QStringLiteral("CmdEliminaRazon"), QStringLiteral("&Eliminar")},
            {QStringLiteral("CmdImportar"), QStringLiteral("&Importar")},
            {QStringLiteral("cmdDietas"), QStringLiteral("&Dietas")}};
        auto* btn =
            named(new QPushButton(captions.value(QLatin1String(b)), page), QLatin1String(b));
        btn->setAutoDefault(false);
        row->addWidget(btn);
    }
    lay->addLayout(row);
    auto* totals = new QWidget(page);
    auto* g = new QGridLayout(totals);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    addHeads(g, 0, feeTable(), totals);
    addLines(g, 1, feeTable().lines, totals);
    g->setColumnStretch(kFirstBoxColumn + 6, 1);
    lay->addWidget(totals);
    return page;
}

QWidget* Frm619::buildListTab(const QString& name) {
    auto* page = new QWidget;
    auto* lay = new QVBoxLayout(page);
    auto* place = new QWidget(page);
    place->setObjectName(name);
    auto* inner = new QVBoxLayout(place);
    inner->setContentsMargins(0, 0, 0, 0);
    places_.insert(name, place);
    lay->addWidget(place, 1);
    return page;
}

QWidget* Frm619::buildDebt() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* frame8 = named(new QWidget(page), QStringLiteral("Frame8"));
    frame8->setMinimumSize(px(9500), px(3800));
    // The section's rows are laid out in twips for the narrow system font.
    QFont small = frame8->font();
    small.setPointSize(7);
    frame8->setFont(small);
    outer->addWidget(frame8);
    QHash<QString, QWidget*> parents{{QStringLiteral("Frame8"), frame8}};
    for (const DebtFrame& f : debtFrames()) {
        QWidget* w =
            named(new QWidget(parents.value(QLatin1String(f.parent))), QLatin1String(f.name));
        parents.insert(QLatin1String(f.name), w);
    }
    for (const DebtCaption& c : debtCaptions())
        named(new QLabel(QString::fromUtf8(c.caption), parents.value(QLatin1String(c.frame))),
              QLatin1String(c.name));
    for (const DebtBox& b : debtBoxes()) {
        QWidget* parent = parents.value(QLatin1String(b.frame));
        makeBox(b.box, parent);
        const QString label = debtLabel(b);
        if (!controls_.contains(label)) {
            auto* l = named(new QLabel(parent), label);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    for (int i = 0; i < 3; ++i) {
        auto* l = named(new QLabel(frame8), controlName("eti", i));
        l->setStyleSheet(QStringLiteral("font-weight: bold"));
        l->setWordWrap(false);
    }
    hScroll1_ = named(new QScrollBar(Qt::Horizontal, frame8), QStringLiteral("HScroll1"));
    hScroll1_->setRange(1, 4);
    hScroll1_->setPageStep(1);
    connect(hScroll1_, &QScrollBar::valueChanged, this,
            [this](int v) { act([&] { look([this, v] { logic_->HScroll1_Change(v); }); }); });
    // The keyboard brings the other tax concepts into view with it; the
    // rows follow the box that Tab reaches.
    hScroll1_->setFocusPolicy(Qt::TabFocus);
    vsVertical_ = named(new QScrollBar(Qt::Vertical, frame8), QStringLiteral("vsVertical"));
    vsVertical_->setRange(1, 3);
    vsVertical_->setPageStep(1);
    connect(vsVertical_, &QScrollBar::valueChanged, this,
            [this](int v) { act([&] { look([this, v] { logic_->vsVertical_Change(v); }); }); });

    // The payment's control reads the banks as it is made: where that
    // fails, nothing made here may be left without an owner.
    pago_ = named(new FormaDePagoMXR(page), QStringLiteral("FormaDePagoMXR1"));
    connect(pago_, &FormaDePagoMXR::cambiado, this, [this] {
        PaymentForm& p = model_->FormaDePagoMXR;
        p.TipoPago = pago_->TipoPago();
        p.CodBanco = pago_->CodBanco();
        p.NroCheque = pago_->NroCheque();
        model_->state.bModificado = true;
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pago_, 1);
    auto* justo = question(QStringLiteral("frmIgvJusto"), QStringLiteral("lblIgvJusto"),
                           QStringLiteral("Deseo acogerme a la prórroga del pago - IGV JUSTO: "),
                           model_->answers.optIgvJusto, "optIgvJusto",
                           {QStringLiteral("No"), QStringLiteral("Si")}, page);
    bottom->addWidget(justo);
    outer->addLayout(bottom);
    outer->addStretch(1);
    return page;
}

// ---- Applying the model -------------------------------------------------------------------

void Frm619::applyControl(const QString& name) {
    const ControlStates& cs = model_->controls;
    const ControlState& s = cs.get(name);
    static const QString t1 = QStringLiteral("SSTab1.Tab(");
    static const QString t2 = QStringLiteral("SSTab2.Tab(");
    if (name.startsWith(t1) || name.startsWith(t2)) {
        QTabWidget* w = name.startsWith(t1) ? tab1_ : tab2_;
        const int i = name.mid(t1.size(), name.size() - t1.size() - 1).toInt();
        if (!w || i >= w->count()) return;
        const QSignalBlocker b(w);
        w->setTabText(i, s.caption);
        w->setTabEnabled(i, s.enabled);
        w->setTabVisible(i, s.visible);
        return;
    }
    // The tab strips take only the help context of the tab entered.
    if (name == QLatin1String("SSTab1") || name == QLatin1String("SSTab2")) {
        QTabWidget* w = name == QLatin1String("SSTab1") ? tab1_ : tab2_;
        if (w && s.helpId) w->setProperty("HelpContextID", s.helpId);
        return;
    }
    QWidget* w = controls_.value(name);
    if (!w) return;
    if (name.startsWith(QLatin1String("txtvalor("))) {
        // Boxes keep their look in the model; only their place is here.
        if (s.left || s.top || s.width || s.height) {
            QRect r = w->geometry();
            w->setGeometry(s.left ? px(*s.left) : r.x(), s.top ? px(*s.top) : r.y(),
                           s.width ? px(*s.width) : r.width(),
                           s.height ? px(*s.height) : r.height());
        }
        return;
    }
    const QSignalBlocker blocker(w);
    w->setEnabled(s.enabled);
    w->setHidden(!s.visible);
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(s.caption);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(s.caption.isEmpty() ? s.text : s.caption);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(s.caption);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        const QString text = !e->inputMask().isEmpty() ? e->displayText() : e->text();
        if (text != s.text) e->setText(s.text);
        e->setReadOnly(s.locked);
        paint(e, shown(s.background.value_or(Background::White), s.locked));
    } else if (auto* p = qobject_cast<FormaDePagoMXR*>(w)) {
        if (!s.text.isEmpty()) p->setHabilitado(s.text);
    }
    if (s.background && !qobject_cast<QLineEdit*>(w)) paint(w, *s.background);
    // The property the program's F1 handling reads.
    if (s.helpId) w->setProperty("HelpContextID", s.helpId);
    const bool placed = w->parentWidget() && !w->parentWidget()->layout();
    if (placed && (s.left || s.top || s.width || s.height)) {
        QRect r = w->geometry();
        const int width = s.width ? px(*s.width) : r.width();
        w->setGeometry(s.left ? px(*s.left) : r.x(), s.top ? px(*s.top) : r.y(), width,
                       fittedHeight(w, width, s.height ? px(*s.height) : r.height()));
    }
    // The scroll bars sit over the lower edge of the columns they move.
    if (w == hScroll1_ || w == vsVertical_) w->raise();
    if (w == hScroll1_ || name == QLatin1String("Frame11")) placeColumnsScrollBar();
}

void Frm619::fitDebtColumns() {
    // A tax concept's column is as tall as the rows it holds: the income
    // tax's frame would otherwise cut the lower edge of its last box.
    QWidget* viewport = controls_.value(QStringLiteral("Frame11"));
    if (!viewport) return;
    for (QWidget* column : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int bottom = column->childrenRect().bottom() + 1;
        if (column->height() < bottom) column->resize(column->width(), bottom);
    }
}

void Frm619::placeColumnsScrollBar() {
    // The rows scroll up to the lower edge of the columns' viewport: a bar
    // laid over that edge would cover the last of them.
    QWidget* viewport = controls_.value(QStringLiteral("Frame11"));
    if (!viewport || !hScroll1_) return;
    const int below = viewport->y() + viewport->height();
    if (hScroll1_->y() < below) hScroll1_->move(hScroll1_->x(), below);
}

void Frm619::applyBox(int n) {
    QLineEdit* e = boxes_.value(n);
    if (!e || !model_->hasBox(n)) return;
    const Box& b = model_->box(n);
    const QSignalBlocker blocker(e);
    if (e->text() != b.text) e->setText(b.text);
    // A box whose amount the save would not keep shows closed.
    e->setEnabled(b.enabled && !b.notStored);
    e->setReadOnly(b.locked || b.notStored);
    e->setMaxLength(b.maxLength > 0 ? b.maxLength : 32767);
    paint(e, b.notStored ? Background::ButtonFace : shown(b.background, b.locked));
    e->setHidden(!b.visible);
    if (QLabel* l = boxLabels_.value(n)) l->setHidden(!b.visible);
}

void Frm619::applyAll() {
    for (const QString& name : model_->controls.names()) applyControl(name);
    for (const DebtFrame& f : debtFrames()) applyControl(QLatin1String(f.name));
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        applyBox(it.key());
        applyControl(it.value()->objectName());
    }
    refresh();
}

void Frm619::boxChanged(int n) {
    if (!holdingUpdates_) {
        applyBox(n);
    } else if (!heldBoxNumbers_.contains(n)) {
        heldBoxNumbers_.insert(n);
        heldBoxes_ << n;
    }
}

void Frm619::holdUpdates(bool hold) {
    if (hold) {
        ++holdingUpdates_;
        return;
    }
    if (--holdingUpdates_ > 0) return;
    const QStringList controls = std::exchange(heldControls_, {});
    const QList<int> boxes = std::exchange(heldBoxes_, {});
    heldControlNames_.clear();
    heldBoxNumbers_.clear();
    for (const QString& name : controls) applyControl(name);
    for (int n : boxes) applyBox(n);
}

void Frm619::refresh() {
    for (const Question& q : questions_) {
        for (int i = 0; i < q.buttons.size(); ++i) {
            QRadioButton* r = q.buttons.at(i);
            if (!r) continue;
            const QSignalBlocker b(r);
            const int index = q.group->first() + i;
            r->setChecked(q.group->is(index));
            // Open when the answer is, unless the control itself is closed.
            r->setEnabled(q.group->enabled(index) && model_->controls.get(r->objectName()).enabled);
        }
    }
    for (int i = 0; i < 5; ++i) {
        const QSignalBlocker b(chkConcepto_[i]);
        chkConcepto_[i]->setChecked(model_->answers.chkConcepto.ticked(i));
        chkConcepto_[i]->setEnabled(model_->answers.chkConcepto.enabled(i) &&
                                    model_->controls.get(controlName("chkConcepto", i)).enabled);
    }
    auto rate = [](QLineEdit* e, const RateField& f) {
        const QSignalBlocker b(e);
        if (e->text() != f.text) e->setText(f.text);
        e->setEnabled(f.enabled);
        paint(e, f.background);
    };
    rate(txtTasaVen_, model_->TxtTasaVen);
    rate(txtTasaCom_, model_->txtTasaCom);
    auto* justo = controls_.value(QStringLiteral("frmIgvJusto"));
    if (justo)
        justo->setEnabled(model_->frmIgvJusto.frameEnabled &&
                          model_->controls.get(QStringLiteral("frmIgvJusto")).enabled);
    {
        const QSignalBlocker b(pago_);
        const PaymentForm& p = model_->FormaDePagoMXR;
        if (pago_->Monto() != p.Monto) pago_->setMonto(p.Monto);
    }
    for (const QString& l : {QStringLiteral("lblUbigeo"), QStringLiteral("DesUbigeo")}) {
        auto* w = qobject_cast<QLabel*>(controls_.value(l));
        if (w)
            w->setText(l == QLatin1String("lblUbigeo") ? model_->location.lblUbigeo
                                                       : model_->location.DesUbigeo);
    }
    const QSignalBlocker b1(hScroll1_);
    const QSignalBlocker b2(vsVertical_);
    vsVertical_->setMaximum(logic_->vsMax);
    hScroll1_->setValue(logic_->hScroll);
    vsVertical_->setValue(logic_->vsValue);
    details::refreshListPanels(this);
    fitDebtColumns();
    closeSentView();
}

void Frm619::closeSentView() {
    // Whatever the procedures open in the view of a sent declaration, its
    // options stay closed and its fields only show their text: the order
    // number is all that is typed there. The boxes whose keys open an
    // assistant keep their keys (BoxEdit) but type nothing.
    if (!sentView_) return;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == txtOrden_ || w == txtVerifica_) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->isReadOnly()) continue;
            e->setReadOnly(true);
            const auto* box = dynamic_cast<BoxEdit*>(e);
            const bool cyan = box && model_->hasBox(box->number()) &&
                              model_->box(box->number()).background == Background::Cyan;
            paint(e, cyan ? Background::Cyan : Background::ButtonFace);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
            b->setEnabled(false);
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            w->setEnabled(false);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
    }
}

void Frm619::look(const std::function<void()>& handler) {
    const DeclarationModel::Glance before = model_->glance();
    handler();
    model_->endGlance(before);
    afterUserAction();
}

bool Frm619::act(const std::function<void()>& action) {
    return logic_->runAction(action);
}

void Frm619::showGivenUp() {
    // What the action held back or started in the window goes with it.
    periodPause_->stop();
    periodHeld_.clear();
    {
        const QSignalBlocker b1(tab1_);
        const QSignalBlocker b2(tab2_);
        tab1_->setCurrentIndex(logic_->tab1());
        tab2_->setCurrentIndex(logic_->tab2());
    }
    {
        const QSignalBlocker b(pago_);
        const PaymentForm& p = model_->FormaDePagoMXR;
        pago_->setTipoPago(p.TipoPago);
        if (!p.CodBanco.isEmpty()) pago_->setCodBanco(p.CodBanco);
        pago_->setNroCheque(p.NroCheque);
    }
    model_->markBoxesNotStored();
    applyAll();
    // The lists the action may have changed show the database's rows. A
    // load given up shows no form, so nothing is read for it: under a
    // lasting fault that read would fail too, out of the load's guard.
    if (!loading_) refreshWorkers();
    setWindowTitle(model_->caption);
}

void Frm619::guardFieldHandlers() {
    for (FilteredEdit* e : findChildren<FilteredEdit*>()) {
        if (auto f = std::move(e->onKeyDown))
            e->onKeyDown = [this, f](int code, int shift) { act([&] { f(code, shift); }); };
        // A key whose handler was given up is not typed.
        if (auto f = std::move(e->onKeyPress))
            e->onKeyPress = [this, f](int& ascii) {
                if (!act([&] { f(ascii); })) ascii = 0;
            };
        if (auto f = std::move(e->onMouseDown))
            e->onMouseDown = [this, f](int button) { act([&] { f(button); }); };
        if (auto f = std::move(e->onEdited))
            e->onEdited = [this, f](const QString& text) { act([&] { f(text); }); };
        if (auto f = std::move(e->onGotFocus)) e->onGotFocus = [this, f] { act(f); };
        if (auto f = std::move(e->onLostFocus)) e->onLostFocus = [this, f] { act(f); };
    }
}

void Frm619::afterUserAction() {
    if (unloaded_) return;
    model_->markBoxesNotStored();
    refresh();
}

// A key that changes the period runs the period's change handler at once,
// so that the period in force is always the one the field shows. A message
// the handler gives is held back, and so is a move of the focus it asks
// for: the keys typed on would go to the message box or to another field.
// The message comes when the user pauses or leaves the field, and only
// when the field still shows the period that gave it: the handler then
// runs again, messages and all.
void Frm619::periodTyped() {
    const QString text = mkePeriodo_->displayText();
    if (model_->controls.text(QStringLiteral("MkePeriodo")) != text) {
        std::vector<std::function<void()>> moves;
        int held = 0;
        {
            platform::QuietMessages messages;
            const QScopedValueRollback hold(heldFocusMoves_, &moves);
            model_->controls.setText(QStringLiteral("MkePeriodo"), text);
            held = static_cast<int>(messages.said.size());
        }
        if (held) {
            periodHeld_ = text;
        } else {
            periodHeld_.clear();
            for (const auto& move : moves) move();
        }
    }
    if (periodHeld_.isEmpty())
        periodPause_->stop();
    else
        periodPause_->start();
    afterUserAction();
}

void Frm619::settlePeriod() {
    periodPause_->stop();
    const QString held = std::exchange(periodHeld_, QString());
    if (held.isEmpty() || unloaded_ || mkePeriodo_->displayText() != held) return;
    logic_->MkePeriodo_Change();
    afterUserAction();
}

void Frm619::dropHeldPeriod() {
    periodPause_->stop();
    periodHeld_.clear();
}

bool Frm619::holdFocusMove(std::function<void()> move) {
    if (!heldFocusMoves_) return false;
    heldFocusMoves_->push_back(std::move(move));
    return true;
}

void Frm619::refreshWorkers() {
    if (!db_) return;
    if (!workers_) {
        workers_ = new QSqlQueryModel(this);
        auto* view = new WorkersView(this);
        view->abbreviations = &docAbbreviations_;
        workersView_ = view;
        workersView_->setSourceModel(workers_);
        grdDatos_->setModel(workersView_);
    }
    // Jet's & joins a Null as an empty text; SQLite's || needs ifnull.
    QSqlQuery query(db_->qt());
    // A query the database refuses (another program holds it, a wait the
    // user stopped, a fault) leaves the grid as it stands: emptied, it
    // would show, and count, no worker. In the load it gives the opening
    // up: the form is not shown without its workers.
    workersRead_ = query.exec(QStringLiteral(
        "SELECT num_doc_ret, tip_retencion, tip_doc_ret, Des_Pat, Des_Mat, Des_No1, Des_No2, "
        "ind_domicilio AS domicilio, (ifnull(Des_Pat, '') || ' ' || ifnull(Des_Mat, '') || ' ' "
        "|| ifnull(Des_No1, '') || ' ' || ifnull(Des_No2, '')) AS Nombre FROM TMPF985RDCAB"));
    if (!workersRead_) {
        if (!loading_) return;
        const int code = query.lastError().nativeErrorCode().toInt();
        throw db_->lastError(code ? code : SQLITE_ERROR);
    }
    workers_->setQuery(std::move(query));
    while (workers_->canFetchMore()) workers_->fetchMore();
    static const char* headers[] = {
        "Nro. Documento",     "Tipo", "Tipo Doc.", "", "", "", "", "Domiciliado",
        "Apellidos y Nombres"};
    for (int i = 0; i < 9; ++i)
        workers_->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(headers[i]));
    // The name parts show joined in the last column.
    for (int i = 3; i <= 6; ++i) grdDatos_->setColumnHidden(i, true);
    grdDatos_->horizontalHeader()->setStretchLastSection(true);
    fitColumnsToContents(grdDatos_);  // the heads whole, also bold
}

// ---- Load and leaving -----------------------------------------------------------------

bool Frm619::load() {
    loading_ = true;
    bool ok = false;
    // A database error in the load keeps the form closed, as a load that
    // refuses to open does; the lists' document types are part of it, as
    // their rows would show without them.
    if (!act([&] {
            if (logic_->persistence.CargarDesDoc)
                docAbbreviations_ = logic_->persistence.CargarDesDoc();
            ok = logic_->Form_Load();
            // A grid that could not be read as the form was made (before
            // the declaration was loaded) is read now: the form shows its
            // lists whole, or is not shown.
            if (ok && db_) {
                details::readPanelsNotRead(this);
                workerButtons_->readIfNotRead();
                if (!workersRead_) refreshWorkers();
            }
        }))
        ok = false;
    // A load given up leaves the default pointer, as one that ends does.
    if (!ok) setHourglass(false);
    loading_ = false;
    sentView_ = gbHistorico;
    setWindowTitle(model_->caption);
    {
        const QSignalBlocker b(pago_);
        pago_->setTipoPago(model_->FormaDePagoMXR.TipoPago);
        if (!model_->FormaDePagoMXR.CodBanco.isEmpty())
            pago_->setCodBanco(model_->FormaDePagoMXR.CodBanco);
        pago_->setNroCheque(model_->FormaDePagoMXR.NroCheque);
    }
    model_->markBoxesNotStored();
    applyAll();
    return ok;
}

void Frm619::showForm(QWidget* parent, const SubsystemInstaller& installSubsystems) {
    // Made, the form reads what its controls list (the payment's banks):
    // a failure there gives its opening up, told once, as one in its load.
    std::unique_ptr<Frm619> form;
    if (!runWindowAction(
            [&] { form = std::make_unique<Frm619>(parent, nullptr, installSubsystems); }))
        return;
    if (!form->load()) return;
    form->exec();
}

void Frm619::closeEvent(QCloseEvent* event) {
    // The title bar's close leaves as Salir does (which may keep the form).
    if (!unloaded_) {
        event->ignore();
        leaveBySalir();
        return;
    }
    QDialog::closeEvent(event);
}

void Frm619::reject() {
    // Escape and the title bar's close leave as Salir does.
    if (unloaded_) {
        QDialog::reject();
        return;
    }
    leaveBySalir();
}

// Salir, by any route: the box being typed into is left first, so that a
// save that Salir's question leads to stores what a click on Grabar would.
void Frm619::leaveBySalir() {
    act([this] {
        takeFocusFirst(cmdSalir_);
        if (!unloaded_) logic_->CmdCancelar_Click();
    });
    if (unloaded_) return;
    afterUserAction();
}

bool Frm619::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && logic_ && logic_->loaded() && !unloaded_) {
        act([this] { logic_->Form_Activate(); });
        refresh();
    }
    return QDialog::event(e);
}

void Frm619::mouseMoveEvent(QMouseEvent* event) {
    act([this] { logic_->Form_MouseMove(); });
    QDialog::mouseMoveEvent(event);
}

bool Frm619::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cmbRuc_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab moves on before the list sees a key, as everywhere in the form.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return QDialog::eventFilter(watched, e);
        int code = vbKeyCode(k);
        if (code < 0) code = 1;
        // A key whose handler was given up goes no further.
        if (!act([&] { logic_->CmbRuc_KeyDown(code, vbShift(k)); })) return true;
        return code == 0;
    }
    if (watched == mkePeriodo_) {
        // Any key, also one that moves the cursor, means the user types on.
        if (e->type() == QEvent::KeyPress && periodPause_->isActive()) periodPause_->start();
        if (e->type() == QEvent::FocusOut && focusMovedInWindow(static_cast<QFocusEvent*>(e)) &&
            mkePeriodo_->isEnabled() && !unloaded_ && !inFocusHandler_) {
            inFocusHandler_ = true;
            act([this] {
                model_->controls.at(QStringLiteral("MkePeriodo")).text = mkePeriodo_->displayText();
                // A period the field refused is checked again as the field
                // is left, and that tells what the typing held back: told
                // once for one key or click. What a period laid out held
                // back is told before the field is left.
                if (logic_->periodLaidOut())
                    settlePeriod();
                else
                    dropHeldPeriod();
                logic_->MkePeriodo_LostFocus();
            });
            inFocusHandler_ = false;
            afterUserAction();
        }
    }
    if (watched == txtTasaVen_ && e->type() == QEvent::FocusOut &&
        focusMovedInWindow(static_cast<QFocusEvent*>(e)) && !inFocusHandler_) {
        inFocusHandler_ = true;
        act([this] { model_->TxtTasaVen_LostFocus(); });
        inFocusHandler_ = false;
        afterUserAction();
    }
    if (watched == cmdGrabar_ && e->type() == QEvent::FocusIn &&
        focusMovedInWindow(static_cast<QFocusEvent*>(e))) {
        act([this] { model_->CmdGrabar_GotFocus(); });
    }
    if (watched == tab1_) {
        if (e->type() == QEvent::MouseMove) act([this] { logic_->SSTab1_MouseMove(); });
        if (e->type() == QEvent::KeyPress) act([this] { logic_->SSTab1_KeyPress(); });
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Keyboard order ---------------------------------------------------------------------

namespace {

// In rows from the top, each row from the left: a widget belongs to the
// row of the first one above it whose height takes in its middle.
void readingOrder(QList<QWidget*>& widgets, const std::function<QRect(QWidget*)>& place) {
    std::stable_sort(widgets.begin(), widgets.end(), [&](QWidget* a, QWidget* b) {
        const QRect ra = place(a), rb = place(b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    QList<QWidget*> ordered;
    for (qsizetype i = 0; i < widgets.size();) {
        const int bottom = place(widgets[i]).bottom();
        qsizetype j = i + 1;
        while (j < widgets.size() && place(widgets[j]).center().y() <= bottom) ++j;
        QList<QWidget*> row = widgets.mid(i, j - i);
        std::stable_sort(row.begin(), row.end(),
                         [&](QWidget* a, QWidget* b) { return place(a).left() < place(b).left(); });
        ordered << row;
        i = j;
    }
    widgets = ordered;
}

// Whether the middle of `w` lies inside each frame that holds it, up to
// `upTo`: a frame's lower edge hides the rows the period does not have.
bool shownByItsFrames(const QWidget* w, const QWidget* upTo) {
    const QPoint middle = w->rect().center();
    for (const QWidget* p = w->parentWidget(); p && p != upTo; p = p->parentWidget())
        if (!p->rect().contains(w->mapTo(p, middle))) return false;
    return true;
}

}  // namespace

bool Frm619::takesTab(QWidget* w) const {
    if (w->window() != this || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() ||
        !w->isVisible() || !w->isEnabled())
        return false;
    // A scrolled page is no stop of its own; its fields are.
    if (qobject_cast<QScrollArea*>(w)) return false;
    // The debt rows scroll into view; a row that its frame hides does not.
    const QWidget* debtColumns = controls_.value(QStringLiteral("Frame11"));
    if (debtColumns && debtColumns->isAncestorOf(w) && !shownByItsFrames(w, debtColumns))
        return false;
    // A box whose keys open an assistant is open and stays a stop.
    if (const auto* box = dynamic_cast<const BoxEdit*>(w)) return !box->locked();
    if (const auto* e = qobject_cast<const QLineEdit*>(w)) return !e->isReadOnly();
    return true;
}

QList<QWidget*> Frm619::inReadingOrder(QWidget* root, const QList<QWidget*>& stops) const {
    // The widgets right below `root` that are stops or hold some, in
    // reading order, each followed by the stops it holds.
    QList<QWidget*> children;
    QHash<QWidget*, QList<QWidget*>> held;
    for (QWidget* s : stops) {
        QWidget* c = s;
        while (c->parentWidget() != root) c = c->parentWidget();
        if (!held.contains(c)) children << c;
        held[c] << s;
    }
    readingOrder(children, [](QWidget* w) { return w->geometry(); });
    QWidget* debtColumns = controls_.value(QStringLiteral("Frame11"));
    QList<QWidget*> out;
    for (QWidget* c : children) {
        QList<QWidget*> inside = held.value(c);
        if (inside.removeAll(c)) out << c;
        if (inside.isEmpty()) continue;
        if (c == debtColumns) {
            // The debt section reads as one table, row by row across its
            // columns, also where its rows are scrolled out of view.
            readingOrder(inside,
                         [c](QWidget* w) { return QRect(w->mapTo(c, QPoint(0, 0)), w->size()); });
            out << inside;
        } else {
            out << inReadingOrder(c, inside);
        }
    }
    return out;
}

QList<QWidget*> Frm619::tabStops(QWidget* also) const {
    QList<QWidget*> stops;
    for (QWidget* w : findChildren<QWidget*>())
        if (w == also || takesTab(w)) stops << w;
    return inReadingOrder(const_cast<Frm619*>(this), stops);
}

bool Frm619::focusNextPrevChild(bool next) {
    QWidget* current = focusWidget();
    if (current && (!isAncestorOf(current) || !current->isVisible())) current = nullptr;
    const QList<QWidget*> stops = tabStops(current);
    const qsizetype n = stops.size();
    const qsizetype at = current ? stops.indexOf(current) : -1;
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i =
            at < 0 ? (next ? step - 1 : n - step) : (at + (next ? step : -step) + n) % n;
        QWidget* w = stops.at(i);
        if (w == current) break;
        if (!takesTab(w)) continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (QWidget* now = QApplication::focusWidget()) bringIntoView(now);
        return true;
    }
    return false;
}

void Frm619::bringIntoView(QWidget* w) {
    // The debt rows scroll by the vertical bar, two rows a step: to the
    // nearest step that shows the box whole.
    QWidget* viewport = controls_.value(QStringLiteral("Frame11"));
    if (viewport && viewport->isAncestorOf(w) && vsVertical_->isVisible()) {
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        const int now = vsVertical_->value();
        auto rowsTop = [](int value) { return px(570 - 570 * value); };
        for (int d = 0; d <= vsVertical_->maximum() - vsVertical_->minimum(); ++d) {
            const int candidates[] = {now + d, now - d};
            int found = 0;
            for (int v : candidates)
                if (!found && v >= vsVertical_->minimum() && v <= vsVertical_->maximum() &&
                    viewport->rect().contains(r.translated(0, rowsTop(v) - rowsTop(now))))
                    found = v;
            if (found) {
                if (found != now) vsVertical_->setValue(found);
                break;
            }
        }
    }
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) area->ensureWidgetVisible(w);
}

// ---- FormPort -------------------------------------------------------------------------------

void Frm619::focusBox(int n) {
    if (holdFocusMove([this, n] { focusBox(n); })) return;
    // Only a box the user sees takes the focus. A request while the form
    // is still loading, or for a box on a page not in front, would give it
    // the focus unseen when the form shows, and its entry would rewrite the
    // amount it shows (and mark the declaration modified) with no key
    // pressed.
    QLineEdit* e = boxes_.value(n);
    if (e && e->isVisible()) e->setFocus(Qt::OtherFocusReason);
}

void Frm619::focusControl(Control control) {
    if (holdFocusMove([this, control] { focusControl(control); })) return;
    switch (control) {
        case Control::SSTab1:
            tab1_->setFocus(Qt::OtherFocusReason);
            break;
        case Control::CmdGrabar:
            cmdGrabar_->setFocus(Qt::OtherFocusReason);
            break;
        case Control::NextField:
            focusNextChild();
            break;
        case Control::TxtTasaVen:
            txtTasaVen_->setFocus(Qt::OtherFocusReason);
            break;
        case Control::MkePeriodo:
            mkePeriodo_->setFocus(Qt::OtherFocusReason);
            break;
        case Control::TxtVerifica:
            txtVerifica_->setFocus(Qt::OtherFocusReason);
            break;
        case Control::TxtNumRuc:
            if (QWidget* w = controls_.value(QStringLiteral("TxtNumRuc")))
                w->setFocus(Qt::OtherFocusReason);
            break;
        case Control::CmbRuc:
            cmbRuc_->setFocus(Qt::OtherFocusReason);
            break;
    }
}

void Frm619::selectTab(TabStrip strip, int tab) {
    logic_->selectTab(strip, tab);
}

void Frm619::setHourglass(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void Frm619::clearClipboard() {
    QApplication::clipboard()->setText(QString());
}

QString Frm619::showModal(ModalWindow window, int casIndice) {
    WindowFields fields;
    fields.insert(QStringLiteral("CasIndice"), casIndice);
    return openFormWindow(modalWindowName(window), fields).value_or(QString());
}

QWidget* Frm619::listPlace(const QString& name) const {
    return places_.value(name);
}

// Whether a user could click the option as the model stands now (the
// widgets follow it only after the action): the option is open, and it,
// every frame around it and its tab are shown and open, and the checks of
// leaving the identification tab let the user bring that tab forward.
bool Frm619::optionTakesClick(const OptionGroup& group, int index) const {
    if (!group.enabled(index)) return false;
    const QList<QRadioButton*> buttons = options(group);
    const int i = index - group.first();
    if (i < 0 || i >= buttons.size() || !buttons.at(i)) return false;
    const ControlStates& c = model_->controls;
    for (QWidget* w = buttons.at(i); w && w != this; w = w->parentWidget()) {
        if (controls_.value(w->objectName()) == w) {
            const ControlState& s = c.get(w->objectName());
            if (!s.visible || !s.enabled) return false;
        }
        const int tab = tab1_->indexOf(w);
        if (tab >= 0 && !c.get(tabName("SSTab1", tab)).enabled) return false;
        if (tab > 0 && model_->hooks.lastTabReached && tab > model_->hooks.lastTabReached())
            return false;
    }
    return true;
}

QList<QRadioButton*> Frm619::options(const OptionGroup& group) const {
    for (const Question& q : questions_)
        if (q.group == &group) return q.buttons;
    return {};
}

}  // namespace declaration
