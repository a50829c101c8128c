/*
 * Shows four dialogs one after another against a test database and checks that their window flags
 * offer no close, minimize or maximize button, that they are modal and that they cannot be
 * resized.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/ui/lookup_bancos.h"
#include "core/ui/lookup_tasas.h"
#include "core/ui/lookup_ubigeo.h"
#include "shell/about_box.h"
#include "tests/shell/installation_fixture.h"
#include "tests/support/scripted_messages.h"

namespace {

// The lookups and the about box are fixed dialogs: no control box, no
// minimize or maximize button, and a border that cannot be resized.
TEST(FixedDialogs, NoControlBoxAndAFixedSize) {
    shelltest::Installation install;
    testsupport::ScriptedMessages boxes;
    goBaseDatos = install.db.get();
    const struct {
        const char* name;
        std::function<QDialog*()> make;
    } dialogs[] = {
        {"FrmConsTasas", [] { return new FrmConsTasas(); }},
        {"FrmConsultas", [] { return new FrmConsultas(); }},
        {"FrmUBIGEO", [] { return new FrmUBIGEO(UbigeoFormSide{}); }},
        {"frmAcercade", [] { return new frmAcercade(); }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        // Owned per pass, so one dialog is destroyed before the next is made.
        std::unique_ptr<QDialog> dialog(d.make());
        dialog->show();
        QApplication::processEvents();
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(dialog->isModal());
        // Qt keeps a widget between its minimum and maximum size, so equal values leave it a
        // single size.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the border is fixed";
        dialog->hide();
    }
    // The global borrows the database that `install` owns, and `install` is destroyed as the test
    // returns.
    goBaseDatos = nullptr;
}

}  // namespace
