#include "ui/common/GuardedApplication.h"

#include <exception>

#include "ui/common/MessageBoxes.h"

namespace zrml::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(QString::fromUtf8(e.what()));
    } catch (...) {
        showException(QStringLiteral("Unknown error."));
    }
    return false;
}

void GuardedApplication::showException(const QString& message)
{
    MessageBoxes::showError(QApplication::activeWindow(), message);
}

} // namespace zrml::ui
