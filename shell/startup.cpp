#include "shell/startup.h"

#include <QGuiApplication>
#include <QPointer>
#include <memory>

#include "platform/messagebox.h"
#include "platform/program_end.h"
#include "platform/ui/x11_windows.h"
#include "platform/utilitario.h"
#include "shell/main_window.h"

namespace shell {

namespace {

class X11WindowSource : public core::WindowSource {
public:
    QList<core::TopWindow> topLevelWindows() override {
        QList<core::TopWindow> result;
        for (const platform::X11Window& w : platform::x11TopLevelWindows())
            result.append({static_cast<quintptr>(w.id), w.title, w.className, w.visible});
        return result;
    }
    void requestClose(quintptr handle) override {
        platform::x11CloseWindow(static_cast<unsigned long>(handle));
    }
};

}  // namespace

core::WindowSource& defaultWindowSource() {
    static X11WindowSource x11;
    static core::PresenceWindowSource presence;
    static const bool useX11 =
        QGuiApplication::platformName() == QLatin1String("xcb") && platform::x11Available();
    if (useX11) return x11;
    return presence;
}

MDIFrm* Main(StartupEnvironment& environment) {
    core::cWindows windows(environment.windows);

    platform::Utilitario* utilitario =
        environment.makeUtilitario ? environment.makeUtilitario() : new platform::Utilitario();
    if (!utilitario) {
        platform::MsgBox(QStringLiteral("No se pudo crear el objeto de soporte del Nexaro del MXR. "
                                        "Verifique la instalación del MXR."),
                         platform::vbCritical | platform::vbOKOnly,
                         QStringLiteral("Error al ejecutar el módulo"));
        platform::endProgram(1);
    }
    // Kept for the whole run and owned here: a later start-up (the tests
    // run several) replaces it, and the process's end frees it.
    static std::unique_ptr<platform::Utilitario> owned;
    platform::setUtilitario(utilitario);
    owned.reset(utilitario);

    if (!windows.CorreApp(QString::fromLatin1(kHostWindowTitle))) {
        platform::MsgBox(QStringLiteral("Debe ejecutar este módulo desde el Nexaro del MXR"),
                         platform::vbCritical | platform::vbOKOnly,
                         QStringLiteral("Error al ejecutar el módulo"));
        platform::endProgram(1);
    }

    if (environment.lock && !environment.lock->acquire()) {
        // A lock that cannot be had is no running copy: say what stands in
        // the way.
        const QString problem = environment.lock->problem();
        if (problem.isEmpty())
            platform::MsgBox(QStringLiteral("La Aplicación ya se encuentra en ejecución"),
                             platform::vbInformation | platform::vbOKOnly,
                             QString::fromLatin1(kInstanceTitle));
        else
            platform::MsgBox(problem, platform::vbCritical | platform::vbOKOnly,
                             QString::fromLatin1(kInstanceTitle));
        platform::endProgram(1);
    }

    if (environment.showMainWindow) return environment.showMainWindow();
    auto* window = new MDIFrm();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Form_Load();
    return window;
}

}  // namespace shell

void CerrarFormularios() {
    MDIFrm* frame = mainWindow();
    if (!frame) return;
    // Each round unloads the active child; one that refuses to go is left
    // behind so that the loop ends.
    for (int guard = 0; guard < 1000; ++guard) {
        QPointer<QWidget> child = frame->activeChild();
        if (!child) return;
        try {
            child->close();
        } catch (...) {
            // Errors of an unload are passed over.
        }
        if (child && !child->isHidden()) child->hide();
    }
}
