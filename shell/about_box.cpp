/*
 * Builds a fixed-size modal dialog entirely in code: a mark, a sunken panel with the titles, the
 * version line and one button that accepts. The constructor leaves the two labels with changing
 * text empty and calls Form_Load last, which fills them from the globals gsFechaVersion and
 * gsVersion. Those globals must therefore be set before the dialog is constructed, since nothing
 * here reads them again.
 */
#include "shell/about_box.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/globals.h"

namespace {
// Converts at 15 twips to the pixel, which is 96 dpi: the dialog's 5355 by 4005 twips become 357
// by 267 pixels.
int px(int twips) {
    return qRound(twips / 15.0);
}

QLabel* centred(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
}  // namespace

frmAcercade::frmAcercade(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Acerca de Mixarel "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(px(5355), px(4005));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* picture = centred(QStringLiteral("\u25C6"), this);  // the family's mark
    QFont mark = picture->font();
    mark.setPointSize(22);
    picture->setFont(mark);
    picture->setStyleSheet(QStringLiteral("color: #000080;"));
    layout->addWidget(picture);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* family = centred(QStringLiteral("Mixarel"), panel);
    QFont familyFont = family->font();
    familyFont.setPointSizeF(12);
    familyFont.setBold(true);
    family->setFont(familyFont);
    auto* product = centred(QStringLiteral("Zelmora"), panel);
    QFont productFont = product->font();
    productFont.setPointSizeF(9.75);
    productFont.setBold(true);
    product->setFont(productFont);
    product->setStyleSheet(QStringLiteral("color: #800000;"));
    auto* rule = new QFrame(panel);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #000080; background: #000080;"));
    rule->setFixedHeight(2);
    actualizacion_ = centred(QString(), panel);
    panelLayout->addWidget(family);
    panelLayout->addWidget(product);
    panelLayout->addWidget(rule);
    panelLayout->addWidget(actualizacion_);
    layout->addWidget(panel);

    version_ = centred(QString(), this);
    layout->addWidget(version_);
    layout->addWidget(centred(QStringLiteral("Desarrollado por Mixarel"), this));
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar_->setDefault(true);
    connect(aceptar_, &QPushButton::clicked, this, &frmAcercade::cmdAceptar_Click);
    layout->addWidget(aceptar_, 0, Qt::AlignHCenter);
    // findChildren searches recursively, so it also reaches the labels inside the panel. It sees
    // only labels that already exist: one created below this loop would keep its default text
    // interaction.
    for (QLabel* label : findChildren<QLabel*>())
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    Form_Load();
}

// Needs both labels to exist. Override cursors form a stack, so the loop pops until none is left;
// a single restore could leave a wait cursor showing over the modal box.
void frmAcercade::Form_Load() {
    actualizacion_->setText(QStringLiteral("Actualización al ") + gsFechaVersion);
    version_->setText(QStringLiteral("Versión ") + gsVersion);
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void frmAcercade::cmdAceptar_Click() {
    accept();
}
