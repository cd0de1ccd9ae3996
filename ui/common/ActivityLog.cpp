/*
 * Chooses the log's font, sets its row height and writes its lines to a file. The bytes are
 * gathered in memory before the file is opened, so an old file is not emptied until all lines have
 * been converted.
 */
#include "ui/common/ActivityLog.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ui/common/CodePageText.h"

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
    // The base class's width is kept, so long lines can scroll; a font 12 high gives 14, one 17
    // high gives 17.
    return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(14, option.fontMetrics.height())};
}

void writeLogFile(const std::string& fileName, const QListWidget& list)
{
    std::string bytes;
    for (int i = 0; i < list.count(); ++i) {
        bytes += toCodePage(list.item(i)->text());
        bytes += "\r\n";
    }
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        throw std::runtime_error("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Kept now, because fclose may change errno.
    const int writeError = errno;
    // fclose writes out what is still buffered, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw std::runtime_error("Cannot write file \"" + fileName + "\". " +
                                 std::strerror(written ? errno : writeError));
}

} // namespace zrml::ui
