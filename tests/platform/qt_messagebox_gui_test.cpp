#include <gtest/gtest.h>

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
