// The assistant windows offscreen: real keys reach the models, the
// totals follow, refused keys never reach a field, the buttons close.
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "assistants/ui/assistant_dialogs.h"
#include "assistants/ui/assistant_windows.h"
#include "declaration/form_windows.h"
#include "tests/assistants/fixture.h"

using namespace assistants;
using namespace assistants::testing;
using namespace assistants::ui;

namespace {

// Shows a window and waits until it is the active one, so that focus
// moves as on a desktop.
void activate(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

class WindowsTest : public AssistantTest {
protected:
    void SetUp() override {
        AssistantTest::SetUp();
        gbCoefCargado = true;
        for (auto& m : gaCoeficientes) m.fill(QString());
    }
    // Clicks a button of the modal window that opens next.
    void clickWhenShown(const QString& button) {
        QTimer::singleShot(0, [button] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->text() == button) QTest::mouseClick(b, Qt::LeftButton);
        });
    }
};

TEST_F(WindowsTest, IgvAssistantTakesTypedDigitsOnly) {
    rates.rates = {{QStringLiteral("200101"), QStringLiteral("0.18")},
                   {QStringLiteral("200308"), QStringLiteral("0.19")}};
    model.setText(102, QStringLiteral("(1)"));
    AsisIgv w(model, params, rates);
    w.Form_Load(102);
    AsisIgvDialog dialog(w);
    dialog.show();
    activate(dialog);
    dialog.field(1)->setFocus();
    QTest::keyClicks(dialog.field(1), QStringLiteral("1a0-0.0"));
    EXPECT_EQ(dialog.field(1)->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.field(2)->text(), QStringLiteral("180"));
    EXPECT_EQ(dialog.field(10)->text(), QStringLiteral("180"));
    QTest::keyClick(dialog.field(1), Qt::Key_Return);
    EXPECT_TRUE(dialog.field(3)->hasFocus());
    EXPECT_EQ(dialog.field(1)->text(), QStringLiteral("1,000"));
    EXPECT_EQ(dialog.lblTasVig(1)->text(), QStringLiteral("18 %"));
    QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
    EXPECT_EQ(model.text(102), QStringLiteral("(1,000)"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(WindowsTest, Box127WindowOpensThroughTheRegistry) {
    declaration::registerFormWindow(QStringLiteral("frmAsi127"), [this](const auto&) {
        return showAssistantWindow(declaration::ModalWindow::frmAsi127, 0, model, params, rates);
    });
    gaCasAsi127[183] = QStringLiteral("1000");
    gaCasAsi127[186] = QStringLiteral("250");
    clickWhenShown(QStringLiteral("&Aceptar"));
    ASSERT_TRUE(declaration::openFormWindow(QStringLiteral("frmAsi127")).has_value());
    EXPECT_EQ(model.text(127), QStringLiteral("1,250"));
    declaration::unregisterFormWindow(QStringLiteral("frmAsi127"));
}

TEST_F(WindowsTest, CoefficientGridFollowsTypingAndOnlyItsButtonsCloseIt) {
    gsPeriodo = QStringLiteral("202003");
    gbCoefCargado = false;
    auto& coef = model.FrmCoeficiente;
    coef.ensureLoaded();
    {
        CoeficienteDialog dialog(coef);
        dialog.show();
        activate(dialog);
        EXPECT_EQ(dialog.rowLabel(1)->text(), QStringLiteral("04-2019"));
        EXPECT_TRUE(dialog.cell(12, 1)->isReadOnly());
        dialog.cell(1, 1)->setFocus();
        QTest::keyClicks(dialog.cell(1, 1), QStringLiteral("-800"));
        EXPECT_EQ(dialog.cell(1, 1)->text(), QStringLiteral("800"));
        EXPECT_EQ(dialog.txtCoe()->text(), QStringLiteral("1.0000"));
        dialog.cell(1, 3)->setFocus();
        QTest::keyClicks(dialog.cell(1, 3), QStringLiteral("200"));
        EXPECT_EQ(dialog.txtCoe()->text(), QStringLiteral("0.8000"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(model.text(173), QStringLiteral("0.8000"));
    EXPECT_EQ(gaCoeficientes[1][1], QStringLiteral("800"));
    coef.ensureLoaded();  // the next opening shows the accepted grid
    EXPECT_EQ(coef.cell(1, declaration::CoeficienteIgv::VenNoGra), QStringLiteral("200"));
    {
        CoeficienteDialog dialog(coef);
        dialog.show();
        dialog.cell(2, 1)->setFocus();
        QTest::keyClicks(dialog.cell(2, 1), QStringLiteral("5"));
        QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
    }
    EXPECT_EQ(model.text(173), QStringLiteral("0.8000"));
    coef.ensureLoaded();
    EXPECT_EQ(coef.cell(2, declaration::CoeficienteIgv::VenNac), QString());
    coef.Cancelar();
}

TEST_F(WindowsTest, SentDeclarationCoefficientGridIsReadOnly) {
    gsPeriodo = QStringLiteral("202003");
    gbHistorico = true;
    model.setText(173, QStringLiteral("0.5000"));
    auto& coef = model.FrmCoeficiente;
    coef.ensureLoaded();
    CoeficienteDialog dialog(coef);
    dialog.show();
    EXPECT_FALSE(dialog.cell(3, 2)->isEnabled());
    EXPECT_FALSE(dialog.aceptar()->isEnabled());
    QTest::mouseClick(dialog.cancelar(), Qt::LeftButton);
    EXPECT_EQ(model.text(173), QStringLiteral("0.5000"));
    gbHistorico = false;
}

TEST_F(WindowsTest, IncomeCoefficientWindowComputesAsTyped) {
    gsPeriodo = QStringLiteral("201503");
    model.answers.optRenta.setValue(declaration::renta::General, true);
    model.answers.optDl885.setValue(declaration::No, true);
    auto& coef = model.frmcoef1;
    coef.destroy();
    coef.ensureLoaded();
    CoeficienteRentaDialog dialog(coef);
    dialog.show();
    activate(dialog);
    dialog.txtDet()->setFocus();
    EXPECT_EQ(dialog.txtDet()->text(), QStringLiteral("0"));
    dialog.txtDet()->selectAll();
    QTest::keyClicks(dialog.txtDet(), QStringLiteral("1x000"));
    QTest::keyClick(dialog.txtDet(), Qt::Key_Return);
    EXPECT_TRUE(dialog.txtnetos()->hasFocus());
    EXPECT_EQ(dialog.txtDet()->text(), QStringLiteral("1,000"));
    dialog.txtnetos()->selectAll();
    QTest::keyClicks(dialog.txtnetos(), QStringLiteral("50000"));
    EXPECT_EQ(dialog.txtCoef()->text(), QStringLiteral("0.0187"));
    QTest::mouseClick(dialog.aceptar(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(gdCoefRenta, 0.0187);
    EXPECT_FALSE(coef.isLoaded());
}

}  // namespace
