// The filtered field offscreen: a text that arrives in one piece passes the
// same key handler as typed keys, by every route, and is taken whole or not
// at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "core/ui/filtered_edit.h"
#include "declaration/widgets/model_edit.h"
#include "platform/utilitario.h"
#include "tests/support/paste_routes.h"

namespace {

using declaration::ModelEdit;
using testsupport::Paste;

// The kinds of key handling the windows give their fields.
enum class Kind { Amount, Decimal, Document, UpperName, Digits, Date, VoucherAmount };

std::function<void(int&)> handlerOf(Kind kind, const QLineEdit* field) {
    const platform::Utilitario* u = platform::goUtilitario();
    switch (kind) {
        case Kind::Amount:  // numeric filter, no point (assistants, box 336)
            return [u](int& k) {
                if (const int a = u->FiltraTeclaNumerica(k, false))
                    k = a;
                else
                    k = 0;
            };
        case Kind::Decimal:  // numeric filter with the point
            return [u](int& k) { k = u->FiltraTeclaNumerica(k, true); };
        case Kind::Document:  // series and numbers
            return [u](int& k) {
                if (!u->FiltraTeclaDocumento(k, false, false)) k = 0;
            };
        case Kind::UpperName:  // converted to upper case, then a name's keys
            return [u](int& k) {
                k = u->ConvierteTecla(k);
                k = u->FiltraTeclaNombre(k, false);
            };
        case Kind::Digits:  // the coefficient cells: digits and backspace
            return [](int& k) {
                if (!(k == 8 || (k >= '0' && k <= '9'))) k = 0;
            };
        case Kind::Date:  // a masked date whose handler acts on Enter only
            return [](int&) {};
        case Kind::VoucherAmount:  // a thirteenth character becomes the point
            return [u, field](int& k) {
                if (field->text().size() == 12 && !field->text().contains(QLatin1Char('.')) &&
                    k != 8)
                    k = '.';
                else
                    k = u->FiltraTeclaNumerica(k, true);
            };
    }
    return {};
}

struct Case {
    const char* what;
    Kind kind;
    const char* start;  // the field's text; "*" before it selects it all
    int limit;          // the model field's typing limit, the other's width
    const char* pasted;
    const char* expected;
};

const Case kCases[] = {
    {"an amount takes digits", Kind::Amount, "", 0, "1500", "1500"},
    {"an amount refuses a sign", Kind::Amount, "", 0, "-500", ""},
    {"an amount refuses letters after digits", Kind::Amount, "7", 0, "-5x", "7"},
    {"an amount refuses separators", Kind::Amount, "", 0, "1,500", ""},
    {"a copied cell brings its line end", Kind::Amount, "", 0, "1500\r\n", "1500"},
    {"a tab inside is no key of the field", Kind::Amount, "", 0, "15\t00", ""},
    {"a decimal amount takes its point", Kind::Decimal, "", 0, "12.50", "12.50"},
    {"a decimal amount refuses a comma", Kind::Decimal, "", 0, "12,50", ""},
    {"a document number takes letters and dashes", Kind::Document, "", 0, "F0-1", "F0-1"},
    {"a document number refuses a slash", Kind::Document, "", 0, "F0/1", ""},
    {"a name is turned to upper case", Kind::UpperName, "", 0, "perez", "PEREZ"},
    {"a name refuses digits", Kind::UpperName, "", 0, "perez2", ""},
    {"the coefficient cell refuses a minus", Kind::Digits, "", 0, "-500", ""},
    {"the coefficient cell takes digits", Kind::Digits, "", 0, "500", "500"},
    {"a text past the limit is refused whole", Kind::Amount, "12", 4, "345", "12"},
    {"a text up to the limit is taken", Kind::Amount, "12", 4, "34", "1234"},
    {"the selection gives way to the text", Kind::Amount, "*999", 3, "12", "12"},
    {"a text wider than the field is refused whole", Kind::Digits, "", 12, "1234567890123", ""},
    {"a digit the keys would turn into the point refuses the text", Kind::VoucherAmount, "", 0,
     "1234567890123", ""},
    {"a point typed in its place is taken", Kind::VoucherAmount, "", 0, "123456789012.5",
     "123456789012.5"},
    {"a masked date takes its digits", Kind::Date, "", 0, "15/04/2024", "15/04/2024"},
    {"a masked date takes digits over its separators", Kind::Date, "", 0, "15042024", "15/04/2024"},
    {"a masked date refuses letters", Kind::Date, "", 0, "ab/2024", ""},
    {"a masked date refuses a text it would take in part", Kind::Date, "", 0, "12a", ""},
    {"a separator that would skip a blank is refused", Kind::Date, "", 0, "1/04/2024", ""},
    {"a text longer than the mask is refused", Kind::Date, "", 0, "15/04/20245", ""},
    {"a masked date refuses full-width digits", Kind::Date, "", 0,
     "\uFF10\uFF11/\uFF10\uFF12/\uFF12\uFF10\uFF12\uFF14", ""},
    {"a masked date refuses Arabic-Indic digits", Kind::Date, "", 0, "\u0661\u0665042024", ""},
    {"a masked date refuses a superscript digit after its own", Kind::Date, "", 0, "1\u00B2", ""},
};

class FilteredEditTest : public ::testing::Test {
protected:
    void SetUp() override { QApplication::clipboard()->clear(); }
};

// Every route, for the field with a context menu and for the model's field
// without one.
TEST_F(FilteredEditTest, PastedTextPassesTheKeyHandlerWholeOrNotAtAll) {
    for (const Case& c : kCases) {
        for (const bool modelField : {false, true}) {
            for (Paste route : testsupport::pasteRoutes()) {
                SCOPED_TRACE(std::string(c.what) + (modelField ? ", model field, " : ", ") +
                             testsupport::routeName(route));
                std::unique_ptr<FilteredEdit> field;
                if (modelField) {
                    auto* m = new ModelEdit(nullptr, c.kind == Kind::Date);
                    m->typingLimit = c.limit;
                    field.reset(m);
                } else {
                    field = std::make_unique<FilteredEdit>();
                    if (c.kind == Kind::Date) field->setInputMask(QStringLiteral("99/99/9999;_"));
                    if (c.limit) field->setMaxLength(c.limit);
                }
                QString start = QString::fromUtf8(c.start);
                const bool selectAll = start.startsWith(QLatin1Char('*'));
                if (selectAll) start.remove(0, 1);
                // A drop goes to its point, not over the selection.
                if (selectAll && route == Paste::Drop) continue;
                field->setText(start);
                field->onKeyPress = handlerOf(c.kind, field.get());
                QStringList edits;
                field->onEdited = [&edits](const QString& t) { edits << t; };
                field->show();
                QApplication::setActiveWindow(field.get());
                field->setFocus();
                if (selectAll)
                    field->selectAll();
                else if (c.kind == Kind::Date)
                    field->home(false);
                else
                    field->end(false);
                if (!testsupport::paste(field.get(), route, QString::fromUtf8(c.pasted))) continue;
                const QString expected = QString::fromUtf8(c.expected);
                EXPECT_EQ(field->modelText(), c.kind == Kind::Date && expected.isEmpty()
                                                  ? QStringLiteral("__/__/____")
                                                  : expected);
                if (expected == start)
                    EXPECT_TRUE(edits.isEmpty() || edits.last() == start)
                        << "a refused text leaves the model as it was";
                else
                    EXPECT_EQ(edits.value(edits.size() - 1), expected)
                        << "the model hears of the text";
            }
        }
    }
}

// A masked field takes only 0 to 9 from the keys: any other digit is
// refused as a letter is, and the field goes on from where it was.
TEST_F(FilteredEditTest, MaskedFieldsTypeOnlyDigitsZeroToNine) {
    const struct {
        const char* mask;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"99/99/9999;_", "\uFF10\uFF11/\uFF10\uFF12/\uFF12\uFF10\uFF12\uFF14", "__/__/____"},
        {"99/99/9999;_", "1\uFF15x\u00B24", "14/__/____"},
        {"99/9999;_", "0\u0663\u2168", "0_/____"},
        {"99/9999;_", "\uFF1003\u00B9202\uFF124", "03/2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (const bool modelField : {false, true}) {
            std::unique_ptr<FilteredEdit> field;
            if (modelField) {
                auto* m = new ModelEdit;
                m->setMask(QLatin1String(c.mask));
                field.reset(m);
            } else {
                field = std::make_unique<FilteredEdit>();
                field->setInputMask(QLatin1String(c.mask));
            }
            QStringList edits;
            field->onEdited = [&edits](const QString& t) { edits << t; };
            field->show();
            QApplication::setActiveWindow(field.get());
            field->setFocus();
            field->home(false);
            testsupport::typeCharacters(field.get(), QString::fromUtf8(c.typed));
            EXPECT_EQ(field->modelText(), QLatin1String(c.shown));
            EXPECT_EQ(edits.value(edits.size() - 1, field->modelText()), field->modelText())
                << "the model holds what the field shows";
        }
    }
}

// A key whose text Qt would type despite its modifiers (as AltGr gives)
// passes the handler too.
TEST_F(FilteredEditTest, ModifiedKeysThatTypeTextPassTheHandler) {
    FilteredEdit field;
    field.onKeyPress = handlerOf(Kind::Amount, &field);
    field.show();
    field.setFocus();
    const Qt::KeyboardModifiers typing[] = {Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier};
    for (const Qt::KeyboardModifiers modifiers : typing) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, modifiers, QStringLiteral("x"));
        QApplication::sendEvent(&field, &press);
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, modifiers, QStringLiteral("5"));
        QApplication::sendEvent(&field, &digit);
    }
    EXPECT_EQ(field.text(), QStringLiteral("55"));
    QKeyEvent euro(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QString(QChar(0x20AC)));
    QApplication::sendEvent(&field, &euro);
    EXPECT_EQ(field.text(), QStringLiteral("55")) << "a character past Latin-1 is filtered too";
}

// The field's focus handlers run for a move inside its window, also for a
// click that brings the window back from another program (the window lost
// the keyboard, and the click comes before the window has it again): the
// field left runs its leaving handler once, then the click goes on. A
// window that only gets the keyboard back runs nothing.
TEST_F(FilteredEditTest, AClickBackFromAnotherProgramIsAMoveOfTheUsers) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new FilteredEdit;
    auto* second = new FilteredEdit;
    auto* button = new QPushButton(QStringLiteral("Grabar"));
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                       static_cast<QWidget*>(button)})
        layout->addWidget(w);
    QStringList ran;
    first->onGotFocus = [&] { ran << QStringLiteral("first in"); };
    first->onLostFocus = [&] { ran << QStringLiteral("first out"); };
    second->onGotFocus = [&] { ran << QStringLiteral("second in"); };
    second->onLostFocus = [&] { ran << QStringLiteral("second out"); };
    QObject::connect(button, &QPushButton::clicked, [&] { ran << QStringLiteral("clicked"); });
    window.show();
    // Another program takes the keyboard; null: the window gets it back
    // with no click.
    const struct {
        const char* what;
        QWidget* clicked;
        const char* ran;
        QWidget* focus;
    } cases[] = {
        {"the keyboard back", nullptr, "", first},
        {"a click back on the same field", first, "", first},
        {"a click back on another field", second, "first out, second in", second},
        {"a click back on a button", button, "first out, clicked", button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(&window);
        first->setFocus(Qt::MouseFocusReason);
        ran.clear();
        QApplication::setActiveWindow(nullptr);
        if (c.clicked)
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              c.clicked->mapTo(&window, c.clicked->rect().center()));
        else
            QApplication::setActiveWindow(&window);
        EXPECT_EQ(ran.join(QLatin1String(", ")).toStdString(), c.ran);
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), c.focus);
    }
}

}  // namespace
