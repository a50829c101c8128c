// The four text panels of the main window's status bar, reachable from
// any window without knowing the main window: the main window installs
// its bar at its load; tests install a recorder. With nothing installed
// the texts are kept here, so a read gives back what was written.
#pragma once

#include <QString>

namespace core {

enum class StatusPanel { Formulario = 0, Periodo = 1, Nombre = 2, Documento = 3 };

class StatusPanels {
public:
    virtual ~StatusPanels() = default;
    virtual void setPanel(StatusPanel panel, const QString& text) = 0;
    virtual QString panel(StatusPanel panel) const = 0;
    // Empties the four panels.
    void clear() {
        for (int i = 0; i < 4; ++i) setPanel(static_cast<StatusPanel>(i), QString());
    }
};

// Panels that only keep their texts (the default, and a recorder for tests).
class MemoryStatusPanels : public StatusPanels {
public:
    void setPanel(StatusPanel panel, const QString& text) override {
        texts_[static_cast<int>(panel)] = text;
    }
    QString panel(StatusPanel panel) const override { return texts_[static_cast<int>(panel)]; }

private:
    QString texts_[4];
};

// The installed panels (never null).
StatusPanels& statusPanels();
// Installs panels (not owned); nullptr goes back to the default.
void installStatusPanels(StatusPanels* panels);

}  // namespace core
