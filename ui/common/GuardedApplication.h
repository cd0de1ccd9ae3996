#pragma once
// The application object. An exception that leaves an event handler is shown
// in an error box and the program goes on, as a desktop user expects; Qt
// itself would end the program.
#include <QApplication>
#include <functional>

namespace zrml::ui {

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error that escaped from an event handler or from start-up.
    static void showException(const QString& message);
};

// Runs an event handler; an error leaving it goes to the application's error
// box. Handlers connected to signals use it, because an exception must not
// pass through Qt's signal delivery.
void runGuarded(const std::function<void()>& handler);

} // namespace zrml::ui
