#include "ui/qt/common/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zrml::ui {

namespace {

// The main window's speed buttons, 20 x 20.
void drawToolbarGlyph(QPainter& p, Glyph glyph, bool enabled)
{
    const QColor outline = enabled ? QColor(40, 40, 40) : QColor(150, 150, 150);
    auto fill = [enabled](QColor c) { return enabled ? c : QColor(200, 200, 200); };
    switch (glyph) {
    default:
        break;
    case Glyph::Open: {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill(QColor(214, 170, 60)));
        QPainterPath back;
        back.moveTo(2.5, 5.5);
        back.lineTo(7.5, 5.5);
        back.lineTo(9.5, 7.5);
        back.lineTo(16.5, 7.5);
        back.lineTo(16.5, 16.5);
        back.lineTo(2.5, 16.5);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(fill(QColor(246, 208, 96)));
        p.drawPolygon(QPolygonF({{4.5, 10.5}, {19.5, 10.5}, {16.5, 16.5}, {2.5, 16.5}}));
        p.setPen(QPen(enabled ? QColor(30, 110, 200) : outline, 1.6));
        p.drawLine(QPointF(13.5, 2), QPointF(13.5, 7));
        p.drawLine(QPointF(11.5, 4), QPointF(13.5, 2));
        p.drawLine(QPointF(15.5, 4), QPointF(13.5, 2));
        break;
    }
    case Glyph::Save: {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill(QColor(50, 90, 170)));
        p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
        p.setBrush(fill(QColor(235, 235, 235)));
        p.drawRect(QRectF(5.5, 2.5, 9, 6));
        p.setBrush(fill(QColor(120, 120, 130)));
        p.drawRect(QRectF(5.5, 11.5, 9, 6));
        p.setPen(Qt::NoPen);
        p.setBrush(outline);
        p.drawRect(QRectF(11, 3.5, 2, 4));
        break;
    }
    case Glyph::Clear: {
        p.setPen(QPen(outline, 1));
        p.setBrush(fill(Qt::white));
        p.drawPolygon(QPolygonF({{4.5, 2.5}, {12.5, 2.5}, {15.5, 5.5}, {15.5, 17.5}, {4.5, 17.5}}));
        p.setPen(QPen(outline, 0.8));
        for (double y : {7.5, 10.0, 12.5})
            p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
        p.setPen(QPen(enabled ? QColor(200, 30, 30) : outline, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(18, 18));
        p.drawLine(QPointF(18, 10), QPointF(10, 18));
        break;
    }
    }
}

// The selection dialog's buttons, 16 x 16; the disabled look is the same
// shape in grey.
void drawDialogGlyph(QPainter& p, Glyph glyph, bool enabled)
{
    const bool disabled = !enabled;
    const QColor grey(150, 150, 150);
    auto pick = [&](QColor c) { return disabled ? grey : c; };
    switch (glyph) {
    default:
        break;
    case Glyph::SelectAll:
    case Glyph::UnselectAll:
        p.setPen(QPen(pick(QColor(40, 40, 40)), 1));
        p.setBrush(disabled ? QColor(235, 235, 235) : Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        if (glyph == Glyph::SelectAll) {
            p.setPen(QPen(pick(QColor(0, 120, 0)), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5)}));
        }
        break;
    case Glyph::Remove:
        p.setPen(QPen(pick(QColor(200, 30, 30)), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Glyph::Keep:
        p.setPen(Qt::NoPen);
        p.setBrush(pick(QColor(30, 140, 60)));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
        break;
    }
}

bool isToolbarGlyph(Glyph glyph)
{
    return glyph == Glyph::Open || glyph == Glyph::Save || glyph == Glyph::Clear;
}

} // namespace

int glyphSize(Glyph glyph)
{
    return isToolbarGlyph(glyph) ? 20 : 16;
}

QIcon glyphIcon(Glyph glyph)
{
    const int size = glyphSize(glyph);
    QIcon icon;
    for (bool enabled : {true, false}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        if (isToolbarGlyph(glyph))
            drawToolbarGlyph(p, glyph, enabled);
        else
            drawDialogGlyph(p, glyph, enabled);
        p.end();
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

} // namespace zrml::ui
