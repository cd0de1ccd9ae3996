#pragma once
// The application object. An exception that leaves an event handler is shown
// in an error box and the program goes on, as a desktop user expects; Qt
// itself would end the program.
#include <QApplication>
#include <QHash>
#include <functional>

namespace zrml::ui {

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error that escaped from an event handler or from start-up.
    static void showException(const QString& message);

    // For a window's key preview: true the first time it is asked about a key
    // press, false whenever the same press comes by again on its way from the
    // focused control up through the parents. The press is told by the event
    // itself, never by the focus, which a modal window that the preview opens
    // may leave elsewhere until its loop has ended. Under another application
    // class every question is answered with true.
    static bool firstPreviewOf(const QEvent* keyPress);

private:
    // Key presses whose delivery has not ended yet, and whether a preview has seen them.
    QHash<const QEvent*, bool> keysInDelivery_;
};

// Runs an event handler; an error leaving it goes to the application's error
// box. Handlers connected to signals use it, because an exception must not
// pass through Qt's signal delivery.
void runGuarded(const std::function<void()>& handler);

} // namespace zrml::ui
