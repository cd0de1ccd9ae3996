/*
 * Finds where the widget's own style draws a row's check box and sends a mouse click to that spot.
 */
#include "tests/support/QtTestSupport.h"

#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

namespace zrml::test {

void clickCheckBox(QListWidget* list, int row, Qt::MouseButton button)
{
    QListWidgetItem* item = list->item(row);
    QStyleOptionViewItem opt;
    opt.initFrom(list);
    opt.rect = list->visualItemRect(item);
    // The style reserves room for a box only when HasCheckIndicator is set, and the text beside it
    // affects the layout.
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = item->text();
    opt.checkState = item->checkState();
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    QTest::mouseClick(list->viewport(), button, {}, box.center());
}

} // namespace zrml::test
