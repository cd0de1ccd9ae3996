#pragma once
// The activity log's look and its file: the monospaced font that lines up the
// run's padded labels, the fixed line height, and the saved log's bytes.
#include <QFont>
#include <QStyledItemDelegate>
#include <string>

class QListWidget;

namespace zrml::ui {

// "Consolas" 9 pt where installed, else a scalable monospaced look-alike.
QFont logFont();

// Every log line is 14 pixels high, as designed for Consolas 9 pt; a fallback
// font that needs more gets its own line height, so that no glyph is cut.
class LogLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Writes every line of the list in the system code page, each followed by
// CR LF, without a byte-order mark, replacing a file of that name. Throws
// std::runtime_error naming the file when it cannot be written.
void writeLogFile(const std::string& fileName, const QListWidget& list);

} // namespace zrml::ui
