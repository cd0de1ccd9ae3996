#pragma once
// The activity log's look and its file: the monospaced font that lines up the
// run's padded labels, the fixed line height, and the saved log's bytes.
#include <QFont>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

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

// Every line of the list in the system code page, as the saved log holds them
// (the Save log command itself is zrml::SaveLog, shared with the Windows program).
std::vector<std::string> logLines(const QListWidget& list);

} // namespace zrml::ui
