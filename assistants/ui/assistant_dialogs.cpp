/*
 * Builds the assistant windows and ties their widgets to model objects that hold the amounts and
 * the rules. Each edit reports its events to the model, and mirror copies the model's texts,
 * limits and enabled states back into the widgets. A model should be loaded before its dialog is
 * built, since the constructor reads from it, and must outlive the dialog, which keeps a
 * reference. The two coefficient windows replace hooks of their model while they exist and put the
 * earlier ones back in their destructors.
 */
#include "assistants/ui/assistant_dialogs.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/keyboard_moves.h"
#include "declaration/coeficiente_igv.h"
#include "declaration/coeficiente_renta.h"

namespace assistants::ui {

namespace {

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

void lockedLook(QLineEdit* edit) {
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Read only alone would leave the normal entry colour, so the palette's Base takes the button
    // colour.
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, edit->palette().color(QPalette::Button));
    edit->setPalette(p);
}

QHBoxLayout* buttonRow(QPushButton* a, QPushButton* b) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(a);
    row->addWidget(b);
    row->addStretch();
    return row;
}

// maxLength goes to typingLimit, because it bounds what typing may reach and not the formatted
// text the model writes.
void mirrorField(AssistantEdit* edit, const Field& f) {
    edit->mirror(f.text, f.enabled, f.locked, f.visible, f.background);
    edit->typingLimit = f.maxLength;
}

}  // namespace

// ---- frmAsisIgv ------------------------------------------------------------------------

AsisIgvDialog::AsisIgvDialog(AsisIgv& model, QWidget* parent) : QDialog(parent), model_(model) {
    setWindowTitle(model.caption);
    setProperty("HelpContextID", model.helpContext);  // F1 opens its topic
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    frame1_ = new QGroupBox(this);
    auto* grid = new QGridLayout(frame1_);
    grid->addWidget(heading(QStringLiteral("TASA %"), frame1_), 0, 0);
    grid->addWidget(heading(QStringLiteral("BASE"), frame1_), 0, 1, 1, 2);
    grid->addWidget(heading(QStringLiteral("TRIBUTO"), frame1_), 0, 3, 1, 2);
    // Fields 1 to 8 pair up as base and tax, and 9 and 10 are the totals. The lambdas take i by
    // value, since they run after the loop has ended.
    for (int i = 1; i <= 10; ++i) {
        auto* edit = new AssistantEdit(frame1_);
        edit->setMinimumWidth(130);
        fields_[i] = edit;
        lblNumCas_[i] = new QLabel(frame1_);
        lblNumCas_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Integer division pairs the fields: 7 and 8 both give row 4, and the totals take row 5.
        // Odd fields go to columns 1 and 2, even ones to 3 and 4, under the heads that span two
        // columns.
        const int row = i <= 8 ? (i + 1) / 2 : 5;
        const int col = i % 2 == 1 ? 1 : 3;
        grid->addWidget(lblNumCas_[i], row, col);
        grid->addWidget(edit, row, col + 1);
        edit->onGotFocus = [this, i] {
            model_.TxtValorIgv_GotFocus(i);
            mirror();
        };
        edit->onLostFocus = [this, i] {
            model_.TxtValorIgv_LostFocus(i);
            mirror();
        };
        edit->onKeyDown = [this, i](int code, int shift) {
            model_.TxtValorIgv_KeyDown(i, code, shift);
        };
        // The key goes by reference: the model can replace it, or set it to 0 to drop it.
        edit->onKeyPress = [this, i](int& key) { model_.TxtValorIgv_KeyPress(i, key); };
        edit->onMouseDown = [this, i](int button) { model_.TxtValorIgv_MouseDown(i, button); };
        // One edit can change several fields, such as a tax and the totals, so the whole window is
        // copied again.
        edit->onEdited = [this, i](const QString& text) {
            model_.setText(i, text);
            mirror();
        };
    }
    for (int r = 1; r <= 4; ++r) {
        lblTasVig_[r] = new QLabel(frame1_);
        lblTasVig_[r]->setAlignment(Qt::AlignCenter);
        grid->addWidget(lblTasVig_[r], r, 0);
    }
    grid->addWidget(heading(QStringLiteral("TOTAL"), frame1_), 5, 0);
    outer->addWidget(frame1_);
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    salir_ = new QPushButton(QStringLiteral("&Salir"), this);
    // QDialog would otherwise let Enter in a field press one of these buttons, while the model
    // uses Enter to move the focus on.
    aceptar_->setAutoDefault(false);
    salir_->setAutoDefault(false);
    outer->addLayout(buttonRow(aceptar_, salir_));
    pressButtonsOnEnter(this);
    connect(aceptar_, &QPushButton::clicked, this, [this] {
        // A refusal from the model keeps the window open, so the user can correct the amounts.
        if (model_.cmdAceptar_Click(0)) accept();
    });
    connect(salir_, &QPushButton::clicked, this, [this] {
        model_.cmdAceptar_Click(1);
        reject();
    });
    // Tab visits the row fields in the model's order, then the buttons.
    QWidget* previous = nullptr;
    // In rate mode tabOrder holds only the bases, so the locked taxes are not linked in. With no
    // rows it is empty and previous stays null.
    for (int i : model_.tabOrder) {
        if (previous) setTabOrder(previous, fields_[i]);
        previous = fields_[i];
    }
    if (previous) setTabOrder(previous, aceptar_);
    setTabOrder(aceptar_, salir_);
    model_.hooks.sendTab = sendTab;
    model_.hooks.clearClipboard = clearClipboard;
    // Set only after the widgets exist, because mirror touches all of them and the model can call
    // it from now on.
    model_.hooks.changed = [this] { mirror(); };
    mirror();
    if (!model_.tabOrder.isEmpty()) fields_[model_.tabOrder.first()]->setFocus();
}

// The copy runs from the model to the widgets only. Disabling the frame also disables the fields
// in it, whatever their own state says.
void AsisIgvDialog::mirror() {
    for (int i = 1; i <= 10; ++i) {
        mirrorField(fields_[i], model_.TxtValorIgv[i]);
        lblNumCas_[i]->setText(model_.lblNumCas[i].caption);
        lblNumCas_[i]->setVisible(model_.lblNumCas[i].visible);
    }
    for (int r = 1; r <= 4; ++r) {
        lblTasVig_[r]->setText(model_.lblTasVig[r].caption);
        lblTasVig_[r]->setVisible(model_.lblTasVig[r].visible);
    }
    frame1_->setEnabled(model_.frame1Enabled);
    aceptar_->setEnabled(model_.aceptarEnabled);
}

// ---- frmAsi127 / frmAsi301 ----------------------------------------------------------------

BoxAssistantDialog::BoxAssistantDialog(BoxAssistant& model, const QStringList& headings,
                                       const QList<Row>& rows, QWidget* parent)
    : QDialog(parent), model_(model) {
    // Lays out one line per Row with as many boxes as it names, so one class serves both
    // assistants. Calls go through the BoxAssistant reference; txtvalor_LostFocus is virtual,
    // which is how box 127 gets its own limit on leaving a field.
    setWindowTitle(model.caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(10);  // a row's text apart from its box number
    for (int c = 0; c < headings.size(); ++c)
        if (!headings[c].isEmpty()) grid->addWidget(heading(headings[c], frame), 0, c);
    QList<AssistantEdit*> order;
    for (int r = 0; r < rows.size(); ++r) {
        auto* label = new QLabel(rows[r].label, frame);
        if (r == rows.size() - 1) label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, r + 1, 0);
        int col = 1;
        for (int box : rows[r].boxes) {
            auto* number = new QLabel(QString::number(box), frame);
            number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Each box takes two columns, its number and its edit, so the second box of a row sits
            // in columns 3 and 4. The heads fill row 0, so the lines start at row 1.
            grid->addWidget(number, r + 1, col++);
            auto* edit = new AssistantEdit(frame);
            edit->setMinimumWidth(130);
            grid->addWidget(edit, r + 1, col++);
            fields_[box] = edit;
            // Form_Load must have set up the field already: for a missing box the map would create
            // a default, unlocked one.
            if (!model.txtvalor[box].locked) order << edit;
            // These handlers need no mirror call of their own: the model's methods fire the
            // changed hook when they alter a field.
            edit->onGotFocus = [this, box] { model_.txtvalor_GotFocus(box); };
            edit->onLostFocus = [this, box] { model_.txtvalor_LostFocus(box); };
            edit->onKeyPress = [this, box](int& key) { model_.txtvalor_KeyPress(box, key); };
            edit->onEdited = [this, box](const QString& text) { model_.setText(box, text); };
        }
    }
    outer->addWidget(frame);
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    salir_ = new QPushButton(QStringLiteral("&Salir"), this);
    aceptar_->setAutoDefault(false);
    salir_->setAutoDefault(false);
    outer->addLayout(buttonRow(aceptar_, salir_));
    pressButtonsOnEnter(this);
    connect(aceptar_, &QPushButton::clicked, this, [this] {
        // The model gives no answer here, so the window closes in every case.
        model_.cmdAceptar_Click(0);
        accept();
    });
    connect(salir_, &QPushButton::clicked, this, [this] {
        model_.cmdAceptar_Click(1);
        reject();
    });
    // Tab visits the entry fields, then the buttons.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    if (!order.isEmpty()) setTabOrder(order.last(), aceptar_);
    setTabOrder(aceptar_, salir_);
    // These two windows leave the clipboard alone: their fields have no
    // KeyDown or MouseDown handling.
    model_.hooks.sendTab = sendTab;
    model_.hooks.changed = [this] { mirror(); };
    mirror();
    if (!order.isEmpty()) order.first()->setFocus();
}

void BoxAssistantDialog::mirror() {
    for (auto& [box, edit] : fields_) mirrorField(edit, model_.txtvalor[box]);
}

// ---- FrmCoeficiente --------------------------------------------------------------------

CoeficienteDialog::CoeficienteDialog(declaration::CoeficienteIgv& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      model_(model),
      ownTab_(model.sendTab),
      ownClipboard_(model.clearClipboard) {
    // While it is shown, Enter moves between its own cells and a right
    // click empties the clipboard; the form's hooks come back on closing.
    model.sendTab = sendTab;
    // ownTab_ and ownClipboard_ already hold the earlier hooks, because members are initialised
    // before the constructor body runs.
    model.clearClipboard = clearClipboard;
    setWindowTitle(QStringLiteral("Asistente de Cálculo de Coeficiente"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The column heads are wider than their cells: room keeps them apart.
    grid->setHorizontalSpacing(12);
    grid->addWidget(heading(QStringLiteral("Período"), this), 0, 0);
    grid->addWidget(heading(QStringLiteral("Ventas nacionales gravadas"), this), 0, 1);
    grid->addWidget(heading(QStringLiteral("Exportaciones"), this), 0, 2);
    grid->addWidget(heading(QStringLiteral("Ventas no gravadas"), this), 0, 3);
    using Col = declaration::CoeficienteIgv::Column;
    for (int m = 1; m <= 12; ++m) {
        labels_[m] = new QLabel(this);
        labels_[m]->setAlignment(Qt::AlignCenter);
        grid->addWidget(labels_[m], m, 0);
        for (int c = 1; c <= 3; ++c) {
            auto* edit = new AssistantEdit(this);
            edit->setMinimumWidth(150);
            cells_[m][c] = edit;
            grid->addWidget(edit, m, c);
            // The cast ties the grid to the model's enum: the heads above must stay in the order
            // of Column's values 1 to 3.
            const Col col = static_cast<Col>(c);
            edit->onGotFocus = [this, m, col] {
                model_.cell_GotFocus(m, col);
                mirror();
            };
            edit->onLostFocus = [this, m, col] {
                model_.cell_LostFocus(m, col);
                mirror();
            };
            edit->onKeyPress = [this](int& key) { model_.cell_KeyPress(key); };
            edit->onMouseDown = [this](int button) { model_.cell_MouseDown(button); };
            edit->onEdited = [this, m, col](const QString& text) {
                model_.setCell(m, col, text);
                mirror();
            };
        }
    }
    outer->addLayout(grid);
    auto* coefRow = new QHBoxLayout;
    coefRow->addStretch();
    coefRow->addWidget(new QLabel(QStringLiteral("Coeficiente :"), this));
    txtCoe_ = new QLineEdit(this);
    lockedLook(txtCoe_);
    // The coefficient is only shown, so Tab and the mouse pass it by.
    txtCoe_->setFocusPolicy(Qt::NoFocus);
    coefRow->addWidget(txtCoe_);
    outer->addLayout(coefRow);
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    aceptar_->setAutoDefault(false);
    cancelar_->setAutoDefault(false);
    outer->addLayout(buttonRow(aceptar_, cancelar_));
    pressButtonsOnEnter(this);
    connect(aceptar_, &QPushButton::clicked, this, [this] {
        model_.Aceptar();
        // closeEvent ignores a close until this is set, so it is set before the dialog ends.
        closing_ = true;
        accept();
    });
    connect(cancelar_, &QPushButton::clicked, this, [this] {
        model_.Cancelar();
        closing_ = true;
        QDialog::reject();
    });
    // Must come before the focus test below, because mirror is what enables or disables the cells.
    mirror();
    // The first cell has the focus at opening, entered as Tab enters it:
    // plain digits and the typing limit from the first key on.
    if (cells_[1][1]->isEnabled()) cells_[1][1]->setFocus();
}

// Gives the hooks back however the window ended. The model must still be alive at this point.
CoeficienteDialog::~CoeficienteDialog() {
    model_.sendTab = ownTab_;
    model_.clearClipboard = ownClipboard_;
}

void CoeficienteDialog::mirror() {
    using Col = declaration::CoeficienteIgv::Column;
    // The handlers call mirror after their model calls, so it can run when the model is not
    // loaded; the widgets then keep what they show.
    if (!model_.isLoaded()) return;
    for (int m = 1; m <= 12; ++m) {
        labels_[m]->setText(model_.rowLabel(m));
        for (int c = 1; c <= 3; ++c) {
            const Col col = static_cast<Col>(c);
            const bool lastRow = m == 12;  // the declaration fills it
            // Row 12 is locked and grey at all times, and NoFocus below keeps Tab and clicks from
            // entering it. The other rows turn grey only while the cells are disabled.
            cells_[m][c]->mirror(model_.cell(m, col), model_.cellsEnabled(), lastRow, true,
                                 lastRow || !model_.cellsEnabled()
                                     ? declaration::Background::ButtonFace
                                     : declaration::Background::White);
            cells_[m][c]->typingLimit = model_.cellMaxLength(m, col);
            if (lastRow) cells_[m][c]->setFocusPolicy(Qt::NoFocus);
        }
    }
    txtCoe_->setText(model_.TxtCoe());
    aceptar_->setEnabled(model_.aceptarEnabled());
}

void CoeficienteDialog::closeEvent(QCloseEvent* event) {
    // Only the buttons close it.
    if (!closing_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// ---- frmcoef1 -------------------------------------------------------------------------

CoeficienteRentaDialog::CoeficienteRentaDialog(declaration::CoeficienteRenta& model,
                                               QWidget* parent)
    : QDialog(parent), model_(model), ownTab_(model.sendTab) {
    // Only sendTab is replaced here, so only that hook is saved and restored.
    model.sendTab = sendTab;
    setWindowTitle(model.caption);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    using F = declaration::CoeficienteRenta::FieldId;
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    auto* grid = new QGridLayout(frame);
    det_ = new AssistantEdit(frame);
    netos_ = new AssistantEdit(frame);
    coef_ = new QLineEdit(frame);
    lockedLook(coef_);
    coef_->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(new QLabel(QStringLiteral("Impuesto Determinado :"), frame), 0, 0);
    grid->addWidget(det_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ingresos Netos :"), frame), 1, 0);
    grid->addWidget(netos_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Coeficiente :"), frame), 2, 0);
    grid->addWidget(coef_, 2, 1);
    outer->addWidget(frame);
    mensaje_ = new QLabel(this);
    mensaje_->setFrameShape(QFrame::Box);
    mensaje_->setWordWrap(true);
    mensaje_->setMargin(4);  // the text off the frame's lines
    mensaje_->setMinimumHeight(40);
    outer->addWidget(mensaje_);
    // Both fields get the same handlers, with id telling the model which one is meant. The capture
    // id = id makes a copy, since C++17 does not allow a structured binding to be captured by
    // name.
    for (auto [edit, id] : {std::pair{det_, F::Det}, std::pair{netos_, F::Netos}}) {
        edit->onGotFocus = [this, id = id] {
            model_.GotFocus(id);
            mirror();
        };
        edit->onLostFocus = [this, id = id] {
            model_.LostFocus(id);
            mirror();
        };
        edit->onKeyPress = [this, id = id](int& key) { model_.KeyPress(id, key); };
        edit->onEdited = [this, id = id](const QString& text) {
            if (id == F::Det)
                model_.setTxtDet(text);
            else
                model_.setTxtnetos(text);
            mirror();
        };
    }
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    salir_ = new QPushButton(QStringLiteral("&Salir"), this);
    aceptar_->setAutoDefault(false);
    salir_->setAutoDefault(false);
    outer->addLayout(buttonRow(aceptar_, salir_));
    pressButtonsOnEnter(this);
    connect(aceptar_, &QPushButton::clicked, this, [this] {
        // A refusal leaves closing_ false, so closing the window afterwards still runs closeBox.
        if (!model_.Aceptar()) return;
        closing_ = true;
        accept();
    });
    connect(salir_, &QPushButton::clicked, this, [this] {
        model_.Salir();
        // Set before reject, which would otherwise call closeBox after Salir.
        closing_ = true;
        reject();
    });
    setTabOrder(det_, netos_);
    mirror();
    det_->setFocus();
}

CoeficienteRentaDialog::~CoeficienteRentaDialog() {
    model_.sendTab = ownTab_;
}

void CoeficienteRentaDialog::mirror() {
    if (!model_.isLoaded()) return;
    // These fields take no locked or hidden state from the model, so false and true are fixed.
    auto show = [](AssistantEdit* edit, const declaration::Coef1Field& f) {
        edit->mirror(f.text, f.enabled, false, true, f.background);
        edit->typingLimit = f.maxLength;
    };
    show(det_, model_.TxtDet());
    show(netos_, model_.Txtnetos());
    coef_->setText(model_.TxtCoef().text);
    mensaje_->setText(model_.lblmensaje());
    aceptar_->setEnabled(model_.aceptarEnabled());
}

// Escape arrives here without a close event, so both this method and closeEvent must call
// closeBox. closing_ makes it run once, and not after Aceptar or Salir has ended the window.
void CoeficienteRentaDialog::reject() {
    if (!closing_) {
        closing_ = true;
        model_.closeBox();
    }
    QDialog::reject();
}

void CoeficienteRentaDialog::closeEvent(QCloseEvent* event) {
    // The close box keeps nothing.
    if (!closing_) {
        // Set before the base closeEvent, which calls reject on a visible dialog; closeBox would
        // otherwise run twice.
        closing_ = true;
        model_.closeBox();
    }
    QDialog::closeEvent(event);
}

}  // namespace assistants::ui
