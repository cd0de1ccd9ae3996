#include "ui/qt/common/Controls.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include "ui/qt/common/CodePageText.h"

namespace zrml::ui {

QToolButton* makeFlatSpeedButton(QWidget* parent, const char* name, const char* hint, Glyph glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(glyphIcon(glyph));
    b->setIconSize(QSize(glyphSize(glyph), glyphSize(glyph)));
    b->resize(25, 25);
    return b;
}

QAction* addMenuItem(QMenu* menu, const char* caption, const char* hint)
{
    QAction* a = menu->addAction(QLatin1String(caption));
    if (*hint) {
        a->setToolTip(QLatin1String(hint));
        a->setStatusTip(QLatin1String(hint));
    }
    return a;
}

std::vector<desktop::DroppedName> droppedNames(const QMimeData* data)
{
    std::vector<desktop::DroppedName> names;
    for (const QUrl& url : data ? data->urls() : QList<QUrl>())
        names.push_back(
            {toCodePage(url.isLocalFile() ? url.toLocalFile() : url.toString()), url.isLocalFile()});
    return names;
}

} // namespace zrml::ui
