#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/qt_messagebox.h"

using namespace platform;

// With nobody at a display, a box must not wait for a click: it answers
// with its default button.
TEST(QtMessageBoxes, WithoutADisplayAnswersTheDefaultButton) {
    ASSERT_FALSE(haveDisplay());
    QtMessageBoxes boxes;
    EXPECT_EQ(boxes.show("¿Borrar?", vbYesNo | vbQuestion | vbDefaultButton2, "Confirmar"), vbNo);
    EXPECT_EQ(boxes.show("¿Grabar?", vbYesNoCancel | vbQuestion, "Confirmar"), vbYes);
    EXPECT_EQ(boxes.show("Hecho", vbOKOnly, "Mensaje"), vbOK);
    EXPECT_EQ(boxes.show("x", vbOKCancel | vbDefaultButton2, "t"), vbCancel);
}

// Texts and titles come from data: a taxpayer number such as "<h1>BIG"
// is shown as it is written, never as markup.
TEST(QtMessageBoxes, ShowTextAsPlainText) {
    QMessageBox box;
    const auto buttons =
        prepareMessageBox(box, "RUC <h1>BIG</h1> &amp;", vbYesNo | vbDefaultButton2, "<b>t</b>");
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.text(), "RUC <h1>BIG</h1> &amp;");
    EXPECT_EQ(box.windowTitle(), "<b>t</b>");
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), buttons.at(1).first);
    const QList<QLabel*> labels = box.findChildren<QLabel*>();
    bool found = false;
    for (QLabel* l : labels) {
        if (l->text() != box.text()) continue;
        found = true;
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
    EXPECT_TRUE(found);
}
