/*
 * Passes Qt's event delivery through runGuarded, which catches what a handler throws and hands its
 * text to an error box.
 */
#include "ui/common/GuardedApplication.h"

#include <exception>

#include "ui/common/CodePageText.h"
#include "ui/common/MessageBoxes.h"

namespace zrml::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the delivery throws, so Qt takes the event as not handled.
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // Error texts are 8-bit text in the system code page, like every message.
        GuardedApplication::showException(fromCodePage(e.what()));
    } catch (...) {
        GuardedApplication::showException(QStringLiteral("Unknown error."));
    }
}

void GuardedApplication::showException(const QString& message)
{
    // activeWindow is null while no window of the program is active, as during start-up.
    MessageBoxes::showError(QApplication::activeWindow(), message);
}

} // namespace zrml::ui
