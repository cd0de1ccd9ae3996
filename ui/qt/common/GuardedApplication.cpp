#include "ui/qt/common/GuardedApplication.h"

#include <exception>

#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/MessageBoxes.h"

namespace zrml::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // A key press goes to its window, then to the focused control and up
    // through the parents, all inside the outermost call for it.
    const bool outermostKey = event->type() == QEvent::KeyPress && !keysInDelivery_.contains(event);
    if (outermostKey)
        keysInDelivery_.insert(event, false);
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    if (outermostKey)
        keysInDelivery_.remove(event);
    return handled;
}

bool GuardedApplication::firstPreviewOf(const QEvent* keyPress)
{
    auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
    if (!app)
        return true;
    const auto found = app->keysInDelivery_.find(keyPress);
    if (found == app->keysInDelivery_.end())
        return true;
    if (found.value())
        return false;
    found.value() = true;
    return true;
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
    MessageBoxes::showError(QApplication::activeWindow(), message);
}

} // namespace zrml::ui
