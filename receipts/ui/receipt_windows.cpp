/*
 * Registers the openers of the worker and the fee-receipt windows with the declaration form. The
 * first builds a WorkerDialog on the stack, publishes it in gOpenWorker and runs its window
 * modally. When that dialog asks for a receipt, the request goes back through the registry to the
 * second opener, which attaches a ReceiptDialog to the published worker.
 */
#include "receipts/ui/receipt_windows.h"

#include <QApplication>
#include <optional>

#include "declaration/details/action_writes.h"
#include "declaration/form_windows.h"
#include "receipts/receipt_dialog.h"
#include "receipts/ui/frm61501.h"
#include "receipts/ui/frm61502.h"
#include "receipts/worker_dialog.h"

namespace receipts {

namespace {

// The worker dialog on screen, whose fee receipts "Frm61502" enters.
WorkerDialog* gOpenWorker = nullptr;

}  // namespace

void installReceiptWindows(declaration::DeclarationModel& model, platform::Database& db) {
    declaration::registerFormWindow(QStringLiteral("Frm61501"),
                                    [&model, &db](const declaration::WindowFields& fields) {
                                        WorkerDialog worker(model, db, fields);
                                        worker.openReceiptDialog = [] {
                                            declaration::openFormWindow(QStringLiteral("Frm61502"));
                                        };
                                        WorkerDialog* previous = gOpenWorker;
                                        gOpenWorker = &worker;
                                        // Puts the earlier pointer back however the opener ends,
                                        // an exception during loading included. It is declared
                                        // after worker and so destroyed before it, which keeps
                                        // gOpenWorker from pointing at a dead dialog.
                                        struct Back {
                                            WorkerDialog* previous;
                                            ~Back() { gOpenWorker = previous; }
                                        } back{previous};
                                        std::optional<ui::Frm61501> window;
                                        {
                                            // The load is part of the action that opens the window:
                                            // a part it cannot read or copy gives that action up,
                                            // and the window is not shown.
                                            declaration::details::ActionWrites loading(db);
                                            // The window is held in an optional so that it can be
                                            // built inside the loading block and still live for
                                            // exec, which must run after that block has ended.
                                            window.emplace(worker, QApplication::activeWindow());
                                            loading.finish();
                                        }
                                        // Loading may already have closed the dialog, in which
                                        // case no window is run.
                                        if (!worker.closed()) window->exec();
                                        return QString();
                                    });
    declaration::registerFormWindow(QStringLiteral("Frm61502"),
                                    [](const declaration::WindowFields&) {
                                        // A receipt belongs to a worker, so without an open worker
                                        // dialog nothing is opened.
                                        if (!gOpenWorker) return QString();
                                        ReceiptDialog receipt(*gOpenWorker);
                                        ui::Frm61502 window(receipt, QApplication::activeWindow());
                                        if (!receipt.closed()) window.exec();
                                        return QString();
                                    });
}

}  // namespace receipts
