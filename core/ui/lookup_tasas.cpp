#include "core/ui/lookup_tasas.h"

#include <QApplication>
#include <QPushButton>
#include <array>

#include "core/globals.h"
#include "core/modgen00.h"
#include "core/ui/window_action.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// The window is laid out in twips, as designed: 15 twips to a pixel.
int px(int twips) {
    return qRound(twips / 15.0);
}

void restoreDefaultPointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

// What the load writes of the process-wide state: the period and every
// value the loading of the rates sets. A load given up puts it back.
class RatesState {
public:
    RatesState() {
        for (std::size_t i = 0; i < kFields.size(); ++i) values_[i] = *kFields[i];
    }
    void restore() const {
        for (std::size_t i = 0; i < kFields.size(); ++i) *kFields[i] = values_[i];
    }

private:
    static constexpr std::array<QString*, 16> kFields = {
        &gsPeriodo,   &gsTasaIgv,    &gsTasaIev,     &gsTasaIvap,  &gsTasaIgvArroz, &gsTasaCuarta,
        &gsTasaIes,   &gsTasaRer,    &gsTasaMype,    &gsTasaVenta, &gsTasaCompra,   &gsTasaMenor,
        &gsTasaMayor, &gsTopeRecibo, &gsDietaFactor, &gsDietaTasa};
    std::array<QString, kFields.size()> values_;
};

}  // namespace

FrmConsTasas::FrmConsTasas(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tasas Vigentes"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    struct Cell {
        int index;
        int x;
        int top;
        int width;
        const char* caption;
        bool header;
        bool centred;
    };
    // Name column at 195 (180 for the last two rows), rate column at 4995
    // (4980 for the last two rows).
    const Cell cells[] = {
        {4, 195, 120, 4800, "Tributo", true, true},
        {9, 4995, 120, 1650, "Tasa", true, true},
        {0, 195, 480, 4800, "   Impuesto General a las Ventas", false, false},
        {5, 4995, 480, 1650, "", false, true},
        {1, 195, 840, 4800, "   Impuesto Especial a las Ventas", false, false},
        {6, 4995, 840, 1650, "", false, true},
        {2, 195, 1200, 4800, "   IES - Retenciones a Independientes", false, false},
        {7, 4995, 1200, 1650, "", false, true},
        {3, 195, 1560, 4800, "   Renta de Cuarta Retenciones", false, false},
        {8, 4995, 1560, 1650, "", false, true},
        {11, 195, 1920, 4800, "   Renta Regimén Especial", false, false},
        {10, 4995, 1920, 1650, "", false, true},
        {12, 180, 2280, 4800, "   IGV Ventas de Arroz", false, false},
        {13, 4980, 2280, 1650, "", false, true},
        {14, 180, 2640, 4800, "   Impuesto a la Venta de Arroz Pilado", false, false},
        {15, 4980, 2640, 1650, "", false, true},
    };
    QFont font = QApplication::font();
    font.setPointSizeF(9.75);
    for (const Cell& c : cells) {
        auto* label = new QLabel(QString::fromUtf8(c.caption), this);
        label->setObjectName(QStringLiteral("lblTasas_%1").arg(c.index));
        label->setGeometry(px(c.x), px(c.top), px(c.width), px(360));
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAutoFillBackground(true);
        QFont f = font;
        f.setBold(c.header);
        label->setFont(f);
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, c.header ? palette().color(QPalette::Button)
                                                : palette().color(QPalette::Base));
        label->setPalette(pal);
        label->setAlignment(c.centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        lblTasas_[static_cast<size_t>(c.index)] = label;
    }
    command1_ = new QPushButton(QStringLiteral("&Salir"), this);
    command1_->setGeometry(px(5160), px(3120), px(1455), px(420));
    connect(command1_, &QPushButton::clicked, this, &FrmConsTasas::Command1_Click);
    setFixedSize(px(6840), px(3720));
    // Rates that cannot be read are not shown in part: the load is given
    // up whole, told once, with the state it writes as it was.
    const RatesState before;
    loaded_ = runWindowAction([this] { Form_Load(); });
    if (!loaded_) before.restore();
}

QString FrmConsTasas::percentText(const QString& rate) {
    if (rate.trimmed().isEmpty()) return QString();
    return platform::valueText(platform::vb::Val(rate) * 100) + QLatin1Char('%');
}

void FrmConsTasas::Form_Load() {
    restoreDefaultPointer();
    // The window shows the current month: the declaration period is
    // overwritten with it.
    gsPeriodo = platform::today().toString(QStringLiteral("yyyyMM"));
    CargarTasas();
    lblTasas(5)->setText(percentText(gsTasaIgv));
    lblTasas(6)->setText(percentText(gsTasaIgvArroz));  // the IEV rate
    lblTasas(13)->setText(percentText(gsTasaIev));      // the rice producers' IGV rate
    lblTasas(8)->setText(percentText(gsTasaCuarta));
    lblTasas(7)->setText(percentText(gsTasaIes));
    lblTasas(10)->setText(percentText(gsTasaRer));
    lblTasas(15)->setText(percentText(gsTasaIvap));
    if (!gsTasaIes.trimmed().isEmpty() && gsPeriodo >= QLatin1String("200412")) {
        // The IES row is hidden under the fourth-category row.
        lblTasas(7)->clear();
        for (int index : {10, 11, 12, 13, 14, 15, 3, 8}) {
            QLabel* label = lblTasas(index);
            label->move(label->x(), label->y() - px(360));
            label->raise();
        }
    }
}

void FrmConsTasas::Command1_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    close();
    restoreDefaultPointer();  // the unload restores the default pointer
}
