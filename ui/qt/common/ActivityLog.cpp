#include "ui/qt/common/ActivityLog.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QStringList>
#include <algorithm>

#include "ui/qt/common/CodePageText.h"

namespace zrml::ui {

QFont logFont()
{
    // Scalable monospaced families first: the system's fixed font may be an X
    // bitmap font on a bare machine.
    const QStringList families = QFontDatabase::families();
    for (const char* name :
         {"Consolas", "DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Courier New"}) {
        if (families.contains(QString::fromLatin1(name)))
            return QFont(QString::fromLatin1(name), 9);
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(9);
    return fixed;
}

QSize LogLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(14, option.fontMetrics.height())};
}

std::vector<std::string> logLines(const QListWidget& list)
{
    std::vector<std::string> lines;
    lines.reserve(std::size_t(list.count()));
    for (int i = 0; i < list.count(); ++i)
        lines.push_back(toCodePage(list.item(i)->text()));
    return lines;
}

} // namespace zrml::ui
