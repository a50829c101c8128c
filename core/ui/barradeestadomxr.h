// The maker's status bar of the main window: four text panels (form code,
// period "MM/YYYY", taxpayer's name, document number) and one numeric
// setting.
#pragma once

#include <QStatusBar>

class QLabel;

class BarradeEstadoMXR : public QStatusBar {
    Q_OBJECT
    Q_PROPERTY(QString Formulario READ Formulario WRITE setFormulario)
    Q_PROPERTY(QString Periodo READ Periodo WRITE setPeriodo)
    Q_PROPERTY(QString RazonSocial READ RazonSocial WRITE setRazonSocial)
    Q_PROPERTY(QString Documento READ Documento WRITE setDocumento)
    Q_PROPERTY(int Modo READ Modo WRITE setModo)
public:
    enum Panel { PanelFormulario = 0, PanelPeriodo = 1, PanelRazonSocial = 2, PanelDocumento = 3 };

    explicit BarradeEstadoMXR(QWidget* parent = nullptr);

    // The text written last into a panel.
    QString panelText(Panel panel) const;
    void setPanelText(Panel panel, const QString& text);

    QString Formulario() const { return panelText(PanelFormulario); }
    void setFormulario(const QString& t) { setPanelText(PanelFormulario, t); }
    QString Periodo() const { return panelText(PanelPeriodo); }
    void setPeriodo(const QString& t) { setPanelText(PanelPeriodo, t); }
    QString RazonSocial() const { return panelText(PanelRazonSocial); }
    void setRazonSocial(const QString& t) { setPanelText(PanelRazonSocial, t); }
    QString Documento() const { return panelText(PanelDocumento); }
    void setDocumento(const QString& t) { setPanelText(PanelDocumento, t); }

    // The numeric setting (the main window's load writes 1).
    int Modo() const { return modo_; }
    void setModo(int modo) { modo_ = modo; }

private:
    QLabel* panels_[4];
    int modo_ = 0;
};
