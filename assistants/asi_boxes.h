// The assistants of box 127 (frmAsi127: exports of goods and services)
// and of box 301 (frmAsi301: the agrarian cooperative partner's 1.5 %).
// Their fields are kept by box number; they have no loading flag, so the
// fills at opening run the change rules.
#pragma once

#include <QString>
#include <map>

#include "assistants/assistant_field.h"

namespace declaration {
class DeclarationModel;
}

namespace assistants {

// What both windows share: fields by box number and their entry rules.
class BoxAssistant {
public:
    explicit BoxAssistant(declaration::DeclarationModel& model) : model_(model) {}
    virtual ~BoxAssistant() = default;

    WindowHooks hooks;
    QString caption;
    std::map<int, Field> txtvalor;

    // A field's text as typed or written; its change handler runs when it
    // differs.
    void setText(int box, const QString& text);
    virtual void txtvalor_Change(int box) = 0;
    void txtvalor_GotFocus(int box);
    void txtvalor_KeyPress(int box, int& keyAscii);
    virtual void txtvalor_LostFocus(int box);
    // 0 Aceptar (writes back), 1 Salir; the window then closes.
    void cmdAceptar_Click(int index);
    virtual void GraboArray() = 0;

protected:
    Field& f(int box) { return txtvalor[box]; }
    void changed() {
        if (hooks.changed) hooks.changed();
    }
    // Sum of two fields into a third: empty when both are blank, a
    // negative sum shown as 0.
    void total(int a, int b, int into);
    declaration::DeclarationModel& model_;
};

class Asi127 : public BoxAssistant {
public:
    explicit Asi127(declaration::DeclarationModel& model) : BoxAssistant(model) {}
    void Form_Load();
    void Cargo127();
    void CalcularBase();
    void txtvalor_Change(int box) override;
    void txtvalor_LostFocus(int box) override;
    void GraboArray() override;
};

class Asi301 : public BoxAssistant {
public:
    explicit Asi301(declaration::DeclarationModel& model) : BoxAssistant(model) {}
    std::map<int, QString> rates;  // by base box: "0.015"
    void Form_Load();
    void Cargo301();
    void CalcularBase();
    void CalcularTributo();
    void txtvalor_Change(int box) override;
    void GraboArray() override;
};

}  // namespace assistants
