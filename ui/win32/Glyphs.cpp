/*
 * Draws the button glyphs, the jet picture and the drag cursor with GDI calls, from coordinates
 * laid down in the code. drawGlyph picks one of two drawing functions by glyphSize, and both draw
 * through Canvas, which scales points and holds one pen and brush at a time: use selects them, the
 * shapes that follow are painted with them, and the next use or the destructor puts the old ones
 * back. Later shapes cover earlier ones, so their order matters. The bitmap and cursor returned
 * belong to the caller.
 */
#include "ui/win32/Glyphs.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "ui/win32/WinSupport.h"

namespace zrml::win32ui {

namespace {

struct P {
    double x, y;
};

// Design coordinates relative to an origin, in screen pixels.
class Canvas {
public:
    // Asking px for 1000 instead of 1 keeps the fraction of the scale: a result of 1500 gives 1.5.
    Canvas(HDC dc, int left, int top) : dc_(dc), left_(left), top_(top), scale_(px(1000) / 1000.0) {}

    POINT at(P p) const
    {
        // The scaled offset is rounded before the origin is added, so a glyph has the same shape
        // wherever it stands: at scale 1.5 and left 10, x 2.5 becomes 3.75, then 4, then 14.
        return {left_ + LONG(std::lround(p.x * scale_)), top_ + LONG(std::lround(p.y * scale_))};
    }
    int len(double v) const { return std::max(1, int(std::lround(v * scale_))); }

    // Pen and brush for the next shapes; a negative width draws no outline,
    // a brush colour of CLR_INVALID no fill.
    void use(COLORREF pen, double width, COLORREF brush = CLR_INVALID, bool roundCap = false)
    {
        release();
        if (width < 0) {
            // pen_ and brush_ keep what was selected before, for release to put back. Stock
            // objects are not entered in ownPen_ or ownBrush_, so they are not deleted.
            pen_ = SelectObject(dc_, GetStockObject(NULL_PEN));
        } else {
            LOGBRUSH lb{BS_SOLID, pen, 0};
            const DWORD style = PS_GEOMETRIC | PS_SOLID |
                                (roundCap ? PS_ENDCAP_ROUND | PS_JOIN_ROUND : PS_ENDCAP_FLAT | PS_JOIN_MITER);
            ownPen_ = ExtCreatePen(style, DWORD(len(width)), &lb, 0, nullptr);
            pen_ = SelectObject(dc_, ownPen_);
        }
        if (brush == CLR_INVALID) {
            brush_ = SelectObject(dc_, GetStockObject(NULL_BRUSH));
        } else {
            ownBrush_ = CreateSolidBrush(brush);
            brush_ = SelectObject(dc_, ownBrush_);
        }
    }

    void polygon(std::initializer_list<P> points)
    {
        std::vector<POINT> pts;
        for (P p : points)
            pts.push_back(at(p));
        Polygon(dc_, pts.data(), int(pts.size()));
    }
    void polyline(std::initializer_list<P> points)
    {
        std::vector<POINT> pts;
        for (P p : points)
            pts.push_back(at(p));
        Polyline(dc_, pts.data(), int(pts.size()));
    }
    void line(P a, P b) { polyline({a, b}); }
    void rect(double x, double y, double w, double h)
    {
        const POINT a = at({x, y}), b = at({x + w, y + h});
        // GDI leaves out the right and bottom edge, hence the + 1. At scale 1 and origin 0,
        // rect(2.5, 2.5, 11, 11) runs from 3 to 14, and 15 is passed so that pixel 14 is drawn.
        Rectangle(dc_, a.x, a.y, b.x + 1, b.y + 1);
    }
    void roundRect(double x, double y, double w, double h, double r)
    {
        const POINT a = at({x, y}), b = at({x + w, y + h});
        // RoundRect wants the full width and height of the corner ellipse, so the radius is
        // doubled.
        RoundRect(dc_, a.x, a.y, b.x + 1, b.y + 1, len(2 * r), len(2 * r));
    }
    void ellipse(double x, double y, double w, double h)
    {
        const POINT a = at({x, y}), b = at({x + w, y + h});
        Ellipse(dc_, a.x, a.y, b.x + 1, b.y + 1);
    }

    // Touches the device context, so a Canvas must end before its context is deleted;
    // makeJetPicture uses an inner block for this.
    ~Canvas() { release(); }

    HDC dc() const { return dc_; }

private:
    void release()
    {
        // The old objects go back in before the deletes, because a pen or brush must not be
        // deleted while selected into a context. Clearing the members afterwards makes a second
        // call do nothing.
        if (pen_)
            SelectObject(dc_, pen_);
        if (brush_)
            SelectObject(dc_, brush_);
        if (ownPen_)
            DeleteObject(ownPen_);
        if (ownBrush_)
            DeleteObject(ownBrush_);
        pen_ = brush_ = nullptr;
        ownPen_ = nullptr;
        ownBrush_ = nullptr;
    }

    HDC dc_;
    int left_, top_;
    double scale_;
    HGDIOBJ pen_ = nullptr, brush_ = nullptr;
    HPEN ownPen_ = nullptr;
    HBRUSH ownBrush_ = nullptr;
};

void drawMainGlyph(Canvas& c, Glyph glyph, bool enabled)
{
    const COLORREF outline = enabled ? RGB(40, 40, 40) : RGB(150, 150, 150);
    auto fill = [enabled](COLORREF col) { return enabled ? col : RGB(200, 200, 200); };
    switch (glyph) {
    case Glyph::Open:
        c.use(outline, 1, fill(RGB(214, 170, 60)));
        c.polygon({{2.5, 5.5}, {7.5, 5.5}, {9.5, 7.5}, {16.5, 7.5}, {16.5, 16.5}, {2.5, 16.5}});
        c.use(outline, 1, fill(RGB(246, 208, 96)));
        c.polygon({{4.5, 10.5}, {19.5, 10.5}, {16.5, 16.5}, {2.5, 16.5}});
        c.use(enabled ? RGB(30, 110, 200) : outline, 1.6);
        c.line({13.5, 2}, {13.5, 7});
        c.line({11.5, 4}, {13.5, 2});
        c.line({15.5, 4}, {13.5, 2});
        break;
    case Glyph::Save:
        c.use(outline, 1, fill(RGB(50, 90, 170)));
        c.roundRect(2.5, 2.5, 15, 15, 1.5);
        c.use(outline, 1, fill(RGB(235, 235, 235)));
        c.rect(5.5, 2.5, 9, 6);
        c.use(outline, 1, fill(RGB(120, 120, 130)));
        c.rect(5.5, 11.5, 9, 6);
        c.use(outline, -1, outline);
        c.rect(11, 3.5, 2, 4);
        break;
    case Glyph::Clear:
        c.use(outline, 1, fill(RGB(255, 255, 255)));
        c.polygon({{4.5, 2.5}, {12.5, 2.5}, {15.5, 5.5}, {15.5, 17.5}, {4.5, 17.5}});
        c.use(outline, 0.8);
        for (double y : {7.5, 10.0, 12.5})
            c.line({6.5, y}, {13.5, y});
        c.use(enabled ? RGB(200, 30, 30) : outline, 2.2, CLR_INVALID, true);
        c.line({10, 10}, {18, 18});
        c.line({18, 10}, {10, 18});
        break;
    default:
        break;
    }
}

void drawDialogGlyph(Canvas& c, Glyph glyph, bool enabled)
{
    const COLORREF grey = RGB(150, 150, 150);
    auto pick = [&](COLORREF col) { return enabled ? col : grey; };
    switch (glyph) {
    case Glyph::SelectAll:
    case Glyph::UnselectAll:
        c.use(pick(RGB(40, 40, 40)), 1, enabled ? RGB(255, 255, 255) : RGB(235, 235, 235));
        c.rect(2.5, 2.5, 11, 11);
        // Both glyphs share the box; the tick alone tells them apart.
        if (glyph == Glyph::SelectAll) {
            c.use(pick(RGB(0, 120, 0)), 2, CLR_INVALID, true);
            c.polyline({{4.5, 8}, {7, 10.5}, {11.5, 5}});
        }
        break;
    case Glyph::Remove:
        c.use(pick(RGB(200, 30, 30)), 2.5, CLR_INVALID, true);
        c.line({4, 4}, {12, 12});
        c.line({12, 4}, {4, 12});
        break;
    case Glyph::Keep:
        c.use(0, -1, pick(RGB(30, 140, 60)));
        c.ellipse(1.5, 1.5, 13, 13);
        // The tick stays white when disabled, since the disc under it is what turns grey.
        c.use(RGB(255, 255, 255), 2, CLR_INVALID, true);
        c.polyline({{4.5, 8}, {7, 10.5}, {11.5, 5.5}});
        break;
    default:
        break;
    }
}

void verticalGradient(HDC dc, RECT r, COLORREF top, COLORREF bottom)
{
    const int h = r.bottom - r.top;
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 lets the last row reach the bottom colour exactly, and the test avoids
        // a division by zero for a single row. From 8 to 40 over 193 rows, row 96 has t 0.5 and
        // gets 24.
        const double t = h > 1 ? double(y) / (h - 1) : 0;
        auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
        HBRUSH b = CreateSolidBrush(RGB(mix(GetRValue(top), GetRValue(bottom)),
                                        mix(GetGValue(top), GetGValue(bottom)),
                                        mix(GetBValue(top), GetBValue(bottom))));
        RECT line{r.left, r.top + y, r.right, r.top + y + 1};
        FillRect(dc, &line, b);
        DeleteObject(b);
    }
}

} // namespace

int glyphSize(Glyph glyph)
{
    // In design pixels, not scaled. drawGlyph also goes by this size, so a glyph missing from
    // these cases is sent to drawDialogGlyph.
    switch (glyph) {
    case Glyph::Open:
    case Glyph::Save:
    case Glyph::Clear:
        return 20;
    default:
        return 16;
    }
}

void drawGlyph(HDC dc, Glyph glyph, int left, int top, bool enabled)
{
    Canvas c(dc, left, top);
    if (glyphSize(glyph) == 20)
        drawMainGlyph(c, glyph, enabled);
    else
        drawDialogGlyph(c, glyph, enabled);
}

HBITMAP makeJetPicture()
{
    const int w = px(149), h = px(193);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen context: a new memory context holds a one-bit bitmap, and a bitmap
    // compatible with that would be black and white.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    verticalGradient(dc, {0, 0, w, h}, RGB(8, 16, 48), RGB(40, 70, 120));
    {
        Canvas c(dc, 0, 0);
        c.use(0, -1, RGB(220, 225, 255));
        for (P s :
             {P{14, 20}, P{120, 14}, P{132, 60}, P{20, 92}, P{100, 40}, P{30, 150}, P{128, 170}, P{60, 12}})
            c.ellipse(s.x - 1, s.y - 1, 2, 2);

        // The jet's outline: nose curves, wings, tail planes and exhaust.
        BeginPath(dc);
        // Until EndPath the calls record an outline and paint nothing; StrokeAndFillPath then uses
        // the pen and brush selected at that moment.
        const POINT nose = c.at({74.5, 18});
        MoveToEx(dc, nose.x, nose.y, nullptr);
        const POINT right[] = {c.at({80, 34}), c.at({81, 56}), c.at({81, 76})};
        PolyBezierTo(dc, right, 3);
        // Down the right side and back up the left, mirrored about x 74.5: a left x is 149 less
        // its partner, so 132 pairs with 17. Change both sides together.
        for (P p : {P{132, 128}, P{132, 138}, P{82, 126}, P{83, 150}, P{104, 168}, P{104, 175}, P{80, 168},
                    P{74.5, 178}, P{69, 168}, P{45, 175}, P{45, 168}, P{66, 150}, P{67, 126}, P{17, 138},
                    P{17, 128}, P{68, 76}}) {
            const POINT q = c.at(p);
            LineTo(dc, q.x, q.y);
        }
        const POINT left[] = {c.at({68, 56}), c.at({69, 34}), nose};
        PolyBezierTo(dc, left, 3);
        CloseFigure(dc);
        EndPath(dc);
        c.use(RGB(230, 235, 245), 1.2, RGB(150, 160, 175));
        StrokeAndFillPath(dc);

        c.use(0, -1, RGB(60, 150, 220));
        c.ellipse(71, 40, 7, 22); // canopy
        c.use(0, -1, RGB(255, 190, 90));
        c.polygon({{70, 176}, {79, 176}, {74.5, 192}}); // flame
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

HCURSOR makeDragCursor()
{
    const int size = GetSystemMetrics(SM_CXCURSOR);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // Without a colour bitmap the mask is twice as high: the upper half is ANDed with the screen,
    // the lower half XORed. White above and black below leave the screen as it is; black above is
    // opaque, and there the lower half gives white or black.
    HBITMAP mask = CreateBitmap(size, size * 2, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    // Plain pixels, not scaled by px; the tip at 0, 0 is also the hot spot.
    const POINT arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
    auto shapes = [&](int dy, HBRUSH inside) {
        POINT a[7];
        for (int i = 0; i < 7; ++i)
            a[i] = {arrow[i].x, arrow[i].y + dy};
        HGDIOBJ b = SelectObject(dc, inside);
        HGDIOBJ p = SelectObject(dc, GetStockObject(BLACK_PEN));
        Polygon(dc, a, 7);
        Rectangle(dc, 9, 18 + dy, 20, 27 + dy);
        SelectObject(dc, b);
        SelectObject(dc, p);
    };
    RECT top{0, 0, size, size}, bottom{0, size, size, size * 2};
    FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    shapes(0, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))); // opaque where drawn
    FillRect(dc, &bottom, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    shapes(size, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); // white inside, black outline
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO info{FALSE, 0, 0, mask, nullptr};
    HCURSOR cursor = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmap, so the mask can go; the cursor is the caller's to
    // destroy.
    DeleteObject(mask);
    return cursor;
}

} // namespace zrml::win32ui
